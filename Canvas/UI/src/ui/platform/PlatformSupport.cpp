/*
 * Answers the toolkit's windowing requests from in-memory tables first and from the window system
 * or the native factory otherwise. Plain windows made here live in windows_; a handle missing from
 * that map is taken for one of the window system's, and the enable and focus methods branch on
 * that. On a headless window system, the pointer, the active window and the window under a point
 * come from stored values. BlitToDevice gathers presented pixels per window, and a namespace-scope
 * constant at the end installs one instance during static initialisation.
 */
#include "ui/platform/PlatformSupport.h"

#include "platform/window/HeadlessWindowSystem.h"
#include "ui/core/DIBSection.h"
#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"
#include "ui/core/ScreenCapture.h"
#include "ui/platform/NativeMenu.h"
#include "ui/platform/PlatformSupportFactoryNative.h"

#include <algorithm>

namespace UI::Native {

NativeCursor PlatformSupport::LoadStandardCursor(StandardCursor kind)
{
    // Tested before the cache, so while the switch is on even a kind loaded earlier yields 0; its
    // handle comes back once the switch is off.
    if (creationFails_)
        return 0;
    // Shared system cursors, as the platform hands them out: loaded once.
    auto found = standardCursors_.find(kind);
    if (found != standardCursors_.end())
        return found->second;
    ++created_;
    return standardCursors_[kind] = nextCursor_++;
}

NativeCursor PlatformSupport::CreateCursor(const CursorPlanes& planes)
{
    if (creationFails_)
        return 0;
    Platform::Window::CursorImage image;
    image.andPlane = planes.andPlane;
    image.xorPlane = planes.xorPlane;
    image.hotspotX = planes.hotspot.x;
    image.hotspotY = planes.hotspot.y;
    const NativeCursor cursor = Platform::Window::WindowSystem::Current().CreateCursor(image);
    // Leaving before the count and the map change keeps both limited to cursors the window system
    // really made.
    if (cursor == 0)
        return 0;
    ++created_;
    // Presence in this map marks a handle as made from planes; DestroyCursor, SetCurrentCursor and
    // GetCursorPlanes all decide by it.
    bitmapCursors_[cursor] = planes;
    return cursor;
}

void PlatformSupport::DestroyCursor(NativeCursor cursor)
{
    // A handle that is not in the map, such as 0 or one already destroyed, never reaches the
    // window system.
    if (bitmapCursors_.erase(cursor) != 0)
        Platform::Window::WindowSystem::Current().DestroyCursor(cursor);
}

void PlatformSupport::SetCurrentCursor(NativeCursor cursor)
{
    // Keeps the handle as it was asked for, so GetCurrentCursor returns a standard cursor's own
    // handle although the window system is given 0 for it.
    current_ = cursor;
    // Standard cursors are the window system's own arrow for now.
    Platform::Window::WindowSystem::Current().SetCursor(bitmapCursors_.count(cursor) != 0 ? cursor : 0);
}

namespace {

bool IsHeadless(Platform::Window::WindowSystem& system)
{
    return dynamic_cast<Platform::Window::HeadlessWindowSystem*>(&system) != nullptr;
}

} // namespace

// The window under the point as the screen shows it: a real window system's, else (headless) the
// window tests put there.
NativeWindow PlatformSupport::WindowFromPoint(const Point& screenPoint) const
{
    return GetScreenWindowAt(screenPoint);
}

// The map is consulted before the window system, so a handle made by CreateNativeWindow counts as
// plain even if the window system knows the same number.
bool PlatformSupport::IsSystemWindow(NativeWindow window) const
{
    return window != 0 && windows_.count(window) == 0 && Platform::Window::WindowSystem::Current().IsWindow(window);
}

// Focus is kept in two places: the native factory answers for the window system's windows, focus_
// for plain ones. The test against 0 matters because focus_ is also 0 when nothing has focus.
bool PlatformSupport::HasFocus(NativeWindow window) const
{
    if (IsSystemWindow(window))
        return PlatformSupportFactoryNative::Instance().HasFocus(window);
    return window != 0 && focus_ == window;
}

void PlatformSupport::SetFocus(NativeWindow window)
{
    if (IsSystemWindow(window))
        PlatformSupportFactoryNative::Instance().SetFocus(window);
    else
        focus_ = window;
}

NativeWindow PlatformSupport::GetActiveWindow() const
{
    Platform::Window::WindowSystem& system = Platform::Window::WindowSystem::Current();
    // A window stored by SetActiveWindow wins in either mode. Headless, even a stored 0 is the
    // final answer, so tests see no active window instead of a live one.
    if (active_ != 0 || IsHeadless(system))
        return active_;
    return PlatformSupportFactoryNative::Instance().GetActiveWindow();
}

NativeWindow PlatformSupport::GetScreenWindowAt(const Point& screenPoint) const
{
    Platform::Window::WindowSystem& system = Platform::Window::WindowSystem::Current();
    return IsHeadless(system) ? windowUnder_ : system.WindowFromPoint({screenPoint.x, screenPoint.y});
}

// The result points into the map and stays valid until DestroyCursor removes that cursor, since
// map entries do not move when others come and go.
const CursorPlanes* PlatformSupport::GetCursorPlanes(NativeCursor cursor) const
{
    auto found = bitmapCursors_.find(cursor);
    return found == bitmapCursors_.end() ? nullptr : &found->second;
}

void PlatformSupport::HostWindowCreated(HostWindow* hostWindow)
{
    PlatformSupportFactoryNative::Instance().HostWindowCreated(hostWindow);
}

std::shared_ptr<PopupMenu> PlatformSupport::CreatePopupMenu()
{
    return std::shared_ptr<PopupMenu>(PlatformSupportFactoryNative::Instance().CreatePopupMenu());
}

std::unique_ptr<HostWindow> PlatformSupport::CreateHostWindow(Canvas* canvas, const String& name,
                                                              std::unique_ptr<Frame> frame,
                                                              std::shared_ptr<Util::ConfigFile> settings)
{
    // The frame is held by a unique_ptr, so it has to be moved on: the caller gives it up with
    // this call.
    return PlatformSupportFactoryNative::Instance().CreateHostWindow(canvas, name, std::move(frame),
                                                                     std::move(settings));
}

Rect PlatformSupport::FitRectToWorkArea(const Rect& rect) const
{
    // The qualified name is needed: unqualified, the call would find this member and recurse
    // without end.
    return UI::Native::FitRectToWorkArea(rect);
}

Rect PlatformSupport::ClientRectToWindowRect(const Rect& client, bool hasMenu, const HostWindowStyle& style,
                                             const String& title) const
{
    return PlatformSupportFactoryNative::Instance().ClientRectToWindowRect(client, hasMenu, style, title);
}

// This and the six key queries below only forward and touch no member of this object, in keeping
// with their being callable from any thread.
bool PlatformSupport::IsControlKeyDown() const
{
    return PlatformSupportFactoryNative::Instance().IsControlKeyDown();
}
bool PlatformSupport::IsShiftKeyDown() const
{
    return PlatformSupportFactoryNative::Instance().IsShiftKeyDown();
}
bool PlatformSupport::IsShiftEquivalentKeyDown() const
{
    return PlatformSupportFactoryNative::Instance().IsShiftEquivalentKeyDown();
}
bool PlatformSupport::IsAltKeyDown() const
{
    return PlatformSupportFactoryNative::Instance().IsAltKeyDown();
}
bool PlatformSupport::IsWindowsKeyDown() const
{
    return PlatformSupportFactoryNative::Instance().IsWindowsKeyDown();
}
bool PlatformSupport::IsCapsLockOn() const
{
    return PlatformSupportFactoryNative::Instance().IsCapsLockOn();
}
bool PlatformSupport::IsScrollLockKeyDown() const
{
    return PlatformSupportFactoryNative::Instance().IsScrollLockKeyDown();
}

bool PlatformSupport::PostMessage(NativeWindow window, HostWindow* hostWindow, uint32_t message, uint64_t wParam,
                                  int64_t lParam)
{
    return PlatformSupportFactoryNative::Instance().PostMessage(window, hostWindow, message, wParam, lParam);
}

int64_t PlatformSupport::SendMessage(NativeWindow window, uint32_t message, uint64_t wParam, int64_t lParam)
{
    return PlatformSupportFactoryNative::Instance().SendMessage(window, message, wParam, lParam);
}

uint32_t PlatformSupport::GetTickCount() const
{
    return Platform::Window::WindowSystem::Current().TickCount();
}

void PlatformSupport::SetTickCount(uint32_t ticks)
{
    // With a window system that is not headless the call does nothing.
    if (auto* headless = dynamic_cast<Platform::Window::HeadlessWindowSystem*>(
            &Platform::Window::WindowSystem::Current()))
        headless->SetTickCount(ticks);
}

Rect PlatformSupport::GetWorkArea() const
{
    return GetMonitorWorkArea({});
}

NativeWindow PlatformSupport::CreateNativeWindow(NativeWindow parent, bool popup)
{
    const NativeWindow window = nextWindow_++;
    windows_[window] = {parent, popup, true};
    return window;
}

// Focus, capture and the active window are cleared only where this window held them, so destroying
// one window leaves another's state alone. Erasing an unknown handle does nothing.
void PlatformSupport::DestroyNativeWindow(NativeWindow window)
{
    windows_.erase(window);
    frontBuffers_.erase(window);
    origins_.erase(window);
    if (focus_ == window)
        focus_ = 0;
    if (capture_ == window)
        capture_ = 0;
    if (active_ == window)
        active_ = 0;
}

bool PlatformSupport::IsWindow(NativeWindow window) const
{
    return windows_.count(window) != 0 || (window != 0 && Platform::Window::WindowSystem::Current().IsWindow(window));
}

bool PlatformSupport::IsWindowEnabled(NativeWindow window) const
{
    auto found = windows_.find(window);
    if (found == windows_.end())
        return window != 0 && Platform::Window::WindowSystem::Current().IsWindowEnabled(window);
    return found->second.enabled;
}

void PlatformSupport::EnableWindow(NativeWindow window, bool enabled)
{
    auto found = windows_.find(window);
    if (found != windows_.end())
        found->second.enabled = enabled;
    else if (window != 0)
        Platform::Window::WindowSystem::Current().EnableWindow(window, enabled);
}

// Parents are recorded for plain windows only, so 0 can mean a top-level window, a window of the
// window system or an unknown handle.
NativeWindow PlatformSupport::GetParentWindow(NativeWindow window) const
{
    auto found = windows_.find(window);
    return found == windows_.end() ? 0 : found->second.parent;
}

bool PlatformSupport::IsPopupWindow(NativeWindow window) const
{
    auto found = windows_.find(window);
    return found != windows_.end() && found->second.popup;
}

// Plain windows come first, in ascending handle order as the map keeps them, then the window
// system's in the order it reports them. Disabled windows are included.
std::vector<NativeWindow> PlatformSupport::GetThreadTopLevelWindows() const
{
    std::vector<NativeWindow> windows;
    for (const auto& [window, state] : windows_) {
        if (state.parent == 0)
            windows.push_back(window);
    }
    // Host windows live in the window system.
    for (const Platform::Window::Handle window : Platform::Window::WindowSystem::Current().GetTopLevelWindows())
        windows.push_back(window);
    return windows;
}

bool PlatformSupport::ShowMessageBox(const MessageBoxRequest& request) const
{
    return presenter_ ? presenter_(request) : false;
}

// Copies into an in-memory image of the window; the device context and the last rectangle are
// unused. The rect gives the size and is logged, but a pixel lands at its source position plus the
// offset, not at the rect's corner.
void PlatformSupport::BlitToDevice(const DIBSection& surface, NativeWindow window, NativeDeviceContext,
                                   const Point& offset, const Rect& rect, const Point& sourcePoint, const Rect&)
{
    if (window == 0 || surface.Pixels() == nullptr)
        return;
    // Edges are inclusive: a 10 by 5 rect with source point (2, 3) covers columns 2 to 11 and rows
    // 3 to 7. The cut to the surface keeps the copy below from reading outside it.
    Rect source {sourcePoint.x, sourcePoint.x + rect.Width() - 1, sourcePoint.y, sourcePoint.y + rect.Height() - 1};
    source = source.Intersect({0, surface.Width() - 1, 0, surface.Height() - 1});
    if (source.IsEmpty())
        return;
    // The first use of a window creates its empty buffer. The rect is logged before the size
    // checks, so the log can hold rects that changed no pixel.
    FrontBuffer& front = frontBuffers_[window];
    front.presented.push_back(rect);
    // The window's pixels as far as anything was presented; offsets that would place pixels
    // left of or above the window are cut.
    const long long needWidth = static_cast<long long>(source.right) + offset.x + 1;
    const long long needHeight = static_cast<long long>(source.bottom) + offset.y + 1;
    // Source columns 0 to 9 with offset 20 need a width of 9 + 20 + 1 = 30. Zero or less means
    // everything falls left of or above the window. With both sides at least 1, a product under
    // 2^30 also means each fits the int casts below.
    if (needWidth <= 0 || needHeight <= 0 || needWidth * needHeight >= (1LL << 30))
        return;
    // Each side takes the larger of old and needed, so a 30 by 35 buffer asked for 50 by 10
    // becomes 50 by 35. Old rows are copied singly because the row length changes with the width;
    // new pixels start at zero.
    if (needWidth > front.width || needHeight > front.height) {
        FrontBuffer grown;
        grown.width = std::max<int>(front.width, static_cast<int>(needWidth));
        grown.height = std::max<int>(front.height, static_cast<int>(needHeight));
        grown.pixels.assign(static_cast<size_t>(grown.width) * grown.height, 0);
        for (int y = 0; y < front.height; ++y)
            std::copy_n(front.pixels.begin() + static_cast<long>(y) * front.width, front.width,
                        grown.pixels.begin() + static_cast<long>(y) * grown.width);
        // Must come before the assignment, or the log, including the rect just added, would vanish
        // with the old buffer.
        grown.presented = std::move(front.presented);
        front = std::move(grown);
    }
    // Row by row, from the first source column that lands inside the window.
    const long long firstX = std::max<long long>(source.left, -static_cast<long long>(offset.x));
    if (firstX > source.right)
        return;
    // With offset -3 and source columns 0 to 9, firstX is 3, so 7 pixels are copied and targetX is
    // 0.
    const auto run = static_cast<size_t>(source.right - firstX + 1);
    const auto targetX = static_cast<size_t>(firstX + offset.x);
    for (int y = source.top; y <= source.bottom; ++y) {
        const long long ty = static_cast<long long>(y) + offset.y;
        // Only this row is above the window; later ones may still land inside, so the loop goes
        // on.
        if (ty < 0)
            continue;
        // Source rows are Stride() apart, target rows front.width apart; the two need not match.
        std::copy_n(surface.Pixels() + static_cast<size_t>(y) * surface.Stride() + static_cast<size_t>(firstX), run,
                    front.pixels.begin() + static_cast<long>(static_cast<size_t>(ty) * front.width + targetX));
    }
}

checked_value<Point> PlatformSupport::GetCursorPosition() const
{
    // Menus, tool tips and pop-ups open where the user's pointer is, not where a test last put it.
    Platform::Window::WindowSystem& system = Platform::Window::WindowSystem::Current();
    if (dynamic_cast<Platform::Window::HeadlessWindowSystem*>(&system))
        return cursorPosition_;
    const Platform::Window::Point cursor = system.GetCursorPosition();
    return Point {cursor.x, cursor.y};
}

checked_value<Point> PlatformSupport::GetCursorPositionOver(NativeWindow window) const
{
    Platform::Window::WindowSystem& system = Platform::Window::WindowSystem::Current();
    // The live pointer is read only for a window the real window system knows. For 0, a plain
    // window or an unknown handle the stored position answers, even when the program runs on a
    // real window system.
    if (window == 0 || windows_.count(window) != 0 || dynamic_cast<Platform::Window::HeadlessWindowSystem*>(&system) ||
        !system.IsWindow(window))
        return cursorPosition_;
    const Platform::Window::Point cursor = system.GetCursorPosition();
    return Point {cursor.x, cursor.y};
}

Point PlatformSupport::GetClientScreenOrigin(NativeWindow window) const
{
    // An origin stored by SetClientScreenOrigin overrides the live client rectangle, for the
    // window system's windows too.
    const auto it = origins_.find(window);
    if (it != origins_.end())
        return it->second;
    Platform::Window::WindowSystem& system = Platform::Window::WindowSystem::Current();
    if (window == 0 || windows_.count(window) != 0 || !system.IsWindow(window))
        return {};
    const Platform::Window::Rect client = system.GetClientRect(window);
    return {client.left, client.top};
}

// Null until a blit overlaps the surface, and again after ClearFrontBuffer. A later blit may
// replace the pixel storage, so pointers into the pixels should not be kept across one.
const FrontBuffer* PlatformSupport::GetFrontBuffer(NativeWindow window) const
{
    const auto it = frontBuffers_.find(window);
    return it == frontBuffers_.end() ? nullptr : &it->second;
}

} // namespace UI::Native

namespace {

// The return value exists so that the constant below can be initialised with it, which is what
// makes this run.
bool InstallPlatform()
{
    UI::Native::PlatformSupportFactory::Install(std::make_unique<UI::Native::PlatformSupport>());
    UI::Native::InstallFrameTextEdit(&UI::Native::EditFrameText);
    return true;
}

} // namespace

// Installed as the toolkit loads, before anything can ask for them: the platform support and the
// frame text edit. Every program that links the toolkit keeps this object: the toolkit's link
// options name the symbol.
extern "C" const bool vesk_ui_platform_installed = InstallPlatform();
