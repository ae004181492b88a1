#pragma once

#include "platform/window/CursorMasks.h"
#include "platform/window/Messages.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Native windows for the toolkit: top-level, owned and child windows with a window procedure
// each, one message queue, window timers, focus, activation and capture, and presenting a
// 32-bit surface into a window. Two backends: headless (memory only, a manual clock; tests and
// the automation bridge) and X11.
//
// Every window belongs to the thread that made the system (the UI thread); all operations run
// there except Post, which any thread may call.
namespace Platform::Window {

// Never reused within a process; 0 is no window.
using Handle = uint64_t;

// Inclusive edges, as the toolkit's rectangles.
struct Rect {
    int left = 0;
    int right = -1;
    int top = 0;
    int bottom = -1;
    int Width() const { return right - left + 1; }
    int Height() const { return bottom - top + 1; }
    bool IsEmpty() const { return right < left || bottom < top; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// Widths, in pixels, of the four sides of a window manager's frame.
struct FrameExtents {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
    friend bool operator==(const FrameExtents&, const FrameExtents&) = default;
};

struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Style {
    bool popup = false; // no frame, placed as asked (menus, tool tips)
    bool tool = false;  // kept out of the task list
    bool resizable = false;
    bool minBox = false;
    bool maxBox = false;
    bool topmost = false;
    bool palette = false;     // kept open beside its owner (a floating panel), not a dialog
    bool child = false;       // lives inside its parent's client area
    bool messageOnly = false; // never shown nor listed: a target for posted and timer messages
};

struct Message {
    Handle window = 0;
    uint32_t message = 0;
    uint64_t wParam = 0;
    int64_t lParam = 0;
};

using Procedure = std::function<int64_t(Handle, uint32_t message, uint64_t wParam, int64_t lParam)>;

struct WindowDescription {
    Style style;
    Handle owner = 0;
    Handle parent = 0; // for child windows
    Rect rect;         // client area, screen coordinates (child: parent's client coordinates)
    std::u16string title;
};

// A 32-bit top-down surface; words 0xAARRGGBB.
struct Surface {
    const uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0; // in words
};

// Pixel memory a backend presents without copying (shared with the display server). Freeing it
// after its window system is gone is safe.
class SurfaceMemory {
public:
    virtual ~SurfaceMemory() = default;
    virtual uint32_t* Pixels() const = 0;
    // In words.
    virtual int Stride() const = 0;
};

// What another program drags over one of our windows, read once it first moves there: the
// paths of a text/uri-list and UTF-8 text, each when offered and readable.
struct ExternalDrag {
    bool hasPaths = false;
    std::vector<std::string> paths;
    bool hasText = false;
    std::string text;
};

// Takes drags from other programs over a window and its children. Points on the screen; the
// effect is the toolkit's: 0 refused, 1 copy.
class ExternalDropTarget {
public:
    virtual ~ExternalDropTarget() = default;
    virtual uint32_t ExternalDragEnter(const ExternalDrag& drag, Point screen) = 0;
    virtual uint32_t ExternalDragOver(Point screen) = 0;
    virtual void ExternalDragLeave() = 0;
    virtual uint32_t ExternalDrop(Point screen) = 0;
};

class WindowSystem {
public:
    virtual ~WindowSystem() = default;

    // The process's window system: the one installed last, else a headless one made on first use.
    static WindowSystem& Current();
    // Installs the system the process uses from now on; the earlier one is destroyed. UI thread,
    // before any window exists.
    static void Install(std::unique_ptr<WindowSystem> system);
    // Makes the system the one Current gives until one is installed, when none was made yet
    // (false: it is dropped). The process does not pump it: whoever made it does.
    static bool InstallDefault(std::unique_ptr<WindowSystem> system);
    // Whether the process installed the current system (and so pumps it); false while none
    // is installed, also once the default was made. Any thread.
    static bool IsInstalled();

    // Registered message numbers from kFirstRegisteredMessage; the same name (ignoring case)
    // always gives the same number. Any thread.
    static uint32_t RegisterMessage(std::string_view name);

    // Sends WM_CREATE; 0 when the owner or parent is not a window.
    virtual Handle CreateWindow(const WindowDescription& description, Procedure procedure) = 0;
    // Children first, each window's procedure getting WM_DESTROY before it is gone.
    virtual bool DestroyWindow(Handle window) = 0;
    virtual bool IsWindow(Handle window) const = 0;
    virtual Handle GetParent(Handle window) const = 0;
    virtual Handle GetOwner(Handle window) const = 0;
    // Top-level windows (no parent, not message-only), in creation order.
    virtual std::vector<Handle> GetTopLevelWindows() const = 0;
    // A disabled window gets no input.
    virtual bool EnableWindow(Handle window, bool enabled) = 0;
    virtual bool IsWindowEnabled(Handle window) const = 0;
    virtual bool ShowWindow(Handle window, bool show, bool activate) = 0;
    virtual bool IsWindowVisible(Handle window) const = 0;
    // Client area in screen coordinates, a child's too; SetClientRect and a description take a
    // child's rectangle in its parent's client coordinates, as the window moves with its parent.
    virtual Rect GetClientRect(Handle window) const = 0;
    virtual bool SetClientRect(Handle window, const Rect& rect) = 0;
    virtual bool SetTitle(Handle window, std::u16string_view title) = 0;
    virtual std::u16string GetTitle(Handle window) const = 0;
    // Smallest and largest client size the window manager lets the user choose; 0 is no limit.
    virtual void SetSizeLimits(Handle window, int minWidth, int minHeight, int maxWidth, int maxHeight) = 0;
    // The widths of the decorations the window manager draws around a top-level window; all 0
    // when there are none (headless, popups, children, no window manager yet).
    virtual FrameExtents GetFrameExtents(Handle /*window*/) const { return {}; }
    // Whether a window manager runs; without one nothing draws a top-level window's caption,
    // so nothing offers to close it either.
    virtual bool HasWindowManager() const { return false; }
    // A top-level window's opacity, 255 opaque; false for a child or no window.
    virtual bool SetOpacity(Handle /*window*/, uint8_t /*alpha*/) { return false; }
    virtual uint8_t GetOpacity(Handle /*window*/) const { return 255; }
    // The opacity of the top-level window holding the window (itself, or the ancestor under the
    // desktop, another program's included), acted on only when another window owns that
    // top-level (transient for it: a host's floating window). 255 makes it opaque again. False
    // when nothing was changed.
    virtual bool SetOwnedTopLevelOpacity(Handle /*window*/, uint8_t /*alpha*/) { return false; }
    // A top-level window's state as the desktop keeps it: above the others, maximized,
    // minimized, raised to the top (and activated) or lowered to the bottom of the stack.
    // Acted on by the window manager where one runs; false for a child or no window.
    virtual bool SetTopmost(Handle /*window*/, bool /*topmost*/) { return false; }
    virtual bool SetMaximized(Handle /*window*/, bool /*maximized*/) { return false; }
    virtual bool Minimize(Handle /*window*/) { return false; }
    virtual bool Raise(Handle /*window*/, bool /*activate*/) { return false; }
    virtual bool Lower(Handle /*window*/) { return false; }

    // The window rectangle for a client rectangle: the window manager draws frames outside the
    // client area, so both are the same here.
    static Rect AdjustRect(const Rect& client, const Style&) { return client; }

    // Queue. Post: any thread; false when the window is gone.
    virtual bool Post(Handle window, uint32_t message, uint64_t wParam, int64_t lParam) = 0;
    virtual int64_t Send(Handle window, uint32_t message, uint64_t wParam, int64_t lParam) = 0;
    // WM_TIMER only when nothing else is queued.
    virtual bool Peek(Message& message, bool remove) = 0;
    // False once WM_QUIT is taken (its code in wParam).
    virtual bool Get(Message& message) = 0;
    // Blocks until a message can be taken; false when none can ever come (headless: nothing
    // queued and no timer left).
    virtual bool Wait() = 0;
    virtual int64_t Dispatch(const Message& message) = 0;
    virtual void PostQuit(int exitCode) = 0;
    // Dispatches everything that is due now, for a host that drives the queue itself.
    virtual void PumpPending() = 0;
    // Readable while messages may be pending; for a host's own poll loop.
    virtual int GetEventDescriptor() const = 0;

    // Window timers: a timer of the same window and id is replaced.
    virtual bool SetTimer(Handle window, uint64_t id, uint32_t intervalMs) = 0;
    virtual bool KillTimer(Handle window, uint64_t id) = 0;
    // Milliseconds, wrapping at 32 bits: the one clock of frames, animations, timers and tips.
    // Any thread.
    virtual uint32_t TickCount() const = 0;

    // Input state. A child with the keyboard focus hands it to its parent when it is hidden or
    // destroyed.
    virtual Handle GetFocus() const = 0;
    virtual bool SetFocus(Handle window) = 0;
    virtual Handle GetActiveWindow() const = 0;
    // Whether a top-level window's caption shows it active: what the default handling of its last
    // WM_NCACTIVATE kept. A window manager draws the caption from the focus of its own; this is
    // the state the window asked for, which the toolkit's frames keep for a pop-up list.
    virtual void SetCaptionActive(Handle window, bool active) = 0;
    virtual bool IsCaptionActive(Handle window) const = 0;
    virtual Handle GetCapture() const = 0;
    virtual bool SetCapture(Handle window) = 0;
    virtual void ReleaseCapture() = 0;
    // Bit 15 the key is down, bit 0 its toggle (lock keys).
    virtual uint16_t GetKeyState(uint32_t virtualKey) const = 0;
    virtual Point GetCursorPosition() const = 0;
    virtual Handle WindowFromPoint(const Point& screen) const = 0;
    // Asks for a WM_MOUSELEAVE when the pointer leaves the window.
    virtual void TrackMouseLeave(Handle window) = 0;

    // Cursors over this process's windows: 0 for none (creation failed) and the system's arrow.
    virtual uint64_t CreateCursor(const CursorImage& image) = 0;
    virtual void DestroyCursor(uint64_t cursor) = 0;
    virtual void SetCursor(uint64_t cursor) = 0;
    virtual uint64_t GetCursor() const = 0;

    // Memory for a surface of that size that Present takes as it is; null: keep it on the heap.
    virtual std::unique_ptr<SurfaceMemory> AllocateSurface(int, int) { return nullptr; }

    // Copies each rectangle of the surface into the window's client area at rectangle + offset.
    virtual bool Present(Handle window, const Surface& surface, const std::vector<Rect>& rects, Point offset) = 0;

    // Lets other programs drop on the window (null: no longer); not owned. Nothing comes on a
    // system without other programs.
    virtual void SetExternalDropTarget(Handle, ExternalDropTarget*) {}

    // The desktop's work area; a screen pixel as 0xRRGGBB (alpha undefined), 0 outside.
    virtual Rect GetWorkArea() const = 0;
    virtual uint32_t GetScreenPixel(const Point& screen) const = 0;
};

} // namespace Platform::Window
