#pragma once

// The host's side of KV-3T.clap's editor: a window of the host's (X11 on Linux, Win32 on
// Windows) that the editor embeds in, and the host's timers and events run while it is open.

#include "../helpers/display.h"
#include "../helpers/snapshot_reference.h"
#include "clap_host.h"

#include <juce_events/juce_events.h>

namespace kv3tClap
{
    /** Where the host's window goes on the display: below the editor's own tests' and the VST3 host's. */
    inline const juce::Point<int> windowTopLeft { 0, 1440 };

   #if JUCE_WINDOWS
    inline constexpr const char* windowApi = CLAP_WINDOW_API_WIN32;
   #else
    inline constexpr const char* windowApi = CLAP_WINDOW_API_X11;
   #endif

    /** A host's own events for a while: on Windows the messages of this thread's windows,
        among them the plug-in's. */
    inline void runHostEvents (int milliseconds)
    {
       #if JUCE_WINDOWS
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

        do
        {
            MSG message;

            while (PeekMessageW (&message, nullptr, 0, 0, PM_REMOVE))
            {
                TranslateMessage (&message);
                DispatchMessageW (&message);
            }

            juce::Thread::sleep (1);
        } while (juce::Time::getMillisecondCounter() < end);
       #else
        juce::Thread::sleep (milliseconds);
       #endif
    }

    /** An instance's editor in a window of the host's, for as long as this lives. */
    struct OpenEditor
    {
        OpenEditor (Instance& i, Host& h, double scale)
            : instance (i), host (h)
        {
            created = instance.gui->create (instance.plugin, windowApi, false) && instance.gui->set_scale (instance.plugin, scale);

            uint32_t width = 0, height = 0;

            if (created && instance.gui->get_size (instance.plugin, &width, &height))
            {
                size = { (int) width, (int) height };
                window.setSize (size.x, size.y);
            }

            clap_window_t parent { windowApi, {} };
            parent.uptr = (uintptr_t) window.getId();
            shown = created && instance.gui->set_parent (instance.plugin, &parent) && instance.gui->show (instance.plugin);
        }

        ~OpenEditor()
        {
            if (created)
                instance.gui->destroy (instance.plugin);
        }

        /** Runs the host's side for a while: its timers at their periods, and its own events. */
        void runFor (int milliseconds)
        {
            const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

            while (juce::Time::getMillisecondCounter() < end)
            {
                for (const auto& [id, period] : host.timerPeriods)
                    instance.timer->on_timer (instance.plugin, id);

                runHostEvents (16);
            }
        }

        juce::Image picture()
        {
            return testing_kv3t::captureWhenSteady (window.getId(), [this] (int ms) { runFor (ms); }, testing_kv3t::settleMilliseconds + 300);
        }

        Instance& instance;
        Host& host;
        testing_kv3t::HostWindow window { windowTopLeft };
        bool created = false, shown = false;
        juce::Point<int> size;
    };
}
