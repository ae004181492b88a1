#pragma once

#include "ui/controls/PushButton.h"
#include "ui/controls/RadioButton.h"

#include <array>
#include <memory>
#include <optional>

namespace UI {

class DIBits;

// The toolbars' image-only push button: one state image (disabled, hover, pressed, normal)
// centred in a locked 19 x 19 button whose bottom three rows do not react. Layout type
// "Icon PushButton". UI thread only.
class VeskIconPushButton : public PushButton {
public:
    enum Image { kDisabled = 0, kHover = 1, kOffDown = 2, kOffUp = 3 };

    VeskIconPushButton(Frame* frame, Window* parent, const String& name, std::shared_ptr<DIBits> image = nullptr,
                       const Point& topLeftAdjust = {0, 0}, const Point& bottomRightAdjust = {0, 0});
    ~VeskIconPushButton() override;

    void Draw(DrawContext& context) override;
    Rect GetFocusRect() const override;
    void OnEnabledChanged() override;
    void OnBoundsChanged() override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;
    void OnPressedChanged() override;

    int GetImageIndex() const { return imageIndex_; }
    std::optional<Point> GetImagePosition() const { return imagePosition_; }

private:
    void UpdateState();
    int RestingIndex(int otherwise) const;

    std::array<std::shared_ptr<DIBits>, 4> overlayImages_;
    int imageIndex_ = kOffUp;
    bool hover_ = false;
    std::optional<Point> imagePosition_;
    Point topLeftAdjust_;
    Point bottomRightAdjust_;
};

// One image-only button of a radio group bound to an unsigned parameter, with selected images
// beside the push button's four. Layout type "Icon RadioButton". UI thread only.
class VeskIconRadioButton : public RadioButton {
public:
    enum Image { kDisabled = 0, kHover = 1, kOffDown = 2, kOffUp = 3, kOnDown = 4, kOnUp = 5 };

    VeskIconRadioButton(Frame* frame, Window* parent, const String& name);
    ~VeskIconRadioButton() override;

    void OnLayoutLoaded() override { InvalidateAll(); }
    void Draw(DrawContext& context) override;
    Rect GetFocusRect() const override;
    void OnEnabledChanged() override { InvalidateAll(); }
    void OnBoundsChanged() override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;
    void OnPressedChanged() override { InvalidateAll(); }

    int GetImageIndex() const { return imageIndex_; }

private:
    void UpdateState();

    std::array<std::shared_ptr<DIBits>, 6> overlayImages_;
    int imageIndex_ = kOffUp;
    bool hover_ = false;
    std::optional<Point> imagePosition_;
};

} // namespace UI
