// The help menu, the welcome screen, the real-time stretch notice and the content notices on the
// real element set, with a root view that holds the popup manager and writes down help requests.

#include "vesk/panels/ContentNotices.h"
#include "vesk/panels/HelpPopup.h"
#include "vesk/panels/LiteMixerPopup.h"
#include "vesk/panels/MissingSamplesPopup.h"
#include "vesk/panels/SimpleTutorialPopup.h"
#include "vesk/panels/VennicRTPopup.h"

#include "vesk/plugin/views/ViewFixture.h"

#include "vesk/controllers/GlobalController.h"
#include "vesk/panels/SampleSelector.h"
#include "vesk/synth/pools/Sample.h"
#include "vesk/ui/VeskPalette.h"
#include "vesk/widgets/VeskKnob.h"
#include "vesk/widgets/VeskProperCheckBox.h"
#include "vesk/widgets/VeskProperOnOffButton.h"
#include "vesk/widgets/VeskProperPushButton.h"

#include "ui/composite/Hyperlink.h"
#include "ui/composite/PixmapCheckBox.h"
#include "ui/controls/Bitmap.h"
#include "ui/controls/MultiText.h"
#include "ui/controls/PixmapButton.h"
#include "ui/core/Font.h"
#include "ui/core/PlatformSupportFactory.h"

#include <string>
#include <vector>

namespace {

using UI::VeskPopupWindow;

// The fixture gives every test a root view whose popup manager, settings store, element and
// controller are shared by whatever popups the test builds. Popups are constructed with the canvas
// frame and that root view, and constructing one is enough for the manager to find it by index,
// since the tests make no separate call to register it.
class NoticePopupsTest : public ViewTest::Fixture {
protected:
    void SetUp() override
    {
        ViewTest::Fixture::SetUp();
        // The tests compare text colours with palette entries looked up by name, such as TextColor
        // and VeskVennicRTWarning, so the palette has to be in place before a popup is built.
        canvas.SetPalette(std::make_unique<UI::VeskPalette>());
    }
    UI::BasicPopupManager& Manager() { return rootView->manager; }
    Util::ConfigFile& Settings() { return *Controller().GetSettings(); }
    // A plain popup in the slot another view would hold.
    VeskPopupWindow* StandIn(uint32_t index)
    {
        return new VeskPopupWindow(&frame, rootView.get(), String("Popup %1").ArgUInt(index), &Controller(), index,
                                   VeskPopupWindow::Generic);
    }
    // Pool n with a sample in the real-time stretch mode, or only in the mode.
    void StretchPool(uint32_t pool, bool withSample = true)
    {
        // Without a sample the pool is left as it is, not emptied. A caller that wants the mode
        // alone must remove an earlier sample itself.
        if (withSample)
            LoadPool(pool, 4410);
        // The parameter name takes the pool as counted from 0, so StretchPool(2) writes
        // Pool2_Pitch_Mode.
        Element().SetParamValue(1, String("Pool%1_Pitch_Mode").ArgUInt(pool),
                                DSP::ElementParamValue(DSP::Vesk::Sample::kPitchVennicRT));
    }
    // The copy into a std::string makes EXPECT_EQ compare characters, where two char pointers
    // would be compared by address.
    static std::string Text(const UI::Window* window) { return window->GetText().CStr(); }
    // Filters the shared log down to help requests and keeps their order. The log is not emptied
    // between steps of a test, so an expected list has to name each request since the test began.
    std::vector<std::string> Helps() const
    {
        std::vector<std::string> helps;
        // Searching backwards from position 0 can match only at the very start, so a line with
        // "help " further in is left out.
        for (const std::string& line : log)
            if (line.rfind("help ", 0) == 0)
                helps.push_back(line);
        return helps;
    }
};

// Clicks the entries one after another and checks after each that the menu has gone. The resource
// number doubles as the button's index, so a swapped button would show up as a wrong number in the
// log.
TEST_F(NoticePopupsTest, EachHelpEntryAsksForItsResourceThenClosesTheMenu)
{
    auto* help = new UI::HelpPopup(&frame, rootView.get(), String("Help Popup"), &Controller());
    // This handler plays the part of the owner of the menu: the popup only signals a number, and
    // what happens for it is decided here. Resource 1 is logged like the others and also opens the
    // tutorial.
    help->HelpResourceRequested.connect([this](uint32_t resource) {
        rootView->OpenHelpResource(resource);
        if (resource == 1)
            Manager().ShowPopup(UI::SimpleTutorialPopup::kIndex);
    });
    new UI::SimpleTutorialPopup(&frame, rootView.get(), String("Simple Tutorial Popup"), &Controller());
    ExpectLayoutRows(*help, {{"Help Button", "Push Button", 17, 55, 57, 25, {}},
                             {"About Button", "Push Button", 17, 155, 57, 25, {}}});
    EXPECT_EQ(help->GetBounds().Width(), 93);
    EXPECT_EQ(help->GetBounds().Height(), 201);

    // Resource 1 comes last because its handler opens the tutorial, and the check after the loop
    // expects that popup still to be up. Another ShowPopup for the menu would come in between if
    // it ran earlier.
    for (uint32_t resource : {0u, 2u, 3u, 4u, 1u}) {
        Manager().ShowPopup(UI::HelpPopup::kIndex);
        help->GetButton(resource)->Clicked();
        EXPECT_FALSE(Manager().IsPopupVisible(UI::HelpPopup::kIndex)) << resource;
    }
    EXPECT_EQ(Helps(), (std::vector<std::string> {"help 0", "help 2", "help 3", "help 4", "help 1"}));
    // The tutorial entry replaced the menu by the tutorial, which keeps its start-up setting.
    EXPECT_TRUE(Manager().IsPopupVisible(UI::SimpleTutorialPopup::kIndex));
    // The fallback is the expected value here, so the check passes whether the key is absent or
    // holds true and fails only if showing the tutorial from the menu had stored false.
    EXPECT_EQ(Settings().GetBool(String(UI::SimpleTutorialPopup::kShowAtStartSetting), true), true);
}

// Drives the notice through instance counts and numbers of stretched pools. The options line must
// follow a settings change by itself, while the loaded line is checked only after Refresh.
TEST_F(NoticePopupsTest, TheStretchNoticeCountsInstancesSamplesAndVoicesWithItsTwoPluralRules)
{
    struct Case {
        uint32_t instances;
        uint32_t octaves;
        uint32_t stretched; // pools with a sample in the mode
        const char* options;
        const char* loaded;
        bool warning;
    };
    // The voices agree with whole-number division of instances by stretched samples: 2 / 1 gives
    // 2, 6 / 4 gives 1, and 2 / 3 gives 0, which reads "no voices" and takes the warning colour.
    // The plural rules differ at zero: the options line says "0 instance is", the loaded line "no
    // voices are".
    const Case cases[] = {
        {2, 2, 1, "2 instances are available over a +/-2 octave range.",
         "1 loaded sample is using Vennic RT, so only 2 voices are available.", false},
        {1, 3, 0, "1 instance is available over a +/-3 octave range.", "No loaded samples have Vennic RT enabled.",
         false},
        {0, 1, 0, "0 instance is available over a +/-1 octave range.", "No loaded samples have Vennic RT enabled.",
         false},
        {2, 2, 3, "2 instances are available over a +/-2 octave range.",
         "3 loaded samples are using Vennic RT, so no voices are available. You can raise the limit in the Options "
         "screen.",
         true},
        {6, 2, 4, "6 instances are available over a +/-2 octave range.",
         "4 loaded samples are using Vennic RT, so only 1 voice is available.", false},
    };
    auto* notice = new UI::VennicRTPopup(&frame, rootView.get(), String("Vennic RT Popup"), &Controller());
    // Both expected colours come from the notice's own palette lookup, so the test checks which
    // entry is chosen and not a fixed colour value.
    const uint32_t text = notice->GetPaletteColor(String("TextColor")).value();
    const uint32_t warning = notice->GetPaletteColor(String("VeskVennicRTWarning")).value();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        // Samples loaded by an earlier case stay in their pools, so the modes are put back to 0
        // before the next case counts. Without this the second case, which wants no stretched
        // pool, would still find pool 0 from the first.
        for (uint32_t pool = 0; pool < 4; ++pool)
            Element().SetParamValue(1, String("Pool%1_Pitch_Mode").ArgUInt(pool), DSP::ElementParamValue(0u));
        for (uint32_t pool = 0; pool < c.stretched; ++pool)
            StretchPool(pool);
        Element().SetVennicRTOctaves(c.octaves);
        Element().SetVennicRTInstances(c.instances); // the settings signal refreshes the notice
        // Checked before Refresh on purpose: only the signal from the two setters can have updated
        // this line by now.
        EXPECT_EQ(Text(notice->GetOptionsStatusText()), c.options);
        notice->Refresh(); // as the root view's panel refresh after a sample or mode change
        EXPECT_EQ(Text(notice->GetLoadedStatusText()), c.loaded);
        EXPECT_EQ(notice->GetLoadedStatusText()->GetColor(), c.warning ? warning : text);
    }
    // A pool in the mode without a sample does not count.
    for (uint32_t pool = 0; pool < 4; ++pool)
        Element().SetParamValue(1, String("Pool%1_Pitch_Mode").ArgUInt(pool), DSP::ElementParamValue(0u));
    // The last case left samples in all four pools. Pool 3 has to lose its sample before
    // StretchPool sets only the mode, or it would count as one stretched sample.
    Element().SetPoolSample(3, nullptr);
    StretchPool(3, false);
    notice->Refresh();
    EXPECT_EQ(Text(notice->GetLoadedStatusText()), "No loaded samples have Vennic RT enabled.");
}

// The new mode must reach the text without a Refresh, and setting the same mode twice must signal
// once.
TEST_F(NoticePopupsTest, TheQualityLineFollowsTheModeAtOnceAndAnUnchangedModeFiresNothing)
{
    auto* notice = new UI::VennicRTPopup(&frame, rootView.get(), String("Vennic RT Popup"), &Controller());
    int changes = 0;
    Controller().VennicRTQualityChanged.connect([&] { ++changes; });
    // Starting from the opposite of the current mode makes the first call a real change whichever
    // mode the controller begins in.
    const bool high = Controller().IsVennicRTHighQuality();
    Controller().SetVennicRTHighQuality(!high);
    EXPECT_EQ(Text(notice->GetQualityText()),
              !high ? "Vennic RT is in high quality mode, which requires increased CPU power."
                    : "Vennic RT is not in high quality mode.");
    // The second call passes the value already set, so the counter must stay at 1.
    Controller().SetVennicRTHighQuality(!high);
    EXPECT_EQ(changes, 1);
}

// Follows the "don't show" choice through its life: shown, ticked, refused, reset, shown again,
// then rebuilt from the store. The stored setting decides whether the notice may show; the tick
// box is only the way the user writes it.
TEST_F(NoticePopupsTest, TheStretchNoticeShowsUntilTheUserTicksItsBoxAndAgainAfterAReset)
{
    StandIn(0); // the options screen
    auto* notice = new UI::VennicRTPopup(&frame, rootView.get(), String("Vennic RT Popup"), &Controller());
    EXPECT_TRUE(notice->ShowIfAllowed());
    EXPECT_TRUE(Manager().IsPopupVisible(UI::VennicRTPopup::kIndex));
    // "Show Options" replaces the notice by the options screen.
    dynamic_cast<UI::Button*>(notice->GetChild(String("Show Options Button")))->Clicked();
    EXPECT_TRUE(Manager().IsPopupVisible(0));
    EXPECT_FALSE(Manager().IsPopupVisible(UI::VennicRTPopup::kIndex));
    // The notice is already hidden at this point. Calling Clicked directly runs the handler all
    // the same, so the help request is logged.
    dynamic_cast<UI::Button*>(notice->GetChild(String("Help Button")))->Clicked();
    EXPECT_EQ(Helps(), (std::vector<std::string> {"help 0"}));

    notice->GetDontShowCheckBox()->SetChecked(true);
    // The fallback is the opposite of the expected value, so the check can pass only if the key
    // was really written. Most setting checks in these tests use the same trick.
    EXPECT_TRUE(Settings().GetBool(String(UI::VennicRTPopup::kDontShowSetting), false));
    Manager().ClosePopup(0);
    EXPECT_FALSE(notice->ShowIfAllowed());
    EXPECT_FALSE(Manager().IsPopupVisible(UI::VennicRTPopup::kIndex));
    notice->ResetDontShow();
    EXPECT_TRUE(notice->GetDontShowCheckBox()->IsChecked()); // the box keeps what it showed
    // The box is still ticked, yet the notice shows, which proves that ShowIfAllowed goes by the
    // setting and not by the box.
    EXPECT_TRUE(notice->ShowIfAllowed());

    // A new editor starts with the box as stored, and building it writes nothing.
    notice->GetDontShowCheckBox()->SetChecked(false);
    // After the reset the box was ticked while the setting was false. Unticking it first makes
    // this call a real change, which stores true for the next notice to read.
    notice->GetDontShowCheckBox()->SetChecked(true);
    delete notice;
    auto* again = new UI::VennicRTPopup(&frame, rootView.get(), String("Vennic RT Popup"), &Controller());
    EXPECT_TRUE(again->GetDontShowCheckBox()->IsChecked());
    // The view is taken away and the setting then allows showing, so the missing root view is the
    // only reason left for ShowIfAllowed to return false.
    Controller().SetView(nullptr);
    Settings().SetBool(String(UI::VennicRTPopup::kDontShowSetting), false);
    EXPECT_FALSE(again->ShowIfAllowed()); // no root view to show it in
    // The controller gets its root view back before the fixture is torn down, so the tear-down
    // starts from the same wiring as in the other tests.
    Controller().SetView(rootView.get());
}

// Checks the link's place beside the words before it, then its state for no address, two refused
// addresses and one accepted.
TEST_F(NoticePopupsTest, TheSupportLinkContinuesItsSentenceAndOpensOnlyAnAddressTheOpenerTakes)
{
    const auto link = [](UI::Window* popup) {
        return dynamic_cast<UI::Hyperlink*>(popup->GetChild(String("Support Hyperlink")));
    };
    auto* notice = new UI::VennicRTPopup(&frame, rootView.get(), String("Vennic RT Popup"), &Controller());
    const UI::Rect words = notice->GetChild(String("Support Start Text"))->GetBounds();
    EXPECT_EQ(link(notice)->GetBounds().left, words.right + 6);
    EXPECT_EQ(link(notice)->GetBounds().top, words.top);
    // The width is compared only when the canvas can supply the font; otherwise there is nothing
    // to measure the link text with.
    if (const std::shared_ptr<UI::Font> font = canvas.GetFont(17, true)) {
        EXPECT_EQ(link(notice)->Width(), font->GetStringWidth(link(notice)->GetLinkText())) << "the whole link shows";
    }
    // No address is built in: without the setting the link is drawn disabled.
    EXPECT_FALSE(link(notice)->IsEnabled());
    EXPECT_LT(link(notice)->GetAlpha(), 255);
    delete notice;

    for (const char* address : {"javascript:alert(1)", "/etc/passwd", "https://support.example.com/vesk"}) {
        Settings().SetString(String("SupportPageAddress"), String(address));
        auto* made = new UI::VennicRTPopup(&frame, rootView.get(), String("Vennic RT Popup"), &Controller());
        const bool web = std::string(address).rfind("https://", 0) == 0;
        EXPECT_EQ(link(made)->IsEnabled(), web) << address;
        // A refused address is still kept as the link's target; the refusal shows only in the
        // disabled state.
        EXPECT_EQ(std::string(link(made)->GetTarget().CStr()), address);
        delete made;
    }
}

// Each call of the start lambda stands for one editor start on the same settings store, so what
// one tutorial stores decides whether the next one opens.
TEST_F(NoticePopupsTest, TheWelcomeScreenOpensByItselfOnceThenOnlyWhileShowAtStartIsTicked)
{
    const String key(UI::SimpleTutorialPopup::kShowAtStartSetting);
    // The pair hands back the popup with the answer of ShowAtStartIfWanted. The caller deletes the
    // popup before the next start, which leaves the stored setting as the only thing carried over.
    const auto start = [&] {
        auto* tutorial = new UI::SimpleTutorialPopup(&frame, rootView.get(), String("Simple Tutorial Popup"),
                                                     &Controller());
        const bool shown = tutorial->ShowAtStartIfWanted();
        return std::make_pair(tutorial, shown);
    };
    // A fresh store: shown once, unticked, and false stored.
    auto [first, shown] = start();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(Manager().IsPopupVisible(UI::SimpleTutorialPopup::kIndex));
    EXPECT_FALSE(first->GetShowAtStartCheckBox()->IsChecked());
    EXPECT_FALSE(Settings().GetBool(key, true));
    delete first;
    auto [second, shownAgain] = start();
    // The first start stored false under the key, so this one must stay closed although nobody
    // touched the box.
    EXPECT_FALSE(shownAgain);
    // Ticking stores at once, before any close.
    second->GetShowAtStartCheckBox()->SetChecked(true);
    EXPECT_TRUE(Settings().GetBool(key, false));
    second->GetShowAtStartCheckBox()->SetChecked(false);
    EXPECT_FALSE(Settings().GetBool(key, true));
    // The reset leads to a different state from a fresh store. A fresh store shows the screen once
    // with the box unticked and false stored; after the reset the screen shows with the box ticked
    // and true stored, so later starts would show it too.
    second->ResetShowAtStart();
    delete second;
    auto [third, shownAfterReset] = start();
    EXPECT_TRUE(shownAfterReset);
    EXPECT_TRUE(third->GetShowAtStartCheckBox()->IsChecked());
    EXPECT_TRUE(Settings().GetBool(key, false));

    ExpectLayoutRows(*third, {{"Show at Start Checkbox", "UI::PixmapCheckBox", 956, 97, 97, 17, {}},
                              {"Content Button",
                               "Pixmap Button",
                               55,
                               465,
                               272,
                               121,
                               {{"NormalImage", "UI/png/Skin/Buttons/download_btn_up.png"}}},
                              {"Skip Button",
                               "Pixmap Button",
                               886,
                               26,
                               168,
                               63,
                               {{"PressedImage", "UI/png/Skin/Buttons/skip_btn_down.png"}}}});
    third->GetContentButton()->Clicked();
    third->GetVideosButton()->Clicked();
    third->GetDocsButton()->Clicked();
    // The buttons map to resources as content 3, videos 2 and docs 0, in the order they were
    // clicked. The tutorial sends these to the root view itself, with no handler connected by the
    // test.
    EXPECT_EQ(Helps(), (std::vector<std::string> {"help 3", "help 2", "help 0"}));
}

// Skip has two ways to reach the presets: with a docked browser it opens the popup in slot 12, and
// with an undocked one it sets the browser's visible flag and leaves slot 12 closed. The tutorial
// closes in both cases.
TEST_F(NoticePopupsTest, SkipLeadsToThePresetBrowserDockedOrNot)
{
    StandIn(12); // the preset dialog
    auto* tutorial = new UI::SimpleTutorialPopup(&frame, rootView.get(), String("Simple Tutorial Popup"),
                                                 &Controller());
    Controller().SetPresetBrowserDocked(true);
    Manager().ShowPopup(UI::SimpleTutorialPopup::kIndex);
    tutorial->GetSkipButton()->Clicked();
    EXPECT_TRUE(Manager().IsPopupVisible(12));
    EXPECT_FALSE(Manager().IsPopupVisible(UI::SimpleTutorialPopup::kIndex));

    // The dialog is closed and the flag below cleared, so that each check after the second click
    // reports what that click did and not what the first one left behind.
    Manager().ClosePopup(12);
    Controller().SetPresetBrowserDocked(false);
    Controller().SetUndockedPresetBrowserVisible(false);
    Manager().ShowPopup(UI::SimpleTutorialPopup::kIndex);
    tutorial->GetSkipButton()->Clicked();
    EXPECT_TRUE(Controller().IsUndockedPresetBrowserVisible());
    EXPECT_FALSE(Manager().IsPopupVisible(12));
    EXPECT_FALSE(Manager().IsPopupVisible(UI::SimpleTutorialPopup::kIndex));
}

// Covers the two content notices together: their slots, the placing of sentence parts around
// links, the immediate storing of the box, and the reset of the reminder keys.
TEST_F(NoticePopupsTest, ContentNoticesStoreTheirBoxAtOnceKeepSentencesOnOneLineAndResetTheirKeys)
{
    auto* factory = new UI::FactoryContentPopup(&frame, rootView.get(), String("Factory Content Popup"), &Controller());
    auto* sounds = new UI::AdditionalSoundsPopup(&frame, rootView.get(), String("Additional Sounds Popup"),
                                                 &Controller());
    EXPECT_EQ(Manager().GetPopup(31), factory);
    EXPECT_EQ(Manager().GetPopup(32), sounds);

    // One row says that a window starts a given gap to the right of another on the same line. With
    // made-up numbers, if the earlier part ends at 100 and the gap is 6, the later one must start
    // at 106 with the same top.
    struct LineUp {
        UI::Window* notice;
        const char* window;
        const char* after;
        int gap;
    };
    // The rows for the download sentence form a chain: the link is placed from the start text and
    // the end text from the link. A change in the width of an early part therefore moves the later
    // ones.
    for (const LineUp& l : {LineUp {factory, "Download Hyperlink", "Download Start Text", 6},
                            LineUp {factory, "Download End Text", "Download Hyperlink", 1},
                            LineUp {factory, "View Text", "View Hyperlink", 6},
                            LineUp {factory, "Support End Text", "Support Hyperlink", 1},
                            LineUp {sounds, "Purchase Text", "Purchase Hyperlink", 7},
                            LineUp {sounds, "Support Hyperlink", "Support Start Text", 7}}) {
        SCOPED_TRACE(l.window);
        const UI::Rect before = l.notice->GetChild(String(l.after))->GetBounds();
        const UI::Rect bounds = l.notice->GetChild(String(l.window))->GetBounds();
        EXPECT_EQ(bounds.left, before.right + l.gap);
        EXPECT_EQ(bounds.top, before.top);
    }
    // The words keep the size of their text, whatever width the layout gave.
    auto* words = dynamic_cast<UI::Text*>(factory->GetChild(String("Download Start Text")));
    ASSERT_NE(words, nullptr);
    EXPECT_EQ(words->Width(), words->MeasureString(words->GetLabelText()));
    EXPECT_TRUE(factory->GetLogo()->IsVisible());

    factory->GetDontShowCheckBox()->SetChecked(true);
    EXPECT_TRUE(Settings().GetBool(String(UI::FactoryContentPopup::kDontShowSetting), false));
    factory->GetDontShowCheckBox()->SetChecked(false);
    EXPECT_FALSE(Settings().GetBool(String(UI::FactoryContentPopup::kDontShowSetting), true));

    // The reset writes every key, whether or not it was there.
    Settings().SetBool(String(UI::AdditionalSoundsPopup::kDontShowSetting), true);
    // A launch count of 9 and a ticked choice are stored first, so the reset has real values to
    // overwrite. The two last-shown keys are not set here, so the reset has to handle them too.
    Settings().SetUInt(String("AdditionalSoundsLaunchCount"), 9);
    sounds->ResetReminder();
    factory->ResetReminder();
    EXPECT_FALSE(Settings().GetBool(String(UI::AdditionalSoundsPopup::kDontShowSetting), true));
    EXPECT_FALSE(Settings().GetBool(String(UI::FactoryContentPopup::kDontShowSetting), true));
    // Reading with a fallback of 7 tells a stored 0 from a missing key, which would come back as
    // 7.
    for (const char* count :
         {"AdditionalSoundsLaunchCount", "AdditionalSoundsLastShownLaunchCount", "AdditionalSoundsLastShownTime"})
        EXPECT_EQ(Settings().GetUInt(String(count), 7u), 0u) << count;
}

// Builds all seven popups on one frame, then paints them one at a time and saves each picture
// under its file name.
TEST_F(NoticePopupsTest, EveryNoticeDrawsOnTheBuiltSkins)
{
    const std::pair<UI::Window*, const char*> popups[] = {
        {new UI::HelpPopup(&frame, rootView.get(), String("Help Popup"), &Controller()), "notice-help.png"},
        {new UI::VennicRTPopup(&frame, rootView.get(), String("Vennic RT Popup"), &Controller()),
         "notice-vennic-rt.png"},
        {new UI::SimpleTutorialPopup(&frame, rootView.get(), String("Simple Tutorial Popup"), &Controller()),
         "notice-tutorial.png"},
        {new UI::FactoryContentPopup(&frame, rootView.get(), String("Factory Content Popup"), &Controller()),
         "notice-factory-content.png"},
        {new UI::AdditionalSoundsPopup(&frame, rootView.get(), String("Additional Sounds Popup"), &Controller()),
         "notice-additional-sounds.png"},
        {new UI::MissingSamplesPopup(&frame, rootView.get(), String("Missing Samples Popup"), &Controller()),
         "notice-missing-samples.png"},
        {new UI::LiteMixerPopup(&frame, rootView.get(), String("Lite Mixer Popup"), &Controller()),
         "notice-lite-mixer.png"},
    };
    for (const auto& [popup, file] : popups) {
        // Each popup is shown only for its own painting and hidden again before the next, so one
        // notice is up at a time.
        popup->Show();
        popup->SetBounds(0, 0, popup->Width(), popup->Height()); // drawn alone, at the surface's origin
        const Painted painted(*popup);
        // Its background at least: no notice is left blank.
        EXPECT_NE(painted.At(popup->Width() / 2, popup->Height() / 2), 0xFF000000u) << file;
        painted.Save(file);
        popup->Hide();
    }
}

// Checks how strip numbers map to pools, the readouts, the tab order and the learn button. The
// strip called 2 works on Pool1 parameters and selector index 2 on pool 2, so a slip by one would
// show.
TEST_F(NoticePopupsTest, TheCompactMixerBindsEachStripToItsPoolAndMirrorsTheLearnMode)
{
    auto* mixer = new UI::LiteMixerPopup(&frame, rootView.get(), String("Lite Mixer Popup"), &Controller());
    EXPECT_EQ(Manager().GetPopup(28), mixer);
    // Names count pools from 1, parameters from 0.
    const auto knob = [&](const char* name) { return dynamic_cast<UI::VeskKnob*>(mixer->GetChild(String(name))); };
    EXPECT_EQ(std::string(knob("Pan 2 Knob")->GetKeyPath().CStr()), "dsp.Vesk Element.Pool1_Pan");
    EXPECT_EQ(std::string(knob("Gain 4 Knob")->GetKeyPath().CStr()), "dsp.Vesk Element.Pool3_Gain");
    Element().SetParamValue(1, String("Pool1_Pan"), DSP::ElementParamValue(0.0f));
    // The readout is brought up to date by hand after the parameter is set on the element, so the
    // text checked next belongs to the new value 0, shown as "C" for centre.
    knob("Pan 2 Knob")->UpdateReadout();
    EXPECT_EQ(Text(knob("Pan 2 Knob")->GetReadoutText()), "C");
    knob("Gain 2 Knob")->UpdateReadout();
    const std::string gain = Text(knob("Gain 2 Knob")->GetReadoutText());
    // Only the unit is compared, because the test sets no gain and so does not depend on the
    // number in front of it.
    EXPECT_EQ(gain.substr(gain.size() - 3), " dB");
    // The count is asserted before the selectors are indexed, so a wrong count ends the test here
    // and no element past the end is read.
    ASSERT_EQ(mixer->GetSampleSelectors().size(), 4u);
    EXPECT_EQ(mixer->GetSampleSelectors()[2]->GetCurrentPool(), 2u);
    // The learn button's style keeps its image's size; the layout places it.
    EXPECT_EQ(mixer->GetMIDICCModeButton()->GetBounds().left, 237);
    ExpectLayoutRows(*mixer, {{"Pool 3 Border", "UI::StretchableBitmap", 78, 216, 239, 66, {}},
                              {"Sample Selector 1", "UI::SampleSelector", 87, 88, 143, 20, {}}});

    // The tab order runs selector, pan, gain for each pool, then the close button; never the
    // learn button.
    std::vector<UI::Window*> order;
    mixer->GetTabOrder(order);
    // Four pools with three stops each and the close button make 13. The stops of the last pool
    // are at 9, 10 and 11, so "Gain 4 Knob" is expected at 3 * 3 + 2 = 11.
    ASSERT_EQ(order.size(), 13u);
    EXPECT_EQ(order[0], mixer->GetSampleSelectors()[0]);
    EXPECT_EQ(order[1], knob("Pan 1 Knob"));
    EXPECT_EQ(order[2], knob("Gain 1 Knob"));
    EXPECT_EQ(order[11], knob("Gain 4 Knob"));
    EXPECT_EQ(order[12], mixer->GetCloseButton());

    Controller().GetGlobalController()->SetMIDILearnEnabled(true);
    // The learn mode belongs to the global controller, and the test calls Refresh to bring the
    // button in line with it. Both directions are checked, which also leaves the mode switched off
    // at the end.
    mixer->Refresh();
    EXPECT_TRUE(mixer->GetMIDICCModeButton()->IsOn());
    Controller().GetGlobalController()->SetMIDILearnEnabled(false);
    mixer->Refresh();
    EXPECT_FALSE(mixer->GetMIDICCModeButton()->IsOn());
}

// Adds a recorder for message boxes and helpers to put pools into the missing-file state. The
// popup's repairs report through the platform's message box, so the tests read the recorded texts
// and no real box has to be answered.
class MissingSamplesTest : public NoticePopupsTest {
protected:
    void SetUp() override
    {
        NoticePopupsTest::SetUp();
        // The presenter sits in the platform factory's single instance and captures this fixture,
        // so it outlives the test unless TearDown removes it. Returning true tells the caller that
        // the box was presented.
        UI::Native::PlatformSupportFactory::Instance().SetMessageBoxPresenter(
            [this](const UI::Native::MessageBoxRequest& r) {
                std::string text;
                // Joins caption and text as "caption: text" and narrows the UTF-16 units for plain
                // comparison. Units below 0x80 are kept and any other becomes '?'.
                for (const char16_t* part : {r.caption.c_str(), u": ", r.text.c_str()})
                    for (const char16_t* c = part; *c != 0; ++c)
                        text += *c < 0x80 ? char(*c) : '?';
                boxes.push_back(text);
                return true;
            });
    }
    void TearDown() override
    {
        // The presenter is removed before the base tear-down, so a box raised while the fixture is
        // being taken apart cannot reach the captured pointer.
        UI::Native::PlatformSupportFactory::Instance().SetMessageBoxPresenter(nullptr);
        NoticePopupsTest::TearDown();
    }
    // A pool that names a file a preset could not find: its path, no clip, waiting.
    void NameMissingFile(uint32_t pool, const String& path)
    {
        // Path and waiting flag belong together: the path gives the row its text, and the flag
        // marks the pool as still waiting for the clip.
        Element().SetPoolFilePath(pool, std::make_shared<const String>(path));
        Element().SetPoolAwaitingClip(pool, true);
    }
    String Wav(const char* name) const
    {
        // Writes 4410 frames of a constant 0.25 at 44100 Hz, a tenth of a second, into the test's
        // folder and returns the path of the file.
        return SampleTest::WriteWav(folder, name, {std::vector<float>(4410, 0.25f)}, 44100);
    }
    // Forces full opacity onto the palette colour, because the text colours it is compared with
    // are opaque.
    uint32_t Palette(const char* name) const { return canvas.GetPaletteColor(String(name)).value() | 0xFF000000u; }

    std::vector<std::string> boxes;
};

// Sets up the three states a row can have: pool 0 empty, pool 1 loaded, pools 2 and 3 missing.
// Pool 3 also has a path of 322 characters, far too wide for its row.
TEST_F(MissingSamplesTest, EachRowShowsItsFileItsStateAndTheRepairsThatApply)
{
    const String loaded = Wav("loaded.wav");
    Controller().LoadPoolSampleFile(loaded, 1);
    const String gone = folder.Str("gone.wav");
    NameMissingFile(2, gone);
    const std::string longName = "/very/long/folder/" + std::string(300, 'x') + ".wav";
    NameMissingFile(3, String(longName.c_str()));
    // The popup is built after the pools are prepared and no Refresh follows, so the constructor
    // itself has to fill the rows.
    auto* popup = new UI::MissingSamplesPopup(&frame, rootView.get(), String("Missing Samples Popup"), &Controller());
    EXPECT_EQ(Manager().GetPopup(30), popup);

    struct Row {
        uint32_t pool;
        std::string text;
        uint32_t color;
        bool check, cross, reload, clear;
    };
    // The repairs follow from the state: an empty pool can only be given a file, a loaded one can
    // also be cleared, and a missing one can be reloaded as well. The mark and the colour change
    // with the same state.
    const Row rows[] = {
        {0, "<None>", Palette("TextColor"), false, false, false, false},
        {1, loaded.CStr(), Palette("VeskSampleLoadSuccessTextColor"), true, false, false, true},
        {2, gone.CStr(), Palette("VeskSampleLoadErrorTextColor"), false, true, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pool);
        UI::Text* text = popup->GetSampleText(row.pool);
        // A path too wide for the row is cut, and whole in the tool tip.
        const String tip = text->GetProperty<String>("ToolTip").ValueOr(String());
        // An empty tool tip means the path fitted and the row shows it whole. Otherwise the full
        // path is in the tip, so the check holds however long the test folder's path is.
        EXPECT_EQ(tip.IsEmpty() ? Text(text) : std::string(tip.CStr()), row.text);
        EXPECT_EQ(text->GetColor(), row.color);
        EXPECT_EQ(popup->GetCheckmark(row.pool)->IsVisible(), row.check);
        EXPECT_EQ(popup->GetRedCross(row.pool)->IsVisible(), row.cross);
        EXPECT_EQ(popup->GetReloadButton(row.pool)->IsEnabled(), row.reload);
        EXPECT_TRUE(popup->GetChangeButton(row.pool)->IsEnabled());
        EXPECT_EQ(popup->GetClearButton(row.pool)->IsEnabled(), row.clear);
    }
    // The sample text follows its label; a long path is cut with its whole in the tool tip, and the
    // mark follows the cut text.
    UI::Text* cut = popup->GetSampleText(3);
    const UI::Rect label = popup->GetChild(String("Pool 4 Label"))->GetBounds();
    EXPECT_EQ(cut->GetBounds().left, label.right + 5);
    // With made-up numbers, a popup 500 wide and a label ending at 100 give 500 - 1 - 100 - 38 =
    // 361. The text starts at 105 and so ends at 466, whatever the length of the path.
    EXPECT_EQ(cut->Width(), popup->Width() - 1 - label.right - 38);
    EXPECT_NE(Text(cut), longName);
    EXPECT_LE(cut->MeasureString(cut->GetLabelText()), cut->Width());
    EXPECT_EQ(std::string(cut->GetProperty<String>("ToolTip").ValueOr(String()).CStr()), longName);
    // The cross is placed 10 past the end of the measured words, not past the text window, which
    // may be wider than the cut path.
    EXPECT_EQ(popup->GetRedCross(3)->GetBounds().left,
              cut->GetBounds().left + cut->MeasureString(cut->GetLabelText()) + 10);
}

// Runs Reload twice on one pool, first with no file at the named path and then with one, and
// checks the message boxes, the clip and the controller's flag each time.
TEST_F(MissingSamplesTest, ReloadTellsAStillMissingFileLoadsOneBackInPlaceAndRestoresTheSelectionFlagEitherWay)
{
    const std::string path = folder.Std("back.wav");
    NameMissingFile(0, String(path.c_str()));
    auto* popup = new UI::MissingSamplesPopup(&frame, rootView.get(), String("Missing Samples Popup"), &Controller());
    // The flag is set to true beforehand, so a Reload that changed it and did not put it back
    // would be caught on either path.
    Controller().SetClearSelections(true);

    popup->Reload(0);
    EXPECT_EQ(boxes,
              (std::vector<std::string> {"Missing Sample: The sample is still missing. Please place the file here: '" +
                                         path + "' and try again."}));
    EXPECT_TRUE(Controller().IsClearSelections()) << "restored on the missing-file path too";

    // Written under the name the pool already holds, so the same call that failed above now finds
    // its file.
    Wav("back.wav");
    popup->Reload(0);
    EXPECT_EQ(boxes.size(), 1u) << "no box for a file that loads";
    EXPECT_NE(Element().GetPoolClip(0), nullptr);
    EXPECT_FALSE(Element().IsPoolAwaitingClip(0));
    EXPECT_TRUE(Controller().IsClearSelections());
    // Refresh brings the marks up to date with the pool's new state before they are checked.
    popup->Refresh();
    EXPECT_TRUE(popup->GetCheckmark(0)->IsVisible());
    EXPECT_FALSE(popup->GetRedCross(0)->IsVisible());
}

// Clear acts on two kinds of pool here. For a missing file only the name goes and the pool's
// settings stay; for a loaded pool the clip itself is removed.
TEST_F(MissingSamplesTest, ClearingAMissingFileForgetsOnlyItsNameAndALoadedPoolIsCleared)
{
    NameMissingFile(0, folder.Str("gone.wav"));
    const String gain("Pool0_Gain");
    Element().SetParamValue(1, gain, DSP::ElementParamValue(0.5f));
    // The gain is read back after it is set, so the later comparison uses the value as the element
    // stores it, and a reset to a default would differ from it.
    const DSP::ElementParamValue before = Element().GetParamValue(1, gain);
    Controller().LoadPoolSampleFile(Wav("kept.wav"), 1);
    auto* popup = new UI::MissingSamplesPopup(&frame, rootView.get(), String("Missing Samples Popup"), &Controller());

    popup->Clear(0);
    EXPECT_EQ(Element().GetPoolFilePath(0), nullptr);
    EXPECT_EQ(Element().GetParamValue(1, gain), before);
    popup->Clear(1);
    EXPECT_EQ(Element().GetPoolClip(1), nullptr);
    // Both rows must read "<None>" after the refresh, though one pool lost only a file name and
    // the other a loaded clip.
    popup->Refresh();
    for (uint32_t pool : {0u, 1u})
        EXPECT_EQ(Text(popup->GetSampleText(pool)), "<None>") << pool;
}

} // namespace
