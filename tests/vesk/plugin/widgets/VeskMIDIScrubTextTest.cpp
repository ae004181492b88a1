/*
 * Exercises a text field that holds a MIDI note and shows its name, with a label beside it giving
 * the frequency. Values enter directly, as typed text or by dragging, and the tests read back the
 * note, the name and the label. Notes stay between 0 and 127 on each path that could leave that
 * range.
 */
#include "vesk/widgets/VeskMIDIScrubText.h"

#include "ui/controls/Text.h"

#include "Canvas/UI/support/MouseEvents.h"
#include "WidgetFixture.h"

#include <cmath>
#include <string>

namespace {

using Note = UI::VeskMIDIScrubText;

struct MIDIScrubTextTest : WidgetFixture {
    MIDIScrubTextTest() { root.SetBounds(0, 0, 400, 300); }
    Note& Make()
    {
        auto* note = new Note(&frame, &root, "Low Key", String());
        note->SetBounds(50, 50, 30, 15);
        return *note;
    }
    UI::Window root {&frame, nullptr, "Root"};
};

TEST_F(MIDIScrubTextTest, NotesReadAsNamesWithTheirFrequency)
{
    // The frequency is 440 * 2^((note - 69) / 12), rounded to whole hertz: note 60 gives 261.6,
    // shown as 262.
    const struct {
        double note;
        const char* name;
        const char* hertz;
    } cases[] = {{60, "C 4", "(262 Hz)"}, {69, "A 4", "(440 Hz)"}, {0, "C -1", "(8 Hz)"}, {127, "G 9", "(12544 Hz)"}};
    Note& note = Make();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        note.SetValue(c.note);
        EXPECT_EQ(std::string(note.GetShownText().CStr()), c.name);
        EXPECT_EQ(std::string(note.GetHertzLabel()->GetLabelText().CStr()), c.hertz);
    }
    const UI::Rect label = note.GetHertzLabel()->GetFrameRect();
    EXPECT_EQ(label.top, 49);
    EXPECT_GT(label.left, 53);
}

TEST_F(MIDIScrubTextTest, TypedFrequenciesNumbersAndNamesAndWhatChangesNothing)
{
    // A frequency keeps its fraction: 450 Hz is 69 + 12 * log2(450 / 440), or 69.389, while a
    // plain 60.6 rounds to 61. A9 would be note 129 and is held at 127.
    const struct {
        const char* typed;
        bool hertz;
        double note; // -1: unchanged
    } cases[] = {
        {"440hz", true, 69},      {"440 Hz", true, 69},    {"440 hertz", true, 69},
        {"450 Hz", true, 69.389}, {"60.6", true, 61},      {"A9", true, 127},
        {"C-1", true, 0},         {"", true, 0},           {"0 Hz", true, 0},
        {"-5 Hz", true, 0},       {"x Hz", true, 0},       {"nan Hz", true, -1},
        {"inf Hz", true, 127},    {"99999 Hz", true, 127}, {"440 Hz", false, -1.0 /* read as a note name */},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        Note& note = Make();
        note.SetShowHertz(c.hertz);
        // 40 is none of the expected results, so an unchanged value can be recognised.
        note.SetValue(40);
        note.ApplyEditText(c.typed);
        if (!c.hertz)
            EXPECT_NE(note.GetValue(), 69.0);
        else if (c.note < 0)
            EXPECT_EQ(note.GetValue(), 40.0);
        else
            EXPECT_NEAR(note.GetValue(), c.note, 0.001);
    }
}

TEST_F(MIDIScrubTextTest, TwentyPixelsMakeASemitoneAndTheBottomHolds)
{
    Note& note = Make();
    note.SetValue(60);
    note.OnMouseDown(TestMouse::Down({5, 100}, UI::MouseFlag::kLeft));
    note.OnMouseMove(TestMouse::Move({5, 80}, UI::MouseFlag::kLeft));
    EXPECT_EQ(note.GetValue(), 61.0);
    note.OnMouseMove(TestMouse::Move({5, 3000}, UI::MouseFlag::kLeft)); // far below 0
    EXPECT_EQ(note.GetValue(), 0.0);
    // Overshoot is not remembered here: 20 pixels up from far below the end already give note 1.
    note.OnMouseMove(TestMouse::Move({5, 2980}, UI::MouseFlag::kLeft)); // rises at once
    EXPECT_EQ(note.GetValue(), 1.0);
    note.OnMouseUp(TestMouse::Up({5, 2980}, UI::MouseFlag::kLeft));
}

TEST_F(MIDIScrubTextTest, HidingTheFieldHidesTheHertzLabelWhateverItsSetting)
{
    Note& note = Make();
    note.SetShowHertz(false);
    note.Hide();
    EXPECT_FALSE(note.GetHertzLabel()->IsVisible());
    note.Show();
    // Showing the field brings the label back even though the hertz setting is off.
    EXPECT_TRUE(note.GetHertzLabel()->IsVisible());
}

} // namespace
