/*
 * Lays out, edits and paints wrapped text in a child window. Messages enter through Procedure,
 * which lets CommonMessage answer first and turns the rest into changes of text, caret or scroll
 * offset, followed by a repaint. Wrap cuts the text into the lines vector, and hit testing,
 * vertical movement, scrolling and painting all read it, so it has to be rebuilt after the text,
 * the font or the width changes and before they run. Positions are offsets in UTF-16 units, while
 * the size limit is counted in UTF-8 bytes.
 */
#include "ui/platform/MultilineEditBox.h"

#include "kvbase/util/Clipboard.h"
#include "platform/window/WindowSystem.h"
#include "ui/core/DIBSection.h"
#include "ui/core/Font.h"
#include "ui/platform/EditBox.h"
#include "ui/platform/EditText.h"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace UI::Native {

namespace {

using namespace Platform::Window;
using namespace EditText;

constexpr uint32_t kTrack = 0xFFF0F0F0u;
constexpr uint32_t kThumb = 0xFFC2C2C2u;
constexpr int kWheelLines = 3;
// Without a floor the thumb of a very long text would shrink to almost nothing and could not be
// grabbed.
constexpr int kMinimumThumb = 10;

// The bytes a text takes in UTF-8.
size_t Utf8Size(std::u16string_view text)
{
    size_t bytes = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        if (unit < 0x80)
            bytes += 1;
        else if (unit < 0x800)
            bytes += 2;
        else if (IsSurrogateHigh(unit) && i + 1 < text.size() && IsSurrogateLow(text[i + 1])) {
            // A surrogate pair is one character of four bytes, so its second unit is skipped; a
            // lone surrogate falls to the last branch and counts three.
            bytes += 4;
            ++i;
        } else
            bytes += 3;
    }
    return bytes;
}

// A half-open range of offsets into the text. At a wrap a line's end equals the next line's start;
// at a line feed the next start is one further. IndexInLine and the End key tell the two cases
// apart by this.
struct Line {
    size_t start;
    size_t end; // without the line feed that ends it
};

// The box's state on top of EditCore: the wrapped lines, the scroll offset and what the mouse is
// dragging. Wrap always leaves at least one line, and the code that indexes lines relies on that.
struct MultilineState : EditText::EditCore {
    int scrollTop = 0; // pixels
    int goalX = -1;    // kept while the caret moves up and down
    bool selecting = false;
    bool draggingThumb = false;
    // Distance from the thumb's top to the pointer at the press, so the thumb does not jump when
    // the drag starts.
    int thumbGrab = 0;
    std::vector<Line> lines;
    // Character widths by code point, filled from const measuring methods, hence mutable. They
    // hold for one font only, so WM_SETFONT empties them.
    mutable std::unordered_map<char32_t, int> widths;

    void StopDragging() override { selecting = draggingThumb = false; }
    size_t Boundary(size_t at) const
    {
        return at > 0 && at < text.size() && IsSurrogateLow(text[at]) && IsSurrogateHigh(text[at - 1]) ? at - 1 : at;
    }

    // Widths add up character by character, each measured once: a 64 KiB text re-wraps on
    // every key without measuring whole lines again. The box's font has no kerning, so the sum is
    // what a line draws at.
    int CharacterWidth(size_t at) const
    {
        const size_t next = Next(at);
        // A pair is joined into its code point: 0xD83D 0xDE00 gives 0xF600 + 0x10000 = 0x1F600.
        const char32_t key = next - at == 2 ? char32_t((text[at] - 0xD800) << 10 | (text[at + 1] - 0xDC00)) + 0x10000
                                            : char32_t(text[at]);
        const auto known = widths.find(key);
        if (known != widths.end())
            return known->second;
        // The pen's advance: a measure covers the last character's ink only, so one character
        // is taken from two of it.
        const std::u16string one = text.substr(at, next - at);
        // If one character measures 9 and two measure 19, the advance is 10.
        const int width = std::max(0, font->MeasureString(ToString(one + one)) - font->MeasureString(ToString(one)));
        widths.emplace(key, width);
        return width;
    }
    int Measure(size_t from, size_t to) const
    {
        if (font == nullptr)
            return 0;
        int width = 0;
        for (size_t at = from; at < to; at = Next(at))
            width += CharacterWidth(at);
        return width;
    }
    // At least 1, because IndexAt and KeyDown divide by it.
    int LineHeight() const { return font != nullptr ? std::max(1, font->GetLineHeight()) : 14; }
    int ClientWidth() const { return WindowSystem::Current().GetClientRect(window).Width(); }
    int ClientHeight() const { return WindowSystem::Current().GetClientRect(window).Height(); }
    // The scroll bar's width is taken off whether or not the bar shows. Otherwise its appearing
    // would narrow the text and re-wrap it, which could in turn change whether it is needed.
    int TextWidth() const { return std::max(1, ClientWidth() - 2 * kInset - kMultilineEditScrollBarWidth - 1); }
    int ViewHeight() const { return std::max(1, ClientHeight() - 2 * kInset); }
    int ContentHeight() const { return static_cast<int>(lines.size()) * LineHeight(); }
    int MaxScroll() const { return std::max(0, ContentHeight() - ViewHeight()); }

    // The longest run from `from` that fits the width, at least one character.
    size_t FitEnd(size_t from, size_t paragraphEnd, int width) const
    {
        int used = 0;
        size_t at = from;
        while (at < paragraphEnd) {
            const size_t next = Next(at);
            used += font != nullptr ? CharacterWidth(at) : 0;
            // The test on from lets a character wider than the box have a line of its own; without
            // it Wrap would never advance. With a width of 25 and characters of 10, the third
            // brings the sum to 30 and the run ends after two.
            if (used > width && at > from)
                return at;
            at = next;
        }
        return paragraphEnd;
    }

    // Lines as they wrap: after the last blank that fits, else after the last character that does.
    void Wrap()
    {
        lines.clear();
        const int width = TextWidth();
        size_t start = 0;
        for (;;) {
            const size_t feed = text.find(u'\n', start);
            const size_t paragraphEnd = feed == std::u16string::npos ? text.size() : feed;
            size_t from = start;
            // The body runs at least once, so an empty paragraph still gets a line: "a\n\nb" gives
            // {0,1}, {2,2} and {3,4}.
            do {
                size_t end = FitEnd(from, paragraphEnd, width);
                if (end < paragraphEnd) {
                    // Only this line's own characters are searched: a long run without blanks
                    // must not search back to the paragraph's start on every line.
                    for (size_t blank = end; blank > from; --blank)
                        if (text[blank - 1] == u' ') {
                            end = blank;
                            break;
                        }
                }
                lines.push_back({from, end});
                from = end;
            } while (from < paragraphEnd);
            if (feed == std::u16string::npos)
                break;
            start = feed + 1;
            if (start == text.size()) {
                // A text ending in a line feed has an empty last line for the caret: "a\n" gives
                // {0,1} and {2,2}.
                lines.push_back({start, start});
                break;
            }
        }
        // The content may have become shorter than the old offset allows.
        scrollTop = std::clamp(scrollTop, 0, MaxScroll());
    }

    // The line the caret shows on: at a wrap the caret belongs to the line it starts.
    size_t LineOf(size_t at) const
    {
        // Line starts ascend, so the last match is the right one: with {0,4} and {4,7}, offset 4
        // gives the second line.
        size_t index = 0;
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].start <= at)
                index = i;
        return index;
    }

    // Finds the character boundary nearest to x, measured from the line's left edge; a tie keeps
    // the earlier one. With characters 10 wide and x = 14 the distances are 14, 4 and 6, so the
    // answer is one character in.
    size_t IndexInLine(size_t line, int x) const
    {
        const Line& l = lines[line];
        // A wrapped line's end is the next line's start: stay before it.
        size_t end = l.end;
        if (line + 1 < lines.size() && lines[line + 1].start == l.end && end > l.start)
            end = Previous(end);
        size_t best = l.start;
        int bestDistance = std::abs(x);
        for (size_t at = Next(l.start); at <= end && at > l.start; at = Next(at)) {
            const int distance = std::abs(Measure(l.start, at) - x);
            if (distance < bestDistance) {
                best = at;
                bestDistance = distance;
            }
            if (at == text.size() || at >= end)
                break;
        }
        return best;
    }

    size_t IndexAt(int x, int y) const
    {
        const int row = (y - kInset + scrollTop) / LineHeight();
        const size_t line = static_cast<size_t>(std::clamp(row, 0, static_cast<int>(lines.size()) - 1));
        return IndexInLine(line, x - kInset);
    }

    // Scrolls by the least that shows the caret's whole line. With lines of 16 and a view of 100,
    // line index 9 ends at 160, so a scrollTop of 0 becomes 60. Reads lines, so Wrap must have run
    // since the last edit.
    void KeepCaretVisible()
    {
        const int top = static_cast<int>(LineOf(caret)) * LineHeight();
        if (top < scrollTop)
            scrollTop = top;
        else if (top + LineHeight() > scrollTop + ViewHeight())
            scrollTop = top + LineHeight() - ViewHeight();
        scrollTop = std::clamp(scrollTop, 0, MaxScroll());
    }

    // The scroll bar's thumb: top and height in client pixels; none when everything shows.
    bool Thumb(int& top, int& height) const
    {
        if (MaxScroll() == 0)
            return false;
        const int track = ClientHeight() - 2;
        height = std::max(kMinimumThumb, track * ViewHeight() / std::max(1, ContentHeight()));
        // MaxScroll is not 0 here, so the division holds. With a track of 200, a thumb of 50 and
        // half of the range scrolled, top is 1 + 75 = 76. DragThumb inverts this formula, so the
        // two must change together.
        top = 1 + (track - height) * scrollTop / MaxScroll();
        return true;
    }
    int ScrollBarLeft() const { return ClientWidth() - 1 - kMultilineEditScrollBarWidth; }

    void Paint() override
    {
        const auto begun = BeginPaint();
        if (!begun)
            return;
        const EditText::SurfaceFill& fill = *begun;
        const int width = fill.width;
        const int height = fill.height;
        // The fill bounds are inclusive on both sides, hence the - 1 at each far edge.
        fill(0, width - 1, 0, height - 1, kBorder);
        fill(1, width - 2, 1, height - 2, kBackground);
        const Rect inner {1, ScrollBarLeft() - 1, 1, height - 2};
        const int lineHeight = LineHeight();
        const size_t start = SelectionStart();
        const size_t end = SelectionEnd();
        const bool showSelection = focused && start != end;
        for (size_t i = 0; i < lines.size(); ++i) {
            const int top = kInset + static_cast<int>(i) * lineHeight - scrollTop;
            if (top + lineHeight <= 0 || top >= height)
                continue;
            const Line& l = lines[i];
            const auto draw = [&](size_t from, size_t to, uint32_t color) {
                if (font != nullptr && to > from)
                    font->DrawText({kInset + Measure(l.start, from), top}, ToString(text.substr(from, to - from)),
                                   color, 255, inner, *surface, 0, 0, Rect());
            };
            // The selection is cut to this line: 3 to 9 becomes 4 to 7 on line {4,7}, and an empty
            // range on line {10,12}, which is then drawn plain.
            const size_t selFrom = std::clamp(start, l.start, l.end);
            const size_t selTo = std::clamp(end, l.start, l.end);
            if (showSelection && selFrom < selTo) {
                fill(kInset + Measure(l.start, selFrom), kInset + Measure(l.start, selTo) - 1, std::max(top, 1),
                     std::min(top + lineHeight - 1, height - 2), kSelectionBackground);
                draw(l.start, selFrom, kTextColor);
                draw(selFrom, selTo, kSelectedText);
                draw(selTo, l.end, kTextColor);
            } else {
                draw(l.start, l.end, kTextColor);
            }
        }
        if (focused && !showSelection) {
            const size_t line = LineOf(caret);
            const int x = kInset + Measure(lines[line].start, caret);
            const int top = kInset + static_cast<int>(line) * lineHeight - scrollTop;
            if (x >= 1 && x < ScrollBarLeft())
                fill(x, x, std::max(top, 1), std::min(top + lineHeight - 1, height - 2), kTextColor);
        }
        int thumbTop = 0;
        int thumbHeight = 0;
        if (Thumb(thumbTop, thumbHeight)) {
            fill(ScrollBarLeft(), width - 2, 1, height - 2, kTrack);
            fill(ScrollBarLeft() + 2, width - 4, thumbTop, thumbTop + thumbHeight - 1, kThumb);
        }
        EndPaint();
    }

    // Must follow every edit made through ReplaceSelection, which touches neither the lines nor
    // the screen.
    void Changed() override
    {
        goalX = -1;
        Relayout();
    }
    // As Changed, but the column the caret keeps moving up and down in stays.
    void Relayout()
    {
        // The order matters: KeepCaretVisible looks the caret up in the new lines, and Paint uses
        // the scroll offset it sets.
        Wrap();
        KeepCaretVisible();
        Paint();
    }

    // Replaces the selection with as much of with as the limit leaves room for, whole characters only.
    void ReplaceSelection(std::u16string_view with) override
    {
        const size_t start = SelectionStart();
        // Bytes that stay once the selection is gone. If 65530 stay, 6 of the 65536 are free, and
        // of three characters of 3 bytes each two go in. The selection is removed even when
        // nothing fits.
        const size_t kept = Utf8Size(text) - Utf8Size(std::u16string_view(text).substr(start, SelectionEnd() - start));
        size_t take = 0;
        size_t bytes = kept;
        while (take < with.size()) {
            size_t step = 1;
            if (IsSurrogateHigh(with[take]) && take + 1 < with.size() && IsSurrogateLow(with[take + 1]))
                step = 2;
            const size_t more = Utf8Size(with.substr(take, step));
            if (bytes + more > kMultilineEditLimit)
                break;
            bytes += more;
            take += step;
        }
        text.replace(start, SelectionEnd() - start, with.substr(0, take));
        anchor = caret = start + take;
    }

    // The x of the first move is kept in goalX, so a caret that starts at 80 and crosses a line
    // only 30 wide returns to about 80 on the next long line.
    void MoveVertically(int lines_, bool extend)
    {
        const size_t line = LineOf(caret);
        if (goalX < 0)
            goalX = Measure(lines[line].start, caret);
        const int target = std::clamp(static_cast<int>(line) + lines_, 0, static_cast<int>(lines.size()) - 1);
        MoveTo(IndexInLine(static_cast<size_t>(target), goalX), extend);
    }

    int64_t KeyDown(uint32_t key)
    {
        const WindowSystem& system = WindowSystem::Current();
        const bool control = (system.GetKeyState(VK_CONTROL) & 0x8000) != 0;
        const bool shift = (system.GetKeyState(VK_SHIFT) & 0x8000) != 0;
        const int page = std::max(1, ViewHeight() / LineHeight());
        if (EditKey(key, control, shift, true))
            return 0;
        switch (key) {
        case VK_UP:
        case VK_DOWN:
        case VK_PRIOR:
        case VK_NEXT: {
            const int step = key == VK_UP ? -1 : key == VK_DOWN ? 1 : key == VK_PRIOR ? -page : page;
            MoveVertically(step, shift);
            // Relayout and an early return, since the Changed call below the switch would drop
            // goalX.
            Relayout();
            return 0;
        }
        case VK_HOME:
            // Without Ctrl this is the start of the wrapped line, not of the paragraph.
            MoveTo(control ? 0 : lines[LineOf(caret)].start, shift);
            break;
        case VK_END: {
            const size_t line = LineOf(caret);
            size_t end = lines[line].end;
            if (line + 1 < lines.size() && lines[line + 1].start == end && end > lines[line].start)
                end = Previous(end); // before the wrap, not at the next line's start
            MoveTo(control ? text.size() : end, shift);
            break;
        }
        case VK_RETURN:
            ReplaceSelection(u"\n");
            break;
        default:
            return 0;
        }
        Changed();
        return 0;
    }

    // Accepts any value, as callers pass offsets beyond either end. The caret stays where it is
    // and may leave the view.
    void ScrollTo(int top)
    {
        scrollTop = std::clamp(top, 0, MaxScroll());
        Paint();
    }

    int64_t Press(int x, int y, bool shift)
    {
        WindowSystem& system = WindowSystem::Current();
        if (system.GetFocus() != window)
            system.SetFocus(window);
        int thumbTop = 0;
        int thumbHeight = 0;
        // When everything fits there is no thumb, and a press in this strip places the caret like
        // any other.
        if (x >= ScrollBarLeft() && Thumb(thumbTop, thumbHeight)) {
            if (y >= thumbTop && y < thumbTop + thumbHeight) {
                draggingThumb = true;
                thumbGrab = y - thumbTop;
                system.SetCapture(window);
            } else {
                // A press on the track beside the thumb moves by one view height towards the
                // pointer.
                ScrollTo(scrollTop + (y < thumbTop ? -ViewHeight() : ViewHeight()));
            }
            return 0;
        }
        MoveTo(IndexAt(x, y), shift);
        selecting = true;
        system.SetCapture(window);
        goalX = -1;
        Paint();
        return 0;
    }

    void DragThumb(int y)
    {
        int thumbTop = 0;
        int thumbHeight = 0;
        if (!Thumb(thumbTop, thumbHeight))
            return;
        const int travel = std::max(1, ClientHeight() - 2 - thumbHeight);
        // Turns the thumb's new top back into a scroll offset. With a travel of 150, a MaxScroll
        // of 300, a grab of 15 and y = 91, it is 75 * 300 / 150 = 150.
        ScrollTo((y - thumbGrab - 1) * MaxScroll() / travel);
    }

    int64_t Procedure(uint32_t message, uint64_t wParam, int64_t lParam) override
    {
        if (const auto answer = CommonMessage(message, wParam, lParam))
            return *answer;
        switch (message) {
        case WM_SETTEXT: {
            const auto* from = reinterpret_cast<const char16_t*>(lParam);
            text.clear();
            // Old offsets would point past the cleared text, so they are reset before
            // ReplaceSelection uses them. Going through it applies the size limit; it leaves the
            // caret at the end, hence the second reset.
            anchor = caret = 0;
            ReplaceSelection(from != nullptr ? std::u16string_view(from) : std::u16string_view());
            anchor = caret = 0;
            scrollTop = 0;
            Changed();
            return 1;
        }
        case WM_SETFONT:
            font = reinterpret_cast<Font*>(wParam);
            // The cached widths belong to the previous font and must go before Wrap measures
            // again.
            widths.clear();
            Wrap();
            if (lParam != 0)
                Paint();
            return 0;
        case WM_SIZE:
            Wrap();
            Paint();
            return 0;
        case WM_KEYDOWN:
            return KeyDown(static_cast<uint32_t>(wParam));
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            return Press(PointX(lParam), PointY(lParam), (wParam & MK_SHIFT) != 0);
        case WM_MOUSEMOVE:
            if (draggingThumb)
                DragThumb(PointY(lParam));
            else if (selecting && (wParam & MK_LBUTTON) != 0) {
                MoveTo(IndexAt(PointX(lParam), PointY(lParam)), true);
                // A pointer dragged above or below the box selects towards a line out of view, and
                // this scrolls to it.
                KeepCaretVisible();
                Paint();
            }
            return 0;
        case WM_LBUTTONUP:
            if (selecting || draggingThumb)
                WindowSystem::Current().ReleaseCapture();
            selecting = draggingThumb = false;
            return 0;
        case WM_MOUSEWHEEL: {
            const int delta = static_cast<int16_t>((wParam >> 16) & 0xFFFF);
            // A turn of 120 away from the user with lines of 16 scrolls up by 3 * 16 = 48 pixels.
            ScrollTo(scrollTop - delta / 120 * kWheelLines * LineHeight());
            return 0;
        }
        default:
            return 0;
        }
    }
};

} // namespace

NativeWindow CreateMultilineEditBox(NativeWindow parent, const Rect& rect)
{
    auto state = std::make_shared<MultilineState>();
    const NativeWindow window = EditText::CreateBoxWindow(state, parent,
                                                          {rect.left, rect.right, rect.top, rect.bottom});
    // Wrap reads the window's client size, so it can run only once the window exists.
    if (window != 0)
        state->Wrap();
    return window;
}

} // namespace UI::Native
