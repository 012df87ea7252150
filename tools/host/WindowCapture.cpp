// Kept apart from JUCE's headers: Xlib's names (Window, Font, None, ...) clash with them.
#include "WindowCapture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace host
{
namespace
{
// Set by recordFailure while a capture is in progress; it is reset at the start of each capture
// and read after XSync.
bool failed = false;

// Xlib error handler that only records that an error occurred; returning 0 lets the program carry
// on.
int recordFailure(Display*, XErrorEvent*)
{
    failed = true;
    return 0;
}

// Position and width of a colour mask's bits.
void maskShape(unsigned long mask, int& shift, int& bits)
{
    shift = 0;
    bits = 0;
    if (mask == 0)
        return;
    // For example, a mask of 0xF800 gives a shift of 11 and 5 bits.
    while ((mask & 1) == 0)
    {
        mask >>= 1;
        ++shift;
    }
    while ((mask & 1) != 0)
    {
        mask >>= 1;
        ++bits;
    }
}

// Scales one channel to 8 bits. A wider channel drops its low bits and a narrower one is
// stretched, so a 5-bit 31 becomes 255 and 16 becomes 131.
std::uint32_t channel(unsigned long pixel, int shift, int bits)
{
    if (bits == 0)
        return 0;
    const unsigned long value = (pixel >> shift) & ((1ul << bits) - 1);
    return bits >= 8 ? (std::uint32_t)(value >> (bits - 8))
                     : (std::uint32_t)(value * 255 / ((1ul << bits) - 1));
}
} // namespace

void tolerateXErrors()
{
    // Installs a handler that ignores every X error, so X errors raised around a hosted plug-in do
    // not end the program.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
}

bool captureXWindow(unsigned long window, int& width, int& height, std::vector<std::uint32_t>& argb)
{
    // The capture opens its own display connection and closes it at the end.
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return false;

    failed = false;
    const auto previousHandler = XSetErrorHandler(recordFailure);
    bool ok = false;
    XWindowAttributes attributes;
    // Only a mapped, viewable window is read.
    if (XGetWindowAttributes(display, (Window)window, &attributes) != 0 && attributes.map_state == IsViewable)
    {
        XImage* image = XGetImage(display, (Window)window, 0, 0, (unsigned)attributes.width,
                                  (unsigned)attributes.height, AllPlanes, ZPixmap);
        // XSync makes the server deliver any error from XGetImage before `failed` is checked.
        XSync(display, False);
        if (image != nullptr && !failed)
        {
            int rs, rb, gs, gb, bs, bb;
            maskShape(image->red_mask, rs, rb);
            maskShape(image->green_mask, gs, gb);
            maskShape(image->blue_mask, bs, bb);
            width = attributes.width;
            height = attributes.height;
            argb.resize((size_t)width * (size_t)height);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                {
                    const unsigned long pixel = XGetPixel(image, x, y);
                    // Each pixel becomes opaque 0xAARRGGBB.
                    argb[(size_t)y * (size_t)width + (size_t)x] =
                        0xFF000000u | (channel(pixel, rs, rb) << 16) | (channel(pixel, gs, gb) << 8) |
                        channel(pixel, bs, bb);
                }
            ok = true;
        }
        if (image != nullptr)
            XDestroyImage(image);
    }
    XSync(display, False);
    // The caller's handler is restored only after a final sync, so no late error from this capture
    // reaches recordFailure afterwards.
    XSetErrorHandler(previousHandler);
    XCloseDisplay(display);
    return ok;
}
} // namespace host
