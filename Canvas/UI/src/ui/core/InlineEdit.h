#pragma once

#include "kvbase/util/text/String.h"
#include "ui/core/Font.h"
#include "ui/core/Geometry.h"
#include "ui/core/PlatformSupportFactory.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace UI::Native {

// One inline edit or key capture, on the caller's stack.
struct InlineEditRequest {
    bool keyCapture = false;
    NativeWindow parent = 0;
    // Screen point: the edit is centred on x, and y lies kVerticalOffset below its top.
    Point point;
    std::optional<int32_t> width;
    // In: the initial text; out: the typed text when accepted.
    String text;
    // Carried for the caller; this platform's edit does not filter by them.
    std::vector<uint8_t> refusedCharacters;
    uint8_t extraFlag = 0;
    // 0 left, 1 centre, anything else right.
    int alignment = 1;
    // Key capture: what was held and pressed.
    std::optional<bool> control;
    std::optional<bool> shift;
    std::optional<bool> alt;
    std::optional<bool> windows;
    std::optional<int32_t> key;
    // Text edit: the key that ended it (Return, the keypad's Enter, Tab, Escape), none otherwise.
    std::optional<int32_t> endingKey;

    static constexpr int kHeight = 18;
    static constexpr int kVerticalOffset = 9;
    static constexpr int kDefaultWidth = 29;
    static constexpr int kFontHeight = 12;
    static constexpr const char* kFaceName = "MS Shell Dlg";
    // The keypad's Enter, told apart from the main one.
    static constexpr int32_t kKeypadEnter = 0x1000;
    // Messages dispatched after the edit ends, before the caller's loop has them.
    static constexpr int kMessagesAfter = 10;
    static constexpr int kMaximumTextLength = 100000;
};

// How a loop ends on a system key in text mode: this platform layer's loop accepts, the
// controls' older variant cancels and keeps the ending key to itself.
enum class InlineEditVariant { Platform, Controls };

// Shows the edit box and runs the modal loop until it ends: 0 accepted (the request's text or
// key fields then hold the result), 1 cancelled or the edit could not be made.
int RunInlineEditLoop(InlineEditRequest& request, Font& font, InlineEditVariant variant = InlineEditVariant::Platform);

// A text edit over the frame: its capture released, the point made a screen point, the font
// made; true when accepted, text then replaced by what was typed. The key that ended it goes to
// endingKey when one is given. The edit box is the platform floor's: this runs the edit that floor
// installs, so that the rooms that may not call the platform (controls and those over it) reach it.
bool RunFrameTextEdit(Frame& frame, const Point& point, String& text, std::optional<int32_t> width,
                      std::vector<uint8_t> refusedCharacters, uint8_t extraFlag, int alignment,
                      InlineEditVariant variant, std::optional<int32_t>* endingKey = nullptr);

// What RunFrameTextEdit runs. The platform floor installs it as the toolkit loads, before any use;
// an edit that was never installed ends the process, as the platform support does.
using FrameTextEdit = bool (*)(Frame& frame, const Point& point, String& text, std::optional<int32_t> width,
                               std::vector<uint8_t> refusedCharacters, uint8_t extraFlag, int alignment,
                               InlineEditVariant variant, std::optional<int32_t>* endingKey);
void InstallFrameTextEdit(FrameTextEdit edit);

// The edit's text; empty when it is longer than kMaximumTextLength or cannot be read.
String ReadEditText(NativeWindow edit);

// The 12-pixel dialog font the edit boxes draw with; null when it cannot be made.
std::unique_ptr<Font> CreateInlineEditFont(Canvas* canvas);

} // namespace UI::Native
