#pragma once

#include "ui/core/Geometry.h"

#include <optional>

namespace UI {

class Window;

// What the rulers share of their gestures. UI thread only.
namespace RulerGestures {

// The pointer in the window's coordinates, while its frame sits in a host window (only there
// is there a pointer to read).
std::optional<Point> HostedPointer(const Window& window);

// How fast a drag held outside scrolls, 0 .. 1: before the ruler by the distance over the room
// there is on the screen before it (30 .. 200 pixels), after it by the distance over 200.
// `along` is the pointer's coordinate along the axis, `screenStart` the ruler's first pixel on
// the screen.
float EdgeScrollFactor(int along, int length, int screenStart);

} // namespace RulerGestures

} // namespace UI
