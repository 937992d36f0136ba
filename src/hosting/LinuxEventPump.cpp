// The framework's message thread for plug-ins on Linux works with its X11 window system.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "LinuxEventPump.h"

#if JUCE_LINUX || JUCE_BSD
 #include <juce_audio_plugin_client/utility/juce_LinuxMessageThread.h>
#endif

#if JUCE_LINUX || JUCE_BSD
// On Linux and BSD, a shared reference keeps the framework's message thread running while any
// FrameworkLifetime lives.
struct FrameworkLifetime::MessageThread
{
    juce::SharedResourcePointer<juce::MessageThread> thread;
};

// A shared host-driven loop whose pending events dispatchPendingEvents runs.
struct LinuxEventPump::HostDrivenLoop
{
    juce::SharedResourcePointer<juce::HostDrivenEventLoop> loop;
};
#else
// Empty elsewhere, so construction and destruction still compile.
struct FrameworkLifetime::MessageThread {};
struct LinuxEventPump::HostDrivenLoop {};
#endif

FrameworkLifetime::FrameworkLifetime()
    : messageThread (std::make_unique<MessageThread>())
{
}

// Defaulted here, where MessageThread is a complete type, as unique_ptr's deleter requires.
FrameworkLifetime::~FrameworkLifetime() = default;

LinuxEventPump::LinuxEventPump()
    : loop (std::make_unique<HostDrivenLoop>())
{
}

LinuxEventPump::~LinuxEventPump() = default;

void LinuxEventPump::dispatchPendingEvents()
{
   #if JUCE_LINUX || JUCE_BSD
    loop->loop->processPendingEvents();
   #endif
}
