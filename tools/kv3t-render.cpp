// kv3t-render: processes an audio file through KV-3T offline, as a host bounces a track: in
// host-sized blocks, with the plug-in's latency compensated so that the output lines up with
// the input, and the tail flushed.

#include "Renderer.h"

#include <juce_events/juce_events.h>

#include <csignal>

#if JUCE_WINDOWS
 #include <windows.h>
 #include <shellapi.h>
#endif

namespace
{
    /** The arguments as the user typed them. Windows hands a C program its arguments in the
        system's code page, which cannot spell every file name; its wide command line can. */
    juce::StringArray commandLineArguments ([[maybe_unused]] int argc, [[maybe_unused]] char** argv)
    {
        juce::StringArray args;

       #if JUCE_WINDOWS
        int count = 0;

        if (auto** wide = CommandLineToArgvW (GetCommandLineW(), &count))
        {
            for (int i = 1; i < count; ++i)
                args.add (juce::String (wide[i]));

            LocalFree (wide);
        }
       #else
        for (int i = 1; i < argc; ++i)
            args.add (juce::String::fromUTF8 (argv[i]));
       #endif

        return args;
    }
}

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI framework;
    const auto args = commandLineArguments (argc, argv);

   #if JUCE_WINDOWS
    // Ctrl-C or Ctrl-Break lets the run clean up; the program then ends with status 130.
    std::signal (SIGINT, [] (int signal) { kv3tRender::interruptSignal = signal; });
    std::signal (SIGBREAK, [] (int signal) { kv3tRender::interruptSignal = signal; });
    return kv3tRender::run (args);
   #else
    // Ctrl-C or a SIGTERM lets the run clean up before the program ends as the signal asks.
    struct sigaction action {};
    action.sa_handler = [] (int signal) { kv3tRender::interruptSignal = signal; };
    action.sa_flags = SA_RESTART;
    sigemptyset (&action.sa_mask);
    sigaction (SIGINT, &action, nullptr);
    sigaction (SIGTERM, &action, nullptr);

    const auto status = kv3tRender::run (args);

    if (const int signal = kv3tRender::interruptSignal; signal != 0)
    {
        std::signal (signal, SIG_DFL);
        std::raise (signal);
    }

    return status;
   #endif
}
