#pragma once

// The host's side of the bundle's UI in the project's own lilv and suil host: an X11 UI
// embedded in a window of the host's, with the features a host offers (URID map,
// instance access, ui:parent, ui:resize, ui:touch, ui:scaleFactor) and the idle calls that
// drive it. It notes what the UI writes to the ports and which controls it touches, and
// tells the UI of ports the host moves, as hosts do.

#include "../helpers/display.h"
#include "lv2_host.h"

#include <lv2/instance-access/instance-access.h>
#include <lv2/ui/ui.h>
#include <suil/suil.h>

namespace kv3tLv2
{
    /** Where the host's window goes: below the windows of the editor's own tests and of the
        VST3 host's. */
    inline constexpr int uiWindowTop = 1440;

    /** The host's side of one UI: its parent window on the display, the features it offers,
        and the sizes the UI has asked for. */
    class UiHost
    {
    public:
        UiHost (const LilvPlugin* plugin, Lv2Instance& instance, UridMap& urids, float scaleFactor)
            : scale (scaleFactor)
        {
            resize.handle = this;
            resize.ui_resize = [] (LV2UI_Feature_Handle handle, int width, int height) {
                auto& self = *static_cast<UiHost*> (handle);
                self.requestedSizes.push_back ({ width, height });
                self.parent.setSize (width, height);
                return 0;
            };

            touch.handle = this;
            touch.touch = [] (LV2UI_Feature_Handle handle, uint32_t port, bool grabbed) { static_cast<UiHost*> (handle)->touches.push_back ({ port, grabbed }); };

            options[0] = { LV2_OPTIONS_INSTANCE, 0, urids.map (LV2_UI__scaleFactor), sizeof (float), urids.map (LV2_ATOM__Float), &scale };
            options[1] = { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr };

            featureData = { { LV2_URID__map, &urids.mapData },
                            { LV2_URID__unmap, &urids.unmapData },
                            { LV2_INSTANCE_ACCESS_URI, lilv_instance_get_handle (instance.get()) },
                            { LV2_UI__parent, (void*) parent.getId() },
                            { LV2_UI__resize, &resize },
                            { LV2_UI__touch, &touch },
                            { LV2_OPTIONS__options, options } };

            for (auto& feature : featureData)
                features.push_back (&feature);

            features.push_back (nullptr);

            // The plug-in's X11 UI, as a host finds it.
            auto* uis = lilv_plugin_get_uis (plugin);
            const auto* ui = lilv_uis_get (uis, lilv_uis_begin (uis));
            host = suil_host_new ([] (SuilController controller, uint32_t port, uint32_t size, uint32_t protocol, const void* buffer) {
                if (protocol == 0 && size == sizeof (float))
                    static_cast<UiHost*> (controller)->writes.push_back ({ port, *static_cast<const float*> (buffer) });
            }, nullptr, nullptr, nullptr);

            auto* bundlePath = lilv_file_uri_parse (lilv_node_as_uri (lilv_ui_get_bundle_uri (ui)), nullptr);
            auto* binaryPath = lilv_file_uri_parse (lilv_node_as_uri (lilv_ui_get_binary_uri (ui)), nullptr);

            suilInstance = suil_instance_new (host, this, LV2_UI__X11UI, pluginUri, lilv_node_as_uri (lilv_ui_get_uri (ui)),
                                              LV2_UI__X11UI, bundlePath, binaryPath, features.data());
            lilv_free (bundlePath);
            lilv_free (binaryPath);
            lilv_uis_free (uis);

            if (suilInstance != nullptr)
                idle = static_cast<const LV2UI_Idle_Interface*> (suil_instance_extension_data (suilInstance, LV2_UI__idleInterface));
        }

        ~UiHost()
        {
            if (suilInstance != nullptr)
                suil_instance_free (suilInstance);

            if (host != nullptr)
                suil_host_free (host);
        }

        bool isOpen() const { return suilInstance != nullptr && idle != nullptr; }

        /** Calls the UI's idle function at 60 Hz, as hosts do, for a while. */
        void runFor (int milliseconds)
        {
            const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

            while (juce::Time::getMillisecondCounter() < end)
            {
                idle->idle (suil_instance_get_handle (suilInstance));
                juce::Thread::sleep (16);
            }
        }

        unsigned long getWindowId() const { return parent.getId(); }

        /** Tells the UI that the host moved a control port. */
        void portEvent (uint32_t port, float value) { suil_instance_port_event (suilInstance, port, sizeof (float), 0, &value); }

        std::vector<juce::Point<int>> requestedSizes;
        std::vector<std::pair<uint32_t, float>> writes;
        std::vector<std::pair<uint32_t, bool>> touches;

    private:
        float scale;
        testing_kv3t::HostWindow parent { { 0, uiWindowTop } };
        LV2UI_Resize resize {};
        LV2UI_Touch touch {};
        LV2_Options_Option options[2] {};
        std::vector<LV2_Feature> featureData;
        std::vector<const LV2_Feature*> features;
        SuilHost* host = nullptr;
        SuilInstance* suilInstance = nullptr;
        const LV2UI_Idle_Interface* idle = nullptr;
    };
}

