#include "ui/platform/HostWindowNative.h"

#include "kvbase/util/threads/CriticalSection.h"
#include "platform/window/WindowSystem.h"
#include "ui/core/Accessible.h"
#include "ui/core/Canvas.h"
#include "ui/core/DIBSection.h"
#include "ui/core/Font.h"
#include "ui/core/Frame.h"
#include "ui/core/InlineEdit.h"
#include "ui/core/PresentDrawContext.h"
#include "ui/core/RegisteredMessages.h"
#include "ui/core/TestAutomation.h"
#include "ui/core/UICodeToken.h"
#include "ui/core/Window.h"
#include "ui/platform/KeyboardMessageHandler.h"
#include "ui/platform/MenuNative.h"
#include "ui/platform/PlatformSupportFactoryNative.h"
#include "ui/platform/PopupMenuLoop.h"
#include "ui/platform/SimpleTimer.h"

#include <algorithm>
#include <optional>

namespace UI::Native {

using namespace Platform::Window;

namespace {
constexpr uint32_t kF10 = VK_F1 + 9;
} // namespace

namespace {

// Set when the toolkit took a Tab key press, so the Tab character that follows reaches nobody.
// Shared by all host windows.
bool swallowTab = false;

constexpr int kKeypadEnter = 0x1000;
constexpr uint32_t kUpdateRepostMs = 3000;

// What is left to do for a message nobody handled: a close destroys the window, a caption
// change is kept.
int64_t DefaultWindowProc(Handle window, uint32_t message, uint64_t wParam)
{
    if (message == WM_CLOSE)
        WindowSystem::Current().DestroyWindow(window);
    if (message == WM_NCACTIVATE) {
        WindowSystem::Current().SetCaptionActive(window, wParam != 0);
        return 1;
    }
    return 0;
}

// A WM_NCACTIVATE that one host window sends the others of its canvas.
constexpr int64_t kCaptionFromCanvas = -1;

bool HoldsDropDownList(const Window* window)
{
    if (window == nullptr)
        return false;
    if (window->IsDropDownList())
        return true;
    return std::any_of(window->GetChildren().begin(), window->GetChildren().end(), HoldsDropDownList);
}

// A combo box's list: its host window is a pop-up whose frame shows the list, as its root
// window or inside one of its top-level windows (the list's scroll view).
bool ShowsDropDownList(const Frame* frame)
{
    if (frame == nullptr || frame->GetHostWindow() == nullptr || !frame->GetHostWindow()->GetStyle().popup)
        return false;
    if (frame->GetRootWindow() != nullptr && frame->GetRootWindow()->IsDropDownList())
        return true;
    const std::vector<Window*>& top = frame->GetTopLevelWindows();
    return std::any_of(top.begin(), top.end(), HoldsDropDownList);
}

Style ToWindowStyle(const HostWindowStyle& style, bool child)
{
    Style result;
    result.popup = style.popup;
    result.tool = style.popup || style.toolWindow;
    result.resizable = !style.popup && style.resizable;
    result.minBox = !style.popup && style.minimizeBox;
    result.maxBox = !style.popup && style.resizable && style.maximizeBox;
    result.topmost = style.topmost;
    result.palette = !style.popup && style.palette;
    result.child = child;
    return result;
}

Rect FromWindowRect(const Platform::Window::Rect& rect)
{
    return {rect.left, rect.right, rect.top, rect.bottom};
}

std::u16string ToUtf16(const String& text)
{
    const auto wide = text.ToWide();
    return wide ? std::u16string(wide.get()) : std::u16string();
}

} // namespace

struct HostWindowNative::Dispatch {
    // Null once the host window is gone; compared, never called through, after a handler ran.
    HostWindowNative* host = nullptr;
    int depth = 0;
    // What a host window deleted inside its own procedure leaves for the outermost message.
    std::unique_ptr<Frame> frame;
    std::unique_ptr<PresentDrawContext> drawContext;

    void ReleaseLeftovers()
    {
        if (frame) {
            delete frame->GetRootWindow();
            frame.reset();
        }
        drawContext.reset();
    }
};

namespace {

// Every message of a host window: the token's lock and a UI-code scope around it.
int64_t HostWindowProc(const std::shared_ptr<HostWindowNative::Dispatch>& dispatch, Handle window, uint32_t message,
                       uint64_t wParam, int64_t lParam)
{
    HostWindowNative* host = dispatch->host;
    if (host == nullptr)
        return DefaultWindowProc(window, message, wParam);
    const std::shared_ptr<CanvasUICodeToken> token = host->GetCodeToken();
    int64_t result = 0;
    {
        const Atomic::ScopedLock lock(token ? token->GetLock() : nullptr);
        const UICodeScope scope(token);
        ++dispatch->depth;
        Frame* frame = host->GetFrame();
        if (frame == nullptr || frame->IsDestroying())
            result = DefaultWindowProc(window, message, wParam);
        else
            result = host->WindowProc(message, wParam, lParam);
        if (--dispatch->depth == 0)
            dispatch->ReleaseLeftovers();
    }
    return result;
}

} // namespace

HostWindowNative::HostWindowNative(Canvas* canvas, const String& name, std::unique_ptr<Frame> frame,
                                   std::shared_ptr<Util::ConfigFile> settings)
    : HostWindowBase(canvas, name, std::move(frame), std::move(settings)), dispatch_(std::make_shared<Dispatch>())
{
    dispatch_->host = this;
}

HostWindowNative::~HostWindowNative()
{
    DestroyNativeWindow(true);
    dispatch_->host = nullptr;
    if (dispatch_->depth > 0) {
        // Deleted from inside its own procedure: the frame may be dispatching right now.
        if (frame_)
            frame_->SetHostWindow(nullptr);
        dispatch_->frame = std::move(frame_);
        dispatch_->drawContext = std::move(drawContext_);
    }
}

void HostWindowNative::Close()
{
    if (native_ != 0)
        DestroyNativeWindow(true);
}

void HostWindowNative::RequestClose()
{
    if (native_ == 0 || closePosted_)
        return;
    closePosted_ = true;
    WindowSystem::Current().Post(native_, WM_CLOSE, 0, 0);
}

void HostWindowNative::RequestUpdate()
{
    if (native_ == 0)
        return;
    WindowSystem& system = WindowSystem::Current();
    const uint32_t now = system.TickCount();
    if (updatePending_ && updatePostedAt_ + kUpdateRepostMs > now)
        return;
    updatePostedAt_ = now;
    updatePending_ = true;
    system.Post(native_, Messages::CanvasUpdate(), 0, 0);
}

String HostWindowNative::GetTitle() const
{
    if (native_ == 0)
        return String();
    std::u16string title = WindowSystem::Current().GetTitle(native_);
    if (title.size() > 1022)
        title.resize(1022);
    return String::FromWide(title.c_str());
}

void HostWindowNative::SetTitle(const String& title, bool modified)
{
    title_ = title;
    if (native_ != 0)
        WindowSystem::Current().SetTitle(native_, ToUtf16(modified ? title + "*" : title));
}

void HostWindowNative::SetResizable(bool resizable, bool force)
{
    if (resizable == style_.resizable && !force)
        return;
    style_.resizable = resizable;
    // The window layer fixes a window's decorations when it is made; the limits follow.
    if (native_ != 0 && !style_.popup) {
        SizeLimitsChanged();
        UpdateClientRect();
    }
}

void HostWindowNative::SetTopmost(bool topmost, bool force)
{
    if (topmost == style_.topmost && !force)
        return;
    style_.topmost = topmost;
    if (native_ != 0)
        WindowSystem::Current().SetTopmost(native_, topmost);
}

std::optional<double> HostWindowNative::GetRefreshRate() const
{
    return drawContext_ ? drawContext_->GetRefreshRate() : std::nullopt;
}

void HostWindowNative::SetWindowRect(int x, int y, int width, int height)
{
    const std::shared_ptr<Dispatch> keep = dispatch_;
    if (native_ == 0 || width <= 0 || height <= 0)
        return;
    if (windowRect_.left == x && windowRect_.right + 1 == x + width && windowRect_.top == y &&
        windowRect_.bottom + 1 == y + height)
        return;
    windowRect_ = {x, x + width - 1, y, y + height - 1};
    // A window of fixed size keeps its size hints equal to its size: with the old ones, a window
    // manager would hold the window at the size it had.
    if (!style_.popup && !style_.resizable)
        WindowSystem::Current().SetSizeLimits(native_, width, height, width, height);
    // A child's rectangle is in its parent's client coordinates, as the window layer takes it.
    WindowSystem::Current().SetClientRect(native_, {x, x + width - 1, y, y + height - 1});
    if (keep->host == this)
        UpdateClientRect();
}

Rect HostWindowNative::GetOuterRect() const
{
    if (native_ == 0)
        return {0, -1, 0, -1};
    WindowSystem& system = WindowSystem::Current();
    Handle top = native_;
    while (system.GetParent(top) != 0)
        top = system.GetParent(top);
    return FromWindowRect(system.GetClientRect(top));
}

HostWindow::FrameExtents HostWindowNative::GetFrameExtents() const
{
    if (native_ == 0)
        return {};
    WindowSystem& system = WindowSystem::Current();
    Handle top = native_;
    while (system.GetParent(top) != 0)
        top = system.GetParent(top);
    const Platform::Window::FrameExtents extents = system.GetFrameExtents(top);
    return {extents.left, extents.right, extents.top, extents.bottom};
}

bool HostWindowNative::HasWindowManager() const
{
    return WindowSystem::Current().HasWindowManager();
}

Rect HostWindowNative::GetNormalRect() const
{
    return native_ == 0 ? Rect {0, -1, 0, -1} : windowRect_;
}

Point HostWindowNative::GetClientScreenOrigin() const
{
    if (native_ == 0)
        return {};
    const Platform::Window::Rect client = WindowSystem::Current().GetClientRect(native_);
    return {client.left, client.top};
}

Point HostWindowNative::GetTopLevelClientOrigin() const
{
    if (native_ == 0)
        return {};
    WindowSystem& system = WindowSystem::Current();
    Handle window = native_;
    while (system.GetParent(window) != 0 && system.GetParent(window) != window)
        window = system.GetParent(window);
    const Platform::Window::Rect client = system.GetClientRect(window);
    return {client.left, client.top};
}

void HostWindowNative::SetMaximized(bool maximized)
{
    if (native_ == 0 || maximized == maximized_)
        return;
    maximized_ = maximized;
    // A hidden window carries the state until Show maps it.
    if (visible_)
        WindowSystem::Current().SetMaximized(native_, maximized);
}

void HostWindowNative::Minimize()
{
    if (native_ != 0)
        WindowSystem::Current().Minimize(native_);
}

void HostWindowNative::Restore()
{
    if (native_ == 0)
        return;
    WindowSystem& system = WindowSystem::Current();
    system.SetMaximized(native_, maximized_);
    // Mapping an iconified window brings it back; then it comes to the front with the keys.
    system.ShowWindow(native_, true, true);
    system.Raise(native_, true);
}

void HostWindowNative::Show(bool activate)
{
    if (native_ == 0 || visible_)
        return;
    visible_ = true;
    if (maximized_)
        WindowSystem::Current().SetMaximized(native_, true);
    WindowSystem::Current().ShowWindow(native_, true, activate);
    TestAutomation::RecordWindowEvent("Show", title_, name_);
}

void HostWindowNative::Hide()
{
    if (!visible_)
        return;
    visible_ = false;
    if (native_ != 0)
        WindowSystem::Current().ShowWindow(native_, false, false);
    TestAutomation::RecordWindowEvent("Hide", title_, name_);
}

void HostWindowNative::BringToFront(bool show, bool activate)
{
    if (native_ == 0)
        return;
    if (show)
        Show(activate);
    // Also when it was shown already: a window asked for again comes to the front.
    WindowSystem::Current().Raise(native_, activate);
}

void HostWindowNative::SendToBack(bool show, bool activate)
{
    if (native_ == 0)
        return;
    if (show)
        Show(activate);
    WindowSystem::Current().Lower(native_);
}

bool HostWindowNative::IsActive() const
{
    if (native_ == 0)
        return false;
    WindowSystem& system = WindowSystem::Current();
    const Handle active = system.GetActiveWindow();
    if (active == 0)
        return false;
    for (Handle window = native_; window != 0; window = system.GetParent(window))
        if (window == active)
            return true;
    return false;
}

void HostWindowNative::CreateNativeWindow(NativeWindow owner, NativeWindow parent, const String& title)
{
    if (!frame_)
        return;
    title_ = title;
    WindowSystem& system = WindowSystem::Current();
    WindowDescription description;
    description.style = ToWindowStyle(style_, parent != 0);
    description.owner = parent != 0 ? 0 : owner;
    description.parent = parent;
    description.rect = {windowRect_.left, windowRect_.right, windowRect_.top, windowRect_.bottom};
    description.title = ToUtf16(title);
    std::shared_ptr<Dispatch> dispatch = dispatch_;
    native_ = system.CreateWindow(description,
                                  [dispatch](Handle window, uint32_t message, uint64_t wParam, int64_t lParam) {
                                      return HostWindowProc(dispatch, window, message, wParam, lParam);
                                  });
    created_ = native_ != 0;
    if (created_ && parent != 0)
        system.ShowWindow(native_, true, false);
    if (created_)
        SizeLimitsChanged();
    drawContext_ = std::make_unique<PresentDrawContext>(name_);
    // A present the window layer refused would lose those rectangles: draw them again.
    drawContext_->SetPresentFailedHandler([this](const std::vector<Rect>& rects) {
        if (frame_ && native_ != 0)
            for (const Rect& rect : rects)
                frame_->Invalidate(rect, true);
    });
}

void HostWindowNative::SetTakesOutsidePresses(bool on)
{
    WindowSystem& system = WindowSystem::Current();
    if (on && native_ != 0)
        takesOutsidePresses_ = system.SetCapture(native_);
    else if (!on && takesOutsidePresses_) {
        takesOutsidePresses_ = false;
        if (native_ != 0 && system.GetCapture() == native_)
            system.ReleaseCapture();
    }
}

void HostWindowNative::DestroyNativeWindow(bool destroy)
{
    if (native_ == 0)
        return;
    SetTakesOutsidePresses(false);
    SaveGeometryAndDetach();
    if (created_ && destroy) {
        const Handle window = native_;
        native_ = 0;
        created_ = false;
        // The procedure must not reach this object while the window goes.
        const std::shared_ptr<Dispatch> dispatch = dispatch_;
        HostWindowNative* const self = dispatch->host;
        dispatch->host = nullptr;
        WindowSystem::Current().DestroyWindow(window);
        dispatch->host = self;
        TestAutomation::RecordWindowEvent("Destroy", title_, name_);
    }
}

void HostWindowNative::UpdateWindowRect()
{
    if (native_ == 0)
        return;
    WindowSystem& system = WindowSystem::Current();
    Platform::Window::Rect rect = system.GetClientRect(native_);
    if (const Handle parent = system.GetParent(native_); parent != 0) {
        const Platform::Window::Rect origin = system.GetClientRect(parent);
        rect = {rect.left - origin.left, rect.right - origin.left, rect.top - origin.top, rect.bottom - origin.top};
    }
    const Rect now = FromWindowRect(rect);
    if (now != windowRect_) {
        windowRect_ = now;
        UpdateClientRect();
    }
}

void HostWindowNative::UpdateClientRect()
{
    if (native_ == 0)
        return;
    const Platform::Window::Rect client = WindowSystem::Current().GetClientRect(native_);
    // The frame sits below the menu bar's band.
    const int band = HasMenuBar() ? kMenuBandHeight : 0;
    const int height = std::max(client.Height() - band, 0);
    clientRect_ = {0, client.Width() - 1, 0, height - 1};
    if (frame_ && frame_->GetDeviceOffset() != Point {0, band}) {
        frame_->SetDeviceOffset({0, band});
        frame_->Invalidate(frame_->GetFrameRect(), true);
    }
    if (frame_ && (frame_->GetWidth() != client.Width() || frame_->GetHeight() != height))
        frame_->SetFrameRect({0, client.Width() - 1, 0, height - 1});
    PaintMenuBand();
}

std::vector<std::pair<int, int>> HostWindowNative::MenuBandTitleSpans()
{
    std::vector<std::pair<int, int>> spans;
    const auto* bar = dynamic_cast<const MenuNative*>(menuBar_.get());
    if (bar == nullptr)
        return spans;
    if (!bandFont_)
        bandFont_ = CreateInlineEditFont(canvas_);
    int x = 0;
    for (const MenuNative::Title& title : bar->GetTitles()) {
        const int width = kMenuBandPadding * 2 + (bandFont_ ? bandFont_->GetStringWidth(MenuLabelText(title.text)) : 0);
        spans.emplace_back(x, x + width - 1);
        x += width;
    }
    return spans;
}

void HostWindowNative::PaintMenuBand()
{
    const auto* bar = dynamic_cast<const MenuNative*>(menuBar_.get());
    if (bar == nullptr || native_ == 0)
        return;
    WindowSystem& system = WindowSystem::Current();
    const int width = system.GetClientRect(native_).Width();
    if (width < 1)
        return;
    if (!band_ || band_->Width() != width)
        band_ = std::make_unique<DIBSection>(width, kMenuBandHeight);
    uint32_t* pixels = band_->Pixels();
    if (pixels == nullptr)
        return;
    const int stride = band_->Stride();
    const std::vector<std::pair<int, int>> spans = MenuBandTitleSpans();
    for (int y = 0; y < kMenuBandHeight; ++y)
        for (int x = 0; x < width; ++x)
            pixels[static_cast<size_t>(y) * stride + x] = y == kMenuBandHeight - 1 ? kMenuBandLine
                                                                                   : kMenuBandBackground;
    for (size_t i = 0; i < spans.size(); ++i) {
        if (static_cast<int>(i) == openTitle_) {
            for (int y = 0; y < kMenuBandHeight - 1; ++y)
                for (int x = spans[i].first; x <= std::min(spans[i].second, width - 1); ++x)
                    pixels[static_cast<size_t>(y) * stride + x] = PopupMenuLook::kHighlight;
        }
        if (bandFont_) {
            const uint32_t color = static_cast<int>(i) == openTitle_ ? PopupMenuLook::kHighlightedText
                                                                     : PopupMenuLook::kText;
            bandFont_->DrawText({spans[i].first + kMenuBandPadding, (kMenuBandHeight - bandFont_->GetLineHeight()) / 2},
                                MenuLabelText(bar->GetTitles()[i].text), color, 255,
                                {0, width - 1, 0, kMenuBandHeight - 1}, *band_, 0, 0, Rect());
        }
    }
    const Surface view {pixels, width, kMenuBandHeight, stride};
    system.Present(native_, view, {Platform::Window::Rect {0, width - 1, 0, kMenuBandHeight - 1}}, {0, 0});
}

bool HostWindowNative::OnMenuBandMouse(uint32_t message, const Point& point)
{
    if (message != WM_LBUTTONDOWN && message != WM_LBUTTONDBLCLK)
        return true;
    const auto* bar = dynamic_cast<const MenuNative*>(menuBar_.get());
    const std::vector<std::pair<int, int>> spans = MenuBandTitleSpans();
    for (size_t i = 0; i < spans.size(); ++i) {
        if (point.x < spans[i].first || point.x > spans[i].second || bar->GetTitles()[i].popup == nullptr)
            continue;
        RunMenuBand(static_cast<int>(i), true, false);
        return true;
    }
    return true;
}

bool HostWindowNative::EntersMenuBand(int type, int key, unsigned modifiers) const
{
    if (!HasMenuBar() || NextMenuBandTitle(-1, 1) < 0)
        return false;
    if (type == 0 && key == static_cast<int>(kF10) && (modifiers & (8u | 16u)) == 0)
        return true;
    return type == 1 && key == static_cast<int>(VK_MENU) && altAlone_;
}

int HostWindowNative::NextMenuBandTitle(int title, int step) const
{
    const auto* bar = dynamic_cast<const MenuNative*>(menuBar_.get());
    if (bar == nullptr)
        return -1;
    const int count = static_cast<int>(bar->GetTitles().size());
    int index = title;
    for (int tries = 0; tries < count; ++tries) {
        index = index < 0 ? (step > 0 ? 0 : count - 1) : (index + step + count) % count;
        if (bar->GetTitles()[static_cast<size_t>(index)].popup != nullptr)
            return index;
    }
    return -1;
}

void HostWindowNative::RunMenuBand(int title, bool open, bool fromKeyboard)
{
    const std::shared_ptr<Dispatch> keep = dispatch_;
    WindowSystem& system = WindowSystem::Current();
    altAlone_ = false;
    openTitle_ = title;
    PaintMenuBand();
    uint32_t command = 0;
    bool done = false;
    while (!done) {
        if (open) {
            const auto* bar = dynamic_cast<const MenuNative*>(menuBar_.get());
            const std::vector<std::pair<int, int>> spans = MenuBandTitleSpans();
            const Platform::Window::Rect client = system.GetClientRect(native_);
            PopupMenuBandStep band;
            band.fromKeyboard = fromKeyboard;
            // The bar numbered its popups already; the command takes the bar's path, as a shortcut's does.
            command = RunPopupMenuLoop(
                *bar->GetTitles()[static_cast<size_t>(openTitle_)].popup, native_,
                {client.left + spans[static_cast<size_t>(openTitle_)].first, client.top + kMenuBandHeight}, &band);
            if (keep->host != this)
                return;
            if (command != 0 || (band.step == 0 && !band.escaped))
                break;
            if (band.step != 0) {
                // The next popup opens as from the keyboard, whichever way the first one did.
                openTitle_ = NextMenuBandTitle(openTitle_, band.step);
                fromKeyboard = true;
            } else {
                open = false;
            }
            PaintMenuBand();
            continue;
        }
        Message message;
        if (!system.Peek(message, true)) {
            if (!system.Wait())
                break;
            continue;
        }
        switch (message.message) {
        case WM_QUIT:
            system.PostQuit(static_cast<int>(message.wParam)); // for the caller's loop
            done = true;
            break;
        case WM_CANCELMODE:
            done = true;
            break;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
            switch (message.wParam) {
            case VK_LEFT:
            case VK_RIGHT:
                openTitle_ = NextMenuBandTitle(openTitle_, message.wParam == VK_RIGHT ? 1 : -1);
                PaintMenuBand();
                break;
            case VK_DOWN:
            case VK_UP:
            case VK_RETURN:
            case VK_SPACE:
                open = true;
                fromKeyboard = true;
                break;
            case VK_ESCAPE:
            case kF10:
            case VK_MENU:
                done = true;
                break;
            default:
                break; // the band has the keyboard while it is lit
            }
            break;
        case WM_KEYUP:
        case WM_SYSKEYUP:
        case WM_CHAR:
        case WM_SYSCHAR:
            break;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONDBLCLK:
            // The press ends the band and then goes where it was made (a title opens its popup).
            openTitle_ = -1;
            PaintMenuBand();
            system.Dispatch(message);
            return;
        default:
            system.Dispatch(message);
            if (keep->host != this)
                return;
            break;
        }
    }
    openTitle_ = -1;
    PaintMenuBand();
    if (command != 0)
        system.Send(native_, WM_COMMAND, MakeWParam(command, 0), 0);
}

void HostWindowNative::SizeLimitsChanged()
{
    if (native_ == 0)
        return;
    const bool fixed = !style_.popup && !style_.resizable;
    // The window manager sees the band too.
    const int band = HasMenuBar() ? kMenuBandHeight : 0;
    const auto withBand = [band](int height) { return height > 0 ? height + band : 0; };
    const int width = clientRect_.Width() > 0 ? clientRect_.Width() : windowRect_.Width();
    const int height = clientRect_.Height() > 0 ? clientRect_.Height() + band : windowRect_.Height();
    WindowSystem::Current().SetSizeLimits(
        native_, fixed ? width : minClientWidth.value_or(0), fixed ? height : withBand(minClientHeight.value_or(0)),
        fixed ? width : maxClientWidth.value_or(0), fixed ? height : withBand(maxClientHeight.value_or(0)));
}

int64_t HostWindowNative::WindowProc(uint32_t message, uint64_t wParam, int64_t lParam)
{
    const std::shared_ptr<Dispatch> keep = dispatch_;
    switch (message) {
    case WM_COMMAND:
        // A menu or accelerator command goes to the bar; other commands take the default path.
        if (lParam == 0 && menuBar_) {
            menuBar_->Invoke(static_cast<uint32_t>(wParam & 0xFFFF));
            return 0;
        }
        return DefaultPath(message, wParam, lParam);
    case WM_DESTROY:
        DestroyNativeWindow(false);
        native_ = 0;
        created_ = false;
        return DefaultPath(message, wParam, lParam);
    case WM_MOVE:
    case WM_SIZE:
        UpdateWindowRect();
        return (keep->host == this) ? DefaultPath(message, wParam, lParam) : 0;
    case WM_ACTIVATE: {
        const uint64_t state = wParam & 0xFFFF;
        if (state != WA_INACTIVE && !activating_) {
            activating_ = true;
            activated();
            if (keep->host != this)
                return 0;
            activating_ = false;
        } else if (state == WA_INACTIVE && !deactivating_) {
            deactivating_ = true;
            deactivated();
            if (keep->host != this)
                return 0;
            deactivating_ = false;
        }
        if (frame_)
            frame_->Invalidate(frame_->GetFrameRect(), true);
        return 0;
    }
    case WM_SETFOCUS:
        frame_->OnNativeFocusGained();
        return 0;
    case WM_KILLFOCUS:
        frame_->OnNativeFocusLost();
        return 0;
    case WM_PAINT:
        // The window layer exposes the whole client area.
        if (drawContext_ && !clientRect_.IsEmpty())
            drawContext_->PresentRect(clientRect_, native_, 0);
        PaintMenuBand();
        return 0;
    case WM_CLOSE:
        closeVetoed_ = false;
        closeRequested();
        if (keep->host != this || closeVetoed_)
            return 0;
        closePosted_ = true;
        closing(this);
        if (keep->host != this)
            return 0;
        return DefaultPath(message, wParam, lParam);
    case WM_TIMER:
        // The tick ends with the canvas's timers: once is enough.
        if (timer_)
            OnTimerTick();
        return 1;
    case WM_GETMINMAXINFO:
        return lParam == 0 ? DefaultPath(message, wParam, lParam) : OnMinMaxInfo(lParam);
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
        return OnOwnerDraw(message, wParam, lParam);
    case WM_GETOBJECT:
        return OnGetObject(lParam);
    case WM_NCACTIVATE:
        return OnCaptionActivate(wParam, lParam);
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
        return OnKey(message, wParam, lParam);
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MOUSEWHEEL:
        return OnMouse(message, wParam, lParam);
    case WM_MOUSELEAVE:
        if (mouseTracking_) {
            mouseTracking_ = false;
            frame_->OnMouseLeftNative();
        }
        return 0;
    default:
        return DefaultPath(message, wParam, lParam);
    }
}

int64_t HostWindowNative::DefaultPath(uint32_t message, uint64_t wParam, int64_t lParam)
{
    if (message == Messages::CanvasUpdate()) {
        updatePostedAt_ = 0;
        updatePending_ = false;
        if (frame_)
            frame_->Paint();
        return 0;
    }
    if (message == Messages::CanvasSyncAccessibilityTree()) {
        if (frame_)
            frame_->SyncAccessibilityTree();
        return 0;
    }
    if ((messageFunction_ || messageHandler_ != nullptr) &&
        std::find(handledMessages_.begin(), handledMessages_.end(), message) != handledMessages_.end()) {
        // The handler may delete this object: keep nothing of it past the call.
        if (messageFunction_) {
            const auto function = messageFunction_;
            return function(wParam, lParam);
        }
        return messageHandler_(messageContext_, wParam, lParam);
    }
    return native_ != 0 ? DefaultWindowProc(native_, message, wParam) : 0;
}

int64_t HostWindowNative::OnOwnerDraw(uint32_t message, uint64_t wParam, int64_t lParam)
{
    // Inside a host's window the owner-drawn controls may be the host's: its top window draws.
    if (forwardToRootWindow_ && native_ != 0) {
        WindowSystem& system = WindowSystem::Current();
        Handle root = native_;
        while (system.GetParent(root) != 0)
            root = system.GetParent(root);
        // Never to itself: the message would come straight back.
        if (root != native_)
            return system.Send(root, message, wParam, lParam);
    }
    return DefaultPath(message, wParam, lParam);
}

int64_t HostWindowNative::OnGetObject(int64_t lParam)
{
    if (lParam != OBJID_CLIENT || !frame_)
        return 0;
    Accessible* root = frame_->GetAccessibilityRoot();
    if (root == nullptr)
        return 0;
    // The asker takes this reference over.
    root->AddRef();
    return static_cast<int64_t>(reinterpret_cast<intptr_t>(root));
}

int64_t HostWindowNative::OnCaptionActivate(uint64_t wParam, int64_t lParam)
{
    const std::shared_ptr<Dispatch> keep = dispatch_;
    // Straight to the default handling: no extra-message handler sees caption changes.
    const auto caption = [this](uint64_t active) {
        return native_ != 0 ? DefaultWindowProc(native_, WM_NCACTIVATE, active) : 0;
    };
    if (lParam == kCaptionFromCanvas)
        return caption(wParam);
    Canvas* canvas = frame_->GetCanvas();
    const auto other = static_cast<Handle>(lParam);
    if (canvas != nullptr && other != 0) {
        // The list of a combo box takes the keys: the caption of the window it drops from stays
        // active meanwhile.
        for (const Frame* frame : canvas->GetFrames())
            if (frame->GetNativeWindow() == other && ShowsDropDownList(frame))
                return caption(1);
    }
    if (canvas != nullptr && wParam == 0 && ShowsDropDownList(frame_.get())) {
        // The list gives up the keys to elsewhere: every caption of the canvas turns inactive,
        // but the one of the window taking them.
        std::vector<Handle> targets;
        for (const Frame* frame : canvas->GetFrames())
            if (frame->GetNativeWindow() != 0 && frame->GetNativeWindow() != other)
                targets.push_back(frame->GetNativeWindow());
        WindowSystem& system = WindowSystem::Current();
        for (const Handle target : targets)
            if (system.IsWindow(target))
                system.Send(target, WM_NCACTIVATE, 0, kCaptionFromCanvas);
        if (keep->host != this)
            return 0;
    }
    return caption(wParam);
}

int64_t HostWindowNative::OnMinMaxInfo(int64_t lParam)
{
    if (!HasSizeLimits())
        return 0;
    auto* info = reinterpret_cast<MinMaxInfo*>(lParam);
    auto& platform = PlatformSupportFactoryNative::Instance();
    const String title = GetTitle();
    const int minW = minClientWidth.value_or(500), minH = minClientHeight.value_or(500);
    const int maxW = maxClientWidth.value_or(500), maxH = maxClientHeight.value_or(500);
    const Rect least = platform.ClientRectToWindowRect({100, 100 + minW - 1, 100, 100 + minH - 1}, HasMenuBar(), style_,
                                                       title);
    const Rect most = platform.ClientRectToWindowRect({100, 100 + maxW - 1, 100, 100 + maxH - 1}, HasMenuBar(), style_,
                                                      title);
    if (minClientWidth)
        info->minTrackSize.x = least.Width();
    if (minClientHeight)
        info->minTrackSize.y = least.Height();
    if (maxClientWidth)
        info->maxTrackSize.x = most.Width();
    if (maxClientHeight)
        info->maxTrackSize.y = most.Height();
    return 0;
}

int64_t HostWindowNative::ForwardKey(NativeWindow target, uint32_t message, uint64_t wParam, int64_t lParam)
{
    const std::shared_ptr<Dispatch> keep = dispatch_;
    forwardingKey_ = true;
    WindowSystem& system = WindowSystem::Current();
    const int64_t result = postForwardedKeys_ ? (system.Post(target, message, wParam, lParam) ? 1 : 0)
                                              : system.Send(target, message, wParam, lParam);
    if (keep->host == this)
        forwardingKey_ = false;
    return result;
}

int64_t HostWindowNative::OnKey(uint32_t message, uint64_t wParam, int64_t lParam)
{
    const std::shared_ptr<Dispatch> keep = dispatch_;
    if (forwardingKey_)
        return DefaultWindowProc(native_, message, wParam);
    WindowSystem& system = WindowSystem::Current();
    const int type = message == WM_CHAR ? 2 : (message == WM_KEYUP || message == WM_SYSKEYUP) ? 1 : 0;
    unsigned modifiers = 0;
    if ((system.GetKeyState(VK_CONTROL) & 0x8000) != 0)
        modifiers |= 8;
    if ((system.GetKeyState(VK_SHIFT) & 0x8000) != 0)
        modifiers |= 16;
    // Alt too, so that no key handler has to ask for the key state itself.
    if ((system.GetKeyState(VK_MENU) & 0x8000) != 0)
        modifiers |= static_cast<unsigned>(MouseModifier::Alt);
    const bool repeat = (lParam & kKeyPreviousStateBit) != 0;
    const int raw = static_cast<int>(wParam);
    const int key = raw == static_cast<int>(VK_RETURN) && (lParam & kKeyExtendedBit) != 0 ? kKeypadEnter : raw;
    const bool tabPress = key == static_cast<int>(VK_TAB) && type == 0;
    if (swallowTab && key == static_cast<int>(VK_TAB) && type == 2) {
        swallowTab = false;
        return 0;
    }
    if (type == 0 && !(key == static_cast<int>(VK_MENU) && repeat))
        altAlone_ = key == static_cast<int>(VK_MENU);
    const auto handled = [tabPress] {
        if (tabPress)
            swallowTab = true;
        return int64_t {0};
    };
    bool passToHost = false;
    // Hooks and the frame may delete this object; what the rest needs is copied first.
    KeyboardMessageHandler* const second = secondKeyHook_;
    if (firstKeyHook_ != nullptr) {
        if (firstKeyHook_->HandleKey(0, type, key, raw, modifiers, repeat, passToHost))
            return handled();
        if (keep->host != this)
            return 0;
    }
    if (!passToHost) {
        if (frame_->DispatchKeyEvent(type, key, raw, modifiers, repeat))
            return handled();
        if (keep->host != this)
            return 0;
        if (second != nullptr) {
            if (second->HandleKey(1, type, key, raw, modifiers, repeat, passToHost))
                return handled();
            if (keep->host != this)
                return 0;
        }
        if (!passToHost && keyForwardWindow_ != 0)
            return ForwardKey(keyForwardWindow_, message, wParam, lParam);
    }
    Handle target = native_;
    for (int level = 0; level < keyForwardLevels_ && target != 0; ++level)
        target = system.GetParent(target);
    if (target != 0 && target != native_)
        return ForwardKey(target, message, wParam, lParam);
    // Where the system would take a window into its menu bar.
    if (type != 2 && EntersMenuBand(type, key, modifiers)) {
        RunMenuBand(NextMenuBandTitle(-1, 1), false, true);
        return 0;
    }
    return DefaultWindowProc(native_, message, wParam);
}

int64_t HostWindowNative::OnMouse(uint32_t message, uint64_t wParam, int64_t lParam)
{
    const std::shared_ptr<Dispatch> keep = dispatch_;
    WindowSystem& system = WindowSystem::Current();
    Point point {PointX(lParam), PointY(lParam)};
    if (message == WM_MOUSEWHEEL) {
        const Platform::Window::Rect client = system.GetClientRect(native_);
        point = {point.x - client.left, point.y - client.top};
    }
    if (message != WM_MOUSEMOVE && message != WM_MOUSEWHEEL)
        altAlone_ = false; // Alt and a click: a gesture of its own, not the way into the menu bar
    if (takesOutsidePresses_ && (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN ||
                                 message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDBLCLK)) {
        const Platform::Window::Rect client = system.GetClientRect(native_);
        if (point.x < 0 || point.y < 0 || point.x >= client.Width() || point.y >= client.Height()) {
            pressedOutside();
            return 0;
        }
    }
    // Below the band the point stays the window's: the frame takes off its own device offset. A
    // drag held by a window of the frame (a knob's) goes on over the band, up to its release.
    if (HasMenuBar() && point.y < kMenuBandHeight && frame_->GetCaptureWindow() == nullptr)
        return OnMenuBandMouse(message, point) ? 0 : DefaultPath(message, wParam, lParam);
    const int wheel = static_cast<int16_t>((wParam >> 16) & 0xFFFF);
    MouseEventKind kind = MouseEventKind::Move;
    switch (message) {
    case WM_LBUTTONDOWN:
        kind = MouseEventKind::LeftDown;
        break;
    case WM_LBUTTONUP:
        kind = MouseEventKind::LeftUp;
        break;
    case WM_LBUTTONDBLCLK:
        kind = MouseEventKind::LeftDoubleClick;
        break;
    case WM_RBUTTONDOWN:
        kind = MouseEventKind::RightDown;
        break;
    case WM_RBUTTONUP:
        kind = MouseEventKind::RightUp;
        break;
    case WM_RBUTTONDBLCLK:
        kind = MouseEventKind::RightDoubleClick;
        break;
    case WM_MOUSEWHEEL:
        kind = MouseEventKind::Wheel;
        break;
    default:
        break;
    }
    // The buttons and keys the window system reported with the event, Alt among them.
    const auto held = [&](uint64_t bit, MouseModifier modifier) {
        return (wParam & bit) != 0 ? MouseModifiers(modifier) : MouseModifiers();
    };
    const MouseModifiers modifiers = held(MK_LBUTTON, MouseModifier::Left) | held(MK_MBUTTON, MouseModifier::Middle) |
                                     held(MK_RBUTTON, MouseModifier::Right) | held(MK_CONTROL, MouseModifier::Control) |
                                     held(MK_SHIFT, MouseModifier::Shift) | held(MK_ALT, MouseModifier::Alt);
    if (message == WM_MOUSEMOVE && !mouseTracking_) {
        mouseTracking_ = true;
        frame_->OnMouseEnteredNative();
        if (keep->host != this)
            return 0;
        system.TrackMouseLeave(native_);
    }
    if ((kind == MouseEventKind::LeftDown || kind == MouseEventKind::LeftDoubleClick) && forwardToRootWindow_ &&
        modifiers.Control() && modifiers.Alt()) {
        Handle root = native_;
        while (system.GetParent(root) != 0)
            root = system.GetParent(root);
        if (root != native_) {
            const Platform::Window::Rect mine = system.GetClientRect(native_);
            const Platform::Window::Rect theirs = system.GetClientRect(root);
            const int64_t moved = MakePointLParam(point.x + mine.left - theirs.left, point.y + mine.top - theirs.top);
            return system.Send(root, message, wParam, moved);
        }
    }
    if (frame_->DispatchMouseEvent(MouseEvent(kind, point, modifiers, kind == MouseEventKind::Wheel ? wheel : 0)))
        return 0;
    return (keep->host == this) ? DefaultPath(message, wParam, lParam) : 0;
}

} // namespace UI::Native
