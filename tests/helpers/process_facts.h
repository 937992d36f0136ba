#pragma once

// What the operating system says about the test process itself: its threads, the shared
// objects mapped into it and its resident memory; how it was built, and which plug-in it
// was asked to test.

#include <juce_core/juce_core.h>

#if JUCE_LINUX
 #include <unistd.h>
#endif

#include <cstdlib>
#include <fstream>
#include <string>

namespace testing_kv3t
{
    /** With KV3T_TEST_INSTALLED set, the host tests use the plug-in that a package or the
        archive installed, found where hosts look for it; otherwise the one built here. */
    inline bool testsInstalledPlugin() { return std::getenv ("KV3T_TEST_INSTALLED") != nullptr; }

   #if JUCE_LINUX
    inline int threadCount()
    {
        return juce::File ("/proc/self/task").getNumberOfChildFiles (juce::File::findDirectories);
    }

    /** Whether the process is down to at most this many threads within two seconds. The
        framework's threads are detached: stopping one returns as soon as its work is done,
        and the thread itself leaves the process a moment later. */
    inline bool threadCountFallsTo (int limit)
    {
        for (int attempt = 0; attempt < 200; ++attempt)
        {
            if (threadCount() <= limit)
                return true;

            juce::Thread::sleep (10);
        }

        return false;
    }

    /** Whether a shared object whose path ends with the name is mapped into the process. */
    inline bool isMapped (const std::string& fileName)
    {
        std::ifstream maps ("/proc/self/maps");
        std::string line;

        while (std::getline (maps, line))
            if (line.size() > fileName.size() && line.compare (line.size() - fileName.size() - 1, std::string::npos, "/" + fileName) == 0)
                return true;

        return false;
    }

    inline juce::int64 residentBytes()
    {
        std::ifstream statm ("/proc/self/statm");
        juce::int64 pages = 0, resident = 0;
        statm >> pages >> resident;
        return resident * (juce::int64) sysconf (_SC_PAGESIZE);
    }
   #endif

    /** Whether this is the AddressSanitizer build. Its process keeps freed memory in
        quarantine, so that the resident size says nothing of leaks (LeakSanitizer finds them
        instead), and its plug-ins take the sanitizer's runtime from the host, so that only
        the project's own hosts can load them. */
   #if defined(__has_feature)
    #if __has_feature(address_sanitizer)
     #define KV3T_UNDER_ADDRESS_SANITIZER 1
    #endif
   #endif
   #if KV3T_UNDER_ADDRESS_SANITIZER
    inline constexpr bool builtWithAddressSanitizer = true;
   #else
    inline constexpr bool builtWithAddressSanitizer = false;
   #endif
}
