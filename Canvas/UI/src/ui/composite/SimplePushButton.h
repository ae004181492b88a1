#pragma once

#include "ui/controls/Borders.h"
#include "ui/controls/PushButton.h"

#include <memory>
#include <optional>

namespace UI {

// A code-drawn push button that needs no skin: a rounded fill, a rounded border with a soft
// shadow while up and without while down, and the caption centred in the canvas's default font.
// UI thread only.
class SimplePushButton : public PushButton {
public:
    SimplePushButton(Frame* frame, Window* parent, const String& name, const String& caption, int unused,
                     const String& labelText, bool createLabel, std::optional<uint32_t> borderColor = std::nullopt,
                     std::optional<uint32_t> fillColor = std::nullopt);
    ~SimplePushButton() override;

    void Draw(DrawContext& context) override;
    bool LooksDown() const;
    Borders& GetBorder() const { return *border_; }
    std::optional<uint32_t> GetOnColor() const { return onColor_; }
    std::optional<uint32_t> GetOffColor() const { return offColor_; }

private:
    void OnBorderTypeChanged();
    void OnFillColorChanged(std::optional<uint32_t>& slot, const char* property);

    std::unique_ptr<Borders> border_;
    std::optional<uint32_t> onColor_;
    std::optional<uint32_t> offColor_;
};

} // namespace UI
