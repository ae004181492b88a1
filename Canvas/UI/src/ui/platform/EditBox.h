#pragma once

#include "ui/core/Geometry.h"
#include "ui/core/PlatformSupportFactory.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace UI::Native {

// A one-line edit box as a child window of the window system, drawn by the toolkit: a 1-pixel
// border, the text in the font it is given (WM_SETFONT), the selection and a caret. It takes
// typed characters, Backspace and Delete, the arrows, Home and End (with Shift to select) and
// Ctrl+A, C, V and X through the clipboard, and answers WM_SETTEXT, WM_GETTEXT,
// WM_GETTEXTLENGTH, EM_GETSEL and EM_SETSEL. Its state lives with its window. UI thread only.
struct EditBoxStyle {
    // 0 left, 1 centre, anything else right.
    int alignment = 0;
    // Scrolls sideways to keep the caret in view.
    bool autoScroll = true;
};

// 0 when the parent is not a window. rect: in the parent's client coordinates. Hidden until
// shown.
NativeWindow CreateEditBox(NativeWindow parent, const Rect& rect, std::u16string_view text, const EditBoxStyle& style);

// What a paste puts in the box from clipboard bytes (UTF-8): line breaks (unless kept, as line
// feeds) and every other control character dropped, an invalid or cut sequence dropped whole,
// never split.
std::u16string FilterPastedText(std::span<const uint8_t> bytes, bool keepLineBreaks = false);

// The largest clipboard text a paste reads, in bytes.
inline constexpr std::size_t kEditBoxPasteLimit = 100000;

} // namespace UI::Native
