// Test labels: x11
#include "ui/platform/NativeMenu.h"

#include "Canvas/UI/support/TestFonts.h"
#include "platform/window/PrivateXServer.h"
#include "platform/window/X11Rig.h"
#include "platform/window/X11WindowSystem.h"
#include "ui/platform/PopupMenuLoop.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>

namespace {

// googletest takes ownership of the environment, so nothing here deletes it. The variable exists
// so that the registration runs during static initialization, before any test starts.
[[maybe_unused]] auto* const server = ::testing::AddGlobalTestEnvironment(new PrivateXServer);

namespace W = Platform::Window;

// An owner window on a private X server whose timer plays the user, through XTest from a
// second client, while the menu's loop runs.
class X11Menu : public X11Rig {
protected:
    // Runs once for the suite, before any fixture object exists, so the font setup is in place
    // before the first window or menu is made.
    static void SetUpTestSuite() { TestFonts::UseTestFontconfig(); }
    bool NeedsXTest() const override { return true; }
    void SetUp() override
    {
        X11Rig::SetUp();
        // A skip or fatal failure inside the base SetUp only returns from that call. Without this
        // check the code below would go on to create a window with no usable server behind it.
        if (IsSkipped() || HasFatalFailure())
            return;
        W::WindowDescription description;
        description.style.popup = true; // placed where asked: there is no window manager
        description.rect = {50, 449, 50, 349};
        owner = W::WindowSystem::Current().CreateWindow(description,
                                                        [this](W::Handle, uint32_t message, uint64_t, int64_t) {
                                                            if (message == W::WM_TIMER && step) {
                                                                // The step sets itself to nullptr part way through.
                                                                // Calling a copy keeps the closure and its captures
                                                                // alive until the call returns.
                                                                const std::function<void()> call = step;
                                                                call();
                                                            }
                                                            return int64_t {0};
                                                        });
        ASSERT_NE(owner, 0u);
        W::WindowSystem::Current().ShowWindow(owner, true, false);
    }
    void TearDown() override
    {
        // The handle is still 0 when SetUp returned early. The window has to go before the base
        // class takes down what it lives on.
        if (owner != 0)
            W::WindowSystem::Current().DestroyWindow(owner);
        X11Rig::TearDown();
    }

    // The menu window, once the loop has shown it.
    std::optional<W::Rect> MenuRect() const
    {
        W::WindowSystem& system = W::WindowSystem::Current();
        // The test makes no other window, so a visible top-level one that is not the owner is
        // taken to be the menu.
        for (W::Handle window : system.GetTopLevelWindows())
            if (window != owner && system.IsWindowVisible(window))
                return system.GetClientRect(window);
        return std::nullopt;
    }
    void Click(int x, int y, unsigned button)
    {
        // The pointer moves first, because the button events carry no position and land wherever
        // it is. Screen -1 means the one the pointer is already on.
        XTestFakeMotionEvent(peer, -1, x, y, CurrentTime);
        XTestFakeButtonEvent(peer, button, True, CurrentTime);
        XTestFakeButtonEvent(peer, button, False, CurrentTime);
        // Xlib buffers requests, so without the flush the fake events could stay in this client
        // while the menu waits for them.
        XFlush(peer);
    }

    W::Handle owner = 0;
    // What the next timer message runs; while it is empty, timer messages do nothing.
    std::function<void()> step;
};

TEST_F(X11Menu, AClickOnARowChoosesItAndAClickOutsideDismisses)
{
    auto popup = UI::Native::PlatformSupportFactory::Instance().CreatePopupMenu();
    int fired = 0;
    popup->AppendItem("One");
    popup->AppendItem("Two")->connect([&fired] { ++fired; });
    // The result is the zero-based row, so "Two" gives 1, and a dismissed menu gives nullopt.
    struct Case {
        const char* name;
        unsigned button;
        bool outside;
        std::optional<uint32_t> result;
    } cases[] = {{"left on Two", 1, false, 1u}, {"right on Two", 3, false, 1u}, {"outside", 1, true, std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Polls for the menu on a short timer; a menu that never shows is cancelled after 30 s.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        step = [&, deadline] {
            const std::optional<W::Rect> rect = MenuRect();
            if (!rect) {
                if (std::chrono::steady_clock::now() > deadline) {
                    ADD_FAILURE() << "the menu did not show";
                    W::WindowSystem::Current().Post(owner, W::WM_CANCELMODE, 0, 0);
                }
                return;
            }
            // The timer and the step are retired before the click, so a tick that comes while the
            // menu is closing cannot click again.
            W::WindowSystem::Current().KillTimer(owner, 1);
            step = nullptr;
            // The row offset is one pixel, one whole row and half of the next. With a row height
            // of 20 that is 1 + 30 = 31 below the top, the middle of "Two". The outside click
            // lands 40 past both far edges.
            if (c.outside)
                Click(rect->right + 40, rect->bottom + 40, c.button);
            else
                Click(rect->left + 30, rect->top + 1 + UI::Native::PopupMenuLook::kItemHeight * 3 / 2, c.button);
        };
        // Set before Track, which returns only when the menu has closed; from then on the timer is
        // what acts for the user.
        W::WindowSystem::Current().SetTimer(owner, 1, 20);
        // The counter runs on across the cases, so each one compares the difference.
        const int before = fired;
        EXPECT_EQ(popup->Track(owner, {120, 120}), c.result);
        EXPECT_EQ(fired - before, c.result ? 1 : 0);
        EXPECT_FALSE(MenuRect().has_value());
        EXPECT_EQ(W::WindowSystem::Current().GetCapture(), 0u);
    }
}

} // namespace
