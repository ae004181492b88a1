#pragma once

#include "platform/window/WindowSystem.h"
#include "platform/window/WindowTree.h"

#include <atomic>
#include <deque>
#include <initializer_list>
#include <map>
#include <mutex>
#include <string>

namespace Platform::Window {

// What a user does, for a headless script: translated into messages only when the queue
// reaches it (after what was posted before), so one script drives nested message loops too.
struct DeviceEvent {
    enum class Kind { Move, Button, Wheel, Key, Sleep };
    Kind kind = Kind::Move;
    Point point;           // Move: the screen point
    int button = 1;        // Button: 1 left, 3 right
    bool down = true;      // Button, Key
    int wheel = 0;         // Wheel: +120 a notch away from the user
    uint32_t key = 0;      // Key: the virtual key
    std::u16string text;   // Key down: the characters it types
    bool extended = false; // Key: keypad Enter, the navigation block
    uint32_t ms = 0;       // Sleep: advances the clock, firing due timers

    static DeviceEvent MoveTo(Point screen)
    {
        DeviceEvent event;
        event.point = screen;
        return event;
    }
    static DeviceEvent Press(int button) { return Button(button, true); }
    static DeviceEvent Release(int button) { return Button(button, false); }
    static DeviceEvent Wheel(int delta)
    {
        DeviceEvent event;
        event.kind = Kind::Wheel;
        event.wheel = delta;
        return event;
    }
    static DeviceEvent KeyDown(uint32_t key, std::u16string text = {}, bool extended = false)
    {
        DeviceEvent event = Key(key, true, extended);
        event.text = std::move(text);
        return event;
    }
    static DeviceEvent KeyUp(uint32_t key, bool extended = false) { return Key(key, false, extended); }
    static DeviceEvent Sleep(uint32_t ms)
    {
        DeviceEvent event;
        event.kind = Kind::Sleep;
        event.ms = ms;
        return event;
    }

private:
    static DeviceEvent Button(int button, bool down)
    {
        DeviceEvent event;
        event.kind = Kind::Button;
        event.button = button;
        event.down = down;
        return event;
    }
    static DeviceEvent Key(uint32_t key, bool down, bool extended)
    {
        DeviceEvent event;
        event.kind = Kind::Key;
        event.key = key;
        event.down = down;
        event.extended = extended;
        return event;
    }
};

// Windows in memory on a manual clock. Each window has a front buffer that Present copies into
// and a log of what was presented; tests set key state, the cursor, the work area and advance
// the clock, which fires the timers that come due. Windows and their timers may be made, queried
// and destroyed from any thread (each instance's timer window is made on its creator's thread);
// Post too. Input, focus, cursors and the message loop are the UI thread's.
class HeadlessWindowSystem final : public WindowSystem {
public:
    HeadlessWindowSystem();
    ~HeadlessWindowSystem() override;

    Handle CreateWindow(const WindowDescription& description, Procedure procedure) override;
    bool DestroyWindow(Handle window) override;
    bool IsWindow(Handle window) const override;
    Handle GetParent(Handle window) const override;
    Handle GetOwner(Handle window) const override;
    std::vector<Handle> GetTopLevelWindows() const override;
    bool EnableWindow(Handle window, bool enabled) override;
    bool IsWindowEnabled(Handle window) const override;
    bool ShowWindow(Handle window, bool show, bool activate) override;
    bool IsWindowVisible(Handle window) const override;
    Rect GetClientRect(Handle window) const override;
    bool SetClientRect(Handle window, const Rect& rect) override;
    bool SetTitle(Handle window, std::u16string_view title) override;
    std::u16string GetTitle(Handle window) const override;
    void SetSizeLimits(Handle window, int minWidth, int minHeight, int maxWidth, int maxHeight) override;
    bool SetOpacity(Handle window, uint8_t alpha) override;
    uint8_t GetOpacity(Handle window) const override;
    bool SetOwnedTopLevelOpacity(Handle window, uint8_t alpha) override;

    bool Post(Handle window, uint32_t message, uint64_t wParam, int64_t lParam) override;
    int64_t Send(Handle window, uint32_t message, uint64_t wParam, int64_t lParam) override;
    bool Peek(Message& message, bool remove) override;
    bool Get(Message& message) override;
    bool Wait() override;
    int64_t Dispatch(const Message& message) override;
    void PostQuit(int exitCode) override;
    void PumpPending() override;
    int GetEventDescriptor() const override { return eventFd_; }

    bool SetTimer(Handle window, uint64_t id, uint32_t intervalMs) override;
    bool KillTimer(Handle window, uint64_t id) override;
    // Any thread.
    uint32_t TickCount() const override { return now_.load(); }

    Handle GetFocus() const override { return focus_.load(); }
    bool SetFocus(Handle window) override;
    Handle GetActiveWindow() const override { return active_.load(); }
    void SetCaptionActive(Handle window, bool active) override;
    bool IsCaptionActive(Handle window) const override;
    Handle GetCapture() const override { return capture_.load(); }
    bool SetCapture(Handle window) override;
    void ReleaseCapture() override;
    uint16_t GetKeyState(uint32_t virtualKey) const override;
    Point GetCursorPosition() const override { return cursor_; }
    Handle WindowFromPoint(const Point& screen) const override;
    void TrackMouseLeave(Handle window) override { leaveTracked_ = window; }

    uint64_t CreateCursor(const CursorImage& image) override;
    void DestroyCursor(uint64_t cursor) override { cursors_.erase(cursor); }
    void SetCursor(uint64_t cursor) override { shownCursor_ = cursors_.count(cursor) != 0 ? cursor : 0; }
    uint64_t GetCursor() const override { return shownCursor_; }

    bool Present(Handle window, const Surface& surface, const std::vector<Rect>& rects, Point offset) override;

    Rect GetWorkArea() const override { return workArea_; }
    uint32_t GetScreenPixel(const Point& screen) const override;

    // Test controls.
    // Appends to the device script.
    void Script(std::initializer_list<DeviceEvent> events) { script_.insert(script_.end(), events); }
    bool ScriptDone() const { return script_.empty() && input_.empty(); }
    // Advances the clock by ms, dispatching nothing: due timers queue their WM_TIMER.
    void Sleep(uint32_t ms);
    void SetTickCount(uint32_t now) { now_.store(now); }
    void SetKeyState(uint32_t virtualKey, bool down, bool toggled);
    void SetCursorPosition(const Point& screen) { cursor_ = screen; }
    void SetWorkArea(const Rect& area) { workArea_ = area; }
    // How long Wait blocks for a post from another thread before it reports that nothing came.
    void SetWaitBound(uint32_t ms) { waitBoundMs_ = ms; }
    // A program without a screen: the clock follows the steady clock, timers fire as time passes,
    // and Get waits for the next message however long it takes (a quit ends the loop).
    void FollowRealClock();
    Handle GetLeaveTracked() const { return leaveTracked_.load(); }
    struct MinMax {
        int minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
    };
    MinMax GetSizeLimits(Handle window) const;
    // The image a created cursor was made from; null for none.
    const CursorImage* GetCursorImage(uint64_t cursor) const;
    // The front buffer, width × height of the client area, 0 where nothing was presented. The
    // screen (GetScreenPixel) shows a child's over its parent's.
    const std::vector<uint32_t>* GetFrontBuffer(Handle window) const;
    // Every rectangle presented so far, in client coordinates.
    const std::vector<Rect>* GetPresentLog(Handle window) const;

private:
    struct WindowState : Tree::Record {
        MinMax limits;
        uint8_t opacity = 255;
        std::vector<uint32_t> front;
        std::vector<Rect> presented;
    };

    // Under windowsMutex_.
    WindowState* Find(Handle window);
    const WindowState* Find(Handle window) const;
    Handle WindowFromPointLocked(const Point& screen) const;
    // Children's rectangles made screen ones.
    Rect ScreenRectLocked(Handle window) const;
    bool TakePosted(Message& message, bool remove);
    bool TakeTimer(Message& message, bool remove);
    bool TakeInput(Message& message, bool remove);
    void Translate(const DeviceEvent& event);
    uint64_t MouseFlags() const;
    void DrainEventFd();

    // Guards the window table, the handle counter and the timers; never held while a procedure runs.
    mutable std::mutex windowsMutex_;
    std::map<Handle, WindowState> windows_;
    std::vector<Handle> order_;
    Tree::Timers timers_;
    Handle nextHandle_ = 0x10000;
    std::mutex queueMutex_;
    std::deque<Message> queue_;
    std::deque<DeviceEvent> script_;
    // Messages of the script event translated last.
    std::deque<Message> input_;
    Tree::ClickTracker clicks_;
    bool afterSleep_ = false;
    std::map<uint64_t, CursorImage> cursors_;
    uint64_t nextCursor_ = 0x100000;
    uint64_t shownCursor_ = 0;
    int eventFd_ = -1;
    // Read by timer threads.
    std::atomic<uint32_t> now_ {0};
    // Set on the UI thread; a window destroyed on another thread clears the ones naming it.
    std::atomic<Handle> focus_ {0};
    std::atomic<Handle> active_ {0};
    std::atomic<Handle> capture_ {0};
    std::atomic<Handle> leaveTracked_ {0};
    Point cursor_;
    Rect workArea_ {0, 1919, 0, 1039};
    std::map<uint32_t, uint16_t> keys_;
    uint32_t waitBoundMs_ = 10000;
    bool realClock_ = false;
};

} // namespace Platform::Window
