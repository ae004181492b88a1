#pragma once

#include "ui/core/Window.h"

#include <memory>
#include <optional>
#include <vector>

namespace UI {

class Font;

// The window that shows a tip text: it keeps the text, wraps it to a maximum pixel width and
// offers the lines to a subclass, which draws them and sizes the window. When and where a tip
// shows is the canvas's business. UI thread only.
class ToolTip : public Window {
public:
    // Rounds of wrapping at most, so that a text whose whole width never matches the widths of
    // its beginnings cannot loop.
    static constexpr int kMaxWrapRounds = 1001;

    ToolTip(Frame* frame, Window* parent);
    ~ToolTip() override;

    // Stores and wraps a new text, splits it into lines, sizes and invalidates the window; the
    // same text again does nothing.
    void SetText(const String& text);
    // The text as given, without the wrapping's line feeds.
    const String& GetText() const { return text_; }
    // Empty outside the lines.
    String GetLine(size_t index) const;
    size_t GetLineCount() const { return lines_.size(); }
    const std::vector<String>& GetLines() const { return lines_; }
    // The widest line in the tip's font; 0 without lines.
    int GetMaxLineWidth() const;
    // The extra pixels between two lines (negative tightens them).
    int GetLineSpacing() const { return lineSpacingAdjustment_ - 2; }

    // Set by the owner; they take effect at the next new text.
    void SetMaxWidth(int pixels) { maxWidth_ = pixels; }
    int GetMaxWidth() const { return maxWidth_; }
    void SetWrap(bool on) { wrap_ = on; }
    bool GetWrap() const { return wrap_; }
    void SetLineSpacingAdjustment(int pixels) { lineSpacingAdjustment_ = pixels; }
    // Unset: the canvas's default font.
    void SetFontIndex(std::optional<unsigned> index) { fontIndex_ = index; }
    std::optional<unsigned> GetFontIndex() const { return fontIndex_; }

    void Draw(DrawContext& context) override = 0;

protected:
    // Sizes the window to the lines; runs after every text change.
    virtual void UpdateSize() = 0;
    std::shared_ptr<Font> GetTipFont() const;

private:
    std::vector<unsigned> Breaks(const String& text, Font& font) const;

    String text_;
    std::vector<String> lines_;
    int maxWidth_ = 0;
    bool wrap_ = false;
    int lineSpacingAdjustment_ = 0;
    std::optional<unsigned> fontIndex_;
};

} // namespace UI
