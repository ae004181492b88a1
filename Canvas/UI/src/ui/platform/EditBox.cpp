#include "ui/platform/EditBox.h"

#include "kvbase/util/Clipboard.h"
#include "platform/window/WindowSystem.h"
#include "ui/core/DIBSection.h"
#include "ui/core/Font.h"
#include "ui/platform/EditText.h"

#include <algorithm>
#include <memory>

namespace UI::Native {

namespace {

using namespace Platform::Window;
using namespace EditText;

struct EditState : EditText::EditCore {
    EditBoxStyle style;
    int scroll = 0;
    bool dragging = false;

    void StopDragging() override { dragging = false; }

    int Measure(size_t from, size_t to) const
    {
        if (font == nullptr || to <= from)
            return 0;
        return font->MeasureString(ToString(text.substr(from, to - from)));
    }

    int ClientWidth() const { return WindowSystem::Current().GetClientRect(window).Width(); }
    int ClientHeight() const { return WindowSystem::Current().GetClientRect(window).Height(); }

    // Where the text's first character starts, scrolling included.
    int TextOrigin(int textWidth) const
    {
        const int inner = ClientWidth() - 2 * kInset;
        if (textWidth > inner && style.autoScroll)
            return kInset - scroll;
        if (style.alignment == 1)
            return kInset + (inner - textWidth) / 2;
        if (style.alignment != 0)
            return kInset + inner - textWidth;
        return kInset;
    }

    void KeepCaretVisible()
    {
        const int inner = ClientWidth() - 2 * kInset;
        const int textWidth = Measure(0, text.size());
        if (!style.autoScroll || textWidth <= inner) {
            scroll = 0;
            return;
        }
        const int caretX = Measure(0, caret);
        if (caretX - scroll < 0)
            scroll = caretX;
        else if (caretX - scroll > inner - 1)
            scroll = caretX - inner + 1;
        scroll = std::clamp(scroll, 0, std::max(0, textWidth - inner + 1));
    }

    // The character boundary nearest to a client x; widths grow with the prefix, so a binary
    // search finds it in long texts too.
    size_t IndexAt(int x) const
    {
        const int origin = TextOrigin(Measure(0, text.size()));
        const auto boundary = [this](size_t at) {
            return at > 0 && at < text.size() && IsSurrogateLow(text[at]) && IsSurrogateHigh(text[at - 1]) ? at - 1
                                                                                                           : at;
        };
        size_t low = 0;
        size_t high = text.size();
        // The first boundary at or right of x.
        while (low < high) {
            const size_t middle = boundary(low + (high - low) / 2);
            if (origin + Measure(0, middle) < x)
                low = Next(middle);
            else
                high = middle;
        }
        const size_t right = boundary(low);
        if (right == 0)
            return 0;
        const size_t left = Previous(right);
        return x - (origin + Measure(0, left)) <= (origin + Measure(0, right)) - x ? left : right;
    }

    void Paint() override
    {
        const auto begun = BeginPaint();
        if (!begun)
            return;
        const EditText::SurfaceFill& fill = *begun;
        const int width = fill.width;
        const int height = fill.height;
        fill(0, width - 1, 0, height - 1, kBorder);
        fill(1, width - 2, 1, height - 2, kBackground);
        const Rect inner {1, width - 2, 1, height - 2};
        const int lineHeight = font != nullptr ? font->GetLineHeight() : height - 2;
        const int top = (height - lineHeight) / 2;
        const int origin = TextOrigin(Measure(0, text.size()));
        const size_t start = SelectionStart();
        const size_t end = SelectionEnd();
        const int startX = origin + Measure(0, start);
        const int endX = startX + Measure(start, end);
        const bool showSelection = focused && start != end;
        if (font != nullptr && !text.empty()) {
            const auto draw = [&](size_t from, size_t to, int x, uint32_t color, const Rect& clip) {
                if (to > from)
                    font->DrawText({x, top}, ToString(text.substr(from, to - from)), color, 255, clip, *surface, 0, 0,
                                   Rect());
            };
            if (showSelection) {
                draw(0, start, origin, kTextColor, inner);
                fill(std::max(startX, 1), std::min(endX - 1, width - 2), top, top + lineHeight - 1,
                     kSelectionBackground);
                draw(start, end, startX, kSelectedText, inner);
                draw(end, text.size(), endX, kTextColor, inner);
            } else {
                draw(0, text.size(), origin, kTextColor, inner);
            }
        }
        if (focused && !showSelection) {
            const int caretX = origin + Measure(0, caret);
            if (caretX >= 1 && caretX <= width - 2)
                fill(caretX, caretX, top, top + lineHeight - 1, kTextColor);
        }
        EndPaint();
    }

    void Changed() override
    {
        KeepCaretVisible();
        Paint();
    }

    void ReplaceSelection(std::u16string_view with) override
    {
        const size_t start = SelectionStart();
        text.replace(start, SelectionEnd() - start, with);
        anchor = caret = start + with.size();
    }

    int64_t KeyDown(uint32_t key)
    {
        const WindowSystem& system = WindowSystem::Current();
        const bool control = (system.GetKeyState(VK_CONTROL) & 0x8000) != 0;
        const bool shift = (system.GetKeyState(VK_SHIFT) & 0x8000) != 0;
        if (EditKey(key, control, shift, false))
            return 0;
        if (key == VK_HOME)
            MoveTo(0, shift);
        else if (key == VK_END)
            MoveTo(text.size(), shift);
        else
            return 0;
        Changed();
        return 0;
    }

    int64_t Procedure(uint32_t message, uint64_t wParam, int64_t lParam) override
    {
        if (const auto answer = CommonMessage(message, wParam, lParam))
            return *answer;
        switch (message) {
        case WM_SETTEXT: {
            const auto* from = reinterpret_cast<const char16_t*>(lParam);
            text = from != nullptr ? std::u16string(from) : std::u16string();
            anchor = caret = 0;
            scroll = 0;
            Paint();
            return 1;
        }
        case WM_SETFONT:
            font = reinterpret_cast<Font*>(wParam);
            if (lParam != 0)
                Changed();
            return 0;
        case WM_SIZE:
            Paint();
            return 0;
        case WM_KEYDOWN:
            return KeyDown(static_cast<uint32_t>(wParam));
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: {
            WindowSystem& system = WindowSystem::Current();
            if (system.GetFocus() != window)
                system.SetFocus(window);
            MoveTo(IndexAt(PointX(lParam)), (wParam & MK_SHIFT) != 0);
            dragging = true;
            Changed();
            return 0;
        }
        case WM_MOUSEMOVE:
            if (dragging && (wParam & MK_LBUTTON) != 0) {
                MoveTo(IndexAt(PointX(lParam)), true);
                Changed();
            }
            return 0;
        case WM_LBUTTONUP:
            dragging = false;
            return 0;
        default:
            return 0;
        }
    }
};

} // namespace

NativeWindow CreateEditBox(NativeWindow parent, const Rect& rect, std::u16string_view text, const EditBoxStyle& style)
{
    auto state = std::make_shared<EditState>();
    state->text = std::u16string(text);
    state->style = style;
    return EditText::CreateBoxWindow(state, parent, {rect.left, rect.right, rect.top, rect.bottom});
}

std::u16string FilterPastedText(std::span<const uint8_t> bytes, bool keepLineBreaks)
{
    std::u16string result;
    size_t i = 0;
    while (i < bytes.size()) {
        const uint8_t lead = bytes[i];
        int extra = 0;
        uint32_t c = 0;
        uint32_t least = 0;
        if (lead < 0x80) {
            c = lead;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            extra = 1;
            c = lead & 0x1Fu;
            least = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            extra = 2;
            c = lead & 0x0Fu;
            least = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3;
            c = lead & 0x07u;
            least = 0x10000;
        } else {
            ++i; // not a lead byte
            continue;
        }
        int taken = 0;
        while (taken < extra && i + 1 + taken < bytes.size() && (bytes[i + 1 + taken] & 0xC0) == 0x80) {
            c = c << 6 | (bytes[i + 1 + taken] & 0x3Fu);
            ++taken;
        }
        // A cut or broken sequence goes whole, with the bytes it had; what follows starts afresh.
        i += 1 + static_cast<size_t>(taken);
        if (taken < extra || c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            continue;
        // A carriage return and line feed pair, or either alone, is one line break.
        if (keepLineBreaks && (c == '\n' || c == '\r')) {
            if (c == '\n' || i >= bytes.size() || bytes[i] != '\n')
                result.push_back(u'\n');
            continue;
        }
        // Line breaks and every other control character, C1 included.
        if (c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0x2028 || c == 0x2029)
            continue;
        if (c >= 0x10000) {
            c -= 0x10000;
            result.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
            result.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            result.push_back(static_cast<char16_t>(c));
        }
    }
    return result;
}

} // namespace UI::Native
