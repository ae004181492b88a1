#pragma once

// The program's main window as a second X client sees it: the menu bar's band above the editor's
// 1080 x 630, its picture, and when that picture is at rest.

#include <X11/Xlib.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace ProgramRig {

// The menu bar's band lies inside the native window, above the editor.
constexpr int kMenuBand = 20;
constexpr int kWindowWidth = 1080, kWindowHeight = 630 + kMenuBand;

// The titles drawn in the menu band of a window's picture: runs of columns holding text, apart by
// more than a letter's gap.
int TitlesInBand(const std::vector<uint32_t>& pixels, int width);

// The whole window as the screen shows it, with the windows it opened over itself, 0xRRGGBB row by
// row; empty when it cannot be read.
std::vector<uint32_t> CaptureWindow(Display* display, ::Window window);

// The next main window mapped (the caller selected SubstructureNotifyMask on the root window before
// the program started) once the editor under its band has painted; 0 when none came.
::Window PaintedMainWindow(Display* display);

// The band shows File, Edit and Help.
bool ShowsItsBand(Display* display, ::Window window);

// The window's picture once it, but for the output's meter strip at the top right, has stayed
// unchanged for longer than a drawer's slide takes; nothing when it never came to rest.
std::optional<std::vector<uint32_t>> AtRest(Display* display, ::Window window);

} // namespace ProgramRig
