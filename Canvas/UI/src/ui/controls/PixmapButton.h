#pragma once

#include "ui/controls/Button.h"

#include <cstdint>
#include <memory>

namespace UI {

class DIBits;

// A button drawn from a normal and a pressed image, chosen by the pressed state, with an
// optional overlay per state centred over it. "NormalImage" and "PressedImage" name embedded
// images; the button takes the size of each image set. UI thread only.
class PixmapButton : public Button {
public:
    // The design tools pick it whole, never one of its parts.
    bool IsPickedWhole() const override { return true; }
    PixmapButton(Frame* frame, Window* parent, const String& name, Mode mode = Momentary);
    ~PixmapButton() override;

    void Draw(DrawContext& context) override;
    // The custom disabled opacity when set, else the base's.
    uint8_t GetDisabledAlpha() const override;

    virtual void SetOverlayImages(std::shared_ptr<DIBits> normalOverlay, std::shared_ptr<DIBits> pressedOverlay,
                                  const Point& normalOffset, const Point& pressedOffset);
    virtual std::shared_ptr<DIBits> CurrentImage() const;
    // The overlay of the current state and where its top-left goes (one lower while pressed).
    virtual std::shared_ptr<DIBits> CurrentOverlay(Point& at) const;
    virtual uint8_t ImageAlpha() const { return GetEffectiveAlpha(); }
    virtual uint8_t OverlayAlpha() const { return GetEffectiveAlpha(); }

    void SetImages(std::shared_ptr<DIBits> normal, std::shared_ptr<DIBits> pressed);
    const std::shared_ptr<DIBits>& GetNormalImage() const { return normalImage_; }
    const std::shared_ptr<DIBits>& GetPressedImage() const { return pressedImage_; }

    // Written directly by the code that creates the button.
    uint8_t customDisabledAlpha = 0;
    bool hasCustomDisabledAlpha = false;

private:
    void ApplyNormalImageProperty();
    void ApplyPressedImageProperty();
    void ApplyImageProperty(const char* name, std::shared_ptr<DIBits>& slot);

    std::shared_ptr<DIBits> normalImage_;
    std::shared_ptr<DIBits> pressedImage_;
    std::shared_ptr<DIBits> normalOverlay_;
    std::shared_ptr<DIBits> pressedOverlay_;
    Point normalOverlayOffset_;
    Point pressedOverlayOffset_;
};

} // namespace UI
