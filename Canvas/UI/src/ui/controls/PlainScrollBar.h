#pragma once

#include "ui/controls/ScrollBar.h"

namespace UI {

// The scroll bar a scroll view makes when it is given none and no creator is registered: square
// step buttons of the bar's thickness at both ends, the track between them, flat grey drawing.
class PlainScrollBar : public ScrollBar {
public:
    static constexpr int kThickness = 14;
    static constexpr int kMinimumThumb = 8;

    PlainScrollBar(Frame* frame, Window* parent, const String& name, int orientation);

    Rect GetDecrementButtonRect() const override;
    Rect GetIncrementButtonRect() const override;
    Rect GetTrackRect() const override;
    int GetMinimumThumbLength() const override { return kMinimumThumb; }
    void Draw(DrawContext& context) override;

private:
    int Thickness() const { return GetOrientation() == 0 ? Height() : Width(); }
};

} // namespace UI
