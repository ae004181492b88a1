#pragma once

#include "ui/controls/Button.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace UI {

class DIBits;
class Font;
class MultiText;

// The drawn push button: a filled rectangle with a one-pixel border, a centred caption, an
// optional icon and an optional label placed above it (a sibling in the parent). Colours, texts
// and offsets are design properties. Always Momentary, with press signals; each release asks
// for the undo label "<UndoPrefix>: <value><UndoUnits>". UI thread only.
class PushButton : public Button {
public:
    // The design tools pick it whole, never one of its parts.
    bool IsPickedWhole() const override { return true; }
    String GetAccessibleName() const override;
    std::optional<String> GetAccessibleValue() const override { return GetCaptionText(); }
    bool HasAccessibleEnterShortcut() const override { return true; }
    void WriteAutomationClass(TestAutomation::AutomationResponse& response) override;
    // The integer is not used.
    PushButton(Frame* frame, Window* parent, const String& name, const String& caption, int unused,
               const String& labelText, bool createLabel, std::optional<uint32_t> borderColor = std::nullopt,
               std::optional<uint32_t> fillColor = std::nullopt);
    ~PushButton() override;

    void Draw(DrawContext& context) override;
    String GetAccessibleValueText() const override { return String("PushButton"); }
    void OnShow() override;
    void OnHide() override;
    void OnEnabledChanged() override;
    void OnBoundsChanged() override;
    void OnPaletteChanged() override;

    // Each re-reads its property (0 when missing or not a colour) and redraws on a change.
    virtual void ApplyFillColor();
    virtual void ApplyCaptionColor();
    virtual void ApplyLabelColor();
    virtual void ApplyBorderColor();
    virtual void DrawCaption(DrawContext& context);
    virtual void DrawIcon(DrawContext& context);
    virtual uint8_t GetIconAlpha() const { return GetEffectiveAlpha(); }
    virtual uint32_t GetCaptionColor() const { return captionColor_; }
    virtual uint32_t GetFillColor() const { return fillColor_; }
    virtual uint32_t GetBorderColor() const { return borderColor_; }
    virtual uint32_t GetLabelColor() const { return labelColor_; }
    virtual String GetUndoValueText() const { return String(); }

    String GetCaptionText() const;
    String GetLabelText() const;
    Point GetCaptionOffset() const;
    Point GetLabelOffset() const;
    int GetCaptionWidth() const;
    bool IsCaptionPreRendered() const;
    void DropPreRenderedCaption();
    // Caption coverage in the caption colour, held for owners; only when enabled and not cached.
    void RebuildPreRenderedCaption();
    const std::shared_ptr<DIBits>& GetPreRenderedCaption() const { return captionImage_; }
    MultiText* GetLabelWindow() const { return label_; }

    // Set directly by owners.
    std::shared_ptr<DIBits> normalIcon;
    std::shared_ptr<DIBits> pressedIcon;
    unsigned captionFont = 0;
    Point normalIconOffset;
    Point pressedIconOffset;
    int labelJustification = 0;
    bool elideCaption = false;

private:
    void OnPropertyChanged(const String& name);
    void CreateLabel(const String& text);
    void FitLabel();
    void EmitUndoLabel();
    Font* CaptionFont() const;

    uint32_t captionColor_ = 0xFFFFFFFFu;
    uint32_t labelColor_ = 0xFFFFFFFFu;
    std::shared_ptr<DIBits> captionImage_;
    MultiText* label_ = nullptr;
    uint32_t borderColor_ = 0xFFFFFFFFu;
    uint32_t fillColor_ = 0xFF000000u;
};

} // namespace UI
