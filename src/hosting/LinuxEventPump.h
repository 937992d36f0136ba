#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

//==============================================================================
/** The framework, for as long as a plug-in instance of a format the project wraps itself
    lives. On Linux the framework's events then run on a message thread of its own, until a
    host drives them (LinuxEventPump); elsewhere the host's own message loop runs them.
*/
class FrameworkLifetime
{
public:
    FrameworkLifetime();
    ~FrameworkLifetime();

private:
    juce::ScopedJuceInitialiser_GUI framework;
    struct MessageThread;
    std::unique_ptr<MessageThread> messageThread;

    JUCE_DECLARE_NON_COPYABLE (FrameworkLifetime)
};

//==============================================================================
/** While one lives, the host's thread is the framework's message thread on Linux, and the
    host drives its events (windows, timers, messages) by calling dispatchPendingEvents from
    its own loop: an LV2 UI's idle calls, a CLAP host's timer. Elsewhere it does nothing: the
    host's message loop dispatches the framework's events.
*/
class LinuxEventPump
{
public:
    LinuxEventPump();
    ~LinuxEventPump();

    /** Runs every event that is waiting, then returns. */
    void dispatchPendingEvents();

private:
    struct HostDrivenLoop;
    std::unique_ptr<HostDrivenLoop> loop;

    JUCE_DECLARE_NON_COPYABLE (LinuxEventPump)
};
