#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>

#if ! JUCE_WINDOWS
 #include <csignal>
 #include <execinfo.h>
 #include <unistd.h>

namespace
{
    /** The tests are hosts, and a host outlives its plug-ins' frameworks: a plug-in's thread
        may still post to the host's message queue while the host's own framework shuts down
        between two rounds of loading, and the write to the queue's socket, whose reading end
        is already closed, raises SIGPIPE, which ends a process by default. Hosts ignore it, so
        the write fails harmlessly; the tests do the same, and say where the first such write
        came from. */
    void reportBrokenPipes()
    {
        // The first backtrace loads what it needs; the handler's calls then allocate nothing.
        void* frames[1];
        backtrace (frames, 1);

        struct sigaction action {};
        action.sa_handler = [] (int) {
            static volatile sig_atomic_t reported = 0;

            if (reported != 0)
                return;

            reported = 1;
            constexpr char message[] = "SIGPIPE ignored: a write to a pipe or socket whose reader is gone, from\n";
            [[maybe_unused]] const auto written = write (STDERR_FILENO, message, sizeof (message) - 1);
            void* stack[32];
            backtrace_symbols_fd (stack, backtrace (stack, 32), STDERR_FILENO);
        };
        sigemptyset (&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction (SIGPIPE, &action, nullptr);
    }
}
#endif

// The framework's message manager exists for the whole run, as it does in a host, unless the
// tests bring the framework up and down themselves (KV3T_FRAMEWORK_PER_ROUND). The user's
// own settings (the editor's zoom) are not the tests' business: they run with a configuration
// folder of their own (on Windows, in the Wine prefix the tests have to themselves).
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);

    const juce::TemporaryFile configuration;
    configuration.getFile().createDirectory();
   #if ! JUCE_WINDOWS
    setenv ("XDG_CONFIG_HOME", configuration.getFile().getFullPathName().toRawUTF8(), 1);
    reportBrokenPipes();
   #endif

   #if KV3T_FRAMEWORK_PER_ROUND
    const auto result = RUN_ALL_TESTS();
   #else
    juce::ScopedJuceInitialiser_GUI juce;
    const auto result = RUN_ALL_TESTS();
   #endif
    configuration.getFile().deleteRecursively();
    return result;
}
