#pragma once

#include "ui/core/Window.h"

namespace UI {

// The window that marks the keyboard-focused widget; it slides from widget to widget. The base
// draws nothing (a derived indicator draws the mark) and is never written to layouts.
// UI thread only.
class FocusIndicator : public Window {
public:
    static constexpr int kSlideMilliseconds = 125;

    FocusIndicator(Frame* frame, Window* parent);
    // The frame-style (frame, parent, name) constructor, for the window factory; the name is fixed.
    FocusIndicator(Frame* frame, Window* parent, const String&) : FocusIndicator(frame, parent) {}
    ~FocusIndicator() override;

    void Draw(DrawContext&) override {}
    virtual bool Query52() const { return false; }
    // Called by the frame with the focus rectangle before placing the indicator.
    virtual void AdjustRect(Rect&) {}

    // A new style jumps; so does every move when asked or when animations are off; else a
    // 125 ms slide from the current bounds, cancelling one that runs.
    void MoveTo(const Rect& rect, int style, bool immediate);
    void CancelAnimation();

    int GetStyle() const { return style_; }
    void SetStyle(int style) { style_ = style; }
    bool IsAnimating() const { return animating_; }
    int GetAnimationId() const { return animationId_; }

private:
    int style_ = 0;
    int animationId_ = 0;
    bool animating_ = false;
};

} // namespace UI
