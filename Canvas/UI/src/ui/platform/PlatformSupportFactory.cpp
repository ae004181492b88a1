/*
 * Serves cursors, plain windows and message boxes entirely from memory, without a real window
 * system behind it. Creating a cursor or window draws a handle from a counter and stores a record
 * under it, and later queries look that record up, with a neutral answer for unknown handles. All
 * state sits in the single object returned by Instance, so a value set by one caller is seen by
 * the next.
 */
#include "ui/platform/PlatformSupportFactory.h"

#include "ui/platform/HostWindow.h"

#include <algorithm>

namespace UI::Native {

PlatformSupportFactory& PlatformSupportFactory::Instance()
{
    // Built on the first call, so code running during static initialisation can already use it.
    static PlatformSupportFactory factory;
    return factory;
}

NativeCursor PlatformSupportFactory::LoadStandardCursor(StandardCursor kind)
{
    // Comes before the cache lookup, so a kind loaded earlier also yields 0 while failure is
    // switched on.
    if (creationFails_)
        return 0;
    // Shared system cursors, as the platform hands them out: loaded once.
    auto found = standardCursors_.find(kind);
    if (found != standardCursors_.end())
        return found->second;
    ++created_;
    return standardCursors_[kind] = nextCursor_++;
}

NativeCursor PlatformSupportFactory::CreateCursor(const CursorPlanes& planes)
{
    if (creationFails_)
        return 0;
    ++created_;
    // Standard and bitmap cursors draw on the same counter, so no handle belongs to both;
    // GetCursorPlanes relies on this to return null for a standard one.
    const NativeCursor cursor = nextCursor_++;
    bitmapCursors_[cursor] = planes;
    return cursor;
}

void PlatformSupportFactory::DestroyCursor(NativeCursor cursor) { bitmapCursors_.erase(cursor); }

NativeWindow PlatformSupportFactory::WindowFromPoint(const Point&) const { return windowUnder_; }

const CursorPlanes* PlatformSupportFactory::GetCursorPlanes(NativeCursor cursor) const
{
    auto found = bitmapCursors_.find(cursor);
    return found == bitmapCursors_.end() ? nullptr : &found->second;
}

std::unique_ptr<HostWindow> PlatformSupportFactory::CreateHostWindow(Canvas* canvas, const String& name,
                                                                     NativeWindow owner,
                                                                     std::shared_ptr<Util::ConfigFile> settings)
{
    return std::make_unique<HostWindow>(canvas, name, owner, std::move(settings));
}

// Shrinks first, then shifts. In a work area with columns 0 to 1919, a rect 100 wide at left 1900
// is limited to 1919 - 100 + 1 = 1820 and ends at 1919. Limiting the size first also keeps the
// lower bound of clamp from passing the upper one, which clamp requires.
Rect PlatformSupportFactory::FitRectToWorkArea(const Rect& rect) const
{
    const int width = std::min(rect.Width(), workArea_.Width());
    const int height = std::min(rect.Height(), workArea_.Height());
    const int left = std::clamp(rect.left, workArea_.left, workArea_.right - width + 1);
    const int top = std::clamp(rect.top, workArea_.top, workArea_.bottom - height + 1);
    return {left, left + width - 1, top, top + height - 1};
}

NativeWindow PlatformSupportFactory::CreateNativeWindow(NativeWindow parent, bool popup)
{
    const NativeWindow window = nextWindow_++;
    windows_[window] = {parent, popup, true};
    return window;
}

void PlatformSupportFactory::DestroyNativeWindow(NativeWindow window)
{
    windows_.erase(window);
    if (active_ == window)
        active_ = 0;
}

// An unknown or destroyed handle counts as disabled.
bool PlatformSupportFactory::IsWindowEnabled(NativeWindow window) const
{
    auto found = windows_.find(window);
    return found != windows_.end() && found->second.enabled;
}

void PlatformSupportFactory::EnableWindow(NativeWindow window, bool enabled)
{
    auto found = windows_.find(window);
    if (found != windows_.end())
        found->second.enabled = enabled;
}

NativeWindow PlatformSupportFactory::GetParentWindow(NativeWindow window) const
{
    auto found = windows_.find(window);
    return found == windows_.end() ? 0 : found->second.parent;
}

bool PlatformSupportFactory::IsPopupWindow(NativeWindow window) const
{
    auto found = windows_.find(window);
    return found != windows_.end() && found->second.popup;
}

std::vector<NativeWindow> PlatformSupportFactory::GetThreadTopLevelWindows() const
{
    std::vector<NativeWindow> windows;
    for (const auto& [window, state] : windows_) {
        if (state.parent == 0)
            windows.push_back(window);
    }
    return windows;
}

// Without a presenter the result is false, which a caller cannot tell from a presenter that
// returned false.
bool PlatformSupportFactory::ShowMessageBox(const MessageBoxRequest& request) const
{
    return presenter_ ? presenter_(request) : false;
}

} // namespace UI::Native
