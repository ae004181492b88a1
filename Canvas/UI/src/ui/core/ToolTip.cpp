#include "ui/core/ToolTip.h"

#include "ui/core/Canvas.h"
#include "ui/core/Font.h"

#include <algorithm>

namespace UI {

namespace {

// Offsets of the characters' first bytes, so that a cut never splits a UTF-8 sequence.
std::vector<unsigned> CharacterStarts(const String& text)
{
    std::vector<unsigned> starts;
    const char* bytes = text.CStr();
    for (unsigned i = 0; i < text.Length(); ++i) {
        if ((static_cast<unsigned char>(bytes[i]) & 0xC0u) != 0x80u)
            starts.push_back(i);
    }
    return starts;
}

} // namespace

ToolTip::ToolTip(Frame* frame, Window* parent) : Window(frame, parent, "ToolTip")
{
}

ToolTip::~ToolTip() = default;

std::shared_ptr<Font> ToolTip::GetTipFont() const
{
    Canvas* canvas = GetCanvas();
    if (canvas == nullptr)
        return nullptr;
    return canvas->GetFont(fontIndex_ ? checked_value<unsigned>(*fontIndex_) : checked_value<unsigned>(), false);
}

std::vector<unsigned> ToolTip::Breaks(const String& text, Font& font) const
{
    std::vector<unsigned> breaks;
    unsigned consumed = 0;
    String rest = text;
    for (int round = 0; round < kMaxWrapRounds && font.GetStringWidth(rest) > maxWidth_; ++round) {
        const std::vector<unsigned> starts = CharacterStarts(rest);
        const char* bytes = rest.CStr();
        std::optional<unsigned> opportunity;
        const unsigned before = consumed;
        for (size_t i = 0; i < starts.size(); ++i) {
            const unsigned at = starts[i];
            if (bytes[at] == '\n') {
                consumed += at + 1;
                rest = text.Mid(consumed);
                break;
            }
            const unsigned end = i + 1 < starts.size() ? starts[i + 1] : rest.Length();
            if (font.GetStringWidth(rest.Left(end)) <= maxWidth_) {
                if (bytes[at] == ' ' || bytes[at] == '-')
                    opportunity = end;
                continue;
            }
            // Before the last break opportunity, else one character before the first that does not
            // fit; every line keeps at least one character.
            unsigned cut = opportunity ? *opportunity : (i >= 2 ? starts[i - 1] : 0);
            if (cut == 0) {
                if (starts.size() < 2)
                    break; // a lone character too wide: nothing is left to wrap
                cut = starts[1];
            }
            consumed += cut;
            breaks.push_back(consumed);
            rest = text.Mid(consumed);
            break;
        }
        // A round without a cut or a line feed would repeat itself to the last round.
        if (consumed == before)
            break;
    }
    return breaks;
}

void ToolTip::SetText(const String& text)
{
    if (text == text_)
        return;
    text_ = text;
    // The text as given stays for the comparison above; the lines come from a wrapped copy.
    String wrapped = text;
    const std::shared_ptr<Font> font = GetTipFont();
    if (wrap_ && font) {
        const std::vector<unsigned> breaks = Breaks(text, *font);
        for (auto at = breaks.rbegin(); at != breaks.rend(); ++at)
            wrapped = wrapped.Insert(*at, "\n");
    }
    wrapped.Split('\n', lines_);
    UpdateSize();
    InvalidateAll();
}

String ToolTip::GetLine(size_t index) const
{
    return index < lines_.size() ? lines_[index] : String();
}

int ToolTip::GetMaxLineWidth() const
{
    const std::shared_ptr<Font> font = GetTipFont();
    int widest = 0;
    if (font) {
        for (const String& line : lines_)
            widest = std::max(widest, font->GetStringWidth(line));
    }
    return widest;
}

} // namespace UI
