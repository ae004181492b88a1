// Test labels: x11 editor
// The editor's "Load Sample" dialog in a host's window, used as a user does: a double-click on the
// empty pool opens it over the editor, transient for the host's window; while it is up the editor
// takes no clicks and tells the host it cannot close; cancel loads nothing, and the file chosen in
// it loads into the pool.

// The product's headers before Xlib's, which defines None.
#include "vesk/controllers/EditorFileDialogs.h"
#include "vesk/controllers/SynthController.h"
#include "vesk/controllers/VeskController.h"
#include "vesk/panels/SamplePanel.h"
#include "vesk/panels/SamplePanelView.h"
#include "vesk/plugin/MainWindow.h"
#include "vesk/plugin/synth/pools/SampleTestSupport.h"
#include "vesk/views/EmptyPoolView.h"
#include "vesk/views/PoolView.h"
#include "vesk/views/VeskView.h"
#include "vesk/widgets/VeskProperOnOffButton.h"

#include "EmbeddedEditorRig.h"

#include "platform/window/X11Rig.h"
#include "platform/window/X11WindowSystem.h"
#include "support/Eventually.h"
#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"
#include "ui/dialogs/FileDialogWindow.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace {

[[maybe_unused]] auto* const server = ::testing::AddGlobalTestEnvironment(new PrivateXServer);

namespace fs = std::filesystem;

constexpr int kWidth = EmbeddedEditorRig::kEditorWidth, kHeight = EmbeddedEditorRig::kEditorHeight;
// In the dialog's window: its first row, and its two buttons.
constexpr int kRowX = 60, kRowY = 8 + 9;
constexpr int kButtonX = 470, kOpenY = 355, kCancelY = 381;
constexpr const char* kSamples = "Documents/Tolvane/Vesk 2/Vesk 2 Library/Samples";

class EditorFileDialogsX11 : public EmbeddedEditorRig {
protected:
    void SetUp() override
    {
        EmbeddedEditorRig::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        OpenEditor();
    }
    // The library's samples folder, where the dialog opens, holding one short tone.
    void FillHome() override
    {
        fs::create_directories(home->folder.Get() / kSamples);
        std::vector<float> tone(11025);
        for (size_t i = 0; i < tone.size(); ++i)
            tone[i] = float(0.25 * std::sin(2.0 * std::numbers::pi * 440.0 * double(i) / 44100.0));
        sample = SampleTest::WriteWav(home->folder, std::string(kSamples) + "/tone.wav", {tone}, 44100);
    }

    // What the host hears when it asks whether the editor may close.
    uint8_t CanClose()
    {
        KvEditorRecord record {};
        record.subOperation = 5;
        EXPECT_EQ(Call(28, 1, slot, &record), kPluginOk);
        return record.canClose;
    }
    // The user's clicks there; the server queues what they make for our connection.
    void ClickAt(std::pair<int, int> at, int times)
    {
        XTestFakeMotionEvent(peer, -1, at.first, at.second, CurrentTime);
        for (int i = 0; i < times; ++i) {
            XTestFakeButtonEvent(peer, 1, True, CurrentTime);
            XTestFakeButtonEvent(peer, 1, False, CurrentTime);
        }
        XSync(peer, False);
    }

    String sample;
};

TEST_F(EditorFileDialogsX11, TheEmptyPoolsDoubleClickOpensTheDialogOverTheEditorAndItsChoiceLoads)
{
    UI::EditorFileDialogs* dialogs = Window()->GetFileDialogs();
    ASSERT_NE(dialogs, nullptr);
    ASSERT_TRUE(dialogs->IsInstalled());
    UI::EmptyPoolView* empty = Root().GetPanels().pools[0]->GetEmptyPoolView();
    ASSERT_NE(empty, nullptr);
    ASSERT_TRUE(empty->IsVisible());
    // Left of the browser in the view, and left of where the dialog comes.
    const UI::Point at {empty->GetAbsolutePosition().x + 20, empty->GetAbsolutePosition().y + 20};
    ASSERT_LT(at.x, (kWidth - UI::Native::FileDialogWindow::kWidth) / 2);
    UI::SamplePanel* panel = Root().GetPanels().samplePanel->GetPanel(0);
    ASSERT_NE(panel, nullptr);

    // Cancel comes first: after Open the pool is no longer empty.
    const struct {
        const char* button;
        int buttonY;
        const char* label; // the sample panel's, after
    } cases[] = {{"Cancel", kCancelY, ""}, {"Open", kOpenY, "tone.wav"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        int shown = 0;
        // The dialog's loop runs inside the handling of the double-click: what the user does once it
        // is up is queued here, before the loop takes it.
        dialogs->GetDrawn().onShown = [&](UI::Native::FileDialogWindow& dialog) {
            if (shown++ > 0) {
                dialog.Cancel(); // a second dialog, which the editor should never have opened
                return;
            }
            const unsigned long xid = Platform::Window::X11WindowId(Platform::Window::WindowSystem::Current(),
                                                                    dialog.GetFrame()->GetNativeWindow());
            ASSERT_TRUE(TestSupport::Eventually([&] { return Viewable(xid); }));
            EXPECT_EQ(dialog.GetFolder(), String((home->folder.Get() / kSamples).c_str()) + "/");
            // Centred on the editor, and transient for the host's window that holds it.
            const auto editor = OnScreen(0, 0);
            const auto placed = OnScreen(0, 0, xid);
            EXPECT_EQ(placed.first, editor.first + (kWidth - UI::Native::FileDialogWindow::kWidth) / 2);
            EXPECT_EQ(placed.second, editor.second + (kHeight - UI::Native::FileDialogWindow::kHeight) / 2);
            ::Window transientFor = 0;
            EXPECT_NE(XGetTransientForHint(peer, xid, &transientFor), 0);
            EXPECT_EQ(transientFor, hostWindow);
            EXPECT_EQ(CanClose(), 0) << "the editor's window would close under its dialog";

            // The editor takes no clicks meanwhile: its empty pool's double-click opens nothing more.
            ClickAt(OnScreen(at.x, at.y), 2);
            // The tone's row, then the button.
            ClickAt(OnScreen(kRowX, kRowY, xid), 1);
            ClickAt(OnScreen(kButtonX, c.buttonY, xid), 1);
        };
        ClickAt(OnScreen(at.x, at.y), 2);
        ASSERT_TRUE(PumpUntil([&] { return shown > 0 && !dialogs->IsShowing(); })) << "no dialog came";
        dialogs->GetDrawn().onShown = nullptr;
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(CanClose(), 1);
        const auto synth = Controller().GetSynthController(0, false);
        ASSERT_TRUE(synth);
        EXPECT_TRUE(PumpUntil([&] { return panel->GetSelectButton()->GetLabel() == String(c.label); }))
            << panel->GetSelectButton()->GetLabel().CStr();
        EXPECT_EQ(synth->GetSamplePath(), std::string(c.label).empty() ? String() : sample);
    }
}

} // namespace
