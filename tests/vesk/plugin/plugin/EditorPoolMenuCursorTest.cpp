// Test labels: editor slow
// The pool's context menu, opened by a right press over the pool in the editor opened through the
// entry point, shows over the arrow and not over the cursor a tool gave the pointer on the pool.
#include "EditorSceneFixture.h"

#include "vesk/sampleeditor/EditorSelectionOverlay.h"

#include "ui/core/Cursor.h"
#include "ui/core/Frame.h"
#include "ui/core/PlatformSupportFactory.h"

namespace {

using Platform::Window::DeviceEvent;

// The cursor the editor last asked the platform layer to show.
UI::Native::NativeCursor Shown()
{
    return UI::Native::PlatformSupportFactory::Instance().GetCurrentCursor();
}

class EditorPoolMenuCursor : public EditorSceneFixture {
protected:
    void SetUp() override
    {
        EditorSceneFixture::SetUp();
        BringInScene(std::nullopt);
        OpenEditor();
    }
    // The middle of the pool's display on the screen.
    Platform::Window::Point OverThePool()
    {
        const UI::Window& overlay = *Pool()->GetOverlay();
        const UI::Point origin = overlay.GetFrame()->GetScreenOrigin(), at = overlay.GetAbsolutePosition();
        return {origin.x + at.x + overlay.Width() / 2, origin.y + at.y + overlay.Height() / 2};
    }
};

TEST_F(EditorPoolMenuCursor, TheArrowIsAskedForBeforeTheMenuOpens)
{
    const Platform::Window::Point at = OverThePool();
    UI::Native::PlatformSupportFactory::Instance().SetCursorPosition(UI::Point {at.x, at.y});
    windows->Script({DeviceEvent::MoveTo(at)});
    ASSERT_TRUE(PumpUntil([&] { return windows->ScriptDone() && Pool()->GetFrame()->IsMouseInside(); }));
    // A tool's cursor on the pool, as the hand tool shows it.
    const UI::Cursor tool = UI::Cursor::FromKind(unsigned(UI::CursorKind::SizeWE));
    tool.Apply();
    ASSERT_NE(Shown(), UI::Cursor::SharedArrow());

    // The menu runs its own loop inside the press, and Escape closes it without a choice; the
    // pointer does nothing else in between, so the cursor last asked for is the one the menu was
    // shown over.
    windows->Script({DeviceEvent::Press(3), DeviceEvent::KeyDown(Platform::Window::VK_ESCAPE),
                     DeviceEvent::KeyUp(Platform::Window::VK_ESCAPE)});
    windows->PumpPending();
    ASSERT_TRUE(windows->ScriptDone());
    EXPECT_EQ(Shown(), UI::Cursor::SharedArrow());
    EXPECT_NE(Pool()->GetClip(), nullptr) << "nothing was chosen";
    windows->Script({DeviceEvent::Release(3)});
    windows->PumpPending();
}

} // namespace
