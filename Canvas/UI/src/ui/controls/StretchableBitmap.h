#pragma once

#include "ui/core/Window.h"

#include <memory>

namespace UI {

class StretchableBits;

// A nine-slice skin image that follows the widget's size; hollow, only its four edge strips are
// painted and what lies below shows through the middle. UI thread only.
class StretchableBitmap : public Window {
public:
    StretchableBitmap(Frame* frame, Window* parent, const String& name, const String& imageName, int left, int right,
                      int top, int bottom, int layoutMode = kLayoutNameOnly);
    ~StretchableBitmap() override;

    void Draw(DrawContext& context) override;
    void OnBoundsChanged() override;

    // Applies at the next size change.
    void SetHollow(bool hollow);
    bool IsHollow() const { return hollow_; }
    const StretchableBits& GetBits() const { return *bits_; }

protected:
    // A new source image and insets, rendered at the widget's size (left at the source's size
    // when the widget is smaller than the insets), or with takeImageSize the widget takes the
    // source's size.
    void ReplaceImage(const String& imageName, int left, int right, int top, int bottom, bool takeImageSize);

private:
    std::unique_ptr<StretchableBits> bits_;
    int left_;
    int right_;
    int top_;
    int bottom_;
    bool hollow_ = false;
};

} // namespace UI
