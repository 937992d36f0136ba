#include "ui_events.h"

#if JUCE_LINUX
 #include <X11/Xlib.h>
#endif

namespace testing_kv3t
{
    // Hosts install an X error handler; without one, Xlib ends the process on the first error,
    // such as the framework's setting of window-manager properties on a display that has no
    // window manager, like the virtual display the tests run on.
    void behaveAsAHostOnTheDisplay()
    {
       #if JUCE_LINUX
        static const auto installed = XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
        juce::ignoreUnused (installed);
       #endif
    }
}
