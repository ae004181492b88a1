/*
 * Tests the picker strip that switches between pool, All and mixer panels, and the context menu
 * shared by the pools. For the strip, tests change the controller and call Refresh() to see the
 * buttons follow, or press buttons and read the controller, since the view does not track it by
 * itself. For the menu, a State value describes the pool and its rendered selection: Build() turns
 * it and the clipboard into items, and Run() carries out the item at a given position using the
 * same State.
 */
#include "vesk/views/GenPickerView.h"
#include "vesk/views/PoolMenu.h"

#include "vesk/controllers/SynthController.h"
#include "vesk/synth/pools/Sample.h"

#include "kvbase/util/Clipboard.h"
#include "ui/controls/ButtonGroup.h"
#include "ui/controls/ImageResource.h"
#include "ui/controls/OnOffButton.h"
#include "ui/platform/NativeMenu.h"

#include "ViewFixture.h"

#include <cmath>
#include <limits>

namespace {

class GenPickerViewTest : public ViewTest::Fixture {
protected:
    // The product palette, as the plug-in's canvas has it: the buttons' label colours.
    void SetUp() override
    {
        Fixture::SetUp();
        UI::PrepareCanvas(canvas);
    }
    UI::GenPickerView& Make()
    {
        // No bounds are passed: the view takes its 205 by 60 from its layout, which the first test
        // checks.
        view = new UI::GenPickerView(&frame, rootView.get(), &Controller());
        return *view;
    }
    std::vector<bool> OnStates() const
    {
        std::vector<bool> on;
        // Picker buttons 0 to 3 stand for the pools, 4 is All and 5 is Mix. The expected lists
        // below use this order.
        for (size_t i = 0; i < 6; ++i)
            on.push_back(view->GetPickerButton(i)->IsOn());
        return on;
    }
    UI::GenPickerView* view = nullptr;
};

TEST_F(GenPickerViewTest, TheLayoutPlacesTheButtonsAndMakesOneBalanceKnobPerPool)
{
    UI::GenPickerView& v = Make();
    EXPECT_EQ(v.Width(), 205);
    EXPECT_EQ(v.Height(), 60);
    // A row holds name, type, x, y, width, height and properties. These three occur once; the loop
    // below adds the four controls that every pool has.
    std::vector<LayoutRow> rows {
        {"All Full Picker Button",
         "On Off Button",
         162,
         6,
         41,
         25,
         {{"ToolTip", "Shows all four sample spectograms at once"},
          {"Proper On/Off Button Style", "Global Small"},
          {"Label", "All"}}},
        {"Mix Full Picker Button",
         "On Off Button",
         162,
         28,
         43,
         25,
         {{"ToolTip", "Shows all four sample control panels and the master panel in a separate window"},
          {"Proper On/Off Button Style", "Global Small"},
          {"Label", "Mix"}}},
        {"Lite Mixer Button",
         "On Off Button",
         162,
         47,
         41,
         12,
         {{"ToolTip", "Shows the compact mixer of the four samples"}, {"Label", "Lite"}}}};
    // Left edge of each pool's group, 41 pixels apart. The other controls of a group are placed
    // from it: the third solo button is at 87 + 21 = 108.
    const int xs[] = {5, 46, 87, 128};
    for (int p = 0; p < 4; ++p) {
        // Names and tooltips count pools from 1, key paths from 0, so "3 Lite Solo Button" drives
        // Pool_2_Solo.
        const std::string n = std::to_string(p + 1);
        rows.push_back({n + " Full Picker Button",
                        "UI::OnOffButton",
                        xs[p],
                        5,
                        19,
                        21,
                        {{"ToolTip", "Show the Sample " + n + " window"}}});
        rows.push_back({n + " Lite Solo Button",
                        "UI::OnOffButton",
                        xs[p] + 21,
                        5,
                        9,
                        10,
                        {{"ToolTip", "Isolates the current sample and mutes all other samples"},
                         {"Controller Key Path", "dsp.Vesk Element.Pool_" + std::to_string(p) + "_Solo"}}});
        rows.push_back({n + " Lite Mute Button",
                        "UI::OnOffButton",
                        xs[p] + 21,
                        16,
                        9,
                        10,
                        {{"ToolTip", "Mutes the current sample"},
                         {"Controller Key Path", "dsp.Vesk Element.Pool_" + std::to_string(p) + "_Mute"}}});
        // The balance key is spelled with spaces, "Pool 2 Balance", unlike the underscores of the
        // solo and mute keys. A key path must match the spelling exactly.
        rows.push_back({"Balance " + n,
                        "Knob",
                        xs[p] + 2,
                        31,
                        29,
                        29,
                        {{"Controller Key Path", "dsp.Vesk Element.Pool " + std::to_string(p) + " Balance"},
                         {"Knob Style", "Small"},
                         {"Scaling", "Linear"},
                         {"ToolTip", "Pre-mix sample " + n + " output signal level"}}});
    }
    ExpectLayoutRows(v, rows);

    // The mute button writes its pool's parameter.
    v.GetMuteButton(2)->SetOn(true);
    // std::get throws if the parameter holds anything but a bool, so the type is checked as well.
    EXPECT_EQ(std::get<bool>(Element().GetParamValue(1, String("Pool_2_Mute"))), true);

    std::vector<UI::Window*> focus;
    // The order matters, not just the members: the pickers come first, then solo and mute pool by
    // pool. The balance knobs and the Lite Mixer button are left out.
    v.AppendIdentifiedWindows(focus);
    std::vector<std::string> names;
    for (UI::Window* window : focus)
        names.push_back(window->GetName().CStr());
    EXPECT_EQ(names, (std::vector<std::string> {"1 Full Picker Button", "2 Full Picker Button", "3 Full Picker Button",
                                                "4 Full Picker Button", "All Full Picker Button",
                                                "Mix Full Picker Button", "1 Lite Solo Button", "1 Lite Mute Button",
                                                "2 Lite Solo Button", "2 Lite Mute Button", "3 Lite Solo Button",
                                                "3 Lite Mute Button", "4 Lite Solo Button", "4 Lite Mute Button"}));
}

TEST_F(GenPickerViewTest, RefreshShowsTheDockedPanelAndTheMixerFlagOnly)
{
    UI::GenPickerView& v = Make();
    // Selected once for the whole table, so only the docked panel decides whether button 2 lights.
    Controller().SelectPool(2);
    // Panel 0 lights the selected pool, panel 1 lights All and panel 2 lights neither. The mixer
    // flag lights Mix on its own, whichever panel is docked.
    const struct {
        int32_t panel;
        bool mixer;
        std::vector<bool> on;
    } cases[] = {{0, false, {false, false, true, false, false, false}},
                 {1, true, {false, false, false, false, true, true}},
                 {2, false, {false, false, false, false, false, false}},
                 {2, true, {false, false, false, false, false, true}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.panel);
        Controller().SetDockedPanel(c.panel);
        Controller().SetUndockedMixerVisible(c.mixer);
        // The setters above change only the controller; the buttons show it after this call.
        v.Refresh(false);
        EXPECT_EQ(OnStates(), c.on);
    }
    // Mix flips the controller's flag and leaves its own state to the next refresh.
    v.GetPickerButton(5)->Clicked();
    EXPECT_FALSE(Controller().IsUndockedMixerVisible());
    EXPECT_TRUE(v.GetPickerButton(5)->IsOn());
    // Picking a pool while the All panel is docked docks the pool panel, then selects the pool.
    Controller().SetDockedPanel(1);
    v.OnPickerSelected(1);
    EXPECT_EQ(Controller().GetDockedPanel(), 0);
    EXPECT_EQ(Controller().GetSelectedPool(), 1u);
    // Index 4 is the All button, which docks panel 1.
    v.OnPickerSelected(4);
    EXPECT_EQ(Controller().GetDockedPanel(), 1);
    // There are six buttons, so 9 names none of them and the docked panel stays as it was.
    v.OnPickerSelected(9);
    EXPECT_EQ(Controller().GetDockedPanel(), 1);
}

TEST_F(GenPickerViewTest, APoolButtonStaysDimmedUntilTheNextRefreshOrMuteOrSoloChange)
{
    UI::GenPickerView& v = Make();
    // The image files count pools from 1, so pool index 1 uses the pool_2 images.
    const String dimmed("UI/png/Skin/Buttons/Global/pool_2_select_dimmed.png");
    const String loaded("UI/png/Skin/Buttons/Global/pool_2_select_off_up.png");
    EXPECT_EQ(v.GetPoolOffImage(1), dimmed);
    LoadPool(1);
    // Loading alone does not touch the view: the image keeps its last choice although the pool now
    // holds a sample.
    EXPECT_EQ(v.GetPoolOffImage(1), dimmed);
    v.Refresh(false);
    EXPECT_EQ(v.GetPoolOffImage(1), loaded);
    // Clearing leaves the image stale in the same way. The solo button pressed next belongs to
    // pool 3, which shows that a solo change updates the images of the other pools too.
    Controller().ClearPoolSample(1);
    v.GetSoloButton(3)->SetOn(true);
    EXPECT_EQ(v.GetPoolOffImage(1), dimmed);
}

TEST_F(GenPickerViewTest, AllAndMixDrawTheGlobalSkinOfTheirStateWithTheirLabels)
{
    UI::GenPickerView& v = Make();
    const auto image = [](const char* name) {
        return UI::GetImageResource(String("UI/png/Skin/Buttons/Global/") + name);
    };
    const uint32_t onText = *canvas.GetPaletteColor("ModButtonTextOnColor");
    const uint32_t offText = *canvas.GetPaletteColor("ModButtonTextOffColor");
    // If the two colours were equal, counting pixels could not tell the states apart.
    ASSERT_NE(onText, offText);
    const struct {
        int32_t panel;
        bool mixer;
        bool allOn, mixOn;
        const char* shot;
    } cases[] = {{1, false, true, false, "gen-picker-view-all.png"}, {0, true, false, true, "gen-picker-view-mix.png"}};
    // Each case has one of the two buttons on and the other off, so both skins and both label
    // colours are checked every time.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shot);
        Controller().SetDockedPanel(c.panel);
        Controller().SetUndockedMixerVisible(c.mixer);
        v.Refresh(false);
        const Painted painted(v);
        painted.Save(c.shot);
        // Pairs each button's index with the state it should show: 4 for All, 5 for Mix.
        for (const auto& [index, on] : {std::pair {size_t(4), c.allOn}, std::pair {size_t(5), c.mixOn}}) {
            SCOPED_TRACE(index);
            const ViewTest::ChildPixels button(painted, v, *v.GetPickerButton(index));
            const auto skin = image(on ? "button_on_up.png" : "button_off.png");
            ASSERT_TRUE(skin);
            // Column 1 is close to the left edge, where the label does not cover the skin.
            EXPECT_TRUE(button.ShowsColumn(*skin, 1));
            // The label in its state's colour (the skins hold no grey of the off text).
            if (on) {
                // More than 10 is a floor that shows the label was drawn; the full count depends
                // on the font.
                EXPECT_GT(button.Count(onText), 10);
                EXPECT_EQ(button.Count(offText), 0);
            } else {
                EXPECT_GT(button.Count(offText), 10);
            }
        }
    }
}

// The shared pool menu.
class PoolMenuTest : public ViewTest::Fixture {
protected:
    // Flattens a built menu into label and enabled pairs, one for each entry. Separators are kept,
    // as "-" and true, so an index into the result equals the position that PoolMenu::Run takes.
    std::vector<std::pair<std::string, bool>> Items(const UI::PoolMenu::State& state)
    {
        std::vector<std::pair<std::string, bool>> items;
        const auto menu = UI::PoolMenu::Build(Controller(), state);
        for (const auto& item : menu->GetItems())
            items.emplace_back(item.separator ? "-" : item.label.CStr(), item.separator || item.enabled);
        return items;
    }
    void OfferOnly(int32_t kind)
    {
        // The three bytes are filler, not pool data: a paste item is enabled because its format is
        // present, before any content is read.
        Util::Clipboard::SetData(nullptr, Controller().GetClipboardFormat(kind), {1, 2, 3}, String());
    }
};

TEST_F(PoolMenuTest, AnEmptyPoolOffersOnlyCopyParametersLoadAndThePastesTheClipboardHolds)
{
    OfferOnly(2);
    // The default State stands for a pool with no sample and no rendered selection. Parameters
    // exist without a sample, so they can still be copied, while the other copies are off.
    // Clipboard kind 2 enables Paste Parameters alone.
    EXPECT_EQ(Items(UI::PoolMenu::State {}),
              (std::vector<std::pair<std::string, bool>> {{"Copy Sample", false},
                                                          {"Copy Sample and Selection", false},
                                                          {"Copy Parameters", true},
                                                          {"Copy All", false},
                                                          {"-", true},
                                                          {"Paste Sample", false},
                                                          {"Paste Sample and Selection", false},
                                                          {"Paste Parameters", true},
                                                          {"Paste All", false},
                                                          {"-", true},
                                                          {"Load Sample...", true},
                                                          {"Clear Sample", false},
                                                          {"-", true},
                                                          {"Set Loop Points to Selection", false},
                                                          {"-", true},
                                                          {"Set Auto-detected Root Note", false}}));
    // Each format enables its own paste item: kinds 0 Selection, 1 Sample, 2 Params, 3 All.
    const struct {
        int32_t kind;
        size_t item;
    } formats[] = {{0, 6}, {1, 5}, {2, 7}, {3, 8}};
    for (const auto& f : formats) {
        SCOPED_TRACE(f.kind);
        OfferOnly(f.kind);
        // Describes a pool that holds a sample but has no rendered selection.
        const auto items = Items(UI::PoolMenu::State::Of(true, nullptr));
        // All four paste items are checked for every kind, so a format left over from the previous
        // pass would be noticed.
        for (size_t paste = 5; paste <= 8; ++paste)
            EXPECT_EQ(items[paste].second, paste == f.item) << items[paste].first;
        // With a sample loaded, Copy Sample (0) and Clear Sample (11) become available; both were
        // off for the empty pool.
        EXPECT_TRUE(items[0].second);
        EXPECT_TRUE(items[11].second);
    }
}

TEST_F(PoolMenuTest, TheRootNoteIsTwelveOctavesAboveNoteZeroHeldToItsRangeAndNothingForNoFrequency)
{
    // The note is 69 + 12 * log2(f / 440), so 440 Hz gives 69. For 1 Hz the formula gives about
    // -36.4, held to 0; for 100000 Hz about 162.9, held to 127. The last two rows need care: NaN
    // fails ordinary comparisons, and infinity would otherwise be held to 127 and look like a real
    // note.
    const struct {
        float frequency;
        std::optional<float> note;
    } cases[] = {{440.0f, 69.0f},
                 {261.63f, 60.0f},
                 {8.1757989156f, 0.0f},
                 {1.0f, 0.0f},         // below note 0: held to the range
                 {100000.0f, 127.0f},  // above note 127
                 {0.0f, std::nullopt}, // nothing detected: was -1.2e36
                 {-5.0f, std::nullopt},
                 {std::numeric_limits<float>::quiet_NaN(), std::nullopt},
                 {std::numeric_limits<float>::infinity(), std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frequency);
        const std::optional<float> note = UI::PoolMenu::RootNoteFor(c.frequency);
        // Stops at a mismatch, so the dereferences below have a value on both sides.
        ASSERT_EQ(note.has_value(), c.note.has_value());
        if (note) {
            // The tolerance is needed because a frequency such as 261.63 is itself rounded.
            EXPECT_NEAR(*note, *c.note, 0.01f);
        }
    }
}

TEST_F(PoolMenuTest, ChosenItemsActOnThePoolAndASilentSelectionKeepsTheRootNote)
{
    LoadPool(1);
    const auto synth = Controller().GetSynthController(1, true);
    // A value of the test's own, so that an unwanted change by the menu would show.
    synth->SetRootNote(50.0f);
    // A rendered selection in which nothing was detected.
    const UI::PoolMenu::State state {true, true, 0.0f, String("C")};
    // Position 15 is the root note item, the last in the menu. The pair is copied because the
    // vector it comes from is a temporary.
    const auto item = Items(state)[15];
    // The item is enabled by the rendered selection, even though its frequency is 0.
    EXPECT_TRUE(item.second);
    EXPECT_EQ(item.first, "Set Auto-detected Root Note (C 0 Hz)");
    // Emptied so that the last entry read below can only come from the run that follows.
    log.clear();
    UI::PoolMenu::Run(Controller(), 1, UI::PoolMenu::kSetRootNote, state, nullptr);
    // A frequency of 0 gives no note, so the old one stays. The run still asks for a new layout.
    EXPECT_EQ(synth->GetRootNote(), 50.0f);
    EXPECT_EQ(log.back(), "relayout");
    // The rendered selection of a real sample: its detected frequency becomes the root note.
    const auto sample = Element().MakePoolSample(1, Element().GetPoolClip(1), nullptr);
    const auto detected = UI::PoolMenu::State::Of(true, sample.get());
    // Also guards the dereference below, since RootNoteFor gives nothing for a frequency of 0 or
    // less.
    ASSERT_GT(detected.frequency, 0.0f);
    UI::PoolMenu::Run(Controller(), 1, UI::PoolMenu::kSetRootNote, detected, nullptr);
    EXPECT_NEAR(synth->GetRootNote(), *UI::PoolMenu::RootNoteFor(detected.frequency), 1e-4);

    UI::PoolMenu::Run(Controller(), 1, UI::PoolMenu::kLoadSample, state, nullptr);
    EXPECT_EQ(dialogs.shown, 1);
    // Pools run from 0 to 3, so pool 4 is ignored and the dialog count stays at 1.
    UI::PoolMenu::Run(Controller(), 4, UI::PoolMenu::kLoadSample, state, nullptr);
    UI::PoolMenu::Run(Controller(), 1, 4, state, nullptr); // a separator's position
    EXPECT_EQ(dialogs.shown, 1);
    // Comes last because it removes the clip that the steps above work on.
    UI::PoolMenu::Run(Controller(), 1, UI::PoolMenu::kClearSample, state, nullptr);
    EXPECT_EQ(Element().GetPoolClip(1), nullptr);
}

} // namespace
