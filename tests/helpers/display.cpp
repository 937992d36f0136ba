/*
 * X11 side of the display helpers. Each free function opens its own connection to the default
 * display and closes it before returning. HostWindow holds one connection for its whole life, kept
 * as a void* so that display.h needs no Xlib types. Both captureWindow and clickOnScreen call
 * XSync, so the server has handled their requests before the connection closes or the pixels are
 * read.
 */
#include "display.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace testing_kv3t
{
    void behaveAsAHostOnTheDisplay()
    {
        // The static makes the handler go in only once per process. The handler ignores every
        // error and returns 0, so Xlib carries on. The returned previous handler is kept only to
        // trigger that one-time initialisation.
        static const auto installed = XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
        juce::ignoreUnused (installed);
    }

    juce::Image captureWindow (juce::pointer_sized_uint window)
    {
        auto* display = XOpenDisplay (nullptr);

        if (display == nullptr)
            return {};

        juce::Image image;
        XWindowAttributes attributes {};
        // Waits until the server has handled everything sent so far, so the window's attributes
        // and pixels are current.
        XSync (display, False);

        // XGetWindowAttributes returns zero on failure. An unmapped window, or one with an
        // unmapped ancestor, is not IsViewable, and in either case the function returns an invalid
        // image.
        if (XGetWindowAttributes (display, (Window) window, &attributes) != 0 && attributes.map_state == IsViewable)
        {
            if (auto* pixels = XGetImage (display, (Window) window, 0, 0, (unsigned) attributes.width, (unsigned) attributes.height, AllPlanes, ZPixmap))
            {
                image = juce::Image (juce::Image::RGB, attributes.width, attributes.height, false);
                juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);

                for (int y = 0; y < attributes.height; ++y)
                    for (int x = 0; x < attributes.width; ++x)
                    {
                        const auto pixel = XGetPixel (pixels, x, y);
                        // The shifts take red from bits 16–23, green from 8–15 and blue from 0–7.
                        // For example, pixel 0x00FF8040 becomes red 255, green 128, blue 64.
                        data.setPixelColour (x, y, juce::Colour ((juce::uint8) ((pixel & pixels->red_mask) >> 16), (juce::uint8) ((pixel & pixels->green_mask) >> 8), (juce::uint8) (pixel & pixels->blue_mask)));
                    }

                // Frees the XImage and its pixel data after they have been copied into the
                // juce::Image.
                XDestroyImage (pixels);
            }
        }

        XCloseDisplay (display);
        return image;
    }

    bool clickOnScreen (juce::Point<int> position)
    {
        auto* display = XOpenDisplay (nullptr);

        if (display == nullptr)
            return false;

        // The && chain stops at the first request XTest refuses. Screen -1 moves the pointer on
        // its current screen. A press and then a release of button 1 make one click.
        const auto sent = XTestFakeMotionEvent (display, -1, position.x, position.y, CurrentTime) != 0
                          && XTestFakeButtonEvent (display, 1, True, CurrentTime) != 0
                          && XTestFakeButtonEvent (display, 1, False, CurrentTime) != 0;
        // Flushes the fake events to the server before the connection closes.
        XSync (display, False);
        XCloseDisplay (display);
        return sent;
    }

    // When the display cannot be opened, the window id stays 0 and the other members do nothing.
    HostWindow::HostWindow (juce::Point<int> topLeft)
        : display (XOpenDisplay (nullptr))
    {
        if (auto* d = static_cast<Display*> (display))
        {
            // A 64×64 child of the root window, with no border, mapped and synced so that it
            // exists on the server before getId is used.
            window = XCreateSimpleWindow (d, DefaultRootWindow (d), topLeft.x, topLeft.y, 64, 64, 0, 0, 0);
            XMapWindow (d, window);
            XSync (d, False);
        }
    }

    HostWindow::~HostWindow()
    {
        // Skipped when the display never opened, since there is then no window to destroy.
        if (auto* d = static_cast<Display*> (display))
        {
            XDestroyWindow (d, window);
            XCloseDisplay (d);
        }
    }

    void HostWindow::setSize (int width, int height)
    {
        if (auto* d = static_cast<Display*> (display))
        {
            XResizeWindow (d, window, (unsigned) width, (unsigned) height);
            // Waits for the server so that the new size is in effect before the next capture or
            // query.
            XSync (d, False);
        }
    }
}
