#pragma once

#include <cstdint>

namespace UI {

// The redraw-flash developer aid: repainted areas are filled with a random red so that
// needless drawing shows. Process-wide settings, set by the plug-in's diagnostic request and
// the console's "hotdraw" command. UI thread only.
namespace RedrawFlash {

// 0 off, 1 while Caps Lock is toggled on, 2 while the pointer lies in the screen's top-left
// 20 x 20 pixels, 3 always.
enum Mode { kOff = 0, kCapsLock = 1, kCursorCorner = 2, kAlways = 3 };

void SetMode(int mode);
int GetMode();
// Flash only what text drawing covered; otherwise the frame flashes whole dirty rectangles.
void SetTextOnly(bool textOnly);
bool IsTextOnly();
// Called after each text drawing with (context, 0, the text's length in bytes).
using TextDrawHook = void (*)(void* context, int, unsigned length);
void SetTextDrawHook(TextDrawHook hook, void* context);
void CallTextDrawHook(unsigned length);

// Whether the mode's condition holds now.
bool IsActive(int mode);
// 0xFF000000 + (50 + n) << 16 with n in 0-204, from a generator seeded from the time once.
uint32_t NextColor();

// The text-only flag reads false while one lives, then comes back.
class TextOnlyOff {
public:
    TextOnlyOff();
    ~TextOnlyOff();
    TextOnlyOff(const TextOnlyOff&) = delete;
    TextOnlyOff& operator=(const TextOnlyOff&) = delete;

private:
    bool saved_;
};

} // namespace RedrawFlash

} // namespace UI
