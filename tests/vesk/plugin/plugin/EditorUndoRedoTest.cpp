// Test labels: editor
// Undo and redo as a user meets them in the editor opened through the entry point: a knob dragged
// through the frame's mouse events, then the global strip's Undo and Redo buttons clicked.
#include "EditorInputFixture.h"

#include "vesk/controllers/UndoRedoController.h"
#include "vesk/views/GlobalView.h"
#include "vesk/widgets/VeskKnob.h"

#include "ui/controls/PixmapButton.h"

#include <gtest/gtest.h>

namespace {

class EditorUndoRedoTest : public EditorInputFixture {
protected:
    UI::GlobalView& Strip() { return *dynamic_cast<UI::GlobalView*>(Root().GetPanels().global); }
    UI::VeskKnob& Knob(const char* name)
    {
        auto* knob = dynamic_cast<UI::VeskKnob*>(Strip().GetChild(String(name)));
        EXPECT_NE(knob, nullptr) << name;
        return *knob;
    }
    float Value(UI::VeskKnob& knob) { return knob.GetController()->GetValue(); }
    // Press on the knob, move up in steps, release: one drag of the user's.
    void Drag(UI::VeskKnob& knob, int up)
    {
        const UI::Point at = Centre(knob);
        Mouse(6, at, 0);
        Mouse(0, at, 1);
        for (int dy = 5; dy <= up; dy += 5)
            Mouse(6, {at.x, at.y - dy}, 1);
        Mouse(1, {at.x, at.y - up}, 0);
        Tick();
    }
};

// The undo of a knob's drag keeps the drag for redo, however often the two are repeated, and the
// buttons say so; the parameter's own change notice that follows an undo is no edit.
TEST_F(EditorUndoRedoTest, ADraggedKnobIsUndoneAndRedoneByTheButtons)
{
    for (const char* name : {"Glide", "Gain Knob"}) {
        SCOPED_TRACE(name);
        UI::VeskKnob& knob = Knob(name);
        UI::Window& undo = *Strip().GetUndoButton();
        UI::Window& redo = *Strip().GetRedoButton();
        const float before = Value(knob);
        Drag(knob, 40);
        const float dragged = Value(knob);
        ASSERT_NE(dragged, before);
        ASSERT_TRUE(undo.IsEnabled());
        EXPECT_FALSE(redo.IsEnabled());

        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            Click(undo);
            for (int tick = 0; tick < 5; ++tick)
                Tick();
            EXPECT_EQ(Value(knob), before);
            EXPECT_TRUE(redo.IsEnabled());
            EXPECT_TRUE(Controller().GetUndoRedoController()->CanRedo());

            Click(redo);
            for (int tick = 0; tick < 5; ++tick)
                Tick();
            EXPECT_EQ(Value(knob), dragged);
            EXPECT_FALSE(redo.IsEnabled());
            EXPECT_TRUE(undo.IsEnabled());
        }
    }
}

// A new edit after an undo still drops what could be redone.
TEST_F(EditorUndoRedoTest, AnEditAfterAnUndoDropsTheRedo)
{
    UI::VeskKnob& knob = Knob("Glide");
    UI::Window& redo = *Strip().GetRedoButton();
    Drag(knob, 40);
    Click(*Strip().GetUndoButton());
    ASSERT_TRUE(redo.IsEnabled());
    Drag(knob, 20);
    EXPECT_FALSE(redo.IsEnabled());
    EXPECT_FALSE(Controller().GetUndoRedoController()->CanRedo());
}

} // namespace
