/*
 * Shows a nine-slice image that a StretchableBits object keeps rendered at the widget's size. Size
 * changes are passed on to that object, and Draw then copies the result without scaling. The
 * insets and the hollow flag are also kept here, because Draw needs them to find the edge strips
 * and ReplaceImage has to give the flag to the new object.
 */
#include "ui/controls/StretchableBitmap.h"

#include "ui/controls/StretchableBits.h"
#include "ui/core/DIBits.h"
#include "ui/core/DrawContext.h"

namespace UI {

StretchableBitmap::StretchableBitmap(Frame* frame, Window* parent, const String& name, const String& imageName,
                                     int left, int right, int top, int bottom, int layoutMode)
    : Window(frame, parent, name), bits_(std::make_unique<StretchableBits>(imageName, left, right, top, bottom)),
      left_(left), right_(right), top_(top), bottom_(bottom)
{
    SetLayoutMode(layoutMode);
    SetBounds(GetBounds().left, GetBounds().top, bits_->GetWidth(), bits_->GetHeight());
}

StretchableBitmap::~StretchableBitmap()
{
    bits_.reset();
}

void StretchableBitmap::SetHollow(bool hollow)
{
    hollow_ = hollow;
    bits_->SetHollow(hollow);
}

void StretchableBitmap::ReplaceImage(const String& imageName, int left, int right, int top, int bottom,
                                     bool takeImageSize)
{
    bits_ = std::make_unique<StretchableBits>(imageName, left, right, top, bottom);
    left_ = left;
    right_ = right;
    top_ = top;
    bottom_ = bottom;
    // The flag must be set before the sizing below, because rendering reads it when deciding
    // whether to fill the middle.
    bits_->SetHollow(hollow_);
    if (takeImageSize && bits_->GetWidth() > 0 && bits_->GetHeight() > 0)
        Resize(bits_->GetSize());
    else
        bits_->SetSize(Width(), Height());
    InvalidateAll();
}

void StretchableBitmap::OnBoundsChanged()
{
    bits_->SetSize(Width(), Height());
}

void StretchableBitmap::Draw(DrawContext& context)
{
    const std::shared_ptr<DIBits>& image = bits_->GetImage();
    if (image && !image->IsEmpty()) {
        const unsigned alpha = GetEffectiveAlpha();
        if (!hollow_) {
            context.DrawImage(*image, image->Bounds(), {0, 0}, alpha);
        } else {
            const int w = Width(), h = Height();
            // The strips themselves leave the middle free, even in an image rendered before the
            // flag was set. They do not overlap, so no corner is blended twice with a partial
            // alpha. At 100 by 40 with insets of 10 at the sides and 5 above and below, left
            // covers columns 0..9 and rows 5..34, and bottom covers rows 35..39.
            const Rect strips[] = {
                {0, w - 1, 0, top_ - 1},                    // top
                {0, left_ - 1, top_, h - 1 - bottom_},      // left
                {w - right_, w - 1, top_, h - 1 - bottom_}, // right
                {0, w - 1, h - bottom_, h - 1},             // bottom
            };
            for (const Rect& strip : strips) {
                // An inset of zero gives a strip that ends before it starts.
                if (!strip.IsEmpty())
                    context.DrawImage(*image, strip, {strip.left, strip.top}, alpha);
            }
        }
    }
    Window::Draw(context);
}

} // namespace UI
