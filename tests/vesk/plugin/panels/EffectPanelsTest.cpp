/*
 * Checks the four effect panels: where their layouts put the controls, what these are bound to,
 * and how they react to edits. Make builds a panel under the holder window, bound to the fixture's
 * root controller, and tests read values through the parameter of a knob or through the element
 * that stores them. SetUp creates the effects controller before a panel is built, and TearDown
 * removes the holder before that controller. The second fixture adds typed and dragged edits,
 * since linked delay knobs react to a user's edit but not to a value set from elsewhere.
 */
#include "vesk/panels/EffectPanels.h"
#include "vesk/panels/DelayPanel.h"

#include "vesk/controllers/EffectsController.h"
#include "vesk/modulation/VeskModKnob.h"
#include "vesk/plugin/ProductWidgetTypes.h"
#include "vesk/synth/EffectsCanopy.h"
#include "vesk/widgets/RegisterWidgetTypes.h"
#include "vesk/widgets/VeskDropDown.h"
#include "vesk/widgets/VeskMultiListBox.h"
#include "vesk/widgets/VeskProperOnOffButton.h"

#include "ui/controls/Text.h"

#include "Canvas/UI/support/MouseEvents.h"
#include "vesk/plugin/views/ViewFixture.h"
#include "vesk/plugin/widgets/DropDownPick.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// Makes a std::string that gtest can compare and print.
std::string Str(const String& text)
{
    return text.CStr();
}

class EffectPanelsTest : public ViewTest::Fixture {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        UI::PrepareCanvas(canvas);
        // Created after the canvas is prepared, which it receives, and before any test calls Make.
        effects = std::make_unique<UI::EffectsController>(canvas);
    }
    void TearDown() override
    {
        // The panels' parent window goes first, then the controller, then the objects of the base
        // fixture, so that knobs are not left bound to a controller that is gone.
        delete holder;
        effects.reset();
        Fixture::TearDown();
    }
    // Builds a panel at the size its layout is made for, as a child of holder and not of rootView.
    // A test may build several; they lie at the same place, which does not matter because they are
    // driven by direct calls. Extra arguments would go to the panel's constructor after the
    // controller.
    template <typename Panel, typename... Extra> Panel& Make(Extra... extra)
    {
        auto* panel = new Panel(&frame, holder, &Controller(), extra...);
        panel->SetBounds(0, 0, 230, 430);
        return *panel;
    }
    // The lookup result is cast and dereferenced without a check, so the name must be that of a
    // mod knob directly under the panel.
    UI::VeskModKnob& Knob(UI::Window& panel, const char* name)
    {
        return *static_cast<UI::VeskModKnob*>(panel.GetChild(String(name)));
    }
    // Takes the value from the bound parameter and not from the readout, which is rounded and may
    // show another unit.
    static float Value(UI::VeskModKnob* knob) { return knob->GetController()->GetValue(); }

    std::unique_ptr<UI::EffectsController> effects;
    // Created together with the fixture object, before SetUp runs; TearDown deletes it.
    UI::Window* holder = new UI::Window(&frame, nullptr, String("Popups"));
};

// One mod knob row of a layout: its place, key path, label, scaling and tool tip, with the meter
// settings and the amount column every effect knob has.
LayoutRow KnobRow(const std::string& name, int x, int y, const std::string& key, const std::string& label,
                  const std::string& scaling, const std::string& tip)
{
    return {name,
            "Mod Knob",
            x,
            y,
            88,
            77,
            {{"Controller Key Path", key},
             {"Label", label},
             {"Scaling", scaling},
             {"ToolTip", tip},
             {"Mod Meter Delegate Path", "EffectModMeterDelegates"},
             {"Modulation Source Type", "None"}}};
}

// The column starts at x 61 in a knob 88 wide, so a width of 27 reaches its right edge. The Tone
// knob is expected with 25 and stops two pixels short.
LayoutRow Amounts(const std::string& knob, int width)
{
    return {knob + "/Amounts", "UI::VeskModKnobAmountContainer", 61, 0, width, 77, {}};
}

// Each panel is compared with a table of rows: place, size, type and properties. The few values
// that a row cannot express are checked next to it.
TEST_F(EffectPanelsTest, TheLayoutsPlaceBindAndLabelEveryControl)
{
    const std::string e = "dsp.EffectCanopy.";
    UI::ChorusPanel& chorus = Make<UI::ChorusPanel>();
    // Knobs stand in two columns at x 16 and 116 and in rows 90 apart, at 43, 133 and 223. The
    // lower left place stays free, as there are five knobs.
    ExpectLayoutRows(chorus, {KnobRow("Chorus Depth", 16, 43, e + "Chorus_Depth", "Depth", "Linear",
                                      "Controls the amount of chorusing that is applied to the incoming signal"),
                              KnobRow("Chorus Rate", 116, 43, e + "Chorus_Rate", "Rate", "Log",
                                      "Sets the rate of modulation of the incoming signal"),
                              KnobRow("Chorus Delay", 16, 133, e + "Chorus_Delay", "Delay", "Linear",
                                      "Amount of time the chorused signal is delayed from the input"),
                              KnobRow("Chorus Feedback", 116, 133, e + "Chorus_Feedback", "Feedback", "Linear",
                                      "Amount of chorused signal that is fed back into the input"),
                              KnobRow("Chorus Width", 116, 223, e + "Chorus_Width", "Width", "Linear",
                                      "Controls the stereo width of the chorused signal where 0%=mono and 100%=stereo"),
                              Amounts("Chorus Depth", 27)});

    UI::DistortionPanel& distortion = Make<UI::DistortionPanel>();
    // Built apart from the list because it needs one property more than KnobRow supplies.
    LayoutRow tone = KnobRow("Distortion Tone", 116, 69, e + "Distortion_Tone", "Tone", "Linear",
                             "Adjusts the tonal balance of the distorted signal where 0=dark and 100=bright");
    tone.properties.push_back({"Readout X-Offset", "-2"});
    ExpectLayoutRows(distortion,
                     {KnobRow("Distortion Amount", 16, 69, e + "Distortion_Amount", "Amount", "Linear",
                              "Controls how much distortion is applied to the incoming signal"),
                      tone,
                      Amounts("Distortion Tone", 25),
                      {"Distortion Type Label", "Label", 23, 44, 50, 20, {{"Text", "Type"}}},
                      {"Distortion Type",
                       "Drop Down",
                       51,
                       42,
                       172,
                       126,
                       {{"Controller Key Path", e + "Distortion Type"}, {"TabXOffset", "80"}}},
                      {"Distortion Type/Drop Down Button",
                       "On Off Button",
                       0,
                       0,
                       104,
                       25,
                       {{"ToolTip", "Selects the distortion profile that is applied to the signal"}}},
                      {"Distortion Type/Up Arrow", "Push Button", 102, 0, 8, 7, {}},
                      {"Distortion Type/Down Arrow", "Push Button", 102, 10, 8, 7, {}},
                      {"Distortion Type/Drop Down Popup", "UI::VeskDropDownPopup", 0, 19, 106, 105, {}},
                      {"Distortion Type/Drop Down Popup/Drop Down List Box", "UI::VeskMultiListBox", 3, 8, 96, 100, {}},
                      {"Distortion Type/Drop Down Popup/Drop Down List Box/Drop Down Items",
                       "UI::MultiListBoxColumn",
                       0,
                       0,
                       96,
                       100,
                       {{"Cell Width", "96"}}}});
    // The layout holds this as the text "80" on the drop-down; here it has to have arrived as a
    // number on the popup.
    EXPECT_EQ(distortion.GetTypeDropDown()->GetPopup()->tabXOffset, 80);

    UI::ReverbPanel& reverb = Make<UI::ReverbPanel>();
    LayoutRow low = KnobRow("Reverb Low Cutoff", 16, 222, e + "Reverb_LowCutoff", "Low Cut", "Log",
                            "Filters lower frequencies  out of the reverb signal");
    LayoutRow high = KnobRow("Reverb High Cutoff", 116, 222, e + "Reverb_HighCutoff", "High Cut", "Log",
                             "Filters higher frequencies out of the reverb signal");
    // Both cutoff rows get the same extra property, so they are changed through pointers before
    // the table copies them.
    for (LayoutRow* row : {&low, &high})
        row->properties.push_back({"UndoPrefix", ""});
    ExpectLayoutRows(reverb,
                     {KnobRow("Reverb Size", 16, 42, e + "Reverb_Size", "Size", "Linear",
                              "Sets the decay time of the reverb effect"),
                      KnobRow("Reverb Density", 116, 42, e + "Reverb_Density", "Density", "Linear",
                              "Adjusts the diffusion and color of the processed signal where 0%=bright/reflective and "
                              "100%=dark/lush"),
                      KnobRow("Reverb Predelay", 16, 132, e + "Reverb_Predelay", "Predelay", "Linear",
                              "Sets the amount of time the processed signal is delayed from the input"),
                      KnobRow("Reverb Width", 116, 132, e + "Reverb_Width", "Width", "Linear",
                              "Controls the stereo width of the processed signal where 0%=mono, 100%=stereo, "
                              "200%=spread stereo"),
                      low, high});

    UI::DelayPanel& delay = Make<UI::DelayPanel>();
    const std::string repeat = "Amount of time that will pass before each successive repeat of your incoming signal";
    const std::string fed = "Amount of delayed signal that is fed back into the input";
    // The two time knobs are bound through "EffectsUI", while the other knobs of this panel go
    // straight to the canopy. That is the path which can show either milliseconds or note values.
    LayoutRow timeLeft = KnobRow("Delay Time Left", 16, 67, "EffectsUI.Delay_TimeLeft", "Time (L)", "Log",
                                 "Left - " + repeat);
    timeLeft.properties.push_back({"UndoPrefix", ""});
    LayoutRow pan = KnobRow("Delay Pan", 116, 337, e + "Delay_Pan", "Pan", "Linear",
                            "Adjusts the stereo balance of the delayed signal between the left and right outputs");
    // Pan is bipolar, so its arc starts at the middle and not at the minimum.
    pan.properties.push_back({"Draw Inner Arc From Zero", "true"});
    // The three buttons in the top row share their size, y and style. The undo prefix is the
    // widget's name, which may differ from the parameter's key: "Delay Crossmix" is bound to
    // "Delay Cross Mix".
    const auto sampleButton = [&](const char* name, int x, const char* key, const char* label, const char* tip) {
        return LayoutRow {name,
                          "On Off Button",
                          x,
                          40,
                          57,
                          25,
                          {{"Controller Key Path", e + key},
                           {"Label", label},
                           {"Proper On/Off Button Style", "Sample"},
                           {"Midi Map Y Offset", "-5"},
                           {"UndoPrefix", name},
                           {"ToolTip", tip}}};
    };
    // Host Sync and Analog sit 8 pixels left of their layout X (26 and 98).
    ExpectLayoutRows(
        delay,
        {sampleButton("Delay Host Sync", 18, "Delay Host Sync", "Sync",
                      "Sets the left and right delay times to musical subdivisions or multiples based on your "
                      "host session's tempo"),
         sampleButton("Delay Analog", 90, "Delay Analog", "Analog",
                      "Engages an analog circuit model to apply saturation/distortion to the delayed signal"),
         sampleButton("Delay Crossmix", 146, "Delay Cross Mix", "Crossmix",
                      "Enables crossed feedback of the delay signal where the left delay output is fed back "
                      "into the right delay input and vice versa"),
         timeLeft,
         KnobRow("Delay Time Right", 116, 67, "EffectsUI.Delay_TimeRight", "Time (R)", "Log", "Right - " + repeat),
         KnobRow("Delay Feedback Left", 16, 157, e + "Delay_FeedbackLeft", "FBack (L)", "Linear", "Left - " + fed),
         KnobRow("Delay Feedback Right", 116, 157, e + "Delay_FeedbackRight", "FBack (R)", "Linear", "Right - " + fed),
         KnobRow("Delay Low Cutoff", 16, 247, e + "Delay_LowCutoff", "Low Cut", "Log",
                 "Filters lower frequencies out of the delayed signal"),
         KnobRow("Delay High Cutoff", 116, 247, e + "Delay_HighCutoff", "High Cut", "Log",
                 "Filters higher frequencies out of the delayed signal"),
         pan,
         {"Link Button",
          "On Off Button",
          22,
          394,
          100,
          25,
          {{"Label", "Link L/R"},
           {"Proper On/Off Button Style", "Checkbox Flipped"},
           {"ToolTip", "Links left and right delay parameters"}}}});
    EXPECT_EQ(delay.GetChild(String("Delay Crossmix"))->GetUndoUnits(), String());
    EXPECT_EQ(delay.GetLinkButton()->GetLayoutMode(), UI::Window::kLayoutFull);
    for (UI::Window* panel : std::vector<UI::Window*> {&chorus, &distortion, &reverb, &delay})
        EXPECT_EQ(panel->GetLayoutMode(), UI::Window::kLayoutOwnFile) << Str(panel->GetName());
}

// The layout's scaling replaces the code's; units stay as the code set them.
TEST_F(EffectPanelsTest, LayoutScalingWinsAndCodeUnitsStay)
{
    UI::ChorusPanel& chorus = Make<UI::ChorusPanel>();
    UI::DistortionPanel& distortion = Make<UI::DistortionPanel>();
    UI::ReverbPanel& reverb = Make<UI::ReverbPanel>();
    // Scale 0 is what the layouts call Linear and 1 is Log. Chorus Delay shows the rule best: the
    // code gives it 5, and the layout turns that into 0.
    const struct {
        UI::Window* panel;
        const char* knob;
        int scale;
        const char* units; // empty: the readout is a bare number
    } cases[] = {
        {&chorus, "Chorus Delay", 0, " ms"},        {&chorus, "Chorus Rate", 1, " Hz"},
        {&chorus, "Chorus Depth", 0, "%"},          {&reverb, "Reverb Size", 0, ""},
        {&reverb, "Reverb Predelay", 0, " ms"},     {&reverb, "Reverb Low Cutoff", 1, " Hz"},
        {&reverb, "Reverb High Cutoff", 1, " Hz"},  {&distortion, "Distortion Tone", 0, ""},
        {&distortion, "Distortion Amount", 0, "%"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.knob);
        UI::VeskModKnob& knob = Knob(*c.panel, c.knob);
        EXPECT_EQ(knob.GetScaleType(), c.scale);
        // Splits the readout into number and unit. With " ms" the last three characters are cut
        // off and the rest has to convert to a number, so a wrong or doubled unit fails.
        const String readout = knob.GetReadoutText()->GetLabelText();
        const String number = readout.Left(readout.Length() - String(c.units).Length());
        EXPECT_TRUE(readout.EndsWith(String(c.units)) && number.ToDouble()) << Str(readout);
    }
}

TEST_F(EffectPanelsTest, WithoutTheirLayoutsOnlyTheCodeLabelsShow)
{
    // Points to a folder without layout files. Knobs then keep what their panel's code gave them,
    // which tells the two sources of a setting apart.
    UI::Canvas bare {"Bare", 0, 0, String(), "UI/NoLayouts"};
    UI::PrepareCanvas(bare);
    RegisterWidgetTypes(bare);
    UI::Frame bareFrame {&bare, ViewTest::kNative, &surface, {}, {0, 999, 0, 699}};
    UI::Window bareRoot(&bareFrame, nullptr, String("Bare Root"));
    // These panels live on the stack and are destroyed before the window and the frame they are
    // attached to, because they are declared after them.
    UI::ChorusPanel chorus(&bareFrame, &bareRoot, &Controller());
    UI::DistortionPanel distortion(&bareFrame, &bareRoot, &Controller());
    UI::ReverbPanel reverb(&bareFrame, &bareRoot, &Controller());
    const struct {
        UI::Window* panel;
        std::vector<std::pair<const char*, const char*>> labels;
    } cases[] = {
        {&chorus,
         {{"Chorus Depth", ""},
          {"Chorus Rate", "Rate"},
          {"Chorus Delay", "Delay"},
          {"Chorus Width", "Width"},
          {"Chorus Feedback", "Feedback"}}},
        {&distortion, {{"Distortion Amount", ""}, {"Distortion Tone", ""}}},
        {&reverb,
         {{"Reverb Size", ""},
          {"Reverb Density", ""},
          {"Reverb Predelay", ""},
          {"Reverb Width", ""},
          {"Reverb Low Cutoff", ""},
          {"Reverb High Cutoff", ""}}},
    };
    for (const auto& c : cases)
        for (const auto& [name, label] : c.labels) {
            SCOPED_TRACE(name);
            EXPECT_EQ(Str(Knob(*c.panel, name).GetLabel()->GetLabelText()), label);
        }
    // The code's cube-root scale holds without the layout's "Linear".
    EXPECT_EQ(Knob(chorus, "Chorus Delay").GetScaleType(), 5);
}

// Each panel keeps a list of the controls it switches. The test checks the length of the list, the
// effect on its members, and that a label outside it stays as it was.
TEST_F(EffectPanelsTest, SetControlsEnabledReachesExactlyTheControls)
{
    UI::ChorusPanel& chorus = Make<UI::ChorusPanel>();
    UI::DistortionPanel& distortion = Make<UI::DistortionPanel>();
    UI::ReverbPanel& reverb = Make<UI::ReverbPanel>();
    UI::DelayPanel& delay = Make<UI::DelayPanel>();
    // The counts are 5 knobs for chorus, 2 knobs and the drop-down for distortion, 6 knobs for
    // reverb, and for delay 7 knobs, 3 buttons and the link button, which makes 11.
    const struct {
        UI::EffectPanel* panel;
        const std::vector<UI::Window*>& controls;
        size_t count;
    } cases[] = {{&chorus, chorus.GetControls(), 5},
                 {&distortion, distortion.GetControls(), 3},
                 {&reverb, reverb.GetControls(), 6},
                 {&delay, delay.GetControls(), 11}};
    for (const auto& c : cases) {
        SCOPED_TRACE(Str(c.panel->GetName()));
        ASSERT_EQ(c.controls.size(), c.count);
        // Disables first and enables second, so both calls have to change something and the panel
        // ends up enabled.
        for (bool enabled : {false, true}) {
            c.panel->SetControlsEnabled(enabled);
            for (UI::Window* control : c.controls)
                EXPECT_EQ(control->IsEnabled(), enabled) << Str(control->GetName());
        }
    }
    // The controls that are not knobs come last in their lists: the drop-down at index 2 of 3, the
    // link button at index 10 of 11.
    EXPECT_EQ(distortion.GetControls()[2], distortion.GetTypeDropDown());
    EXPECT_EQ(delay.GetControls()[10], delay.GetLinkButton());
    // Remembers the label's state instead of assuming one, since what counts is that switching the
    // controls does not touch it.
    const bool labelEnabled = distortion.GetTypeLabel()->IsEnabled();
    for (bool enabled : {false, true}) {
        distortion.SetControlsEnabled(enabled);
        EXPECT_EQ(distortion.GetTypeLabel()->IsEnabled(), labelEnabled);
    }
}

// Follows a choice from the list to the stored parameter and back to the shown label.
TEST_F(EffectPanelsTest, TheTypeDropDownListsTheEnumerationAndWritesTheChoice)
{
    UI::DistortionPanel& distortion = Make<UI::DistortionPanel>();
    UI::VeskDropDown& type = *distortion.GetTypeDropDown();
    // The order of the rows is the order of the values, so the position of a name is the number
    // that gets stored: "Tube" is 0 and "Scream" is 4.
    EXPECT_EQ(DropDownPick::Rows(type, 1),
              (std::vector<std::string> {"Tube", "Saturate", "Clipping", "Asymmetrical", "Scream", "Aliasing"}));
    EXPECT_EQ(type.GetListBox()->GetSelection(1), std::optional<size_t>(0));
    EXPECT_EQ(type.GetShownLabel(), String("Tube"));
    ASSERT_TRUE(DropDownPick::Choose(type, String("Scream")));
    // Reads the canopy itself, so the choice has been written and not just displayed.
    EXPECT_EQ(std::get<uint32_t>(Contents().GetCanopy()->GetParamValue(0, String("Distortion Type"))), 4u);
    EXPECT_EQ(type.GetListBox()->GetSelection(1), std::optional<size_t>(4));
    EXPECT_EQ(type.GetShownLabel(), String("Scream"));
    EXPECT_FALSE(DropDownPick::Choose(type, String("Fuzz"))); // not in the list: nothing
    // The rejected name leaves the earlier choice of 4 in place.
    EXPECT_EQ(std::get<uint32_t>(Contents().GetCanopy()->GetParamValue(0, String("Distortion Type"))), 4u);
}

// Adds edits made the way a user makes them. Setting a parameter directly would not do, because
// the panel links its knobs on user edits.
class DelayPanelTest : public EffectPanelsTest {
protected:
    // Returns whether the knob accepted the text; tests assert it so that a refused entry is not
    // mistaken for a missing copy.
    static bool Type(UI::VeskModKnob* knob, const char* text) { return knob->ApplyTypedText(String(text)); }
    // Drags the knob up by steps of three pixels, calling each after every step.
    static void Drag(UI::VeskModKnob* knob, int steps, const std::function<void()>& each)
    {
        // x 44 is the middle of a knob 88 wide. The button stays down until the last line, so the
        // moves between form one gesture.
        knob->OnMouseDown(TestMouse::Down({44, 60}, UI::MouseFlag::kLeft));
        for (int i = 1; i <= steps; ++i) {
            // y falls as the pointer goes up, which raises the value. With 8 steps it runs from 60
            // to 60 - 24 = 36.
            knob->OnMouseMove(TestMouse::Move({44, 60 - 3 * i}, UI::MouseFlag::kLeft));
            each();
        }
        // Released at the last position, so that letting go adds no further movement.
        knob->OnMouseUp(TestMouse::Up({44, 60 - 3 * steps}));
    }
};

// Goes through the cases in order, each starting from the values the last one left: unlinked,
// linked by typing and dragging, a change from outside, and the feedback pair.
TEST_F(DelayPanelTest, LinkedKnobsFollowUserEditsOfTheirPartnerOnly)
{
    // Set before the panel is built, so the link button starts off whatever the controller's
    // default is.
    Controller().SetDelayTimeLinked(false);
    UI::DelayPanel& delay = Make<UI::DelayPanel>();
    // Without host sync the knobs work in milliseconds, so typing "300" gives the value 300.
    delay.GetHostSyncButton()->SetOn(false);
    UI::VeskModKnob* left = delay.GetTimeKnob(0);
    UI::VeskModKnob* right = delay.GetTimeKnob(1);
    // Both sides start at the same value while unlinked, which makes a later difference the result
    // of an edit.
    left->GetController()->SetValueWithGrab(250.0f);
    right->GetController()->SetValueWithGrab(250.0f);

    // Unlinked, the knobs move alone; linking copies nothing by itself.
    ASSERT_TRUE(Type(left, "300"));
    EXPECT_FLOAT_EQ(Value(right), 250.0f);
    // Linking leaves 300 on the left and 250 on the right; the two meet at the next user edit.
    delay.GetLinkButton()->Clicked();
    ASSERT_TRUE(Controller().IsDelayTimeLinked());
    EXPECT_FLOAT_EQ(Value(left), 300.0f);
    EXPECT_FLOAT_EQ(Value(right), 250.0f);

    // Linked, every step of a drag lands on the partner, and the copy is not sent back.
    int leftChanges = 0;
    // Declared after the counter it writes to, so the connection is cut before the counter goes
    // out of scope.
    boost::signals2::scoped_connection counted = left->GetController()->valueChanged.connect(
        [&](const float&) { ++leftChanges; });
    ASSERT_TRUE(Type(left, "250"));
    // The one change is the typed edit from 300 to 250. The copy to the right knob must not travel
    // back and raise the count.
    EXPECT_EQ(leftChanges, 1);
    int steps = 0;
    // Compares the knobs after each of the eight moves and not just at the end, so a partner that
    // catches up on release would fail.
    Drag(left, 8, [&] {
        ++steps;
        EXPECT_FLOAT_EQ(Value(right), Value(left)) << "step " << steps;
    });
    EXPECT_GT(Value(left), 250.0f);
    ASSERT_TRUE(Type(left, "400"));
    EXPECT_FLOAT_EQ(Value(right), 400.0f);
    // Copying must not leave the partner's parameter grabbed, which would look like a drag that
    // never ends.
    EXPECT_FALSE(right->GetController()->IsGrabbed());
    ASSERT_TRUE(Type(right, "275"));
    EXPECT_FLOAT_EQ(Value(left), 275.0f);

    // Automation and presets copy nothing, even linked.
    const std::any automated = canvas.ResolveKeyPath(String("dsp.EffectCanopy.Delay_TimeLeft"));
    // Asking a std::any by address gives a pointer to the stored FloatParam*, hence the double
    // pointer, or null if the type differs. It points into automated, which has to stay alive
    // while it is used.
    Controller::FloatParam* const* element = std::any_cast<Controller::FloatParam*>(&automated);
    ASSERT_NE(element, nullptr);
    (*element)->SetValue(600.0f);
    // The knob is bound through "EffectsUI" and still follows the canopy's parameter to 600, while
    // the right knob keeps the 275 copied last.
    EXPECT_FLOAT_EQ(Value(left), 600.0f);
    EXPECT_FLOAT_EQ(Value(right), 275.0f);

    // The same flag links the feedback pair, both ways.
    ASSERT_TRUE(Type(delay.GetFeedbackKnob(1), "60"));
    EXPECT_FLOAT_EQ(Value(delay.GetFeedbackKnob(0)), 60.0f);
    ASSERT_TRUE(Type(delay.GetFeedbackKnob(0), "12"));
    EXPECT_FLOAT_EQ(Value(delay.GetFeedbackKnob(1)), 12.0f);
}

// One switch changes the mode, the scale and the text of both time knobs, and settings that do not
// depend on it have to survive the change.
TEST_F(DelayPanelTest, HostSyncSwitchesBothTimeReadouts)
{
    UI::DelayPanel& delay = Make<UI::DelayPanel>();
    // Goes back and forth twice, so leaving a mode and entering it again are both checked.
    for (bool synced : {true, false, true, false}) {
        SCOPED_TRACE(synced);
        delay.GetHostSyncButton()->SetOn(synced);
        for (int side = 0; side < 2; ++side) {
            UI::VeskModKnob* knob = delay.GetTimeKnob(side);
            EXPECT_EQ(knob->GetMode(), synced ? UI::VeskKnob::BeatSync : UI::VeskKnob::Numeric);
            // Note values are spread linearly (0), milliseconds logarithmically (1) as the layout
            // asks.
            EXPECT_EQ(knob->GetScaleType(), synced ? 0 : 1);
            EXPECT_EQ(knob->GetReadoutText()->GetLabelText().EndsWith(String("ms")), !synced)
                << Str(knob->GetReadoutText()->GetLabelText());
            // The time readouts put "ms" directly after the number, unlike the chorus and predelay
            // knobs, whose unit starts with a space.
            EXPECT_FALSE(knob->GetReadoutText()->GetLabelText().EndsWith(String(" ms")));
            EXPECT_FLOAT_EQ(knob->wheelMultiplier, 2.0f);
            EXPECT_FLOAT_EQ(knob->modifierFactor, 3.5f);
            // First and last entry of the note table that the knob may show. The range stays set
            // in both modes.
            EXPECT_EQ(knob->GetNoteIndexRange(), std::make_pair(18, 38));
        }
    }
    // The synced ends read as the table's entries 18 and 38.
    delay.GetHostSyncButton()->SetOn(true);
    UI::VeskModKnob* left = delay.GetTimeKnob(0);
    const auto& names = UI::VeskKnob::NoteValueNames();
    // The table runs against the parameter: the highest value, 1, shows entry 18 and the lowest,
    // 0, shows entry 38.
    for (const auto& [value, index] : {std::pair {1.0f, 18}, std::pair {0.0f, 38}}) {
        left->GetController()->SetValueWithGrab(value);
        EXPECT_EQ(left->GetReadoutText()->GetLabelText(), names[size_t(index)]);
    }
    // The pan readout is bipolar around "C".
    UI::VeskModKnob& pan = Knob(delay, "Delay Pan");
    // 0 is the middle of the pan range, where a letter replaces the number.
    pan.GetController()->SetValueWithGrab(0.0f);
    EXPECT_EQ(Str(pan.GetReadoutText()->GetLabelText()), "C");
}

// The flag belongs to the controller that both panels share, so the buttons mirror it instead of
// keeping a state of their own.
TEST_F(DelayPanelTest, TheLinkButtonShowsTheSharedFlagInEveryPanel)
{
    // Set before the panels exist, which checks that a button picks up the flag when it is built.
    Controller().SetDelayTimeLinked(true);
    UI::DelayPanel& synthPage = Make<UI::DelayPanel>();
    UI::DelayPanel& mixPage = Make<UI::DelayPanel>();
    EXPECT_TRUE(synthPage.GetLinkButton()->IsOn());
    EXPECT_TRUE(mixPage.GetLinkButton()->IsOn());
    int announced = 0;
    boost::signals2::scoped_connection counted = Controller().DelayLinkChanged.connect([&] { ++announced; });
    synthPage.GetLinkButton()->Clicked();
    EXPECT_FALSE(Controller().IsDelayTimeLinked());
    // The second panel was not touched; its button follows the controller's announcement.
    EXPECT_FALSE(mixPage.GetLinkButton()->IsOn());
    // One click gives one announcement. If the second panel stored the flag again while following,
    // the count would be higher.
    EXPECT_EQ(announced, 1);
    // A refresh stores the button's state again and announces it.
    mixPage.Refresh();
    // The refresh writes the value that is already there and the signal fires anyway, so a
    // listener cannot take an announcement as proof of a change.
    EXPECT_FALSE(Controller().IsDelayTimeLinked());
    EXPECT_EQ(announced, 2);
}

} // namespace
