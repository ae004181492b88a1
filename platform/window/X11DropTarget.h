#pragma once

#include "platform/window/WindowSystem.h"

#include <map>

// Xlib's types, without its macros in every includer.
struct _XDisplay;
union _XEvent;

namespace Platform::Window {

// Drops from other X clients by the XDND protocol (version 5): windows with a target are marked
// aware; a drag offering text/uri-list or UTF8_STRING is read at its first position over us (each
// wait bounded, at most 16 MiB, no incremental transfers) and handed to the target. Nothing is
// dragged out. UI thread, on the window system's connection.
class X11DropTarget {
public:
    explicit X11DropTarget(_XDisplay* display);
    X11DropTarget(const X11DropTarget&) = delete;
    X11DropTarget& operator=(const X11DropTarget&) = delete;

    // Null takes the window's target away.
    void SetTarget(unsigned long xid, ExternalDropTarget* target);
    // True when the event was one of the protocol's.
    bool HandleEvent(const _XEvent& event);

private:
    using Atom = unsigned long;

    bool Fetch(unsigned long xid, Atom target, unsigned long time, std::string& data);
    void SendStatus(unsigned long xid, bool accept);
    void SendFinished(unsigned long xid, bool accept);

    _XDisplay* display_;
    Atom aware_, enter_, position_, status_, leave_, drop_, finished_, selection_, copy_, typeList_;
    Atom uriList_, utf8_, property_;
    std::map<unsigned long, ExternalDropTarget*> targets_;

    // The drag in progress.
    unsigned long source_ = 0;
    unsigned long over_ = 0; // our window it is over
    bool offersPaths_ = false, offersText_ = false;
    bool entered_ = false;
    bool accepted_ = false;
    Point last_;
};

} // namespace Platform::Window
