/*
 * Checks the sample selector, the per-pool sample panels, the mix page and the master panel by
 * building them under one root window and driving them through clicks, parameters and the pool
 * controllers. Each test prepares files, parameters or loaded samples, builds a panel, changes
 * something and reads back enabled states, popups, bounds or pixels. Panels on the synth page and
 * the mix page share one popup manager, so each page takes its own range of popup indices. Effects
 * are addressed by index throughout: 0 distortion, 1 chorus, 2 delay, 3 reverb. Parameters set
 * before a panel is built test its initial state, those set afterwards its reaction to a change.
 */
#include "vesk/panels/MasterPanelView.h"
#include "vesk/panels/PianoRollKeyboard.h"
#include "vesk/panels/SampleBrowserView.h"
#include "vesk/panels/SamplePanel.h"
#include "vesk/panels/SamplePanelView.h"
#include "vesk/panels/SampleSelector.h"
#include "vesk/panels/VeskPopupWindow.h"
#include "vesk/views/MixerView.h"

#include "vesk/controllers/SynthController.h"
#include "vesk/display/SpectrumUI.h"
#include "vesk/modulation/VeskModKnob.h"
#include "vesk/widgets/VeskDropDown.h"
#include "vesk/widgets/VeskKnob.h"
#include "vesk/widgets/VeskProperComboBox.h"
#include "vesk/widgets/VeskProperOnOffButton.h"
#include "vesk/widgets/VeskProperPushButton.h"

#include "ui/controls/Bitmap.h"
#include "ui/controls/ImageResource.h"
#include "ui/controls/PixmapButton.h"
#include "ui/controls/Text.h"
#include "ui/core/DIBits.h"

#include "kvbase/util/io/Path.h"
#include "kvbase/util/params/BoolParam.h"
#include "kvbase/util/params/EnumParam.h"
#include "kvbase/util/params/FloatParam.h"

#include <filesystem>
#include <fstream>

#include "Canvas/UI/support/MouseEvents.h"
#include "SamplePanelsFixture.h"
#include "vesk/panels/VeskPopupWindow.h"
#include "vesk/plugin/widgets/DropDownPick.h"
#include "vesk/views/MixerView.h"

namespace {

using SamplePanelsTest::Fixture;

// Copies the entries out as standard strings so a whole list, commands and files together, can be
// compared in one expectation, which then covers order as well as content.
std::vector<std::string> Items(const UI::ComboBox& box)
{
    std::vector<std::string> out;
    for (unsigned i = 0; i < box.GetItemCount(); ++i)
        out.push_back(box.GetItem(i).CStr());
    return out;
}

// ---- Sample selector ----

class SampleSelectorTest : public Fixture {
protected:
    // With fixed set the selector stays on the given pool; without it, it follows the pool
    // selected in the controller. The name counts from one, so pool 1 gives "Sample Selector 2". A
    // second call makes a further selector and leaves the member pointing at the newest.
    UI::SampleSelector& Make(uint32_t pool, bool fixed = true, bool label = false, bool clearAll = true)
    {
        selector = new UI::SampleSelector(&frame, root, String("Sample Selector %1").ArgUInt(pool + 1), &Controller(),
                                          {pool, fixed}, label, true, clearAll);
        selector->SetBounds(10, 10, 200, 20);
        return *selector;
    }
    // Writes a real, loadable file: 4410 samples at 44100 Hz, a tenth of a second at a constant
    // level. Returns the path in the form the controllers take.
    String Wav(const std::string& name)
    {
        return SampleTest::WriteWav(folder, name, {std::vector<float>(4410, 0.25f)}, 44100);
    }
    // Puts a single character in the file, so it is no valid audio. That is enough for listing
    // tests, because the list goes by file name and never needs such a file to load.
    void Touch(const std::string& name) { std::ofstream(folder.Std(name)) << "x"; }
    // The readout's text and whether it shows in the load-error colour.
    static std::string Readout(UI::SampleSelector& s)
    {
        // A missing override becomes an empty string, so a selector that sets no readout fails the
        // comparison with a readable message instead of reading an empty optional.
        return s.GetComboBox()->GetElidedOverride().value_or(String()).CStr();
    }
    static bool ShowsErrorColour(UI::SampleSelector& s)
    {
        // Compares optional with optional: when no colour override is set the result is false,
        // with no need to test for presence first.
        return s.GetComboBox()->GetReadoutColorOverride() == std::optional<uint32_t>(0xFFB34325u);
    }

    // The selector made last.
    UI::SampleSelector* selector = nullptr;
};

TEST_F(SampleSelectorTest, ListsTheFoldersSampleFilesByNameWithTheirExactExtensionsAndSelectsTheLoadedOne)
{
    // Five files cover the cases: two plain matches, one matching type with a capital extension,
    // one foreign type and one more sample type. Only a.wav gets loaded, so it must be the
    // selected entry.
    const String a = Wav("a.wav");
    Touch("B.aif");
    Wav("c.WAV");
    Touch("d.txt");
    Touch("e.vess");
    Controller().LoadPoolSampleFile(a, 1);
    UI::SampleSelector& s = Make(1);
    // The three commands come first, then the files without extensions and sorted regardless of
    // case, which puts B between a and e. c.WAV is missing because its extension is in capitals,
    // d.txt because it is no sample type.
    EXPECT_EQ(Items(*s.GetComboBox()),
              (std::vector<std::string> {"<Load...>", "<Clear>", "<Clear All>", "a", "B", "e"}));
    // Entry indices count the commands too: three commands at 0 to 2 put the first file, a, at 3.
    EXPECT_EQ(s.GetComboBox()->GetSelection(), std::optional<unsigned>(3));
    EXPECT_TRUE(s.GetMinusButton()->IsEnabled());
    EXPECT_TRUE(s.GetPlusButton()->IsEnabled());
    EXPECT_FALSE(ShowsErrorColour(s));

    // Listed once per path: a file added since shows only after the sample changes.
    Wav("f.wav");
    // The pool's path is unchanged, so the update keeps the old list of a, B and e, although f.wav
    // now exists.
    s.Update();
    EXPECT_EQ(s.GetFiles().size(), 3u);
    // The current file's capitals leave it out of the list: nothing selected, and plus loads
    // the first listed file.
    Controller().LoadPoolSampleFile(String(folder.Std("c.WAV").c_str()), 1);
    s.Update();
    // Loading c.WAV changes the path and forces a new listing, which now finds a, B, e and f. The
    // loaded file itself is still left out.
    EXPECT_EQ(s.GetFiles().size(), 4u);
    EXPECT_EQ(s.GetComboBox()->GetSelection(), std::nullopt);
    // With nothing selected there is no entry to step from, so the step starts at the top of the
    // list.
    s.GetPlusButton()->Clicked();
    EXPECT_TRUE(Util::Path::IsSame(Controller().GetSynthController(1, true)->GetSamplePath(), a));
}

TEST_F(SampleSelectorTest, AnEmptyPoolAndAPoolWhoseFileIsMissing)
{
    // Nothing is loaded, so there is no folder to list and nothing to clear for this pool:
    // "<Clear>" is absent and both step buttons are off.
    UI::SampleSelector& s = Make(0, true, false, true);
    EXPECT_EQ(Readout(s), "<None>");
    EXPECT_EQ(Items(*s.GetComboBox()), (std::vector<std::string> {"<Load...>", "<Clear All>"}));
    EXPECT_EQ(s.GetComboBox()->GetSelection(), std::nullopt);
    EXPECT_FALSE(s.GetMinusButton()->IsEnabled());
    EXPECT_FALSE(s.GetPlusButton()->IsEnabled());
    EXPECT_FALSE(ShowsErrorColour(s));

    // Sets the path directly on the element, without loading, which gives a pool that names a file
    // but holds no sample.
    Element().SetPoolFilePath(0, std::make_shared<const String>(folder.Str("gone.wav")));
    s.Update();
    // The readout keeps the file's name without its extension and signals the failure by colour
    // alone. "<Clear>" is back because there is now a path to clear, even though no file can be
    // listed.
    EXPECT_EQ(Readout(s), "gone");
    EXPECT_TRUE(ShowsErrorColour(s));
    EXPECT_EQ(Items(*s.GetComboBox()), (std::vector<std::string> {"<Load...>", "<Clear>", "<Clear All>"}));
    EXPECT_TRUE(s.GetPlusButton()->IsEnabled());
}

TEST_F(SampleSelectorTest, EntriesActThroughTheControllersAndClearAllAsksFirst)
{
    const String a = Wav("a.wav");
    const String b = Wav("b.wav");
    Controller().LoadPoolSampleFile(a, 2);
    UI::SampleSelector& s = Make(2);
    // The first file entry is an optional index, present here because two files are listed. After
    // three commands it is 3, so adding one picks entry 4, which is b.
    s.OnItemChosen(*s.GetFirstFileEntry() + 1);
    EXPECT_TRUE(Util::Path::IsSame(Controller().GetSynthController(2, true)->GetSamplePath(), b));
    s.Update();
    // Entry 0 is "<Load...>", which must open the file dialog once.
    s.OnItemChosen(0);
    EXPECT_EQ(dialogs.shown, 1);

    // The fixture's message boxes reply with this value. Refusing must leave the clip in place, so
    // the same entry is chosen twice, first with no and then with yes.
    answer = false;
    s.OnItemChosen(2);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("Confirm Clear: This will clear the loaded sample"), std::string::npos);
    EXPECT_NE(Element().GetPoolClip(2), nullptr);
    answer = true;
    s.OnItemChosen(2);
    // The clip is gone at once, but the entry list changes only with the update that follows.
    // After it "<Clear All>" moves from index 2 to 1.
    EXPECT_EQ(Element().GetPoolClip(2), nullptr);
    s.Update();
    // Without a sample the question leaves out the sample, and "<Clear>" is gone.
    s.OnItemChosen(1);
    EXPECT_NE(boxes.back().find("Confirm Clear: This will reset all"), std::string::npos);
}

TEST_F(SampleSelectorTest, AFollowingSelectorListsAgainOnAnotherPoolAndTheStepButtonsSitAtTheRight)
{
    const String a = Wav("a.wav");
    Controller().LoadPoolSampleFile(a, 0);
    Controller().LoadPoolSampleFile(a, 3);
    // Not fixed, so the selector takes pool 0 from the controller's current selection, and later
    // moves to pool 3 without being rebuilt.
    UI::SampleSelector& s = Make(0, false, true);
    EXPECT_EQ(s.GetCurrentPool(), 0u);
    // Added after the first listing, so it can only be counted if the list is read again. Pools 0
    // and 3 hold the same path, which shows that a change of pool alone is enough to trigger that.
    Wav("b.wav");
    Controller().SelectPool(3);
    s.Update();
    EXPECT_EQ(s.GetCurrentPool(), 3u);
    EXPECT_EQ(s.GetFiles().size(), 2u) << "the same file in another pool is listed again";

    const UI::Text* label = s.GetComboBox()->GetLabelWindow();
    ASSERT_NE(label, nullptr);
    // The box starts one pixel after the label and takes the rest of the 200: a label of 50 would
    // give a left edge of 51 and a width of 149.
    EXPECT_EQ(s.GetComboBox()->GetBounds().left, label->Width() + 1);
    EXPECT_EQ(s.GetComboBox()->Width(), 200 - label->Width() - 1);
    // The step buttons keep to the selector's right end whatever the label's width. They lie seven
    // pixels apart, and the box runs on beneath them to 200.
    EXPECT_EQ(s.GetMinusButton()->GetBounds().left, 186);
    EXPECT_EQ(s.GetPlusButton()->GetBounds().left, 193);
    EXPECT_EQ(s.Height(), 20);

    // Without a label the box has the full width and starts at 0. Focus given to the selector is
    // passed on to the box.
    UI::SampleSelector& plain = Make(1);
    EXPECT_EQ(plain.GetComboBox()->GetBounds().left, 0);
    EXPECT_EQ(plain.GetComboBox()->Width(), 200);
    EXPECT_EQ(plain.GetFocusDelegate(), plain.GetComboBox());
}

// ---- Sample panel and sample panel view ----

class SamplePanelTest : public Fixture {
protected:
    // Builds the panel as either page does. Effect popups take four indices from 4 on the synth
    // page or from 8 on the mix page, and the browser takes 13 or 17 plus the pool: pool 2 on the
    // mix page uses 8 to 11 and 19. The two ranges must not overlap, since the pages share one
    // manager.
    UI::SamplePanel& Panel(uint32_t pool, bool mixPage = false)
    {
        auto* panel = new UI::SamplePanel(
            &frame, root, String(mixPage ? "Mix View Sample Panel %1" : "Sample Panel %1").ArgUInt(pool), pool, root,
            popups.get(), mixPage ? 8 : 4, (mixPage ? 17 : 13) + pool);
        panel->SetBounds(100, 40, 202, 568);
        return *panel;
    }
    // Finds the child by name and reads its key path, whichever of the two bindable types it is.
    static std::string KeyPath(UI::Window& panel, const char* child)
    {
        UI::Window* window = panel.GetChild(String(child));
        if (auto* button = dynamic_cast<UI::VeskProperOnOffButton*>(window))
            return button->GetKeyPath().CStr();
        if (auto* knob = dynamic_cast<UI::VeskKnob*>(window))
            return knob->GetKeyPath().CStr();
        // Reached when the child does not exist or has another type, as a cast of null gives null.
        // The caller's comparison then fails with the child's name rather than crashing.
        return "?";
    }
    // The send switches belong to the effects, not to a pool, so each one acts on the panels of
    // all pools.
    Controller::BoolParam* Switch(const char* effect)
    {
        return Param<Controller::BoolParam>(("dsp.EffectCanopy." + std::string(effect) + "_SendEnabled").c_str());
    }
    // Value 0 puts the effects on the master, value 1 makes them send effects.
    Controller::EnumParam* FXMode() { return Param<Controller::EnumParam>("dsp.EffectCanopy.FX Mode"); }
};

TEST_F(SamplePanelTest, TheThirdPoolsPanelBindsItsOwnParametersAndCountsPoolsFromOneOnlyInItsLabel)
{
    // Pool indices start at zero in code and key paths, so pool 2 is the third pool and shows the
    // label image for sample 3.
    UI::SamplePanel& p = Panel(2);
    EXPECT_EQ(p.GetSampleNumberLabel()->GetProperty<String>(String("Image")).ValueOr(String()),
              String("UI/png/Skin/Labels/sample3_label.png"));
    const UI::Rect label = p.GetSampleNumberLabel()->GetBounds();
    EXPECT_EQ((std::vector<int> {label.left, label.top, label.Width(), label.Height()}),
              (std::vector<int> {12, 11, 56, 9}));
    // The key paths are spelled in two ways: solo and mute use "Pool_2_", the others "Pool2_". The
    // chorus switch carries no pool number, because it is shared.
    const struct {
        const char* child;
        const char* keyPath;
    } bindings[] = {{"Solo Button", "dsp.Vesk Element.Pool_2_Solo"},
                    {"Mute Button", "dsp.Vesk Element.Pool_2_Mute"},
                    {"Loop Enabled Button", "dsp.Vesk Element.Pool2_Loop_Enabled"},
                    {"Retrigger Button", "dsp.Vesk Element.Pool2_Retrigger"},
                    {"Root Note Knob", "dsp.Vesk Element.Pool2_Root_MIDI"},
                    {"Coarse Tune Knob", "dsp.Vesk Element.Pool2_CoarseTune"},
                    {"Fine Tune Knob", "dsp.Vesk Element.Pool2_FineTune"},
                    {"Gain Knob", "dsp.Vesk Element.Pool2_Gain"},
                    {"Pan Knob", "dsp.Vesk Element.Pool2_Pan"},
                    {"Distortion Send Knob", "dsp.Vesk Element.Pool2_DistortionSend"},
                    {"Reverb Send Knob", "dsp.Vesk Element.Pool2_ReverbSend"},
                    {"Chorus Enabled", "dsp.EffectCanopy.Chorus_SendEnabled"}};
    for (const auto& b : bindings)
        EXPECT_EQ(KeyPath(p, b.child), b.keyPath) << b.child;
    // Drop downs are checked by the identity of the parameter they hold, which proves that the
    // binding resolved and not only that its path reads correctly.
    EXPECT_EQ(p.GetPlaybackMode()->GetController(),
              Param<Controller::EnumParam>("dsp.Vesk Element.Pool2_Playback_Mode"));
    EXPECT_EQ(p.GetPitchMode()->GetController(), Param<Controller::EnumParam>("dsp.Vesk Element.Pool2_Pitch_Mode"));
    // Undo prefixes keep the zero-based pool number too.
    EXPECT_EQ(p.GetChild(String("Retrigger Button"))->GetUndoPrefix(), String("Retrigger Pool 2"));
    EXPECT_EQ(p.GetChild(String("Loop Enabled Button"))->GetUndoPrefix(), String("Loop Enabled Pool 2"));
    // The second pool's pan knob ("Pan 2" to the user) is the engine's Pool1_Pan.
    EXPECT_EQ(KeyPath(Panel(1, true), "Pan Knob"), "dsp.Vesk Element.Pool1_Pan");

    // Each row gives a child's name, type, left, top, width, height and some properties, with a
    // slash leading to a nested child. The popup of a drop down starts at row 19 and is 70 high,
    // which makes up the drop down's full height of 89.
    ExpectLayoutRows(
        p,
        {{"Solo Button", "On Off Button", 151, 8, 18, 17, {}},
         {"Mute Button", "On Off Button", 176, 8, 18, 17, {}},
         {"Select Sample Button", "On Off Button", 12, 28, 139, 20, {{"Proper On/Off Button Style", "Sample Display"}}},
         {"File System Button", "Push Button", 167, 25, 27, 27, {{"Proper Push Button Style", "File System"}}},
         {"Playback Label", "Label", 12, 80, 80, 12, {{"Text", "Playback"}}},
         {"Pitch Mode Label", "Label", 12, 122, 80, 12, {{"Text", "Pitch Mode"}}},
         {"Playback Mode Drop Down", "Drop Down", 12, 94, 120, 89, {}},
         {"Playback Mode Drop Down/Drop Down Button",
          "On Off Button",
          0,
          0,
          108,
          20,
          {{"ToolTip", "Direction the sample plays in"}}},
         {"Playback Mode Drop Down/Drop Down Popup", "UI::VeskDropDownPopup", 0, 19, 120, 70, {}},
         {"Pitch Mode Drop Down/Down Arrow", "Push Button", 110, 11, 8, 7, {}},
         {"Gain Knob", "Mod Knob", 10, 244, 88, 77, {{"Label", "Gain"}}},
         {"Send Effects Label", "Bitmap", 12, 334, 80, 9, {{"Image", "UI/png/Skin/Labels/send_effects_label.png"}}},
         {"Reverb Popover", "On Off Button", 34, 520, 40, 24, {{"Proper On/Off Button Style", "Popover"}}}});
}

TEST_F(SamplePanelTest, RefreshShowsTheSampleFileOrTheDefaultTipAndKnobsSnapWhereTheyShould)
{
    UI::SamplePanel& p = Panel(0);
    // With no sample the button has no text and shows its general tip, and there is nothing to
    // clear.
    p.Refresh();
    EXPECT_EQ(p.GetSelectButton()->GetLabel(), String());
    EXPECT_EQ(p.GetSelectButton()->GetToolTip(),
              String("Displays currently loaded sample, click to show sample browser"));
    EXPECT_FALSE(p.GetClearButton()->IsEnabled());
    const String path = SampleTest::WriteWav(folder, "tone.wav", {std::vector<float>(4410, 0.25f)}, 44100);
    Controller().LoadPoolSampleFile(path, 0);
    p.Refresh();
    // The button shows the file name with its extension, unlike the selector's entries, and the
    // tip gives the full native path.
    EXPECT_EQ(p.GetSelectButton()->GetLabel(), String("tone.wav"));
    EXPECT_EQ(p.GetSelectButton()->GetToolTip(),
              Util::Path::ToNative(Controller().GetSynthController(0, true)->GetSamplePath()));
    EXPECT_TRUE(p.GetClearButton()->IsEnabled());
    // Clearing from the panel empties the pool directly; this test meets no question on the way.
    p.GetClearButton()->Clicked();
    EXPECT_EQ(Element().GetPoolClip(0), nullptr);

    const struct {
        const char* knob;
        bool snaps;
    } knobs[] = {{"Coarse Tune Knob", true}, {"Root Note Knob", true}, {"Fine Tune Knob", false}};
    for (const auto& k : knobs) {
        auto* knob = dynamic_cast<UI::VeskKnob*>(p.GetChild(String(k.knob)));
        ASSERT_NE(knob, nullptr) << k.knob;
        // A value of 3.4 tells the two kinds apart: a snapping knob returns 3, the fine tune knob
        // does not. Comparing the outcome with the expected flag lets one loop cover both.
        EXPECT_EQ(knob->QuantizeValue(3.4f) == 3.0f, k.snaps) << k.knob;
    }
    // The root note reads as a note name, not as a number; the tuning knobs stay numbers.
    auto* root = dynamic_cast<UI::VeskKnob*>(p.GetChild(String("Root Note Knob")));
    // This local name hides the fixture's root window up to the end of the test; here it is the
    // root note knob.
    ASSERT_NE(root, nullptr);
    ASSERT_NE(root->GetReadoutText(), nullptr);
    // Octaves are numbered so that note 48 is C 3, which makes note 60 C 4.
    EXPECT_EQ(std::string(root->GetReadoutText()->GetLabelText().CStr()), "C 3"); // note 48, the default
    auto* coarse = dynamic_cast<UI::VeskKnob*>(p.GetChild(String("Coarse Tune Knob")));
    ASSERT_NE(coarse, nullptr);
    EXPECT_EQ(coarse->GetMode(), UI::VeskKnob::Numeric);
}

TEST_F(SamplePanelTest, TheSendSectionActsOnlyInSendModeAndOnlyForTheEffectsSwitchedOn)
{
    ASSERT_NE(FXMode(), nullptr);
    // Mode and switches are set before the panel exists, so the first expectations test what the
    // panel reads while being built.
    FXMode()->SetValueWithGrab(1);
    Switch("Chorus")->SetValueWithGrab(false);
    Switch("Distortion")->SetValueWithGrab(true);
    UI::SamplePanel& p = Panel(0);
    EXPECT_TRUE(p.GetSendKnob(0)->IsEnabled());
    EXPECT_FALSE(p.GetSendKnob(1)->IsEnabled());
    EXPECT_FALSE(p.GetPopover(1)->IsEnabled());
    // The switch itself stays usable while its effect is off, or the user could not turn the
    // effect on again.
    EXPECT_TRUE(p.GetEnableButton(1)->IsEnabled());

    // Effect 0 of a panel whose popups start at 4 opens popup 4. It is left open so that the mode
    // change has something to close.
    p.GetPopover(0)->SetOn(true);
    EXPECT_TRUE(PopupShown(4));
    FXMode()->SetValueWithGrab(0);
    // In master mode even the switches are disabled, regardless of which effects are on.
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_FALSE(p.GetEnableButton(i)->IsEnabled()) << i;
        EXPECT_FALSE(p.GetSendKnob(i)->IsEnabled()) << i;
        EXPECT_FALSE(p.GetPopover(i)->IsEnabled()) << i;
    }
    EXPECT_FALSE(PopupShown(4));
    EXPECT_FALSE(p.GetPopover(0)->IsOn()) << "the manager's notice turns the button off";
    // The section's label is dimmed to alpha 100 along with the controls and returns to 255 in
    // send mode.
    EXPECT_EQ(p.GetSendEffectsLabel()->GetAlpha(), 100);
    // A switch turned on while the effects act on the master leaves its send section off.
    Switch("Chorus")->SetValueWithGrab(true);
    EXPECT_FALSE(p.GetSendKnob(1)->IsEnabled());
    EXPECT_FALSE(p.GetPopover(1)->IsEnabled());

    FXMode()->SetValueWithGrab(1);
    EXPECT_EQ(p.GetSendEffectsLabel()->GetAlpha(), 255);
    Switch("Delay")->SetValueWithGrab(false);
    // The chorus switch moved during master mode takes effect now: the panel reads all switches
    // again when the mode returns. Delay, switched off since, goes dark while the mode stays the
    // same.
    EXPECT_TRUE(p.GetSendKnob(1)->IsEnabled());
    EXPECT_FALSE(p.GetSendKnob(2)->IsEnabled());
    // Switching an effect off closes its open popup.
    p.GetPopover(1)->SetOn(true);
    EXPECT_TRUE(PopupShown(5));
    Switch("Chorus")->SetValueWithGrab(false);
    EXPECT_FALSE(PopupShown(5));
    EXPECT_FALSE(p.GetPopover(1)->IsOn());
}

TEST_F(SamplePanelTest, EffectPopupsOpenOneAtATimeAtTheirOffsetsFromTheirButtons)
{
    // All four effects must be on and in send mode, since otherwise their popup buttons are
    // disabled.
    FXMode()->SetValueWithGrab(1);
    for (const char* effect : {"Distortion", "Chorus", "Delay", "Reverb"})
        Switch(effect)->SetValueWithGrab(true);
    // The second pass runs on the mix page's own popups, 8 to 11, and expects the same offsets
    // there.
    for (const bool mixPage : {false, true}) {
        SCOPED_TRACE(mixPage ? "mix page" : "synth page");
        UI::SamplePanel& p = Panel(0, mixPage);
        const int first = mixPage ? 8 : 4;
        // Distances from a button's corner back to its popup's corner, in effect order. Chorus and
        // reverb share one pair; distortion and delay share only the horizontal distance.
        const UI::Point offsets[] = {{26, 177}, {124, 331}, {26, 444}, {124, 331}};
        for (size_t i = 0; i < 4; ++i) {
            p.GetPopover(i)->SetOn(true);
            const UI::Point button = p.GetPopover(i)->GetAbsolutePosition();
            const UI::Rect at = popups->GetPopup(first + int(i))->GetBounds();
            EXPECT_EQ(at.left, button.x - offsets[i].x) << i;
            EXPECT_EQ(at.top, button.y - offsets[i].y) << i;
            EXPECT_TRUE(PopupShown(first + int(i)));
            // Opening a popup must close the one before it and release that one's button, which is
            // why the loop leaves each popup open for the next round.
            if (i > 0) {
                EXPECT_FALSE(PopupShown(first + int(i) - 1)) << "opening one closes the other";
                EXPECT_FALSE(p.GetPopover(i - 1)->IsOn());
            }
        }
        // An open popup follows the panel.
        p.SetBounds(300, 40, 202, 568);
        // The reverb popup is still open from the loop. Moving the panel from 100 to 300 shifts
        // the button, and the popup must keep its 124 pixels to the left of the new place.
        EXPECT_EQ(popups->GetPopup(first + 3)->GetBounds().left, p.GetPopover(3)->GetAbsolutePosition().x - 124);
        p.GetPopover(3)->SetOn(false);
        EXPECT_FALSE(PopupShown(first + 3));
    }
}

TEST_F(SamplePanelTest, TheBrowserOpensBesideTheSelectButtonCompactOnlyForTheMixPagesFirstPool)
{
    // Pool 0 on the mix page is the one compact case, and with it the browser sits only 11 pixels
    // left of the button instead of 151.
    const struct {
        uint32_t pool;
        bool mixPage;
        int left;
        bool compact;
    } cases[] = {{0, false, 151, false}, {0, true, 11, true}, {1, true, 151, false}, {3, false, 151, false}};
    for (const auto& c : cases) {
        // The trace value equals the browser's popup index: pool 1 on the mix page reads 18.
        SCOPED_TRACE(c.pool + (c.mixPage ? 17 : 13));
        UI::SamplePanel& p = Panel(c.pool, c.mixPage);
        UI::SampleBrowserDialog* browser = p.GetBrowser();
        ASSERT_NE(browser, nullptr);
        EXPECT_EQ(browser->IsCompact(), c.compact);
        // The browser is a child of the root window, not of the panel, so the panel has to close
        // it explicitly when it is hidden.
        EXPECT_EQ(browser->GetParent(), root);
        p.GetSelectButton()->clickedSignal();
        const UI::Point button = p.GetSelectButton()->GetAbsolutePosition();
        EXPECT_EQ(browser->GetBounds().left, button.x - c.left);
        EXPECT_EQ(browser->GetBounds().top, button.y + 18);
        EXPECT_TRUE(browser->IsVisible());
        p.Hide();
        EXPECT_FALSE(browser->IsVisible()) << "hiding the panel closes its browser";
    }
}

TEST_F(SamplePanelTest, OnlyTheSelectedPoolsSynthPagePanelFollowsThePitchModeAndOnlyAUserSwitchShowsTheNotice)
{
    // Indices 0 to 3 are the synth page's panels and 4 to 7 the mix page's, so 6 and 2 below are
    // the two panels of pool 2.
    std::vector<UI::SamplePanel*> panels;
    for (const bool mixPage : {false, true})
        for (uint32_t pool = 0; pool < 4; ++pool)
            panels.push_back(&Panel(pool, mixPage));
    Controller().SetVennicRTOctaves(3);
    UI::PianoRollKeyboard& keyboard = *root->GetKeyboard();
    // Sets up easy limits: three octaves are 36 semitones, so a root of 60 must give a playable
    // range of 24 to 96.
    keyboard.SetRootNote(checked_value<unsigned>(60u));
    // The user picks the real-time stretch for pool 2 on the mix page while pool 0 is selected:
    // one notice, and the keyboard keeps following pool 0.
    ASSERT_TRUE(DropDownPick::Choose(*panels[6]->GetPitchMode(), String("Vennic RT")));
    EXPECT_EQ(root->notices, 1);
    EXPECT_FALSE(keyboard.GetRangeCheck());

    // Once pool 2 is selected, its synth page panel alone decides: the range check comes on with
    // three octaves around the root, and a notification alone shows no notice.
    Controller().SelectPool(2);
    // Fires the signal by hand with no change of mode. The panel has to work out the range check
    // again from the current mode, but must not treat this as a choice made by the user.
    Element().GetPitchModeSignal()();
    EXPECT_TRUE(keyboard.GetRangeCheck());
    EXPECT_EQ(keyboard.GetPlayableLow(), 24);
    EXPECT_EQ(keyboard.GetPlayableHigh(), 96);
    EXPECT_EQ(root->notices, 1);
    // Switching back to resampling turns the check off and shows nothing.
    ASSERT_TRUE(DropDownPick::Choose(*panels[2]->GetPitchMode(), String("Resample")));
    // The pick is made on the synth page panel of the selected pool, so the keyboard follows it
    // immediately.
    EXPECT_FALSE(keyboard.GetRangeCheck());
    EXPECT_EQ(root->notices, 1);
}

TEST_F(SamplePanelTest, TheViewShowsTheSelectedPoolsPanelAndStretchesOnlyTheBandOfItsBackground)
{
    // The view creates its four panels itself, on the synth page's popup indices, and gives them
    // its full height of 700.
    auto* view = new UI::SamplePanelView(&frame, root, String("Sample Panel View"), popups.get());
    view->SetBounds(0, 0, 202, 700);
    for (uint32_t pool = 0; pool < 4; ++pool) {
        UI::SamplePanel* panel = view->GetPanel(pool);
        EXPECT_EQ(panel->GetFirstEffectPopup(), 4u);
        EXPECT_EQ(panel->GetBrowserPopup(), 13u + pool);
        EXPECT_EQ(panel->GetName(), String("Sample Panel %1").ArgUInt(pool));
        EXPECT_EQ(panel->Height(), 700);
    }
    EXPECT_TRUE(view->GetPanel(0)->IsVisible());
    // Selecting a pool swaps the visible panel; exactly one of the four may show.
    Controller().SelectPool(3);
    for (uint32_t pool = 0; pool < 4; ++pool)
        EXPECT_EQ(view->GetPanel(pool)->IsVisible(), pool == 3) << pool;

    // A sample loaded into pool 3 reaches its panel through the pool controller.
    const String path = SampleTest::WriteWav(folder, "three.wav", {std::vector<float>(4410, 0.25f)}, 44100);
    Controller().LoadPoolSampleFile(path, 3);
    // No refresh is called here, so the label can only have changed through the controller's
    // notification.
    EXPECT_EQ(view->GetPanel(3)->GetSelectButton()->GetLabel(), String("three.wav"));

    // The view is 700 rows high, the image 568, so the last 50 rows shift by 132: 650 reads image
    // row 518 and 699 reads 567. The 18 image rows from 500 to 517 are left to fill view rows 500
    // to 649. The expected pixel gets full alpha, as the painted surface is opaque.
    const Painted painted(*view);
    const UI::DIBits& back = *UI::GetImageResource(String("UI/png/Skin/Backgrounds/samplepanel_back.png"));
    // Rows above 500 and the last 50 come from the image as they are.
    for (const auto& [viewRow, imageRow] :
         std::vector<std::pair<int, int>> {{5, 5}, {499, 499}, {650, 518}, {699, 567}})
        EXPECT_EQ(painted.At(100, viewRow), back.Pixels()[imageRow * back.Stride() + 100] | 0xFF000000u) << viewRow;

    // Opens the browser again so that hiding the whole view, not just a panel, can be seen to
    // close it.
    view->GetPanel(3)->GetSelectButton()->clickedSignal();
    EXPECT_TRUE(view->GetPanel(3)->GetBrowser()->IsVisible());
    view->Hide();
    EXPECT_FALSE(view->GetPanel(3)->GetBrowser()->IsVisible()) << "hiding the view closes the browsers";
}

// ---- Master panel view ----

// The mix page: its own effect popups, four pool strips and the master strip laid out by width.
TEST_F(SamplePanelTest, TheMixPageLaysItsStripsOutByAFifthOfItsWidthAndLetsTheControllerKnowIt)
{
    auto* mixer = new UI::MixerView(&frame, root, &Controller(), popups.get());
    // The page registers itself with the controller when it is constructed.
    EXPECT_EQ(Controller().GetMixerView(), mixer);
    EXPECT_EQ(mixer->Width(), 1033) << "sized by its background";
    // The page brings its own four effect popups, 8 to 11, already filled with content and closed
    // at first.
    for (uint32_t effect = 0; effect < 4; ++effect) {
        UI::VeskPopupWindow* popup = mixer->GetEffectPopup(effect);
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->GetPopupIndex(), 8u + effect);
        EXPECT_FALSE(popup->IsVisible());
        ASSERT_EQ(popup->GetChildren().empty(), false);
    }
    for (int pass = 0; pass < 2; ++pass) { // laid out twice, the same places
        mixer->SetBounds(0, 0, 1033, 568);
        // A fifth of 1033 is 206 in whole pixels, so the pool strips step by 206 from 7: 7, 213,
        // 419 and 625. The master strip is placed separately at 828, slightly before the 831 that
        // the same step would give.
        const int xs[] = {7, 213, 419, 625};
        for (uint32_t pool = 0; pool < 4; ++pool) {
            UI::SamplePanel* panel = mixer->GetSamplePanel(pool);
            EXPECT_EQ(panel->GetBounds().left, xs[pool]) << pool;
            EXPECT_EQ(panel->Width(), 206);
            EXPECT_EQ(panel->GetFirstEffectPopup(), 8u);
            EXPECT_EQ(panel->GetBrowserPopup(), 17u + pool);
        }
        EXPECT_EQ(mixer->GetMasterPanel()->GetBounds().left, 828);
        EXPECT_EQ(mixer->GetMasterPanel()->Width(), 206);
    }
    EXPECT_FALSE(mixer->GetMasterPanel()->DrawsBackground());
    // Without a modulation drag the page claims no mouse.
    EXPECT_FALSE(mixer->OnMouseMove(TestMouse::Move({10, 10})));
    EXPECT_FALSE(mixer->OnMouseUp(TestMouse::Up({10, 10})));
    // Deleted by hand because the destructor is under test: it must withdraw the page from the
    // controller, which would otherwise keep a dangling pointer.
    delete mixer;
    EXPECT_EQ(Controller().GetMixerView(), nullptr);
}

// On the mix page every knob whose face starts at its box's corner (the small and effect styles)
// has a box that holds the face, and its label and readout lie inside its strip, below or beside
// the face; in a pool strip they also stay off every other knob.
TEST_F(SamplePanelTest, TheMixPagesKnobTextsClearTheirFacesAndTheirNeighbours)
{
    auto* mixer = new UI::MixerView(&frame, root, &Controller(), popups.get());
    mixer->SetBounds(0, 0, 1033, 568);
    // Both edges of a rectangle count as inside it, so sharing a single pixel row or column is a
    // meeting. A right edge of 10 meets a left edge of 10, but not one of 11.
    const auto meets = [](const UI::Rect& a, const UI::Rect& b) {
        return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
    };
    // A failed ASSERT in here returns from the lambda only, so the remaining strips are still
    // checked.
    const auto check = [&](UI::Window& strip, bool neighbours) {
        std::vector<UI::VeskKnob*> knobs;
        for (UI::Window* child : strip.GetChildren())
            if (auto* knob = dynamic_cast<UI::VeskKnob*>(child))
                knobs.push_back(knob);
        int checked = 0;
        for (UI::VeskKnob* knob : knobs) {
            SCOPED_TRACE(knob->GetName().CStr());
            const UI::Rect box = knob->GetBounds();
            for (const UI::Text* text : {knob->GetLabel(), knob->GetReadoutText()}) {
                ASSERT_NE(text, nullptr);
                // The texts are placed in the strip's coordinates, not the knob's, which is why
                // their bounds can be compared directly with the strip's size and with other
                // knobs' boxes.
                const UI::Rect r = text->GetBounds();
                EXPECT_GE(r.left, 0) << text->GetLabelText().CStr();
                EXPECT_LT(r.right, strip.Width()) << text->GetLabelText().CStr();
                EXPECT_LT(r.bottom, strip.Height()) << text->GetLabelText().CStr();
                // Skipped for the master strip, where only the limits of the strip and the knob's
                // own face apply.
                if (neighbours) {
                    for (const UI::VeskKnob* other : knobs) {
                        if (other != knob) {
                            EXPECT_FALSE(meets(r, other->GetBounds()))
                                << text->GetLabelText().CStr() << " on " << other->GetName().CStr();
                        }
                    }
                }
            }
            const UI::VeskKnob::Style style = knob->GetStyle();
            if (style != UI::VeskKnob::Small && style != UI::VeskKnob::FX)
                continue;
            // Counts the knobs that reach the face checks. At least four are demanded per strip,
            // so the test cannot pass just because no knob had a matching style.
            ++checked;
            // The centre is measured from the box's corner, so twice the centre gives the face's
            // size, and the box may fall short of it by one pixel at most: a centre of 20.5 means
            // 41, which a box of 40 still satisfies.
            const auto [cx, cy] = knob->GetKnobCentre();
            EXPECT_GE(float(box.Width()) + 1, 2 * cx);
            EXPECT_GE(float(box.Height()) + 1, 2 * cy);
            // A face this size, a label no more than a few rows below it.
            const UI::Rect face {box.left, box.left + int(2 * cx) - 1, box.top, box.top + int(2 * cy) - 2};
            for (const UI::Text* text : {knob->GetLabel(), knob->GetReadoutText()}) {
                EXPECT_FALSE(meets(text->GetBounds(), face)) << text->GetLabelText().CStr();
                // A text may start fewer than 30 rows below the face's bottom edge, which keeps it
                // visibly attached to its knob.
                EXPECT_LT(text->GetBounds().top, face.bottom + 30) << text->GetLabelText().CStr();
            }
        }
        EXPECT_GE(checked, 4);
    };
    for (uint32_t pool = 0; pool < 4; ++pool) {
        SCOPED_TRACE(pool);
        check(*mixer->GetSamplePanel(pool), true);
    }
    check(*mixer->GetMasterPanel(), false);
    delete mixer;
}

class MasterPanelTest : public Fixture {
protected:
    // The argument is the index of the first of four effect popups: 4 for the synth page, 8 for
    // the mix page.
    UI::MasterPanelView& Make(uint32_t first = 4)
    {
        auto* view = new UI::MasterPanelView(&frame, root, String("Master Panel View"), popups.get(), first);
        view->SetBounds(400, 40, 205, 568);
        return *view;
    }
    // Master switches are parameters separate from the send switches, so one effect can be on in
    // one mode and off in the other.
    Controller::BoolParam* Master(const char* effect)
    {
        return Param<Controller::BoolParam>(("dsp.EffectCanopy." + std::string(effect) + "_MasterEnabled").c_str());
    }
    // As for the sample panels, 0 means the effects act on the master and 1 means sends.
    Controller::EnumParam* FXMode() { return Param<Controller::EnumParam>("dsp.EffectCanopy.FX Mode"); }
};

TEST_F(MasterPanelTest, TheFilterTypesComeInFourCategoriesAndAChoiceSetsTheValueOfItsName)
{
    UI::MasterPanelView& v = Make();
    UI::VeskDropDown& type = *v.GetFilterType();
    // Column 0 holds the categories, column 1 the types within the category shown.
    EXPECT_EQ(DropDownPick::Rows(type, 0), (std::vector<std::string> {"Low Pass", "High Pass", "Band Pass", "Peak"}));
    type.ShowCategory(3);
    EXPECT_EQ(DropDownPick::Rows(type, 1), std::vector<std::string> {"Screaming Peak"});
    type.ShowCategory(2);
    EXPECT_EQ(DropDownPick::Rows(type, 1).back(), "Formant Bright");
    // Row numbers start over in each category, so the row chosen cannot serve as the parameter's
    // value. The panel has to look it up by name, here 13, while another category is on show.
    ASSERT_TRUE(DropDownPick::Choose(type, String("Tokyo HP")));
    EXPECT_EQ(Param<Controller::EnumParam>("dsp.Vesk Element.Filter_Mode")->GetValue(), 13u);
    EXPECT_EQ(type.GetShownLabel(), String("Tokyo HP"));
    EXPECT_EQ(v.GetSpectrum()->GetBounds().left, 16);
    EXPECT_EQ(v.GetSpectrum()->Width(), 172);

    // The two columns of the list start at 0 and 69, with widths 60 and 80, which leaves a gap of
    // nine pixels between them.
    ExpectLayoutRows(
        v, {{"Master Gain", "Mod Knob", 111, 44, 88, 77, {{"Label", "Gain"}}},
            {"Master Pan", "Mod Knob", 11, 44, 88, 77, {}},
            {"Velocity to Gain", "Knob", 112, 6, 37, 36, {{"Readout Placement", "Right"}}},
            {"Filter Enable", "On Off Button", 12, 206, 14, 14, {{"Proper On/Off Button Style", "Power"}}},
            {"Filter Type", "Drop Down", 32, 204, 160, 119, {{"Controller Key Path", "dsp.Vesk Element.Filter_Mode"}}},
            {"Filter Type/Drop Down Button", "On Off Button", 0, 0, 148, 20, {{"ToolTip", "Filter type"}}},
            {"Filter Type/Drop Down Popup/Drop Down List Box/Drop Down Categories",
             "UI::MultiListBoxColumn",
             0,
             0,
             60,
             90,
             {{"Cell Width", "60"}}},
            {"Filter Type/Drop Down Popup/Drop Down List Box/Drop Down Items",
             "UI::MultiListBoxColumn",
             69,
             0,
             80,
             90,
             {{"Cell Width", "80"}}},
            {"FX Mode Button", "On Off Button", 123, 354, 82, 25, {{"Proper On/Off Button Style", "FX Mode"}}},
            {"Master Effects Label",
             "Bitmap",
             12,
             360,
             80,
             9,
             {{"Image", "UI/png/Skin/Labels/master_effects_label.png"}}}});
}

TEST_F(MasterPanelTest, TheModeSwitchReadsOnForMasterAndTheMasterSectionFollowsModeAndSwitches)
{
    // Starts in master mode with chorus off and delay on, so effects 1 and 2 show the two states
    // side by side.
    FXMode()->SetValueWithGrab(0);
    Master("Chorus")->SetValueWithGrab(false);
    Master("Delay")->SetValueWithGrab(true);
    UI::MasterPanelView& v = Make();
    EXPECT_TRUE(v.GetFXModeButton()->IsOn());
    EXPECT_TRUE(v.GetWetDryKnob(2)->IsEnabled());
    EXPECT_FALSE(v.GetWetDryKnob(1)->IsEnabled());
    EXPECT_FALSE(v.GetPopover(1)->IsEnabled());
    EXPECT_TRUE(v.GetEnableButton(1)->IsEnabled());

    // Delay is effect 2, so with a first index of 4 its popup is 6.
    v.GetPopover(2)->SetOn(true);
    EXPECT_TRUE(PopupShown(6));
    const UI::Point button = v.GetPopover(2)->GetAbsolutePosition();
    EXPECT_EQ(popups->GetPopup(6)->GetBounds().left, button.x - 25);
    EXPECT_EQ(popups->GetPopup(6)->GetBounds().top, button.y - 444);
    // The user switches to the sends.
    v.GetFXModeButton()->SetOn(false);
    EXPECT_EQ(FXMode()->GetValue(), 1u);
    EXPECT_FALSE(PopupShown(6));
    EXPECT_FALSE(v.GetPopover(2)->IsOn());
    EXPECT_EQ(v.GetMasterEffectsLabel()->GetAlpha(), 100);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_FALSE(v.GetEnableButton(i)->IsEnabled()) << i;
        EXPECT_FALSE(v.GetWetDryKnob(i)->IsEnabled()) << i;
    }
    Master("Chorus")->SetValueWithGrab(true);
    EXPECT_FALSE(v.GetWetDryKnob(1)->IsEnabled()) << "a switch moved in send mode keeps the master section off";

    // This time the parameter changes first and the button must follow. Chorus, switched on during
    // send mode, now comes up enabled.
    FXMode()->SetValueWithGrab(0);
    EXPECT_TRUE(v.GetFXModeButton()->IsOn());
    EXPECT_TRUE(v.GetWetDryKnob(1)->IsEnabled());
    EXPECT_EQ(v.GetMasterEffectsLabel()->GetAlpha(), 255);
    // A master switch moved while its popup is open closes the popup.
    v.GetPopover(1)->SetOn(true);
    Master("Chorus")->SetValueWithGrab(false);
    EXPECT_FALSE(PopupShown(5));
    EXPECT_FALSE(v.GetPopover(1)->IsOn());
    // Hiding the panel closes its popups.
    v.GetPopover(0)->SetOn(true);
    // Popups are not hidden along with the panel by themselves, so it must close them as it goes.
    v.Hide();
    EXPECT_FALSE(PopupShown(4));
}

TEST_F(MasterPanelTest, TheFilterSwitchGatesTheFilterControlsButNotItself)
{
    auto* enabled = Param<Controller::BoolParam>("dsp.Vesk Element.Filter_Enabled");
    // Starts enabled, so that switching off after construction tests the panel's reaction and not
    // only its initial state.
    enabled->SetValueWithGrab(true);
    UI::MasterPanelView& v = Make();
    enabled->SetValueWithGrab(false);
    for (const char* name : {"Filter Type", "Filter Cutoff", "Filter Resonance", "Filter Track"})
        EXPECT_FALSE(v.GetChild(String(name))->IsEnabled()) << name;
    // The switch has to stay usable while it turns the others off, as it is the way back.
    EXPECT_TRUE(v.GetChild(String("Filter Enable"))->IsEnabled());
    enabled->SetValueWithGrab(true);
    EXPECT_TRUE(v.GetChild(String("Filter Cutoff"))->IsEnabled());
}

TEST_F(MasterPanelTest, TheMixPagesPanelDrawsNoBackground)
{
    UI::MasterPanelView& synth = Make(4);
    UI::MasterPanelView& mix = Make(8);
    mix.SetDrawBackground(false);
    // Each panel is painted on its own, so it does not matter that both have the same bounds.
    const Painted drawn(synth), bare(mix);
    const UI::DIBits& back = *UI::GetImageResource(String("UI/png/Skin/Backgrounds/masterpanel_back.png"));
    EXPECT_EQ(drawn.At(100, 520), back.Pixels()[520 * back.Stride() + 100] | 0xFF000000u);
    // Opaque black is what the surface shows where the panel paints nothing.
    EXPECT_EQ(bare.At(100, 520), 0xFF000000u);
}

// A key-value object that answers as the element set does, except for one element's parameters.
class SetWithout : public Controller::KeyValueCoding {
public:
    // Keeps a reference to the wrapped set, which must therefore outlive this object, and its own
    // copy of the hidden prefix.
    SetWithout(Controller::KeyValueCoding& set, const char* hidden) : set_(set), hidden_(hidden) {}
    std::any ValueForKey(const String& key) override { return set_.ValueForKey(key); }
    std::any ResolveKeyPath(const String& keyPath) override
    {
        // Searching backwards from position 0 can only match at the very start, so this is a
        // prefix test. "EffectCanopy." hides all parameters of that element, a full name hides
        // that parameter. The paths arrive without the leading "dsp.", and an empty result stands
        // for not found.
        if (std::string(keyPath.CStr()).rfind(hidden_, 0) == 0)
            return {};
        return set_.ResolveKeyPath(keyPath);
    }

private:
    Controller::KeyValueCoding& set_;
    std::string hidden_;
};

TEST_F(MasterPanelTest, AMissingParameterDisablesItsControl)
{
    SetWithout withoutEffects(*set, "EffectCanopy.");
    // The binding has to be replaced before the panel is built, because the controls resolve their
    // key paths through the canvas.
    canvas.RemoveValueForKey(String("dsp"));
    canvas.SetValueForKey(String("dsp"), static_cast<Controller::KeyValueCoding*>(&withoutEffects));
    UI::MasterPanelView& v = Make();
    EXPECT_FALSE(v.GetFXModeButton()->IsEnabled());
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_FALSE(v.GetEnableButton(i)->IsEnabled()) << i;
        EXPECT_FALSE(v.GetWetDryKnob(i)->IsEnabled()) << i;
    }
    // Parameters of the other element still resolve, so only the effect controls are affected.
    EXPECT_TRUE(v.GetChild(String("Filter Enable"))->IsEnabled());
    // The button has no parameter to write to here; operating it must simply do nothing harmful.
    v.GetFXModeButton()->SetOn(false);

    SetWithout withoutFilter(*set, "Vesk Element.Filter_Enabled");
    canvas.RemoveValueForKey(String("dsp"));
    canvas.SetValueForKey(String("dsp"), static_cast<Controller::KeyValueCoding*>(&withoutFilter));
    UI::MasterPanelView& w = Make();
    EXPECT_FALSE(w.GetChild(String("Filter Enable"))->IsEnabled());
    // The cutoff's own parameter still resolves. It is disabled because the filter switch that
    // governs it is missing.
    EXPECT_FALSE(w.GetChild(String("Filter Cutoff"))->IsEnabled());
    EXPECT_TRUE(w.GetFXModeButton()->IsEnabled());
    // Both panels go while the two wrapping sets still exist. These are locals that end with the
    // test body, before the fixture takes its windows down.
    delete &v;
    delete &w;
}

} // namespace
