#pragma once

#include "ui/controls/ScrollBar.h"

#include <memory>

namespace UI {

class StretchableBits;

// The scroll bar of every scroll view: a nine-slice track and thumb, no arrow buttons, in the
// small skin or the preset browsers' wider one. UI thread only.
class VeskProperScrollBar : public ScrollBar {
public:
    static constexpr int kHorizontal = 0;

    VeskProperScrollBar(Frame* frame, Window* parent, const String& name, bool vertical);
    ~VeskProperScrollBar() override;

    // Replaces both images and sets the bar's thickness (locked).
    void ApplySkin(bool preset);

    void Draw(DrawContext& context) override;
    Rect GetDecrementButtonRect() const override { return {0, -1, 0, -1}; }
    Rect GetIncrementButtonRect() const override { return {0, -1, 0, -1}; }
    Rect GetTrackRect() const override { return {0, Width() - 1, 0, Height() - 1}; }
    // The thumb's insets along the bar, so the thumb image can always be rendered.
    int GetMinimumThumbLength() const override;

    bool IsVertical() const { return GetOrientation() != kHorizontal; }

private:
    std::shared_ptr<StretchableBits> trackImage_;
    std::shared_ptr<StretchableBits> thumbImage_;
    int thumbInsetsAcross_ = 0;
    int thumbInsetsAlong_ = 0;
};

} // namespace UI
