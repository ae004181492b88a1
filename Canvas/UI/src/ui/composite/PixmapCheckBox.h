#pragma once

#include "ui/controls/CheckBox.h"

#include <memory>

namespace UI {

class DIBits;

// A check box drawn from images: one per combination of pressed and checked, and an overlay
// while it shows the keyboard focus. Sized by the normal-unchecked image; without one it keeps
// its size, and a missing state image draws nothing. UI thread only.
class PixmapCheckBox : public CheckBox {
public:
    struct ImageSettings {
        // Ends with its separator; empty loads nothing.
        String folder;
        String keyPath;
        std::shared_ptr<DIBits> normalUnchecked;
        std::shared_ptr<DIBits> normalChecked;
        std::shared_ptr<DIBits> pressedUnchecked;
        std::shared_ptr<DIBits> pressedChecked;
        std::shared_ptr<DIBits> focusOverlay;
    };

    PixmapCheckBox(Frame* frame, Window* parent, const String& name, const ImageSettings& settings);
    ~PixmapCheckBox() override;

    void Draw(DrawContext& context) override;
    // The overlay comes and goes with the focus and its indicator.
    void OnFocusGained() override;
    void OnFocusLost() override;
    void OnFocusCueTimeout() override { InvalidateAll(); }

    // Images given replace the current ones; the folder fills the state images left empty.
    void SetImages(const ImageSettings& settings);
    // The state image for the pressed and checked states now; may be empty.
    std::shared_ptr<DIBits> CurrentImage() const;

private:
    std::shared_ptr<DIBits> normalUnchecked_;
    std::shared_ptr<DIBits> normalChecked_;
    std::shared_ptr<DIBits> pressedUnchecked_;
    std::shared_ptr<DIBits> pressedChecked_;
    std::shared_ptr<DIBits> focusOverlay_;
};

} // namespace UI
