// The drawn dialogs of an editor window on the headless window system: who holds the root
// controller's presenter, and what a dialog shown through them is to the editor's window.

#include "vesk/controllers/EditorFileDialogs.h"

#include "ControllerFixture.h"

#include "Canvas/UI/support/HeadlessWindows.h"
#include "frameworks/kvbase/util/io/FileTestSupport.h"
#include "ui/composite/SimplePushButton.h"
#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"
#include "ui/dialogs/FileDialogWindow.h"

#include <memory>

namespace {

using UI::Native::FileDialogAnswer;
using UI::Native::FileDialogSetup;
using UI::Native::FileDialogWindow;

struct OtherDialogs : UI::Native::FileDialogPresenter {
    FileDialogAnswer Present(const FileDialogSetup&) override { return {}; }
};

class EditorFileDialogsTest : public ControllerTest::Fixture {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        Build();
        editor = UI::Native::PlatformSupportFactory::Instance().CreateHostWindow(&canvas, "Editor", nullptr, nullptr);
        editor->OpenAt(0, 0, "Editor", {100, 1179, 100, 729}, false, true, {}, false);
    }
    void TearDown() override
    {
        editor.reset();
        Fixture::TearDown();
    }
    UI::Frame* Frame() const { return editor->GetFrame(); }
    static void Cancel(FileDialogWindow& dialog)
    {
        UI::SimplePushButton& button = *dialog.GetCancelButton();
        const UI::Point at {button.GetAbsolutePosition().x + 4, button.GetAbsolutePosition().y + 4};
        dialog.GetFrame()->DispatchMouseEvent(
            UI::MouseEvent(UI::MouseEventKind::LeftDown, at, UI::MouseModifiers::FromBits(1)));
        dialog.GetFrame()->DispatchMouseEvent(UI::MouseEvent(UI::MouseEventKind::LeftUp, at));
    }

    HeadlessWindows windows;
    UI::Canvas canvas {"Vesk2"};
    std::unique_ptr<UI::Native::HostWindow> editor;
    OtherDialogs other;
};

// Both places, the root controller's (the load routes) and the canvas's (the design aid's
// folder chooser and saved zoom area), follow the same rule.
TEST_F(EditorFileDialogsTest, TheyAreInstalledUnlessAPresenterIsAndLeaveOnlyTheirOwnPlace)
{
    const struct {
        const char* name;
        UI::Native::FileDialogPresenter* before;
        bool replacedMeanwhile;
        bool installed;
        bool otherAfter; // else none
    } cases[] = {
        {"nothing installed before", nullptr, false, true, false},
        {"a presenter installed before stays", &other, false, false, true},
        {"one installed meanwhile stays", nullptr, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Controller().SetFileDialogPresenter(c.before);
        canvas.SetFileDialogPresenter(c.before);
        {
            UI::EditorFileDialogs dialogs(&Controller(), Frame());
            EXPECT_EQ(dialogs.IsInstalled(), c.installed);
            EXPECT_EQ(canvas.GetFileDialogPresenter() == &dialogs, c.installed);
            if (c.replacedMeanwhile) {
                Controller().SetFileDialogPresenter(&other);
                canvas.SetFileDialogPresenter(&other);
            }
        }
        const auto* after = c.otherAfter ? static_cast<UI::Native::FileDialogPresenter*>(&other) : nullptr;
        EXPECT_EQ(Controller().GetFileDialogPresenter(), after);
        EXPECT_EQ(canvas.GetFileDialogPresenter(), after);
        Controller().SetFileDialogPresenter(nullptr);
        canvas.SetFileDialogPresenter(nullptr);
    }
}

// A caller that names no owner (the load-sample route) gets the editor's window as the owner, the
// dialog centred on it; while the dialog is up the window refuses to close, as its loop runs inside
// the handling of a click on that window, and afterwards it closes again.
TEST_F(EditorFileDialogsTest, ADialogIsOwnedByTheEditorsWindowWhichDoesNotCloseUnderIt)
{
    FileTestSupport::ScratchFolder folder;
    UI::EditorFileDialogs dialogs(&Controller(), Frame());
    auto& system = *windows;
    const Platform::Window::Handle window = Frame()->GetNativeWindow();
    Platform::Window::WindowDescription description;
    description.rect = {0, 99, 0, 99};
    const Platform::Window::Handle elsewhere = system.CreateWindow(
        description, [](Platform::Window::Handle, uint32_t, uint64_t, int64_t) { return int64_t {0}; });

    const struct {
        const char* name;
        Platform::Window::Handle owner; // the caller's
        Platform::Window::Handle expected;
    } cases[] = {{"no owner named", 0, window}, {"an owner named", elsewhere, elsewhere}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UI::Native::FileDialogRequest request;
        request.title = "Load Sample";
        request.startFolder = folder.Str();
        request.owner = c.owner;
        int shown = 0;
        dialogs.GetDrawn().onShown = [&](FileDialogWindow& dialog) {
            ++shown;
            EXPECT_TRUE(dialogs.IsShowing());
            const Platform::Window::Handle native = dialog.GetFrame()->GetNativeWindow();
            EXPECT_EQ(system.GetOwner(native), c.expected);
            if (c.expected == window) {
                const Platform::Window::Rect placed = system.GetClientRect(native);
                EXPECT_EQ(placed.left, 100 + (1080 - FileDialogWindow::kWidth) / 2);
                EXPECT_EQ(placed.top, 100 + (630 - FileDialogWindow::kHeight) / 2);
            }
            system.Send(window, Platform::Window::WM_CLOSE, 0, 0);
            EXPECT_TRUE(system.IsWindow(window)) << "the editor's window closed under its dialog";
            Cancel(dialog);
        };
        EXPECT_EQ(UI::Native::RunFileDialog(request, dialogs), String());
        EXPECT_EQ(shown, 1);
        EXPECT_FALSE(dialogs.IsShowing());
    }
    system.DestroyWindow(elsewhere);
    system.Send(window, Platform::Window::WM_CLOSE, 0, 0);
    EXPECT_FALSE(system.IsWindow(window)) << "the window still refuses to close";
}

} // namespace
