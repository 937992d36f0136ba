// kv3t-render: processes an audio file through KV-3T offline, as a host bounces a track: in
// host-sized blocks, with the plug-in's latency compensated so that the output lines up with
// the input, and the tail flushed.

#include "Renderer.h"

#include <juce_events/juce_events.h>

#include <csignal>

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI framework;
    juce::StringArray args;

    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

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
}
