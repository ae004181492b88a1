/*
 * Keeps a whole window system in memory: windows, focus, capture, keys, timers and pixel buffers,
 * with input played from a script. Messages come from three sources, the posted queue, translated
 * script events and timers, which Peek merges in that order for Get, Wait and PumpPending;
 * Dispatch then passes a message on. Send calls a window's procedure directly on the calling
 * thread. windowsMutex_ guards the windows, their order and the timers, and is released before a
 * procedure runs, since procedures call back into this class. Time is a counter that Sleep
 * advances, unless FollowRealClock ties it to the steady clock.
 */
#include "platform/window/HeadlessWindowSystem.h"

#include "platform/window/WindowTree.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

namespace Platform::Window {

namespace {

// Right and bottom edges belong to the rectangle: one from 0 to 9 covers ten columns.
bool Contains(const Rect& rect, const Point& point)
{
    return point.x >= rect.left && point.x <= rect.right && point.y >= rect.top && point.y <= rect.bottom;
}

} // namespace

namespace {
uint32_t RealMilliseconds()
{
    // The cast keeps the low 32 bits, so the value wraps after about 49 days.
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}
} // namespace

// Non-blocking, so that DrainEventFd returns at once when the counter is already zero.
HeadlessWindowSystem::HeadlessWindowSystem() : eventFd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
}

HeadlessWindowSystem::~HeadlessWindowSystem()
{
    // Newest first, and through DestroyWindow so that each procedure still gets its WM_DESTROY.
    // The descriptor is closed afterwards because those procedures may post.
    while (!order_.empty())
        DestroyWindow(order_.back());
    if (eventFd_ >= 0)
        close(eventFd_);
}

// The caller holds windowsMutex_, and the pointer may be used only while the window stays in the
// map. An unknown handle gives null.
HeadlessWindowSystem::WindowState* HeadlessWindowSystem::Find(Handle window)
{
    const auto it = windows_.find(window);
    return it == windows_.end() ? nullptr : &it->second;
}

const HeadlessWindowSystem::WindowState* HeadlessWindowSystem::Find(Handle window) const
{
    const auto it = windows_.find(window);
    return it == windows_.end() ? nullptr : &it->second;
}

Handle HeadlessWindowSystem::CreateWindow(const WindowDescription& description, Procedure procedure)
{
    Handle handle = 0;
    {
        const std::lock_guard lock(windowsMutex_);
        // A named owner or parent must exist already; otherwise nothing is created and the result
        // is 0.
        if ((description.owner != 0 && !Find(description.owner)) ||
            (description.parent != 0 && !Find(description.parent)))
            return 0;
        handle = nextHandle_++;
        WindowState& state = windows_[handle];
        state.description = description;
        state.procedure = std::move(procedure);
        order_.push_back(handle);
    }
    // Sent once the window is registered and the lock is free, so the procedure can use its own
    // handle. Its answer does not affect the result.
    Send(handle, WM_CREATE, 0, 0);
    return handle;
}

// Destroys the dependants first, then the window, calling itself for each. Returns false only if
// the window did not exist at the start.
bool HeadlessWindowSystem::DestroyWindow(Handle window)
{
    std::vector<Handle> dependants;
    {
        const std::lock_guard lock(windowsMutex_);
        if (!Find(window))
            return false;
        // A list of handles taken under the lock, since the recursive calls below change order_
        // and windows_.
        dependants = Tree::DependantsOf(order_, windows_, window);
    }
    for (const Handle child : dependants)
        DestroyWindow(child);
    // A dependant's procedure may have destroyed this window during the loop.
    if (!IsWindow(window))
        return true;
    // The window is still registered here, so its procedure can query it while handling the
    // message.
    Send(window, WM_DESTROY, 0, 0);
    Handle parent = 0;
    {
        const std::lock_guard lock(windowsMutex_);
        // The procedure may have destroyed it already.
        const WindowState* state = Find(window);
        if (state == nullptr)
            return true;
        // Read before the erase, as it is needed below to hand the focus back.
        parent = state->description.parent;
        windows_.erase(window);
        order_.erase(std::remove(order_.begin(), order_.end(), window), order_.end());
        timers_.Forget(window);
    }
    Handle focused = window;
    // Cleared only if it still names this window: the procedure may have moved the focus elsewhere
    // during WM_DESTROY, and that choice must stand.
    const bool hadFocus = focus_.compare_exchange_strong(focused, 0);
    // The same conditional clearing for the other handles, so none of them keeps naming the erased
    // window.
    for (std::atomic<Handle>* naming : {&active_, &capture_, &leaveTracked_}) {
        Handle expected = window;
        naming->compare_exchange_strong(expected, 0);
    }
    // A child's keys go back to its parent, as on a display server.
    if (hadFocus && parent != 0 && IsWindow(parent))
        SetFocus(parent);
    return true;
}

bool HeadlessWindowSystem::IsWindow(Handle window) const
{
    const std::lock_guard lock(windowsMutex_);
    return Find(window) != nullptr;
}

// 0 means either a top-level window or an unknown handle.
Handle HeadlessWindowSystem::GetParent(Handle window) const
{
    const std::lock_guard lock(windowsMutex_);
    const WindowState* state = Find(window);
    return state ? state->description.parent : 0;
}

Handle HeadlessWindowSystem::GetOwner(Handle window) const
{
    const std::lock_guard lock(windowsMutex_);
    const WindowState* state = Find(window);
    return state ? state->description.owner : 0;
}

std::vector<Handle> HeadlessWindowSystem::GetTopLevelWindows() const
{
    const std::lock_guard lock(windowsMutex_);
    return Tree::TopLevelOf(order_, windows_);
}

// The result tells whether the window was disabled before, not whether the call succeeded; an
// unknown window gives false.
bool HeadlessWindowSystem::EnableWindow(Handle window, bool enabled)
{
    bool wasDisabled = false;
    {
        const std::lock_guard lock(windowsMutex_);
        WindowState* state = Find(window);
        if (!state)
            return false;
        wasDisabled = !state->enabled;
        // No change, so no WM_ENABLE is sent.
        if (state->enabled == enabled)
            return wasDisabled;
        state->enabled = enabled;
    }
    Send(window, WM_ENABLE, enabled ? 1 : 0, 0);
    return wasDisabled;
}

// An unknown window counts as disabled.
bool HeadlessWindowSystem::IsWindowEnabled(Handle window) const
{
    const std::lock_guard lock(windowsMutex_);
    const WindowState* state = Find(window);
    return state && state->enabled;
}

// Returns the previous visibility. Activation applies only to top-level windows, and messages go
// out after the lock is released.
bool HeadlessWindowSystem::ShowWindow(Handle window, bool show, bool activate)
{
    bool wasVisible = false;
    bool topLevel = false;
    {
        const std::lock_guard lock(windowsMutex_);
        WindowState* state = Find(window);
        // A message-only window never becomes visible, so hit testing and activation do not
        // concern it.
        if (!state || state->description.style.messageOnly)
            return false;
        wasVisible = state->visible;
        state->visible = show;
        topLevel = state->description.parent == 0;
    }
    if (wasVisible != show)
        Send(window, WM_SHOWWINDOW, show ? 1 : 0, 0);
    if (show && activate && topLevel && active_ != window) {
        const Handle previous = active_;
        // Changed before the messages go out, so a procedure that looks at the active window
        // meanwhile finds the new one. The old window hears of its loss first.
        active_ = window;
        if (IsWindow(previous)) {
            Send(previous, WM_NCACTIVATE, 0, static_cast<int64_t>(window));
            Send(previous, WM_ACTIVATE, WA_INACTIVE, static_cast<int64_t>(window));
        }
        // The previous window's procedure may have destroyed this one. The WM_ACTIVATE below needs
        // no such test, since Send ignores a window that is gone.
        if (IsWindow(window))
            Send(window, WM_NCACTIVATE, 1, static_cast<int64_t>(previous));
        Send(window, WM_ACTIVATE, WA_ACTIVE, static_cast<int64_t>(previous));
    }
    // Hiding the active window leaves none active; no other is chosen and no message is sent.
    if (!show && active_ == window)
        active_ = 0;
    // A hidden child must not keep receiving keys, so its parent takes the focus.
    if (!show && !topLevel && focus_ == window) {
        const Handle parent = GetParent(window);
        if (IsWindow(parent))
            SetFocus(parent);
    }
    return wasVisible;
}

void HeadlessWindowSystem::SetCaptionActive(Handle window, bool active)
{
    const std::lock_guard lock(windowsMutex_);
    if (WindowState* state = Find(window))
        state->captionActive = active;
}

bool HeadlessWindowSystem::IsCaptionActive(Handle window) const
{
    const std::lock_guard lock(windowsMutex_);
    const WindowState* state = Find(window);
    return state && state->captionActive;
}

bool HeadlessWindowSystem::IsWindowVisible(Handle window) const
{
    const std::lock_guard lock(windowsMutex_);
    const WindowState* state = Find(window);
    return state && state->visible;
}

Rect HeadlessWindowSystem::GetClientRect(Handle window) const
{
    const std::lock_guard lock(windowsMutex_);
    // The position comes from ScreenRectLocked, not straight from the stored rectangle that
    // SetClientRect writes.
    return ScreenRectLocked(window);
}

// Stores the rectangle first, then reports a changed corner with WM_MOVE and a changed size with
// WM_SIZE. Setting the same rectangle again sends nothing.
bool HeadlessWindowSystem::SetClientRect(Handle window, const Rect& rect)
{
    Rect old;
    {
        const std::lock_guard lock(windowsMutex_);
        WindowState* state = Find(window);
        if (!state)
            return false;
        old = state->description.rect;
        state->description.rect = rect;
    }
    if (old.left != rect.left || old.top != rect.top)
        Send(window, WM_MOVE, 0, MakePointLParam(rect.left, rect.top));
    if (old.Width() != rect.Width() || old.Height() != rect.Height()) {
        {
            // Looked up afresh, because the WM_MOVE procedure may have destroyed the window. The
            // buffer is emptied because its rows are laid out for the old width; Present allocates
            // it again.
            const std::lock_guard lock(windowsMutex_);
            if (WindowState* again = Find(window))
                again->front.clear();
        }
        // An inverted rectangle is reported with a size of 0 rather than a negative one.
        Send(window, WM_SIZE, SIZE_RESTORED, MakePointLParam(std::max(0, rect.Width()), std::max(0, rect.Height())));
    }
    return true;
}

bool HeadlessWindowSystem::SetTitle(Handle window, std::u16string_view title)
{
    const std::lock_guard lock(windowsMutex_);
    WindowState* state = Find(window);
    if (!state)
        return false;
    state->description.title = title;
    return true;
}

std::u16string HeadlessWindowSystem::GetTitle(Handle window) const
{
    const std::lock_guard lock(windowsMutex_);
    const WindowState* state = Find(window);
    return state ? state->description.title : std::u16string();
}

void HeadlessWindowSystem::SetSizeLimits(Handle window, int minWidth, int minHeight, int maxWidth, int maxHeight)
{
    const std::lock_guard lock(windowsMutex_);
    if (WindowState* state = Find(window))
        state->limits = {minWidth, minHeight, maxWidth, maxHeight};
}

bool HeadlessWindowSystem::SetOpacity(Handle window, uint8_t alpha)
{
    const std::lock_guard lock(windowsMutex_);
    WindowState* state = Find(window);
    // Only a top-level window has an opacity of its own; a child is refused.
    if (state == nullptr || state->description.parent != 0)
        return false;
    state->opacity = alpha;
    return true;
}

// Climbs from any window to its top-level ancestor and sets the opacity there, but only if that
// ancestor has a living owner other than itself. For a button inside an owned dialog, the dialog
// changes.
bool HeadlessWindowSystem::SetOwnedTopLevelOpacity(Handle window, uint8_t alpha)
{
    const std::lock_guard lock(windowsMutex_);
    Handle top = window;
    WindowState* state = Find(top);
    while (state != nullptr && state->description.parent != 0) {
        top = state->description.parent;
        state = Find(top);
    }
    if (state == nullptr)
        return false;
    const Handle owner = state->description.owner;
    if (owner == 0 || owner == top || Find(owner) == nullptr)
        return false;
    state->opacity = alpha;
    return true;
}

uint8_t HeadlessWindowSystem::GetOpacity(Handle window) const
{
    const std::lock_guard lock(windowsMutex_);
    const WindowState* state = Find(window);
    // An unknown window reads as fully opaque.
    return state != nullptr ? state->opacity : 255;
}

HeadlessWindowSystem::MinMax HeadlessWindowSystem::GetSizeLimits(Handle window) const
{
    const std::lock_guard lock(windowsMutex_);
    const WindowState* state = Find(window);
    return state ? state->limits : MinMax {};
}

// The window is not checked: the result is true even for an unknown handle, and PostQuit relies on
// posting to 0.
bool HeadlessWindowSystem::Post(Handle window, uint32_t message, uint64_t wParam, int64_t lParam)
{
    {
        const std::lock_guard lock(queueMutex_);
        queue_.push_back({window, message, wParam, lParam});
    }
    // Written after the message is queued, so a thread woken from poll finds it there.
    const uint64_t one = 1;
    [[maybe_unused]] const auto written = write(eventFd_, &one, sizeof one);
    return true;
}

// Runs the procedure at once on the calling thread and returns its answer, or 0 if the window or
// its procedure is missing. The caller must not hold windowsMutex_, which is taken here.
int64_t HeadlessWindowSystem::Send(Handle window, uint32_t message, uint64_t wParam, int64_t lParam)
{
    Procedure procedure;
    {
        const std::lock_guard lock(windowsMutex_);
        const WindowState* state = Find(window);
        if (!state || !state->procedure)
            return 0;
        // A copy runs: the procedure may destroy its window, and another thread may too.
        procedure = state->procedure;
    }
    return procedure(window, message, wParam, lParam);
}

void HeadlessWindowSystem::DrainEventFd()
{
    // One read returns the whole count and resets it to zero, however many posts it stands for.
    uint64_t count = 0;
    [[maybe_unused]] const auto read = ::read(eventFd_, &count, sizeof count);
}

bool HeadlessWindowSystem::TakePosted(Message& message, bool remove)
{
    const std::lock_guard lock(queueMutex_);
    if (queue_.empty())
        return false;
    message = queue_.front();
    if (remove) {
        queue_.pop_front();
        // The descriptor stays readable while messages remain and is reset once the last is taken;
        // otherwise every later poll would return at once.
        if (queue_.empty())
            DrainEventFd();
    }
    return true;
}

void HeadlessWindowSystem::FollowRealClock()
{
    realClock_ = true;
    // Stored right away so that a timer set next counts from real time, not from the scripted
    // counter.
    now_.store(RealMilliseconds());
}

bool HeadlessWindowSystem::TakeTimer(Message& message, bool remove)
{
    const std::lock_guard lock(windowsMutex_);
    // With the real clock, the counter is refreshed before each look at the timers, which also
    // overrides anything Sleep added.
    if (realClock_)
        now_.store(RealMilliseconds());
    return timers_.TakeDue(now_.load(), message, remove);
}

bool HeadlessWindowSystem::Peek(Message& message, bool remove)
{
    // The first source with a message ends the search, so at most one message is removed. Even a
    // look without removal may translate script events and so change keys, cursor and clock.
    return TakePosted(message, remove) || TakeInput(message, remove) || TakeTimer(message, remove);
}

// Translates script events one at a time until one yields a message; a sleep, or a move over no
// window, yields none.
bool HeadlessWindowSystem::TakeInput(Message& message, bool remove)
{
    while (input_.empty() && !script_.empty()) {
        // A sleep makes timers due; they come before the rest of the script.
        Message due;
        // After a sleep of 100 ms, a timer due at 50 ms ends the search here, and Peek then takes
        // that timer before the next scripted event.
        if (afterSleep_ && TakeTimer(due, false))
            return false;
        const DeviceEvent event = std::move(script_.front());
        script_.pop_front();
        // Stays set until an event other than a sleep is taken, so every timer that came due is
        // delivered first.
        afterSleep_ = event.kind == DeviceEvent::Kind::Sleep;
        Translate(event);
    }
    if (input_.empty())
        return false;
    message = input_.front();
    if (remove)
        input_.pop_front();
    return true;
}

// Builds the button and modifier flags from the key table, so a key change must be recorded before
// its message is built.
uint64_t HeadlessWindowSystem::MouseFlags() const
{
    const auto down = [this](uint32_t key) { return (GetKeyState(key) & 0x8000) != 0; };
    return (down(VK_LBUTTON) ? MK_LBUTTON : 0) | (down(VK_RBUTTON) ? MK_RBUTTON : 0) | (down(VK_SHIFT) ? MK_SHIFT : 0) |
           (down(VK_CONTROL) ? MK_CONTROL : 0) | (down(VK_MENU) ? MK_ALT : 0);
}

// Turns one scripted event into state changes and queued messages. windowsMutex_ must be free, as
// the helpers used here take it themselves.
void HeadlessWindowSystem::Translate(const DeviceEvent& event)
{
    const auto clientPoint = [this](Handle window) {
        Rect rect;
        {
            const std::lock_guard lock(windowsMutex_);
            rect = ScreenRectLocked(window);
        }
        // Relative to the window's top left corner, and negative when a captured pointer is above
        // or left of it.
        return MakePointLParam(cursor_.x - rect.left, cursor_.y - rect.top);
    };
    const Handle captured = capture_.load();
    // A captured window receives mouse events wherever the pointer is.
    const Handle pointed = captured != 0 ? captured : WindowFromPoint(cursor_);
    switch (event.kind) {
    case DeviceEvent::Kind::Sleep:
        Sleep(event.ms);
        return;
    case DeviceEvent::Kind::Move:
        cursor_ = event.point;
        // Looked up again because the cursor has just moved; the window found above belongs to its
        // old position.
        if (const Handle window = captured != 0 ? captured : WindowFromPoint(cursor_); window != 0)
            input_.push_back({window, WM_MOUSEMOVE, MouseFlags(), clientPoint(window)});
        return;
    case DeviceEvent::Kind::Button: {
        const uint32_t key = event.button == 3 ? VK_RBUTTON : VK_LBUTTON;
        // Recorded before the window test, so the key table stays right even for a click outside
        // every window, and the flags of a press include its own button.
        SetKeyState(key, event.down, false);
        if (pointed == 0)
            return;
        // clicks_ chooses the message for a press from the window, button, place and time; a
        // release depends on the button alone.
        const uint32_t message = event.down ? clicks_.Press(pointed, event.button, cursor_, now_.load())
                                            : (event.button == 3 ? WM_RBUTTONUP : WM_LBUTTONUP);
        input_.push_back({pointed, message, MouseFlags(), clientPoint(pointed)});
        return;
    }
    case DeviceEvent::Kind::Wheel:
        // Unlike the other mouse messages, the wheel carries screen coordinates.
        if (pointed != 0)
            input_.push_back({pointed, WM_MOUSEWHEEL,
                              MakeWParam(static_cast<uint32_t>(MouseFlags()), static_cast<uint32_t>(event.wheel)),
                              MakePointLParam(cursor_.x, cursor_.y)});
        return;
    case DeviceEvent::Kind::Key: {
        const uint16_t before = GetKeyState(event.key);
        const bool wasDown = (before & 0x8000) != 0;
        const bool lock = event.key == VK_CAPITAL || event.key == VK_NUMLOCK || event.key == VK_SCROLL;
        const bool toggled = (before & 1) != 0;
        // A lock key flips only on a fresh press: Caps Lock going down turns 0 into 1, while
        // repeats and the release leave it at 1. Other keys keep their bit.
        SetKeyState(event.key, event.down, lock && event.down && !wasDown ? !toggled : toggled);
        // Without a focused window, keys go to the active one.
        const Handle target = focus_ != 0 ? focus_ : active_;
        if (target == 0)
            return;
        // The Alt key itself does not count, so pressing it alone gives WM_KEYDOWN, while another
        // key pressed with it gives WM_SYSKEYDOWN.
        const bool alt = (GetKeyState(VK_MENU) & 0x8000) != 0 && event.key != VK_MENU;
        input_.push_back({target, event.down ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP),
                          event.key, Tree::KeyLParam(event.down, wasDown, event.extended, 0)});
        // One message for each UTF-16 unit, so a character outside the basic plane arrives as two,
        // after its key message.
        for (const char16_t unit : event.text)
            input_.push_back({target, alt ? WM_SYSCHAR : WM_CHAR, unit, Tree::KeyLParam(true, wasDown, false, 0)});
        return;
    }
    }
}

// Returns false for WM_QUIT. On the real clock it first blocks until some source has a message; on
// the scripted clock it relies on the bounded Wait.
bool HeadlessWindowSystem::Get(Message& message)
{
    // Each wake looks at every source again, since poll may end by a post or by its timeout.
    while (realClock_ && !Peek(message, false)) {
        int wait = 0;
        {
            const std::lock_guard lock(windowsMutex_);
            wait = timers_.MsUntilNext(RealMilliseconds());
        }
        pollfd descriptor {eventFd_, POLLIN, 0};
        // With no timer set, only a post ends the wait. Otherwise it lasts at least 1 ms, which
        // keeps the loop from spinning on a zero timeout.
        poll(&descriptor, 1, wait < 0 ? -1 : std::max(wait, 1));
    }
    if (!Wait()) {
        // Nothing can ever come: report it as the end of the loop rather than hang.
        message = {0, WM_QUIT, 0, 0};
        return false;
    }
    // Wait only looked; this takes the message out.
    Peek(message, true);
    return message.message != WM_QUIT;
}

bool HeadlessWindowSystem::Wait()
{
    // Nothing scripted and no timer due: waiting can only end by a post from another thread.
    Message ignored;
    if (Peek(ignored, false))
        return true;
    pollfd descriptor {eventFd_, POLLIN, 0};
    // Bounded, so a script that has run dry cannot hang its caller for good.
    poll(&descriptor, 1, static_cast<int>(waitBoundMs_));
    return Peek(ignored, false);
}

int64_t HeadlessWindowSystem::Dispatch(const Message& message)
{
    return Tree::DispatchUnlessDisabled(*this, message);
}

void HeadlessWindowSystem::PostQuit(int exitCode)
{
    // Travels in the posted queue, so it comes after messages posted earlier but ahead of input
    // and timers. The exit code goes in wParam.
    Post(0, WM_QUIT, static_cast<uint64_t>(exitCode), 0);
}

void HeadlessWindowSystem::PumpPending()
{
    Message message;
    // Looks before removing, so WM_QUIT stays in the queue for the loop outside, which must see it
    // to end.
    while (Peek(message, false) && message.message != WM_QUIT) {
        Peek(message, true);
        Dispatch(message);
    }
}

// Returns at once: only the counter moves, and timers that become due are picked up by the next
// Peek.
void HeadlessWindowSystem::Sleep(uint32_t ms)
{
    now_.fetch_add(ms);
}

bool HeadlessWindowSystem::SetTimer(Handle window, uint64_t id, uint32_t intervalMs)
{
    const std::lock_guard lock(windowsMutex_);
    if (!Find(window))
        return false;
    // The interval counts from the current counter, so on the scripted clock only sleeps bring the
    // timer closer.
    timers_.Set(window, id, intervalMs, now_.load());
    return true;
}

bool HeadlessWindowSystem::KillTimer(Handle window, uint64_t id)
{
    const std::lock_guard lock(windowsMutex_);
    return timers_.Kill(window, id);
}

// A window of 0 takes the focus away from all. Setting the window that already has it succeeds
// without messages.
bool HeadlessWindowSystem::SetFocus(Handle window)
{
    if (window != 0 && !IsWindow(window))
        return false;
    const Handle previous = focus_;
    if (previous == window)
        return true;
    // Changed before the messages, so both procedures find the new focus. The loser is told who
    // gains it and the gainer who lost it.
    focus_ = window;
    if (IsWindow(previous))
        Send(previous, WM_KILLFOCUS, window, 0);
    if (window != 0)
        Send(window, WM_SETFOCUS, previous, 0);
    return true;
}

bool HeadlessWindowSystem::SetCapture(Handle window)
{
    if (!IsWindow(window))
        return false;
    const Handle previous = capture_;
    capture_ = window;
    // Taking the capture again with the same window sends nothing; another holder is told which
    // window replaced it.
    if (previous != window && IsWindow(previous))
        Send(previous, WM_CAPTURECHANGED, 0, static_cast<int64_t>(window));
    return true;
}

void HeadlessWindowSystem::ReleaseCapture()
{
    const Handle previous = capture_;
    // Cleared before the message, so the procedure finds no capture in force.
    capture_ = 0;
    if (IsWindow(previous))
        Send(previous, WM_CAPTURECHANGED, 0, 0);
}

uint16_t HeadlessWindowSystem::GetKeyState(uint32_t virtualKey) const
{
    const auto it = keys_.find(virtualKey);
    return it == keys_.end() ? 0 : it->second;
}

void HeadlessWindowSystem::SetKeyState(uint32_t virtualKey, bool down, bool toggled)
{
    // Bit 15 is down and bit 0 is toggled: Caps Lock held and switched on reads 0x8001.
    keys_[virtualKey] = static_cast<uint16_t>((down ? 0x8000 : 0) | (toggled ? 1 : 0));
}

Handle HeadlessWindowSystem::WindowFromPoint(const Point& screen) const
{
    const std::lock_guard lock(windowsMutex_);
    return WindowFromPointLocked(screen);
}

// The caller holds windowsMutex_, as for WindowFromPointLocked.
Rect HeadlessWindowSystem::ScreenRectLocked(Handle window) const
{
    return Tree::ScreenRectOf(windows_, window);
}

Handle HeadlessWindowSystem::WindowFromPointLocked(const Point& screen) const
{
    // The topmost visible top-level window there, then its topmost visible child there, deepest.
    const auto topmostAt = [&](Handle parent) -> Handle {
        // Walked from the back, because a window later in order_ lies above the earlier ones.
        for (auto it = order_.rbegin(); it != order_.rend(); ++it) {
            const WindowState& state = windows_.at(*it);
            if (state.description.parent == parent && state.visible && !state.description.style.messageOnly &&
                Contains(ScreenRectLocked(*it), screen))
                return *it;
        }
        return 0;
    };
    Handle found = topmostAt(0);
    // Goes down one level at a time until no child matches. A child of a hidden window, or one
    // reaching outside its parent at this point, is therefore not found.
    for (Handle child = found; child != 0; child = topmostAt(child))
        found = child;
    return found;
}

// Copies the given surface rectangles into the window's buffer, where surface point (x, y) lands
// at (x + offset.x, y + offset.y).
bool HeadlessWindowSystem::Present(Handle window, const Surface& surface, const std::vector<Rect>& rects, Point offset)
{
    const std::lock_guard lock(windowsMutex_);
    WindowState* state = Find(window);
    if (!state || surface.pixels == nullptr)
        return false;
    const int width = std::max(0, state->description.rect.Width());
    const int height = std::max(0, state->description.rect.Height());
    // Allocates zeroed pixels on the first call or after a resize emptied the buffer; otherwise
    // the earlier contents stay.
    state->front.resize(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    for (const Rect& rect : rects) {
        // Cut to the surface, then to the window.
        const int left = std::max({rect.left, 0, -offset.x});
        // With an offset of -10 and a window 100 wide, columns 10 to 109 of the surface are
        // allowed, landing on 0 to 99.
        const int top = std::max({rect.top, 0, -offset.y});
        const int right = std::min({rect.right, surface.width - 1, width - 1 - offset.x});
        const int bottom = std::min({rect.bottom, surface.height - 1, height - 1 - offset.y});
        if (right < left || bottom < top)
            continue;
        for (int y = top; y <= bottom; ++y) {
            // Surface rows are stride pixels apart, while the window's rows follow each other
            // without padding.
            const uint32_t* from = surface.pixels + static_cast<ptrdiff_t>(y) * surface.stride + left;
            uint32_t* to = state->front.data() + static_cast<ptrdiff_t>(y + offset.y) * width + left + offset.x;
            std::copy(from, from + (right - left + 1), to);
        }
        // Logged as cut, in window coordinates; the order is left, right, top, bottom.
        state->presented.push_back({left + offset.x, right + offset.x, top + offset.y, bottom + offset.y});
    }
    return true;
}

uint64_t HeadlessWindowSystem::CreateCursor(const CursorImage& image)
{
    const uint64_t cursor = nextCursor_++;
    cursors_[cursor] = image;
    return cursor;
}

// Null for an unknown cursor; otherwise a pointer to the stored image, not a copy.
const CursorImage* HeadlessWindowSystem::GetCursorImage(uint64_t cursor) const
{
    const auto it = cursors_.find(cursor);
    return it == cursors_.end() ? nullptr : &it->second;
}

// Finds the window and reads its pixel under one lock, so the window cannot vanish in between. The
// result is 0 where there is no window or nothing has been presented.
uint32_t HeadlessWindowSystem::GetScreenPixel(const Point& screen) const
{
    const std::lock_guard lock(windowsMutex_);
    const Handle window = WindowFromPointLocked(screen);
    const WindowState* state = Find(window);
    if (!state || state->front.empty())
        return 0;
    const Rect rect = ScreenRectLocked(window);
    // In a window 100 wide, the point 5 across and 2 down is element 205. The mask drops the top
    // byte and leaves the colour.
    return state->front[static_cast<size_t>(screen.y - rect.top) * static_cast<size_t>(rect.Width()) +
                        static_cast<size_t>(screen.x - rect.left)] &
           0xFFFFFFu;
}

// The lock ends with the call, so the pointer holds only while the window exists, and a later
// Present or resize changes what it shows.
const std::vector<uint32_t>* HeadlessWindowSystem::GetFrontBuffer(Handle window) const
{
    const std::lock_guard lock(windowsMutex_);
    const WindowState* state = Find(window);
    return state ? &state->front : nullptr;
}

// The same lifetime applies here. Present adds one entry for each rectangle it copied, and a
// resize does not empty the log.
const std::vector<Rect>* HeadlessWindowSystem::GetPresentLog(Handle window) const
{
    const std::lock_guard lock(windowsMutex_);
    const WindowState* state = Find(window);
    return state ? &state->presented : nullptr;
}

} // namespace Platform::Window
