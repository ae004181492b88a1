// Test labels: x11
#include "ui/platform/DialogShell.h"

#include "Canvas/UI/support/ScreenshotPng.h"
#include "Canvas/UI/support/TestFonts.h"
#include "platform/window/X11Rig.h"
#include "ui/composite/SimplePushButton.h"
#include "ui/core/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"
#include "ui/core/MessageBox.h"
#include "ui/core/Window.h"
#include "ui/dialogs/DrawnMessageBox.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

namespace W = Platform::Window;

namespace {

// Registered during static initialisation, before any test runs; GoogleTest takes ownership of the
// environment, so nothing here deletes it. The variable exists only to make the call happen.
[[maybe_unused]] auto* const server = ::testing::AddGlobalTestEnvironment(new PrivateXServer);

// Accepts its dialog from a frame timer started as the dialog shows.
struct TimedPage : UI::Window, UI::DialogWindow {
    explicit TimedPage(UI::Frame* frame) : Window(frame, nullptr, "Timed Page") { SetBounds(0, 0, 200, 100); }
    using UI::Window::OnShow;
    // The timer is started here and not in the constructor, since the page is built before the
    // shell and its host window exist.
    void OnShow(UI::Native::NativeWindow) override { GetFrame()->StartTimer(this, 20, false); }
    void OnTimer(int) override
    {
        // Counted before Accepted is raised, because the connected handler ends the dialog. The
        // test reads the count after ShowModal returns, while the shell still keeps the page
        // alive.
        ++fired;
        Accepted();
    }
    int fired = 0;
};

// An owner window whose own timer plays the user, or gives up after a generous bound.
class X11Dialogs : public X11Rig {
protected:
    static void SetUpTestSuite() { TestFonts::UseTestFontconfig(); }
    bool NeedsXTest() const override { return true; }
    void SetUp() override
    {
        X11Rig::SetUp();
        // A skip or fatal failure in the base SetUp only leaves that function, so it has to be
        // asked for here. Going on would create windows without a usable display.
        if (IsSkipped() || HasFatalFailure())
            return;
        W::WindowDescription description;
        description.style.popup = true; // placed where asked: there is no window manager
        // Rectangles are given as left, right, top, bottom with inclusive edges: 40 to 639 is 600
        // wide and 40 to 439 is 400 high.
        description.rect = {40, 639, 40, 439};
        owner = W::WindowSystem::Current().CreateWindow(description,
                                                        [this](W::Handle, uint32_t message, uint64_t, int64_t) {
                                                            if (message == W::WM_TIMER && step) {
                                                                // The callable runs from a copy because it may set
                                                                // step to nullptr while it is running. Called
                                                                // through step itself, that would destroy the
                                                                // closure and its captures in the middle of the
                                                                // call.
                                                                const std::function<void()> call = step;
                                                                call();
                                                            }
                                                            return int64_t {0};
                                                        });
        ASSERT_NE(owner, 0u);
        W::WindowSystem::Current().ShowWindow(owner, true, false);
        canvas.emplace("Tolvane");
    }
    void TearDown() override
    {
        // The order undoes SetUp: the canvas first, then the owner window, and the base's X
        // connection last.
        canvas.reset();
        if (owner != 0)
            W::WindowSystem::Current().DestroyWindow(owner);
        X11Rig::TearDown();
    }
    // Calls f on a short timer until it answers true; after 30 s it gives up with cancel.
    void Every(std::function<bool()> f, std::function<void()> cancel)
    {
        // The limit is fixed when Every is called, on the steady clock, so changes to the wall
        // clock neither shorten nor lengthen the wait. The polling runs from the owner's timer
        // messages, which lets it act while a modal loop blocks the test body.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // f and cancel are captured by value because the closure outlives this call. Whatever they
        // capture by reference must stay alive until step is cleared.
        step = [this, f, cancel, deadline] {
            if (f()) {
                // Both the timer and step are cleared: a timer message already queued then finds
                // step empty and does nothing.
                W::WindowSystem::Current().KillTimer(owner, 1);
                step = nullptr;
            } else if (std::chrono::steady_clock::now() > deadline) {
                W::WindowSystem::Current().KillTimer(owner, 1);
                step = nullptr;
                ADD_FAILURE() << "gave up waiting";
                // Called last, with the polling already stopped. It has to end the modal loop, or
                // the test would stay blocked in it after the failure is recorded.
                cancel();
            }
        };
        // There is one timer id and one step, so a second call to Every replaces the first; the
        // two cannot run side by side.
        W::WindowSystem::Current().SetTimer(owner, 1, 20);
    }

    W::Handle owner = 0;
    // The current poll, empty when nothing is waiting. The owner's timer handler tests it before
    // each call.
    std::function<void()> step;
    std::optional<UI::Canvas> canvas;
};

} // namespace

TEST_F(X11Dialogs, AFrameTimerInADialogFires)
{
    auto frame = std::make_unique<UI::Frame>(&*canvas);
    auto* page = new TimedPage(frame.get());
    frame->SetRootWindow(page);
    UI::Native::HostWindowStyle style;
    style.popup = true;
    // The frame moves into the shell, so from here on page is a borrowed pointer that is good only
    // while the shell lives. The rectangle is 200 by 100, the same size as the page.
    UI::Native::Dialog::Shell shell(std::move(frame), owner, "Timed", "Timed", style, {0, 199, 0, 99}, true);
    page->Accepted.connect([&shell] { shell.Accept(); });
    // Nothing else ticks the dialog's host window: only the timer's own request does.
    Every([] { return false; }, [&shell] { shell.Cancel(); });
    EXPECT_TRUE(shell.ShowModal());
    EXPECT_EQ(page->fired, 1);
    // The poll above answers false each time and so doesn't stop itself. It is stopped by hand
    // before shell goes out of scope, because its cancel function holds a reference to it.
    step = nullptr;
    W::WindowSystem::Current().KillTimer(owner, 1);
}

TEST_F(X11Dialogs, ADrawnAudioDeviceErrorBoxAnsweredByAClick)
{
    UI::Native::InstallDrawnMessageBoxes(&*canvas);
    UI::Native::DrawnMessageBoxPresenter presenter(&*canvas);
    const String text = "The selected audio device cannot be opened.\nPlease make sure it's not in use by another "
                        "application and its drivers are up to date. (No JACK server answers)";
    UI::Native::MessageBoxRequest request;
    request.owner = owner;
    request.caption = u"Audio Device Error";
    request.text = std::u16string(text.ToWide().get());
    request.buttons = UI::Native::MessageBoxRequest::Buttons::OkCancel;
    // Present doesn't return until the box is answered, so the click has to be arranged from this
    // callback, where the box and its shell are at hand.
    presenter.onShown = [&](UI::Native::MessageBoxWindow& box, UI::Native::Dialog::Shell& shell) {
        UI::Native::HostWindow* host = shell.GetHostWindow();
        const unsigned long xid = W::X11WindowId(W::WindowSystem::Current(), host->GetNativeWindow());
        UI::SimplePushButton* ok = box.GetButtons()[0];
        Every(
            [this, host, xid, ok] {
                // Answering false means trying again at the next tick. The window may not be on
                // the screen yet, and a capture may still come back empty.
                if (!Viewable(xid))
                    return false;
                const W::Rect client = W::WindowSystem::Current().GetClientRect(host->GetNativeWindow());
                const std::vector<uint32_t> pixels = Capture(xid, 0, 0, client.Width(), client.Height());
                if (pixels.empty())
                    return false;
                WriteScreenshotPng(pixels, client.Width(), client.Height(), "audio_device_error_box.png");
                const UI::Rect button = ok->GetBounds();
                // The button's bounds are relative to the client area, so the client's own
                // position is added to get a root position. With the client at x 300, a button at
                // 100 and 80 wide is hit at 300 + 100 + 40 = 440. Screen -1 means the screen the
                // pointer is on.
                XTestFakeMotionEvent(peer, -1, client.left + button.left + button.Width() / 2,
                                     client.top + button.top + button.Height() / 2, CurrentTime);
                XTestFakeButtonEvent(peer, 1, True, CurrentTime);
                XTestFakeButtonEvent(peer, 1, False, CurrentTime);
                // Xlib buffers requests, so without a flush the motion and the click could stay on
                // this side while the poll stops, and nothing would answer the box.
                XFlush(peer);
                return true;
            },
            [shell = &shell] { shell->Cancel(); });
    };
    EXPECT_TRUE(presenter.Present(request));
    // Through the toolkit's own entry the box is the drawn one too; Escape by XTest answers it.
    Every(
        [this] {
            // AskOkCancel hands out neither box nor shell, so the box is found as the visible
            // top-level window that isn't the owner.
            for (W::Handle window : W::WindowSystem::Current().GetTopLevelWindows()) {
                if (window == owner || !W::WindowSystem::Current().IsWindowVisible(window))
                    continue;
                const unsigned long xid = W::X11WindowId(W::WindowSystem::Current(), window);
                if (!Viewable(xid))
                    return false;
                // XTest keys go to whichever window has the focus, and there is no window manager
                // to give it to the new box.
                W::WindowSystem::Current().SetFocus(window);
                // XTest takes key codes of the server's keyboard, not key symbols, hence the
                // lookup.
                const KeyCode escape = XKeysymToKeycode(peer, XK_Escape);
                XTestFakeKeyEvent(peer, escape, True, CurrentTime);
                XTestFakeKeyEvent(peer, escape, False, CurrentTime);
                XFlush(peer);
                return true;
            }
            return false;
        },
        [] { W::WindowSystem::Current().PostQuit(0); });
    // Escape counts as Cancel, so the answer is false. With no shell to cancel, the poll's way out
    // after the time limit is to post a quit message.
    EXPECT_FALSE(UI::Native::AskOkCancel(owner, "Audio Device Error", text, false, false, 0));
}
