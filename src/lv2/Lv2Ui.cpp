// KV-3T's LV2 UI: the editor, embedded in the host's window (ui:parent). It works on the
// plug-in's processor in the same process (instance-access), so that the meter reads the
// processor's meter feed without passing anything through the audio thread; every change the
// user makes is also written to its control port, so that the host sees and records it as a
// port change, and a port the host moves moves the control.

#include "Lv2Features.h"
#include "Lv2Plugin.h"
#include "Lv2Ports.h"
#include "hosting/EmbeddedEditor.h"
#include "hosting/LinuxEventPump.h"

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
        // Only an instance-context float option is taken; without a URID map there is no scale at
        // all.
        return Lv2Features::option<float> (options, map, LV2_UI__scaleFactor, LV2_ATOM__Float);
    }

    /** The host's side of the UI: where changes go, and what the host offers. */
    struct HostConnection
    {
        // Always set: instantiate refuses a null write function.
        LV2UI_Write_Function write;
        LV2UI_Controller controller;
        // resize, touch and map are null when the host does not offer them.
        const LV2UI_Resize* resize;
        const LV2UI_Touch* touch;
        const LV2_URID_Map* map;
    };

    //==============================================================================
    class Lv2Ui : private EmbeddedEditor::Host
    {
    public:
        Lv2Ui (KV3TProcessor& processor, const HostConnection& h, LV2UI_Widget parent, std::optional<float> scaleFactor, LV2UI_Widget* widget)
            : host (h)
            , editor (processor, *this, scaleFactor.value_or (1.0f))
        {
            // The editor is attached to the host's window before its native window is handed back
            // as the widget.
            editor.attachTo (parent);
            *widget = (LV2UI_Widget) editor.getNativeWindow();
        }

        /** A control port the host moved. */
        void portEvent (std::uint32_t port, std::uint32_t bufferSize, std::uint32_t format, const void* buffer)
        {
            // Format 0 carries a plain float. Only the control ports reach the editor, while the
            // enabled and latency ports are ignored.
            if (format == 0 && bufferSize == sizeof (float) && port < Lv2Ports::firstControl + Lv2Ports::numControls)
                editor.hostChanged (port - Lv2Ports::firstControl, *static_cast<const float*> (buffer));
        }

        int hostResized (int width, int height)
        {
            editor.hostResized (width, height);
            // 0 tells the host that the resize was taken.
            return 0;
        }

        void idle() { eventPump.dispatchPendingEvents(); }

        std::uint32_t getOptions (LV2_Options_Option* options)
        {
            // Without a map the scale-factor key cannot be named, so no option can be answered.
            if (host.map == nullptr)
                return LV2_OPTIONS_ERR_UNKNOWN;

            const auto key = host.map->map (host.map->handle, LV2_UI__scaleFactor);

            for (auto* option = options; option->key != 0; ++option)
            {
                if (option->context == LV2_OPTIONS_INSTANCE && option->key == key)
                {
                    // The value is held in a member because option->value must point to memory
                    // that outlives this call.
                    scale = editor.getScale();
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
                editor.setScale (*newScale);

            return LV2_OPTIONS_SUCCESS;
        }

    private:
        void userChanged (size_t index, float plainValue) override
        {
            // Format 0 with a float, the same form in which portEvent accepts the value back.
            host.write (host.controller, Lv2Ports::firstControl + (std::uint32_t) index, sizeof (float), 0, &plainValue);
        }

        void gestureChanged (size_t index, bool begins) override
        {
            // Without the touch feature, gestures are not reported and only the value changes
            // reach the host.
            if (host.touch != nullptr)
                host.touch->touch (host.touch->handle, Lv2Ports::firstControl + (std::uint32_t) index, begins);
        }

        void resizeRequested (int width, int height) override
        {
            if (host.resize != nullptr && host.resize->ui_resize != nullptr)
                host.resize->ui_resize (host.resize->handle, width, height);
        }

        // Declared before the editor, so it is made before the editor and destroyed after it.
        LinuxEventPump eventPump;
        const HostConnection host;
        EmbeddedEditor editor;
        // Refreshed from the editor on each getOptions call before its address is handed out.
        float scale = 1.0f; // what getOptions hands out

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Lv2Ui)
    };

    Lv2Ui& uiOf (LV2UI_Handle handle) { return *static_cast<Lv2Ui*> (handle); }

    LV2UI_Handle instantiate (const LV2UI_Descriptor*, const char*, const char*, LV2UI_Write_Function write, LV2UI_Controller controller,
                              LV2UI_Widget* widget, const LV2_Feature* const* features)
    {
        // Held while the UI is being made, as the cleanup entry does while the UI is destroyed.
        const LinuxEventPump eventPump;

        // A missing required feature refuses the UI before anything is made.
        for (const auto* required : Lv2Features::uiRequired)
            if (Lv2Features::find<void*> (features, required) == nullptr)
                return nullptr;

        if (write == nullptr)
            return nullptr;

        auto* instance = Lv2Features::find<LV2_Handle> (features, LV2_INSTANCE_ACCESS_URI);
        auto* parent = Lv2Features::find<LV2UI_Widget> (features, LV2_UI__parent);

        const HostConnection host { write, controller, Lv2Features::find<const LV2UI_Resize*> (features, LV2_UI__resize),
                                    Lv2Features::find<const LV2UI_Touch*> (features, LV2_UI__touch), Lv2Features::find<const LV2_URID_Map*> (features, LV2_URID__map) };
        const auto scale = scaleFactorIn (Lv2Features::find<const LV2_Options_Option*> (features, LV2_OPTIONS__options), host.map);
        // The instance-access handle is taken to be one of this bundle's plug-in instances, whose
        // processor the editor then works on.
        return new Lv2Ui (Lv2Plugin::processorOf (instance), host, parent, scale, widget);
    }

    const void* extensionData (const char* uri)
    {
        // The handle the host passes back is treated as the Lv2Ui itself.
        static const LV2UI_Resize resize { nullptr, [] (LV2UI_Feature_Handle ui, int width, int height) { return uiOf (ui).hostResized (width, height); } };
        static const LV2UI_Idle_Interface idle { [] (LV2UI_Handle ui) { uiOf (ui).idle(); return 0; } };
        // The options interface types its handle as LV2_Handle, but here it is the UI's handle.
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
    // One UI serves both plug-ins, since their control ports share the same indices.
    static const LV2UI_Descriptor descriptor {
        Lv2Ports::uiUri,
        instantiate,
        [] (LV2UI_Handle ui) {
            const LinuxEventPump eventPump;
            delete &uiOf (ui);
        },
        [] (LV2UI_Handle ui, std::uint32_t port, std::uint32_t size, std::uint32_t format, const void* buffer) { uiOf (ui).portEvent (port, size, format, buffer); },
        extensionData
    };

    return index == 0 ? &descriptor : nullptr;
}
