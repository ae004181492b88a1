#pragma once
// What an idle editor frame does besides painting what changed: the frame's tick (its animator
// and its timers) at the host's refresh interval, and a level meter that moves at every tick, as
// the output meter of a playing instrument does. The frame then paints the meter's strip alone.

#include "ui/core/DrawContext.h"
#include "ui/core/Frame.h"
#include "ui/core/PlatformSupportFactory.h"
#include "ui/core/Window.h"

#include <cstdint>

namespace Bench {

// A 12 x 100 bar whose level its own repeating timer moves: each firing redraws the bar.
class MovingMeter : public UI::Window {
public:
    static constexpr uint32_t kIntervalMs = 33;

    MovingMeter(UI::Frame* frame, UI::Window* parent, int x, int y) : UI::Window(frame, parent, "Bench meter")
    {
        SetBounds(x, y, 12, 100);
        frame->StartTimer(this, kIntervalMs, true);
    }
    void OnTimer(int) override
    {
        level_ = (level_ + 37) % 100;
        ++moves;
        InvalidateAll();
    }
    void Draw(UI::DrawContext& context) override
    {
        context.DrawRect({0, 11, 0, 99}, 1, 0xFF202020u, 255);
        context.DrawRect({0, 11, 99 - level_, 99}, 1, 0xFF30C040u, 255);
    }
    int moves = 0;

private:
    int level_ = 0;
};

// One idle frame: the clock a refresh interval on, the frame's tick, then its paint.
inline void IdleFrame(UI::Frame& frame)
{
    auto& platform = UI::Native::PlatformSupportFactory::Instance();
    platform.SetTickCount(platform.GetTickCount() + MovingMeter::kIntervalMs);
    frame.Tick();
    frame.Paint();
}

} // namespace Bench
