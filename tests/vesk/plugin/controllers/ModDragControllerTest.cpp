// The modulation drag through its grips: two editor windows on the headless window system, each
// frame's root forwarding its mouse to the controller while it drags, as the editor's root views do.

#include "vesk/controllers/ModDragController.h"

#include "vesk/plugin/controllers/ModDragForwardingRoot.h"

#include "Canvas/UI/support/HeadlessWindows.h"
#include "support/TestHive.h"
#include "ui/controls/Bitmap.h"
#include "ui/controls/ImageResource.h"
#include "ui/core/Canvas.h"
#include "ui/core/DIBits.h"
#include "ui/core/DragDrop.h"
#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"
#include "ui/core/PlatformSupportFactory.h"
#include "vesk/widgets/VeskModDragButton.h"

#include "Canvas/UI/support/MouseEvents.h"
#include "kvbase/util/io/ResourceManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

namespace W = Platform::Window;
using E = W::DeviceEvent;
using DSP::Vesk::ModSourceType;
using ModDragTest::Log;
using UI::ModDragController;

using ModDragTest::ForwardingRoot;
using ModDragTest::Target;

// One editor window with a grip at (10, 10) - (39, 29) and a target at (60, 10) - (89, 39).
struct Editor {
    // The order matters: OpenAt gives the host its screen rectangle, the root is built on the
    // host's frame, and the grip and target take that root as their parent. Nothing here deletes
    // the grip or the target; the raw pointers are only for the tests to reach them.
    Editor(UI::Canvas& canvas, const char* name, UI::Rect rect, ModDragController& controller, Log& log)
        : host(UI::Native::PlatformSupportFactory::Instance().CreateHostWindow(&canvas, name, nullptr, nullptr))
    {
        host->OpenAt(0, 0, name, rect, false, true, {}, false);
        root = std::make_unique<ForwardingRoot>(host->GetFrame(), controller, 100, 100);
        grip = new UI::VeskModDragButton(frame(), root.get(), "Mod Drag LFO 2");
        grip->SetBounds(10, 10, 30, 20);
        // The rectangle reads left, right, top, bottom with inclusive edges, so {60, 89, 10, 39}
        // covers 30 by 30 pixels starting at (60, 10).
        target = new Target(frame(), root.get(), controller, log, {60, 89, 10, 39});
    }
    // The root goes before the host because it was built on the frame that the host hands out.
    ~Editor()
    {
        root.reset();
        host.reset();
    }
    UI::Frame* frame() const { return host->GetFrame(); }

    std::unique_ptr<UI::Native::HostWindow> host;
    std::unique_ptr<ForwardingRoot> root;
    UI::VeskModDragButton* grip;
    Target* target;
};

// Sets up one controller published on one canvas, with two editor windows registered as drop
// targets. The roots and targets hold references to the controller and the log, so both of those
// must outlive the windows.
class ModDragTest : public testing::Test, TestHive::Private {
protected:
    // Runs once for the suite, before its first test, so that the drag pictures can be looked up
    // by their resource path.
    static void SetUpTestSuite() { Util::ResourceManager::Instance().LoadEmbedded(String("KvResEmbed")); }

    // The editor covers screen x 0 to 99 and the mixer x 200 to 299, both at y 0 to 99. Screen and
    // frame coordinates are therefore equal in the editor, while in the mixer frame x is screen x
    // minus 200.
    ModDragTest()
    {
        ModDragController::Publish(canvas, controller.get());
        editor = std::make_unique<Editor>(canvas, "Editor", UI::Rect {0, 99, 0, 99}, *controller, log);
        mixer = std::make_unique<Editor>(canvas, "Mixer", UI::Rect {200, 299, 0, 99}, *controller, log);
        controller->AddDropTarget(editor->frame());
        controller->AddDropTarget(mixer->frame());
    }
    ~ModDragTest() override
    {
        // Both window trees go here, while the controller and the log they refer to still live.
        // The cursor is put back afterwards because the platform factory is a single instance that
        // later tests use too.
        editor.reset();
        mixer.reset();
        platform.SetCursorPosition({});
    }

    // A failed ASSERT returns from this helper only; the calling test records the failure and
    // carries on.
    void SetGrip(UI::VeskModDragButton& grip, const char* name, const char* type)
    {
        ASSERT_TRUE(grip.SetProperty<String>(UI::VeskModDragButton::kSourceNameProperty, String(name)));
        // As a layout names the kind.
        ASSERT_TRUE(grip.GetSerializer().DeserializeProperty(grip, UI::VeskModDragButton::kTypeProperty,
                                                             UI::VeskModDragButton::kTypeName, type));
    }
    // The pointer at a screen point, as both the window system and the toolkit see it.
    void PointAt(UI::Point screen)
    {
        windows->SetCursorPosition({screen.x, screen.y});
        platform.SetCursorPosition(screen);
    }
    // The point is relative to the frame, and dispatching does not move the pointer. Tests that
    // depend on the pointer's place call PointAt as well.
    static void Press(UI::Frame* frame, UI::Point at)
    {
        frame->DispatchMouseEvent(
            UI::MouseEvent(UI::MouseEventKind::LeftDown, at, UI::MouseModifiers::FromBits(UI::MouseFlag::kLeft)));
    }
    static void Release(UI::Frame* frame, UI::Point at)
    {
        frame->DispatchMouseEvent(UI::MouseEvent(UI::MouseEventKind::LeftUp, at));
    }
    // The buttons are mouse flag bits: kLeft for a move with the button held, 0 for the hover
    // moves of a carry.
    static void Move(UI::Frame* frame, UI::Point at, unsigned buttons)
    {
        frame->DispatchMouseEvent(UI::MouseEvent(UI::MouseEventKind::Move, at, UI::MouseModifiers::FromBits(buttons)));
    }
    // Press and release on the editor's grip: the source is picked up.
    void PickUp(const char* name, const char* type)
    {
        // The point (20, 20) lies inside the grip's (10, 10) to (39, 29). No move comes between
        // press and release, which is what makes this a carry and not a system drag.
        SetGrip(*editor->grip, name, type);
        PointAt({20, 20});
        Press(editor->frame(), {20, 20});
        Release(editor->frame(), {20, 20});
    }

    // Declared first, so it is constructed before the canvas, controller and host windows and
    // destroyed after them.
    HeadlessWindows windows;
    UI::Native::PlatformSupportFactory& platform = UI::Native::PlatformSupportFactory::Instance();
    UI::Canvas canvas {"Vesk2"};
    std::shared_ptr<ModDragController> controller = std::make_shared<ModDragController>();
    Log log;
    std::unique_ptr<Editor> editor;
    std::unique_ptr<Editor> mixer;
};

} // namespace

// The type travels as a single byte holding the enum's value, 3 for Macro, and the name as text
// under a second format. A drop target needs both to know the source.
TEST(ModDragSource, CarriesTheTypeByteAndTheNameWithTheHotSpotAtTheTopRight)
{
    const auto image = UI::DIBits::Create(36, 18, 0xFF00FF00u, true);
    const UI::Native::DragSource source = ModDragController::MakeDragSource("Macro3", ModSourceType::Macro, image);
    EXPECT_EQ(source.GetImage(), image);
    // The hot spot is the last pixel column of the top row: a 36 pixel wide image gives x = 36 - 1
    // = 35 and y = 0.
    EXPECT_EQ(source.GetImageOffset(), (UI::Point {35, 0}));
    EXPECT_EQ(source.GetMode(), 1u);
    EXPECT_EQ(source.GetFormatNames(), (std::set<String> {"DragDataTypeModSource", "String"}));
    std::vector<uint8_t> bytes;
    source.GetBinaryProvider("DragDataTypeModSource")(bytes);
    EXPECT_EQ(bytes, (std::vector<uint8_t> {3}));
    EXPECT_EQ(source.GetTextProvider("String")(), String("Macro3"));
}

// LFO and ENV names count from 0 but their pictures from 1, so LFO4 maps to l5, while Macro names
// and pictures both count from 1. The cases just past either end, a lower-case name and a bare
// prefix must give no path.
TEST(ModDragSource, PicturesBySourceNameAndNoneOutsideTheTable)
{
    struct Case {
        const char* name;
        const char* image;
    };
    const Case cases[] = {
        {"LFO0", "UI/png/Skin/drag images/l1_dragimage.png"},
        {"LFO4", "UI/png/Skin/drag images/l5_dragimage.png"},
        {"ENV0", "UI/png/Skin/drag images/e1_dragimage.png"},
        {"ENV4", "UI/png/Skin/drag images/e5_dragimage.png"},
        {"Macro1", "UI/png/Skin/drag images/m1_dragimage.png"},
        {"Macro8", "UI/png/Skin/drag images/m8_dragimage.png"},
        {"Velocity", "UI/png/Skin/drag images/vl_dragimage.png"},
        {"KeyTracking", "UI/png/Skin/drag images/kt_dragimage.png"},
        {"ModWheel", "UI/png/Skin/drag images/mw_dragimage.png"},
        {"Aftertouch", "UI/png/Skin/drag images/at_dragimage.png"},
        {"LFO5", nullptr},
        {"Macro0", nullptr},
        {"Macro9", nullptr},
        {"lfo0", nullptr},
        {"", nullptr},
        {"ENV", nullptr},
    };
    for (const Case& c : cases) {
        const auto path = ModDragController::DragImagePath(c.name);
        // A null image in the table means that no path may come back. Otherwise value_or turns a
        // missing path into a readable mismatch.
        if (c.image == nullptr)
            EXPECT_FALSE(path) << c.name;
        else
            EXPECT_EQ(path.value_or(String("none")), String(c.image)) << c.name;
    }
}

// The grip's answer changes with each Publish, so it must look the controller up on the canvas and
// not keep the one it found first.
TEST_F(ModDragTest, PublishingReplacesTheEarlierControllerAndGripsFindIt)
{
    EXPECT_EQ(editor->grip->GetModDragController(), controller.get());
    ModDragController second;
    ModDragController::Publish(canvas, &second);
    EXPECT_EQ(editor->grip->GetModDragController(), &second);
    // Takes the local controller off the canvas before it goes out of scope at the end of the
    // test; a lookup now finds null.
    canvas.RemoveValueForKey(ModDragController::kPublishedKey);
    EXPECT_EQ(editor->grip->GetModDragController(), nullptr);
    EXPECT_EQ(ModDragController::Find(nullptr), nullptr);
}

// Each registered frame gets its own icon, parented to that frame's root window, but they share
// one picture.
TEST_F(ModDragTest, RegisteredFramesGetAHiddenIconOfTheDefaultPicture)
{
    ASSERT_TRUE(controller->GetDragImage()) << "the skin images are not linked in";
    EXPECT_EQ(controller->GetDragImage(), UI::GetImageResource(ModDragController::kDefaultImage));
    for (UI::Frame* frame : {editor->frame(), mixer->frame()}) {
        UI::Bitmap* icon = controller->GetIcon(frame);
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->GetName(), String("Mod drag icon"));
        EXPECT_EQ(icon->GetParent(), frame->GetRootWindow());
        EXPECT_FALSE(icon->IsVisible());
        EXPECT_EQ(icon->GetImage(), controller->GetDragImage());
    }
    EXPECT_EQ(controller->GetState(), ModDragController::State::Idle);
    EXPECT_FALSE(controller->IsDragging());
    // With no drag running the handlers must decline by returning false, even when the frame is
    // null. A root can then treat the event as its own.
    EXPECT_FALSE(controller->HandleMouseMove(nullptr));
    EXPECT_FALSE(controller->HandleMouseUp(nullptr, {}));
    EXPECT_FALSE(controller->HandleMouseEnter(nullptr));
    EXPECT_FALSE(controller->HandleMouseLeave(nullptr));
}

// Follows the path press, Armed, system drag, Idle. The press alone only arms the controller and
// gives the root the capture; the first move with the button held starts the drag.
TEST_F(ModDragTest, PressAndMoveRunsExactlyOneSystemDragWithTheSourcesData)
{
    SetGrip(*editor->grip, "LFO3", "LFO");
    Press(editor->frame(), {20, 20});
    EXPECT_TRUE(controller->IsDragging());
    EXPECT_EQ(controller->GetState(), ModDragController::State::Armed);
    EXPECT_EQ(editor->frame()->GetCaptureWindow(), editor->root.get());

    // The modal drag takes the pointer to the mixer's target and drops there.
    windows->Script({E::Press(1), E::MoveTo({265, 20}), E::MoveTo({270, 25}), E::Release(1)});
    // The script has to be queued before this call, because the drag runs inside the dispatch and
    // reads it there. Screen (265, 20) and (270, 25) are (65, 20) and (70, 25) in the mixer, both
    // inside its target.
    Move(editor->frame(), {24, 22}, UI::MouseFlag::kLeft);
    EXPECT_TRUE(windows->ScriptDone());
    // The target gets "LFO3" as text and 2 as the byte for the LFO type. A single entry shows that
    // the drop came once and that no release was delivered beside it.
    EXPECT_EQ(log, (Log {"drop LFO3 2"}));
    EXPECT_FALSE(controller->IsDragging());
    EXPECT_EQ(controller->GetState(), ModDragController::State::Idle);
    EXPECT_EQ(editor->frame()->GetCaptureWindow(), nullptr);
    // The picture chosen for the drag stays in the controller after it ends; LFO3 counts from 0,
    // hence l4.
    EXPECT_EQ(controller->GetDragImage(), UI::GetImageResource("UI/png/Skin/drag images/l4_dragimage.png"));

    // Further moves start nothing.
    Move(editor->frame(), {30, 22}, UI::MouseFlag::kLeft);
    Release(editor->frame(), {30, 22});
    EXPECT_EQ(log, (Log {"drop LFO3 2"}));
}

// In a carry the second release goes from the root through the controller to the target below the
// point. The source must still be readable at that moment and is cleared only afterwards.
TEST_F(ModDragTest, ClickThenClickLetsTheTargetReadTheSourceThenClearsIt)
{
    PickUp("ENV2", "Envelope");
    EXPECT_EQ(controller->GetState(), ModDragController::State::Carrying);
    EXPECT_TRUE(controller->IsDragging());
    // No button is held during a carry, and the pointer may wander into either window, so both
    // roots have to track hovering.
    EXPECT_TRUE(editor->root->GetTracksHover());
    EXPECT_TRUE(mixer->root->GetTracksHover());
    const auto picture = UI::GetImageResource("UI/png/Skin/drag images/e3_dragimage.png");
    ASSERT_TRUE(picture);
    for (UI::Frame* frame : {editor->frame(), mixer->frame()})
        EXPECT_EQ(controller->GetIcon(frame)->GetImage(), picture);
    // The icon centred over the pointer, resting on it.
    UI::Bitmap* icon = controller->GetIcon(editor->frame());
    EXPECT_TRUE(icon->IsVisible());
    // The picture is 36 by 18, so its bottom centre rests on the pointer when its top left is at
    // (20 - 18, 20 - 18) = (2, 2).
    EXPECT_EQ(icon->GetAbsolutePosition(), (UI::Point {20 - 36 / 2, 20 - 18}));

    PointAt({75, 25});
    Press(editor->frame(), {75, 25});
    Release(editor->frame(), {75, 25});
    // The entry holds the name and 1, the value of the envelope type. Had the controller cleared
    // the source first, the target would have logged dashes.
    EXPECT_EQ(log, (Log {"release ENV2 1"}));
    EXPECT_FALSE(controller->IsDragging());
    EXPECT_FALSE(controller->GetSource());
    EXPECT_EQ(controller->GetState(), ModDragController::State::Idle);
    EXPECT_FALSE(icon->IsVisible());
    EXPECT_FALSE(editor->root->GetTracksHover());
    EXPECT_EQ(editor->frame()->GetCaptureWindow(), nullptr);
}

// Each window has its own icon, and a move is handled for one frame at a time. The tests for the
// other icon use the position noted before the first move.
TEST_F(ModDragTest, OnlyTheIconOfTheFrameUnderThePointerFollowsIt)
{
    PickUp("Macro4", "Macro");
    UI::Bitmap* own = controller->GetIcon(editor->frame());
    UI::Bitmap* other = controller->GetIcon(mixer->frame());
    const UI::Point otherAt = other->GetAbsolutePosition();

    PointAt({50, 60});
    Move(editor->frame(), {50, 60}, 0);
    EXPECT_EQ(own->GetAbsolutePosition(), (UI::Point {50 - 18, 60 - 18}));
    EXPECT_EQ(other->GetAbsolutePosition(), otherAt);

    // Over another host window the icon stays where it was.
    PointAt({250, 60});
    // Screen x 250 belongs to the mixer, so although the editor's frame receives the move, its
    // icon must keep (32, 42).
    Move(editor->frame(), {250, 60}, 0);
    EXPECT_EQ(own->GetAbsolutePosition(), (UI::Point {50 - 18, 60 - 18}));

    // Entering the mixer shows its icon there and gives its root the pointer.
    EXPECT_TRUE(controller->HandleMouseEnter(mixer->frame()));
    EXPECT_TRUE(other->IsVisible());
    EXPECT_EQ(mixer->frame()->GetCaptureWindow(), mixer->root.get());
    // The pointer is still at screen (250, 60), which is (50, 60) in the mixer, so its icon also
    // lands at (32, 42).
    Move(mixer->frame(), {50, 60}, 0);
    EXPECT_EQ(other->GetAbsolutePosition(), (UI::Point {50 - 18, 60 - 18}));
    EXPECT_TRUE(controller->HandleMouseLeave(mixer->frame()));
    EXPECT_FALSE(other->IsVisible());
    EXPECT_EQ(mixer->frame()->GetCaptureWindow(), nullptr);
}

// Velocity first puts a known picture in place. Names that have none must then leave it alone,
// both in the controller and in the icons.
TEST_F(ModDragTest, ANameOutsideThePictureTableKeepsThePicture)
{
    PickUp("Velocity", "Velocity");
    // Releasing over the target ends the carry, so that the next PickUp starts from Idle; a press
    // during a drag would not change the source.
    Release(editor->frame(), {75, 25});
    const auto velocity = UI::GetImageResource("UI/png/Skin/drag images/vl_dragimage.png");
    ASSERT_TRUE(velocity);
    EXPECT_EQ(controller->GetDragImage(), velocity);
    for (const char* name : {"Macro9", "LFO5"}) {
        PickUp(name, "Macro");
        EXPECT_EQ(controller->GetDragImage(), velocity) << name;
        EXPECT_EQ(controller->GetIcon(mixer->frame())->GetImage(), velocity) << name;
        Release(editor->frame(), {75, 25});
    }
}

// The mixer's grip finds the same controller through the shared canvas. Its press must be refused
// with false, leaving both name and type as they were.
TEST_F(ModDragTest, APressWhileDraggingDoesNotReplaceTheSource)
{
    PickUp("KeyTracking", "KeyTracking");
    SetGrip(*mixer->grip, "Aftertouch", "Aftertouch");
    EXPECT_FALSE(mixer->grip->OnMouseDown(TestMouse::Down({5, 5}, UI::MouseFlag::kLeft)));
    EXPECT_EQ(controller->GetSource().value_or(String("none")), String("KeyTracking"));
    EXPECT_EQ(controller->GetSourceType(), ModSourceType::KeyTracking);
}

// An empty name still counts as a source, so a drag starts. The fallback text "none" tells an
// empty name apart from no source at all.
TEST_F(ModDragTest, AGripNoLayoutSetHandsAnEmptyNameAndTypeNone)
{
    // The test owns this grip, so it goes at the end of the test, before the fixture takes down
    // the root it hangs under. It covers (10, 50) to (39, 69), clear of the editor's other grip.
    auto blank = std::make_unique<UI::VeskModDragButton>(editor->frame(), editor->root.get(), "Mod Drag Blank");
    blank->SetBounds(10, 50, 30, 20);
    PointAt({20, 55});
    Press(editor->frame(), {20, 55});
    EXPECT_EQ(controller->GetSource().value_or(String("none")), String(""));
    EXPECT_EQ(controller->GetSourceType(), ModSourceType::None);
    Release(editor->frame(), {20, 55});
    EXPECT_EQ(controller->GetState(), ModDragController::State::Carrying);
    Release(editor->frame(), {75, 25});
    // The two spaces are right: the empty name stands between them, followed by 0 for the type
    // None.
    EXPECT_EQ(log, (Log {"release  0"}));
    EXPECT_FALSE(controller->IsDragging());
}

// A frame can leave the list in two ways, by RemoveDropTarget or by its window tree being
// destroyed. Both must leave no pointer to it in the controller.
TEST_F(ModDragTest, RemovedFramesAndFramesWhoseTreeWentAreForgotten)
{
    controller->RemoveDropTarget(mixer->frame());
    EXPECT_EQ(controller->GetIcon(mixer->frame()), nullptr);
    EXPECT_EQ(mixer->root->GetChild("Mod drag icon"), nullptr);
    EXPECT_EQ(controller->GetDropTargets(), (std::vector<UI::Frame*> {editor->frame()}));
    // Removing a frame that is no longer registered changes nothing.
    controller->RemoveDropTarget(mixer->frame());
    EXPECT_EQ(controller->GetDropTargets().size(), 1u);

    // The editor's window tree goes while the controller lives on: it must not reach it again.
    controller->AddDropTarget(mixer->frame());
    editor.reset();
    EXPECT_EQ(controller->GetDropTargets(), (std::vector<UI::Frame*> {mixer->frame()}));
    // Starts the drag without a grip. The first release, away from the target, keeps the source
    // held and logs nothing; the second, at (75, 25), is over the target and delivers it.
    controller->SetSource(mixer->frame(), "Macro2", ModSourceType::Macro);
    PointAt({210, 20});
    EXPECT_TRUE(controller->HandleMouseUp(mixer->frame(), {10, 20}));
    EXPECT_TRUE(controller->HandleMouseUp(mixer->frame(), {75, 25}));
    EXPECT_EQ(log, (Log {"release Macro2 3"}));
}
