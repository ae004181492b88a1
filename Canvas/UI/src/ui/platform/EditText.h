#pragma once

// What the window system's edit boxes share: stepping over UTF-16 text a character at a time,
// the clipboard, the text messages and filling their surface.

#include "kvbase/util/text/String.h"
#include "platform/window/WindowSystem.h"
#include "ui/core/DIBSection.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace UI {
class Font;
}

namespace UI::Native::EditText {

// How every box looks.
inline constexpr uint32_t kBackground = 0xFFFFFFFFu;
inline constexpr uint32_t kBorder = 0xFF7A7A7Au;
inline constexpr uint32_t kTextColor = 0xFF000000u;
inline constexpr uint32_t kSelectionBackground = 0xFF0078D7u;
inline constexpr uint32_t kSelectedText = 0xFFFFFFFFu;
// Between the border and the text.
inline constexpr int kInset = 2;

inline bool IsSurrogateLow(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}
inline bool IsSurrogateHigh(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

inline String ToString(const std::u16string& text)
{
    return text.empty() ? String() : String::FromWide(text.c_str());
}

// The character boundary before or after at; a surrogate pair is one character.
inline size_t Previous(const std::u16string& text, size_t at)
{
    if (at == 0)
        return 0;
    --at;
    if (at > 0 && IsSurrogateLow(text[at]) && IsSurrogateHigh(text[at - 1]))
        --at;
    return at;
}
inline size_t Next(const std::u16string& text, size_t at)
{
    if (at >= text.size())
        return text.size();
    ++at;
    if (at < text.size() && IsSurrogateLow(text[at]) && IsSurrogateHigh(text[at - 1]))
        ++at;
    return at;
}

// Puts text[from, to) on the clipboard for the box.
void Copy(Platform::Window::Handle box, const std::u16string& text, size_t from, size_t to);
// The clipboard's text as a paste into the box takes it.
std::u16string Paste(Platform::Window::Handle box, bool keepLineBreaks);

// WM_GETTEXT: copies as much of text as fits, with its NUL; answers the units copied.
int64_t AnswerGetText(const std::u16string& text, uint64_t wParam, int64_t lParam);
// EM_GETSEL: start in the low 16 bits, end in the next 16.
inline int64_t AnswerGetSelection(size_t start, size_t end)
{
    return static_cast<int64_t>((start & 0xFFFF) | (end & 0xFFFF) << 16);
}

// Fills a rectangle of a surface, clipped to it; right and bottom are included.
struct SurfaceFill {
    uint32_t* pixels;
    int stride;
    int width;
    int height;
    void operator()(int left, int right, int top, int bottom, uint32_t color) const
    {
        left = std::max(left, 0);
        right = std::min(right, width - 1);
        top = std::max(top, 0);
        bottom = std::min(bottom, height - 1);
        for (int y = top; y <= bottom; ++y)
            std::fill(pixels + static_cast<size_t>(y) * stride + left,
                      pixels + static_cast<size_t>(y) * stride + right + 1, color);
    }
};

// The state and the editing both boxes share; each box lays out, limits and draws its text itself.
struct EditCore {
    virtual ~EditCore() = default;

    Platform::Window::Handle window = 0;
    std::u16string text;
    size_t anchor = 0;
    size_t caret = 0;
    Font* font = nullptr;
    bool focused = false;
    std::unique_ptr<DIBSection> surface;

    size_t SelectionStart() const { return std::min(anchor, caret); }
    size_t SelectionEnd() const { return std::max(anchor, caret); }
    bool HasSelection() const { return anchor != caret; }
    size_t Previous(size_t at) const { return EditText::Previous(text, at); }
    size_t Next(size_t at) const { return EditText::Next(text, at); }
    void Select(size_t from, size_t to)
    {
        anchor = std::min(from, text.size());
        caret = std::min(to, text.size());
    }
    // Moves the caret; with extend the anchor stays.
    void MoveTo(size_t at, bool extend)
    {
        caret = std::min(at, text.size());
        if (!extend)
            anchor = caret;
    }

    virtual int64_t Procedure(uint32_t message, uint64_t wParam, int64_t lParam) = 0;
    virtual void ReplaceSelection(std::u16string_view with) = 0;
    virtual void Changed() = 0;
    virtual void Paint() = 0;
    // Focus went or came: a press in progress ends.
    virtual void StopDragging() = 0;

    // Left, Right, Backspace, Delete and Ctrl+A, C, X and V as every box takes them; false for a
    // key that is not one of them.
    bool EditKey(uint32_t key, bool control, bool shift, bool keepLineBreaks);
    // A typed character; one beyond the first plane comes in two halves, either alone is none.
    void Char(uint64_t unit);
    // The messages every box answers alike.
    std::optional<int64_t> CommonMessage(uint32_t message, uint64_t wParam, int64_t lParam);

    // The surface at the box's client size, to fill; nothing when there is nothing to paint on.
    std::optional<SurfaceFill> BeginPaint();
    void EndPaint() const;

private:
    char16_t pendingHigh_ = 0;
};

// The box's child window under parent at rect (in the parent's client coordinates), whose
// messages go to the state; 0 when the parent is not a window.
Platform::Window::Handle CreateBoxWindow(const std::shared_ptr<EditCore>& state, Platform::Window::Handle parent,
                                         const Platform::Window::Rect& rect);

} // namespace UI::Native::EditText
