#pragma once

#include "platform/window/WindowSystem.h"

#include <memory>

namespace Platform::Window {

// Windows on an X server: one connection on the UI thread, polled together with the queue's
// event descriptor. Popups are override-redirect, owners become WM_TRANSIENT_FOR, the window
// manager's close button sends WM_CLOSE, exposes come as WM_PAINT. Presents need a 24-bit
// true-colour visual whose masks take our words as they are; they go through a shared-memory
// image when the server offers one (off for good at the first failure), else XPutImage. Null
// when the display cannot be opened. UI thread.
std::unique_ptr<WindowSystem> CreateX11WindowSystem(const char* displayName = nullptr, bool useSharedMemory = true);

// Whether an X11 system presents through shared memory (so far).
bool UsesSharedMemory(const WindowSystem& system);

// Whether the pixels are surface memory of the system, presented without a copy.
bool IsSharedSurface(const WindowSystem& system, const uint32_t* pixels);

// The server's id of a window, for other clients to name it (embedding, tests); 0 for none.
unsigned long X11WindowId(const WindowSystem& system, Handle window);

} // namespace Platform::Window
