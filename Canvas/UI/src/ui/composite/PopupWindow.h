#pragma once

#include "ui/core/Window.h"

namespace UI {

// A window that floats above the other windows of its frame. Its hit region is the part that is
// really drawn; presses outside it (on the transparent margin or shadow) fall through to the
// windows beneath, the arrow cursor is kept over it, and the wheel never passes it. Until a hit
// region is set the whole window counts and no cursor tracking takes place. UI thread only.
class PopupWindow : public Window {
public:
    // Starts a repeating frame timer for the cursor, which lasts as long as the window.
    PopupWindow(Frame* frame, Window* parent, const String& name);
    ~PopupWindow() override;

    // Inclusive, in the popup's own coordinates; enables the region.
    void SetHitRegion(int left, int right, int top, int bottom);
    Rect GetHitRegion() const { return hitRegion_; }
    bool IsHitRegionEnabled() const { return hitRegionEnabled_; }
    // True when the press at the popup point is the popup's.
    bool HitTest(const Point& point) const;
    // Forces the arrow over the hit region while the frame's own native window lies under the
    // mouse; otherwise the cursor of whatever window of the frame is under it.
    void TrackCursor(const Point& point);

    bool RefusesFocus() const override { return false; }
    void OnTimer(int id) override;
    bool OnMouseDown(const MouseEvent& event) override { return HitTest(event.position); }
    bool OnMouseUp(const MouseEvent& event) override { return HitTest(event.position); }
    bool OnRightMouseDown(const MouseEvent& event) override { return HitTest(event.position); }
    bool OnRightMouseUp(const MouseEvent& event) override { return HitTest(event.position); }
    bool OnMouseMove(const MouseEvent&) override;
    bool OnMouseWheel(const MouseEvent&) override { return true; }

private:
    Rect hitRegion_ {0, -1, 0, -1};
    bool hitRegionEnabled_ = false;
};

} // namespace UI
