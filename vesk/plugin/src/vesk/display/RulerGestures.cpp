/*
 * Works out where the pointer lies relative to a ruler and how fast a drag held outside it
 * scrolls. HeldOutside turns a point beyond either end, together with the ruler's place on the
 * screen, into a step through EdgeScrollFactor. The frame's capture is the condition: without its
 * own, a ruler neither scrolls nor releases anything.
 */
#include "vesk/display/RulerGestures.h"

#include "ui/core/Frame.h"
#include "ui/core/Window.h"

#include <algorithm>

namespace UI::RulerGestures {

std::optional<Point> HostedPointer(const Window& window)
{
    const Frame* frame = window.GetFrame();
    if (frame == nullptr || frame->GetHostWindow() == nullptr)
        return std::nullopt;
    const Point mouse = frame->GetMousePosition();
    const Point at = window.GetAbsolutePosition();
    return Point {mouse.x - at.x, mouse.y - at.y};
}

std::optional<Point> CapturedPointer(const Window& window)
{
    // The capture is tested before HostedPointer reads the position, so an idle timer tick costs
    // no read.
    const Frame* frame = window.GetFrame();
    if (frame == nullptr || frame->GetCaptureWindow() != &window)
        return std::nullopt;
    return HostedPointer(window);
}

float EdgeScrollFactor(int along, int length, int screenStart)
{
    // A ruler starting at screen pixel 10 counts as having 30 in front, so 15 pixels before it
    // gives 0.5; the lower bound also keeps the divisor from 0.
    const float room = float(std::clamp(screenStart, 30, 200));
    float factor = 0.0f;
    if (along < 0)
        factor = float(-along) / room;
    else if (along >= length)
        factor = float(along - length) / 200.0f;
    return std::min(factor, 1.0f);
}

std::optional<EdgeScroll> HeldOutside(const Window& ruler, const Point& point, bool vertical)
{
    const Frame* frame = ruler.GetFrame();
    if (frame == nullptr || frame->GetCaptureWindow() != &ruler)
        return std::nullopt;
    const int along = vertical ? point.y : point.x;
    const int length = vertical ? ruler.Height() : ruler.Width();
    // The pixel at length is already outside, with a factor of 0.
    if (along >= 0 && along < length)
        return std::nullopt;
    const Point origin = frame->GetScreenOrigin();
    const Point at = ruler.GetAbsolutePosition();
    return EdgeScroll {EdgeScrollFactor(along, length, vertical ? origin.y + at.y : origin.x + at.x), along < 0};
}

bool ResetOnDoubleClick(bool resettable, const std::function<void()>& reset)
{
    if (resettable)
        reset();
    return true;
}

bool ReportRightClick(boost::signals2::signal<void()>& clicked)
{
    clicked();
    return true;
}

void ReleaseOwnCapture(Window& ruler)
{
    Frame* frame = ruler.GetFrame();
    if (frame != nullptr && frame->GetCaptureWindow() == &ruler)
        frame->ReleaseCapture();
}

} // namespace UI::RulerGestures
