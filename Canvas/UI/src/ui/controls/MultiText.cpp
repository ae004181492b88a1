#include "ui/controls/MultiText.h"

#include "ui/controls/Text.h"
#include "ui/core/Canvas.h"
#include "ui/core/Font.h"
#include "ui/core/PropertyTypes.h"
#include "ui/core/TextElision.h"

#include <algorithm>

namespace UI {

namespace {

const char* const kJustificationNames[] = {"Left", "Center", "Right"};

bool IsBreakCharacter(char byte)
{
    return byte == ' ' || (byte >= 9 && byte <= 13);
}

} // namespace

MultiText::MultiText(Frame* frame, Window* parent, const String& name, const String& text, std::optional<unsigned> font,
                     bool noWrap, Justification justification, int layoutMode, std::optional<uint32_t> color,
                     bool deferLayout)
    : Window(frame, parent, name), text_(text), font_(font), noWrap_(noWrap), deferLayout_(deferLayout),
      justification_(justification)
{
    SetLayoutMode(layoutMode);
    if (color)
        SetColor(*color);
    SetEnabled(false);
    // The size change lays the lines out.
    SetBounds(GetBounds().left, GetBounds().top, 100, 30);
    if (noWrap_) {
        SizeToFitWidth(std::nullopt);
        SizeToFitHeight(std::nullopt);
    }
    AddProperty<String>("Text", PropertyType::kString, text_);
    ConnectChanged("Text", [this] { OnTextChanged(); });
    AddEnumProperty<Justification>("MultiTextJustification", kJustificationNames, 3, "Justification", justification_,
                                   [this] { OnJustificationChanged(); });
}

MultiText::~MultiText()
{
    DestroyLines();
}

void MultiText::DestroyLines()
{
    lines_.clear();
}

void MultiText::SetFont(std::optional<unsigned> font)
{
    if (font == font_)
        return;
    font_ = font;
    Relayout();
}

void MultiText::SetJustification(Justification justification)
{
    if (justification == justification_)
        return;
    justification_ = justification;
    Relayout();
}

void MultiText::SetLineSpacing(int spacing)
{
    if (spacing == lineSpacing_)
        return;
    lineSpacing_ = spacing;
    Relayout();
}

void MultiText::SizeToFitWidth(std::optional<unsigned> line)
{
    if (lines_.empty())
        return;
    int width = 0;
    if (line) {
        if (*line >= lines_.size())
            return;
        width = lines_[*line]->Width();
    } else {
        for (const auto& each : lines_)
            width = std::max(width, each->Width());
    }
    SetBounds(GetBounds().left, GetBounds().top, width, Height());
}

int MultiText::LineHeight() const
{
    Canvas* canvas = GetCanvas();
    const std::shared_ptr<Font> font = canvas != nullptr ? canvas->GetFont(font_ ? checked_value<unsigned>(*font_)
                                                                                 : checked_value<unsigned>(),
                                                                           false)
                                                         : nullptr;
    return font ? font->GetLineHeight() : 0;
}

void MultiText::SetShownLinesOnly(bool on)
{
    if (on == shownLinesOnly_)
        return;
    shownLinesOnly_ = on;
    Relayout();
}

void MultiText::SizeToFitHeight(std::optional<unsigned> count)
{
    const int n = count ? static_cast<int>(*count) : static_cast<int>(lines_.size());
    const int lineHeight = LineHeight();
    // No lines and a positive spacing would give a negative height.
    const int height = std::max(0, n * lineHeight + (n - 1) * lineSpacing_);
    SetBounds(GetBounds().left, GetBounds().top, Width(), height);
}

std::shared_ptr<Text> MultiText::AddLine()
{
    auto line = std::make_shared<Text>(GetFrame(), this, String("Text %1").ArgUInt(unsigned(lines_.size())), String(),
                                       std::nullopt, kLayoutHidden, std::nullopt, std::nullopt, std::nullopt, true);
    // The list owns its lines; the window tree must not delete them a second time.
    line->SetDeleteWithParent(false);
    line->SetFont(font_);
    line->SetAuxiliaryValue(1);
    line->SetPreRendered(false);
    lines_.push_back(line);
    return line;
}

void MultiText::Relayout()
{
    if (deferLayout_ && !IsVisibleUpTo(nullptr)) {
        DestroyLines();
        return;
    }
    laidOutWidth_ = Width();
    laidOutHeight_ = Height();
    laidOut_ = true;
    DestroyLines();
    const std::shared_ptr<Text> first = AddLine();
    size_t maxLines = SIZE_MAX;
    if (const int step = LineHeight() + lineSpacing_; shownLinesOnly_ && step > 0)
        maxLines = static_cast<size_t>(std::max(1, (Height() + step - 1) / step));
    const Lines broken = BreakLines(text_, Width(), *first, maxLines);
    const int width = Width();
    for (size_t i = 0; i < broken.texts.size(); ++i) {
        const std::shared_ptr<Text> line = i == 0 ? first : AddLine();
        line->SetText(broken.texts[i]);
        const int w = line->Width(), h = line->Height();
        int x = broken.offsets[i];
        if (justification_ == Justification::kCenter)
            x = width / 2 - w / 2;
        else if (justification_ == Justification::kRight)
            x = broken.offsets[i] + width - w;
        line->SetBounds(x, static_cast<int>(i) * (h + lineSpacing_), w, h);
    }
    OnStyleRefresh();
    OnAlphaChanged();
}

MultiText::Lines MultiText::BreakLines(const String& text, int width, const Text& measurer, size_t maxLines) const
{
    Lines out;
    auto emit = [&out](const String& line, int offset) {
        out.texts.push_back(line.Trimmed());
        out.offsets.push_back(offset);
    };
    const auto full = [&out, maxLines] { return out.texts.size() >= maxLines; };
    if (width < 1 || text.IsEmpty()) {
        // The whole text, newlines and all, as one line.
        out.texts.push_back(text);
        out.offsets.push_back(0);
        return out;
    }
    // The line being fitted starts at `start` in `work` (a copy only once a tab is taken out),
    // and its prefixes are measured in one pass over a window that doubles as the line grows:
    // fitting a line costs what the line holds, not the text after it.
    String work = text;
    unsigned start = 0;
    std::vector<int> widths;
    unsigned measured = 0; // bytes after start that `widths` covers
    const auto prefixWidth = [&](unsigned count) {
        if (widths.empty() || count > measured) {
            const char* all = work.CStr();
            unsigned span = std::max(count, std::max(2 * measured, 64u));
            span = std::min(span, work.Length() - start);
            while (start + span < work.Length() && IsUtf8Continuation(all[start + span]))
                ++span;
            widths = measurer.MeasurePrefixes(work.Mid(start, span));
            measured = span;
        }
        return widths[count];
    };
    const auto restart = [&](unsigned at) {
        start = at;
        widths.clear();
        measured = 0;
    };
    int lineOffset = 0;
    int indent = 0;
    unsigned pos = 0;
    bool aloneLast = false; // the last line was a character too wide on its own
    while (pos <= work.Length() - start) {
        const char* bytes = work.CStr() + start;
        const unsigned length = work.Length() - start;
        if (pos < length && IsUtf8Continuation(bytes[pos])) {
            ++pos;
            continue;
        }
        if (pos < length && bytes[pos] == '\n') {
            emit(work.Mid(start, pos), lineOffset);
            if (full())
                return out;
            restart(start + pos + 1);
            lineOffset = 0;
            indent = 0;
            pos = 0;
            aloneLast = false;
            continue;
        }
        if (pos < length && bytes[pos] == '\t') {
            work = work.Remove(start + pos, 1u);
            restart(start);
            indent = prefixWidth(pos) + 2;
            continue;
        }
        if (noWrap_ || prefixWidth(pos) <= width) {
            ++pos;
            continue;
        }
        // Too wide before pos: break at the last space, else before the last character.
        checked_value<unsigned> forced;
        bool broke = false;
        for (unsigned i = pos; i-- > 0;) {
            if (IsUtf8Continuation(bytes[i]))
                continue;
            if (!forced)
                forced = i;
            if (IsBreakCharacter(bytes[i])) {
                if (i == 0)
                    break;
                emit(work.Mid(start, i), lineOffset);
                if (full())
                    return out;
                lineOffset = indent;
                restart(start + i);
                pos = 0;
                broke = true;
                aloneLast = false;
                break;
            }
        }
        if (broke)
            continue;
        if (!forced) {
            ++pos;
            continue;
        }
        unsigned split = *forced;
        aloneLast = split == 0;
        if (split == 0) {
            // A first character wider than the line on its own: it becomes a line by itself.
            split = 1;
            while (split < length && IsUtf8Continuation(bytes[split]))
                ++split;
        }
        emit(work.Mid(start, split), lineOffset);
        if (full())
            return out;
        lineOffset = indent;
        restart(start + split);
        pos = 0;
    }
    const String rest = work.Mid(start);
    // Such a character at the very end leaves nothing behind: no empty line after it.
    if (!(aloneLast && rest.IsEmpty()))
        emit(rest, lineOffset);
    return out;
}

void MultiText::Draw(DrawContext& context)
{
    if (deferLayout_ && lines_.empty())
        Relayout();
    Window::Draw(context);
}

void MultiText::OnBoundsChanged()
{
    if (laidOut_ && Width() == laidOutWidth_ && Height() == laidOutHeight_)
        return;
    Relayout();
}

void MultiText::OnStyleRefresh()
{
    const uint32_t color = GetColorProperty();
    for (const auto& line : lines_)
        line->SetColor(color);
}

void MultiText::OnAlphaChanged()
{
    for (const auto& line : lines_)
        line->SetAlpha(GetAlpha());
}

bool MultiText::OnMouseDown(const MouseEvent& event)
{
    clickFlags_ = event.modifiers.Bits();
    clicked();
    return true;
}

bool MultiText::OnDoubleClick(const MouseEvent& event)
{
    clickFlags_ = event.modifiers.Bits();
    doubleClicked();
    return true;
}

void MultiText::OnTextChanged()
{
    const String text = GetText();
    if (text == text_)
        return;
    text_ = text;
    Relayout();
}

void MultiText::OnJustificationChanged()
{
    const Justification justification = GetProperty<Justification>("Justification").ValueOr(Justification::kLeft);
    if (justification == justification_)
        return;
    justification_ = justification;
    Relayout();
}

} // namespace UI
