#pragma once

// A client of an X server watching another program's windows: a window's picture and title, the
// next top-level window mapped, and a click as the user makes it (XTest).

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include "program-rig/Patience.h"

#include <cstdint>
#include <string>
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
            pixels[static_cast<size_t>(row) * width + column] = static_cast<uint32_t>(XGetPixel(image, column, row)) &
                                                                0xFFFFFFu;
    XDestroyImage(image);
    return pixels;
}

// _NET_WM_NAME, else WM_NAME; empty when it has none.
inline std::string X11WindowTitle(Display* display, ::Window window)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), 0, 1024, False,
                           XInternAtom(display, "UTF8_STRING", False), &type, &format, &count, &after,
                           &data) == Success &&
        data != nullptr)
        title.assign(reinterpret_cast<char*>(data), count);
    if (data != nullptr)
        XFree(data);
    char* name = nullptr;
    if (title.empty() && XFetchName(display, window, &name) && name != nullptr) {
        title = name;
        XFree(name);
    }
    return title;
}

// The first top-level window mapped with that title, from the display's events (the caller
// selected SubstructureNotifyMask on the root window); 0 when none came in the patience.
inline ::Window NextMappedWindow(Display* display, const std::string& title)
{
    ::Window found = 0;
    ProgramRig::Within([&] {
        while (found == 0 && XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && !event.xmap.override_redirect &&
                X11WindowTitle(display, event.xmap.window) == title)
                found = event.xmap.window;
        }
        return found != 0;
    });
    return found;
}

// A viewable window with that title at any depth below the root (a window manager maps a
// program's window inside a frame of its own); 0 when none came in the patience.
inline ::Window FindViewableX11Window(Display* display, ::Window under, const std::string& title)
{
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, under, &root, &parent, &children, &count) == 0)
        return 0;
    ::Window found = 0;
    for (unsigned i = 0; i < count && found == 0; ++i) {
        XWindowAttributes attributes {};
        if (X11WindowTitle(display, children[i]) == title && XGetWindowAttributes(display, children[i], &attributes) &&
            attributes.map_state == IsViewable)
            found = children[i];
        else
            found = FindViewableX11Window(display, children[i], title);
    }
    if (children != nullptr)
        XFree(children);
    return found;
}

inline ::Window ViewableX11Window(Display* display, const std::string& title)
{
    ::Window found = 0;
    ProgramRig::Within([&] {
        XSync(display, False);
        // Other programs' windows come and go during the walk: a window gone meanwhile is no error.
        XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        found = FindViewableX11Window(display, DefaultRootWindow(display), title);
        XSync(display, False);
        XSetErrorHandler(previous);
        return found != 0;
    });
    return found;
}

// Button 1 pressed and released at a point of the window.
inline void ClickX11Window(Display* display, ::Window window, int x, int y)
{
    int rootX = 0, rootY = 0;
    ::Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rootX, &rootY, &child);
    XTestFakeMotionEvent(display, -1, rootX, rootY, CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
}

// The pointer moved to a point of the window, no button pressed.
inline void MoveX11Pointer(Display* display, ::Window window, int x, int y)
{
    int rootX = 0, rootY = 0;
    ::Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rootX, &rootY, &child);
    XTestFakeMotionEvent(display, -1, rootX, rootY, CurrentTime);
    XSync(display, False);
}
