/*
 * Paints a scroll bar as a nine-slice track with a nine-slice thumb over it. The base class
 * supplies the range, the thumb length and the thumb offset; this code turns them into rectangles
 * and sizes the images to match at each draw. ApplySkin creates both images and must have run
 * before Draw, which the constructor ensures by applying the small skin.
 */
#include "vesk/widgets/VeskProperScrollBar.h"

#include "ui/controls/StretchableBits.h"
#include "ui/core/DIBits.h"
#include "ui/core/DrawContext.h"

namespace UI {

namespace {

// One look: track image and insets, thumb image and insets, and the bar's size across the
// scrolling direction.
struct BarSkin {
    const char* track;
    int trackLeft, trackRight, trackTop, trackBottom;
    const char* thumb;
    int thumbLeft, thumbRight, thumbTop, thumbBottom;
    int thickness;
};

constexpr BarSkin kSmall {"UI/png/Skin/ScrollBar/smallscrollbar_back.png",
                          2,
                          2,
                          5,
                          5,
                          "UI/png/Skin/ScrollBar/smallscrollbar_thumb.png",
                          2,
                          2,
                          2,
                          2,
                          5};
constexpr BarSkin kPreset {
    "UI/png/Skin/Preset/scrollbar_back.png", 2, 2, 5, 5, "UI/png/Skin/Preset/scrollbar_thumb.png", 2, 2, 5, 5, 10};

// Skips an image that is absent or empty, so a failed load leaves a gap in the drawing and nothing
// more.
void DrawWhole(DrawContext& context, const StretchableBits& bits, const Point& at, unsigned alpha)
{
    const std::shared_ptr<DIBits>& image = bits.GetImage();
    if (image && !image->IsEmpty())
        context.DrawImage(*image, image->Bounds(), at, alpha);
}

} // namespace

VeskProperScrollBar::VeskProperScrollBar(Frame* frame, Window* parent, const String& name, bool vertical)
    : ScrollBar(frame, parent, name, vertical ? 1 : kHorizontal)
{
    ApplySkin(false);
}

VeskProperScrollBar::~VeskProperScrollBar()
{
    trackImage_.reset();
    thumbImage_.reset();
}

void VeskProperScrollBar::ApplySkin(bool preset)
{
    const BarSkin& skin = preset ? kPreset : kSmall;
    trackImage_ = std::make_shared<StretchableBits>(skin.track, skin.trackLeft, skin.trackRight, skin.trackTop,
                                                    skin.trackBottom);
    thumbImage_ = std::make_shared<StretchableBits>(skin.thumb, skin.thumbLeft, skin.thumbRight, skin.thumbTop,
                                                    skin.thumbBottom);
    // The source strips are vertical: along a vertical bar the thumb's top and bottom insets count.
    thumbInsetsAlong_ = skin.thumbTop + skin.thumbBottom;
    // "Along" and "across" refer to the vertical source strip. A horizontal bar runs across it, so
    // there these left and right insets limit the thumb's length.
    thumbInsetsAcross_ = skin.thumbLeft + skin.thumbRight;
    if (IsVertical())
        SetWidth(skin.thickness);
    else
        SetHeight(skin.thickness);
    InvalidateAll();
}

// The small skin gives 4 in both directions; the preset skin gives 10 for a vertical bar and 4 for
// a horizontal one.
int VeskProperScrollBar::GetMinimumThumbLength() const
{
    return IsVertical() ? thumbInsetsAlong_ : thumbInsetsAcross_;
}

void VeskProperScrollBar::Draw(DrawContext& context)
{
    // With nothing to scroll, the track is left out too and the bar paints nothing.
    const int length = GetCurrentThumbLength();
    if (!HasRange() || length <= 0)
        return;
    const int at = GetThumbOffset();
    // Edges are inclusive, hence the minus one: offset 10 and length 20 cover 10 to 29. The offset
    // counts from the start of the track, which is added when drawing.
    const Rect thumb = IsVertical() ? Rect {0, Width() - 1, at, at + length - 1}
                                    : Rect {at, at + length - 1, 0, Height() - 1};
    const Rect track = GetTrackRect();
    trackImage_->SetSize(track.Width(), track.Height());
    thumbImage_->SetSize(thumb.Width(), thumb.Height());
    const unsigned alpha = GetEffectiveAlpha();
    DrawWhole(context, *trackImage_, {track.left, track.top}, alpha);
    DrawWhole(context, *thumbImage_, {track.left + thumb.left, track.top + thumb.top}, alpha);
}

} // namespace UI
