#include "ui/core/InlineEdit.h"

#include "platform/fonts/Fonts.h"
#include "platform/window/WindowSystem.h"
#include "ui/core/Font.h"
#include "ui/core/Frame.h"
#include "ui/platform/EditBox.h"
#include "ui/platform/PlatformSupport.h"

#include <memory>

namespace UI::Native {

namespace {

using namespace Platform::Window;

bool IsModifierKey(int32_t key)
{
    return key == static_cast<int32_t>(VK_SHIFT) || key == static_cast<int32_t>(VK_CONTROL) ||
           key == static_cast<int32_t>(VK_MENU) || key == static_cast<int32_t>(VK_CAPITAL);
}

bool IsPress(uint32_t message)
{
    return message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_NCLBUTTONDOWN ||
           message == WM_NCRBUTTONDOWN;
}

void Capture(InlineEditRequest& request, int32_t key)
{
    const PlatformSupportFactory& platform = PlatformSupportFactory::Instance();
    request.control = platform.IsControlKeyDown();
    request.shift = platform.IsShiftKeyDown();
    request.alt = platform.IsAltKeyDown();
    request.windows = platform.IsWindowsKeyDown();
    request.key = key;
}

// Enter on the keypad (the extended bit) counts apart.
int32_t KeyOf(const Message& message)
{
    const auto key = static_cast<int32_t>(message.wParam & 0xFFFF);
    if (key == static_cast<int32_t>(VK_RETURN) && (message.lParam & kKeyExtendedBit) != 0)
        return InlineEditRequest::kKeypadEnter;
    return key;
}

std::u16string ToUtf16(const String& text)
{
    const auto wide = text.ToWide();
    return wide ? std::u16string(wide.get()) : std::u16string();
}

} // namespace

int RunInlineEditLoop(InlineEditRequest& request, Font& font, InlineEditVariant variant)
{
    WindowSystem& system = WindowSystem::Current();
    Point point = request.point;
    if (request.parent != 0 && system.IsWindow(request.parent)) {
        // The same origin the frame's screen point was made from.
        const Point origin = PlatformSupportFactory::Instance().GetClientScreenOrigin(request.parent);
        point = {point.x - origin.x, point.y - origin.y};
    }
    const int width = request.width.value_or(InlineEditRequest::kDefaultWidth);
    const int left = point.x - width / 2;
    const int top = point.y - InlineEditRequest::kVerticalOffset;
    EditBoxStyle style;
    style.alignment = request.alignment;
    const Rect rect {left, left + width - 1, top, top + InlineEditRequest::kHeight - 1};
    const NativeWindow edit = CreateEditBox(request.parent, rect, ToUtf16(request.text), style);
    if (edit == 0)
        return 1;
    system.Send(edit, WM_SETFONT, reinterpret_cast<uint64_t>(&font), 0);
    system.Send(edit, EM_SETSEL, 0, -1);
    system.ShowWindow(edit, true, false);
    system.SetFocus(edit);

    const bool capture = request.keyCapture;
    bool accepted = true;
    // A system key that ended a text edit, still queued.
    bool leftSystemKey = false;
    // The key press that ended the loop, taken from the queue.
    std::optional<Message> ending;
    while (system.GetFocus() == edit) {
        Message message;
        if (!system.Peek(message, false)) {
            const Handle parent = system.GetParent(request.parent);
            const Handle grandparent = parent != 0 ? system.GetParent(parent) : 0;
            if (grandparent != 0)
                system.Send(grandparent, WM_ENTERIDLE, 0, static_cast<int64_t>(grandparent));
            // Nothing can ever come (a headless queue run dry): as good as quitting.
            if (!system.Peek(message, false) && !system.Wait()) {
                accepted = false;
                break;
            }
        } else {
            if (IsPress(message.message) && message.window != edit) {
                accepted = !capture;
                break;
            }
            if (message.message == WM_QUIT || message.message == WM_CANCELMODE) {
                accepted = false;
                break;
            }
            if (message.message == WM_SYSKEYDOWN) {
                if (capture && !IsModifierKey(KeyOf(message))) {
                    Capture(request, KeyOf(message));
                    break;
                }
                if (!capture && message.wParam != VK_BACK) {
                    accepted = variant == InlineEditVariant::Platform;
                    leftSystemKey = true;
                    break;
                }
            }
            Message removed;
            if (!system.Peek(removed, true))
                continue;
            if (removed.message == WM_QUIT) {
                // Came in between the two looks: it goes back for the caller's loop.
                system.PostQuit(static_cast<int>(removed.wParam));
                accepted = false;
                break;
            }
            if (removed.message == WM_KEYDOWN && removed.window == edit) {
                const int32_t key = KeyOf(removed);
                if (capture && !IsModifierKey(key)) {
                    Capture(request, key);
                    ending = removed;
                    break;
                }
                if (!capture && (key == static_cast<int32_t>(VK_RETURN) || key == InlineEditRequest::kKeypadEnter ||
                                 key == static_cast<int32_t>(VK_TAB) || key == static_cast<int32_t>(VK_ESCAPE))) {
                    accepted = key != static_cast<int32_t>(VK_ESCAPE);
                    request.endingKey = key;
                    ending = removed;
                    break;
                }
            }
            system.Dispatch(removed);
        }
        // Focus taken elsewhere ends the loop: a text edit as accepted, a key capture cancelled.
        if (capture && system.GetFocus() != edit)
            accepted = false;
    }

    if (variant == InlineEditVariant::Platform) {
        system.ShowWindow(edit, false, false);
        if (ending)
            system.Dispatch(*ending);
        // A press stays for the caller's loop too: the click it begins must find the typed text
        // already stored by the caller, or a Send clicked straight from the field loses it.
        for (int i = 0; i < InlineEditRequest::kMessagesAfter; ++i) {
            Message message;
            if (!system.Peek(message, false) || IsPress(message.message) || message.message == WM_QUIT)
                break;
            system.Peek(message, true);
            system.Dispatch(message);
        }
    } else if (leftSystemKey) {
        // The edit hands system keys to its parent; once it is gone the key would be lost.
        Message message;
        if (system.Peek(message, true))
            system.Dispatch(message);
    }
    if (accepted)
        request.text = ReadEditText(edit);
    system.DestroyWindow(edit);
    return accepted ? 0 : 1;
}

String ReadEditText(NativeWindow edit)
{
    WindowSystem& system = WindowSystem::Current();
    const int64_t length = system.Send(edit, WM_GETTEXTLENGTH, 0, 0);
    if (length <= 0 || length > InlineEditRequest::kMaximumTextLength)
        return String();
    std::u16string buffer(static_cast<size_t>(length) + 1, u'\0');
    const int64_t copied = system.Send(edit, WM_GETTEXT, static_cast<uint64_t>(length) + 1,
                                       reinterpret_cast<int64_t>(buffer.data()));
    if (copied <= 0)
        return String();
    buffer.resize(static_cast<size_t>(copied));
    return String::FromWide(buffer.c_str());
}

std::unique_ptr<Font> CreateInlineEditFont(Canvas* canvas)
{
    if (!Platform::Fonts::FindFace(InlineEditRequest::kFaceName, false, false))
        return nullptr;
    FontDescription description(InlineEditRequest::kFaceName, static_cast<float>(InlineEditRequest::kFontHeight), 1);
    description.systemRenderer = 1;
    return std::make_unique<Font>(canvas, description);
}

bool EditFrameText(Frame& frame, const Point& point, String& text, std::optional<int32_t> width,
                   std::vector<uint8_t> refusedCharacters, uint8_t extraFlag, int alignment, InlineEditVariant variant,
                   std::optional<int32_t>* endingKey)
{
    if (endingKey != nullptr)
        endingKey->reset();
    if (frame.GetCaptureWindow() != nullptr)
        frame.ReleaseCapture();
    InlineEditRequest request;
    request.parent = frame.GetNativeWindow();
    const Point origin = frame.GetScreenOrigin();
    request.point = {origin.x + point.x, origin.y + point.y};
    request.width = width;
    request.text = text;
    request.refusedCharacters = std::move(refusedCharacters);
    request.extraFlag = extraFlag;
    request.alignment = alignment;
    const std::unique_ptr<Font> font = CreateInlineEditFont(frame.GetCanvas());
    if (!font)
        return false;
    const int result = RunInlineEditLoop(request, *font, variant);
    if (endingKey != nullptr)
        *endingKey = request.endingKey;
    if (result != 0)
        return false;
    text = request.text;
    return true;
}

bool PlatformSupport::RunInlineTextEdit(Frame& frame, const Point& point, String& text, std::optional<int32_t> width,
                                        const std::vector<uint8_t>& refusedCharacters, uint8_t extraFlag, int alignment,
                                        std::optional<int32_t>* endingKey)
{
    return EditFrameText(frame, point, text, width, refusedCharacters, extraFlag, alignment,
                         InlineEditVariant::Platform, endingKey);
}

bool PlatformSupport::RunInlineKeyCapture(Frame& frame, const Point& point, std::optional<bool>& control,
                                          std::optional<bool>& shift, std::optional<bool>& alt,
                                          std::optional<bool>& windows, std::optional<int32_t>& key,
                                          std::optional<int32_t> width, int alignment)
{
    if (frame.GetCaptureWindow() != nullptr)
        frame.ReleaseCapture();
    InlineEditRequest request;
    request.keyCapture = true;
    request.parent = frame.GetNativeWindow();
    const Point origin = frame.GetScreenOrigin();
    request.point = {origin.x + point.x, origin.y + point.y};
    request.width = width;
    request.alignment = alignment;
    const std::unique_ptr<Font> font = CreateInlineEditFont(frame.GetCanvas());
    if (!font || RunInlineEditLoop(request, *font) != 0)
        return false;
    control = request.control;
    shift = request.shift;
    alt = request.alt;
    windows = request.windows;
    key = request.key;
    return true;
}

} // namespace UI::Native
