#include "platform/window/X11WindowSystem.h"

#include "platform/os/Clock.h"
#include "platform/window/WindowTree.h"
#include "platform/window/X11Clipboard.h"
#include "platform/window/X11DropTarget.h"
#include "platform/window/X11ErrorLog.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/keysym.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Platform::Window {

namespace {

constexpr int kWheelDelta = 120;

uint32_t VirtualKey(KeySym sym, bool& extended)
{
    extended = false;
    if (sym >= XK_a && sym <= XK_z)
        return static_cast<uint32_t>('A' + (sym - XK_a));
    if (sym >= XK_A && sym <= XK_Z)
        return static_cast<uint32_t>('A' + (sym - XK_A));
    if (sym >= XK_0 && sym <= XK_9)
        return static_cast<uint32_t>('0' + (sym - XK_0));
    if (sym >= XK_F1 && sym <= XK_F24)
        return VK_F1 + static_cast<uint32_t>(sym - XK_F1);
    switch (sym) {
    case XK_KP_Enter:
        extended = true;
        return VK_RETURN;
    case XK_Return:
        return VK_RETURN;
    case XK_Tab:
    case XK_ISO_Left_Tab:
        return VK_TAB;
    case XK_Escape:
        return VK_ESCAPE;
    case XK_BackSpace:
        return VK_BACK;
    case XK_space:
        return VK_SPACE;
    case XK_Delete:
        extended = true;
        return VK_DELETE;
    case XK_Insert:
        extended = true;
        return VK_INSERT;
    case XK_Home:
        extended = true;
        return VK_HOME;
    case XK_End:
        extended = true;
        return VK_END;
    case XK_Prior:
        extended = true;
        return VK_PRIOR;
    case XK_Next:
        extended = true;
        return VK_NEXT;
    case XK_Left:
        extended = true;
        return VK_LEFT;
    case XK_Right:
        extended = true;
        return VK_RIGHT;
    case XK_Up:
        extended = true;
        return VK_UP;
    case XK_Down:
        extended = true;
        return VK_DOWN;
    case XK_Shift_L:
    case XK_Shift_R:
        return VK_SHIFT;
    case XK_Control_L:
    case XK_Control_R:
        return VK_CONTROL;
    case XK_Alt_L:
    case XK_Alt_R:
        return VK_MENU;
    case XK_Caps_Lock:
        return VK_CAPITAL;
    case XK_Num_Lock:
        return VK_NUMLOCK;
    case XK_Scroll_Lock:
        return VK_SCROLL;
    case XK_Pause:
        return VK_PAUSE;
    case XK_Menu:
        extended = true;
        return VK_APPS;
    case XK_equal:
        return VK_OEM_PLUS;
    case XK_minus:
        return VK_OEM_MINUS;
    case XK_bracketleft:
        return VK_OEM_4;
    case XK_backslash:
        return VK_OEM_5;
    case XK_bracketright:
        return VK_OEM_6;
    case XK_semicolon:
        return VK_OEM_1;
    case XK_apostrophe:
        return VK_OEM_7;
    case XK_comma:
        return VK_OEM_COMMA;
    case XK_period:
        return VK_OEM_PERIOD;
    case XK_slash:
        return VK_OEM_2;
    case XK_grave:
        return VK_OEM_3;
    // The keypad: digits with Num Lock, else the navigation keys it doubles (not extended).
    case XK_KP_Multiply:
        return VK_MULTIPLY;
    case XK_KP_Add:
        return VK_ADD;
    case XK_KP_Separator:
        return VK_SEPARATOR;
    case XK_KP_Subtract:
        return VK_SUBTRACT;
    case XK_KP_Decimal:
        return VK_DECIMAL;
    case XK_KP_Divide:
        extended = true;
        return VK_DIVIDE;
    case XK_KP_Home:
        return VK_HOME;
    case XK_KP_End:
        return VK_END;
    case XK_KP_Prior:
        return VK_PRIOR;
    case XK_KP_Next:
        return VK_NEXT;
    case XK_KP_Left:
        return VK_LEFT;
    case XK_KP_Right:
        return VK_RIGHT;
    case XK_KP_Up:
        return VK_UP;
    case XK_KP_Down:
        return VK_DOWN;
    case XK_KP_Insert:
        return VK_INSERT;
    case XK_KP_Delete:
        return VK_DELETE;
    case XK_KP_Begin:
        return VK_CLEAR;
    default:
        if (sym >= XK_KP_0 && sym <= XK_KP_9)
            return VK_NUMPAD0 + static_cast<uint32_t>(sym - XK_KP_0);
        return 0;
    }
}

// The key's symbol as the keyboard's layout names it: the first one, but for keypad keys the
// second (the digit) while Num Lock is on and Shift is not held, as X's own text lookup does.
KeySym KeySymbol(XKeyEvent& event)
{
    const KeySym first = XLookupKeysym(&event, 0);
    if (!IsKeypadKey(first))
        return first;
    const KeySym second = XLookupKeysym(&event, 1);
    const bool numLock = (event.state & Mod2Mask) != 0;
    const bool shift = (event.state & ShiftMask) != 0;
    return IsKeypadKey(second) && numLock != shift ? second : first;
}

// Xlib reports protocol errors through one process-wide handler; while a shared-memory attach
// is tried, a refusal is caught here instead of ending the process.
bool& AttachRefused()
{
    static bool refused = false;
    return refused;
}

int CatchAttachError(Display*, XErrorEvent*)
{
    AttachRefused() = true;
    return 0;
}

// Another client's window may be gone by the time we ask about it.
int IgnoreError(Display*, XErrorEvent*)
{
    return 0;
}

// A surface-sized image in a shared-memory segment the server reads directly.
class SharedImage {
public:
    // alive: false once the connection is closed (then only the segment is let go).
    SharedImage(Display* display, Visual* visual, int width, int height, std::shared_ptr<const bool> alive = nullptr)
        : display_(display), alive_(std::move(alive))
    {
        image_ = XShmCreateImage(display, visual, 24, ZPixmap, nullptr, &info_, static_cast<unsigned>(width),
                                 static_cast<unsigned>(height));
        if (image_ == nullptr)
            return;
        info_.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(image_->bytes_per_line) * static_cast<size_t>(height),
                             IPC_CREAT | 0600);
        if (info_.shmid < 0)
            return;
        void* memory = shmat(info_.shmid, nullptr, 0);
        // Gone once both sides have detached.
        shmctl(info_.shmid, IPC_RMID, nullptr);
        if (memory == reinterpret_cast<void*>(-1))
            return;
        info_.shmaddr = image_->data = static_cast<char*>(memory);
        info_.readOnly = False;
        XSync(display, False);
        AttachRefused() = false;
        XErrorHandler previous = XSetErrorHandler(CatchAttachError);
        const Status attached = XShmAttach(display, &info_);
        XSync(display, False);
        XSetErrorHandler(previous);
        attached_ = attached != 0 && !AttachRefused();
    }
    ~SharedImage()
    {
        if (attached_ && (!alive_ || *alive_)) {
            XShmDetach(display_, &info_);
            XSync(display_, False);
        }
        if (info_.shmaddr != nullptr)
            shmdt(info_.shmaddr);
        if (image_ != nullptr) {
            image_->data = nullptr;
            XDestroyImage(image_);
        }
    }
    SharedImage(const SharedImage&) = delete;
    SharedImage& operator=(const SharedImage&) = delete;

    bool IsUsable() const { return attached_; }
    int Width() const { return image_ ? image_->width : 0; }
    int Height() const { return image_ ? image_->height : 0; }
    XImage* Image() const { return image_; }

private:
    Display* display_;
    std::shared_ptr<const bool> alive_;
    XImage* image_ = nullptr;
    XShmSegmentInfo info_ {};
    bool attached_ = false;
};

// The rectangles cut to the surface, empty ones dropped.
std::vector<Rect> CutToSurface(const std::vector<Rect>& rects, const Surface& surface)
{
    std::vector<Rect> cut;
    for (const Rect& rect : rects) {
        const Rect r {std::max(rect.left, 0), std::min(rect.right, surface.width - 1), std::max(rect.top, 0),
                      std::min(rect.bottom, surface.height - 1)};
        if (!r.IsEmpty())
            cut.push_back(r);
    }
    return cut;
}

// A surface's pixels in a shared segment, which presents put without copying.
class SharedSurface final : public SurfaceMemory {
public:
    SharedSurface(std::unique_ptr<SharedImage> image, std::shared_ptr<std::map<const uint32_t*, SharedImage*>> registry)
        : image_(std::move(image)), registry_(std::move(registry))
    {
        (*registry_)[Pixels()] = image_.get();
    }
    ~SharedSurface() override { registry_->erase(Pixels()); }
    uint32_t* Pixels() const override { return reinterpret_cast<uint32_t*>(image_->Image()->data); }
    int Stride() const override { return image_->Image()->bytes_per_line / 4; }

private:
    std::unique_ptr<SharedImage> image_;
    std::shared_ptr<std::map<const uint32_t*, SharedImage*>> registry_;
};

uint64_t MouseFlags(unsigned state)
{
    return ((state & Button1Mask) ? MK_LBUTTON : 0) | ((state & Button3Mask) ? MK_RBUTTON : 0) |
           ((state & Button2Mask) ? MK_MBUTTON : 0) | ((state & ShiftMask) ? MK_SHIFT : 0) |
           ((state & ControlMask) ? MK_CONTROL : 0) | ((state & Mod1Mask) ? MK_ALT : 0);
}

class X11WindowSystem final : public WindowSystem {
public:
    X11WindowSystem(Display* display, bool useSharedMemory, bool logErrors)
        : display_(display), screen_(DefaultScreen(display)), root_(RootWindow(display, screen_)),
          eventFd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), logErrors_(logErrors)
    {
        if (logErrors_)
            X11ErrorLog::Keep(display_);
        deleteWindow_ = XInternAtom(display_, "WM_DELETE_WINDOW", False);
        protocols_ = XInternAtom(display_, "WM_PROTOCOLS", False);
        Visual* visual = DefaultVisual(display_, screen_);
        directWords_ = DefaultDepth(display_, screen_) == 24 && visual->red_mask == 0xFF0000 &&
                       visual->green_mask == 0xFF00 && visual->blue_mask == 0xFF;
        gc_ = XCreateGC(display_, root_, 0, nullptr);
        sharedMemory_ = useSharedMemory && directWords_ && XShmQueryExtension(display_);
        inputMethod_ = XOpenIM(display_, nullptr, nullptr, nullptr);
        clipboard_.emplace(display_);
        drops_.emplace(display_);
        // One descriptor for a host's poll: readable on server input and on posts.
        readyFd_ = epoll_create1(EPOLL_CLOEXEC);
        for (const int fd : {ConnectionNumber(display_), eventFd_}) {
            epoll_event entry {};
            entry.events = EPOLLIN;
            entry.data.fd = fd;
            epoll_ctl(readyFd_, EPOLL_CTL_ADD, fd, &entry);
        }
    }

    ~X11WindowSystem() override
    {
        while (!order_.empty())
            DestroyWindow(order_.back());
        shared_.reset();
        clipboard_.reset();
        drops_.reset();
        for (const auto& [handle, cursor] : cursors_)
            XFreeCursor(display_, cursor);
        if (inputMethod_)
            XCloseIM(inputMethod_);
        XFreeGC(display_, gc_);
        *alive_ = false;
        // Whatever the server still has to say about our requests goes to our log.
        XSync(display_, False);
        if (logErrors_)
            X11ErrorLog::Forget(display_);
        XCloseDisplay(display_);
        if (eventFd_ >= 0)
            close(eventFd_);
        if (readyFd_ >= 0)
            close(readyFd_);
    }

    Handle CreateWindow(const WindowDescription& description, Procedure procedure) override
    {
        if ((description.owner != 0 && !IsWindow(description.owner)) ||
            (description.parent != 0 && !IsWindow(description.parent)))
            return 0;
        const Handle handle = nextHandle_++;
        State& state = windows_[handle];
        state.description = description;
        state.procedure = std::move(procedure);
        if (!description.style.messageOnly) {
            XSetWindowAttributes attributes {};
            attributes.event_mask = ExposureMask | StructureNotifyMask | KeyPressMask | KeyReleaseMask |
                                    ButtonPressMask | ButtonReleaseMask | PointerMotionMask | FocusChangeMask |
                                    LeaveWindowMask;
            attributes.override_redirect = description.style.popup ? True : False;
            attributes.background_pixel = BlackPixel(display_, screen_);
            const Rect& r = description.rect;
            const ::Window parent = description.parent != 0 ? windows_.at(description.parent).xid : root_;
            state.xid = XCreateWindow(display_, parent, r.left, r.top, static_cast<unsigned>(std::max(1, r.Width())),
                                      static_cast<unsigned>(std::max(1, r.Height())), 0, CopyFromParent, InputOutput,
                                      CopyFromParent, CWEventMask | CWOverrideRedirect | CWBackPixel, &attributes);
            XSetWMProtocols(display_, state.xid, &deleteWindow_, 1);
            if (FramedByManager(state)) {
                XSizeHints hints {};
                PlaceClientItself(hints);
                XSetWMNormalHints(display_, state.xid, &hints);
            }
            if (description.owner != 0)
                XSetTransientForHint(display_, state.xid, TransientTargetOf(description.owner));
            if (FramedByManager(state) && description.style.palette) {
                // A manager takes a transient window without a type for a dialog; a palette stays
                // up beside the window it is transient for, above it, as the user works in both.
                Atom utility = XInternAtom(display_, "_NET_WM_WINDOW_TYPE_UTILITY", False);
                XChangeProperty(display_, state.xid, XInternAtom(display_, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32,
                                PropModeReplace, reinterpret_cast<unsigned char*>(&utility), 1);
            }
            if (description.style.topmost && description.parent == 0) {
                // Asked of the window manager before mapping; popups are above anyway.
                Atom above = XInternAtom(display_, "_NET_WM_STATE_ABOVE", False);
                XChangeProperty(display_, state.xid, XInternAtom(display_, "_NET_WM_STATE", False), XA_ATOM, 32,
                                PropModeReplace, reinterpret_cast<unsigned char*>(&above), 1);
            }
            if (inputMethod_)
                state.inputContext = XCreateIC(inputMethod_, XNInputStyle, XIMPreeditNothing | XIMStatusNothing,
                                               XNClientWindow, state.xid, nullptr);
            byXid_[state.xid] = handle;
            if (shownCursor_ != 0)
                XDefineCursor(display_, state.xid, cursors_.at(shownCursor_));
            SetTitle(handle, description.title);
        }
        order_.push_back(handle);
        Send(handle, WM_CREATE, 0, 0);
        return handle;
    }

    bool DestroyWindow(Handle window) override
    {
        if (!IsWindow(window))
            return false;
        for (const Handle other : Tree::DependantsOf(order_, windows_, window))
            DestroyWindow(other);
        if (!IsWindow(window))
            return true;
        Send(window, WM_DESTROY, 0, 0);
        const auto it = windows_.find(window);
        if (it == windows_.end())
            return true;
        if (it->second.inputContext)
            XDestroyIC(it->second.inputContext);
        const bool returnKeys = it->second.visible && HoldsKeysWithoutManager(it->second);
        const Handle owner = it->second.description.owner;
        if (it->second.xid != 0) {
            drops_->SetTarget(it->second.xid, nullptr);
            byXid_.erase(it->second.xid);
            if (!it->second.foreign) {
                XDestroyWindow(display_, it->second.xid);
                XFlush(display_);
            }
        }
        const Handle parent = it->second.description.parent;
        windows_.erase(it);
        order_.erase(std::remove(order_.begin(), order_.end(), window), order_.end());
        timers_.Forget(window);
        const bool focused = focus_ == window;
        for (Handle* held : {&focus_, &active_, &capture_})
            if (*held == window)
                *held = 0;
        if (focused)
            FocusParentOf(parent);
        if (returnKeys)
            ReturnKeysToOwner(owner);
        return true;
    }

    // The server gives the keys of a child that goes or hides to its parent (RevertToParent);
    // the parent has them at once, as the child had them.
    void FocusParentOf(Handle parent)
    {
        if (parent == 0 || !IsWindow(parent) || focus_ == parent)
            return;
        focus_ = parent;
        NoteLocalFocusChange();
        Send(parent, WM_SETFOCUS, 0, 0);
    }

    bool IsWindow(Handle window) const override { return windows_.count(window) != 0; }
    Handle GetParent(Handle window) const override { return Find(window) ? Find(window)->description.parent : 0; }
    Handle GetOwner(Handle window) const override { return Find(window) ? Find(window)->description.owner : 0; }

    std::vector<Handle> GetTopLevelWindows() const override { return Tree::TopLevelOf(order_, windows_); }

    bool EnableWindow(Handle window, bool enabled) override
    {
        return Tree::SetEnabled(*this, Find(window), window, enabled);
    }

    bool IsWindowEnabled(Handle window) const override { return Find(window) && Find(window)->enabled; }

    bool ShowWindow(Handle window, bool show, bool activate) override
    {
        State* state = Find(window);
        if (!state || state->xid == 0)
            return false;
        const bool was = state->visible;
        state->visible = show;
        if (show) {
            XMapRaised(display_, state->xid);
        } else {
            const bool returnKeys = was && HoldsKeysWithoutManager(*state);
            XUnmapWindow(display_, state->xid);
            if (pendingFocus_ == window)
                pendingFocus_ = 0;
            if (returnKeys)
                ReturnKeysToOwner(state->description.owner);
        }
        XFlush(display_);
        const Handle parent = state->description.parent;
        if (was != show)
            Send(window, WM_SHOWWINDOW, show ? 1 : 0, 0);
        if (!show && focus_ == window && parent != 0) {
            focus_ = 0;
            Send(window, WM_KILLFOCUS, parent, 0);
            FocusParentOf(parent);
        }
        (void)activate; // the window manager decides
        return was;
    }

    bool IsWindowVisible(Handle window) const override { return Find(window) && Find(window)->visible; }
    Rect GetClientRect(Handle window) const override { return Tree::ScreenRectOf(windows_, window); }

    bool SetClientRect(Handle window, const Rect& rect) override
    {
        State* state = Find(window);
        if (!state)
            return false;
        if (state->xid != 0) {
            XMoveResizeWindow(display_, state->xid, rect.left, rect.top,
                              static_cast<unsigned>(std::max(1, rect.Width())),
                              static_cast<unsigned>(std::max(1, rect.Height())));
            XFlush(display_);
        }
        Reconfigured(window, rect);
        return true;
    }

    bool SetTitle(Handle window, std::u16string_view title) override
    {
        State* state = Find(window);
        if (!state)
            return false;
        state->description.title = title;
        if (state->xid != 0) {
            std::string utf8;
            for (size_t i = 0; i < title.size(); ++i) {
                uint32_t c = title[i];
                if (c >= 0xD800 && c < 0xDC00 && i + 1 < title.size())
                    c = 0x10000 + ((c - 0xD800) << 10) + (title[++i] - 0xDC00);
                if (c < 0x80) {
                    utf8 += static_cast<char>(c);
                } else if (c < 0x800) {
                    utf8 += static_cast<char>(0xC0 | (c >> 6));
                    utf8 += static_cast<char>(0x80 | (c & 0x3F));
                } else if (c < 0x10000) {
                    utf8 += static_cast<char>(0xE0 | (c >> 12));
                    utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                    utf8 += static_cast<char>(0x80 | (c & 0x3F));
                } else {
                    utf8 += static_cast<char>(0xF0 | (c >> 18));
                    utf8 += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
                    utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                    utf8 += static_cast<char>(0x80 | (c & 0x3F));
                }
            }
            XChangeProperty(display_, state->xid, XInternAtom(display_, "_NET_WM_NAME", False),
                            XInternAtom(display_, "UTF8_STRING", False), 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(utf8.data()), static_cast<int>(utf8.size()));
        }
        return true;
    }

    std::u16string GetTitle(Handle window) const override
    {
        return Find(window) ? Find(window)->description.title : std::u16string();
    }

    // The compositing manager's property on the top-level; without one it changes nothing seen.
    bool SetOpacity(Handle window, uint8_t alpha) override
    {
        State* state = Find(window);
        if (!state || state->xid == 0 || state->description.parent != 0)
            return false;
        const Atom property = XInternAtom(display_, "_NET_WM_WINDOW_OPACITY", False);
        if (alpha == 255) {
            XDeleteProperty(display_, state->xid, property);
        } else {
            // 32-bit format properties travel as longs.
            const unsigned long value = static_cast<unsigned long>(alpha) * 0x01010101ul;
            XChangeProperty(display_, state->xid, property, XA_CARDINAL, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&value), 1);
        }
        XFlush(display_);
        state->opacity = alpha;
        return true;
    }

    bool SetOwnedTopLevelOpacity(Handle window, uint8_t alpha) override
    {
        State* state = Find(window);
        if (!state || state->xid == 0)
            return false;
        // The windows above ours may be another client's and go at any moment: errors are
        // answers here, not faults.
        XSync(display_, False);
        XErrorHandler previous = XSetErrorHandler(IgnoreError);
        const ::Window top = TopLevelOf(state->xid);
        ::Window owner = 0;
        XWindowAttributes attributes {};
        const bool owned = top != 0 && XGetTransientForHint(display_, top, &owner) != 0 && owner != 0 && owner != top &&
                           XGetWindowAttributes(display_, owner, &attributes) != 0;
        if (owned) {
            const Atom property = XInternAtom(display_, "_NET_WM_WINDOW_OPACITY", False);
            if (alpha == 255) {
                XDeleteProperty(display_, top, property);
            } else {
                // 32-bit format properties travel as longs.
                const unsigned long value = static_cast<unsigned long>(alpha) * 0x01010101ul;
                XChangeProperty(display_, top, property, XA_CARDINAL, 32, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(&value), 1);
            }
            if (const auto ours = byXid_.find(top); ours != byXid_.end())
                windows_.at(ours->second).opacity = alpha;
        }
        XSync(display_, False);
        XSetErrorHandler(previous);
        return owned;
    }

    uint8_t GetOpacity(Handle window) const override
    {
        const State* state = Find(window);
        return state ? state->opacity : 255;
    }

    void SetSizeLimits(Handle window, int minWidth, int minHeight, int maxWidth, int maxHeight) override
    {
        State* state = Find(window);
        if (!state || state->xid == 0)
            return;
        XSizeHints hints {};
        if (minWidth > 0 || minHeight > 0) {
            hints.flags |= PMinSize;
            hints.min_width = minWidth;
            hints.min_height = minHeight;
        }
        if (maxWidth > 0 || maxHeight > 0) {
            hints.flags |= PMaxSize;
            hints.max_width = maxWidth > 0 ? maxWidth : 1 << 15;
            hints.max_height = maxHeight > 0 ? maxHeight : 1 << 15;
        }
        if (FramedByManager(*state))
            PlaceClientItself(hints);
        XSetWMNormalHints(display_, state->xid, &hints);
    }

    bool Post(Handle window, uint32_t message, uint64_t wParam, int64_t lParam) override
    {
        {
            const std::lock_guard lock(queueMutex_);
            posted_.push_back({window, message, wParam, lParam});
        }
        const uint64_t one = 1;
        [[maybe_unused]] const auto written = write(eventFd_, &one, sizeof one);
        return true;
    }

    int64_t Send(Handle window, uint32_t message, uint64_t wParam, int64_t lParam) override
    {
        return Tree::SendTo(Find(window), window, message, wParam, lParam);
    }

    bool Peek(Message& message, bool remove) override
    {
        if (Look(message, remove, false))
            return true;
        // The caller waits or sleeps elsewhere now: bytes may reach the socket unseen meanwhile.
        heard_ = false;
        return false;
    }

    bool Get(Message& message) override
    {
        while (!Look(message, true, false))
            Wait();
        return message.message != WM_QUIT;
    }

    bool Wait() override
    {
        Message ignored;
        while (!Look(ignored, false, true)) {
            const int timeout = timers_.MsUntilNext(TickCount());
            pollfd descriptors[2] = {{ConnectionNumber(display_), POLLIN, 0}, {eventFd_, POLLIN, 0}};
            // No XFlush here: the look above flushed whatever was sent, and Xlib's flush reads the
            // socket too, which could queue events where this poll never sees them.
            poll(descriptors, 2, timeout);
            // Nothing arrived since the last read unless the socket says so.
            heard_ = true;
            if (descriptors[0].revents != 0)
                readable_ = true;
        }
        return true;
    }

    int64_t Dispatch(const Message& message) override { return Tree::DispatchUnlessDisabled(*this, message); }

    void PostQuit(int exitCode) override { Post(0, WM_QUIT, static_cast<uint64_t>(exitCode), 0); }

    void PumpPending() override
    {
        // The host's own poll woke it, not ours.
        heard_ = false;
        Message message;
        while (Peek(message, false) && message.message != WM_QUIT) {
            Peek(message, true);
            Dispatch(message);
        }
    }

    int GetEventDescriptor() const override { return readyFd_; }

    uint64_t ServerReads() const { return serverReads_; }

    bool SetTimer(Handle window, uint64_t id, uint32_t intervalMs) override
    {
        if (!IsWindow(window))
            return false;
        timers_.Set(window, id, intervalMs, TickCount());
        return true;
    }

    bool KillTimer(Handle window, uint64_t id) override { return timers_.Kill(window, id); }
    uint32_t TickCount() const override { return Os::TickCountMs(); }

    // The keys were given at once, ahead of the server's word: focus events the server made before
    // it saw the request just sent (the child's destruction, unmapping or focus) describe a state
    // that request has replaced, and would take the keys back from the window that now has them.
    void NoteLocalFocusChange() { focusSerial_ = NextRequest(display_) - 1; }
    bool IsStaleFocusEvent(const XEvent& event) const { return event.xany.serial < focusSerial_; }

    Handle GetFocus() const override { return focus_; }
    bool SetFocus(Handle window) override
    {
        State* state = Find(window);
        if (!state || state->xid == 0)
            return false;
        // The server refuses the keys to a window that is not viewable yet: a window manager maps
        // a new top-level window some time after we ask. It gets them once it is mapped.
        pendingFocus_ = window;
        FocusWhenViewable();
        if (state->description.parent != 0 && state->visible && focus_ != window) {
            // A child (an edit box) has the keys from now on: say so at once, as a modal loop over
            // it asks right away; its FocusIn confirms it later.
            const Handle previous = focus_;
            focus_ = window;
            NoteLocalFocusChange();
            if (IsWindow(previous))
                Send(previous, WM_KILLFOCUS, window, 0);
            Send(window, WM_SETFOCUS, previous, 0);
        }
        return true;
    }
    Handle GetActiveWindow() const override { return active_; }
    void SetCaptionActive(Handle window, bool active) override
    {
        if (State* state = Find(window))
            state->captionActive = active;
    }
    bool IsCaptionActive(Handle window) const override
    {
        const State* state = Find(window);
        return state && state->captionActive;
    }
    Handle GetCapture() const override { return capture_; }

    // Gives the keys asked for to the window once it and its ancestors are mapped.
    void FocusWhenViewable()
    {
        const State* state = Find(pendingFocus_);
        if (!state || state->xid == 0) {
            pendingFocus_ = 0;
            return;
        }
        XWindowAttributes attributes {};
        if (XGetWindowAttributes(display_, state->xid, &attributes) == 0 || attributes.map_state != IsViewable)
            return;
        pendingFocus_ = 0;
        XSetInputFocus(display_, state->xid, RevertToParent, CurrentTime);
        XFlush(display_);
    }

    void SetExternalDropTarget(Handle window, ExternalDropTarget* target) override
    {
        if (const State* state = Find(window))
            drops_->SetTarget(state->xid, target);
    }

    bool SetCapture(Handle window) override
    {
        State* state = Find(window);
        if (!state || state->xid == 0)
            return false;
        const int grabbed = XGrabPointer(display_, state->xid, False,
                                         ButtonPressMask | ButtonReleaseMask | PointerMotionMask, GrabModeAsync,
                                         GrabModeAsync, None, None, CurrentTime);
        if (grabbed != GrabSuccess)
            return false;
        const Handle previous = capture_;
        capture_ = window;
        if (previous != 0 && previous != window)
            Send(previous, WM_CAPTURECHANGED, 0, static_cast<int64_t>(window));
        return true;
    }

    void ReleaseCapture() override
    {
        XUngrabPointer(display_, CurrentTime);
        XFlush(display_);
        const Handle previous = capture_;
        capture_ = 0;
        if (IsWindow(previous))
            Send(previous, WM_CAPTURECHANGED, 0, 0);
    }

    // As of the input message taken last, as the keys stood when it was made: by the time it is
    // handled the user may have let go of Shift already. The server's present state before any.
    uint16_t GetKeyState(uint32_t virtualKey) const override
    {
        const auto present = [this] {
            ::Window rootReturn, child;
            int rx, ry, wx, wy;
            unsigned state = 0;
            XQueryPointer(display_, root_, &rootReturn, &child, &rx, &ry, &wx, &wy, &state);
            return state;
        };
        // An event carries the state from before it: the release that turns a lock key off still
        // says it is on, and nothing says otherwise until the next event. The toggles are the
        // server's present ones.
        switch (virtualKey) {
        case VK_CAPITAL:
            return (present() & LockMask) ? 1 : 0;
        case VK_NUMLOCK:
            return (present() & Mod2Mask) ? 1 : 0;
        default:
            break;
        }
        const unsigned mask = inputState_ ? *inputState_ : present();
        switch (virtualKey) {
        case VK_SHIFT:
            return (mask & ShiftMask) ? 0x8000 : 0;
        case VK_CONTROL:
            return (mask & ControlMask) ? 0x8000 : 0;
        case VK_MENU:
            return (mask & Mod1Mask) ? 0x8000 : 0;
        case VK_LBUTTON:
            return (mask & Button1Mask) ? 0x8000 : 0;
        case VK_RBUTTON:
            return (mask & Button3Mask) ? 0x8000 : 0;
        default:
            return 0;
        }
    }

    Point GetCursorPosition() const override
    {
        ::Window rootReturn, child;
        int rx = 0, ry = 0, wx, wy;
        unsigned mask;
        XQueryPointer(display_, root_, &rootReturn, &child, &rx, &ry, &wx, &wy, &mask);
        return {rx, ry};
    }

    Handle WindowFromPoint(const Point& screen) const override
    {
        // The server knows the stacking, a window manager's frames, a host's windows that hold
        // ours and other clients' windows over them: walk down from the root through the mapped
        // window under the point at each level and answer the deepest of ours on that path (0
        // where none of ours is under the point).
        Handle found = 0;
        ::Window parent = root_;
        for (int depth = 0; depth < 64; ++depth) {
            ::Window child = 0;
            int x = 0, y = 0;
            if (!XTranslateCoordinates(display_, root_, parent, screen.x, screen.y, &x, &y, &child) || child == 0)
                break;
            if (const auto it = byXid_.find(child); it != byXid_.end() && !windows_.at(it->second).foreign)
                found = it->second;
            parent = child;
        }
        return found;
    }

    void TrackMouseLeave(Handle window) override { leaveTracked_ = window; }

    uint64_t CreateCursor(const CursorImage& image) override
    {
        const CursorMasks masks = ToCursorMasks(image);
        const auto bits = [](const auto& plane) { return reinterpret_cast<char*>(const_cast<uint8_t*>(plane.data())); };
        const Pixmap source = XCreateBitmapFromData(display_, root_, bits(masks.source), CursorImage::kSide,
                                                    CursorImage::kSide);
        const Pixmap mask = XCreateBitmapFromData(display_, root_, bits(masks.mask), CursorImage::kSide,
                                                  CursorImage::kSide);
        XColor white {}, black {};
        white.red = white.green = white.blue = 0xFFFF;
        const ::Cursor cursor = source != 0 && mask != 0
                                    ? XCreatePixmapCursor(
                                          display_, source, mask, &white, &black,
                                          static_cast<unsigned>(std::clamp(image.hotspotX, 0, CursorImage::kSide - 1)),
                                          static_cast<unsigned>(std::clamp(image.hotspotY, 0, CursorImage::kSide - 1)))
                                    : 0;
        if (source != 0)
            XFreePixmap(display_, source);
        if (mask != 0)
            XFreePixmap(display_, mask);
        if (cursor == 0)
            return 0;
        const uint64_t handle = nextCursor_++;
        cursors_[handle] = cursor;
        return handle;
    }

    void DestroyCursor(uint64_t cursor) override
    {
        const auto it = cursors_.find(cursor);
        if (it == cursors_.end())
            return;
        if (shownCursor_ == cursor)
            SetCursor(0);
        XFreeCursor(display_, it->second);
        cursors_.erase(it);
    }

    void SetCursor(uint64_t cursor) override
    {
        const uint64_t shown = cursors_.count(cursor) != 0 ? cursor : 0;
        if (shown == shownCursor_)
            return;
        shownCursor_ = shown;
        for (const auto& [handle, state] : windows_)
            if (state.xid != 0)
                XDefineCursor(display_, state.xid, shown != 0 ? cursors_.at(shown) : None);
        XFlush(display_);
    }

    uint64_t GetCursor() const override { return shownCursor_; }

    std::unique_ptr<SurfaceMemory> AllocateSurface(int width, int height) override
    {
        if (!sharedMemory_ || width <= 0 || height <= 0)
            return nullptr;
        auto image = std::make_unique<SharedImage>(display_, DefaultVisual(display_, screen_), width, height, alive_);
        if (!image->IsUsable() || image->Image()->bytes_per_line % 4 != 0) {
            sharedMemory_ = false; // any failure: XPutImage for good
            return nullptr;
        }
        return std::make_unique<SharedSurface>(std::move(image), segments_);
    }

    bool Present(Handle window, const Surface& surface, const std::vector<Rect>& rects, Point offset) override
    {
        State* state = Find(window);
        if (!state || state->xid == 0 || surface.pixels == nullptr || !directWords_ || surface.width <= 0 ||
            surface.height <= 0)
            return false;
        if (const auto own = segments_->find(surface.pixels); own != segments_->end() &&
                                                              own->second->Width() >= surface.width &&
                                                              own->second->Height() >= surface.height) {
            // The surface is the segment: nothing to copy.
            for (const auto& [left, right, top, bottom] : CutToSurface(rects, surface))
                XShmPutImage(display_, state->xid, gc_, own->second->Image(), left, top, left + offset.x,
                             top + offset.y, static_cast<unsigned>(right - left + 1),
                             static_cast<unsigned>(bottom - top + 1), False);
            XSync(display_, False);
            return true;
        }
        if (sharedMemory_ && PresentShared(state->xid, surface, rects, offset))
            return true;
        // The surface's words are the visual's pixels: wrap them, never copy.
        XImage* image = XCreateImage(display_, DefaultVisual(display_, screen_), 24, ZPixmap, 0,
                                     reinterpret_cast<char*>(const_cast<uint32_t*>(surface.pixels)),
                                     static_cast<unsigned>(surface.width), static_cast<unsigned>(surface.height), 32,
                                     surface.stride * 4);
        if (image == nullptr)
            return false;
        for (const auto& [left, right, top, bottom] : CutToSurface(rects, surface)) {
            XPutImage(display_, state->xid, gc_, image, left, top, left + offset.x, top + offset.y,
                      static_cast<unsigned>(right - left + 1), static_cast<unsigned>(bottom - top + 1));
        }
        image->data = nullptr;
        XDestroyImage(image);
        // The caller draws into the surface again next: the server must have read it.
        XSync(display_, False);
        return true;
    }

    bool UsesSharedMemory() const { return sharedMemory_; }

    bool IsSharedSurface(const uint32_t* pixels) const { return segments_->count(pixels) != 0; }

    // Another client's window as a parent of ours; never destroyed, moved or drawn by us.
    Handle Adopt(::Window xid)
    {
        if (const auto found = byXid_.find(xid); found != byXid_.end())
            return found->second;
        XSync(display_, False);
        XErrorHandler previous = XSetErrorHandler(IgnoreError);
        XWindowAttributes attributes {};
        const Status known = XGetWindowAttributes(display_, xid, &attributes);
        int x = 0;
        int y = 0;
        ::Window child = 0;
        const bool placed = known != 0 && XTranslateCoordinates(display_, xid, root_, 0, 0, &x, &y, &child) != 0;
        XSync(display_, False);
        XSetErrorHandler(previous);
        if (!placed)
            return 0;
        const Handle handle = nextHandle_++;
        State& state = windows_[handle];
        state.xid = xid;
        state.foreign = true;
        state.visible = attributes.map_state == IsViewable;
        state.description.rect = {x, x + attributes.width - 1, y, y + attributes.height - 1};
        byXid_[xid] = handle;
        order_.push_back(handle);
        return handle;
    }

    unsigned long XidOf(Handle window) const
    {
        const auto it = windows_.find(window);
        return it == windows_.end() ? 0 : it->second.xid;
    }

    bool SetTopmost(Handle window, bool topmost) override
    {
        const State* state = TopLevel(window);
        if (!state)
            return false;
        if (state->description.style.popup) {
            // Not managed: above the others only while it is raised.
            if (topmost)
                XRaiseWindow(display_, state->xid);
        } else {
            ChangeNetWmState(*state, topmost, "_NET_WM_STATE_ABOVE", nullptr);
        }
        XFlush(display_);
        return true;
    }

    bool SetMaximized(Handle window, bool maximized) override
    {
        const State* state = TopLevel(window);
        if (!state || state->description.style.popup)
            return false;
        ChangeNetWmState(*state, maximized, "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ");
        XFlush(display_);
        return true;
    }

    bool Minimize(Handle window) override
    {
        const State* state = TopLevel(window);
        if (!state || state->description.style.popup)
            return false;
        const bool sent = XIconifyWindow(display_, state->xid, screen_) != 0;
        XFlush(display_);
        return sent;
    }

    bool Raise(Handle window, bool activate) override
    {
        const State* state = TopLevel(window);
        if (!state)
            return false;
        XRaiseWindow(display_, state->xid);
        if (activate && !state->description.style.popup && state->visible) {
            if (HasWindowManager()) {
                // Source 1, an application: the manager raises and focuses it as it would on a click.
                SendToRoot(state->xid, "_NET_ACTIVE_WINDOW", 1, CurrentTime, 0);
            } else {
                pendingFocus_ = window;
                FocusWhenViewable();
            }
        }
        XFlush(display_);
        return true;
    }

    bool Lower(Handle window) override
    {
        const State* state = TopLevel(window);
        if (!state)
            return false;
        XLowerWindow(display_, state->xid);
        XFlush(display_);
        return true;
    }

    bool HasWindowManager() const override
    {
        // A manager owns its screen's WM_Sn selection while it runs.
        const std::string selection = "WM_S" + std::to_string(DefaultScreen(display_));
        return XGetSelectionOwner(display_, XInternAtom(display_, selection.c_str(), False)) != None;
    }

    FrameExtents GetFrameExtents(Handle window) const override
    {
        const State* state = Find(window);
        if (!state || state->xid == 0)
            return {};
        Atom type;
        int format;
        unsigned long count = 0, after;
        unsigned char* data = nullptr;
        FrameExtents extents;
        if (XGetWindowProperty(display_, state->xid, XInternAtom(display_, "_NET_FRAME_EXTENTS", False), 0, 4, False,
                               XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
            data != nullptr && format == 32 && count >= 4) {
            const long* values = reinterpret_cast<const long*>(data);
            const auto side = [](long v) { return static_cast<int>(std::clamp<long>(v, 0, 4096)); };
            extents = {side(values[0]), side(values[1]), side(values[2]), side(values[3])};
        }
        if (data != nullptr)
            XFree(data);
        return extents;
    }

    Rect GetWorkArea() const override
    {
        Atom type;
        int format;
        unsigned long count = 0, after;
        unsigned char* data = nullptr;
        Rect area {0, DisplayWidth(display_, screen_) - 1, 0, DisplayHeight(display_, screen_) - 1};
        if (XGetWindowProperty(display_, root_, XInternAtom(display_, "_NET_WORKAREA", False), 0, 4, False, XA_CARDINAL,
                               &type, &format, &count, &after, &data) == Success &&
            data != nullptr && format == 32 && count >= 4) {
            const long* values = reinterpret_cast<const long*>(data);
            area = {static_cast<int>(values[0]), static_cast<int>(values[0] + values[2] - 1),
                    static_cast<int>(values[1]), static_cast<int>(values[1] + values[3] - 1)};
        }
        if (data != nullptr)
            XFree(data);
        return area;
    }

    uint32_t GetScreenPixel(const Point& screen) const override
    {
        if (screen.x < 0 || screen.y < 0 || screen.x >= DisplayWidth(display_, screen_) ||
            screen.y >= DisplayHeight(display_, screen_))
            return 0;
        XImage* image = XGetImage(display_, root_, screen.x, screen.y, 1, 1, AllPlanes, ZPixmap);
        if (image == nullptr)
            return 0;
        const uint32_t pixel = static_cast<uint32_t>(XGetPixel(image, 0, 0)) & 0xFFFFFFu;
        XDestroyImage(image);
        return pixel;
    }

private:
    // Copies the rectangles into the shared image and has the server read them from there.
    // Any failure to set it up turns shared memory off for good.
    bool PresentShared(::Window xid, const Surface& surface, const std::vector<Rect>& rects, Point offset)
    {
        if (!shared_ || shared_->Width() != surface.width || shared_->Height() != surface.height) {
            shared_.reset();
            shared_ = std::make_unique<SharedImage>(display_, DefaultVisual(display_, screen_), surface.width,
                                                    surface.height);
            if (!shared_->IsUsable()) {
                shared_.reset();
                sharedMemory_ = false;
                return false;
            }
        }
        XImage* image = shared_->Image();
        for (const auto& [left, right, top, bottom] : CutToSurface(rects, surface)) {
            for (int y = top; y <= bottom; ++y)
                std::copy_n(
                    surface.pixels + static_cast<ptrdiff_t>(y) * surface.stride + left, right - left + 1,
                    reinterpret_cast<uint32_t*>(image->data + static_cast<ptrdiff_t>(y) * image->bytes_per_line) +
                        left);
            XShmPutImage(display_, xid, gc_, image, left, top, left + offset.x, top + offset.y,
                         static_cast<unsigned>(right - left + 1), static_cast<unsigned>(bottom - top + 1), False);
        }
        // The segment is written again at the next present: the server must have read it.
        XSync(display_, False);
        return true;
    }

    struct State : Tree::Record {
        ::Window xid = 0;
        XIC inputContext = nullptr;
        uint8_t opacity = 255;
        bool foreign = false; // another client's, adopted as a parent
        bool needsPaint = false;
    };

    // A dialog or box over its owner; a palette leaves the keys where they are.
    static bool IsOwnedBox(const State& state)
    {
        return state.description.owner != 0 && FramedByManager(state) && !state.description.style.palette;
    }

    // The window is top itself or a child, grandchild... of it.
    bool Within(Handle window, Handle top) const
    {
        for (Handle at = window; at != 0; at = GetParent(at))
            if (at == top)
                return true;
        return false;
    }

    // An owned box that has the server's keys with no window manager to pass them on as it goes.
    bool HoldsKeysWithoutManager(const State& state) const
    {
        if (!IsOwnedBox(state) || state.xid == 0 || HasWindowManager())
            return false;
        ::Window focus = None;
        int revert = 0;
        XGetInputFocus(display_, &focus, &revert);
        for (::Window at = focus; at != None && at != PointerRoot && at != root_;) {
            if (at == state.xid)
                return true;
            ::Window root = 0, parent = 0, *children = nullptr;
            unsigned count = 0;
            if (XQueryTree(display_, at, &root, &parent, &children, &count) == 0)
                return false;
            if (children != nullptr)
                XFree(children);
            at = parent;
        }
        return false;
    }

    // The keys back to the owner of a box that closed, once it is viewable.
    void ReturnKeysToOwner(Handle owner)
    {
        if (!IsWindow(owner) || windows_.at(owner).xid == 0)
            return;
        pendingFocus_ = owner;
        FocusWhenViewable();
    }

    static bool FramedByManager(const State& state)
    {
        return state.description.parent == 0 && !state.description.style.popup;
    }

    // Our rectangles are the client area's, the one a window remembers and is opened at again: a
    // manager that framed the window at the given place (the default gravity) would move it by
    // its frame's extents at every open and every move.
    static void PlaceClientItself(XSizeHints& hints)
    {
        hints.flags |= PPosition | PWinGravity;
        hints.win_gravity = StaticGravity;
    }

    // The top-level a window manager tracks for the window: the client window with WM_STATE, below
    // any frame it reparents that window into; without a window manager, the child of the root.
    // 0 when the tree cannot be walked. Another client's windows may go at any moment: callers
    // ignore errors around this.
    ::Window TopLevelOf(::Window xid) const
    {
        const Atom wmState = XInternAtom(display_, "WM_STATE", False);
        ::Window top = xid;
        for (int depth = 0; depth < 64; ++depth) {
            Atom type = 0;
            int format = 0;
            unsigned long items = 0, after = 0;
            unsigned char* data = nullptr;
            const bool managed = XGetWindowProperty(display_, top, wmState, 0, 0, False, AnyPropertyType, &type,
                                                    &format, &items, &after, &data) == Success &&
                                 type != None;
            if (data != nullptr)
                XFree(data);
            if (managed)
                return top;
            ::Window rootReturn = 0, parent = 0, *children = nullptr;
            unsigned count = 0;
            if (XQueryTree(display_, top, &rootReturn, &parent, &children, &count) == 0)
                return 0;
            if (children != nullptr)
                XFree(children);
            if (parent == rootReturn || parent == 0)
                return top;
            top = parent;
        }
        return 0;
    }

    // What a window owned by owner is transient for. A window manager reads the hint as naming a
    // top-level only, so a child owner (a plug-in's editor inside its host's window) names the
    // top-level it sits in, ours or the host's.
    ::Window TransientTargetOf(Handle owner)
    {
        const State& state = windows_.at(owner);
        if (state.description.parent == 0 && !state.foreign)
            return state.xid;
        XSync(display_, False);
        XErrorHandler previous = XSetErrorHandler(IgnoreError);
        const ::Window top = TopLevelOf(state.xid);
        XSync(display_, False);
        XSetErrorHandler(previous);
        return top != 0 ? top : state.xid;
    }

    State* Find(Handle window)
    {
        const auto it = windows_.find(window);
        return it == windows_.end() ? nullptr : &it->second;
    }
    const State* Find(Handle window) const
    {
        const auto it = windows_.find(window);
        return it == windows_.end() ? nullptr : &it->second;
    }

    // A window of its own on the server under the root: the ones the desktop keeps a state for.
    const State* TopLevel(Handle window) const
    {
        const State* state = Find(window);
        return state && state->xid != 0 && state->description.parent == 0 ? state : nullptr;
    }

    void SendToRoot(::Window xid, const char* type, long l0, long l1, long l2, long l3 = 0)
    {
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = xid;
        event.xclient.message_type = XInternAtom(display_, type, False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = l0;
        event.xclient.data.l[1] = l1;
        event.xclient.data.l[2] = l2;
        event.xclient.data.l[3] = l3;
        XSendEvent(display_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    }

    // Adds or removes one or two _NET_WM_STATE atoms: a mapped window asks its manager; one
    // not mapped (or with no manager to ask) carries them in the property it will be read from.
    void ChangeNetWmState(const State& state, bool add, const char* first, const char* second)
    {
        const Atom property = XInternAtom(display_, "_NET_WM_STATE", False);
        const Atom one = XInternAtom(display_, first, False);
        const Atom two = second != nullptr ? XInternAtom(display_, second, False) : None;
        if (state.visible && HasWindowManager()) {
            // Action 1 adds, 0 removes; source 1, an application.
            SendToRoot(state.xid, "_NET_WM_STATE", add ? 1 : 0, static_cast<long>(one), static_cast<long>(two), 1);
            return;
        }
        std::vector<Atom> atoms;
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display_, state.xid, property, 0, 64, False, XA_ATOM, &type, &format, &count, &after,
                               &data) == Success &&
            data != nullptr && format == 32) {
            const Atom* held = reinterpret_cast<const Atom*>(data);
            for (unsigned long i = 0; i < count; ++i)
                if (held[i] != one && held[i] != two)
                    atoms.push_back(held[i]);
        }
        if (data != nullptr)
            XFree(data);
        if (add) {
            atoms.push_back(one);
            if (two != None)
                atoms.push_back(two);
        }
        XChangeProperty(display_, state.xid, property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(atoms.data()), static_cast<int>(atoms.size()));
    }

    void Reconfigured(Handle window, const Rect& rect)
    {
        State* state = Find(window);
        if (!state)
            return;
        const Rect old = state->description.rect;
        state->description.rect = rect;
        if (old.left != rect.left || old.top != rect.top)
            Queue({window, WM_MOVE, 0, MakePointLParam(rect.left, rect.top)});
        if (old.Width() != rect.Width() || old.Height() != rect.Height())
            Queue({window, WM_SIZE, SIZE_RESTORED, MakePointLParam(rect.Width(), rect.Height())});
    }

    // The queue as Peek sees it. pollFollows: the caller polls the socket next when nothing is
    // due, so bytes that are only on the socket can wait for that poll.
    bool Look(Message& message, bool remove, bool pollFollows)
    {
        ReadServer(pollFollows);
        {
            const std::lock_guard lock(queueMutex_);
            if (!posted_.empty()) {
                message = posted_.front();
                if (remove) {
                    posted_.pop_front();
                    if (posted_.empty()) {
                        uint64_t count = 0;
                        [[maybe_unused]] const auto read = ::read(eventFd_, &count, sizeof count);
                    }
                }
                return true;
            }
        }
        if (!input_.empty()) {
            message = input_.front().message;
            if (remove) {
                if (input_.front().state)
                    inputState_ = input_.front().state;
                input_.pop_front();
            }
            return true;
        }
        for (auto& [handle, state] : windows_) {
            if (state.needsPaint) {
                message = {handle, WM_PAINT, 0, 0};
                if (remove)
                    state.needsPaint = false;
                return true;
            }
        }
        return timers_.TakeDue(TickCount(), message, remove);
    }

    // Translates what the server has sent into queued messages. Events Xlib holds already (another
    // reader such as a clipboard wait leaves the rest queued) are taken every time. The socket is
    // read only when something new can be there: the last poll saw it readable; or a request went
    // out since the last read, as a flush or an answer may take events off the socket into Xlib's
    // buffers where no poll sees them; or no poll has looked since the caller last found nothing.
    void ReadServer(bool pollFollows)
    {
        while (XEventsQueued(display_, QueuedAlready) > 0)
            TranslateNext();
        if (!readable_ && NextRequest(display_) == readAt_ && (heard_ || pollFollows))
            return;
        for (;;) {
            if (QLength(display_) == 0)
                ++serverReads_;
            if (XPending(display_) == 0)
                break;
            TranslateNext();
        }
        // That last look flushed and read with nothing sent since.
        readAt_ = NextRequest(display_);
        readable_ = false;
        heard_ = true;
    }

    void TranslateNext()
    {
        XEvent event;
        XNextEvent(display_, &event);
        if (XFilterEvent(&event, None) || (clipboard_ && clipboard_->HandleEvent(event)) ||
            (drops_ && drops_->HandleEvent(event)))
            return;
        const auto found = byXid_.find(event.xany.window);
        if (found == byXid_.end())
            return;
        Translate(found->second, event);
        eventState_.reset();
    }

    void Translate(Handle window, XEvent& event)
    {
        State& state = windows_.at(window);
        eventState_ = EventState(event);
        switch (event.type) {
        case Expose:
            state.needsPaint = true;
            break;
        case ConfigureNotify: {
            int x = event.xconfigure.x, y = event.xconfigure.y;
            if (state.description.parent == 0 && !event.xconfigure.send_event) {
                ::Window child;
                XTranslateCoordinates(display_, state.xid, root_, 0, 0, &x, &y, &child);
            }
            Reconfigured(window, {x, x + event.xconfigure.width - 1, y, y + event.xconfigure.height - 1});
            break;
        }
        case MapNotify:
            // Nobody else hands out the keys: a box that opens over its owner takes them (or the
            // window inside it that asked for them), or they stay wherever the pointer happens to be.
            if (IsOwnedBox(state) && state.visible && !Within(pendingFocus_, window) && !HasWindowManager())
                pendingFocus_ = window;
            if (pendingFocus_ != 0)
                FocusWhenViewable();
            break;
        case ClientMessage:
            if (event.xclient.message_type == protocols_ && static_cast<Atom>(event.xclient.data.l[0]) == deleteWindow_)
                Queue({window, WM_CLOSE, 0, 0});
            break;
        case FocusIn:
            if (IsStaleFocusEvent(event))
                break;
            if (state.description.parent != 0) {
                // A child's focus: its top-level window stays the active one.
                if (focus_ != window) {
                    focus_ = window;
                    Queue({window, WM_SETFOCUS, 0, 0});
                }
                break;
            }
            // Back from a child of its own: the keys return, the window was active throughout.
            if (event.xfocus.detail == NotifyInferior) {
                if (focus_ != window) {
                    focus_ = window;
                    Queue({window, WM_SETFOCUS, 0, 0});
                }
                break;
            }
            // Into a child from outside: the window becomes active, the child has the keys.
            if (event.xfocus.detail == NotifyVirtual || event.xfocus.detail == NotifyNonlinearVirtual) {
                if (active_ != window) {
                    active_ = window;
                    Queue({window, WM_NCACTIVATE, 1, static_cast<int64_t>(TakeLastDeactivated(window))});
                    Queue({window, WM_ACTIVATE, WA_ACTIVE, 0});
                }
                break;
            }
            focus_ = active_ = window;
            Queue({window, WM_NCACTIVATE, 1, static_cast<int64_t>(TakeLastDeactivated(window))});
            Queue({window, WM_ACTIVATE, WA_ACTIVE, 0});
            Queue({window, WM_SETFOCUS, 0, 0});
            break;
        case FocusOut:
            if (IsStaleFocusEvent(event))
                break;
            if (state.description.parent != 0 || event.xfocus.detail == NotifyInferior) {
                // A child's keys, or the window's own going to a child: activation stays.
                if (focus_ == window) {
                    focus_ = 0;
                    Queue({window, WM_KILLFOCUS, 0, 0});
                }
                break;
            }
            // Out of a child to elsewhere: the child's own event takes its keys.
            if (event.xfocus.detail == NotifyVirtual || event.xfocus.detail == NotifyNonlinearVirtual) {
                if (active_ == window) {
                    active_ = 0;
                    QueueDeactivation(window);
                }
                break;
            }
            if (focus_ == window)
                focus_ = 0;
            if (active_ == window)
                active_ = 0;
            Queue({window, WM_KILLFOCUS, 0, 0});
            QueueDeactivation(window);
            break;
        case LeaveNotify:
            if (leaveTracked_ == window) {
                leaveTracked_ = 0;
                Queue({window, WM_MOUSELEAVE, 0, 0});
            }
            break;
        case MotionNotify:
            Queue({window, WM_MOUSEMOVE, MouseFlags(event.xmotion.state),
                   MakePointLParam(event.xmotion.x, event.xmotion.y)});
            break;
        case ButtonPress:
        case ButtonRelease: {
            const bool down = event.type == ButtonPress;
            const unsigned button = event.xbutton.button;
            // The flags after the change, as the system reports them.
            unsigned state = event.xbutton.state;
            const unsigned bit = button == 1 ? Button1Mask : button == 3 ? Button3Mask : 0;
            state = down ? (state | bit) : (state & ~bit);
            if (button == 4 || button == 5) {
                if (down)
                    Queue({window, WM_MOUSEWHEEL,
                           MakeWParam(static_cast<uint32_t>(MouseFlags(state)),
                                      static_cast<uint32_t>(button == 4 ? kWheelDelta : -kWheelDelta)),
                           MakePointLParam(event.xbutton.x_root, event.xbutton.y_root)});
            } else if (button == 1 || button == 3) {
                const uint32_t message = down ? clicks_.Press(window, static_cast<int>(button),
                                                              {event.xbutton.x_root, event.xbutton.y_root},
                                                              static_cast<uint32_t>(event.xbutton.time))
                                              : (button == 1 ? WM_LBUTTONUP : WM_RBUTTONUP);
                Queue({window, message, MouseFlags(state), MakePointLParam(event.xbutton.x, event.xbutton.y)});
            }
            break;
        }
        case KeyPress:
        case KeyRelease:
            TranslateKey(window, state, event);
            break;
        default:
            break;
        }
    }

    // The keys and buttons held once the event has happened; none for an event that carries none.
    static std::optional<unsigned> EventState(XEvent& event)
    {
        switch (event.type) {
        case KeyPress:
        case KeyRelease: {
            unsigned mask = event.xkey.state, bit = 0;
            switch (XLookupKeysym(&event.xkey, 0)) {
            case XK_Shift_L:
            case XK_Shift_R:
                bit = ShiftMask;
                break;
            case XK_Control_L:
            case XK_Control_R:
                bit = ControlMask;
                break;
            case XK_Alt_L:
            case XK_Alt_R:
            case XK_Meta_L:
            case XK_Meta_R:
                bit = Mod1Mask;
                break;
            default:
                break;
            }
            return event.type == KeyPress ? (mask | bit) : (mask & ~bit);
        }
        case ButtonPress:
        case ButtonRelease: {
            const unsigned button = event.xbutton.button;
            const unsigned bit = button == 1 ? Button1Mask : button == 2 ? Button2Mask : button == 3 ? Button3Mask : 0;
            return event.type == ButtonPress ? (event.xbutton.state | bit) : (event.xbutton.state & ~bit);
        }
        case MotionNotify:
            return event.xmotion.state;
        case EnterNotify:
        case LeaveNotify:
            return event.xcrossing.state;
        default:
            return std::nullopt;
        }
    }

    // An input message, with the keys held when the event behind it happened.
    void Queue(const Message& message) { input_.push_back({message, eventState_}); }

    // A top-level window of ours loses activation: its caption is told first, naming our window
    // that has the keys now when there is one (the server knows it before that window's FocusIn
    // arrives).
    void QueueDeactivation(Handle window)
    {
        const Handle taking = TopLevelWithServerFocus();
        lastDeactivated_ = window;
        Queue({window, WM_NCACTIVATE, 0, static_cast<int64_t>(taking != window ? taking : 0)});
        Queue({window, WM_ACTIVATE, WA_INACTIVE, 0});
    }
    // The window that gave up activation last, for the one taking it; once.
    Handle TakeLastDeactivated(Handle taking)
    {
        const Handle previous = std::exchange(lastDeactivated_, 0);
        return previous != taking && IsWindow(previous) ? previous : 0;
    }
    Handle TopLevelWithServerFocus() const
    {
        ::Window focused = 0;
        int revert = 0;
        XGetInputFocus(display_, &focused, &revert);
        if (focused == None || focused == PointerRoot)
            return 0;
        for (const auto& [handle, state] : windows_) {
            if (state.xid != focused || state.foreign)
                continue;
            Handle top = handle;
            while (const State* up = Find(top)) {
                if (up->description.parent == 0)
                    return up->foreign ? 0 : top;
                top = up->description.parent;
            }
            return 0;
        }
        return 0;
    }

    void TranslateKey(Handle window, State& state, XEvent& event)
    {
        const bool down = event.type == KeyPress;
        const KeySym sym = KeySymbol(event.xkey);
        bool extended = false;
        const uint32_t key = VirtualKey(sym, extended);
        const bool alt = (event.xkey.state & Mod1Mask) != 0 && key != VK_MENU;
        const int64_t lParam = Tree::KeyLParam(down, keysDown_.count(event.xkey.keycode) != 0, extended,
                                               event.xkey.keycode);
        if (down)
            keysDown_.insert({event.xkey.keycode, true});
        else
            keysDown_.erase(event.xkey.keycode);
        if (key != 0)
            Queue({window, down ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP), key, lParam});
        if (!down)
            return;
        char text[64];
        KeySym ignored;
        Status status = 0;
        int length = 0;
        if (state.inputContext)
            length = Xutf8LookupString(state.inputContext, &event.xkey, text, sizeof text, &ignored, &status);
        else
            length = XLookupString(&event.xkey, text, sizeof text, &ignored, nullptr);
        if (state.inputContext && status != XLookupChars && status != XLookupBoth)
            length = 0;
        for (int i = 0; i < length;) {
            // UTF-8 to UTF-16 units.
            const unsigned char lead = static_cast<unsigned char>(text[i]);
            const int extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
            if (i + extra >= length)
                break; // a cut sequence
            uint32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
            for (int k = 1; k <= extra; ++k)
                c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
            i += extra + 1;
            const uint32_t charMessage = alt ? WM_SYSCHAR : WM_CHAR;
            if (c >= 0x10000) {
                c -= 0x10000;
                Queue({window, charMessage, 0xD800 + (c >> 10), lParam});
                Queue({window, charMessage, 0xDC00 + (c & 0x3FF), lParam});
            } else {
                Queue({window, charMessage, c, lParam});
            }
        }
    }

    Display* display_;
    int screen_;
    ::Window root_;
    // Goes before the connection does.
    std::optional<X11Clipboard> clipboard_;
    std::optional<X11DropTarget> drops_;
    Tree::ClickTracker clicks_;
    // False once the connection is closed, for shared surfaces that outlive this system.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::shared_ptr<std::map<const uint32_t*, SharedImage*>> segments_ =
        std::make_shared<std::map<const uint32_t*, SharedImage*>>();
    std::map<uint64_t, ::Cursor> cursors_;
    uint64_t nextCursor_ = 0x100000;
    uint64_t shownCursor_ = 0;
    int eventFd_;
    int readyFd_ = -1;
    // The socket's state as of the last read: the request number then, whether a poll has seen it
    // readable since, whether everything the server sent is known to have been read.
    unsigned long readAt_ = 0;
    bool readable_ = false;
    bool heard_ = false;
    uint64_t serverReads_ = 0;
    Atom deleteWindow_ = 0;
    Atom protocols_ = 0;
    GC gc_;
    XIM inputMethod_ = nullptr;
    bool directWords_ = false;
    bool sharedMemory_ = false;
    std::unique_ptr<SharedImage> shared_;
    std::map<Handle, State> windows_;
    std::map<::Window, Handle> byXid_;
    std::vector<Handle> order_;
    Tree::Timers timers_;
    std::map<unsigned, bool> keysDown_;
    std::mutex queueMutex_;
    std::deque<Message> posted_;
    struct Input {
        Message message;
        std::optional<unsigned> state;
    };
    std::deque<Input> input_;
    // The state of the event being translated, and of the input message taken last.
    std::optional<unsigned> eventState_;
    std::optional<unsigned> inputState_;
    Handle nextHandle_ = 0x10000;
    Handle focus_ = 0;
    // The request serial of the last focus change made here ahead of the server.
    unsigned long focusSerial_ = 0;
    Handle active_ = 0;
    Handle lastDeactivated_ = 0;
    Handle capture_ = 0;
    Handle leaveTracked_ = 0;
    // Asked for the keys before it was viewable.
    Handle pendingFocus_ = 0;
    bool logErrors_ = true;
};

} // namespace

std::unique_ptr<WindowSystem> CreateX11WindowSystem(const char* displayName, bool useSharedMemory, X11Errors errors)
{
    Display* display = XOpenDisplay(displayName);
    if (display == nullptr)
        return nullptr;
    return std::make_unique<X11WindowSystem>(display, useSharedMemory, errors == X11Errors::Logged);
}

bool UsesSharedMemory(const WindowSystem& system)
{
    const auto* x11 = dynamic_cast<const X11WindowSystem*>(&system);
    return x11 != nullptr && x11->UsesSharedMemory();
}

bool IsSharedSurface(const WindowSystem& system, const uint32_t* pixels)
{
    const auto* x11 = dynamic_cast<const X11WindowSystem*>(&system);
    return x11 != nullptr && x11->IsSharedSurface(pixels);
}

Handle AdoptX11Window(WindowSystem& system, unsigned long xid)
{
    auto* x11 = dynamic_cast<X11WindowSystem*>(&system);
    return x11 != nullptr ? x11->Adopt(static_cast<::Window>(xid)) : 0;
}

uint64_t X11ServerReads(const WindowSystem& system)
{
    const auto* x11 = dynamic_cast<const X11WindowSystem*>(&system);
    return x11 != nullptr ? x11->ServerReads() : 0;
}

unsigned long X11WindowId(const WindowSystem& system, Handle window)
{
    const auto* x11 = dynamic_cast<const X11WindowSystem*>(&system);
    return x11 != nullptr ? x11->XidOf(window) : 0;
}

} // namespace Platform::Window
