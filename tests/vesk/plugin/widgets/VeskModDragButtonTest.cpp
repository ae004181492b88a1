/*
 * Sets up one mod drag grip in a frame and checks how its properties, its mouse handlers and a
 * ModDragController work together. Properties go in through the canvas's serializer or
 * SetProperty, presses come through the frame or by calling the handlers directly, and results are
 * read back from the grip, its cursor and the controller. The controller reaches the grip only by
 * way of the canvas, so a test has to call Publish() before a press or a hover can have an effect.
 */
#include "vesk/widgets/VeskModDragButton.h"

#include "WidgetFixture.h"

#include "Canvas/UI/support/MouseEvents.h"
#include "vesk/controllers/ModDragController.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using DSP::Vesk::ModSourceType;
using UI::ModDragController;
using UI::VeskModDragButton;

// A grip at (10, 10) - (49, 29) in a frame of its own.
struct ModDragButtonTest : WidgetFixture {
    ModDragButtonTest()
    {
        grip.SetBounds(10, 10, 40, 20);
        grip.rightClicked.connect([this] { ++rightClicks; });
    }
    // Goes through the canvas's serializer with text, as a layout would, so that the lookup of the
    // name is tested too; the result tells whether the name was accepted.
    bool SetType(const char* text)
    {
        return canvas.GetPropertySerializer().DeserializeProperty(grip, VeskModDragButton::kTypeProperty,
                                                                  VeskModDragButton::kTypeName, text);
    }
    void Publish() { ModDragController::Publish(canvas, &controller); }
    unsigned CursorKind() const { return grip.GetCursor().GetKind(); }

    // Declared before the grip and so destroyed after it; Publish() hands out only its address.
    ModDragController controller;
    VeskModDragButton grip {&frame, nullptr, "Mod Drag LFO 4"};
    int rightClicks = 0;
};

} // namespace

// The property and the field are two stores: the property reads "None" while GetSourceName() is
// still empty, and the field follows once the property is written with a new value.
TEST_F(ModDragButtonTest, FieldsFollowOnlyChangesOfTheirProperties)
{
    // The properties start at "None", the fields at their own construction values.
    EXPECT_EQ(grip.GetProperty<String>(VeskModDragButton::kSourceNameProperty).ValueOr(String()), String("None"));
    EXPECT_EQ(grip.GetSourceName(), String());
    EXPECT_EQ(grip.GetSourceType(), ModSourceType::None);

    struct Case {
        const char* text;
        ModSourceType type;
    };
    // The first row repeats the starting value and the last one leaves ModWheel set, which the
    // refused names and the press further down rely on.
    const Case cases[] = {
        {"None", ModSourceType::None},
        {"Envelope", ModSourceType::Envelope},
        {"LFO", ModSourceType::LFO},
        {"Macro", ModSourceType::Macro},
        {"Velocity", ModSourceType::Velocity},
        {"KeyTracking", ModSourceType::KeyTracking},
        {"Aftertouch", ModSourceType::Aftertouch},
        {"ModWheel", ModSourceType::ModWheel},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(SetType(c.text)) << c.text;
        EXPECT_EQ(grip.GetSourceType(), c.type) << c.text;
    }
    // The eight types count from 0, so the last of them, ModWheel, is 7.
    EXPECT_EQ(static_cast<unsigned>(grip.GetSourceType()), 7u);
    // A name outside the eight leaves property and field as they were.
    for (const char* text : {"Sine", "2", "", "Mod Wheel"}) {
        // "2" shows that a number is not taken as an index, and "Mod Wheel" that the space makes
        // it a different name from "ModWheel".
        EXPECT_FALSE(SetType(text)) << text;
        EXPECT_EQ(grip.GetSourceType(), ModSourceType::ModWheel) << text;
    }
    ASSERT_TRUE(grip.SetProperty<String>(VeskModDragButton::kSourceNameProperty, String("LFO3")));
    EXPECT_EQ(grip.GetSourceName(), String("LFO3"));

    // The next press hands them to the controller.
    Publish();
    // The frame point (20, 20) lies inside the grip. A press alone only arms the controller.
    Press({20, 20});
    EXPECT_EQ(controller.GetSource().value_or(String()), String("LFO3"));
    EXPECT_EQ(controller.GetSourceType(), ModSourceType::ModWheel);
    EXPECT_EQ(controller.GetState(), ModDragController::State::Armed);
}

TEST_F(ModDragButtonTest, ManyGripsShareOneTypeOfTheEightNames)
{
    // These grips have no parent window, so the vector owns them and deletes them at the end of
    // the test, while the fixture's frame still exists.
    std::vector<std::unique_ptr<VeskModDragButton>> more;
    for (int i = 0; i < 5; ++i)
        more.push_back(
            std::make_unique<VeskModDragButton>(&frame, nullptr, String(("Mod Drag " + std::to_string(i)).c_str())));
    const std::vector<String> expected {"None",     "Envelope",    "LFO",        "Macro",
                                        "Velocity", "KeyTracking", "Aftertouch", "ModWheel"};
    // Six grips on one canvas still give exactly eight names in this order, so a further grip adds
    // no second set of values to the type.
    EXPECT_EQ(canvas.GetPropertySerializer().GetEnumValueNames(VeskModDragButton::kTypeName), expected);
    EXPECT_TRUE(grip.GetTracksHover());
    EXPECT_EQ(grip.GetAcceptedDragTypes(), (std::set<String> {"DragDataTypeModSource", "String"}));
}

// Publish() is left out on purpose: every handler has to cope with a canvas that offers no
// controller, and hovering must not touch the cursor.
TEST_F(ModDragButtonTest, WithoutAControllerNothingChanges)
{
    grip.OnMouseEnter();
    EXPECT_EQ(CursorKind(), 0u);
    EXPECT_FALSE(grip.IsCursorSetByCode());
    EXPECT_FALSE(grip.OnMouseDown(TestMouse::Down({5, 5}, UI::MouseFlag::kLeft)));
    EXPECT_TRUE(grip.OnMouseUp(TestMouse::Up({5, 5})));
    EXPECT_FALSE(grip.OnMouseMove(TestMouse::Move({5, 5})));
    grip.OnMouseLeave();
    EXPECT_FALSE(grip.IsCursorSetByCode());
}

TEST_F(ModDragButtonTest, HoverShowsTheDragCursorButNotWhileDragging)
{
    Publish();
    grip.OnMouseEnter();
    EXPECT_EQ(CursorKind(), 17u);
    EXPECT_TRUE(grip.IsCursorSetByCode());
    grip.OnMouseLeave();
    EXPECT_EQ(CursorKind(), 0u);

    // Giving the controller a source puts it in the middle of a drag, so the next hover leaves the
    // cursor at 0.
    controller.SetSource(&frame, "Macro1", ModSourceType::Macro);
    grip.OnMouseEnter();
    EXPECT_EQ(CursorKind(), 0u);
    // Sets kind 17 by hand so that the leave has something to undo: had it reset the cursor as it
    // does outside a drag, the kind would read 0 again.
    grip.SetCursorWithOverride(UI::Cursor::FromKind(17), false);
    grip.OnMouseLeave();
    EXPECT_EQ(CursorKind(), 17u);
    // A press mid-drag is not the grip's and keeps the source.
    EXPECT_FALSE(grip.OnMouseDown(TestMouse::Down({5, 5}, UI::MouseFlag::kLeft)));
    EXPECT_EQ(controller.GetSource().value_or(String()), String("Macro1"));
}

TEST_F(ModDragButtonTest, ARightPressOnlyTellsItsSignal)
{
    Publish();
    for (int press = 1; press <= 2; ++press) {
        // Pressed twice to show that each press counts once. The controller is published, so the
        // check after the loop means that the right button really starts no drag.
        EXPECT_FALSE(grip.OnRightMouseDown(TestMouse::RightDown({5, 5}, UI::MouseFlag::kRight)));
        EXPECT_EQ(rightClicks, press);
    }
    EXPECT_FALSE(controller.IsDragging());
}
