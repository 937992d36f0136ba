// KV-3T's LV2 UI: the editor, embedded in the host's window (ui:parent). It works on the
// plug-in's processor in the same process (instance-access), so that the meter reads the
// processor's meter feed without passing anything through the audio thread; every change the
// user makes is also written to its control port, so that the host sees and records it as a
// port change, and a port the host moves moves the control.

// The framework's message thread for plug-ins on Linux works with its X11 window system.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "Lv2Features.h"
#include "Lv2Plugin.h"
#include "Lv2Ports.h"

#include <juce_audio_plugin_client/utility/juce_LinuxMessageThread.h>

#include <lv2/atom/atom.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>

#include <cstring>
#include <optional>

namespace
{
    /** What the host says of the display's scale, if it says anything. */
    std::optional<float> scaleFactorIn (const LV2_Options_Option* options, const LV2_URID_Map* map)
    {
        return Lv2Features::option<float> (options, map, LV2_UI__scaleFactor, LV2_ATOM__Float);
    }

    /** The host's side of the UI: where changes go, and what the host offers. */
    struct HostConnection
    {
        LV2UI_Write_Function write;
        LV2UI_Controller controller;
        const LV2UI_Resize* resize;
        const LV2UI_Touch* touch;
        const LV2_URID_Map* map;
    };

    //==============================================================================
    class Lv2Ui : private juce::Component,
                  private juce::ComponentListener,
                  private juce::AudioProcessorListener
    {
    public:
        Lv2Ui (KV3TProcessor& p, const HostConnection& h, LV2UI_Widget parent, std::optional<float> scaleFactor, LV2UI_Widget* widget)
            : processor (p)
            , host (h)
            , scale (scaleFactor.value_or (1.0f))
            , editor (processor.createEditorIfNeeded())
        {
            setSize (editor->getWidth(), editor->getHeight());
            addAndMakeVisible (*editor);
            setOpaque (true);
            addToDesktop (0, parent);
            editor->addComponentListener (this);
            processor.addListener (this);

            *widget = (LV2UI_Widget) getWindowHandle();
            setVisible (true);
            setScale (scale);
        }

        ~Lv2Ui() override
        {
            processor.removeListener (this);
            editor->removeComponentListener (this);
            processor.editorBeingDeleted (editor.get());
        }

        /** A control port the host moved: the control follows, unless the user is moving it. */
        void portEvent (std::uint32_t port, std::uint32_t bufferSize, std::uint32_t format, const void* buffer)
        {
            if (format != 0 || bufferSize != sizeof (float) || port >= Lv2Ports::firstControl + Lv2Ports::numControls)
                return;

            const auto index = (int) (port - Lv2Ports::firstControl);
            auto* parameter = processor.apvts.getParameter (Parameters::all[(size_t) index]->id);
            const auto value = *static_cast<const float*> (buffer);

            if (! std::isfinite (value) || gestures[(size_t) index] || parameter->convertTo0to1 (value) == parameter->getValue())
                return;

            const juce::ScopedValueSetter<bool> fromHost (applyingHostValue, true);
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        }

        // The panel has the size its zoom gives it: a size the host asks for only sizes the
        // window around it.
        int hostResized (int width, int height)
        {
            setSize (width, height);
            return 0;
        }

        void idle() { eventLoop->processPendingEvents(); }

        std::uint32_t getOptions (LV2_Options_Option* options)
        {
            if (host.map == nullptr)
                return LV2_OPTIONS_ERR_UNKNOWN;

            const auto key = host.map->map (host.map->handle, LV2_UI__scaleFactor);

            for (auto* option = options; option->key != 0; ++option)
            {
                if (option->context == LV2_OPTIONS_INSTANCE && option->key == key)
                {
                    option->type = host.map->map (host.map->handle, LV2_ATOM__Float);
                    option->size = sizeof (float);
                    option->value = &scale;
                }
            }

            return LV2_OPTIONS_SUCCESS;
        }

        std::uint32_t setOptions (const LV2_Options_Option* options)
        {
            // setOptions hands over a list ended by a zero key, as getOptions does.
            if (const auto newScale = scaleFactorIn (options, host.map))
                setScale (*newScale);

            return LV2_OPTIONS_SUCCESS;
        }

    private:
        void setScale (float newScale)
        {
            scale = newScale;
            editor->setScaleFactor (scale);
            fitToEditor();
        }

        /** The window takes the editor's size, and tells the host. */
        void fitToEditor()
        {
            const auto bounds = getLocalArea (editor.get(), editor->getLocalBounds());

            if (host.resize != nullptr && host.resize->ui_resize != nullptr)
                host.resize->ui_resize (host.resize->handle, bounds.getWidth(), bounds.getHeight());

            setSize (bounds.getWidth(), bounds.getHeight());
        }

        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }

        // The editor changes its size for the zoom the user picks.
        void componentMovedOrResized (juce::Component&, bool, bool wasResized) override
        {
            if (wasResized)
                fitToEditor();
        }

        // Changes the user makes on the message thread go to the host; the plug-in applies the
        // host's port values on the audio thread, and those are the host's own.
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
        {
            if (applyingHostValue || ! juce::MessageManager::getInstance()->isThisTheMessageThread())
                return;

            const auto value = processor.apvts.getRawParameterValue (Parameters::all[(size_t) index]->id)->load();
            host.write (host.controller, Lv2Ports::firstControl + (std::uint32_t) index, sizeof (float), 0, &value);
        }

        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { touch (index, true); }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { touch (index, false); }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

        void touch (int index, bool grabbed)
        {
            gestures[(size_t) index] = grabbed;

            if (host.touch != nullptr)
                host.touch->touch (host.touch->handle, Lv2Ports::firstControl + (std::uint32_t) index, grabbed);
        }

        juce::SharedResourcePointer<juce::HostDrivenEventLoop> eventLoop;
        KV3TProcessor& processor;
        const HostConnection host;
        float scale;
        std::unique_ptr<juce::AudioProcessorEditor> editor;
        std::array<bool, Lv2Ports::numControls> gestures {};
        bool applyingHostValue = false;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Lv2Ui)
    };

    Lv2Ui& uiOf (LV2UI_Handle handle) { return *static_cast<Lv2Ui*> (handle); }

    LV2UI_Handle instantiate (const LV2UI_Descriptor*, const char*, const char*, LV2UI_Write_Function write, LV2UI_Controller controller,
                              LV2UI_Widget* widget, const LV2_Feature* const* features)
    {
        const juce::SharedResourcePointer<juce::HostDrivenEventLoop> eventLoop;
        auto* instance = Lv2Features::find<LV2_Handle> (features, LV2_INSTANCE_ACCESS_URI);
        auto* parent = Lv2Features::find<LV2UI_Widget> (features, LV2_UI__parent);

        if (instance == nullptr || parent == nullptr || write == nullptr)
            return nullptr;

        const HostConnection host { write, controller, Lv2Features::find<const LV2UI_Resize*> (features, LV2_UI__resize),
                                    Lv2Features::find<const LV2UI_Touch*> (features, LV2_UI__touch), Lv2Features::find<const LV2_URID_Map*> (features, LV2_URID__map) };
        const auto scale = scaleFactorIn (Lv2Features::find<const LV2_Options_Option*> (features, LV2_OPTIONS__options), host.map);
        return new Lv2Ui (Lv2Plugin::processorOf (instance), host, parent, scale, widget);
    }

    const void* extensionData (const char* uri)
    {
        static const LV2UI_Resize resize { nullptr, [] (LV2UI_Feature_Handle ui, int width, int height) { return uiOf (ui).hostResized (width, height); } };
        static const LV2UI_Idle_Interface idle { [] (LV2UI_Handle ui) { uiOf (ui).idle(); return 0; } };
        static const LV2_Options_Interface options { [] (LV2_Handle ui, LV2_Options_Option* o) { return uiOf (ui).getOptions (o); },
                                                     [] (LV2_Handle ui, const LV2_Options_Option* o) { return uiOf (ui).setOptions (o); } };

        if (std::strcmp (uri, LV2_UI__resize) == 0)
            return &resize;

        if (std::strcmp (uri, LV2_UI__idleInterface) == 0)
            return &idle;

        if (std::strcmp (uri, LV2_OPTIONS__interface) == 0)
            return &options;

        return nullptr;
    }
}

extern "C" LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor (std::uint32_t index)
{
    static const LV2UI_Descriptor descriptor {
        Lv2Ports::uiUri,
        instantiate,
        [] (LV2UI_Handle ui) {
            const juce::SharedResourcePointer<juce::HostDrivenEventLoop> eventLoop;
            delete &uiOf (ui);
        },
        [] (LV2UI_Handle ui, std::uint32_t port, std::uint32_t size, std::uint32_t format, const void* buffer) { uiOf (ui).portEvent (port, size, format, buffer); },
        extensionData
    };

    return index == 0 ? &descriptor : nullptr;
}
