// Test labels: x11 editor
// A drop-down list of the editor the entry point opens, in a host's window, used with the pointer
// and keys as a user does: the options page's "Vennic RT Limit" box opens its list in a window of
// its own, the row under the pointer is the highlighted one, and when a press outside or Escape
// closes the list the box is drawn again as it was before it opened.

// The product's headers before Xlib's, which defines None.
#include "vesk/plugin/MainWindow.h"
#include "vesk/views/GlobalView.h"
#include "vesk/views/OptionsView.h"
#include "vesk/views/VeskView.h"
#include "vesk/widgets/IconButtons.h"
#include "vesk/widgets/VeskProperComboBox.h"

#include "EmbeddedEditorRig.h"

#include "platform/window/X11Rig.h"
#include "platform/window/X11WindowSystem.h"
#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace {

[[maybe_unused]] auto* const server = ::testing::AddGlobalTestEnvironment(new PrivateXServer);

class EditorComboBoxX11 : public EmbeddedEditorRig {
protected:
    void MoveTo(std::pair<int, int> at)
    {
        XTestFakeMotionEvent(peer, -1, at.first, at.second, CurrentTime);
        XSync(peer, False);
    }
    void Key(KeySym key)
    {
        const KeyCode code = XKeysymToKeycode(peer, key);
        XTestFakeKeyEvent(peer, code, True, CurrentTime);
        XTestFakeKeyEvent(peer, code, False, CurrentTime);
        XSync(peer, False);
    }
    void ClickAt(std::pair<int, int> at)
    {
        MoveTo(at);
        XTestFakeButtonEvent(peer, 1, True, CurrentTime);
        XTestFakeButtonEvent(peer, 1, False, CurrentTime);
        XSync(peer, False);
    }
    // The centre of a window of the editor on the screen.
    std::pair<int, int> CentreOf(const UI::Window& window)
    {
        const UI::Point at = window.GetAbsolutePosition();
        return OnScreen(at.x + window.Width() / 2, at.y + window.Height() / 2);
    }
    // The box's pixels as the editor's window shows them.
    std::vector<uint32_t> Picture(const UI::Window& box)
    {
        const UI::Point at = box.GetAbsolutePosition();
        return Capture(ours, at.x, at.y, box.Width(), box.Height());
    }
};

TEST_F(EditorComboBoxX11, TheListFollowsThePointerAndTheBoxIsDrawnAgainHoweverTheListCloses)
{
    OpenEditor();
    auto* global = dynamic_cast<UI::GlobalView*>(Root().GetPanels().global);
    ASSERT_NE(global, nullptr);
    UI::OptionsView* options = Root().GetOptionsView();
    ASSERT_NE(options, nullptr);
    ClickAt(CentreOf(*global->GetOptionsButton()));
    ASSERT_TRUE(PumpUntil([&] { return options->IsVisible(); })) << "the options page did not open";

    UI::VeskProperComboBox& box = *options->GetInstances();
    ASSERT_TRUE(box.IsVisible());
    std::vector<uint32_t> closed;
    ASSERT_TRUE(PumpUntil([&] {
        closed = Picture(box);
        return !closed.empty();
    }));

    // However the list closes, choosing nothing, the box is drawn closed again.
    const UI::Point at = box.GetAbsolutePosition();
    const struct {
        const char* how;
        std::function<void()> close;
    } cases[] = {
        {"a press on the box's caption", [&] { ClickAt(OnScreen(at.x - 40, at.y + box.Height() / 2)); }},
        {"Escape", [&] { Key(XK_Escape); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        ClickAt(CentreOf(box));
        ASSERT_TRUE(PumpUntil([&] { return box.GetPopup()->IsOpen() && box.GetPopupHost() != nullptr; }))
            << "the list did not open";
        const unsigned long list = Platform::Window::X11WindowId(Platform::Window::WindowSystem::Current(),
                                                                 box.GetPopupHost()->GetNativeWindow());
        ASSERT_TRUE(PumpUntilViewable(list));
        // While the list is open, the box is drawn in the open list's colours.
        EXPECT_TRUE(PumpUntil([&] { return Picture(box) != closed; })) << "the open box looks as the closed one";

        // Each row under the pointer, in the list's own window, is the one highlighted.
        const UI::ComboBoxPopup& popup = *box.GetPopup();
        const int rowsTop = popup.GetAbsolutePosition().y;
        for (unsigned row : {2u, 0u, 3u}) {
            SCOPED_TRACE(row);
            MoveTo(OnScreen(30, rowsTop + int(row) * UI::VeskProperComboBoxPopup::kRowHeight + 9, list));
            EXPECT_TRUE(PumpUntil([&] { return popup.GetHighlight() == std::optional<unsigned>(row); }))
                << "highlight " << (popup.GetHighlight() ? int(*popup.GetHighlight()) : -1);
        }

        const auto chosen = box.GetSelection();
        c.close();
        ASSERT_TRUE(PumpUntil([&] { return !box.GetPopup()->IsOpen(); })) << "the list stayed open";
        EXPECT_EQ(box.GetSelection(), chosen);
        EXPECT_TRUE(PumpUntil([&] { return Picture(box) == closed; })) << "the closed box kept the open list's look";
    }
}

} // namespace
