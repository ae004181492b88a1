// Test labels: editor slow
// The editor's screenshot (the host message the gallery photographs each state with) shows what a
// user sees: a window floating over the editor is in the picture where it stands.
#include "EditorSceneFixture.h"
#include "NamedWindow.h"

#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"
#include "ui/core/MemoryDrawContext.h"

#include <algorithm>
#include <memory>

namespace {

using EditorTest::NamedWindow;

class EditorFloatingScreenshot : public EditorSceneFixture {
protected:
    void Click(const UI::Window& window)
    {
        const UI::Point at = window.GetAbsolutePosition();
        for (const uint32_t type : {6u, 0u, 1u}) {
            KvMouseRecord record {
                at.x + window.Width() / 2, at.y + window.Height() / 2, 0, type, type == 0 ? 1u : 0u, 0, 0};
            EXPECT_EQ(Call(30, 1, slot, &record), kPluginOk);
        }
        Tick();
    }
    // The floating window's frame as it paints itself.
    static std::shared_ptr<UI::DIBits> Painted(UI::Frame& frame)
    {
        UI::DrawContext* shown = frame.GetDrawContext();
        UI::MemoryDrawContext context(String("Own"));
        const bool wasEnabled = frame.IsPaintEnabled();
        frame.SetNativeWindow(frame.GetNativeWindow(), &context);
        frame.SetPaintEnabled(true);
        frame.Paint();
        frame.SetPaintEnabled(wasEnabled);
        frame.SetNativeWindow(frame.GetNativeWindow(), shown);
        return context.GrabBitmap();
    }
};

// The "mixer" state of the gallery: the mix window opens as a window of its own over the editor.
// Where it lies over the editor, the picture holds the mix window's own pixels, not the main
// window's that it covers.
TEST_F(EditorFloatingScreenshot, TheMixWindowIsInThePictureWhereItFloats)
{
    ASSERT_EQ(Editor(0), kPluginOk);
    ASSERT_NE(Window(), nullptr);
    UI::VeskView& root = *Window()->GetRootView();
    const auto docked = Screenshot("floating-before.png");
    ASSERT_TRUE(docked);
    UI::Window* button = NamedWindow(root, "Mix Full Picker Button");
    ASSERT_NE(button, nullptr);
    Click(*button);
    UI::Native::HostWindow* host = root.GetFloatingMixerHost();
    ASSERT_TRUE(PumpUntil([&] { return host != nullptr && host->IsVisible() && host->GetFrame() != nullptr; }))
        << "the mix window did not open";
    const auto shot = Screenshot("floating-mixer.png");
    ASSERT_TRUE(shot);
    UI::Frame& floating = *host->GetFrame();
    const auto own = Painted(floating);
    ASSERT_TRUE(own && own->Pixels() != nullptr);
    const UI::Point editorAt = Window()->GetFrame()->GetScreenOrigin(), windowAt = floating.GetScreenOrigin();
    const int dx = windowAt.x - editorAt.x, dy = windowAt.y - editorAt.y;
    const int left = std::max(dx, 0), right = std::min(dx + own->Width(), shot->Width());
    const int top = std::max(dy, 0), bottom = std::min(dy + own->Height(), shot->Height());
    // Opened beside the editor's corner, most of it lies over the editor.
    ASSERT_GT((right - left) * (bottom - top), own->Width() * own->Height() / 2)
        << "the mix window at " << dx << "," << dy << " lies mostly off the editor";
    long same = 0, covered = 0, total = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const uint32_t pixel = shot->At(x, y) & 0xFFFFFFu;
            same += pixel == (own->At(x - dx, y - dy) & 0xFFFFFFu) ? 1 : 0;
            covered += pixel == (docked->At(x, y) & 0xFFFFFFu) ? 1 : 0;
            ++total;
        }
    EXPECT_EQ(same, total) << "pixels of the mix window's place that are not the mix window's";
    EXPECT_LT(covered, total / 2) << "the picture still shows the main window where the mix window stands";
}

} // namespace
