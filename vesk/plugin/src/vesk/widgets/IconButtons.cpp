/*
 * Draws toolbar buttons that consist of a single image chosen by state. Both button types keep an
 * array of images indexed by their Image enum, fill it through layout properties and share the
 * helpers for drawing, centring and the focus square. The push button stores its image index
 * whenever hover, press or enabled state changes, whereas the radio button works it out anew at
 * each paint, so its handlers only ask for a redraw. The image position is cached when the bounds
 * change.
 */
#include "vesk/widgets/IconButtons.h"

#include "ui/controls/ImageResource.h"
#include "ui/core/DIBits.h"
#include "ui/core/DrawContext.h"
#include "ui/core/PropertyTypes.h"

namespace UI {

namespace {

constexpr int kIconSize = 19;
constexpr int kInertRows = 3;
constexpr const char* kDefaultPushImage = "UI/png/Skin/Toolbar/clear_select_off_down.png";
constexpr const char* kDefaultRadioImage = "UI/png/Skin/Toolbar/preview_on_up.png";
// The order must match the Image enums, since the position here becomes the array index. The push
// button takes the first four names, the radio button all six.
constexpr const char* kOverlayProperties[] = {"OverlayImageDisabled", "OverlayImageHover",  "OverlayImageOffDown",
                                              "OverlayImageOffUp",    "OverlayImageOnDown", "OverlayImageOnUp"};

// Each "OverlayImage..." property loads its image into its entry and redraws.
template <size_t N> void AddOverlayProperties(Window& window, std::array<std::shared_ptr<DIBits>, N>& images)
{
    for (size_t i = 0; i < N; ++i) {
        const char* name = kOverlayProperties[i];
        window.AddProperty<String>(name, PropertyType::kImage, String());
        // The handler keeps references to the window and the array, so the array must live as long
        // as the connection; both callers pass a member of the window itself.
        window.ConnectChanged(name, [&window, &images, i, name] {
            images[i] = GetImageResource(window.GetProperty<String>(name).ValueOr(String()));
            window.InvalidateAll();
        });
    }
}

template <size_t N>
void DrawOverlay(Window& window, DrawContext& context, const std::array<std::shared_ptr<DIBits>, N>& images, int index,
                 const std::optional<Point>& position)
{
    // A state without an image of its own falls back to entry 3, the off-up image. Until a
    // position has been computed the image is drawn at the origin.
    const std::shared_ptr<DIBits>& chosen = images[size_t(index)] ? images[size_t(index)] : images[3];
    if (chosen && !chosen->IsEmpty())
        context.DrawImage(*chosen, chosen->Bounds(), position.value_or(Point {0, 0}), window.GetEffectiveAlpha());
}

// The off-up image centred, truncating toward zero.
template <size_t N> Point CentreOf(const Window& window, const std::array<std::shared_ptr<DIBits>, N>& images)
{
    // In a 19-pixel window a 16-pixel image starts at 3 / 2 = 1, and a 22-pixel one at -3 / 2 =
    // -1. Without an off-up image the size counts as zero.
    const int w = images[3] ? images[3]->Width() : 0, h = images[3] ? images[3]->Height() : 0;
    return {(window.Width() - w) / 2, (window.Height() - h) / 2};
}

// In a tall parent (a vertical strip) the focus square stands at a fixed place beside its edge.
Rect IconFocusRect(const Window& window)
{
    const Window* parent = window.GetParent();
    // Only a parent wider than tall gets the button's own rectangle; a square parent counts as
    // tall. For a tall parent at left 100, top 50 the result spans 123 to 140 across and 53 to 70
    // down.
    if (parent == nullptr || parent->Width() > parent->Height())
        return window.GetFrameRect();
    const Rect p = parent->GetFrameRect();
    return {p.left + 23, p.left + 40, p.top + 3, p.top + 20};
}

} // namespace

VeskIconPushButton::VeskIconPushButton(Frame* frame, Window* parent, const String& name, std::shared_ptr<DIBits> image,
                                       const Point& topLeftAdjust, const Point& bottomRightAdjust)
    : PushButton(frame, parent, name, String(), 0, String(), false), topLeftAdjust_(topLeftAdjust),
      bottomRightAdjust_(bottomRightAdjust)
{
    // Set before the sizing below, because OnBoundsChanged centres on this image.
    overlayImages_[kOffUp] = image ? std::move(image) : GetImageResource(kDefaultPushImage);
    SetTracksHover(true);
    AddOverlayProperties(*this, overlayImages_);
    SetSize(kIconSize, kIconSize);
    // With a height of 19 the last reacting row is 19 - 1 - 3 = 15.
    hitRect = {0, Width() - 1, 0, Height() - 1 - kInertRows};
}

VeskIconPushButton::~VeskIconPushButton() = default;

// Disabled wins over pressed, and pressed over the caller's choice of hover or normal image.
int VeskIconPushButton::RestingIndex(int otherwise) const
{
    if (!IsEnabled())
        return kDisabled;
    return IsPressed() ? kOffDown : otherwise;
}

void VeskIconPushButton::UpdateState()
{
    imageIndex_ = RestingIndex(hover_ ? kHover : kOffUp);
}

void VeskIconPushButton::OnEnabledChanged()
{
    PushButton::OnEnabledChanged();
    UpdateState();
}

void VeskIconPushButton::OnPressedChanged()
{
    UpdateState();
}

void VeskIconPushButton::OnMouseEnter()
{
    // Recorded even while the button is disabled or pressed, so that UpdateState finds the right
    // image once that state ends.
    hover_ = true;
    imageIndex_ = RestingIndex(kHover);
    InvalidateAll();
}

void VeskIconPushButton::OnMouseLeave()
{
    hover_ = false;
    imageIndex_ = RestingIndex(kOffUp);
    InvalidateAll();
}

void VeskIconPushButton::OnBoundsChanged()
{
    PushButton::OnBoundsChanged();
    imagePosition_ = CentreOf(*this, overlayImages_);
}

void VeskIconPushButton::Draw(DrawContext& context)
{
    DrawOverlay(*this, context, overlayImages_, imageIndex_, imagePosition_);
}

Rect VeskIconPushButton::GetFocusRect() const
{
    const Rect r = IconFocusRect(*this);
    // The adjustments are added to the edges, so {-1, -1} with {1, 1} grows the square by one
    // pixel on each side.
    return {r.left + topLeftAdjust_.x, r.right + bottomRightAdjust_.x, r.top + topLeftAdjust_.y,
            r.bottom + bottomRightAdjust_.y};
}

VeskIconRadioButton::VeskIconRadioButton(Frame* frame, Window* parent, const String& name)
    : RadioButton(frame, parent, name, String())
{
    ValueChanged.connect([this] { InvalidateAll(); });
    overlayImages_[kOffUp] = GetImageResource(kDefaultRadioImage);
    SetTracksHover(true);
    AddOverlayProperties(*this, overlayImages_);
    SetSize(kIconSize, kIconSize);
    hitRect = {0, Width() - 1, 0, Height() - 1};
}

VeskIconRadioButton::~VeskIconRadioButton() = default;

// Hover shows only on an enabled button that is neither selected nor pressed; a selected one
// distinguishes just pressed and not pressed.
void VeskIconRadioButton::UpdateState()
{
    if (!IsEnabled())
        imageIndex_ = kDisabled;
    else if (IsSelected())
        imageIndex_ = IsPressed() ? kOnDown : kOnUp;
    else if (IsPressed())
        imageIndex_ = kOffDown;
    else
        imageIndex_ = hover_ ? kHover : kOffUp;
}

void VeskIconRadioButton::OnMouseEnter()
{
    hover_ = true;
    InvalidateAll();
}

void VeskIconRadioButton::OnMouseLeave()
{
    hover_ = false;
    InvalidateAll();
}

void VeskIconRadioButton::OnBoundsChanged()
{
    RadioButton::OnBoundsChanged();
    imagePosition_ = CentreOf(*this, overlayImages_);
}

void VeskIconRadioButton::Draw(DrawContext& context)
{
    UpdateState();
    DrawOverlay(*this, context, overlayImages_, imageIndex_, imagePosition_);
}

Rect VeskIconRadioButton::GetFocusRect() const
{
    return IconFocusRect(*this);
}

} // namespace UI
