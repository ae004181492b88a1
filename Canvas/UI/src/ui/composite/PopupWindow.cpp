#include "ui/composite/PopupWindow.h"

#include "ui/core/Cursor.h"
#include "ui/core/Frame.h"
#include "ui/core/PlatformSupportFactory.h"

namespace UI {

PopupWindow::PopupWindow(Frame* frame, Window* parent, const String& name) : Window(frame, parent, name)
{
    // Moves reach the popup without a pressed button, so the cursor follows at once.
    SetTracksHover(true);
    GetFrame()->StartTimer(this, 0, true);
    SetCursorWithOverride(Cursor::FromKind(0), false);
}

PopupWindow::~PopupWindow() = default;

void PopupWindow::SetHitRegion(int left, int right, int top, int bottom)
{
    hitRegion_ = {left, right, top, bottom};
    hitRegionEnabled_ = true;
}

bool PopupWindow::HitTest(const Point& point) const
{
    if (!hitRegionEnabled_)
        return true;
    return point.x >= hitRegion_.left && point.x <= hitRegion_.right && point.y >= hitRegion_.top &&
           point.y <= hitRegion_.bottom;
}

void PopupWindow::TrackCursor(const Point& point)
{
    if (!hitRegionEnabled_)
        return;
    Frame* frame = GetFrame();
    const Native::NativeWindow native = frame->GetNativeWindow();
    const Point origin = frame->GetScreenOrigin();
    const Point absolute = GetAbsolutePosition();
    const Point screen {point.x + absolute.x + origin.x, point.y + absolute.y + origin.y};
    const Native::PlatformSupportFactory& platform = Native::PlatformSupportFactory::Instance();
    const bool ownWindowThere = native != 0 && platform.WindowFromPoint(screen) == native;
    const bool inside = point.x >= 0 && point.y >= 0 && point.x <= Width() - 1 && point.y <= Height() - 1;
    if (inside && ownWindowThere && HitTest(point)) {
        SetCursorWithOverride(Cursor::FromKind(0), true);
        return;
    }
    // Another program's window over the frame keeps its own cursor.
    if (!ownWindowThere)
        return;
    const Point mouse {point.x + absolute.x, point.y + absolute.y};
    if (const Window* under = frame->FindCursorWindow(mouse))
        under->GetCursor().Apply();
    else
        Cursor().Apply();
}

void PopupWindow::OnTimer(int)
{
    Frame* frame = GetFrame();
    // Without a hit region the cursor is the popup's own, and a pointer outside the frame's window
    // leaves the cursor to what is there: neither needs the pointer, a round trip to the window
    // server every tick.
    if (!hitRegionEnabled_ || !frame->IsMouseInside() || frame->GetNativeWindow() == 0 || !IsVisibleUpTo(nullptr))
        return;
    const Point mouse = frame->GetMousePosition();
    const Point absolute = GetAbsolutePosition();
    TrackCursor({mouse.x - absolute.x, mouse.y - absolute.y});
}

bool PopupWindow::OnMouseMove(const MouseEvent& event)
{
    TrackCursor(event.position);
    return true;
}

} // namespace UI
