/*
 * Counts and prints failed requests on registered connections in place of Xlib's process-wide
 * error handler. Keep and Forget install and restore the handler as the list of connections gains
 * its first entry and loses its last; LogError looks the failing connection up there.
 */
#include "platform/window/X11ErrorLog.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <vector>

namespace Platform::Window::X11ErrorLog {

namespace {

// Xlib's handler takes no context: the connections it answers for live here.
struct Kept {
    std::mutex mutex;
    std::vector<Display*> displays;
    XErrorHandler previous = nullptr;
    unsigned long count = 0;
};

Kept& TheKept()
{
    static Kept kept;
    return kept;
}

int LogError(Display* display, XErrorEvent* error)
{
    Kept& kept = TheKept();
    XErrorHandler previous = nullptr;
    {
        // Held for the lookup only, so the earlier handler runs without our lock.
        const std::lock_guard lock(kept.mutex);
        if (std::find(kept.displays.begin(), kept.displays.end(), display) == kept.displays.end()) {
            previous = kept.previous;
        } else {
            ++kept.count;
        }
    }
    if (previous != nullptr)
        return previous(display, error);
    // Only the local tables are read here: a handler must not talk to the server.
    char text[256] = {};
    XGetErrorText(display, error->error_code, text, sizeof text);
    char number[32];
    // The error database finds a request's name by its number as text; one it has no name for is
    // printed as "extension".
    std::snprintf(number, sizeof number, "%d", error->request_code);
    char request[128] = {};
    XGetErrorDatabaseText(display, "XRequest", number, "", request, sizeof request);
    std::fprintf(stderr, "X11: request %d (%s) failed: %s (resource 0x%lx, serial %lu); going on\n",
                 error->request_code, request[0] != '\0' ? request : "extension", text, error->resourceid,
                 error->serial);
    return 0;
}

} // namespace

void Keep(Display* display)
{
    Kept& kept = TheKept();
    const std::lock_guard lock(kept.mutex);
    if (kept.displays.empty()) {
        XErrorHandler previous = XSetErrorHandler(LogError);
        // LogError may still be installed after an earlier Forget; kept as its own predecessor it
        // would call itself without end.
        kept.previous = previous == LogError ? nullptr : previous;
    }
    kept.displays.push_back(display);
}

void Forget(Display* display)
{
    Kept& kept = TheKept();
    const std::lock_guard lock(kept.mutex);
    const auto it = std::find(kept.displays.begin(), kept.displays.end(), display);
    if (it == kept.displays.end())
        return;
    // Removes one entry: a connection kept twice must be forgotten twice.
    kept.displays.erase(it);
    if (!kept.displays.empty())
        return;
    // Xlib tells the current handler only when another is set, so the earlier one goes in first.
    XErrorHandler current = XSetErrorHandler(kept.previous);
    if (current != LogError) {
        // Someone installed theirs over ours, perhaps handing on to ours: leave theirs and ours.
        XSetErrorHandler(current);
        return;
    }
    kept.previous = nullptr;
}

unsigned long Count()
{
    Kept& kept = TheKept();
    const std::lock_guard lock(kept.mutex);
    // Runs on for the whole process; Forget does not reset it.
    return kept.count;
}

} // namespace Platform::Window::X11ErrorLog
