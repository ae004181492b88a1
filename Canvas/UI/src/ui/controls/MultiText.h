#pragma once

#include "ui/core/Window.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace UI {

class Text;

enum class Justification { kLeft = 0, kCenter = 1, kRight = 2 };

// A label over several lines: the text is broken to the window's width at spaces (or inside a
// word that alone is too wide), at every "\n", and a tab gives the lines wrapped after it a
// hanging indent. Each line is a child Text sized to its content; this window only splits,
// places and styles them. Created disabled. UI thread only.
class MultiText : public Window {
public:
    struct Lines {
        std::vector<String> texts;
        std::vector<int> offsets; // x of each line, parallel to texts
    };

    MultiText(Frame* frame, Window* parent, const String& name, const String& text, std::optional<unsigned> font,
              bool noWrap, Justification justification, int layoutMode, std::optional<uint32_t> color,
              bool deferLayout);
    ~MultiText() override;

    boost::signals2::signal<void()> clicked;
    boost::signals2::signal<void()> doubleClicked;
    // The buttons and keys (MouseFlag bits) held in the click that fired clicked or doubleClicked.
    unsigned GetClickFlags() const { return clickFlags_; }

    void Draw(DrawContext& context) override;
    void OnBoundsChanged() override;
    void OnStyleRefresh() override;
    // A new colour restyles the lines already laid out.
    void OnColorChanged() override { OnStyleRefresh(); }
    void OnAlphaChanged() override;
    bool OnMouseDown(const MouseEvent&) override;
    bool OnDoubleClick(const MouseEvent&) override;

    bool SetText(const String& text) { return SetProperty<String>("Text", text); }
    void SetFont(std::optional<unsigned> font);
    void SetJustification(Justification justification);
    Justification GetJustification() const { return justification_; }
    void SetLineSpacing(int spacing);
    int GetLineSpacing() const { return lineSpacing_; }
    void SizeToFitWidth(std::optional<unsigned> line);
    void SizeToFitHeight(std::optional<unsigned> count);
    void Relayout();
    // Every line takes at least one character, so any text and width end. Breaking stops after
    // maxLines lines; what remains of the text is then left out.
    Lines BreakLines(const String& text, int width, const Text& measurer, size_t maxLines = SIZE_MAX) const;
    // On: only the lines that reach into the window's height are laid out, so a text far longer
    // than the window costs what shows, not its length (SizeToFitHeight then counts those only).
    void SetShownLinesOnly(bool on);

    const std::vector<std::shared_ptr<Text>>& GetLines() const { return lines_; }

private:
    unsigned clickFlags_ = 0;
    std::shared_ptr<Text> AddLine();
    void DestroyLines();
    void OnTextChanged();
    void OnJustificationChanged();
    int LineHeight() const;

    String text_;
    std::optional<unsigned> font_;
    int lineSpacing_ = 0;
    bool noWrap_;
    bool deferLayout_;
    bool shownLinesOnly_ = false;
    std::vector<std::shared_ptr<Text>> lines_;
    int laidOutWidth_ = -1;
    int laidOutHeight_ = -1;
    bool laidOut_ = false;
    Justification justification_;
};

} // namespace UI
