#pragma once

#include "platform/window/WindowSystem.h"

#include <memory>

namespace Platform::Window {

// Windows on an X server: one connection on the UI thread, polled together with the queue's
// event descriptor. Popups are override-redirect, an owner's top-level becomes WM_TRANSIENT_FOR,
// a palette is a utility window, the window manager's close button sends WM_CLOSE, exposes come
// as WM_PAINT. Presents need a 24-bit true-colour visual whose masks take our words as they are;
// they go through a shared-memory image when the server offers one (off for good at the first
// failure), else XPutImage. Null when the display cannot be opened. UI thread.
//
// A program owns its process and logs and survives the failed requests of its connection
// (X11ErrorLog); a plug-in inside a host's process leaves the host's handler alone.
enum class X11Errors { Logged, HostsHandler };
std::unique_ptr<WindowSystem> CreateX11WindowSystem(const char* displayName = nullptr, bool useSharedMemory = true,
                                                    X11Errors errors = X11Errors::Logged);

// Whether an X11 system presents through shared memory (so far).
bool UsesSharedMemory(const WindowSystem& system);

// Whether the pixels are surface memory of the system, presented without a copy.
bool IsSharedSurface(const WindowSystem& system, const uint32_t* pixels);

// Another client's window, named by its server id, as a handle our windows can be children of:
// a plug-in editor embedded in the window its host gives. Its own events stay its client's, and
// destroying the handle leaves it alone. 0 when the id names no window or the system is not X11.
Handle AdoptX11Window(WindowSystem& system, unsigned long xid);

// How often the queue has read the server's socket (looked with nothing queued), for tests of
// an idle loop.
uint64_t X11ServerReads(const WindowSystem& system);

// The server's id of a window, for other clients to name it (embedding, tests); 0 for none.
unsigned long X11WindowId(const WindowSystem& system, Handle window);

} // namespace Platform::Window
