#pragma once

#include "hosting/EmbeddedEditor.h"
#include "hosting/LinuxEventPump.h"

#include <clap/ext/gui.h>
#include <clap/ext/timer-support.h>

class ClapPlugin;

//==============================================================================
/** The editor of a CLAP instance, embedded in the host's window: X11 on Linux, Win32 on
    Windows. It draws for the host's scale and the user's zoom at a size the host cannot drag,
    and asks the host for a new size when the zoom or the inspector changes it. On Linux the
    host's timer drives the framework's events where the host offers one; where it does not,
    the framework's own message thread does, and the host's calls take its lock.
*/
class ClapGui : private EmbeddedEditor::Host
{
public:
    explicit ClapGui (ClapPlugin&);
    ~ClapGui() override;

    /** The extensions' tables. */
    static const clap_plugin_gui_t extension;
    static const clap_plugin_timer_support_t timerExtension;

    bool create (const char* api, bool isFloating);
    void destroy();
    bool setScale (double);
    bool getSize (uint32_t& width, uint32_t& height);
    bool adjustSize (uint32_t& width, uint32_t& height);
    bool setSize (uint32_t width, uint32_t height);
    bool setParent (const clap_window_t&);
    bool setVisible (bool);
    void onTimer (clap_id);

private:
    static bool isApiSupported (const char* api, bool isFloating);

    /** Runs a piece of work on the editor as the framework requires: directly where this is
        its message thread, otherwise under its lock. */
    template <typename Work>
    auto withEditor (Work&& work);

    void userChanged (size_t index, float plainValue) override;
    void gestureChanged (size_t index, bool begins) override;
    void resizeRequested (int width, int height) override;

    ClapPlugin& plugin;
    const clap_host_gui_t* hostGui;
    const clap_host_timer_support_t* hostTimer;
    float scale = 1.0f;

    std::unique_ptr<LinuxEventPump> eventPump;
    std::unique_ptr<EmbeddedEditor> editor;
    clap_id timerId = CLAP_INVALID_ID;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ClapGui)
};
