#pragma once

#include "ui/core/Window.h"

#include <memory>

namespace UI {

class DIBits;

// A skin image shown centred, whose clicks can be reported. Its image can be named in a layout
// through the property "Image" (which keeps the widget's size). Created disabled. UI thread only.
class Bitmap : public Window {
public:
    Bitmap(Frame* frame, Window* parent, const String& name, const String& imageName, const Point& position,
           int layoutMode);
    Bitmap(Frame* frame, Window* parent, const String& name, std::shared_ptr<DIBits> image, const Point& position,
           int layoutMode);
    Bitmap(Frame* frame, Window* parent, const String& name, int layoutMode = kLayoutNameOnly);
    ~Bitmap() override;

    boost::signals2::signal<void()> clicked;
    boost::signals2::signal<void()> doubleClicked;
    boost::signals2::signal<void()> rightClicked;

    void Draw(DrawContext& context) override;
    bool OnMouseDown(const MouseEvent&) override;
    bool OnDoubleClick(const MouseEvent&) override;
    bool OnRightMouseDown(const MouseEvent&) override;

    // With sizeToImage, a present image resizes the widget.
    void SetImage(std::shared_ptr<DIBits> image);
    const std::shared_ptr<DIBits>& GetImage() const { return image_; }
    bool GetHandlesClicks() const { return handlesClicks_; }
    void SetHandlesClicks(bool handles) { handlesClicks_ = handles; }
    bool GetSizeToImage() const { return sizeToImage_; }
    void SetSizeToImage(bool sizeToImage) { sizeToImage_ = sizeToImage; }

private:
    void SetUp(const Point& position, int layoutMode);
    void OnImagePropertyChanged();

    std::shared_ptr<DIBits> image_;
    bool handlesClicks_ = true;
    bool sizeToImage_ = true;
};

} // namespace UI
