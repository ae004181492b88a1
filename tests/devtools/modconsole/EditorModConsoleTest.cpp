// Test labels: editor
// The modulation console in the plug-in's editor opened through the entry point, as a developer
// opens it: Shift + right double-click in the modulation view's corner, on a headless window system.
#include "vesk/plugin/plugin/PluginHostFixture.h"

#include "devtools/modconsole/ModConsoleView.h"

#include "Canvas/UI/support/HeadlessWindows.h"
#include "vesk/modulation/ModView.h"
#include "vesk/plugin/MainWindow.h"
#include "vesk/widgets/RegisterWidgetTypes.h"
#include "vesk/widgets/VeskEditBox.h"

#include "Canvas/UI/support/MouseEvents.h"
#include "plugincore/editor/CanvasEditorHost.h"
#include "ui/controls/PngDecoder.h"
#include "ui/controls/PushButton.h"
#include "ui/controls/Text.h"
#include "ui/core/DIBits.h"
#include "ui/core/Frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

struct EditorModConsoleTest : ::testing::Test, PluginHostFixture {
    void SetUp() override
    {
        // As the plug-in library does at load.
        UI::ModConsoleView::Register();
        ASSERT_EQ(Create(), kPluginOk);
        KvEditorRecord record {};
        record.frameWidth = 1080;
        record.frameHeight = 630;
        ASSERT_EQ(Call(28, 1, slot, &record), kPluginOk);
    }
    void TearDown() override
    {
        KvEditorRecord record {};
        record.subOperation = 1;
        Call(28, 1, slot, &record);
        Destroy();
    }
    template <typename T> static T* Find(UI::Window* window)
    {
        if (auto* found = dynamic_cast<T*>(window))
            return found;
        for (UI::Window* child : window->GetChildren())
            if (T* found = Find<T>(child))
                return found;
        return nullptr;
    }
    static std::vector<int> Box(const UI::Window& w)
    {
        const UI::Rect r = w.GetBounds();
        return {r.left, r.top, w.Width(), w.Height()};
    }

    HeadlessWindows windows;
};

TEST_F(EditorModConsoleTest, TheCornerDoubleClickOpensTheConsoleLaidOutAndPlaying)
{
    auto* editor = dynamic_cast<UI::MainWindow*>(EditorOf(Instance()));
    ASSERT_NE(editor, nullptr);
    UI::ModView* modView = Find<UI::ModView>(editor->GetFrame()->GetRootWindow());
    ASSERT_NE(modView, nullptr);
    auto* console = dynamic_cast<UI::ModConsoleView*>(modView->GetModConsole());
    ASSERT_NE(console, nullptr);
    EXPECT_FALSE(console->IsVisible());

    ASSERT_TRUE(modView->OnRightDoubleClick(TestMouse::RightDoubleClick({19, 19}, UI::MouseFlag::kShift)));
    EXPECT_TRUE(console->IsVisible());
    EXPECT_EQ(Box(*console), (std::vector<int> {50, 10, 561, 171}));
    // The labels size themselves to the help lines they show; the layout places them, 20 pixels apart
    // upwards from just above the field.
    for (unsigned i = 0; i < UI::ModConsoleView::kHistoryLabels; ++i) {
        SCOPED_TRACE(i);
        const UI::Rect r = console->GetHistoryLabel(i)->GetBounds();
        EXPECT_EQ(std::make_pair(r.left, r.top), std::make_pair(0, int(130 - 20 * i)));
    }
    // The field keeps the height of its style.
    EXPECT_EQ(Box(*console->GetCommandField()), (std::vector<int> {0, 150, 560, console->GetCommandField()->Height()}));
    UI::PushButton& close = *console->GetCloseButton();
    EXPECT_EQ(Box(close), (std::vector<int> {539, 0, 22, 24}));
    EXPECT_EQ(close.GetCaptionText(), String("X"));
    EXPECT_EQ(close.GetProperty<String>("ToolTip").ValueOr(String()), String("Close Secret Command Window"));

    // The adventure answers in the newest label, just above the field.
    console->GetCommandField()->SetText(String("Bees"));
    console->GetCommandField()->TextEdited();
    EXPECT_EQ(String(console->GetHistoryLabel(0)->GetLabelText()), String("You see a swing."));
    // A picture of the open console for a look; the host's screenshot message draws the editor.
    const char* scratch = std::getenv("VESK_TEST_TMP");
    const std::string path = std::string(scratch != nullptr ? scratch : "/tmp") + "/editor-mod-console.png";
    KvHostMessageRecord message {KV_EDITOR_SCREENSHOT_MESSAGE, 0, reinterpret_cast<uintptr_t>(path.data()),
                                 path.size()};
    ASSERT_EQ(Call(38, 1, slot, &message), kPluginOk);
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    const std::shared_ptr<UI::DIBits> picture = UI::DecodePng(bytes.data(), bytes.size());
    ASSERT_NE(picture, nullptr);
    const auto pixel = [&](int x, int y) {
        return picture->Pixels()[size_t(y) * size_t(picture->Width()) + size_t(x)];
    };
    const UI::Rect shown = console->GetFrameRect();
    // The panel's edge is its blue line: one channel strong, the others weak.
    const uint32_t edge = pixel(shown.left, (shown.top + shown.bottom) / 2);
    const int channels[] = {int(edge & 0xFF), int(edge >> 8 & 0xFF), int(edge >> 16 & 0xFF)};
    EXPECT_GT(*std::max_element(channels, channels + 3) - *std::min_element(channels, channels + 3), 120)
        << std::hex << edge;
    close.Clicked();
    EXPECT_FALSE(console->IsVisible());
}

} // namespace
