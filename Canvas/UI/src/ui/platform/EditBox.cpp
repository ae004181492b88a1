#include "ui/platform/EditBox.h"

#include "kvbase/util/Clipboard.h"
#include "platform/window/WindowSystem.h"
#include "ui/core/Font.h"
#include "ui/platform/DIBSection.h"

#include <algorithm>
#include <memory>

namespace UI::Native {

namespace {

using namespace Platform::Window;

constexpr uint32_t kBackground = 0xFFFFFFFFu;
constexpr uint32_t kBorder = 0xFF7A7A7Au;
constexpr uint32_t kTextColor = 0xFF000000u;
constexpr uint32_t kSelectionBackground = 0xFF0078D7u;
constexpr uint32_t kSelectedText = 0xFFFFFFFFu;
// Between the border and the text.
constexpr int kInset = 2;

bool IsSurrogateLow(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
bool IsSurrogateHigh(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

String ToString(const std::u16string& text) { return text.empty() ? String() : String::FromWide(text.c_str()); }

struct EditState {
    Handle window = 0;
    std::u16string text;
    size_t anchor = 0;
    size_t caret = 0;
    EditBoxStyle style;
    Font* font = nullptr;
    int scroll = 0;
    bool focused = false;
    bool dragging = false;
    std::unique_ptr<DIBSection> surface;

    size_t SelectionStart() const { return std::min(anchor, caret); }
    size_t SelectionEnd() const { return std::max(anchor, caret); }
    bool HasSelection() const { return anchor != caret; }

    // Steps over a surrogate pair as one character.
    size_t Previous(size_t at) const
    {
        if (at == 0)
            return 0;
        --at;
        if (at > 0 && IsSurrogateLow(text[at]) && IsSurrogateHigh(text[at - 1]))
            --at;
        return at;
    }
    size_t Next(size_t at) const
    {
        if (at >= text.size())
            return text.size();
        ++at;
        if (at < text.size() && IsSurrogateLow(text[at]) && IsSurrogateHigh(text[at - 1]))
            ++at;
        return at;
    }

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

    void Paint()
    {
        WindowSystem& system = WindowSystem::Current();
        if (!system.IsWindowVisible(window))
            return;
        const int width = ClientWidth();
        const int height = ClientHeight();
        if (width < 1 || height < 1)
            return;
        if (!surface || surface->Width() != width || surface->Height() != height)
            surface = std::make_unique<DIBSection>(width, height);
        uint32_t* pixels = surface->Pixels();
        if (pixels == nullptr)
            return;
        const int stride = surface->Stride();
        const auto fill = [&](int left, int right, int top, int bottom, uint32_t color) {
            left = std::max(left, 0);
            right = std::min(right, width - 1);
            top = std::max(top, 0);
            bottom = std::min(bottom, height - 1);
            for (int y = top; y <= bottom; ++y)
                for (int x = left; x <= right; ++x)
                    pixels[static_cast<size_t>(y) * stride + x] = color;
        };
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
        const Surface view {pixels, width, height, stride};
        system.Present(window, view, {Platform::Window::Rect {0, width - 1, 0, height - 1}}, {0, 0});
    }

    void Changed()
    {
        KeepCaretVisible();
        Paint();
    }

    void Select(size_t from, size_t to)
    {
        anchor = std::min(from, text.size());
        caret = std::min(to, text.size());
    }

    void ReplaceSelection(std::u16string_view with)
    {
        const size_t start = SelectionStart();
        text.replace(start, SelectionEnd() - start, with);
        anchor = caret = start + with.size();
    }

    void Copy() const
    {
        if (!HasSelection())
            return;
        const String selected = ToString(text.substr(SelectionStart(), SelectionEnd() - SelectionStart()));
        Util::Clipboard::SetData(reinterpret_cast<Util::Clipboard::OwnerWindow>(window), {}, {}, selected);
    }

    void Paste()
    {
        const String pasted =
            Util::Clipboard::GetText(reinterpret_cast<Util::Clipboard::OwnerWindow>(window), kEditBoxPasteLimit);
        const auto* bytes = reinterpret_cast<const uint8_t*>(pasted.CStr());
        const std::u16string filtered = FilterPastedText({bytes, pasted.Length()});
        if (!filtered.empty())
            ReplaceSelection(filtered);
    }

    // Moves the caret; with Shift the anchor stays.
    void MoveTo(size_t at, bool extend)
    {
        caret = at;
        if (!extend)
            anchor = at;
    }

    int64_t KeyDown(uint32_t key)
    {
        const WindowSystem& system = WindowSystem::Current();
        const bool control = (system.GetKeyState(VK_CONTROL) & 0x8000) != 0;
        const bool shift = (system.GetKeyState(VK_SHIFT) & 0x8000) != 0;
        switch (key) {
        case VK_LEFT:
            MoveTo(HasSelection() && !shift ? SelectionStart() : Previous(caret), shift);
            break;
        case VK_RIGHT:
            MoveTo(HasSelection() && !shift ? SelectionEnd() : Next(caret), shift);
            break;
        case VK_HOME:
            MoveTo(0, shift);
            break;
        case VK_END:
            MoveTo(text.size(), shift);
            break;
        case VK_BACK:
            if (!HasSelection())
                anchor = Previous(caret);
            ReplaceSelection({});
            break;
        case VK_DELETE:
            if (!HasSelection())
                anchor = Next(caret);
            ReplaceSelection({});
            break;
        case 'A':
            if (!control)
                return 0;
            Select(0, text.size());
            break;
        case 'C':
            if (!control)
                return 0;
            Copy();
            return 0;
        case 'X':
            if (!control)
                return 0;
            Copy();
            ReplaceSelection({});
            break;
        case 'V':
            if (!control)
                return 0;
            Paste();
            break;
        default:
            return 0;
        }
        Changed();
        return 0;
    }

    int64_t Char(uint64_t unit)
    {
        // Control characters (Enter, Tab, Ctrl+letters) are keys here, not text.
        if (unit < 0x20 || unit == 0x7F || unit > 0xFFFF)
            return 0;
        const char16_t typed = static_cast<char16_t>(unit);
        ReplaceSelection(std::u16string_view(&typed, 1));
        Changed();
        return 0;
    }

    int64_t Procedure(uint32_t message, uint64_t wParam, int64_t lParam)
    {
        switch (message) {
        case WM_SETTEXT: {
            const auto* from = reinterpret_cast<const char16_t*>(lParam);
            text = from != nullptr ? std::u16string(from) : std::u16string();
            anchor = caret = 0;
            scroll = 0;
            Paint();
            return 1;
        }
        case WM_GETTEXTLENGTH:
            return static_cast<int64_t>(text.size());
        case WM_GETTEXT: {
            auto* to = reinterpret_cast<char16_t*>(lParam);
            if (to == nullptr || wParam == 0)
                return 0;
            const size_t count = std::min<size_t>(text.size(), wParam - 1);
            std::copy_n(text.data(), count, to);
            to[count] = 0;
            return static_cast<int64_t>(count);
        }
        case WM_SETFONT:
            font = reinterpret_cast<Font*>(wParam);
            if (lParam != 0)
                Changed();
            return 0;
        case EM_GETSEL:
            return static_cast<int64_t>((SelectionStart() & 0xFFFF) | (SelectionEnd() & 0xFFFF) << 16);
        case EM_SETSEL: {
            const int64_t from = static_cast<int64_t>(wParam);
            if (from < 0) {
                anchor = caret;
            } else {
                Select(static_cast<size_t>(from), lParam < 0 ? text.size() : static_cast<size_t>(lParam));
            }
            Changed();
            return 0;
        }
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            focused = message == WM_SETFOCUS;
            dragging = false;
            Paint();
            return 0;
        case WM_SHOWWINDOW:
            if (wParam != 0)
                Paint();
            return 0;
        case WM_PAINT:
        case WM_SIZE:
            Paint();
            return 0;
        case WM_KEYDOWN:
            return KeyDown(static_cast<uint32_t>(wParam));
        case WM_SYSKEYDOWN:
        case WM_SYSKEYUP:
        case WM_SYSCHAR:
            // Alt+Backspace stays here; the rest (Alt+F4 above all) are the window's.
            if (wParam == VK_BACK)
                return 0;
            return WindowSystem::Current().Send(WindowSystem::Current().GetParent(window), message, wParam, lParam);
        case WM_CHAR:
            return Char(wParam);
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
    WindowSystem& system = WindowSystem::Current();
    if (parent == 0 || !system.IsWindow(parent))
        return 0;
    auto state = std::make_shared<EditState>();
    state->text = std::u16string(text);
    state->style = style;
    WindowDescription description;
    description.style.child = true;
    description.parent = parent;
    description.rect = {rect.left, rect.right, rect.top, rect.bottom};
    const Handle window = system.CreateWindow(
        description, [state](Handle, uint32_t message, uint64_t wParam, int64_t lParam) {
            // A copy keeps the state while a message destroys the window.
            const std::shared_ptr<EditState> keep = state;
            return keep->Procedure(message, wParam, lParam);
        });
    state->window = window;
    return window;
}

std::u16string FilterPastedText(std::span<const uint8_t> bytes)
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
