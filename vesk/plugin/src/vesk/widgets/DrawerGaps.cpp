/*
 * Paints the decorative pieces between drawers and gives the user a bitmap to grab. Both gap
 * windows pick their artwork in the constructor from a table indexed by kind, and a kind outside
 * the table leaves them without artwork of their own. The fixed gap tiles a slice between its end
 * images at every paint, while the stretchable one has its image resized when its bounds change
 * and then only blits it. The draggable bitmap turns mouse events into signals, holding the
 * frame's capture between press and release.
 */
#include "vesk/widgets/DrawerGaps.h"

#include "ui/controls/ImageResource.h"
#include "ui/controls/StretchableBits.h"
#include "ui/core/DIBits.h"
#include "ui/core/DrawContext.h"
#include "ui/core/Frame.h"

namespace UI {

namespace {

constexpr const char* kBackgrounds = "UI/png/Skin/Backgrounds/";

// A missing name, a failed load and an empty image all become null, so Draw needs only a pointer
// test.
std::shared_ptr<DIBits> Background(const char* name)
{
    if (name == nullptr)
        return nullptr;
    const auto image = GetImageResource(String(kBackgrounds) + name);
    return image && !image->IsEmpty() ? image : nullptr;
}

struct GapImages {
    const char* left;
    const char* slice;
    const char* right;
};

// Indexed by kind, so the order of the rows matters. Kinds 0 and 1 have a left image only.
constexpr GapImages kGapImages[] = {
    {"master_sample_right_edge.png", nullptr, nullptr},
    {"master_sample_tab_area.png", nullptr, nullptr},
    {"bottom_edge.png", "bottom_edge_slice.png", "bottom_edge_right_edge.png"},
    {"tab_area_back.png", "tab_area_slice.png", "tab_area_right_edge.png"},
};

struct StretchableGap {
    const char* image;
    int left, right, top, bottom;
};

constexpr StretchableGap kStretchableGaps[] = {
    {"master_sample_right_edge.png", 0, 0, 300, 50},
    {"master_sample_tab_area.png", 2, 0, 300, 50},
};

void DrawWhole(DrawContext& context, const DIBits& image, const Point& at, unsigned alpha)
{
    context.DrawImage(image, image.Bounds(), at, alpha);
}

} // namespace

DraggableBitmap::DraggableBitmap(Frame* frame, Window* parent, const String& name, std::shared_ptr<DIBits> image)
    : Bitmap(frame, parent, name, std::move(image), {0, 0}, kLayoutNameOnly)
{
    SetEnabled(true);
    SetCursorWithOverride(Cursor::FromKind(kIdleCursor), false);
}

DraggableBitmap::~DraggableBitmap() = default;

void DraggableBitmap::Draw(DrawContext& context)
{
    Bitmap::Draw(context);
    Window::Draw(context);
}

bool DraggableBitmap::OnMouseDown(const MouseEvent& event)
{
    // Set before Pressed fires, so a listener that asks IsDragging() already gets true.
    dragging_ = true;
    Pressed(event.position, event.modifiers.Bits());
    GetFrame()->SetCaptureWindow(this);
    SetCursorWithOverride(Cursor::FromKind(kDragCursor), true);
    return true;
}

bool DraggableBitmap::OnMouseMove(const MouseEvent& event)
{
    // Fires without testing dragging_; a listener that cares only about drags has to ask
    // IsDragging().
    Moved(event.position, event.modifiers.Bits());
    return true;
}

bool DraggableBitmap::OnMouseUp(const MouseEvent& event)
{
    // The capture is given up only if this window still holds it, and before Released fires, when
    // dragging_ is already false too.
    if (GetFrame()->GetCaptureWindow() == this)
        GetFrame()->ReleaseCapture();
    dragging_ = false;
    Released(event.position, event.modifiers.Bits());
    return true;
}

VeskDrawerGap::VeskDrawerGap(Frame* frame, Window* parent, const String& name, int kind)
    : Window(frame, parent, name), kind_(kind)
{
    if (kind >= 0 && kind < static_cast<int>(std::size(kGapImages))) {
        const GapImages& images = kGapImages[kind];
        left_ = Background(images.left);
        slice_ = Background(images.slice);
        right_ = Background(images.right);
    }
    SetLayoutMode(kLayoutFull);
}

VeskDrawerGap::~VeskDrawerGap() = default;

void VeskDrawerGap::Draw(DrawContext& context)
{
    const int w = Width();
    const unsigned alpha = GetEffectiveAlpha();
    const int rightWidth = right_ ? right_->Width() : 0;
    if (left_ && slice_) {
        // The slice is drawn once per pixel column, so it has to be one column wide. With a left
        // image of 10, a right one of 6 and a width of 100, x runs from 10 to 93.
        for (int x = left_->Width(); x < w - rightWidth; ++x)
            DrawWhole(context, *slice_, {x, 0}, alpha);
    }
    if (right_)
        DrawWhole(context, *right_, {w - rightWidth, 0}, alpha);
    // Drawn after the right image, so the left one stays on top where a narrow window makes them
    // overlap.
    if (left_)
        DrawWhole(context, *left_, {0, 0}, alpha);
    Window::Draw(context);
}

VeskStretchableDrawerGap::VeskStretchableDrawerGap(Frame* frame, Window* parent, const String& name, int kind)
    : Window(frame, parent, name), kind_(kind)
{
    if (kind >= 0 && kind < static_cast<int>(std::size(kStretchableGaps))) {
        const StretchableGap& gap = kStretchableGaps[kind];
        bits_ = std::make_unique<StretchableBits>(String(kBackgrounds) + gap.image, gap.left, gap.right, gap.top,
                                                  gap.bottom);
    }
    SetLayoutMode(kLayoutFull);
}

VeskStretchableDrawerGap::~VeskStretchableDrawerGap() = default;

void VeskStretchableDrawerGap::OnBoundsChanged()
{
    // The renderer keeps the image made last for a size below the margins.
    if (bits_)
        bits_->SetSize(Width(), Height());
}

void VeskStretchableDrawerGap::Draw(DrawContext& context)
{
    if (bits_) {
        const std::shared_ptr<DIBits>& image = bits_->GetImage();
        if (image && !image->IsEmpty())
            DrawWhole(context, *image, {0, 0}, GetEffectiveAlpha());
    }
    Window::Draw(context);
}

} // namespace UI
