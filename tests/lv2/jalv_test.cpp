// KV-3T in a real LV2 host: Debian's jalv, its GTK front end, on a JACK server with a dummy
// driver. Controls are set through jalv's own interface (its -c option, which sets the control
// ports by their symbols), the UI is shown, and the window read back from the display must be
// the editor drawn by the plug-in's own code with those settings: the plug-in took the port
// values, and the UI shows them. Then jalv is told to quit, as a user closes it, and must end
// cleanly.

#include "../helpers/display.h"
#include "../helpers/process_facts.h"
#include "../helpers/snapshot_reference.h"
#include "ProductInfo.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// Last: Xlib's macros (None, Status) would clash with the names above.
#include <X11/Xlib.h>

namespace
{
    /** A program of the test's own, with its output sent to a log file. */
    class Program
    {
    public:
        Program (std::vector<std::string> arguments, const juce::File& log)
        {
            std::vector<char*> argv;

            for (auto& argument : arguments)
                argv.push_back (argument.data());

            argv.push_back (nullptr);

            // Otherwise the child would write out the test's own unflushed output again.
            std::fflush (nullptr);
            pid = fork();

            if (pid == 0)
            {
                if (freopen (log.getFullPathName().toRawUTF8(), "w", stdout) == nullptr || dup2 (fileno (stdout), STDERR_FILENO) < 0)
                    _exit (126);

                execvp (argv[0], argv.data());
                _exit (127);
            }
        }

        ~Program() { stop (SIGKILL); }

        bool isRunning() const { return pid > 0 && waitpid (pid, nullptr, WNOHANG) == 0; }

        /** Sends the signal and waits for the end; returns the wait status. */
        int stop (int signal)
        {
            if (pid <= 0)
                return -1;

            kill (pid, signal);
            int status = 0;
            waitpid (pid, &status, 0);
            pid = -1;
            return status;
        }

    private:
        pid_t pid = -1;
    };

    /** The top-level window of that name on the display, or 0. */
    unsigned long findWindow (const char* name)
    {
        auto* display = XOpenDisplay (nullptr);

        if (display == nullptr)
            return 0;

        Window root = 0, parent = 0, *children = nullptr, found = 0;
        unsigned int count = 0;

        if (XQueryTree (display, DefaultRootWindow (display), &root, &parent, &children, &count) != 0)
        {
            for (unsigned int i = 0; i < count && found == 0; ++i)
            {
                char* windowName = nullptr;

                if (XFetchName (display, children[i], &windowName) != 0 && windowName != nullptr)
                {
                    if (std::string (windowName) == name)
                        found = children[i];

                    XFree (windowName);
                }
            }

            XFree (children);
        }

        // Below the windows of the editor's own tests and of the VST3 host's.
        if (found != 0)
        {
            XMoveWindow (display, found, 0, 1440);
            XSync (display, False);
        }

        XCloseDisplay (display);
        return found;
    }
}

TEST (Jalv, ShowsTheUiWithAControlSetThroughJalvAndQuitsCleanly)
{
    if (testing_kv3t::builtWithAddressSanitizer)
        GTEST_SKIP() << "this build's plug-in needs a host built with the sanitizer; jalv is not";

    testing_kv3t::behaveAsAHostOnTheDisplay();

    const juce::TemporaryFile folder;
    ASSERT_TRUE (folder.getFile().createDirectory());

    // A JACK server of the test's own, so that nothing else on the machine is disturbed.
    const auto server = "kv3t-test-" + std::to_string (getpid());
    setenv ("JACK_DEFAULT_SERVER", server.c_str(), 1);
    setenv ("JACK_NO_AUDIO_RESERVATION", "1", 1);

    // The bundle built here, unless the tests are of the installed one, which jalv finds itself.
    if (! testing_kv3t::testsInstalledPlugin())
        setenv ("LV2_PATH", KV3T_LV2_BUNDLE "/..", 1);

    Program jack ({ "jackd", "--no-realtime", "-n", server, "-d", "dummy", "-r", "48000", "-p", "512" }, folder.getFile().getChildFile ("jackd.log"));

    // jalv gives up if the server is not up yet: it is started again until it runs.
    std::unique_ptr<Program> jalv;
    unsigned long window = 0;

    for (int attempt = 0; attempt < 100 && window == 0; ++attempt)
    {
        if (jalv == nullptr || ! jalv->isRunning())
            jalv = std::make_unique<Program> (std::vector<std::string> { "jalv.gtk3", "--no-menu", "-c", "gain=70", "-c", "power=0", ProductInfo::lv2Uri },
                                              folder.getFile().getChildFile ("jalv.log"));

        juce::Thread::sleep (100);
        window = findWindow ("KV-3T");
    }

    ASSERT_NE (window, 0u) << folder.getFile().getChildFile ("jalv.log").loadFileAsString();

    const auto shown = testing_kv3t::captureWhenSteady (window, [] (int ms) { juce::Thread::sleep (ms); }, testing_kv3t::settleMilliseconds + 300);
    const auto expected = testing_kv3t::snapshotWithPowerOff (folder.getFile(), 1.0f, { "gain=70" });
    const auto untouched = testing_kv3t::snapshotWithPowerOff (folder.getFile(), 1.0f);
    ASSERT_TRUE (shown.isValid());
    ASSERT_TRUE (expected.isValid());

    // As in the VST3 host, the window's 24-bit pixels may round one level apart at the right edge.
    EXPECT_EQ (testing_kv3t::countDifferentPixels (shown, expected, 1), 0);
    EXPECT_GT (testing_kv3t::countDifferentPixels (shown, untouched, 1), 0);

    // jalv quits on SIGINT as on its window's close, closing the UI first.
    const auto status = jalv->stop (SIGINT);
    EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0) << folder.getFile().getChildFile ("jalv.log").loadFileAsString();
    EXPECT_EQ (findWindow ("KV-3T"), 0u);

    jack.stop (SIGTERM);
}
