#pragma once

// The virtual display the tests run on, as the user would see it: what a window shows there
// (its own drawing and that of the windows embedded in it), read back.

#include <juce_graphics/juce_graphics.h>

#include <functional>

namespace testing_kv3t
{
    /** Hosts install an X error handler; without one, Xlib ends the process on the first
        error, such as the framework's setting of window-manager properties on a display that
        has no window manager, like the virtual display the tests run on. */
    void behaveAsAHostOnTheDisplay();

    /** The pixels of a window (an X window, or on Windows an HWND) as the screen shows them,
        opaque RGB; an invalid image when it cannot be read (the window is not shown, or lies
        partly off the screen). */
    juce::Image captureWindow (juce::pointer_sized_uint window);

   #if ! JUCE_WINDOWS
    /** A click of the first mouse button at a point of the screen, through the display's own
        input (XTest), as a user's click arrives in whatever window lies there. */
    bool clickOnScreen (juce::Point<int> position);
   #endif

    /** How many pixels differ in colour by more than a tolerance (in levels of 255) between
        two images of the same size, compared as opaque RGB; -1 when the sizes differ. */
    inline int countDifferentPixels (const juce::Image& a, const juce::Image& b, int tolerance = 0)
    {
        if (a.getBounds() != b.getBounds())
            return -1;

        const auto differs = [tolerance] (juce::Colour p, juce::Colour q)
        {
            return std::abs (p.getRed() - q.getRed()) > tolerance
                || std::abs (p.getGreen() - q.getGreen()) > tolerance
                || std::abs (p.getBlue() - q.getBlue()) > tolerance;
        };

        int count = 0;

        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (differs (a.getPixelAt (x, y), b.getPixelAt (x, y)))
                    ++count;

        return count;
    }

    /** A window's pixels once its picture has stopped changing: after running for at least
        the given time, and then until two readings a few frames apart are the same, within a
        time limit. A slow instrumented build may paint its first frames late, and moving
        parts such as a needle then settle later. */
    inline juce::Image captureWhenSteady (juce::pointer_sized_uint window, const std::function<void (int milliseconds)>& run, int minimumMilliseconds)
    {
        constexpr int interval = 250, timeLimit = 30000;

        run (minimumMilliseconds);
        auto previous = captureWindow (window);

        for (int waited = 0; waited < timeLimit; waited += interval)
        {
            run (interval);
            auto current = captureWindow (window);

            if (current.isValid() && previous.isValid() && countDifferentPixels (current, previous) == 0)
                return current;

            previous = current;
        }

        return previous;
    }

    /** A plain top-level window of the host's own, in which a plug-in embeds its window, as
        with LV2's ui:parent. */
    class HostWindow
    {
    public:
        explicit HostWindow (juce::Point<int> topLeft);
        ~HostWindow();

        juce::pointer_sized_uint getId() const noexcept { return window; }
        void setSize (int width, int height);

    private:
        void* display = nullptr;
        juce::pointer_sized_uint window = 0;

        JUCE_DECLARE_NON_COPYABLE (HostWindow)
    };
}
