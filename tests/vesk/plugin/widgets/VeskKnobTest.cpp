/*
 * Feeds a knob typed text, keys, wheel turns and mouse gestures, then checks what comes out: the
 * parameter's value, the integer position, the readout text, the undo labels and the painted
 * pixels. The fixture supplies one shared parameter and listens on the command manager, so an undo
 * or context request made by a knob ends up as a string in a vector. Table-driven tests set the
 * parameter's range and value, build a knob on it, act, compare and delete the knob before the
 * next row. Skin tests must put their pictures in place before they build the knob.
 */
#include "vesk/widgets/VeskKnob.h"

#include "vesk/ui/UndoRequest.h"
#include "vesk/widgets/CommandInvocationEditFunction.h"
#include "vesk/widgets/MIDIMapControl.h"
#include "vesk/widgets/VeskEditBox.h"

#include "kvbase/util/params/FloatParamMemory.h"
#include "platform/window/Messages.h"
#include "ui/controls/Text.h"
#include "ui/core/CommandManager.h"
#include "ui/core/DIBits.h"
#include "ui/core/VirtualKeys.h"

#include "Canvas/UI/support/MouseEvents.h"
#include "WidgetFixture.h"

#include <any>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using UI::VeskKnob;
namespace Key = UI::VirtualKey;

std::string Str(const String& s)
{
    return s.CStr();
}

// Listens for the two commands a knob can send. Both handlers are connected in the constructor,
// before a test can make a knob, so no request goes unrecorded.
struct VeskKnobTest : WidgetFixture {
    VeskKnobTest()
    {
        root.SetBounds(0, 0, 400, 300);
        canvas.GetCommandManager()
            .Register(UI::kAddToUndoStack, String(), true)
            .connect([this](const Command::CommandInvocation& invocation, bool& handled) {
                // The command is marked handled whatever its type, but only an undo invocation
                // adds a label; one of another type would show up as a missing entry.
                handled = true;
                if (auto* undo = dynamic_cast<const UndoCommandInvocation*>(&invocation))
                    undoLabels.push_back(Str(undo->label));
            });
        canvas.GetCommandManager()
            .Register(VeskKnob::kContextCommand, String(), true)
            .connect([this](const Command::CommandInvocation& invocation, bool& handled) {
                handled = true;
                if (auto* edit = dynamic_cast<const Command::CommandInvocationEditFunction*>(&invocation))
                    contextPaths.push_back(Str(edit->keyPath));
            });
    }
    // Builds a knob with its label below the face, 62 by 60 pixels at (100, 50) in the root. The
    // caller gets a reference to a heap object, and tests that go through several knobs delete
    // each one themselves.
    VeskKnob& Make(VeskKnob::Mode mode = VeskKnob::Numeric, int decimals = 1, VeskKnob::Style style = VeskKnob::Normal,
                   bool notch = false)
    {
        auto* knob = new VeskKnob(&frame, &root, "Cutoff", "Cutoff", &param, style, VeskKnob::Below, notch, mode,
                                  decimals, 0);
        knob->SetBounds(100, 50, 62, 60);
        return *knob;
    }

    // Members are destroyed in reverse order of declaration, so this must stay above root. Tests
    // start from value 0 in the middle of -100 to 100 unless they set something else.
    Controller::FloatParamMemory param {0.0f, -100.0f, 100.0f, ""}; // outlives the knobs
    UI::Window root {&frame, nullptr, "Root"};
    std::vector<std::string> undoLabels;
    std::vector<std::string> contextPaths;
};

TEST_F(VeskKnobTest, ReadoutRulesInOrder)
{
    // Each row isolates one formatting rule. -0.04 at one decimal would round to "-0.0", so the
    // sign is dropped; a pan readout swaps the sign for L or R; the minimum reads "-Inf" only when
    // that flag is set; and MIDI mode rounds 60.4 to note 60, "C 4".
    const struct {
        VeskKnob::Mode mode;
        float minimum, maximum, value;
        int decimals;
        bool pan, plus, minusInf;
        const char* units;
        const char* shown;
    } cases[] = {
        {VeskKnob::Numeric, -100, 100, -0.04f, 1, false, false, false, "", "0.0"},
        {VeskKnob::Numeric, -100, 100, -0.001f, 2, false, false, false, " dB", "0.00 dB"}, // any all-zero text
        {VeskKnob::Numeric, -100, 100, -1.5f, 1, false, false, false, "", "-1.5"},
        {VeskKnob::Pan, -100, 100, 0.0f, 1, false, false, false, "", "C"},
        {VeskKnob::Numeric, -100, 100, -0.5f, 1, true, false, false, "", "0.5 L"},
        {VeskKnob::Numeric, -100, 100, 30.0f, 0, true, false, false, "", "30 R"},
        {VeskKnob::Numeric, -60, 12, -60.0f, 1, false, true, true, " dB", "-Inf dB"},
        {VeskKnob::Numeric, -60, 12, 3.0f, 1, false, true, true, " dB", "+3.0 dB"},
        {VeskKnob::Midi, 0, 127, 60.4f, 1, false, false, false, "", "C 4"},
        {VeskKnob::BeatSync, 0, 1, 1.0f, 1, false, false, false, "", "1/64T"},
        {VeskKnob::BeatSync, 0, 1, 0.0f, 1, false, false, false, "", "8."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        // The range goes in before the value, which would otherwise meet the previous row's
        // limits: 60.4 lies outside -60 to 12.
        param.SetRange(c.minimum, c.maximum);
        param.SetValue(c.value);
        VeskKnob& knob = Make(c.mode, c.decimals);
        // The value is already set at this point, so the expected text appears only if these
        // setters refresh the readout themselves.
        knob.SetPanReadout(c.pan);
        knob.SetShowPlusSign(c.plus);
        knob.SetMinusInfinityAtMinimum(c.minusInf);
        knob.SetUnits(c.units);
        EXPECT_EQ(Str(knob.GetReadoutText()->GetLabelText()), c.shown);
        delete &knob;
    }
}

TEST_F(VeskKnobTest, TypedTextIsReadPerModeAndWhatNamesNoValueChangesNothing)
{
    // A trailing k multiplies by a thousand, a comma works as the decimal point, and L means
    // negative only on a pan knob. The unit's letters must match in case, so "100hz" is refused,
    // while note values such as "1/4t" match in either case. 1e39 is refused because it exceeds
    // the largest float, about 3.4e38.
    const struct {
        VeskKnob::Mode mode;
        bool pan;
        const char* units;
        const char* typed;
        bool accepted;
        float value;
    } cases[] = {
        {VeskKnob::Numeric, false, "", "2.5k", true, 2500},
        {VeskKnob::Numeric, false, "", "2,5", true, 2.5f},
        {VeskKnob::Numeric, true, "", "30L", true, -30},
        {VeskKnob::Numeric, true, "", "30 L", true, -30},
        {VeskKnob::Pan, false, "", "c", true, 0},
        {VeskKnob::Numeric, false, " Hz", "100Hz", true, 100},
        {VeskKnob::Numeric, false, " Hz", "100hz", false, 7},
        {VeskKnob::Numeric, false, "", "0.5 L", false, 7}, // not a pan knob
        {VeskKnob::Numeric, false, "", "-0.0", true, 0},
        {VeskKnob::Numeric, false, "", "nan", false, 7},
        {VeskKnob::Numeric, false, "", "inf", false, 7},
        {VeskKnob::Numeric, false, "", "1e39", false, 7},
        {VeskKnob::Midi, false, "", "A4", true, 69},
        {VeskKnob::BeatSync, false, "", "1/4t", true, 12.0f / 29.0f * 1000.0f},
        {VeskKnob::BeatSync, false, "", "1/3", false, 7}, // names no note value
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        param.SetRange(0.0f, c.mode == VeskKnob::BeatSync ? 1.0f : 10000.0f);
        // The starting value is the marker for a refused entry: it must still be 7, or 0 for beat
        // sync, afterwards.
        param.SetValue(c.mode == VeskKnob::BeatSync ? 0.0f : 7.0f);
        VeskKnob& knob = Make(c.mode, 1);
        knob.SetPanReadout(c.pan);
        knob.SetUnits(c.units);
        // The vector is shared by all rows, so labels left by the previous one have to go before
        // this row is judged.
        undoLabels.clear();
        EXPECT_EQ(knob.ApplyTypedText(c.typed), c.accepted);
        if (c.mode == VeskKnob::BeatSync) {
            if (c.accepted)
                EXPECT_EQ(Str(knob.GetReadoutText()->GetLabelText()), "1/4T");
            else
                EXPECT_EQ(param.GetValue(), 0.0f);
        } else {
            // The range begins at 0, so "30L" is accepted as -30 but ends up as 0; the other
            // accepted values fit the range and arrive unchanged.
            EXPECT_FLOAT_EQ(param.GetValue(), std::min(c.value, 10000.0f) < 0 ? 0.0f : c.value);
        }
        // An accepted entry leaves exactly one undo label, even when it was limited by the range;
        // a refused one leaves none.
        EXPECT_EQ(undoLabels, c.accepted ? std::vector<std::string> {"Knob Cutoff Changed via Inline Edit"}
                                         : std::vector<std::string> {});
        delete &knob;
    }
}

TEST_F(VeskKnobTest, KeysStepByTheKeyboardDeltaOrItsFallbackAndHomeEndReachTheEnds)
{
    VeskKnob& knob = Make();
    // 20000 positions over -100 to 100 make one position about 0.01, fine enough to tell the
    // different key steps apart.
    knob.SetPositionRange({0, 19999});
    param.SetValue(0.0f);
    const int middle = knob.GetPosition();
    knob.OnKeyDown(Key::kPageUp, 0, 0);
    EXPECT_EQ(knob.GetPosition(), middle + 1000); // 10 x 100 before "Keyboard Delta" is set
    knob.OnKeyUp(Key::kPageUp, 0);
    // One key press and its release amount to one undo entry.
    EXPECT_EQ(undoLabels.size(), 1u);
    knob.SetProperty<float>("Keyboard Delta", 5.0f);
    knob.OnKeyDown(Key::kUp, 0, 0);
    // The property replaces the fallback of 100, so Up now adds 5 to the 1000 already gained.
    EXPECT_EQ(knob.GetPosition(), middle + 1005);
    knob.OnKeyDown(Key::kHome, 0, 0);
    EXPECT_EQ(knob.GetPosition(), 0);
    knob.OnKeyDown(Key::kEnd, 0, 0);
    EXPECT_EQ(knob.GetPosition(), 19999);
    knob.OnKeyUp(Key::kEnd, 0);
    // Once a control resolution is set, a key steps in parameter units instead of positions: 10 -
    // 2.5 is 7.5, where 5 positions would have moved the value by only about 0.05.
    knob.SetProperty<float>("Control Res", 2.5f);
    param.SetValue(10.0f);
    knob.OnKeyDown(Key::kDown, 0, 0);
    EXPECT_FLOAT_EQ(param.GetValue(), 7.5f);
    // With Alt held the knob reports the key as not handled.
    EXPECT_FALSE(knob.OnKeyDown(Key::kDown, UI::MouseFlag::kAlt, 0));
}

TEST_F(VeskKnobTest, IndexStepsAreOneSemitoneOrOneNoteValue)
{
    param.SetRange(0.0f, 127.0f);
    param.SetValue(60.0f);
    VeskKnob& midi = Make(VeskKnob::Midi);
    midi.OnKeyDown(Key::kUp, 0, 0);
    EXPECT_EQ(Str(midi.GetReadoutText()->GetLabelText()), "C# 4");
    // Shift widens the step from one semitone to an octave: 61 becomes 73.
    midi.OnKeyDown(Key::kUp, UI::MouseFlag::kShift, 0);
    EXPECT_EQ(Str(midi.GetReadoutText()->GetLabelText()), "C# 5");
    // The MIDI knob is removed before the shared parameter is given another range.
    delete &midi;

    param.SetRange(0.0f, 1.0f);
    param.SetValue(0.0f);
    VeskKnob& sync = Make(VeskKnob::BeatSync);
    sync.OnKeyDown(Key::kUp, 0, 0);
    EXPECT_EQ(Str(sync.GetReadoutText()->GetLabelText()), "8");
    // The note values sit at equal steps of 1/29 from 0 to 1, so there are 30 of them; one key
    // press moves from "8." at 0 to "8" at 1/29.
    EXPECT_FLOAT_EQ(param.GetValue(), 1.0f / 29.0f); // on the grid
}

TEST_F(VeskKnobTest, WheelDeltasAccumulateAndWholeNotchesCountAsTheyAre)
{
    // Deltas that are multiples of 120 count as delta / 120 notches, so 240 gives 2. Other deltas
    // add up and yield a notch for every 20: a single 10 gives none, two give one, and 60 twice
    // gives 3 + 3.
    const struct {
        std::vector<int> deltas;
        int notches;
    } cases[] = {{{10}, 0}, {{10, 10}, 1}, {{20}, 1}, {{120}, 1}, {{240}, 2}, {{-360}, -3}, {{60, 60}, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.notches);
        param.SetValue(0.0f);
        VeskKnob& knob = Make();
        // With a resolution of 1 a notch moves the value by 1, so the value read back from 0 is
        // the notch count itself.
        knob.SetProperty<float>("Control Res", 1.0f);
        for (int delta : c.deltas)
            knob.OnMouseWheel(TestMouse::Wheel({5, 5}, delta));
        EXPECT_FLOAT_EQ(param.GetValue(), float(c.notches));
        delete &knob;
    }
}

TEST_F(VeskKnobTest, DraggingPastAnEndNeedsTheSameDistanceBack)
{
    VeskKnob& knob = Make();
    // One pixel is worth ten positions here, so the 200 pixels upward ask for 2000 while the
    // position stops at 999.
    knob.SetPositionRange({0, 999});
    param.SetValue(-100.0f);
    ASSERT_EQ(knob.GetPosition(), 0);
    knob.OnMouseDown(TestMouse::Down({20, 300}, UI::MouseFlag::kLeft));
    knob.OnMouseMove(TestMouse::Move({20, 100}, UI::MouseFlag::kLeft)); // 200 up: anchor 2000
    EXPECT_EQ(knob.GetPosition(), 999);
    knob.OnMouseMove(TestMouse::Move({20, 200}, UI::MouseFlag::kLeft)); // 100 down: anchor back to 1000
    EXPECT_EQ(knob.GetPosition(), 999);
    // Only now does the anchor drop below the end: 1000 less ten pixels of ten positions is 900.
    // Clamping the anchor as well would have moved the knob on the previous step already.
    knob.OnMouseMove(TestMouse::Move({20, 210}, UI::MouseFlag::kLeft));
    EXPECT_EQ(knob.GetPosition(), 900);
    knob.OnMouseUp(TestMouse::Up({20, 210}, UI::MouseFlag::kLeft));
    // The release must give the mouse capture back, or later input would keep going to this knob.
    EXPECT_EQ(frame.GetCaptureWindow(), nullptr);
}

TEST_F(VeskKnobTest, EachStepTellsPositionChangedOnceWithTheNewPosition)
{
    // The press alone is the whole gesture: it stores the current value and resets the parameter
    // to its default.
    const auto altClick = [](VeskKnob& k) {
        k.OnMouseDown(TestMouse::Down({5, 5}, UI::MouseFlag::kLeft | UI::MouseFlag::kAlt));
    };
    const struct {
        const char* gesture;
        VeskKnob::Mode mode;
        std::function<void(VeskKnob&)> step;
        bool storeFirst = false; // a Shift-click swaps with the value an Alt-click stored
    } cases[] = {
        {"a one-pixel drag", VeskKnob::Numeric,
         [](VeskKnob& k) {
             k.OnMouseDown(TestMouse::Down({20, 100}, UI::MouseFlag::kLeft));
             k.OnMouseMove(TestMouse::Move({20, 99}, UI::MouseFlag::kLeft));
             k.OnMouseUp(TestMouse::Up({20, 99}));
         }},
        {"an arrow key", VeskKnob::Numeric, [](VeskKnob& k) { k.OnKeyDown(Key::kUp, 0, 0); }},
        {"a semitone key", VeskKnob::Midi, [](VeskKnob& k) { k.OnKeyDown(Key::kUp, 0, 0); }},
        {"a wheel notch", VeskKnob::Numeric,
         [](VeskKnob& k) {
             k.OnMouseWheel(TestMouse::Wheel({5, 5}, 120));
         }},
        {"a typed value", VeskKnob::Numeric, [](VeskKnob& k) { k.ApplyTypedText("12"); }},
        {"an Alt-click", VeskKnob::Numeric, altClick},
        {"a Shift-click", VeskKnob::Numeric,
         [](VeskKnob& k) {
             k.OnMouseDown(TestMouse::Down({5, 5}, UI::MouseFlag::kLeft | UI::MouseFlag::kShift));
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gesture);
        param.SetRange(-100.0f, 100.0f);
        // The default has to differ from the starting value 0, otherwise an Alt-click would move
        // nothing. After a store the knob stands at -50 with 0 remembered, so the Shift-click has
        // somewhere to go as well.
        param.SetDefaultValue(-50.0f);
        param.SetValue(0.0f);
        VeskKnob& knob = Make(c.mode);
        knob.SetPositionRange({0, 999});
        if (c.storeFirst)
            altClick(knob);
        std::vector<int> told;
        // Connected after the preparatory Alt-click, so that its own notification is not counted.
        knob.PositionChanged.connect([&](int p) { told.push_back(p); });
        const int before = knob.GetPosition();
        c.step(knob);
        // Stops a gesture that had no effect from being judged on its notifications.
        ASSERT_NE(knob.GetPosition(), before);
        // The braces make a list of one element holding the position, so a second notification or
        // an outdated position fails the comparison.
        EXPECT_EQ(told, std::vector<int> {knob.GetPosition()});
        delete &knob;
    }
}

TEST_F(VeskKnobTest, ShiftClickTogglesAndAltClickStoresBeforeResetting)
{
    VeskKnob& knob = Make();
    param.SetDefaultValue(5.0f);
    param.SetValue(20.0f);
    // 20 is stored first and then the default 5 is applied; storing after the reset would leave
    // nothing to return to.
    knob.OnMouseDown(TestMouse::Down({5, 5}, UI::MouseFlag::kLeft | UI::MouseFlag::kAlt));
    EXPECT_EQ(param.GetValue(), 5.0f);
    EXPECT_EQ(undoLabels, std::vector<std::string> {"Knob Cutoff Reset To Default Value"});
    // A Shift-click exchanges the current and the stored value: 5 and 20 change places here, and
    // again on the next click.
    knob.OnMouseDown(TestMouse::Down({5, 5}, UI::MouseFlag::kLeft | UI::MouseFlag::kShift));
    EXPECT_EQ(param.GetValue(), 20.0f);
    knob.OnMouseDown(TestMouse::Down({5, 5}, UI::MouseFlag::kLeft | UI::MouseFlag::kShift));
    EXPECT_EQ(param.GetValue(), 5.0f);
    // None of these clicks begins a drag, so no capture remains although no button release was
    // sent.
    EXPECT_EQ(frame.GetCaptureWindow(), nullptr);
}

TEST_F(VeskKnobTest, AKnobWithoutParameterGetsOneUndoRouteFromItsKeyPath)
{
    auto* knob = new VeskKnob(&frame, &root, "Layout Knob");
    EXPECT_FALSE(knob->HasUndoRoute());
    // There is no undo route yet, so this label goes nowhere and must not turn up later.
    knob->UndoLabelSignal(String("before"));
    knob->SetControllerKeyPath("LFO1_Rate");
    // Setting the same path again must not add a second route, or "after" would be recorded twice.
    knob->SetControllerKeyPath("LFO1_Rate");
    knob->UndoLabelSignal(String("after"));
    EXPECT_EQ(undoLabels, std::vector<std::string> {"after"});
    // With no parameter to name it, the knob uses its window name as the undo prefix.
    EXPECT_EQ(Str(knob->GetUndoPrefix()), "Layout Knob");
    EXPECT_EQ(Str(knob->GetKeyPath()), "LFO1_Rate");

    knob->OnRightMouseDown(TestMouse::RightDown({5, 5}));
    // The second right click must send nothing, which is why the path is expected once only.
    knob->contextMenuDisabled = true;
    knob->OnRightMouseDown(TestMouse::RightDown({5, 5}));
    EXPECT_EQ(contextPaths, std::vector<std::string> {"LFO1_Rate"});
}

TEST_F(VeskKnobTest, NamesAreFoundWhateverTheirCase)
{
    const std::vector<String> names {"Numeric", "Midi", "Beat Sync", "Pan"};
    EXPECT_EQ(VeskKnob::FindName(names, "Numeric"), 0u);
    EXPECT_EQ(VeskKnob::FindName(names, "beat sync"), 2u);
    // The whole name has to match: "Pa" is only the beginning of "Pan".
    EXPECT_EQ(VeskKnob::FindName(names, "Pa"), std::nullopt);
}

TEST_F(VeskKnobTest, DesignProperties)
{
    VeskKnob& knob = Make();
    knob.wheelMultiplier = 4.0f;
    // A multiplier of zero is ignored and the earlier 4 stays.
    knob.SetProperty<float>("Wheel Multiplier", 0.0f);
    EXPECT_EQ(knob.wheelMultiplier, 4.0f);
    knob.SetProperty<unsigned>("Decimal Places", 3u);
    EXPECT_EQ(Str(knob.GetReadoutText()->GetLabelText()), "0.000");
    EXPECT_FALSE(knob.GetControlRes()); // seeded, not applied
    knob.SetProperty<String>("Label", String("A very long label that cannot fit"));
    const String shown = knob.GetLabel()->GetLabelText();
    EXPECT_LE(knob.GetLabel()->MeasureString(shown), 70);
    // The text is cut until it fits 70 pixels and closed with an ellipsis, whose UTF-8 form is
    // these three bytes.
    EXPECT_TRUE(Str(shown).ends_with("\xE2\x80\xA6"));
    ASSERT_TRUE(knob.GetSerializer().DeserializeProperty(knob, "Knob Style", "Knob Style", "Small"));
    EXPECT_EQ(knob.GetStyle(), VeskKnob::Small);
    // Choosing the style by its name also brings that style's tick offset, -2.2 for Small.
    EXPECT_FLOAT_EQ(knob.GetTickOffset(), -2.2f);
}

TEST_F(VeskKnobTest, TheFxStyleTakesItsSkinsAndKeepsTheGainNotchUntilTheTypeChanges)
{
    // Every notch picture has its own width, so the width alone tells which one the knob has
    // chosen.
    PutImage("UI/png/Skin/Knobs/KnobFX_Background_1.png", 36, 36, [](int, int) { return 0xFF112233u; });
    PutImage("UI/png/Skin/Knobs/Knob_Notch_FX.png", 5, 5, [](int, int) { return 0xFF00FF00u; });
    PutImage("UI/png/Skin/Knobs/Knob_Notch_Gain_Normal.png", 6, 6, [](int, int) { return 0xFFFF0000u; });
    PutImage("UI/png/Skin/Knobs/Knob_Notch_Gain_Send.png", 7, 7, [](int, int) { return 0xFF0000FFu; });
    VeskKnob& flagged = Make(VeskKnob::Numeric, 1, VeskKnob::FX, true);
    EXPECT_EQ(flagged.GetNotchImage()->Width(), 5);
    EXPECT_EQ(flagged.GetOverlayImage()->At(0, 0), 0xFF112233u);
    // Without the notch flag the FX style begins with the gain notch, 6 wide, rather than the
    // 5-wide one.
    VeskKnob& clear = Make(VeskKnob::Numeric, 1, VeskKnob::FX, false);
    EXPECT_EQ(clear.GetNotchImage()->Width(), 6);
    clear.SetProperty<VeskKnob::NotchType>("Notch Type", VeskKnob::GainSend);
    EXPECT_EQ(clear.GetNotchImage()->Width(), 7);
    // Leaving the gain types brings the ordinary FX notch, not the gain notch the knob started
    // with.
    clear.SetProperty<VeskKnob::NotchType>("Notch Type", VeskKnob::Top);
    EXPECT_EQ(clear.GetNotchImage()->Width(), 5);
}

TEST_F(VeskKnobTest, TheTickAtTheStartPointsDownLeftInTheFillColour)
{
    // A flat face the size of the knob lets untouched pixels be compared exactly.
    PutImage("UI/png/Skin/Knobs/mod_knob_back.png", 62, 60, [](int, int) { return 0xFF202020u; });
    VeskKnob& knob = Make();
    param.SetValue(-100.0f);
    const Painted painted(knob);
    painted.Save("VeskKnob_minimum.png");
    // Angle pi/2 + 2.38 at 8 pixels from (30.5, 29.5).
    const auto fill = [](uint32_t pixel) { return (pixel >> 16 & 0xFF) >= 0xD0 && (pixel & 0xFF) >= 0xD0; };
    // The cosine is about -0.69 and the sine about -0.72, so 8 pixels reach 5.5 left and 5.8 down,
    // near (25, 35). The fill check wants only high red and blue, which tolerates smoothed edges
    // but rejects the face's 0x20.
    EXPECT_TRUE(fill(painted.At(25, 35))) << std::hex << painted.At(25, 35);
    EXPECT_EQ(painted.At(36, 35), 0xFF202020u); // the mirrored side keeps the face
    param.SetValue(100.0f);
    // The maximum mirrors the minimum about the centre, and the knob is painted anew after the
    // value changes.
    EXPECT_TRUE(fill(Painted(knob).At(36, 35)));
}

TEST_F(VeskKnobTest, TheReadoutSitsUnderTheLabelUnderTheFace)
{
    VeskKnob& knob = Make();
    const UI::Rect face = knob.GetFrameRect();
    const UI::Rect label = knob.GetLabel()->GetFrameRect();
    const UI::Rect readout = knob.GetReadoutText()->GetFrameRect();
    // The label overlaps the bottom 3 pixels of the 60-pixel face, and the readout overlaps the
    // label by 1.
    EXPECT_EQ(label.top, face.top + 60 - 3);
    EXPECT_EQ(label.left, face.left + 31 - knob.GetLabel()->Width() / 2);
    EXPECT_EQ(readout.top, label.top + knob.GetLabel()->Height() - 1);
    // The MIDI-learn field stands where the readout does, centred on it.
    ASSERT_NE(knob.GetMIDIMapControl(), nullptr);
    const UI::Rect field = knob.GetMIDIMapControl()->GetEditField()->GetFrameRect();
    // Halving each integer sum can lose half a pixel, so the centres may differ by one.
    EXPECT_LE(std::abs((field.left + field.right) / 2 - (readout.left + readout.right) / 2), 1);
}

} // namespace
