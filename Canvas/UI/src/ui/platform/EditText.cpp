#include "ui/platform/EditText.h"

#include "kvbase/util/Clipboard.h"
#include "ui/platform/EditBox.h"

#include <utility>

namespace UI::Native::EditText {

void Copy(Platform::Window::Handle box, const std::u16string& text, size_t from, size_t to)
{
    if (to <= from)
        return;
    Util::Clipboard::SetData(reinterpret_cast<Util::Clipboard::OwnerWindow>(box), {}, {},
                             ToString(text.substr(from, to - from)));
}

std::u16string Paste(Platform::Window::Handle box, bool keepLineBreaks)
{
    const String pasted = Util::Clipboard::GetText(reinterpret_cast<Util::Clipboard::OwnerWindow>(box),
                                                   kEditBoxPasteLimit);
    const auto* bytes = reinterpret_cast<const uint8_t*>(pasted.CStr());
    return FilterPastedText({bytes, pasted.Length()}, keepLineBreaks);
}

int64_t AnswerGetText(const std::u16string& text, uint64_t wParam, int64_t lParam)
{
    auto* to = reinterpret_cast<char16_t*>(lParam);
    if (to == nullptr || wParam == 0)
        return 0;
    const size_t count = std::min<size_t>(text.size(), wParam - 1);
    std::copy_n(text.data(), count, to);
    to[count] = 0;
    return static_cast<int64_t>(count);
}

bool EditCore::EditKey(uint32_t key, bool control, bool shift, bool keepLineBreaks)
{
    using namespace Platform::Window;
    switch (key) {
    case VK_LEFT:
        MoveTo(HasSelection() && !shift ? SelectionStart() : Previous(caret), shift);
        break;
    case VK_RIGHT:
        MoveTo(HasSelection() && !shift ? SelectionEnd() : Next(caret), shift);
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
    case 'C':
    case 'X':
    case 'V':
        if (!control)
            return false;
        if (key == 'A')
            Select(0, text.size());
        if (key == 'C' || key == 'X')
            Copy(window, text, SelectionStart(), SelectionEnd());
        if (key == 'C')
            return true;
        if (key == 'X')
            ReplaceSelection({});
        if (key == 'V') {
            const std::u16string pasted = Paste(window, keepLineBreaks);
            if (!pasted.empty())
                ReplaceSelection(pasted);
        }
        break;
    default:
        return false;
    }
    Changed();
    return true;
}

void EditCore::Char(uint64_t unit)
{
    const char16_t high = std::exchange(pendingHigh_, u'\0');
    // Control characters (Enter, Tab, Ctrl+letters) are keys here, not text.
    if (unit < 0x20 || unit == 0x7F || unit > 0xFFFF)
        return;
    const char16_t typed = static_cast<char16_t>(unit);
    if (IsSurrogateHigh(typed)) {
        pendingHigh_ = typed;
        return;
    }
    if (IsSurrogateLow(typed)) {
        if (high == 0)
            return;
        const char16_t pair[] = {high, typed};
        ReplaceSelection(std::u16string_view(pair, 2));
    } else {
        ReplaceSelection(std::u16string_view(&typed, 1));
    }
    Changed();
}

std::optional<int64_t> EditCore::CommonMessage(uint32_t message, uint64_t wParam, int64_t lParam)
{
    using namespace Platform::Window;
    WindowSystem& system = WindowSystem::Current();
    switch (message) {
    case WM_GETTEXTLENGTH:
        return static_cast<int64_t>(text.size());
    case WM_GETTEXT:
        return AnswerGetText(text, wParam, lParam);
    case EM_GETSEL:
        return AnswerGetSelection(SelectionStart(), SelectionEnd());
    case EM_SETSEL: {
        const int64_t from = static_cast<int64_t>(wParam);
        if (from < 0)
            anchor = caret;
        else
            Select(static_cast<size_t>(from), lParam < 0 ? text.size() : static_cast<size_t>(lParam));
        Changed();
        return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        focused = message == WM_SETFOCUS;
        StopDragging();
        Paint();
        return 0;
    case WM_SHOWWINDOW:
        if (wParam != 0)
            Paint();
        return 0;
    case WM_PAINT:
        Paint();
        return 0;
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_SYSCHAR:
        // Alt+Backspace stays here; the rest (Alt+F4 above all) are the window's.
        if (wParam == VK_BACK)
            return 0;
        return system.Send(system.GetParent(window), message, wParam, lParam);
    case WM_CHAR:
        Char(wParam);
        return 0;
    default:
        return std::nullopt;
    }
}

std::optional<SurfaceFill> EditCore::BeginPaint()
{
    const Platform::Window::WindowSystem& system = Platform::Window::WindowSystem::Current();
    if (!system.IsWindowVisible(window))
        return std::nullopt;
    const Platform::Window::Rect client = system.GetClientRect(window);
    const int width = client.Width();
    const int height = client.Height();
    if (width < 1 || height < 1)
        return std::nullopt;
    if (!surface || surface->Width() != width || surface->Height() != height)
        surface = std::make_unique<DIBSection>(width, height);
    if (surface->Pixels() == nullptr)
        return std::nullopt;
    return SurfaceFill {surface->Pixels(), surface->Stride(), width, height};
}

void EditCore::EndPaint() const
{
    const int width = surface->Width();
    const int height = surface->Height();
    const Platform::Window::Surface view {surface->Pixels(), width, height, surface->Stride()};
    Platform::Window::WindowSystem::Current().Present(window, view,
                                                      {Platform::Window::Rect {0, width - 1, 0, height - 1}}, {0, 0});
}

Platform::Window::Handle CreateBoxWindow(const std::shared_ptr<EditCore>& state, Platform::Window::Handle parent,
                                         const Platform::Window::Rect& rect)
{
    using namespace Platform::Window;
    WindowSystem& system = WindowSystem::Current();
    if (parent == 0 || !system.IsWindow(parent))
        return 0;
    WindowDescription description;
    description.style.child = true;
    description.parent = parent;
    description.rect = rect;
    const Handle window = system.CreateWindow(description,
                                              [state](Handle, uint32_t message, uint64_t wParam, int64_t lParam) {
                                                  // A copy keeps the state while a message destroys the window.
                                                  const std::shared_ptr<EditCore> keep = state;
                                                  return keep->Procedure(message, wParam, lParam);
                                              });
    state->window = window;
    return window;
}

} // namespace UI::Native::EditText
