// Test labels: x11
// Window states asked of the desktop after a host window is open: above the others, maximized,
// minimized, brought to the front and sent to the back, as a window manager carries them out.
#include "ui/platform/HostWindowNative.h"

#include "platform/window/PrivateWindowManager.h"
#include "platform/window/X11Rig.h"
#include "platform/window/X11WindowSystem.h"
#include "support/ScratchFolder.h"
#include "ui/core/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/PlatformSupportFactory.h"
#include "ui/core/Window.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// The server has to run before SetUp connects to it, and a global environment is set up ahead of
// the first fixture.
[[maybe_unused]] auto* const server = ::testing::AddGlobalTestEnvironment(new PrivateXServer);

// Two managed top-level host windows side by side under openbox, read from a second client.
class X11HostWindowState : public X11Rig {
protected:
    // The order matters: the scratch folder's path goes to the manager, the manager must take
    // windows before the hosts open, and the canvas must exist before Open uses it.
    void SetUp() override
    {
        X11Rig::SetUp();
        // A skip or fatal failure in the rig's SetUp only returns from that function, so it has to
        // be looked for here before going on.
        if (IsSkipped() || HasFatalFailure())
            return;
        scratch.emplace("host-window-state");
        manager.emplace(PrivateXServer::Display(), scratch->path.string());
        ASSERT_TRUE(manager->Ready()) << manager->Failure();
        // The manager names its check window before it takes map requests: one made while it is
        // still starting may stay unmapped for good. A probe window managed means it is running.
        ASSERT_TRUE(ManagerTakesWindows());
        canvas.emplace("Vesk2");
        // Both are 200 x 150 and overlap at x 120 to 259, y 90 to 209. The second is opened last
        // and is expected on top at first.
        first = Open("First", {60, 259, 60, 209});
        second = Open("Second", {120, 319, 90, 239});
        // WM_STATE is set by the manager, so NormalState shows that it has taken the window over;
        // the tests start only after that.
        for (UI::Native::HostWindow* host : {first.get(), second.get()})
            ASSERT_TRUE(PumpUntil([&] { return ClientState(XidOf(*host)) == NormalState; }));
    }
    // Also runs when SetUp stopped early, where resetting an empty member does nothing. The
    // windows go before the canvas they were made with, and the manager before the rig's own
    // clean-up.
    void TearDown() override
    {
        first.reset();
        second.reset();
        canvas.reset();
        manager.reset();
        X11Rig::TearDown();
    }

    // Maps a 10 x 10 window until the manager marks it as normal, trying up to 20 times for a
    // second each. The unmapping between tries is needed because mapping a window that is already
    // mapped sends no new request. The probe is destroyed whether or not it was managed.
    bool ManagerTakesWindows()
    {
        const ::Window probe = XCreateSimpleWindow(peer, DefaultRootWindow(peer), 0, 0, 10, 10, 0, 0, 0);
        bool managed = false;
        for (int attempt = 0; attempt < 20 && !managed; ++attempt) {
            XMapWindow(peer, probe);
            XSync(peer, False);
            managed = PumpUntilFor(std::chrono::seconds(1), [&] { return ClientState(probe) == NormalState; });
            if (!managed) {
                XUnmapWindow(peer, probe);
                XSync(peer, False);
            }
        }
        XDestroyWindow(peer, probe);
        XSync(peer, False);
        return managed;
    }
    // Tests the condition about every 10 ms and gives up with false at the deadline. It dispatches
    // no host window events, which is enough for the probe, since that belongs to the second
    // client.
    bool PumpUntilFor(std::chrono::seconds bound, const std::function<bool()>& condition)
    {
        const auto deadline = std::chrono::steady_clock::now() + bound;
        while (std::chrono::steady_clock::now() < deadline) {
            XSync(peer, False);
            if (condition())
                return true;
            ::usleep(10000);
        }
        return false;
    }

    // Needs the canvas to exist. The two zero handles leave the window without owner or parent, so
    // it is a top-level one for the manager. The style allows the resizing, maximizing and
    // minimizing that the tests ask for.
    std::unique_ptr<UI::Native::HostWindow> Open(const char* name, UI::Rect rect)
    {
        auto host = UI::Native::PlatformSupportFactory::Instance().CreateHostWindow(
            &*canvas, name, std::make_unique<UI::Frame>(&*canvas), nullptr);
        UI::Native::HostWindowStyle style;
        style.resizable = true;
        style.maximizeBox = true;
        style.minimizeBox = true;
        host->OpenAt(0, 0, name, rect, false, true, style, false);
        return host;
    }
    // Turns the window layer's handle into the X id under which the second client and the manager
    // know the window.
    static unsigned long XidOf(const UI::Native::HostWindow& host)
    {
        return Platform::Window::X11WindowId(Platform::Window::WindowSystem::Current(), host.GetNativeWindow());
    }

    // Reads a property as a list of 32-bit items, atoms or windows alike. A property that is
    // unset, of another type or of another format gives an empty list, so callers check for that
    // first. At most 1024 items are read.
    std::vector<unsigned long> Atoms(::Window window, const char* property, Atom type)
    {
        std::vector<unsigned long> values;
        Atom actual = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(peer, window, XInternAtom(peer, property, False), 0, 1024, False, type, &actual, &format,
                               &count, &after, &data) == Success &&
            data != nullptr && format == 32) {
            // Xlib hands out format 32 data as an array of longs, even where a long has 64 bits,
            // so it must not be read as uint32_t.
            const unsigned long* held = reinterpret_cast<const unsigned long*>(data);
            values.assign(held, held + count);
        }
        // Freed here also when the format was not the one wanted.
        if (data != nullptr)
            XFree(data);
        return values;
    }
    // The atom must be listed exactly once; a window without the property has no state.
    bool HasState(const UI::Native::HostWindow& host, const char* state)
    {
        const std::vector<unsigned long> states = Atoms(XidOf(host), "_NET_WM_STATE", XA_ATOM);
        return std::count(states.begin(), states.end(), XInternAtom(peer, state, False)) == 1;
    }
    // ICCCM WM_STATE: NormalState, IconicState or WithdrawnState (-1 when unset).
    long ClientState(::Window window)
    {
        // The property's type is the WM_STATE atom too, so the one name serves for both.
        const Atom wmState = XInternAtom(peer, "WM_STATE", False);
        const std::vector<unsigned long> values = Atoms(window, "WM_STATE", wmState);
        return values.empty() ? -1 : static_cast<long>(values[0]);
    }
    // The manager lists its windows from bottom to top: the last entry is the front window and the
    // first is the rearmost. With no list, OnTop and AtBottom are both false.
    std::vector<unsigned long> Stacking()
    {
        return Atoms(DefaultRootWindow(peer), "_NET_CLIENT_LIST_STACKING", XA_WINDOW);
    }
    bool OnTop(const UI::Native::HostWindow& host)
    {
        const std::vector<unsigned long> stack = Stacking();
        return !stack.empty() && stack.back() == XidOf(host);
    }
    bool AtBottom(const UI::Native::HostWindow& host)
    {
        const std::vector<unsigned long> stack = Stacking();
        return !stack.empty() && stack.front() == XidOf(host);
    }
    bool Active(const UI::Native::HostWindow& host)
    {
        const std::vector<unsigned long> active = Atoms(DefaultRootWindow(peer), "_NET_ACTIVE_WINDOW", XA_WINDOW);
        return !active.empty() && active[0] == XidOf(host);
    }

    // Declared first and thus destroyed last, after TearDown has already stopped the manager that
    // was given its path.
    std::optional<ScratchFolder> scratch;
    std::optional<PrivateWindowManager> manager;
    std::optional<UI::Canvas> canvas;
    std::unique_ptr<UI::Native::HostWindow> first;
    std::unique_ptr<UI::Native::HostWindow> second;
};

} // namespace

TEST_F(X11HostWindowState, AWindowAlreadyOpenComesToTheFrontAndGoesToTheBack)
{
    ASSERT_TRUE(PumpUntil([&] { return OnTop(*second); }));
    first->BringToFront(true, true); // shown already: only raised and activated
    EXPECT_TRUE(PumpUntil([&] { return OnTop(*first) && Active(*first); }));
    first->SendToBack(false, false);
    EXPECT_TRUE(PumpUntil([&] { return AtBottom(*first); }));
    // The first window is at the bottom by now, so the second has to pass beneath it to get there.
    second->SendToBack(true, false);
    EXPECT_TRUE(PumpUntil([&] { return AtBottom(*second); }));
}

TEST_F(X11HostWindowState, TopmostAndMaximizedAreAskedOfTheManagerAfterCreation)
{
    // One state atom with the call that switches it. Maximizing appears twice because the manager
    // keeps its two directions as separate atoms, and SetMaximized has to change both.
    struct Case {
        const char* what;
        const char* atom;
        std::function<void(UI::Native::HostWindow&, bool)> set;
    };
    const std::vector<Case> cases = {
        {"topmost", "_NET_WM_STATE_ABOVE", [](UI::Native::HostWindow& h, bool on) { h.SetTopmost(on, false); }},
        {"maximized vertically", "_NET_WM_STATE_MAXIMIZED_VERT",
         [](UI::Native::HostWindow& h, bool on) { h.SetMaximized(on); }},
        {"maximized horizontally", "_NET_WM_STATE_MAXIMIZED_HORZ",
         [](UI::Native::HostWindow& h, bool on) { h.SetMaximized(on); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.set(*first, true);
        EXPECT_TRUE(PumpUntil([&] { return HasState(*first, c.atom); }));
        // Switched off again, so the next case does not begin with its state already set.
        c.set(*first, false);
        EXPECT_TRUE(PumpUntil([&] { return !HasState(*first, c.atom); }));
    }
    // A maximized window fills the work area; restored, it has its own size again.
    first->SetMaximized(true);
    // The window was opened 200 wide, so a larger width can only come from maximizing.
    ASSERT_TRUE(PumpUntil([&] { return first->GetClientRect().Width() > 200; }));
    first->SetMaximized(false);
    EXPECT_TRUE(PumpUntil([&] { return first->GetClientRect().Width() == 200; }));
}

TEST_F(X11HostWindowState, MinimizeIconifiesAndRestoreBringsItBack)
{
    first->Minimize();
    ASSERT_TRUE(PumpUntil([&] { return ClientState(XidOf(*first)) == IconicState; }));
    first->Restore();
    // Restoring has to give the window the activation back as well, not just map it.
    EXPECT_TRUE(PumpUntil([&] { return ClientState(XidOf(*first)) == NormalState && Active(*first); }));
}

// The caption a window asked for follows the manager's activation, except that the window a
// combo box's list drops from keeps an active caption while the list has the keys; when another
// window takes them, every caption of the program but that one's turns inactive.
TEST_F(X11HostWindowState, ACaptionStaysActiveWhileADropDownListHasTheKeys)
{
    struct DropDownList : UI::Window {
        using Window::Window;
        bool IsDropDownList() const override { return true; }
    };
    Platform::Window::WindowSystem& system = Platform::Window::WindowSystem::Current();
    // Asks the window layer how it regards the caption, while Active() reads the manager's view;
    // the two differ on purpose while the list is open.
    const auto caption = [&](const UI::Native::HostWindow& host) {
        return system.IsCaptionActive(host.GetNativeWindow());
    };
    first->BringToFront(true, true);
    ASSERT_TRUE(PumpUntil([&] { return Active(*first) && caption(*first) && !caption(*second); }));

    auto list = UI::Native::PlatformSupportFactory::Instance().CreateHostWindow(
        &*canvas, "List", std::make_unique<UI::Frame>(&*canvas), nullptr);
    // Put into the frame before the window opens, so the frame already holds a drop-down list when
    // the focus moves.
    new DropDownList(list->GetFrame(), nullptr, "Rows");
    UI::Native::HostWindowStyle popup;
    popup.popup = true;
    // Owned by the first window and placed under it: that one ends at y 209, the list starts at
    // 220 and is 100 x 80.
    list->OpenAt(first->GetNativeWindow(), 0, "List", {60, 159, 220, 299}, false, true, popup, false);
    // X refuses the focus to a window that is not viewable, so the focus is tried only once the
    // list is, and again until it is accepted.
    ASSERT_TRUE(PumpUntil([&] { return Viewable(XidOf(*list)) && system.SetFocus(list->GetNativeWindow()); }));
    ASSERT_TRUE(PumpUntil([&] { return system.GetActiveWindow() == list->GetNativeWindow() && caption(*list); }));
    EXPECT_TRUE(caption(*first)) << "the list's window took the editor's caption";

    second->BringToFront(true, true);
    ASSERT_TRUE(PumpUntil([&] { return Active(*second) && caption(*second); }));
    // The list kept this caption active only while it had the keys itself.
    EXPECT_FALSE(caption(*first));
    EXPECT_FALSE(caption(*list));
    // Closed while its owner still exists; TearDown destroys the first window later.
    list.reset();
}
