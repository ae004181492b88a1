/*
 * Tests the overlay that ties a parameter to a MIDI controller number, by typing or by learning
 * the next controller seen. The pure text and key functions are checked alone; the rest runs on a
 * real element set, whose remapper and learn switch the overlay finds through values published on
 * the canvas. An overlay is made, told its key with FindAssignedController, then driven through
 * its field, button and label. Results are read both from the overlay and from the remapper, so a
 * display that disagrees with the stored mapping shows up.
 */
#include "vesk/widgets/MIDIMapControl.h"
#include "vesk/plugin/RootEditorObjects.h"

#include "vesk/controllers/VeskController.h"
#include "vesk/synth/ParamRemapper.h"
#include "vesk/synth/VeskDSPSet.h"
#include "vesk/synth/element/VeskElement.h"
#include "vesk/widgets/VeskEditBox.h"
#include "vesk/widgets/VeskProperOnOffButton.h"

#include "dsp/element/DSPSet.h"
#include "dsp/element/ReferenceElementHost.h"
#include "kvbase/util/io/ConfigFile.h"
#include "kvbase/util/params/BoolParam.h"
#include "ui/controls/OnOffButton.h"
#include "ui/controls/Text.h"

#include "support/TestHive.h"

#include "WidgetFixture.h"

#include <string>
#include <vector>

namespace {

using Overlay = UI::MIDIMapControl;

// A rate and its synced twin: the tests give the overlay the first key and expect the second to
// follow each mapping change.
const String kRate("dsp.Vesk Element.LFO1_Rate");
const String kRateSync("dsp.Vesk Element.LFO1_RateSync");

TEST(MIDIMapControlText, TypedNumbersDropTheirPrefixAndStayInRange)
{
    // Accepted are whole numbers from 0 to 127, with an optional "cc" in either case, spaces or a
    // plus sign. "1e2" and "nan" guard against reading the text as a floating-point number, and
    // 4294967308 is 2^32 + 12, which would pass as 12 if it wrapped at 32 bits.
    const struct {
        const char* text;
        std::optional<unsigned> number;
    } cases[] = {{"cc12", 12u},
                 {"CC 12", 12u},
                 {" 12 ", 12u},
                 {"cC127", 127u},
                 {"+7", 7u},
                 {"0", 0u},
                 {"128", std::nullopt},
                 {"cc12x", std::nullopt},
                 {"", std::nullopt},
                 {"CC", std::nullopt},
                 {"-1", std::nullopt},
                 {"inf", std::nullopt},
                 {"nan", std::nullopt},
                 {"1e2", std::nullopt},
                 {"4294967308", std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(Overlay::ParseControllerText(c.text), c.number) << c.text;
}

TEST(MIDIMapControlText, TwinsComeBeforeTheKeyItself)
{
    // The twin's name is made by inserting text into the key, not looked up: a key that is already
    // synced gets a second "Synced", and one without a rate or time part, such as Filter_Cutoff,
    // stands alone.
    const struct {
        const char* key;
        std::vector<std::string> set;
    } cases[] = {
        {"dsp.Vesk Element.LFO1_Rate", {"dsp.Vesk Element.LFO1_RateSync", "dsp.Vesk Element.LFO1_Rate"}},
        {"dsp.EffectCanopy.Delay_TimeLeft",
         {"dsp.EffectCanopy.Delay_TimeSyncedLeft", "dsp.EffectCanopy.Delay_TimeLeft"}},
        {"dsp.EffectCanopy.Delay_TimeSyncedLeft",
         {"dsp.EffectCanopy.Delay_TimeSyncedSyncedLeft", "dsp.EffectCanopy.Delay_TimeSyncedLeft"}},
        {"dsp.Vesk Element.Filter_Cutoff", {"dsp.Vesk Element.Filter_Cutoff"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> set;
        for (const String& key : Overlay::MappingSet(c.key))
            set.push_back(key.CStr());
        EXPECT_EQ(set, c.set) << c.key;
    }
}

// The real element set, its remapper and root controller published on the canvas as the editor does.
struct MIDIMapControlTest : WidgetFixture, TestHive::Private {
    MIDIMapControlTest()
    {
        // The set is configured and published before a test body makes its first overlay, which
        // depends on these values.
        set->Configure(44100.0f, 1);
        // std::any gives back only the exact type stored, hence the cast to the KeyValueCoding
        // pointer.
        canvas.SetValueForKey("dsp", std::any(static_cast<Controller::KeyValueCoding*>(set.get())));
        canvas.SetValueForKey("DSPSet", static_cast<Controller::KeyValueCoding*>(set.get()));
        canvas.SetValueForKey("MIDIParamRemapper", std::any(Remapper()));
        root.SetBounds(0, 0, 400, 300);
    }
    ~MIDIMapControlTest() override
    {
        // The canvas belongs to the base fixture and outlives the set, so the raw pointers are
        // withdrawn before the members are destroyed. One test has already removed the remapper by
        // then, so a key may be absent here.
        for (const char* key : {"dsp", "DSPSet", "MIDIParamRemapper"})
            canvas.RemoveValueForKey(key);
    }
    DSP::Vesk::VeskDSPSetContents& Contents()
    {
        return static_cast<DSP::Vesk::VeskDSPSetContents&>(set->GetContents());
    }
    ParamRemapper* Remapper() { return Contents().GetParamRemapper().get(); }
    UI::VeskController& Controller() { return *Contents().GetRootController(); }
    void SetLearnMode(bool on)
    {
        // The pointer form of any_cast yields null for a wrong type, where the value form below
        // would throw. A failed ASSERT leaves only this helper; the calling test goes on.
        const std::any learn = canvas.ResolveKeyPath("dsp.Vesk Element.MIDI_Learn_Enabled");
        ASSERT_NE(std::any_cast<Controller::BoolParam*>(&learn), nullptr);
        std::any_cast<Controller::BoolParam*>(learn)->SetValue(on);
    }
    // The source is text, and an unmapped key reads as an empty string.
    std::string Source(const String& key) const { return remapperOf->FindAssignedSource(key).ValueOr(String()).CStr(); }
    void Type(Overlay& overlay, const char* text)
    {
        // Setting the text is followed by an explicit TextEdited call, which stands for the user
        // finishing the edit.
        overlay.GetEditField()->SetText(text);
        overlay.GetEditField()->TextEdited();
    }

    // Declaration order matters from here: the set is built with pointers to the store and host,
    // so they come first and are destroyed after it, and remapperOf is read out of the finished
    // set.
    Util::ConfigFile store {String("SOFTWARE/Tolvane/MIDIMapControlTest")};
    DSP::ReferenceElementHost host;
    std::unique_ptr<DSP::DSPSet> set {
        DSP::Vesk::CreateDSPSet(&store, nullptr, &host, nullptr, 0, UI::MakeEditorObjects)};
    ParamRemapper* remapperOf = Remapper();
    UI::Window root {&frame, nullptr, "Root"};
};

TEST_F(MIDIMapControlTest, ATypedControllerMapsTheTwinToAndAnotherReplacesBothFirst)
{
    Overlay overlay(&frame, &root, "Rate Map");
    overlay.FindAssignedController(kRate);
    ASSERT_TRUE(overlay.IsAssignable());
    // Prefix and space are dropped: "cc 74" is stored under both keys and shown in the field as
    // "74".
    Type(overlay, "cc 74");
    EXPECT_EQ(overlay.GetAssignment(), std::optional<unsigned>(74u));
    EXPECT_EQ(Source(kRate), "74");
    EXPECT_EQ(Source(kRateSync), "74");
    EXPECT_EQ(overlay.GetEditField()->GetText(), String("74"));
    EXPECT_EQ(overlay.GetEditField()->GetColor(), Palette("VeskMIDICCAssignedColor"));
    EXPECT_TRUE(overlay.GetClearButton()->IsVisible());

    Type(overlay, "75");
    EXPECT_EQ(Source(kRate), "75");
    EXPECT_EQ(Source(kRateSync), "75");
    // Text that doesn't parse leaves the mapping at 75 instead of clearing it.
    for (const char* ignored : {"128", "nan", "CC12x"}) {
        Type(overlay, ignored);
        EXPECT_EQ(overlay.GetAssignment(), std::optional<unsigned>(75u)) << ignored;
    }
    // A second overlay on the same key reads the assignment back.
    Overlay other(&frame, &root, "Other");
    other.FindAssignedController(kRate);
    EXPECT_EQ(other.GetAssignment(), std::optional<unsigned>(75u));

    // Outside learning, the clear button removes the mapping from both keys and then hides itself.
    overlay.GetClearButton()->Clicked();
    EXPECT_EQ(overlay.GetAssignment(), std::nullopt);
    EXPECT_EQ(Source(kRate), "");
    EXPECT_EQ(Source(kRateSync), "");
    EXPECT_FALSE(overlay.GetClearButton()->IsVisible());
    EXPECT_EQ(overlay.GetEditField()->Width(), 10); // never narrower
}

TEST_F(MIDIMapControlTest, LearningTakesTheNextControllerAndAClearWhileLearningKeepsTheMapping)
{
    Overlay overlay(&frame, &root, "Rate Map");
    // Made after the overlay, so it would lie above it unless learn mode raised the overlay.
    UI::Window later(&frame, &root, "Made Later");
    overlay.FindAssignedController(kRate);
    SetLearnMode(true);
    EXPECT_TRUE(overlay.IsVisible());
    EXPECT_TRUE(overlay.GetLabel()->IsVisible());
    EXPECT_TRUE(overlay.IsEnabled());
    // Above its siblings, the label on top.
    const std::vector<UI::Window*>& order = root.GetChildren();
    // The label is a child of the root beside the overlay, not inside it, so the two take the last
    // two places.
    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(order[order.size() - 2], &overlay);
    EXPECT_EQ(order.back(), overlay.GetLabel());

    // Clicking the label starts learning; the next controller number signalled, 12 here, is mapped
    // to both keys and ends it.
    overlay.GetLabel()->clicked();
    ASSERT_TRUE(overlay.IsLearning());
    EXPECT_EQ(overlay.GetEditField()->GetColor(), Palette("VeskMIDICCLearningColor"));
    Contents().GetVeskElement()->GetControllerSeenSignal()(12u); // a control change arrives
    EXPECT_FALSE(overlay.IsLearning());
    EXPECT_EQ(Source(kRate), "12");
    EXPECT_EQ(Source(kRateSync), "12");

    overlay.GetLabel()->clicked();
    // While learning, the same button only cancels: 12 stays mapped, unlike a clear outside
    // learning.
    overlay.GetClearButton()->Clicked();
    EXPECT_FALSE(overlay.IsLearning());
    EXPECT_EQ(overlay.GetAssignment(), std::optional<unsigned>(12u));
    EXPECT_EQ(Source(kRate), "12");

    SetLearnMode(false);
    EXPECT_FALSE(overlay.IsVisible());
    EXPECT_FALSE(overlay.GetLabel()->IsVisible());
}

TEST_F(MIDIMapControlTest, WithoutARemapperOrAnAssignableParameterTheOverlayStaysHidden)
{
    // This one has a remapper but a key that names no parameter; the orphan below has a good key
    // but no remapper.
    Overlay plain(&frame, &root, "Plain");
    plain.FindAssignedController("dsp.Vesk Element.No Such Parameter");
    // Must go before the orphan is made, so that it never finds a remapper.
    canvas.RemoveValueForKey("MIDIParamRemapper");
    Overlay orphan(&frame, &root, "Orphan");
    orphan.FindAssignedController(kRate);
    SetLearnMode(true);
    EXPECT_FALSE(plain.IsVisible());
    EXPECT_FALSE(orphan.IsVisible());
    EXPECT_FALSE(orphan.GetLabel()->IsVisible());
}

TEST_F(MIDIMapControlTest, TheFieldAndButtonAreCentredAndTheLabelSitsWhereTheOwnerSays)
{
    PutSolid("UI/png/Skin/Buttons/Button_MIDI_CC_Clear_Normal.png", 9, 9, 0xFFC02020u);
    Overlay overlay(&frame, &root, "Rate Map");
    // The provider fills in the font, text and position of the label, and returns true.
    overlay.SetLabelProvider([](unsigned& font, String& text, UI::Point& at) {
        font = 3;
        text = "Rate";
        at = {40, 60};
        return true;
    });
    overlay.FindAssignedController(kRate);
    Type(overlay, "12");
    overlay.Place(1, {100, 100});
    const int we = overlay.GetEditField()->Width(), wb = overlay.GetClearButton()->Width();
    // Field and button are centred as a pair in a width of 60. A field 20 wide and a button 9 wide
    // would give (60 - 27) / 2 = 16, with the button's left at 16 + 20 + 1 = 37.
    const int x = (60 - (we + wb - 2)) / 2;
    EXPECT_EQ(overlay.GetEditField()->GetBounds().left, x);
    EXPECT_EQ(overlay.GetClearButton()->GetBounds().left, x + we + 1);
    // Centred in a height of 20, then raised a pixel: a button 9 high would sit at 5 - 1 = 4.
    EXPECT_EQ(overlay.GetClearButton()->GetBounds().top, (20 - overlay.GetClearButton()->Height()) / 2 - 1);
    EXPECT_EQ(overlay.GetLabel()->GetLabelText(), String("Rate"));
    EXPECT_EQ(overlay.GetLabel()->GetAbsolutePosition().x, 40);
    EXPECT_EQ(overlay.GetLabel()->GetFontSelection(), std::optional<unsigned>(10u));
}

TEST_F(MIDIMapControlTest, WhileLearningAButtonLeavesItsLabelToTheOverlay)
{
    // The overlay draws the label in the learn colour a pixel or two off the button's own place:
    // drawn both, white under yellow, the two copies read as neither.
    using Button = UI::VeskProperOnOffButton;
    for (const char* image : {"button_on_up.png", "button_on_down.png", "button_off.png"})
        PutSolid(std::string("UI/png/Skin/Buttons/") + image, 50, 20, 0xFF303030u);
    const String loop("dsp.Vesk Element.Pool1_Loop_Enabled");
    // Each style draws its label by itself, so the handover is checked for all three; learn mode
    // is switched off again before the next round.
    for (const int style : {int(Button::Normal), int(Button::EnvelopeProperty), int(Button::Mod)}) {
        auto* button = new Button(&frame, &root, "Loop", "Loop", style, loop);
        button->SetBounds(30, 40, 50, 20);
        UI::MIDIMapControl* overlay = button->GetMIDIMapControl();
        ASSERT_NE(overlay, nullptr);
        EXPECT_EQ(DrawnTexts(*button).recorder.texts.size(), 1u) << style;
        SetLearnMode(true);
        ASSERT_TRUE(overlay->IsVisible()) << style;
        ASSERT_TRUE(overlay->GetLabel()->IsVisible()) << style;
        EXPECT_EQ(overlay->GetLabel()->GetLabelText(), String("Loop")) << style;
        // The button now draws no text at all, while the overlay's label carries the same "Loop".
        EXPECT_TRUE(DrawnTexts(*button).recorder.texts.empty()) << style;
        SetLearnMode(false);
        EXPECT_EQ(DrawnTexts(*button).recorder.texts.size(), 1u) << style;
        // The overlay goes first, while its button still exists, and both are gone before the next
        // style makes its own.
        delete overlay;
        delete button;
    }
}

} // namespace
