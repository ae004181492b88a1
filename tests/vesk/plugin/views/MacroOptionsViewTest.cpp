#include "ViewFixture.h"

#include "vesk/controllers/MacroController.h"
#include "vesk/controllers/PresetController.h"
#include "vesk/controllers/VeskController.h"
#include "vesk/panels/MacroView.h"
#include "vesk/synth/element/VeskElement.h"
#include "vesk/views/OptionsView.h"
#include "vesk/widgets/CommandInvocationEditFunction.h"
#include "vesk/widgets/VeskKnob.h"
#include "vesk/widgets/VeskProperCheckBox.h"
#include "vesk/widgets/VeskProperComboBox.h"
#include "vesk/widgets/VeskProperPushButton.h"

#include "Canvas/UI/support/MouseEvents.h"
#include "kvbase/util/io/ConfigFile.h"
#include "kvbase/util/io/Path.h"
#include "kvbase/util/params/BoolParamConfigFile.h"
#include "kvbase/util/params/EnumParam.h"
#include "ui/controls/Text.h"
#include "ui/core/CommandManager.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

// Copies the text into a std::string, so that comparisons go by content and a failed check prints
// it readably.
std::string Str(const String& text)
{
    return text.CStr();
}

// Holds one canned answer for the text edit and the records of edits and context commands. Views
// made by the same test share them, so an entry does not tell which view it came from.
class MacroViewTest : public ViewTest::Fixture {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        UI::PrepareCanvas(canvas);
        canvas.GetCommandManager()
            .Register(UI::MacroView::kContextCommand, String(), true)
            .connect([this](const Command::CommandInvocation& invocation, bool& handled) {
                // Set before the cast, so an invocation of another type is also reported as
                // handled, though it leaves no record.
                handled = true;
                if (auto* macro = dynamic_cast<const Command::CommandInvocationMacro*>(&invocation)) {
                    contexts.push_back(Str(macro->keyPath));
                    // Key path and function are copied out of the invocation, which is only
                    // borrowed for the duration of the call; the test runs the function later.
                    renameFromMenu = macro->macroFunction;
                }
            });
    }
    // Can be called more than once in a test: a second view under another name works on the same
    // macro controller and element.
    UI::MacroView& Make(const char* name = "Macro View")
    {
        auto* made = new UI::MacroView(&frame, rootView.get(), name, Controller().GetMacroController().get());
        made->SetBounds(0, 0, 320, 220);
        // Takes the place of the text edit. Returning false means cancelled and leaves the text as
        // it was; true hands back the prepared answer.
        made->runTextEdit = [this](UI::Frame&, const UI::Point& at, String& text, int width) {
            // Recorded before the text is overwritten, so the entry holds what the edit was opened
            // with and not what was typed.
            edits.push_back({Str(text), at, width});
            // Asks whether an answer exists, not whether it has characters: an empty std::string
            // still counts as a confirmed edit.
            if (!answer)
                return false;
            text = String(answer->c_str());
            return true;
        };
        return *made;
    }
    std::string Label(const UI::MacroView& view, uint32_t i) const
    {
        return Str(view.GetKnob(i)->GetLabel()->GetLabelText());
    }

    struct Edit {
        std::string text;
        UI::Point at;
        int width;
    };
    std::vector<Edit> edits;
    // No value means the user cancels the edit.
    std::optional<std::string> answer;
    std::vector<std::string> contexts;
    // Stays empty until a macro context command arrives.
    std::function<void()> renameFromMenu;
};

TEST_F(MacroViewTest, TheLayoutPlacesEightMacroKnobsOnTheMacroParameters)
{
    UI::MacroView& v = Make();
    std::vector<LayoutRow> rows;
    for (int n = 1; n <= 8; ++n) {
        const std::string name = "Macro Knob " + std::to_string(n);
        // Four columns 70 pixels apart, in two rows. Knob 6 gives (6 - 1) % 4 = 1, so x = 36 + 70
        // = 106, and y = 141 because 6 is past the first four.
        LayoutRow row {name,
                       "Knob",
                       36 + 70 * ((n - 1) % 4),
                       n <= 4 ? 63 : 141,
                       27,
                       32,
                       {{"Decimal Places", "1"},
                        {"Keyboard Delta", "2000.000000"},
                        {"Knob Style", "Macro"},
                        {"ToolTip", "Controls one or more parameters when this macro is assigned as a modulator"},
                        {"Units", " %"}}};
        // Row 3 alone lists this property. The two prefix checks below show the difference between
        // having it and falling back to the knob's name.
        if (n == 3)
            row.properties.push_back({"UndoPrefix", ""});
        rows.push_back(row);
    }
    ExpectLayout(v, "Layout_MacroView", rows);
    // Macro 3 asks for undo steps without a prefix, the others under their names.
    EXPECT_EQ(Str(v.GetKnob(2)->GetUndoPrefix()), "");
    // GetKnob counts from zero and the names from one, so index 3 is Macro Knob 4.
    EXPECT_EQ(Str(v.GetKnob(3)->GetUndoPrefix()), "Macro Knob 4");
    for (uint32_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        UI::VeskKnob& knob = *v.GetKnob(i);
        EXPECT_EQ(Str(knob.GetKeyPath()), "dsp.Vesk Element.Macro_Knob_" + std::to_string(i + 1));
        // Compares pointers: the knob must be bound to the very parameter object that the frame
        // finds under its path, not to one with an equal value.
        EXPECT_EQ(knob.GetController(), frame.ValueForKeyPathAs<Controller::FloatParam>(knob.GetKeyPath()));
        EXPECT_EQ(knob.GetStyle(), UI::VeskKnob::Macro);
        EXPECT_EQ(Label(v, i), std::to_string(i + 1) + "- " + Str(Element().GetMacroName(i)));
        String anchor;
        UI::Point at;
        // An assertion that stops the test, since the anchor text means nothing when the call
        // fails.
        ASSERT_TRUE(knob.GetLabelAnchor(anchor, at));
        EXPECT_EQ(Str(anchor), "Macro " + std::to_string(i + 1));
    }
}

// Two views over one element: an edit in the first must reach the second through the element's
// signal, not through the view that was clicked.
TEST_F(MacroViewTest, RenamingStartsFromTheFullNameAndTheLabelsFollowOnlyTheElement)
{
    UI::MacroView& docked = Make();
    UI::MacroView& undocked = Make("Undocked Macro View");
    const std::string longName = "A rather long macro name that the label cuts";
    Element().SetMacroName(2, String(longName.c_str()));
    // Makes sure the label really is cut. Otherwise the loop could not tell a name taken from the
    // element from one recovered from the label.
    ASSERT_NE(Label(docked, 2), "3- " + longName); // elided to 70 pixels

    // The order matters. The first three rows must leave the name alone, because each following
    // row expects its edit to open with the long name; the row that renames comes last.
    const struct {
        const char* what;
        std::optional<std::string> typed;
        bool renamed;
    } cases[] = {{"cancelled", std::nullopt, false},
                 {"empty", std::string(), false},
                 {"unchanged", longName, false},
                 {"new", std::string("Filter"), true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        edits.clear();
        answer = c.typed;
        int renames = 0;
        // The connection ends with each pass, before the counter it refers to goes out of scope,
        // so a pass counts its own signals only.
        boost::signals2::scoped_connection counting = Element().GetMacroNameChangedSignal().connect(
            [&](uint32_t, String) { ++renames; });
        docked.GetKnob(2)->GetLabel()->OnDoubleClick(TestMouse::DoubleClick({1, 1}, UI::MouseFlag::kLeft));
        // One entry although two views exist: the double-click opens the edit of the clicked view
        // alone.
        ASSERT_EQ(edits.size(), 1u);
        EXPECT_EQ(edits[0].text, longName); // the full name, not the cut label
        EXPECT_EQ(edits[0].width, 80);
        // Confirming the same name or an empty one must not raise the signal, just like
        // cancelling.
        EXPECT_EQ(renames, c.renamed ? 1 : 0);
    }
    // The element's signal relabels both views.
    EXPECT_EQ(Str(Element().GetMacroName(2)), "Filter");
    EXPECT_EQ(Label(docked, 2), "3- Filter");
    EXPECT_EQ(Label(undocked, 2), "3- Filter");
    // Centred on the label, one pixel above its middle.
    const UI::Rect label = docked.GetKnob(2)->GetLabel()->GetFrameRect();
    // The list is cleared in each pass, so this is the edit of the last row. For a label 12 pixels
    // high the expected y is top + 6 - 1, five below its top.
    EXPECT_EQ(edits[0].at, (UI::Point {label.left + label.Width() / 2, label.top + label.Height() / 2 - 1}));

    // A rename asked for through the controller opens the same edit.
    edits.clear();
    // Both edits opened by the request are then cancelled, and neither changes a name.
    answer.reset();
    Controller().GetMacroController()->RenameRequested(5);
    EXPECT_EQ(edits.size(), 2u); // each view
}

TEST_F(MacroViewTest, ARightClickOnAKnobRaisesTheMacroContextWithItsRenameAndBetweenKnobsNothing)
{
    UI::MacroView& v = Make();
    // Frame coordinates, because the events below enter at the frame and have to find the knob by
    // position.
    const UI::Rect knob = v.GetKnob(3)->GetFrameRect();
    frame.DispatchMouseEvent(UI::MouseEvent(UI::MouseEventKind::RightDown, {knob.left + 5, knob.top + 5},
                                            UI::MouseModifiers::FromBits(UI::MouseFlag::kRight)));
    frame.DispatchMouseEvent(UI::MouseEvent(UI::MouseEventKind::RightUp, {knob.left + 5, knob.top + 5}));
    // Press and release together must raise the command exactly once.
    EXPECT_EQ(contexts, std::vector<std::string> {"dsp.Vesk Element.Macro_Knob_4"});
    // Calling an empty std::function would throw, so the test stops here if no macro command came.
    ASSERT_TRUE(renameFromMenu);
    // Needed only now: raising the menu opens no edit, running its rename function does.
    answer = "Wobble";
    renameFromMenu();
    EXPECT_EQ(Str(Element().GetMacroName(3)), "Wobble");

    // x = 90 lies between the first column (from 36, 27 wide) and the second (from 106), and y =
    // 20 is above the first row at 63. The false result shows the press was not taken.
    EXPECT_FALSE(v.OnRightMouseDown(TestMouse::RightDown({90, 20}, UI::MouseFlag::kRight)));
    EXPECT_EQ(contexts.size(), 1u);
}

// The root view's part the options page uses, writing down what it is asked.
struct Host : UI::OptionsViewHost {
    void SetToolTipsEnabled(bool enabled) override { log.push_back(enabled ? "tips on" : "tips off"); }
    // This query and the next return null and write nothing, so calls to them do not disturb the
    // log comparisons.
    UI::PoolView* GetPoolView(uint32_t) const override { return nullptr; }
    UI::AllView* GetAllView() const override { return nullptr; }
    void ApplyLayout() override { log.emplace_back("layout"); }
    void SetStretchOctaves(int octaves) override { log.push_back("octaves " + std::to_string(octaves)); }
    void RequestAudioHardwareSetup() override { log.emplace_back("audio setup"); }
    bool ResetTutorialAndReminders() override
    {
        // Logged even when the reset then reports failure, so a test can tell a request from a
        // success.
        log.emplace_back("reset reminders");
        return noticesBuilt;
    }
    bool noticesBuilt = true;
    std::vector<std::string> log;
};

// Records messages, questions and opened folders in order. Messages and questions share one list,
// which lets a test check that a question came before the result.
class OptionsViewTest : public ViewTest::Fixture {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        UI::PrepareCanvas(canvas);
        // The settings object outlives a single test, so values left by an earlier one are
        // overwritten before a page is built.
        updater().SetInt(String("UpdateInterval"), 0);
        updater().SetString(String("UpdaterPath"), String(""));
    }
    // Created on first use and shared by the tests of this program.
    static Util::ConfigFile& updater()
    {
        static Util::ConfigFile settings(String("SOFTWARE\\Tolvane\\Updater"));
        return settings;
    }
    // Each call builds another page and points view at the newest, so later uses of view mean the
    // last one made.
    UI::OptionsView& Make()
    {
        view = new UI::OptionsView(&frame, rootView.get(), "Options View", &host, &Controller());
        // A message is kept as "caption / text", while a question below is kept as its caption
        // with a question mark and without its text.
        view->showMessage = [this](const String& caption, const String& text) {
            messages.push_back(Str(caption) + " / " + Str(text));
        };
        view->askYesNo = [this](const String& caption, const String&) {
            messages.push_back(Str(caption) + "?");
            return yes;
        };
        view->openFolder = [this](const String& folder) {
            opened.push_back(Str(folder));
            return true;
        };
        return *view;
    }
    // Creates missing parents and accepts a folder that already exists, so it can also restore one
    // a test has removed.
    std::string Folder(const std::string& name)
    {
        const std::filesystem::path path = folder.Get() / name;
        std::filesystem::create_directories(path);
        return path.string();
    }
    Controller::EnumParam& Global(const char* name)
    {
        // Dereferenced without a check, so the name must be that of an enum parameter of this
        // element.
        return *frame.ValueForKeyPathAs<Controller::EnumParam>(String("dsp.Global Element.") + name);
    }

    Host host;
    UI::OptionsView* view = nullptr;
    std::vector<std::string> messages;
    std::vector<std::string> opened;
    bool yes = true;
};

TEST_F(OptionsViewTest, TheFocusOrderRunsByIdWithTheCloseButtonLastAndThePluginHidesTheStandaloneControls)
{
    UI::OptionsView& v = Make();
    std::vector<UI::Window*> order;
    v.GetTabOrder(order);
    std::vector<std::string> names;
    for (UI::Window* window : order)
        names.push_back(Str(window->GetName()));
    // Comparing whole vectors catches a wrong order as well as a missing or extra stop. Some
    // controls are not stops: other tests find "Reset Tutorial Button" and "Enable Analytics" by
    // name, yet neither is listed.
    EXPECT_EQ(names, (std::vector<std::string> {"Update Interval ComboBox",
                                                "Run Updater Button",
                                                "Audio Hardware Setup Button",
                                                "Reset Windows Button",
                                                "ToolTip CheckBox",
                                                "Show Time Ruler CheckBox",
                                                "Time Ruler Units ComboBox",
                                                "Show Freq Ruler CheckBox",
                                                "Freq Ruler Units ComboBox",
                                                "Spectrogram Type ComboBox",
                                                "Spectrogram FFT Size ComboBox",
                                                "Prompt for Unsaved Preset Changes CheckBox",
                                                "Tarsh+ Range ComboBox",
                                                "Tarsh+ Instances",
                                                "Tarsh+ High Quality CheckBox",
                                                "Reset Vennic RT Button",
                                                "Root Note Detection Mode",
                                                "Clear Selections CheckBox",
                                                "Host Tempo ScrubText",
                                                "Change Library Folder Button",
                                                "Library Browse Patches Button",
                                                "Library Browse Samples Button",
                                                "Library Reset Button",
                                                UI::VeskPopupWindow::kCloseButtonName}));
    // No plug-in instance here: the standalone program's controls show, the tempo clamped.
    for (const char* name : {"Audio Hardware Setup Button", "Host Tempo Label", "Host Tempo ScrubText"})
        EXPECT_TRUE(v.GetChild(String(name))->IsVisible()) << name;
    const UI::Rect label = v.GetChild(String("Host Tempo Label"))->GetBounds();
    // Measured from the label's right edge, so the check holds whatever width the label's text
    // takes.
    EXPECT_EQ(v.GetChild(String("Host Tempo ScrubText"))->GetBounds().left, label.right + 4);
    EXPECT_EQ(host.log, std::vector<std::string> {"tips on"});
    EXPECT_EQ(v.GetBounds(), (UI::Rect {10, 652, 30, 487}));
    EXPECT_EQ(v.GetBackgroundStyle(), UI::VeskPopupWindow::Options);
}

TEST_F(OptionsViewTest, AStoredIntervalOutsideTheListSelectsNothingAndAChoiceStoresIt)
{
    const struct {
        int stored;
        std::optional<unsigned> selected;
    } cases[] = {{2, 2u}, {7, std::nullopt}, {-1, std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        updater().SetInt(String("UpdateInterval"), c.stored);
        // A new page for each row, built after the value is stored, because the test is about what
        // the page selects when it opens.
        EXPECT_EQ(Make().GetUpdateInterval()->GetSelection(), c.selected);
    }
    // Works on the last page, built with -1 stored and therefore with nothing selected.
    view->GetUpdateInterval()->ChooseItem(3);
    EXPECT_EQ(UI::ReadUpdateInterval(), 3u);
    // Writing does not have to refuse 9; reading must turn it into the first choice, 0.
    UI::WriteUpdateInterval(9);
    EXPECT_EQ(UI::ReadUpdateInterval(), 0u);
    EXPECT_EQ(Str(UI::UpdateIntervalName(1)), "Daily");
    EXPECT_EQ(Str(UI::UpdateIntervalName(4)), "Error");
}

TEST_F(OptionsViewTest, TheUpdaterRunsOnlyFromAnAbsoluteExecutableNobodyElseMayWrite)
{
    const std::filesystem::path program = folder.Get() / "updater.sh";
    // The temporary stream closes the file at the end of the statement. A file still open for
    // writing could not be run on some systems.
    std::ofstream(program) << "#!/bin/sh\nexit 0\n";
    // Octal modes: 0644 has no execute bit, 0775 adds write for the group, 0757 write for others.
    // The command-line row fails because the whole string, argument included, is taken as one
    // path.
    const struct {
        const char* what;
        std::string path;
        mode_t mode;
        bool trusted;
    } cases[] = {{"nothing stored", "", 0755, false},
                 {"relative", "updater.sh", 0755, false},
                 {"not executable", program.string(), 0644, false},
                 {"group writable", program.string(), 0775, false},
                 {"others writable", program.string(), 0757, false},
                 {"a folder", folder.Get().string(), 0755, false},
                 {"a command line", program.string() + " -silent", 0755, false},
                 {"own executable", program.string(), 0755, true}};
    // The mode is set on updater.sh in each row, even where the path names something else. Using
    // chmod rather than creation modes keeps the umask out of the result.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ::chmod(program.c_str(), c.mode);
        EXPECT_EQ(UI::IsTrustedUpdaterProgram(String(c.path.c_str())), c.trusted);
        updater().SetString(String("UpdaterPath"), String(c.path.c_str()));
        // Takes no path, so the setting has to be stored first; starting must agree with the check
        // above for each row.
        EXPECT_EQ(UI::RunUpdater(true), c.trusted);
    }
    // "Check Now" without a stored path starts nothing and says nothing.
    updater().SetString(String("UpdaterPath"), String(""));
    Make();
    dynamic_cast<UI::VeskProperPushButton&>(*view->GetChild(String("Run Updater Button"))).Clicked();
    EXPECT_TRUE(messages.empty());
}

TEST_F(OptionsViewTest, ResettingVennicRTSetsOnlyWhatDiffersFromTheDefaults)
{
    UI::OptionsView& v = Make();
    // The controller's defaults: 4 instances, +/- 2 octaves, standard quality.
    ASSERT_EQ(v.GetInstances()->GetSelection(), std::optional<unsigned>(0));
    ASSERT_EQ(v.GetRange()->GetSelection(), std::optional<unsigned>(1));
    v.ResetVennicRT();
    EXPECT_TRUE(host.log.size() == 1u); // only the tips at construction

    v.GetRange()->ChooseItem(3);
    v.GetInstances()->ChooseItem(2);
    v.GetHighQuality()->SetChecked(true);
    // Box and controller are both set here, and both are checked after the reset.
    Controller().SetVennicRTHighQuality(true);
    EXPECT_EQ(Controller().GetVennicRTOctaves(), 4);
    EXPECT_EQ(Controller().GetVennicRTInstances(), 6u);
    // Drops what the choices above logged, so that only the reset's own requests are compared.
    host.log.clear();
    v.ResetVennicRT();
    EXPECT_EQ(host.log, std::vector<std::string> {"octaves 2"});
    EXPECT_EQ(Controller().GetVennicRTOctaves(), 2);
    EXPECT_EQ(Controller().GetVennicRTInstances(), 4u);
    EXPECT_FALSE(Controller().IsVennicRTHighQuality());
    EXPECT_FALSE(v.GetHighQuality()->IsChecked());
}

TEST_F(OptionsViewTest, TheTutorialResetTellsItsDoneOnlyWhenTheRootViewCouldReset)
{
    UI::OptionsView& v = Make();
    auto& reset = dynamic_cast<UI::VeskProperPushButton&>(*v.GetChild(String("Reset Tutorial Button")));
    host.log.clear();
    // With the host unable to reset, the request must still be made but no success message shown.
    host.noticesBuilt = false;
    reset.Clicked();
    EXPECT_EQ(host.log, std::vector<std::string> {"reset reminders"});
    EXPECT_TRUE(messages.empty());
    host.noticesBuilt = true;
    reset.Clicked();
    EXPECT_EQ(messages, std::vector<std::string> {
                            "Reset Tutorial & Reminders / Vesk's tutorial and reminder messages have been reset."});
}

TEST_F(OptionsViewTest, TheSpectrogramTypeEnablesTheFFTSizeOnlyWhenNotAuto)
{
    UI::OptionsView& v = Make();
    // The page is built once and 0 stands between two other types, so the size box has to be
    // switched off and on again by parameter changes alone.
    const struct {
        unsigned type;
        bool enabled;
    } cases[] = {{1, true}, {0, false}, {2, true}};
    for (const auto& c : cases) {
        Global("SpectrogramType").SetValue(c.type);
        EXPECT_EQ(v.GetFFTSize()->IsEnabled(), c.enabled) << c.type;
    }
}

TEST_F(OptionsViewTest, TheAnalyticsSwitchIsStoredInTheSettings)
{
    UI::OptionsView& v = Make();
    EXPECT_FALSE(v.GetAnalytics().GetValue());
    auto* box = static_cast<UI::VeskProperCheckBox*>(v.GetChild(String("Enable Analytics")));
    box->Toggle();
    // The fallback is false, so this passes only if the toggle really stored a value.
    EXPECT_TRUE(Controller().GetSettings()->GetBool(String("EnableAnalytics"), false));
}

TEST_F(OptionsViewTest, LibraryFoldersOpenOnlyWhenTheyExistAndTheResetSaysWhyItCannot)
{
    const std::shared_ptr<UI::PresetController> presets = Controller().GetPresetController();
    const std::string library = Folder("Library");
    // Set before the page is built, so the location text must be right from construction.
    presets->SetLibraryFolder(String(library.c_str()));
    UI::OptionsView& v = Make();
    EXPECT_EQ(Str(static_cast<UI::Text*>(v.GetChild(String("Library Location Text")))->GetLabelText()),
              Str(Util::Path::ToNativeFolder(String(library.c_str()))));

    // An existing folder goes to the opener; once gone each says so.
    Folder("Library/Samples");
    presets->SetLibraryFolder(String(library.c_str()));
    v.ShowSamplesFolder();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(std::filesystem::is_directory(opened[0]));
    EXPECT_NE(opened[0].find("Samples"), std::string::npos);
    // Removes Samples along with its parent, so both folder buttons now meet a missing folder.
    std::filesystem::remove_all(library);
    v.ShowPatchesFolder();
    v.ShowSamplesFolder();
    ASSERT_EQ(messages.size(), 2u);
    // rfind with position 0 looks at the very start only, which makes this a prefix test; the rest
    // of the message is left open.
    EXPECT_EQ(messages[0].rfind("Patch Folder Missing / The Vesk Library patch folder does not exist.", 0), 0u);
    EXPECT_EQ(messages[1].rfind("Samples Folder Missing / ", 0), 0u);
    // Still the one entry from before: a missing folder never reaches the opener.
    EXPECT_EQ(opened.size(), 1u);
    Folder("Library");

    // Only a path is composed here and nothing is created, unlike the next line, so this one
    // stands for a folder that has gone.
    const std::string moved = (folder.Get() / "Moved Away").string();
    const std::string original = Folder("Original");
    // The confirming row must stay last: it changes the library folder, while the rows before it
    // expect the first one to be still in place.
    const struct {
        const char* what;
        std::string stored;
        bool yes;
        std::vector<std::string> said;
        std::string library;
    } cases[] = {
        {"none stored",
         "",
         true,
         {"Original Vesk Library Folder Missing / The original Vesk Library folder cannot be found. Please run the "
          "Vesk "
          "content installer again."},
         library},
        {"moved",
         moved,
         true,
         {"Original Vesk Library Folder Missing / The original Vesk Library folder ('" +
          Str(Util::Path::ToNativeFolder(String(moved.c_str()))) +
          "') has been moved or erased. Please run the Vesk content installer again."},
         library},
        {"already current",
         library,
         true,
         {"Original Vesk Library Folder / The Vesk Library folder is already set to its original location."},
         library},
        {"declined", original, false, {"Confirm Reset?"}, library},
        {"confirmed",
         original,
         true,
         {"Confirm Reset?", "Vesk Library Folder Reset / The Vesk Library folder has been reset to its original "
                            "location. If you're missing patches or samples, you can run the Vesk content installer "
                            "again."},
         original},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Changed while the page is open, so the reset has to read the setting when it is called.
        Controller().GetSettings()->SetString(String("OriginalLibrary"), String(c.stored.c_str()));
        messages.clear();
        // Matters only in the rows that expect "Confirm Reset?"; the others must end before
        // asking.
        yes = c.yes;
        v.ResetLibraryLocation();
        EXPECT_EQ(messages, c.said);
        // Compares as paths rather than as text, so a different spelling of the same folder does
        // not fail the row.
        EXPECT_TRUE(Util::Path::IsSame(presets->GetLibraryFolder(), String(c.library.c_str())));
    }
    // The library-folder signal refreshes the page.
    EXPECT_EQ(Str(static_cast<UI::Text*>(v.GetChild(String("Library Location Text")))->GetLabelText()),
              Str(Util::Path::ToNativeFolder(String(original.c_str()))));
}

} // namespace
