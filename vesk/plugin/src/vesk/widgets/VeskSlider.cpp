/*
 * Draws a skinned slider from images and filters the base slider's position reports before passing
 * them on. Drags, steps, resets and clicks on the end windows reach OnUserPosition through the
 * base signal; it may snap to the centre and then fires the slider's own PositionChanged.
 * OnBoundsChanged builds the track image for the current size, and Draw paints nothing until that
 * has happened once. The end windows live beside the slider, not inside it, so the slider places,
 * shows and hides them itself.
 */
#include "vesk/widgets/VeskSlider.h"

#include "ui/controls/Bitmap.h"
#include "ui/controls/ImageResource.h"
#include "ui/controls/PixelTransforms.h"
#include "ui/core/DIBits.h"
#include "ui/core/DrawContext.h"

#include <algorithm>
#include <cstdlib>

namespace UI {

namespace {

constexpr const char* kSkin = "UI/png/Skin/Slider/";
constexpr uint32_t kTickColor = 0xFF1A1A1Au;
// Taken off the width for the track when there is a background, and also used as a smallest size
// in OnBoundsChanged.
constexpr int kBackgroundInset = 116;
constexpr int kSnapDistance = 5;

std::shared_ptr<DIBits> Skin(const String& name)
{
    return GetImageResource(String(kSkin) + name);
}

bool Present(const std::shared_ptr<DIBits>& image)
{
    return image && !image->IsEmpty();
}
int WidthOf(const std::shared_ptr<DIBits>& image)
{
    return Present(image) ? image->Width() : 0;
}
int HeightOf(const std::shared_ptr<DIBits>& image)
{
    return Present(image) ? image->Height() : 0;
}

void DrawWhole(DrawContext& context, const std::shared_ptr<DIBits>& image, const Point& at, unsigned alpha)
{
    if (Present(image))
        context.DrawImage(*image, image->Bounds(), at, alpha);
}

// Both ends of a rectangle are inclusive: a 16 by 12 image at (2, 5) covers 2 to 17 and 5 to 16. A
// missing image gives a right and bottom of -1, an empty rectangle.
Rect EndRect(const std::optional<VeskSlider::EndImage>& end)
{
    if (!end || !Present(end->image))
        return {0, -1, 0, -1};
    return {end->at.x, end->at.x + end->image->Width() - 1, end->at.y, end->at.y + end->image->Height() - 1};
}

} // namespace

VeskSlider::VeskSlider(Frame* frame, Window* parent, const String& name, int orientation, bool tabFirst,
                       std::optional<EndImage> firstEnd, std::optional<EndImage> secondEnd, bool showCentreTicks,
                       bool hasBackground)
    : Slider(frame, parent, name, orientation), tabFirst_(tabFirst), hasBackground_(hasBackground),
      showCentreTicks_(showCentreTicks), firstEnd_(std::move(firstEnd)), secondEnd_(std::move(secondEnd))
{
    const bool vertical = orientation == 1;
    const bool first = tabFirst && hasBackground;
    // Loaded even when no background is drawn, because its height still sets the height of a
    // horizontal or vertical slider below.
    background_ = Skin(String("VeskSlider_") + (vertical ? "V" : "H") + "Background_" +
                       (vertical ? (first ? "Top" : "Bottom") : (first ? "Left" : "Right")) + "Tab.png");
    hLeft_ = Skin("VeskSlider_HTrack_Left.png");
    hFill_ = Skin("VeskSlider_HTrack_Fill.png");
    hRight_ = Skin("VeskSlider_HTrack_Right.png");
    vTop_ = Skin("VeskSlider_VTrack_Top.png");
    vFill_ = Skin("VeskSlider_VTrack_Fill.png");
    vBottom_ = Skin("VeskSlider_VTrack_Bottom.png");
    hHandle_ = Skin("sliderhandle_horiz.png");
    vHandle_ = Skin("sliderhandle_vert.png");
    trackOrigin_ = vertical ? Point {14, 20} : Point {tabFirst ? 77 : 39, 5};
    if (!hasBackground)
        trackOrigin_.x = 5;
    else if (vertical && Present(background_))
        // The track and its handle (drawn 2 pixels left of the track) centred on the plate: at 14
        // they stuck out past a narrow plate's right edge.
        trackOrigin_.x = WidthOf(background_) / 2 - 5;
    // Listens to the base signal and not to the slider's own, which OnUserPosition fires after
    // snapping; listening to that one would loop.
    Slider::PositionChanged.connect([this](int position) { OnUserPosition(position); });
    StepButtonPressed.connect([this](bool up, int, bool) { OnStepRequest(up); });
    Slider::ResetRequested.connect([this] { OnResetGesture(); });
    DoubleClicked.connect([this] { OnResetGesture(); });
    if (hasBackground) {
        SetSize(WidthOf(background_), HeightOf(background_));
    } else {
        // Only the height comes from the image here; the width is left for the owner to set.
        SetHeight(HeightOf(background_));
    }
}

VeskSlider::VeskSlider(Frame* frame, Window* parent, const String& name)
    : VeskSlider(frame, parent, name, 0, false, std::nullopt, std::nullopt, false, true)
{
}

VeskSlider::~VeskSlider() = default;

// Without a background the track keeps the same margin on both sides: an origin of 5 takes 10 off
// the width.
int VeskSlider::TrackInset() const
{
    return hasBackground_ ? kBackgroundInset : 2 * trackOrigin_.x;
}

Rect VeskSlider::GetTrackRect() const
{
    const int x0 = trackOrigin_.x, y0 = trackOrigin_.y, w = Width(), h = Height();
    // Horizontally, with no background, an origin of 5 and a width of 200 give 9 to 190. The two
    // lines after this keep a very small slider from giving an inverted rectangle.
    Rect r = IsVertical() ? Rect {x0, x0 + w - 11, y0 + 2, y0 + h - 54}
                          : Rect {x0 + 4, x0 + w - TrackInset() - 5, y0, y0 + h - 11};
    r.right = std::max(r.right, r.left);
    r.bottom = std::max(r.bottom, r.top);
    return r;
}

void VeskSlider::GetThumbExtents(int& before, int& after) const
{
    // The horizontal half-width matches the one Draw uses to place the handle: an image 26 wide
    // reaches 10 to each side.
    before = after = IsVertical() ? HeightOf(vHandle_) / 2 : (WidthOf(hHandle_) - 6) / 2;
}

// Horizontal: the first image is the low end; vertical: the high end.
Rect VeskSlider::GetDecrementButtonRect() const
{
    return EndRect(IsVertical() ? secondEnd_ : firstEnd_);
}
Rect VeskSlider::GetIncrementButtonRect() const
{
    return EndRect(IsVertical() ? firstEnd_ : secondEnd_);
}

Rect VeskSlider::GetFocusRect() const
{
    Rect r = GetFrameRect();
    if (!IsVertical()) {
        int before = 0, after = 0;
        GetThumbExtents(before, after);
        // Widened by half the handle's reach less 3, since the handle can stick out at the ends: a
        // reach of 10 adds 2 pixels on each side.
        r.left = r.left - before / 2 + 3;
        r.right = r.right + after / 2 - 3;
    }
    return r;
}

void VeskSlider::OnShow()
{
    // The end windows are children of the slider's parent, so they do not follow its visibility by
    // themselves.
    for (Bitmap* window : {minEndWindow_, maxEndWindow_})
        if (window != nullptr)
            window->Show();
}

void VeskSlider::OnHide()
{
    for (Bitmap* window : {minEndWindow_, maxEndWindow_})
        if (window != nullptr)
            window->Hide();
}

void VeskSlider::Draw(DrawContext& context)
{
    // Unset until OnBoundsChanged has seen a large enough size; the fill's measurements are needed
    // for everything placed along the track.
    if (!trackFillImage_)
        return;
    const unsigned alpha = GetEffectiveAlpha();
    const int x0 = trackOrigin_.x, y0 = trackOrigin_.y;
    if (hasBackground_)
        DrawWhole(context, background_, {0, 0}, alpha);
    for (const auto& end : {firstEnd_, secondEnd_})
        if (end)
            DrawWhole(context, end->image, end->at, alpha);
    const int position = GetPosition();
    if (!IsVertical()) {
        const int left = WidthOf(hLeft_), fill = trackFillImage_->Width();
        DrawWhole(context, hLeft_, {x0, y0}, alpha);
        DrawWhole(context, trackFillImage_, {x0 + left, y0}, alpha);
        DrawWhole(context, hRight_, {x0 + left + fill, y0}, alpha);
        if (showCentreTicks_) {
            // Half the full track, caps included: caps of 5 and a fill of 90 put the ticks at x0 +
            // 49.
            const int x = x0 - 1 + (left + WidthOf(hRight_) + fill) / 2;
            context.BlendPixel({x, y0 + 2}, kTickColor, alpha);
            context.BlendPixel({x, y0 + 6}, kTickColor, alpha);
        }
        DrawWhole(context, hHandle_,
                  {x0 + 2 + position - (WidthOf(hHandle_) - 6) / 2,
                   y0 + 2 + HeightOf(hLeft_) / 2 - (HeightOf(hHandle_) - 6) / 2},
                  alpha);
    } else {
        // The vertical image already contains both caps, so its height is the whole track.
        const int fill = trackFillImage_->Height();
        DrawWhole(context, trackFillImage_, {x0, y0}, alpha);
        if (showCentreTicks_) {
            context.BlendPixel({x0 + 2, y0 + fill / 2}, kTickColor, alpha);
            context.BlendPixel({x0 + 6, y0 + fill / 2}, kTickColor, alpha);
        }
        // Positions grow upwards, so the position is subtracted from the bottom. With a track of
        // 145 and a handle image 26 high, position 0 draws at y0 + 135 and position 100 at y0 +
        // 35.
        DrawWhole(context, vHandle_,
                  {x0 + 1 - (WidthOf(vHandle_) - 6) / 2, y0 + fill - (HeightOf(vHandle_) - 6) / 2 - position}, alpha);
    }
    // Calls Window's drawing directly, since the slider's own picture is finished here.
    Window::Draw(context);
}

void VeskSlider::PlaceEndWindows()
{
    const Rect frame = GetFrameRect();
    const auto top = [&](const Window& window, int dy) { return frame.top + Height() / 2 - window.Height() / 2 + dy; };
    // With no offset, the minimum window's last column is frame.left + 3 and the maximum window
    // starts at frame.right - 3, so both overlap the slider's ends equally. Vertically both are
    // centred on the slider.
    if (minEndWindow_ != nullptr)
        minEndWindow_->SetAbsoluteBounds(frame.left + minOffset_.x + 3 - minEndWindow_->Width() + 1,
                                         top(*minEndWindow_, minOffset_.y), minEndWindow_->Width(),
                                         minEndWindow_->Height());
    if (maxEndWindow_ != nullptr)
        maxEndWindow_->SetAbsoluteBounds(frame.right + maxOffset_.x - 3, top(*maxEndWindow_, maxOffset_.y),
                                         maxEndWindow_->Width(), maxEndWindow_->Height());
}

void VeskSlider::RebuildTrack()
{
    const int w = Width(), h = Height();
    if (IsVertical()) {
        // A height of 200 gives a track of 145; with caps of 5 the fill takes rows 5 to 139. The
        // caps go to the ends at their own height, and the fill is left out if they leave it no
        // row.
        const int width = WidthOf(vFill_), height = h - 55;
        auto image = PixelImage::CreateFilled({width, height}, 0xFF000000u);
        const int topCap = HeightOf(vTop_), bottomCap = HeightOf(vBottom_);
        if (Present(vTop_))
            DIBits::CopyRect(vTop_, vTop_->Bounds(), image, {0, vTop_->Width() - 1, 0, topCap - 1});
        if (Present(vFill_) && image->Height() - bottomCap - 1 >= topCap)
            DIBits::CopyRect(vFill_, vFill_->Bounds(), image,
                             {0, image->Width() - 1, topCap, image->Height() - bottomCap - 1});
        if (Present(vBottom_))
            DIBits::CopyRect(vBottom_, vBottom_->Bounds(), image,
                             {0, vBottom_->Width() - 1, image->Height() - bottomCap, image->Height() - 1});
        trackFillImage_ = image;
    } else {
        // Holds the fill alone, as Draw paints the horizontal caps separately: a width of 200 with
        // caps of 5 and no background leaves 180.
        const int width = w - WidthOf(hLeft_) - WidthOf(hRight_) - TrackInset(), height = HeightOf(hFill_);
        auto image = PixelImage::CreateFilled({width, height}, 0xFF000000u);
        if (Present(hFill_))
            DIBits::CopyRect(hFill_, hFill_->Bounds(), image, image->Bounds());
        trackFillImage_ = image;
    }
}

void VeskSlider::OnBoundsChanged()
{
    const int w = Width(), h = Height();
    const bool tooSmall = IsVertical() ? (h < kBackgroundInset || w < 10)
                                       : (w < (hasBackground_ ? kBackgroundInset : 78) || h < 10);
    // Leaves the last track image and the end windows as they were, so a passing tiny size does
    // not build a track without room for its parts.
    if (tooSmall)
        return;
    // Comes before the size check because a plain move keeps the size, yet the end windows must
    // move along.
    PlaceEndWindows();
    if (laidOut_ && laidOut_->width == w && laidOut_->height == h)
        return;
    laidOut_ = Size {w, h};
    RebuildTrack();
    Slider::OnBoundsChanged();
}

// Values other than 0 and 1 are ignored and the current mode stays.
void VeskSlider::SetSnapMode(int mode)
{
    if (mode == 0 || mode == 1)
        snapMode_ = mode;
}

void VeskSlider::OnUserPosition(int position)
{
    if (snapping_)
        return; // the snap's own move, reported below
    const int centre = GetMaximum() / 2;
    // With a maximum of 100, positions 46 to 54 snap to 50. Steps are exempt: a step from 50 to 51
    // would otherwise be pulled back, and the slider could not leave the centre by single steps.
    if (snapMode_ == 1 && !stepping_ && std::abs(position - centre) < kSnapDistance) {
        position = centre;
        // SetPosition reports through the base signal and so enters this method again; the flag
        // drops that inner call, leaving one report.
        snapping_ = true;
        SetPosition(unsigned(position));
        snapping_ = false;
    }
    // The exemption covers one report only, so the next drag can snap again.
    stepping_ = false;
    PositionChanged(position);
}

// Both branches end in OnUserPosition, so snapping and the slider's own signal work as they do for
// a drag.
void VeskSlider::MoveAndReport(int position)
{
    // The base reports a change itself; an unchanged position is reported here.
    if (position != GetPosition())
        SetPosition(unsigned(position));
    else
        Slider::PositionChanged(position);
}

void VeskSlider::OnStepRequest(bool up)
{
    // Jumping adds the whole maximum and lets the clamp do the rest: at 30 of 100, up gives 130
    // and lands on 100, down gives -70 and lands on 0.
    const int delta = stepJumpsToEnds ? GetMaximum() : 1;
    int position = GetPosition() + (up ? delta : -delta);
    position = std::min(std::max(position, 0), GetMaximum());
    // Must be set before the move, because the report arrives while MoveAndReport is still
    // running.
    stepping_ = true;
    MoveAndReport(position);
}

void VeskSlider::OnResetGesture()
{
    // Mode 4 leaves the reset to the owner and moves nothing.
    if (resetMode == 4) {
        ResetRequested();
        return;
    }
    // Indexed by the mode: 0 stays put, 1 goes to the start, 2 to the centre, 3 to the end. Other
    // modes also stay, and a target already reached sends no report.
    const int targets[] = {GetPosition(), 0, GetMaximum() / 2, GetMaximum()};
    const int target = resetMode >= 0 && resetMode < 4 ? targets[resetMode] : GetPosition();
    if (target != GetPosition())
        MoveAndReport(target);
}

// Either window may be null. The fields are filled before the windows are set up, as
// PlaceEndWindows reads them at the end.
void VeskSlider::AttachEndWindows(Bitmap* minWindow, Bitmap* maxWindow, const Point& minOffset, const Point& maxOffset)
{
    minEndWindow_ = minWindow;
    maxEndWindow_ = maxWindow;
    minOffset_ = minOffset;
    maxOffset_ = maxOffset;
    const auto attach = [this](Bitmap* window, bool toMaximum) {
        if (window == nullptr)
            return;
        // Shares the slider's parent, so the window can reach beyond the slider's own bounds.
        window->SetParent(GetParent(), GetFrame());
        window->SetLayoutMode(kLayoutHidden);
        window->SetEnabled(true);
        window->SetHandlesClicks(true);
        // Reports even when the slider already stands at that end, because MoveAndReport also
        // reports an unchanged position.
        window->clicked.connect([this, toMaximum] { MoveAndReport(toMaximum ? GetMaximum() : 0); });
    };
    attach(minWindow, false);
    attach(maxWindow, true);
    // Placed at once, since the slider's bounds may not change again after this.
    PlaceEndWindows();
}

} // namespace UI
