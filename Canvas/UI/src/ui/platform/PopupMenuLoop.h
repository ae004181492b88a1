#pragma once

#include "ui/core/Geometry.h"
#include "ui/core/PlatformSupportFactory.h"

#include <cstdint>

namespace UI::Native {

class PopupMenuNative;

// How the popup is drawn and laid out.
struct PopupMenuLook {
    static constexpr int kItemHeight = 20;
    static constexpr int kSeparatorHeight = 7;
    static constexpr int kTextLeft = 22;    // room for the check mark
    static constexpr int kShortcutGap = 24; // between the text and its shortcut
    static constexpr int kRightMargin = 22; // room for the submenu arrow
    static constexpr int kMinimumWidth = 80;
    static constexpr uint32_t kBackground = 0xFFF2F2F2;
    static constexpr uint32_t kBorder = 0xFF808080;
    static constexpr uint32_t kText = 0xFF000000;
    static constexpr uint32_t kGrayedText = 0xFF8C8C8C;
    static constexpr uint32_t kHighlight = 0xFF3A78D6;
    static constexpr uint32_t kHighlightedText = 0xFFFFFFFF;
    static constexpr uint32_t kSeparator = 0xFFC8C8C8;
};

// A menu label as it is drawn: "&" marks the next character as the item's key and is not shown;
// "&&" shows one "&".
String MenuLabelText(const String& label);

// A popup opened from a menu bar's band: from the keyboard its first item is lit at once; Left on
// the top level, or Right where no submenu opens, ends the loop with nothing chosen and the
// step (-1 or +1) towards the neighbouring title, for the band to open that one. Escape on the
// top level is told apart from a dismissal by the mouse: the band keeps its title lit.
struct PopupMenuBandStep {
    bool fromKeyboard = false;
    int step = 0;
    bool escaped = false;
};

// Shows the popup in a pop-up window of the window system at the screen point (flipped to stay
// in the work area), owned by the window, and runs a loop until the user chooses or dismisses
// it. The arrows move and open or close submenus, Enter or Space chooses, Escape closes one
// level; either button released on an item chooses it, a press outside every level dismisses
// the menu. Other messages are dispatched as they come. The chosen item's number, 0 for none.
uint32_t RunPopupMenuLoop(const PopupMenuNative& menu, NativeWindow owner, const Point& screen,
                          PopupMenuBandStep* band = nullptr);

} // namespace UI::Native
