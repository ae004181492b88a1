// Test labels: x11
// The modulation drag as a user does it on a private X server: XTest presses a grip in the editor
// and either moves on (a system drag to the mixer) or clicks again over a target (a carry).

#include "vesk/controllers/ModDragController.h"

#include "vesk/plugin/controllers/ModDragForwardingRoot.h"

#include "Canvas/UI/support/ScreenshotPng.h"
#include "kvbase/util/io/ResourceManager.h"
#include "ui/controls/Bitmap.h"
#include "ui/core/Canvas.h"
#include "ui/core/DragDrop.h"
#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"
#include "ui/core/PlatformSupportFactory.h"
#include "vesk/widgets/VeskModDragButton.h"

// After the product's headers: X11 defines None, a name of theirs.
#include "platform/window/X11Rig.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// Registered during static initialisation, before the tests run. GoogleTest takes ownership of the
// environment, so nothing here deletes it; the variable exists only to make the call happen.
[[maybe_unused]] auto* const server = ::testing::AddGlobalTestEnvironment(new PrivateXServer);

using DSP::Vesk::ModSourceType;
using ModDragTest::Log;
using UI::ModDragController;

using ModDragTest::ForwardingRoot;
using ModDragTest::Target;

// Members are held in optionals and pointers so that SetUp can build them after the rig's own
// set-up, and TearDown can drop them before the rig's.
class ModDragX11 : public X11Rig {
protected:
    static void SetUpTestSuite() { Util::ResourceManager::Instance().LoadEmbedded(String("KvResEmbed")); }
    bool NeedsXTest() const override { return true; }

    void SetUp() override
    {
        X11Rig::SetUp();
        // A skip or fatal failure in the base returns only from the base's SetUp, so it has to be
        // checked here before windows are made.
        if (IsSkipped() || HasFatalFailure())
            return;
        canvas.emplace("Vesk2");
        controller = std::make_unique<ModDragController>();
        ModDragController::Publish(*canvas, controller.get());
        // Both windows are 320 by 200. Frame coordinates are screen coordinates minus (100, 100)
        // in the editor and minus (500, 100) in the mixer.
        editor = Open("Editor", {100, 419, 100, 299});
        mixer = Open("Mixer", {500, 819, 100, 299});
        auto* grip = new UI::VeskModDragButton(editor->GetFrame(), editor->GetFrame()->GetRootWindow(),
                                               "Mod Drag LFO 2");
        grip->SetBounds(20, 20, 40, 20);
        grip->SetProperty<String>(UI::VeskModDragButton::kSourceNameProperty, String("LFO1"));
        ASSERT_TRUE(grip->GetSerializer().DeserializeProperty(*grip, UI::VeskModDragButton::kTypeProperty,
                                                              UI::VeskModDragButton::kTypeName, "LFO"));
        controller->AddDropTarget(editor->GetFrame());
        controller->AddDropTarget(mixer->GetFrame());
        // XTest input goes to whatever window is under the pointer, so both must be viewable
        // before a test sends some.
        for (auto* host : {editor.get(), mixer.get()})
            ASSERT_TRUE(PumpUntilViewable(Xid(*host)));
    }
    void TearDown() override
    {
        // The roots go first, while the frames and the controller they refer to still exist. After
        // a skipped SetUp these members are empty and the resets do nothing.
        roots.clear();
        editor.reset();
        mixer.reset();
        controller.reset();
        canvas.reset();
        X11Rig::TearDown();
    }

    std::unique_ptr<UI::Native::HostWindow> Open(const char* name, UI::Rect rect)
    {
        auto made = std::make_unique<UI::Frame>(&*canvas);
        // Taken before the frame is moved into the host window. The move hands over ownership, not
        // the object, so the pointer stays good.
        UI::Frame* frame = made.get();
        frame->SetPaintEnabled(true);
        roots.push_back(std::make_unique<ForwardingRoot>(frame, *controller, 320, 200));
        // Built before the host window takes the frame, as an editor's panels are.
        new Target(frame, roots.back().get(), *controller, log, {150, 189, 20, 59});
        auto host = UI::Native::PlatformSupportFactory::Instance().CreateHostWindow(&*canvas, name, std::move(made),
                                                                                    nullptr);
        UI::Native::HostWindowStyle style;
        style.popup = true; // placed where asked: there is no window manager
        host->OpenAt(0, 0, name, rect, false, true, style, false);
        return host;
    }
    static unsigned long Xid(const UI::Native::HostWindow& host)
    {
        return Platform::Window::X11WindowId(Platform::Window::WindowSystem::Current(), host.GetNativeWindow());
    }
    // Takes screen coordinates; a screen number of -1 means the one the pointer is on. Requests
    // may wait in the connection's buffer, so tests follow up with XSync.
    void MoveTo(int x, int y) { XTestFakeMotionEvent(peer, -1, x, y, CurrentTime); }
    void Button(bool down) { XTestFakeButtonEvent(peer, 1, down ? True : False, CurrentTime); }

    std::optional<UI::Canvas> canvas;
    std::unique_ptr<ModDragController> controller;
    std::vector<std::unique_ptr<ForwardingRoot>> roots;
    std::unique_ptr<UI::Native::HostWindow> editor;
    std::unique_ptr<UI::Native::HostWindow> mixer;
    Log log;
};

} // namespace

TEST_F(ModDragX11, ClickThenClickCarriesTheIconToATarget)
{
    // Screen (130, 130) is (30, 30) in the editor, inside the grip's (20, 20) to (59, 39).
    MoveTo(100 + 30, 100 + 30);
    Button(true);
    Button(false);
    XSync(peer, False);
    ASSERT_TRUE(PumpUntil([&] { return controller->GetState() == ModDragController::State::Carrying; }));

    // The icon follows the pointer over the editor, resting on it.
    UI::Bitmap* icon = controller->GetIcon(editor->GetFrame());
    ASSERT_NE(icon, nullptr);
    for (int step = 1; step <= 10; ++step)
        MoveTo(100 + 30 + 12 * step, 100 + 30 + step);
    XSync(peer, False);
    // The last step ends at screen (130 + 120, 130 + 10) = (250, 140), which is (150, 40) in the
    // editor. The icon's bottom centre must rest there.
    const UI::Point resting {150 - icon->Width() / 2, 40 - icon->Height()};
    ASSERT_TRUE(PumpUntil([&] { return icon->IsVisible() && icon->GetAbsolutePosition() == resting; }))
        << icon->GetAbsolutePosition().x << "," << icon->GetAbsolutePosition().y;
    // The server shows the icon's picture there.
    ASSERT_TRUE(controller->GetDragImage()) << "the skin images are not linked in";
    // Compares a pixel 18 right and 9 down from the icon's corner with the window's top left
    // pixel, which serves as background. An empty capture counts as not shown yet, so the pump
    // tries again.
    const auto shown = [&] {
        const std::vector<uint32_t> pixels = Capture(Xid(*editor), 0, 0, 320, 200);
        return !pixels.empty() && pixels[static_cast<size_t>(resting.y + 9) * 320 + resting.x + 18] != pixels[0];
    };
    ASSERT_TRUE(PumpUntil(shown));
    WriteScreenshotPng(Capture(Xid(*editor), 0, 0, 320, 200), 320, 200, "mod-drag-carried-icon.png");

    // This is (165, 45) in the editor, inside the target's (150, 20) to (189, 59).
    MoveTo(100 + 165, 100 + 45);
    Button(true);
    Button(false);
    XSync(peer, False);
    ASSERT_TRUE(PumpUntil([&] { return !log.empty(); }));
    EXPECT_EQ(log, (Log {"release LFO1 2"}));
    EXPECT_FALSE(controller->IsDragging());
    EXPECT_FALSE(icon->IsVisible());
}

TEST_F(ModDragX11, PressAndMoveDropsTheSourceOnTheMixer)
{
    MoveTo(100 + 30, 100 + 30);
    Button(true);
    XSync(peer, False);
    // Waits for the press to be handled on its own, so that the moves that follow meet an armed
    // controller.
    ASSERT_TRUE(PumpUntil([&] { return controller->GetState() == ModDragController::State::Armed; }));
    // Everything the user does next is queued before the drag's loop reads any of it.
    MoveTo(100 + 36, 100 + 30);
    MoveTo(300, 130);
    // The last two moves are (160, 30) and (170, 40) in the mixer, both over its target, so the
    // button comes up there.
    MoveTo(500 + 160, 100 + 30);
    MoveTo(500 + 170, 100 + 40);
    Button(false);
    XSync(peer, False);
    ASSERT_TRUE(PumpUntil([&] { return !log.empty(); }));
    EXPECT_EQ(log, (Log {"drop LFO1 2"}));
    EXPECT_FALSE(controller->IsDragging());
    // The system drag must leave no window holding the pointer once it is over.
    EXPECT_EQ(Platform::Window::WindowSystem::Current().GetCapture(), 0u);
}
