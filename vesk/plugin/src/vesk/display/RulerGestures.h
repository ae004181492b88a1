#pragma once

#include "ui/core/Geometry.h"

#include <boost/signals2/signal.hpp>

#include <functional>
#include <optional>

namespace UI {

class Window;

// What the rulers share of their gestures. UI thread only.
namespace RulerGestures {

// The pointer in the window's coordinates, while its frame sits in a host window (only there
// is there a pointer to read).
std::optional<Point> HostedPointer(const Window& window);
// The same while the window holds the capture (a drag of its own): the rulers' auto-scroll
// timers tick all the time, and a pointer read is a round trip to the window server.
std::optional<Point> CapturedPointer(const Window& window);

// How fast a drag held outside scrolls, 0 .. 1: before the ruler by the distance over the room
// there is on the screen before it (30 .. 200 pixels), after it by the distance over 200.
// `along` is the pointer's coordinate along the axis, `screenStart` the ruler's first pixel on
// the screen.
float EdgeScrollFactor(int along, int length, int screenStart);

// A step of auto-scroll: how fast (EdgeScrollFactor) and towards which end.
struct EdgeScroll {
    float factor;
    bool before; // the pointer is before the ruler's first pixel
};

// While the ruler holds its frame's capture and `point` (the ruler's coordinates) lies outside it
// along its axis: the step to scroll by; else none.
std::optional<EdgeScroll> HeldOutside(const Window& ruler, const Point& point, bool vertical);

// The double-click reset: `reset` runs only where the view has a range to go back to.
bool ResetOnDoubleClick(bool resettable, const std::function<void()>& reset);

// A right click reports itself to whoever offers the ruler's menu.
bool ReportRightClick(boost::signals2::signal<void()>& clicked);

// The end of a drag: the frame calls a mouse up when another window takes the capture, so only
// the ruler's own capture is released.
void ReleaseOwnCapture(Window& ruler);

} // namespace RulerGestures

} // namespace UI
