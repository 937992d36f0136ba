// The display on Windows: what the screen shows where a window is, read back through GDI, as a
// screenshot program reads it.

#include "display.h"

#include <windows.h>

namespace testing_kv3t
{
    // Does nothing on this platform; the declaration in display.h is shared with the X11 build.
    void behaveAsAHostOnTheDisplay() {}

    juce::Image captureWindow (juce::pointer_sized_uint handle)
    {
        auto* window = reinterpret_cast<HWND> (handle);
        RECT client {};
        POINT origin {};

        // GetClientRect gives the size with left and top at 0, and ClientToScreen turns the client
        // origin (0, 0) into screen coordinates.
        if (! IsWindowVisible (window) || ! GetClientRect (window, &client) || ! ClientToScreen (window, &origin))
            return {};

        const int width = client.right, height = client.bottom;

        // Windows that are empty or lie partly off the primary screen give an invalid image. For
        // example, a window at x 1900 that is 64 wide on a 1920-wide screen reaches 1964, which is
        // over the edge.
        if (width <= 0 || height <= 0 || origin.x < 0 || origin.y < 0
            || origin.x + width > GetSystemMetrics (SM_CXSCREEN) || origin.y + height > GetSystemMetrics (SM_CYSCREEN))
            return {};

        // The screen DC is the source; the memory DC receives the copy.
        auto* screen = GetDC (nullptr);
        auto* memory = CreateCompatibleDC (screen);

        BITMAPINFO info {};
        info.bmiHeader.biSize = sizeof (BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height; // top row first
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;

        void* bits = nullptr;
        // The DIB section hands back in bits a direct pointer to its pixel memory, so the copy can
        // be read without GetDIBits.
        auto* bitmap = CreateDIBSection (screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        juce::Image image;

        if (bitmap != nullptr)
        {
            // BitBlt writes into whichever bitmap is selected into the memory DC. The old object
            // is kept so it can be put back.
            auto* previous = SelectObject (memory, bitmap);

            if (BitBlt (memory, 0, 0, width, height, screen, origin.x, origin.y, SRCCOPY))
            {
                // Makes GDI finish its writes before the bits are read through the raw pointer.
                GdiFlush();
                image = juce::Image (juce::Image::RGB, width, height, false);
                juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
                const auto* pixels = static_cast<const juce::uint8*> (bits); // blue, green, red, unused

                for (int y = 0; y < height; ++y)
                    for (int x = 0; x < width; ++x)
                    {
                        // 32-bit rows need no padding, so a row is exactly 4 × width bytes. Pixel
                        // (2, 1) in a 10-wide image sits at offset 4 × (10 + 2) = 48.
                        const auto* p = pixels + 4 * ((size_t) y * (size_t) width + (size_t) x);
                        data.setPixelColour (x, y, juce::Colour (p[2], p[1], p[0]));
                    }
            }

            // The bitmap is deselected before DeleteObject, because a bitmap still selected into a
            // DC cannot be deleted.
            SelectObject (memory, previous);
            DeleteObject (bitmap);
        }

        DeleteDC (memory);
        ReleaseDC (nullptr, screen);
        return image;
    }

    //==============================================================================
    // A plain, borderless top-level window of the host's own, on the thread that makes it.
    HostWindow::HostWindow (juce::Point<int> topLeft)
    {
        // The static registers the window class only once per process. DefWindowProcW gives the
        // window default handling of every message.
        static const auto windowClass = []
        {
            WNDCLASSEXW description {};
            description.cbSize = sizeof (description);
            description.lpfnWndProc = DefWindowProcW;
            description.hInstance = GetModuleHandleW (nullptr);
            description.lpszClassName = L"KV3TTestHostWindow";
            return RegisterClassExW (&description);
        }();

        juce::ignoreUnused (windowClass);
        // WS_POPUP gives no border or caption, so the 64×64 client area is the whole window.
        // WS_CLIPCHILDREN keeps the host window from painting over an embedded plug-in window.
        window = (juce::pointer_sized_uint) CreateWindowExW (0, L"KV3TTestHostWindow", L"", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN,
                                                      topLeft.x, topLeft.y, 64, 64, nullptr, nullptr, GetModuleHandleW (nullptr), nullptr);
    }

    HostWindow::~HostWindow()
    {
        DestroyWindow ((HWND) window);
    }

    void HostWindow::setSize (int width, int height)
    {
        // SWP_NOMOVE makes the 0, 0 position be ignored, so only the size changes, without moving
        // the window in the z-order or activating it.
        SetWindowPos ((HWND) window, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}
