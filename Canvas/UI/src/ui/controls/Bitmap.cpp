/*
 * Paints one image in the middle of its window and turns mouse presses into signals. The
 * constructors all finish in SetUp, which sizes the window to an image it already has. Later the
 * image changes through SetImage or through the "Image" property, and both end in a repaint. The
 * mouse handlers emit whatever handlesClicks_ says; the flag is only their return value.
 */
#include "ui/controls/Bitmap.h"

#include "ui/controls/ImageResource.h"
#include "ui/core/DIBits.h"
#include "ui/core/DrawContext.h"
#include "ui/core/PropertyTypes.h"

namespace UI {

Bitmap::Bitmap(Frame* frame, Window* parent, const String& name, const String& imageName, const Point& position,
               int layoutMode)
    : Window(frame, parent, name), image_(GetImageResource(imageName))
{
    SetUp(position, layoutMode);
}

Bitmap::Bitmap(Frame* frame, Window* parent, const String& name, std::shared_ptr<DIBits> image, const Point& position,
               int layoutMode)
    : Window(frame, parent, name), image_(std::move(image))
{
    SetUp(position, layoutMode);
}

Bitmap::Bitmap(Frame* frame, Window* parent, const String& name, int layoutMode) : Window(frame, parent, name)
{
    SetUp({0, 0}, layoutMode);
}

Bitmap::~Bitmap() = default;

void Bitmap::SetUp(const Point& position, int layoutMode)
{
    AddProperty<String>("Image", PropertyType::kImage, String());
    ConnectChanged("Image", [this] { OnImagePropertyChanged(); });
    handlesClicks_ = true;
    sizeToImage_ = true;
    SetEnabled(false);
    // The size comes first because SetBounds below passes the current width and height back in, so
    // that it only moves the window.
    if (image_)
        SetSize(image_->Width(), image_->Height());
    SetBounds(position.x, position.y, Width(), Height());
    SetLayoutMode(layoutMode);
}

void Bitmap::OnImagePropertyChanged()
{
    image_ = GetImageResource(GetProperty<String>("Image").ValueOr(String()));
    InvalidateAll();
}

void Bitmap::SetImage(std::shared_ptr<DIBits> image)
{
    image_ = std::move(image);
    // A null image leaves the size as it was and just empties the drawing.
    if (image_ && sizeToImage_)
        SetSize(image_->Width(), image_->Height());
    InvalidateAll();
}

void Bitmap::Draw(DrawContext& context)
{
    if (!image_ || image_->Width() < 0 || image_->Height() < 0 || image_->IsEmpty())
        return;
    // The source rectangle includes its edges, hence the - 1. A 31 pixel image in a 100 pixel
    // window starts at 50 - 15 = 35; one wider than the window starts at a negative offset and
    // overhangs both sides.
    const int width = image_->Width(), height = image_->Height();
    context.DrawImage(*image_, {0, width - 1, 0, height - 1}, {Width() / 2 - width / 2, Height() / 2 - height / 2},
                      GetEffectiveAlpha());
}

bool Bitmap::OnMouseDown(const MouseEvent&)
{
    clicked();
    return handlesClicks_;
}

bool Bitmap::OnDoubleClick(const MouseEvent&)
{
    clicked();
    doubleClicked();
    return handlesClicks_;
}

bool Bitmap::OnRightMouseDown(const MouseEvent&)
{
    rightClicked();
    return handlesClicks_;
}

} // namespace UI
