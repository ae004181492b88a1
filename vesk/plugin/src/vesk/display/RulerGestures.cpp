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

float EdgeScrollFactor(int along, int length, int screenStart)
{
    const float room = float(std::clamp(screenStart, 30, 200));
    float factor = 0.0f;
    if (along < 0)
        factor = float(-along) / room;
    else if (along >= length)
        factor = float(along - length) / 200.0f;
    return std::min(factor, 1.0f);
}

} // namespace UI::RulerGestures
