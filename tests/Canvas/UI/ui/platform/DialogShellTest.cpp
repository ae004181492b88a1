/*
 * Runs modal dialogs without a screen, from showing to result, and checks the geometry helpers
 * that size and place them. ShowModal does not return until the dialog ends, so the tests act from
 * the onShown hook, sending window messages or raising the page's signals, and then compare the
 * returned answer. The shell fixture keeps one owner window and one page across repeated showings,
 * and the page logs the calls it receives. The message box tests use the same shell through a
 * presenter, or build the box directly to measure its layout.
 */
#include "ui/platform/DialogShell.h"

#include "Canvas/UI/support/HeadlessWindows.h"
#include "support/TestHive.h"
#include "ui/composite/SimplePushButton.h"
#include "ui/controls/MultiText.h"
#include "ui/controls/Text.h"
#include "ui/core/Canvas.h"
#include "ui/core/Font.h"
#include "ui/core/FontDescription.h"
#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"
#include "ui/core/MessageBox.h"
#include "ui/core/Window.h"
#include "ui/dialogs/DrawnMessageBox.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace W = Platform::Window;
using UI::Rect;
using UI::Native::Dialog::SizeLimits;
using UI::Native::Dialog::SizingEdge;

namespace {

// The page shown in the shell. It logs callbacks in order, so a test can compare the whole
// sequence, and its closable flag lets a test refuse an accept. An accept leaves no entry in the
// log. The size of 200 by 100 matches the inclusive rectangle 0 to 199 by 0 to 99 given to the
// shell.
struct Page : UI::Window, UI::DialogWindow {
    explicit Page(UI::Frame* frame) : Window(frame, nullptr, "Page") { SetBounds(0, 0, 200, 100); }
    using UI::Window::OnShow;
    // Logs whether an owner was passed, not its handle, which gives "show 1" for a nonzero owner.
    void OnShow(UI::Native::NativeWindow owner) override { calls.push_back("show " + std::to_string(owner != 0)); }
    void OnAttach(UI::Native::Dialog::Shell*) override { calls.push_back("attach"); }
    void OnCancel() override { calls.push_back("cancel"); }
    bool CanClose() override { return closable; }
    std::vector<std::string> calls;
    bool closable = true;
};

class Shells : public ::testing::Test {
protected:
    // Builds the owner, then the page inside a frame, then the shell that takes over the frame.
    // The page pointer is kept just for access, since the page belongs to the frame's window tree.
    // The signals are connected last and reach the shell through the fixture, so they must not be
    // raised before the shell exists.
    Shells()
    {
        W::WindowDescription description;
        description.rect = {100, 699, 100, 499};
        owner = windows->CreateWindow(description, [](W::Handle, uint32_t, uint64_t, int64_t) { return int64_t {0}; });
        windows->ShowWindow(owner, true, true);
        auto frame = std::make_unique<UI::Frame>(&canvas);
        page = new Page(frame.get());
        frame->SetRootWindow(page);
        UI::Native::HostWindowStyle style;
        style.resizable = false;
        shell = std::make_unique<UI::Native::Dialog::Shell>(std::move(frame), owner, "Test", "Test Dialog", style,
                                                            Rect {0, 199, 0, 99}, true);
        page->Accepted.connect([this] { shell->Accept(); });
        page->Cancelled.connect([this] { shell->Cancel(); });
    }
    ~Shells() override
    {
        // Members are destroyed after this body, so without the reset the owner window would go
        // before the dialog that belongs to it.
        shell.reset();
        windows->DestroyWindow(owner);
    }
    W::Handle Dialog() const { return shell->GetHostWindow()->GetNativeWindow(); }
    // Runs the dialog, doing what is asked once it is up; the owner's enabled state meanwhile.
    bool Show(const std::function<void()>& whileUp, bool* ownerEnabled = nullptr)
    {
        // The hook holds references to this call's parameters and stays set afterwards. A later
        // showing should therefore also go through Show, which replaces it.
        shell->onShown = [&](UI::Native::Dialog::Shell&) {
            if (ownerEnabled != nullptr)
                *ownerEnabled = windows->IsWindowEnabled(owner);
            whileUp();
        };
        return shell->ShowModal();
    }

    TestHive::Private hive;
    HeadlessWindows windows;
    UI::Canvas canvas {"Tolvane"};
    W::Handle owner = 0;
    Page* page = nullptr;
    std::unique_ptr<UI::Native::Dialog::Shell> shell;
};

} // namespace

// The same two inputs are tried with and without the lock. Unlocked, they end the run with false
// and the page logs a cancel. Locked, the dialog keeps running and the page hears nothing, so the
// case has to raise Accepted itself or ShowModal would not return. That is why the result equals
// the locked flag.
TEST_F(Shells, EscapeAndTheCloseBoxCancelUnlessCloseLocked)
{
    const auto escape = [this] { windows->Send(Dialog(), W::WM_KEYDOWN, W::VK_ESCAPE, 0); };
    const auto close = [this] { windows->Send(Dialog(), W::WM_CLOSE, 0, 0); };
    struct Case {
        const char* what;
        std::function<void()> press;
        bool locked;
    } cases[] = {{"Escape", escape, false},
                 {"close", close, false},
                 {"Escape locked", escape, true},
                 {"close locked", close, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The page is shared by the cases, so entries from the previous showing must be dropped.
        page->calls.clear();
        shell->SetCloseLocked(c.locked);
        const bool result = Show([&] {
            c.press();
            EXPECT_EQ(shell->IsRunning(), c.locked);
            // Ending the run does not destroy the native window, even while the message that ended
            // it is still being handled.
            EXPECT_TRUE(windows->IsWindow(Dialog()));
            if (c.locked)
                page->Accepted();
        });
        EXPECT_EQ(result, c.locked);
        const std::vector<std::string> shown {"show 1", "attach"}, cancelled {"show 1", "attach", "cancel"};
        EXPECT_EQ(page->calls, c.locked ? shown : cancelled);
    }
}

TEST_F(Shells, ASecondShowingReusesTheTreeAndStartsTrue)
{
    // The first showing ends in a cancel on purpose: the second must return true, so a stale false
    // would be noticed.
    EXPECT_FALSE(Show([this] { page->Cancelled(); }));
    const W::Handle first = Dialog();
    EXPECT_FALSE(windows->IsWindowVisible(first));
    bool sameTree = false;
    EXPECT_TRUE(Show([&] {
        sameTree = shell->GetFrame()->GetRootWindow() == page && Dialog() == first;
        EXPECT_TRUE(windows->IsWindowVisible(first));
        // A nested call is turned down with false at once and leaves the outer run going, which
        // the Accepted below then ends.
        EXPECT_FALSE(shell->ShowModal()); // already running
        page->Accepted();
    }));
    EXPECT_TRUE(sameTree);
}

TEST_F(Shells, TheOwnerTakesNoInputWhileTheDialogRunsByEitherEnd)
{
    for (bool accept : {true, false}) {
        SCOPED_TRACE(accept);
        // Starts as the opposite of the expected value, so the check also fails if the hook never
        // runs.
        bool ownerEnabled = true;
        Show([&] { accept ? page->Accepted() : page->Cancelled(); }, &ownerEnabled);
        EXPECT_FALSE(ownerEnabled);
        EXPECT_TRUE(windows->IsWindowEnabled(owner));
    }
}

// While the page refuses to close, Accepted leaves the dialog running, and the same signal ends it
// once closable is set. The owner's client area is 600 by 400 at 100, 100, which puts the 200 by
// 100 dialog at left 300 and top 250.
TEST_F(Shells, AcceptWaitsForTheWindowToAgreeAndTheDialogIsCentredOnItsOwner)
{
    page->closable = false;
    EXPECT_TRUE(Show([this] {
        page->Accepted();
        EXPECT_TRUE(shell->IsRunning());
        const W::Rect placed = windows->GetClientRect(Dialog());
        EXPECT_EQ(placed.left, 100 + (600 - 200) / 2);
        EXPECT_EQ(placed.top, 100 + (400 - 100) / 2);
        page->closable = true;
        page->Accepted();
    }));
}

// The limits apply to client areas while the rectangles are whole frames, so the allowed frame is
// 310 to 510 wide and 230 to 430 tall. Edges are inclusive and the side opposite the dragged one
// stays put. For Left, 400 to 599 is 200 wide, so left becomes 599 - 309 = 290. For BottomLeft,
// 1000 by 1000 is cut to 510 by 430: left is 999 - 509 = 490 and bottom is 0 + 429 = 429.
TEST(SizeLimits, TheDraggedSideIsCorrected)
{
    SizeLimits limits;
    limits.minWidth = 300;
    limits.minHeight = 200;
    limits.maxWidth = 500;
    limits.maxHeight = 400;
    // Frames 10 wider and 30 taller than their client areas.
    struct Case {
        SizingEdge edge;
        Rect proposed;
        Rect expected;
    } cases[] = {
        {SizingEdge::Left, {400, 599, 0, 299}, {290, 599, 0, 299}}, // too narrow: the left side moves out
        {SizingEdge::Right, {400, 599, 0, 299}, {400, 709, 0, 299}},
        {SizingEdge::TopLeft, {0, 99, 500, 599}, {-210, 99, 370, 599}},
        {SizingEdge::BottomRight, {0, 99, 500, 599}, {0, 309, 500, 729}},
        {SizingEdge::BottomLeft, {0, 999, 0, 999}, {490, 999, 0, 429}}, // too large both ways
        {SizingEdge::Top, {0, 399, 0, 299}, {0, 399, 0, 299}},          // within the limits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.edge));
        EXPECT_EQ(UI::Native::Dialog::LimitSizingRect(c.proposed, c.edge, limits, 10, 30), c.expected);
    }
}

// The dialog is 200 by 100. An owner 601 wide gives (601 - 200) / 2 = 200, the same offset as one
// 600 wide. For the last case centring gives left 900 + 100 = 1000 and top 700 + 50 = 750, and the
// work area pulls these back to 1023 - 199 = 824 and 767 - 99 = 668.
TEST(Centring, OnTheOwnerWithinTheWorkArea)
{
    const Rect work {0, 1023, 0, 767};
    struct Case {
        Rect owner;
        Rect expected;
    } cases[] = {
        {{100, 699, 100, 499}, {300, 499, 250, 349}}, // integer halves
        {{100, 700, 100, 500}, {300, 499, 250, 349}},
        {{-400, 99, 0, 99}, {0, 199, 0, 99}},           // pushed back in at the left
        {{900, 1299, 700, 899}, {824, 1023, 668, 767}}, // and at the bottom right
    };
    for (const Case& c : cases)
        EXPECT_EQ(UI::Native::Dialog::CentreOnOwner({0, 199, 0, 99}, c.owner, work), c.expected);
}

// Present returns true for the first button and false for the second or for Escape. With two
// buttons and the second as default, Enter therefore gives false, while a click on the first still
// gives true.
TEST_F(Shells, DrawnMessageBoxesAnswerByButtonEnterAndEscape)
{
    UI::Native::DrawnMessageBoxPresenter presenter(&canvas);
    struct Case {
        const char* what;
        UI::Native::MessageBoxRequest::Buttons buttons;
        bool secondIsDefault;
        std::function<void(UI::Native::MessageBoxWindow&, UI::Native::Dialog::Shell&)> answer;
        bool expected;
    } cases[] = {
        {"Enter on OK", UI::Native::MessageBoxRequest::Buttons::Ok, false,
         [](auto&, auto& shell) {
             Platform::Window::WindowSystem::Current().Send(shell.GetHostWindow()->GetNativeWindow(), W::WM_KEYDOWN,
                                                            W::VK_RETURN, 0);
         },
         true},
        {"Enter with No the default", UI::Native::MessageBoxRequest::Buttons::YesNo, true,
         [](auto&, auto& shell) {
             Platform::Window::WindowSystem::Current().Send(shell.GetHostWindow()->GetNativeWindow(), W::WM_KEYDOWN,
                                                            W::VK_RETURN, 0);
         },
         false},
        {"Escape", UI::Native::MessageBoxRequest::Buttons::OkCancel, false,
         [](auto&, auto& shell) {
             Platform::Window::WindowSystem::Current().Send(shell.GetHostWindow()->GetNativeWindow(), W::WM_KEYDOWN,
                                                            W::VK_ESCAPE, 0);
         },
         false},
        {"Yes clicked", UI::Native::MessageBoxRequest::Buttons::YesNo, true,
         [](auto& box, auto&) { box.GetButtons()[0]->Clicked(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UI::Native::MessageBoxRequest request;
        request.owner = owner;
        request.caption = u"Audio Device Error";
        request.text = u"The selected audio device cannot be opened.\nPlease make sure it's not in use.";
        request.buttons = c.buttons;
        request.secondIsDefault = c.secondIsDefault;
        // Zero matches neither expected count, so a presenter that never calls the hook fails the
        // check below.
        size_t buttons = 0;
        presenter.onShown = [&](UI::Native::MessageBoxWindow& box, UI::Native::Dialog::Shell& shell) {
            buttons = box.GetButtons().size();
            EXPECT_EQ(shell.GetHostWindow()->GetTitle(), String("Audio Device Error"));
            c.answer(box, shell);
        };
        EXPECT_EQ(presenter.Present(request), c.expected);
        EXPECT_EQ(buttons, c.buttons == UI::Native::MessageBoxRequest::Buttons::Ok ? 1u : 2u);
    }
}

namespace {

// A long text in a narrow face, the frame's own and a wide bold one: every wrapped line is drawn
// whole inside the text's box, and the buttons start below the last line.
TEST(DrawnMessageBoxText, EveryLineFitsAboveTheButtons)
{
    TestHive::Private hive;
    HeadlessWindows windows;
    UI::Native::MessageBoxRequest request;
    request.caption = u"Patch Folder Missing";
    request.text = u"The Vesk Library patch folder does not exist. Please change your Vesk Library location, or "
                   u"reinstall Vesk's content.\nA second paragraph, for the lines that follow a break.";
    const struct {
        const char* face;
        float size;
        bool bold;
    } faces[] = {{nullptr, 0, false}, {"Tahoma", 10, true}, {"DejaVu Sans", 12, true}};
    for (const auto& f : faces) {
        SCOPED_TRACE(f.face != nullptr ? f.face : "the frame's font");
        UI::Canvas canvas {"Tolvane"};
        // A null face keeps the canvas's own font. Otherwise slot 0 is replaced before the box is
        // built, because the box has wrapped and placed its text by the time the constructor
        // returns.
        if (f.face != nullptr) {
            UI::FontDescription description(String(f.face), f.size, 0);
            description.bold = f.bold;
            canvas.SetFont(0, std::make_shared<UI::Font>(&canvas, description));
        }
        UI::Frame frame(&canvas);
        auto* box = new UI::Native::MessageBoxWindow(&frame, request);
        frame.SetRootWindow(box);
        const UI::MultiText& text = *box->GetText();
        // The text has one line break, so two lines would mean no wrapping. Three or more prove
        // that at least one paragraph was wrapped.
        ASSERT_GE(text.GetLines().size(), 3u);
        for (const auto& line : text.GetLines()) {
            // Line bounds are relative to the text control. The left edge plus the measured width
            // is an exclusive end and may equal the control's width, whereas bottom is the last
            // row inside and must stay below the height.
            const UI::Rect r = line->GetBounds();
            EXPECT_LE(r.left + line->MeasureString(line->GetLabelText()), text.Width()) << line->GetLabelText().CStr();
            EXPECT_LT(r.bottom, text.Height()) << line->GetLabelText().CStr();
        }
        // Both rectangles are placed within the box, so they can be compared directly. The strict
        // comparison keeps the text's last row off the first button row.
        EXPECT_LT(text.GetBounds().bottom, box->GetButtons()[0]->GetBounds().top);
    }
}

} // namespace
