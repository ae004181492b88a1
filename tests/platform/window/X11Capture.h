#pragma once

// What an X server shows of a window, read by a client of that server.

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <vector>

// As 0xRRGGBB row by row; empty when it cannot be read.
inline std::vector<uint32_t> CaptureX11Window(Display* display, ::Window window, int x, int y, int width, int height)
{
    XImage* image = XGetImage(display, window, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height),
                              AllPlanes, ZPixmap);
    if (image == nullptr)
        return {};
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            pixels[static_cast<size_t>(row) * width + column] =
                static_cast<uint32_t>(XGetPixel(image, column, row)) & 0xFFFFFFu;
    XDestroyImage(image);
    return pixels;
}
