#pragma once

#include "ui/core/Geometry.h"
#include "ui/core/PlatformSupportFactory.h"

#include <cstddef>
#include <string>

namespace UI::Native {

// A multi-line edit box as a child window of the window system, drawn by the toolkit: lines wrap
// at its width (at a blank where one fits), a vertical scroll bar appears when the text is taller
// than the box, and it takes typed characters, Enter, Backspace and Delete, the arrows, Home and
// End, Page Up and Down, the wheel, mouse selection and Ctrl+A, C, V and X through the clipboard.
// Answers WM_SETTEXT, WM_GETTEXT, WM_GETTEXTLENGTH, WM_SETFONT, EM_GETSEL and EM_SETSEL. The text
// never grows beyond kMultilineEditLimit bytes of UTF-8. UI thread only.
NativeWindow CreateMultilineEditBox(NativeWindow parent, const Rect& rect);

inline constexpr std::size_t kMultilineEditLimit = 64 * 1024;
// The scroll bar's width, at the box's right edge inside the border.
inline constexpr int kMultilineEditScrollBarWidth = 14;

} // namespace UI::Native
