/*
 * Exercises a numeric text control that is changed by dragging: how it prints, clamps and rounds
 * values, when it signals a change, how it gives way to its mapping overlay, and how it reaches
 * the undo and command systems. The fixture adds a root window, a recorder for undo labels and a
 * handler that counts context requests. Most tests run a table of rows, building a new control per
 * row where range or value state could carry over.
 */
#include "vesk/widgets/VeskScrubText.h"

#include "vesk/ui/UndoRequest.h"
#include "vesk/widgets/CommandInvocationEditFunction.h"
#include "vesk/widgets/MIDIMapControl.h"

#include "ui/controls/Text.h"
#include "ui/core/CommandManager.h"

#include "Canvas/UI/support/MouseEvents.h"
#include "CommandRecorders.h"
#include "WidgetFixture.h"

#include <string>
#include <vector>

namespace {

using Scrub = UI::VeskScrubText;

// UTF-8 bytes of the minus sign U+2212. The control prints this character, so an ASCII hyphen in
// an expected text would not match.
const std::string kMinus = "\xE2\x88\x92";

struct ScrubTextTest : WidgetFixture {
    ScrubTextTest()
    {
        root.SetBounds(0, 0, 400, 300);
        RecordUndoLabels(canvas, undoLabels);
        // The handler has to be registered before a right click is sent. It marks each invocation
        // as handled but counts just those of the edit-function type.
        canvas.GetCommandManager()
            .Register(Scrub::kContextCommand, String(), true)
            .connect([this](const Command::CommandInvocation& invocation, bool& handled) {
                handled = true;
                if (dynamic_cast<const Command::CommandInvocationEditFunction*>(&invocation) != nullptr)
                    ++contextRequests;
            });
    }
    Scrub& Make(double minimum, double maximum, const String& label = String())
    {
        auto* scrub = new Scrub(&frame, &root, "Tempo", String(), label);
        scrub->SetRange(minimum, maximum, true);
        return *scrub;
    }
    UI::Window root {&frame, nullptr, "Root"};
    std::vector<std::string> undoLabels;
    int contextRequests = 0;
};

TEST_F(ScrubTextTest, TheRangeSetsTheDecimalsAndValuesPrintWithTheMinusSign)
{
    // The decimals follow from the span with both ends counted: 0 to 19 is 20 and gives two, -10
    // to 10 is 21 and gives one, 0 to 127 is 128 and still gives one, 0 to 999 is 1000 and gives
    // none. The sign is settled after rounding: -0.04 prints as 0.0, and a zero takes no plus sign
    // either.
    const struct {
        double minimum, maximum, value;
        bool plus;
        std::string shown;
    } cases[] = {
        {-10, 10, -2.5, false, kMinus + "2.5"}, // span 21: one decimal
        {-10, 10, -0.04, false, "0.0"},
        {0, 19, -0.001, false, "0.00"}, // clamped to 0: any all-zero text loses its sign
        {-5, 5, -0.001, false, "0.00"},
        {0, 127, 3, true, "+3.0"},
        {0, 127, 0, true, "0.0"},
        {0, 999, 12.4, false, "12"},
        {5, 1, 0, false, "0.00"}, // reversed: two decimals
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        Scrub& scrub = Make(c.minimum, c.maximum);
        scrub.SetShowPlusSign(c.plus);
        scrub.SetValue(c.value);
        scrub.UpdateText();
        EXPECT_EQ(std::string(scrub.GetShownText().CStr()), c.shown);
    }
}

TEST_F(ScrubTextTest, SetValueClampsRoundsAndFiresOnAChange)
{
    // Integer mode rounds halves away from zero: 2.5 becomes 3 and -2.5 becomes -3. The two rows
    // with 1 and 0 skip SetRange and so test the range the control is built with: 0.5 lies below
    // the minimum of 1 and becomes 1, while 7 lies above the maximum of 0 and becomes 0.
    const struct {
        double minimum, maximum, value, stored;
        bool integer;
    } cases[] = {{0, 10, 12, 10, false},  {0, 10, -3, 0, false}, {-5, 5, 2.5, 3, true},
                 {-5, 5, -2.5, -3, true}, {1, 0, 0.5, 1, false}, {1, 0, 7, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        auto* scrub = new Scrub(&frame, &root, "Tempo", String());
        if (c.minimum <= c.maximum)
            scrub->SetRange(c.minimum, c.maximum, true);
        scrub->integerMode = c.integer;
        std::vector<float> fired;
        scrub->valueChanged.connect([&](float v) { fired.push_back(v); });
        scrub->SetValue(c.value);
        // Repeating the call must not fire again, even where the raw value differs from the stored
        // one, as with 12 held at 10. Rows that end at 0 fire nothing at all, since the control
        // already starts there.
        scrub->SetValue(c.value);
        EXPECT_EQ(scrub->GetValue(), c.stored);
        EXPECT_EQ(fired.size(), c.stored == 0 ? 0u : 1u);
    }
}

TEST_F(ScrubTextTest, HeightFollowsTheLabelAndMappingHidesValueLabelAndExternalLabel)
{
    EXPECT_EQ(Make(0, 10).Height(), 15);
    auto* external = new UI::Window(&frame, &root, "External");
    auto* scrub = new Scrub(&frame, &root, "Tempo", String(), "BPM", external);
    EXPECT_EQ(scrub->Height(), 30);
    EXPECT_EQ(DrawnTexts(*scrub).recorder.texts.size(), 2u);
    // Learn mode enables the overlay; it shows only for a value that can be learned, and only then
    // stands in for the value and its labels (else "Voices: 10" left nothing in its place).
    const struct {
        bool enabled, shown;
        size_t texts;
    } cases[] = {{true, false, 2u}, {true, true, 0u}, {false, false, 2u}};
    for (const auto& c : cases) {
        UI::MIDIMapControl* overlay = scrub->GetMIDIMapControl();
        overlay->SetEnabled(c.enabled);
        c.shown ? overlay->Show() : overlay->Hide();
        // Called after each change of the overlay, because the external label is a separate window
        // whose visibility has to follow the overlay's state.
        scrub->ShowExternalLabel();
        EXPECT_EQ(DrawnTexts(*scrub).recorder.texts.size(), c.texts) << c.enabled << c.shown;
        EXPECT_EQ(external->IsVisible(), c.texts != 0) << c.enabled << c.shown;
    }
}

TEST_F(ScrubTextTest, DragsScaleWithTheModifiers)
{
    Scrub& scrub = Make(0, 1000);
    scrub.dragStep = 0.5f;
    const struct {
        unsigned modifiers;
        double delta;
    } cases[] = {{0, 10}, {UI::MouseFlag::kShift, 100}, {UI::MouseFlag::kCtrl, 1}};
    // The pointer moves 10 to the right and 10 up, and the plain result of 10 matches (10 + 10) *
    // 0.5. Shift multiplies that by ten and Ctrl divides it by ten.
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(scrub.DragDelta({50, 50}, {60, 40}, c.modifiers), c.delta);
}

TEST_F(ScrubTextTest, AKeyPathBindsOneUndoRouteAndTheRightClickSendsTheContextRequest)
{
    Scrub& scrub = Make(0, 10);
    EXPECT_FALSE(scrub.HasUndoRoute());
    scrub.SetControllerKeyPath("Master_Tune");
    // Setting the same path again must not add a second route, or the one signal below would be
    // recorded twice.
    scrub.SetControllerKeyPath("Master_Tune");
    scrub.UndoLabelSignal(String("changed"));
    EXPECT_EQ(undoLabels, std::vector<std::string> {"changed"});
    EXPECT_TRUE(scrub.OnRightMouseDown(TestMouse::RightDown({1, 1})));
    EXPECT_EQ(contextRequests, 1);
}

} // namespace
