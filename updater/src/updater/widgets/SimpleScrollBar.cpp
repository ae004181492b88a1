/*
 * Gives a scroll bar its sizes and its drawing in one of two looks, chosen at construction. The
 * constructor loads the pictures if the look needs them and fixes the bar's thickness. The
 * rectangle methods and the minimum thumb length supply the geometry, and Draw uses the same track
 * rectangle together with the thumb offset and length from the base class. Rectangles are given as
 * left, right, top, bottom, with both ends included. A picture that failed to load counts as
 * length 0 and is left out of the drawing.
 */
#include "updater/widgets/SimpleScrollBar.h"

#include "ui/controls/ImageResource.h"
#include "ui/core/DIBits.h"
#include "ui/core/DrawContext.h"

#include <algorithm>

namespace UI {

namespace {

// The order must follow the Picture enumeration, since the constructor stores name i in slot i;
// the horizontal table below keeps the same order.
constexpr const char* kVerticalPictures[] = {"UI/png/ScrollBar_ArrowUp.png",     "UI/png/ScrollBar_ArrowDown.png",
                                             "UI/png/ScrollBar_TrackTop.png",    "UI/png/ScrollBar_TrackBottom.png",
                                             "UI/png/ScrollBar_TrackVFill.png",  "UI/png/ScrollBar_ThumbTop.png",
                                             "UI/png/ScrollBar_ThumbBottom.png", "UI/png/ScrollBar_ThumbVFill.png"};
constexpr const char* kHorizontalPictures[] = {"UI/png/ScrollBar_ArrowLeft.png",  "UI/png/ScrollBar_ArrowRight.png",
                                               "UI/png/ScrollBar_TrackLeft.png",  "UI/png/ScrollBar_TrackRight.png",
                                               "UI/png/ScrollBar_TrackHFill.png", "UI/png/ScrollBar_ThumbLeft.png",
                                               "UI/png/ScrollBar_ThumbRight.png", "UI/png/ScrollBar_ThumbHFill.png"};

// Stops at 0: alpha 20 less 30 gives 0, where plain unsigned subtraction would wrap to a very
// large value.
unsigned Fainter(unsigned alpha, unsigned by)
{
    return alpha > by ? alpha - by : 0;
}

} // namespace

SimpleScrollBar::SimpleScrollBar(Frame* frame, Window* parent, const String& name, int orientation, int look)
    : ScrollBar(frame, parent, name, orientation != 0 ? 1 : 0), look_(look)
{
    // -1 means that the look sets no thickness, so the window keeps the size it has; 0 is a real
    // value, used when the arrow picture is missing.
    int thickness = -1;
    if (look == kSkinnedLook) {
        const auto& names = IsVertical() ? kVerticalPictures : kHorizontalPictures;
        for (int i = 0; i < kPictures; ++i)
            pictures_[size_t(i)] = GetImageResource(String(names[i]));
        const auto& arrow = pictures_[DecArrow];
        thickness = arrow ? (IsVertical() ? arrow->Width() : arrow->Height()) : 0;
    } else if (look == kPlainLook) {
        thickness = kPlainThickness;
    }
    if (thickness >= 0) {
        if (IsVertical())
            SetWidth(thickness);
        else
            SetHeight(thickness);
    }
}

SimpleScrollBar::~SimpleScrollBar() = default;

int SimpleScrollBar::Along(Picture picture) const
{
    const auto& image = pictures_[picture];
    return image ? (IsVertical() ? image->Height() : image->Width()) : 0;
}

Rect SimpleScrollBar::GetDecrementButtonRect() const
{
    const auto& arrow = pictures_[DecArrow];
    if (look_ != kSkinnedLook || !arrow)
        return {};
    return {0, arrow->Width() - 1, 0, arrow->Height() - 1};
}

Rect SimpleScrollBar::GetIncrementButtonRect() const
{
    const auto& arrow = pictures_[IncArrow];
    if (look_ != kSkinnedLook || !arrow)
        return {};
    // The button sits flush with the far end: a 12 pixel high arrow in a bar 200 high covers rows
    // 188 to 199.
    if (IsVertical())
        return {0, arrow->Width() - 1, Height() - arrow->Height(), Height() - 1};
    return {Width() - arrow->Width(), Width() - 1, 0, arrow->Height() - 1};
}

Rect SimpleScrollBar::GetTrackRect() const
{
    const int w = Width(), h = Height();
    // At the plain thickness of 12 a vertical track covers columns 3 to 8, six pixels wide; at
    // height 100 it covers rows 2 to 97.
    if (look_ == kPlainLook)
        return IsVertical() ? Rect {3, w - 4, 2, h - 3} : Rect {2, w - 3, 3, h - 4};
    if (look_ != kSkinnedLook)
        return {};
    // Four pixels separate each arrow from the track. With arrows 16 high and a bar 200 high,
    // before and after are both 20 and the track covers rows 20 to 179.
    const int before = Along(DecArrow) + 4, after = Along(IncArrow) + 4;
    return IsVertical() ? Rect {0, w - 1, before, h - 1 - after} : Rect {before, w - 1 - after, 0, h - 1};
}

int SimpleScrollBar::GetMinimumThumbLength() const
{
    if (look_ == kPlainLook)
        return kPlainThickness;
    // A thumb shorter than its two caps together would draw them over each other.
    if (look_ == kSkinnedLook)
        return Along(ThumbStart) + Along(ThumbEnd);
    return 0;
}

void SimpleScrollBar::Draw(DrawContext& context)
{
    if (look_ == kPlainLook)
        DrawPlain(context);
    else if (look_ == kSkinnedLook)
        DrawSkinned(context);
    Window::Draw(context);
}

void SimpleScrollBar::DrawPlain(DrawContext& context)
{
    const unsigned alpha = GetEffectiveAlpha();
    const uint32_t track = GetPaletteColor(String("SliderColor")).value_or(kTrackFallback);
    const uint32_t thumb = GetPaletteColor(String("SliderHandleColor")).value_or(kThumbFallback);
    context.DrawRect(GetTrackRect(), 1, track, alpha);
    // The offset counts from the start of the track, hence the 2 added below to match the plain
    // track rectangle. Offset 0 and length 96 in a bar 100 high give rows 2 to 97, the whole
    // track.
    const int p = GetThumbOffset(), n = GetCurrentThumbLength();
    if (!HasRange() || n <= 0)
        return;
    const int w = Width(), h = Height();
    const Rect rect = IsVertical() ? Rect {3, w - 4, p + 2, p + n + 1} : Rect {p + 2, p + n + 1, 3, h - 4};
    context.DrawRect(rect, 1, thumb, alpha);
}

void SimpleScrollBar::DrawRun(DrawContext& context, Picture start, Picture fill, Picture end, int from, int to,
                              int across, unsigned alpha)
{
    const auto at = [&](int along) { return IsVertical() ? Point {across, along} : Point {along, across}; };
    const auto draw = [&](Picture picture, int along) {
        if (const auto& image = pictures_[picture])
            context.DrawImage(*image, image->Bounds(), at(along), alpha);
    };
    // fillFrom is the first pixel after the start cap and fillTo the first pixel of the end cap.
    // For 17 to 182 with caps of 3, the fill is drawn at 20 to 179 and the end cap at 180.
    const int fillFrom = from + Along(start), fillTo = to + 1 - Along(end);
    if (pictures_[fill])
        for (int along = fillFrom; along < fillTo; ++along)
            draw(fill, along);
    // The caps come after the fill, so a fill picture longer than one pixel that runs into the end
    // cap is painted over there.
    draw(start, from);
    draw(end, fillTo);
}

void SimpleScrollBar::DrawSkinned(DrawContext& context)
{
    const unsigned alpha = GetEffectiveAlpha();
    if (const auto& arrow = pictures_[DecArrow])
        context.DrawImage(*arrow, arrow->Bounds(), {0, 0}, alpha);
    if (const auto& arrow = pictures_[IncArrow]) {
        const Rect rect = GetIncrementButtonRect();
        context.DrawImage(*arrow, arrow->Bounds(), {rect.left, rect.top}, alpha);
    }
    const Rect track = GetTrackRect();
    // The track picture reaches 3 pixels into the 4 pixel gap at both ends, which leaves one free
    // pixel beside each arrow. An arrow 16 high ends at row 15 and the picture starts at row 17.
    const int start = (IsVertical() ? track.top : track.left) - 3;
    const int end = (IsVertical() ? track.bottom : track.right) + 3;
    DrawRun(context, TrackStart, TrackFill, TrackEnd, start, end, 0, alpha);
    const int p = GetThumbOffset(), n = GetCurrentThumbLength();
    if (!HasRange() || n <= 0)
        return;
    const int origin = IsVertical() ? track.top : track.left;
    // Both ends are included, hence the -1: origin 20, offset 10 and length 40 run from 30 to 69.
    // The thumb is set 2 pixels in across the bar.
    DrawRun(context, ThumbStart, ThumbFill, ThumbEnd, origin + p, origin + p + n - 1, 2, Fainter(alpha, 30));
}

} // namespace UI
