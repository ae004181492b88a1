#pragma once

#include "ui/core/Window.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace UI {

class DIBits;
class Font;

enum class HAlignment { kLeft = 0, kCenter = 1, kRight = 2 };

// A one-line label in one canvas font: a colour that may follow a palette entry, an optional
// plain or feathered background, an optional drop shadow, an alignment and an optional
// pre-rendered image. It can size itself to its text, and measures, elides and hit-tests text
// in its font. Created disabled so that clicks reach the windows under it. UI thread only.
class Text : public Window {
public:
    String GetAccessibleName() const override;
    std::optional<String> GetAccessibleValue() const override { return GetLabelText(); }
    int32_t GetAccessibleRole() const override;
    void WriteAutomationClass(TestAutomation::AutomationResponse& response) override;
    Text(Frame* frame, Window* parent, const String& name, const String& text, std::optional<unsigned> font,
         int layoutMode, std::optional<Point> position, std::optional<uint32_t> color,
         std::optional<String> paletteColorName, bool fitToText);
    ~Text() override;

    boost::signals2::signal<void()> clicked;
    boost::signals2::signal<void()> released;
    boost::signals2::signal<void()> doubleClicked;
    boost::signals2::signal<void(const Point&, unsigned)> rightClicked;

    void Draw(DrawContext& context) override;
    // The accessible-container answer: the query flag an owner sets (false by default).
    bool RefusesFocus() const override { return queryFlag_; }
    void OnStyleRefresh() override { DropImageAndRedraw(); }
    void OnAlphaChanged() override { DropImageAndRedraw(); }
    void OnPaletteChanged() override { ApplyPaletteColor(); }
    bool OnMouseDown(const MouseEvent&) override;
    bool OnMouseUp(const MouseEvent&) override;
    bool OnDoubleClick(const MouseEvent&) override;
    bool OnRightMouseDown(const MouseEvent&) override;

    bool SetText(const String& text) { return SetProperty<String>("Text", text); }
    const String& GetLabelText() const { return text_; }
    bool SetFont(std::optional<unsigned> font);
    std::optional<unsigned> GetFontSelection() const { return font_; }
    void SetDropShadowColor(std::optional<uint32_t> color, int dx, int dy);
    void SetPreRendered(bool preRendered);
    bool IsPreRendered() const { return preRendered_; }
    void SetAuxiliaryValue(std::optional<int> value);
    std::optional<int> GetAuxiliaryValue() const { return auxiliary_; }
    HAlignment GetAlignment() const { return alignment_; }
    std::optional<uint32_t> GetBackgroundColor() const { return background_; }
    std::optional<uint32_t> GetDropShadowColor() const { return shadow_; }
    const std::shared_ptr<DIBits>& GetPreRenderedImage() const { return image_; }

    // What owners and subclasses set; the label only reads them.
    void SetQueryFlag(bool flag) { queryFlag_ = flag; }
    void SetFeatherWidth(int width) { feather_ = width; }
    void SetVerticalOffset(int offset) { verticalOffset_ = offset; }
    int GetVerticalOffset() const { return verticalOffset_; }
    void SetReleaseSignal(bool on) { releaseSignal_ = on; }
    // A text made to fit its text sizes itself to it again (after a layout set its size).
    void FitToText();

    // The canvas font chosen by the selection (font 0 when unset or out of range); none
    // without canvas fonts.
    std::shared_ptr<Font> GetTextFont() const;
    int MeasureString(const String& text) const;
    // The width of every leading part of the text, as Font::MeasurePrefixes answers it.
    std::vector<int> MeasurePrefixes(const String& text) const;
    // Mode 1 in the middle, 2 at the start, others at the end, marked with "…".
    String Elide(const String& text, int maxWidth, int mode) const;
    // The text as drawn: elided at the end when it is wider than the window.
    String ShownText() const;
    // The byte index of the character whose middle lies right of x, or the length; none for an
    // empty text. Only character starts are answered.
    std::optional<int> GetCharIndexAt(int x) const;

    // White text drawn on opaque black becomes the text in the colour, coverage as alpha.
    static void ColorizeTextImage(DIBits& image, uint32_t color);
    static std::shared_ptr<DIBits> UpdatePreRenderedText(const String& text, Font* font, int width, int height,
                                                         uint32_t color, int dx, int dy,
                                                         std::optional<uint32_t> shadowColor);

private:
    void ApplyPaletteColor();
    void DropImageAndRedraw();
    void RenderText();
    void OnTextChanged();
    void OnBackgroundColorChanged();
    void OnDropShadowColorChanged();
    void OnHAlignmentChanged();
    std::optional<uint32_t> ReadColorProperty(const char* name) const;
    // Where text and shadow start so that both stay inside the window.
    Point ShadowClearance() const;

    std::optional<String> paletteColorName_;
    String text_;
    std::optional<unsigned> font_;
    std::optional<int> auxiliary_;
    bool preRendered_ = false;
    bool fitToText_;
    HAlignment alignment_ = HAlignment::kLeft;
    bool queryFlag_ = false;
    std::optional<uint32_t> shadow_;
    std::optional<uint32_t> background_;
    int dx_ = 0;
    int dy_ = 0;
    int feather_ = 0;
    int verticalOffset_ = 0;
    bool releaseSignal_ = false;
    std::shared_ptr<DIBits> image_;
};

} // namespace UI
