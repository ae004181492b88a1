#pragma once

#include "ui/controls/PushButton.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace UI {

class DIBits;
class StretchableBits;

// The product's skinned push button: a pair of nine-slice skins chosen by one of ten styles, a
// centred caption in a palette colour and an optional tinted icon. Layout type "Push Button".
// UI thread only.
class VeskProperPushButton : public PushButton {
public:
    enum Style : int {
        Normal = 0,
        Large = 1,
        Aux = 2,
        AuxBrown = 3,
        AuxBlue = 4,
        ThickFrame = 5,
        ThickFrameHighlight = 6,
        DropDownArrowUp = 7,
        DropDownArrowDown = 8,
        FileSystem = 9
    };
    enum ButtonIcon : int { None = 0, Collapse = 1, Expand = 2, Dropdown = 3, DropdownUp = 4 };
    static constexpr const char* kStyleTypeName = "Proper Push Button Style";
    static constexpr const char* kIconTypeName = "Button Icon";
    static constexpr uint8_t kDisabledAlpha = 80;

    VeskProperPushButton(Frame* frame, Window* parent, const String& name, const String& caption = String(),
                         int style = Normal);
    ~VeskProperPushButton() override;

    void Draw(DrawContext& context) override;
    Rect GetFocusRect() const override;
    void OnBoundsChanged() override;
    void OnPaletteChanged() override;
    bool OnDoubleClick(const MouseEvent&) override;
    uint8_t GetDisabledAlpha() const override { return kDisabledAlpha; }

    // Ignored for an index at or past the canvas's font count.
    void SetFont(unsigned index);
    void SetIcon(int icon);

    int GetStyle() const { return style_; }
    std::optional<unsigned> GetFontIndex() const { return fontIndex_; }
    const std::shared_ptr<DIBits>& GetIconImage() const { return iconImage_; }
    const StretchableBits* GetNormalImage() const { return normalImage_.get(); }
    const StretchableBits* GetPressedImage() const { return pressedImage_.get(); }
    std::optional<uint32_t> GetTextColor() const { return textColor_; }

    // A double click presses the button again, so that it yields a second click.
    bool doubleClickPresses = false;

private:
    void ApplyStyle();
    void OnStylePropertyChanged();
    void OnIconPropertyChanged();

    std::optional<unsigned> fontIndex_;
    int style_;
    std::shared_ptr<StretchableBits> normalImage_;
    std::shared_ptr<StretchableBits> pressedImage_;
    std::shared_ptr<DIBits> iconImage_;
    std::optional<uint32_t> textColor_;
};

} // namespace UI
