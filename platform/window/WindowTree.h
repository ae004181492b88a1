#pragma once

#include "platform/window/WindowSystem.h"

#include <cstdlib>
#include <map>
#include <utility>
#include <vector>

// What both backends keep alike: the window tree's queries, input filtering and window timers.
// UI thread only.
namespace Platform::Window::Tree {

inline bool IsInputMessage(uint32_t message)
{
    return (message >= WM_KEYDOWN && message <= 0x0109) || (message >= WM_MOUSEMOVE && message <= 0x020E);
}

// What each backend records of a window.
struct Record {
    WindowDescription description;
    Procedure procedure;
    bool enabled = true;
    bool visible = false;
    bool captionActive = false;
};

// Calls the window's procedure (null record: 0). A copy runs, as it may destroy its window.
inline int64_t SendTo(const Record* record, Handle window, uint32_t message, uint64_t wParam, int64_t lParam)
{
    if (record == nullptr || !record->procedure)
        return 0;
    const Procedure procedure = record->procedure;
    return procedure(window, message, wParam, lParam);
}

// Whether the window was disabled before; WM_ENABLE on a change.
inline bool SetEnabled(WindowSystem& system, Record* record, Handle window, bool enabled)
{
    if (record == nullptr)
        return false;
    const bool wasDisabled = !record->enabled;
    if (record->enabled != enabled) {
        record->enabled = enabled;
        system.Send(window, WM_ENABLE, enabled ? 1 : 0, 0);
    }
    return wasDisabled;
}

// Input to a disabled window, or into one, is dropped.
inline int64_t DispatchUnlessDisabled(WindowSystem& system, const Message& message)
{
    if (IsInputMessage(message.message))
        for (Handle window = message.window; window != 0; window = system.GetParent(window))
            if (!system.IsWindowEnabled(window))
                return 0;
    return system.Send(message.window, message.message, message.wParam, message.lParam);
}

// Children and owned windows of window, in creation order. Windows maps handles to records
// with a description.
template <class Windows>
std::vector<Handle> DependantsOf(const std::vector<Handle>& order, const Windows& windows, Handle window)
{
    std::vector<Handle> result;
    for (const Handle other : order) {
        const WindowDescription& description = windows.at(other).description;
        if (description.parent == window || description.owner == window)
            result.push_back(other);
    }
    return result;
}

template <class Windows> std::vector<Handle> TopLevelOf(const std::vector<Handle>& order, const Windows& windows)
{
    std::vector<Handle> result;
    for (const Handle window : order) {
        const WindowDescription& description = windows.at(window).description;
        if (description.parent == 0 && !description.style.messageOnly)
            result.push_back(window);
    }
    return result;
}

// The window's client rectangle in screen coordinates: a child's is kept in its parent's client
// coordinates, so its parents' origins add up. Windows maps handles to records with a description.
template <class Windows> Rect ScreenRectOf(const Windows& windows, Handle window)
{
    const auto found = windows.find(window);
    if (found == windows.end())
        return {};
    Rect rect = found->second.description.rect;
    for (auto parent = windows.find(found->second.description.parent); parent != windows.end();
         parent = windows.find(parent->second.description.parent)) {
        const Rect& origin = parent->second.description.rect;
        rect = {rect.left + origin.left, rect.right + origin.left, rect.top + origin.top, rect.bottom + origin.top};
    }
    return rect;
}

// What both backends make of device input: double clicks and the key messages' lParam.
// A second press of the same button on the same window within 500 ms and 4 x 4 pixels of the
// first is a double click; the press after one starts afresh.
class ClickTracker {
public:
    static constexpr uint32_t kDoubleClickMs = 500;
    static constexpr int kSlop = 2; // half the 4 x 4 square

    // WM_xBUTTONDOWN or WM_xBUTTONDBLCLK for a press of button (1 left, 3 right) at the screen point.
    uint32_t Press(Handle window, int button, const Point& screen, uint32_t now)
    {
        const bool twice = last_.window == window && last_.button == button && now - last_.time <= kDoubleClickMs &&
                           std::abs(screen.x - last_.point.x) <= kSlop && std::abs(screen.y - last_.point.y) <= kSlop;
        last_ = twice ? Last {} : Last {window, button, screen, now};
        if (button == 3)
            return twice ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN;
        return twice ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN;
    }

private:
    struct Last {
        Handle window = 0;
        int button = 0;
        Point point;
        uint32_t time = 0;
    };
    Last last_;
};

// A key message's lParam: repeat count 1, the scan code, bit 24 extended, bit 30 the key was
// down before, bit 31 it is being released.
inline int64_t KeyLParam(bool down, bool wasDown, bool extended, uint32_t scanCode)
{
    int64_t lParam = 1 | (static_cast<int64_t>(scanCode & 0xFF) << 16);
    if (extended)
        lParam |= kKeyExtendedBit;
    if (wasDown || !down)
        lParam |= kKeyPreviousStateBit;
    if (!down)
        lParam |= int64_t {1} << 31;
    return lParam;
}

// Window timers by (window, id).
class Timers {
public:
    // The shortest interval a window timer runs at.
    static constexpr uint32_t kMinimumInterval = 10;

    void Set(Handle window, uint64_t id, uint32_t intervalMs, uint32_t now)
    {
        const uint32_t interval = intervalMs < kMinimumInterval ? kMinimumInterval : intervalMs;
        timers_[{window, id}] = {interval, now + interval};
    }
    bool Kill(Handle window, uint64_t id) { return timers_.erase({window, id}) != 0; }
    void Forget(Handle window)
    {
        std::erase_if(timers_, [window](const auto& entry) { return entry.first.first == window; });
    }
    // The most overdue timer's WM_TIMER; taking it schedules the next one an interval from now.
    bool TakeDue(uint32_t now, Message& message, bool remove)
    {
        auto best = timers_.end();
        for (auto it = timers_.begin(); it != timers_.end(); ++it) {
            const uint32_t overdue = now - it->second.due;
            if (overdue < 0x80000000u && (best == timers_.end() || overdue > now - best->second.due))
                best = it;
        }
        if (best == timers_.end())
            return false;
        message = {best->first.first, WM_TIMER, best->first.second, 0};
        if (remove)
            best->second.due = now + best->second.interval;
        return true;
    }
    // Milliseconds until the next timer is due (0 when one is); -1 without timers.
    int MsUntilNext(uint32_t now) const
    {
        int result = -1;
        for (const auto& [key, timer] : timers_) {
            const int32_t left = static_cast<int32_t>(timer.due - now);
            const int wait = left < 0 ? 0 : left;
            result = result < 0 ? wait : (wait < result ? wait : result);
        }
        return result;
    }

private:
    struct Timer {
        uint32_t interval = 0;
        uint32_t due = 0;
    };
    std::map<std::pair<Handle, uint64_t>, Timer> timers_;
};

} // namespace Platform::Window::Tree
