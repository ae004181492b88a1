/*
 * Drives the global strip view through its buttons, labels, knobs and popups, and checks the
 * result in the controllers, the patch library on disk and the message boxes raised. The fixture
 * writes the library setting, runs the base set-up, saves three patches and routes message boxes
 * into a list, while the view itself is built only when a test calls Make(). That gap lets a test
 * prepare parameters or probe windows first. Tests then either call Clicked() on a control
 * directly or send mouse events through the frame, and read back what changed. Tear-down detaches
 * the fixture's own objects from the piano controller and the message box presenter before they
 * are destroyed.
 */
#include "vesk/views/GlobalView.h"

#include "vesk/controllers/GlobalController.h"
#include "vesk/controllers/PianoController.h"
#include "vesk/controllers/PresetController.h"
#include "vesk/display/StereoLevelMeterView.h"
#include "vesk/panels/PopupManager.h"
#include "vesk/panels/PresetDialog.h"
#include "vesk/panels/SavePreset.h"
#include "vesk/panels/VeskPresetControl.h"
#include "vesk/ui/UndoRequest.h"
#include "vesk/ui/VeskPalette.h"
#include "vesk/widgets/IconButtons.h"
#include "vesk/widgets/VeskKnob.h"
#include "vesk/widgets/VeskProperOnOffButton.h"
#include "vesk/widgets/VeskProperPushButton.h"
#include "vesk/widgets/VeskScrubText.h"

#include "kvbase/util/params/BoolParam.h"
#include "kvbase/util/params/EnumParam.h"
#include "kvbase/util/params/FloatParam.h"
#include "platform/window/HeadlessWindowSystem.h"
#include "ui/controls/Button.h"
#include "ui/controls/OnOffButton.h"
#include "ui/controls/PixmapButton.h"
#include "ui/controls/Text.h"
#include "ui/core/Canvas.h"
#include "ui/core/CommandManager.h"
#include "ui/core/PlatformSupportFactory.h"

#include "Canvas/UI/support/MouseEvents.h"
#include "ViewFixture.h"

#include <algorithm>
#include <any>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Modifier bits as the double-click test passes them; they are ORed with MouseFlag::kAlt to build
// one flags value, so 8 | 16 is Ctrl and Shift together.
constexpr unsigned kCtrl = 8, kShift = 16;

// Stands in for the keyboard view and counts how often it is told to clear. Starting a new patch
// is expected to clear it exactly once, so a test sets the count to 0 before each click and reads
// 0 or 1 afterwards.
struct CountingPiano : UI::PianoViewBase {
    void Refresh() override {}
    void ClearKeyboard() override { ++cleared; }
    int cleared = 0;
};

// The strip on the real element set with a library {Bass: Deep, Sub; Lead: Saw}, the editor's
// popup manager (popup 26 a plain window) and every message box written down and answered with
// `answer`. Without `library` no library can be found at all.
class GlobalViewTest : public ViewTest::Fixture {
protected:
    // The library settings are stored before the base SetUp so that they are in place when it
    // runs, and the patches are saved after Initialize. If an ASSERT fails in here GoogleTest
    // skips the test body but still calls TearDown, which therefore has to cope with members that
    // were not set yet.
    void SetUp() override
    {
        // Only the category folders are made by hand. The patches inside them are written further
        // down by the preset controller itself, so their files have the form it really saves.
        if (library) {
            fs::create_directories(folder.Get() / "Library" / "Patches" / "Bass");
            fs::create_directories(folder.Get() / "Library" / "Patches" / "Lead");
            store.SetString(String("Library"), String((folder.Get() / "Library").string().c_str()));
        } else {
            // The old value is copied into a string before setenv, because the pointer getenv
            // returned may no longer be valid once the environment changes.
            if (const char* home = std::getenv("HOME"))
                oldHome = home;
            ::setenv("HOME", (folder.Get() / "Home").c_str(), 1);
            ::setenv("XDG_DOCUMENTS_DIR", (folder.Get() / "NoDocuments").c_str(), 1);
            // None of Gone, Home and NoDocuments is created here, so neither the stored setting
            // nor a lookup through the home or documents folder can turn up a library.
            store.SetString(String("Library"), String((folder.Get() / "Gone").string().c_str()));
        }
        store.DeleteValue(String("SubPath"));
        ViewTest::Fixture::SetUp();
        canvas.SetPalette(std::make_unique<UI::VeskPalette>());
        // The factory folder is pointed at a path that is not created here, so patches installed
        // on the machine cannot add to the lists and shift the indices the tests rely on.
        Presets().SetFactoryLibraryFolder(String((folder.Get() / "NoFactory").string().c_str()));
        Presets().Initialize();
        if (library) {
            // Each patch is saved into the category selected just before it. The tests then
            // address them by category and position: (0, 0) is Deep, (0, 1) is Sub and (1, 0) is
            // Saw. Adding a patch or category here can move those positions.
            for (const auto& [category, name] : {std::pair {0u, "Deep"}, {0u, "Sub"}, {1u, "Saw"}}) {
                Presets().SelectCategory(category);
                Presets().RefreshPresetList({});
                ASSERT_TRUE(Presets().SaveAsNew(String(name)));
            }
        }
        Controller().SetPresetModified(false);
        // Shift, Ctrl and Alt all start released, so a plain click on Save is not taken for a
        // Shift-Save.
        for (uint32_t key : {Platform::Window::VK_SHIFT, Platform::Window::VK_CONTROL, Platform::Window::VK_MENU})
            windows->SetKeyState(key, false, false);
        // The lambda captures this fixture, so the presenter has to be taken out again in
        // TearDown. The caption and text are joined with a colon and a space, which is the form
        // the expected strings in the tests use.
        UI::Native::PlatformSupportFactory::Instance().SetMessageBoxPresenter(
            [this](const UI::Native::MessageBoxRequest& request) {
                boxes.push_back(Narrow(request.caption) + ": " + Narrow(request.text));
                icons.push_back(request.iconKind);
                return answer;
            });
        popups = std::make_unique<UI::PopupManager>(&Controller());
        vennicPopup = new UI::Window(&frame, rootView.get(), String("Vennic RT Popup"));
        vennicPopup->Hide();
        popups->RegisterPopup(26, vennicPopup);
        // The piano controller may be absent, hence the check here and again in TearDown.
        if (auto piano = Controller().GetPianoController())
            piano->SetView(&piano_);
    }
    void TearDown() override
    {
        // The controller was given the address of a fixture member, so it must let go of it before
        // the fixture is destroyed.
        if (auto piano = Controller().GetPianoController())
            piano->SetView(nullptr);
        UI::Native::PlatformSupportFactory::Instance().SetMessageBoxPresenter(nullptr);
        store.DeleteValue(String("Library"));
        ViewTest::Fixture::TearDown();
        // Released after the base tear-down, because the view was given a plain pointer to this
        // manager and that pointer has to stay good for as long as the base is still taking things
        // down.
        popups.reset();
        if (!library) {
            if (oldHome)
                ::setenv("HOME", oldHome->c_str(), 1);
            ::unsetenv("XDG_DOCUMENTS_DIR");
        }
    }

    // Builds the view on demand and then empties the message lists, so that boxes raised during
    // set-up or construction are not counted against a test. Whatever must exist before the view
    // does has to be done before this call.
    UI::GlobalView& Make()
    {
        view = new UI::GlobalView(&frame, rootView.get(), &Controller(), popups.get());
        boxes.clear();
        icons.clear();
        return *view;
    }
    UI::PresetController& Presets() { return *Controller().GetPresetController(); }
    // Cuts each UTF-16 unit down to one char, which gives the right text for ASCII only. The
    // messages compared in these tests are plain ASCII.
    static std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }
    static std::string Str(const String& text) { return text.CStr(); }
    // Reads the view pointer, so it may be called only after Make().
    bool SaveShown() const { return view->GetSaveDialog()->IsVisible(); }
    // Makes a listed patch current and leaves it unmodified. The category has to be selected and
    // its list refreshed first, as the preset index counts within that list. A failed ASSERT
    // returns from this helper alone: the test goes on, and the modified flag is not cleared.
    void Select(uint32_t category, uint32_t preset)
    {
        Presets().SelectCategory(category);
        Presets().RefreshPresetList({});
        ASSERT_TRUE(Presets().SelectByIndices(category, preset));
        Controller().SetPresetModified(false);
    }
    // Presses and releases the left button at a point given relative to the window. The point is
    // turned into frame coordinates and sent through the frame, so the click takes the route of a
    // real one and a disabled window can ignore it, unlike a direct call to Clicked().
    void Click(const UI::Window& window, int x = 2, int y = 2)
    {
        const UI::Point at {window.GetAbsolutePosition().x + x, window.GetAbsolutePosition().y + y};
        frame.DispatchMouseEvent(
            UI::MouseEvent(UI::MouseEventKind::LeftDown, at, UI::MouseModifiers::FromBits(UI::MouseFlag::kLeft)));
        frame.DispatchMouseEvent(UI::MouseEvent(UI::MouseEventKind::LeftUp, at));
    }

    // Read at the start of SetUp, so a derived fixture has to change it in its constructor.
    bool library = true;
    std::unique_ptr<UI::PopupManager> popups;
    UI::Window* vennicPopup = nullptr;
    CountingPiano piano_;
    UI::GlobalView* view = nullptr;
    std::vector<std::string> boxes;
    std::vector<int> icons;
    // The reply given to each message box, true meaning yes. It is read when the box appears, so a
    // test may change it between clicks.
    bool answer = false;
    std::optional<std::string> oldHome;
};

class GlobalViewNoLibraryTest : public GlobalViewTest {
protected:
    // GoogleTest constructs the fixture before it calls SetUp, which is why setting the flag here
    // is early enough.
    GlobalViewNoLibraryTest() { library = false; }
};

// Each row gives a child's name, its type, then x, y, width and height, then the properties the
// layout must have set. The meter's numbers fit together: two channels of 7 with a spacing of 1
// make 15, the width of both the meter and its background.
TEST_F(GlobalViewTest, TheLayoutPlacesTheStripInsideItsBackgroundAndOverridesTheCode)
{
    UI::GlobalView& v = Make();
    EXPECT_EQ(v.Width(), 652);
    EXPECT_EQ(v.Height(), 60);
    const std::string tip = "ToolTip";
    ExpectLayoutRows(
        v, {{"Voice Mode Label", "UI::Text", 8, 4, 72, 13, {}},
            {"Voice Mode Buttons 0 Button",
             TypeOf(v.GetCanvas()->GetWindowFactory(), *v.GetChild(String("Voice Mode Buttons 0 Button"))),
             6,
             18,
             33,
             14,
             {{tip, "Allows one voice at a time"}}},
            {"Num Voices Scrub",
             "UI::VeskScrubText",
             50,
             36,
             30,
             15,
             {{tip, "Sets the maximum number of voices that can be played at once"}}},
            {"Preset New Button", "Push Button", 178, 34, 52, 25, {{tip, "Clears all samples and parameter settings"}}},
            {"Random Preset Button", "Push Button", 355, 34, 52, 25, {{tip, "Loads a random patch"}}},
            {"Glide",
             "Knob",
             446,
             2,
             28,
             28,
             {{"Controller Key Path", "dsp.Vesk Element.Glide_Time"},
              {"Knob Style", "Small"},
              {"Scaling", "Log"},
              {"Units", " ms"},
              {tip, "Amount of glide time between any two notes"}}},
            {"Intensity",
             "Knob",
             494,
             2,
             28,
             28,
             {{"Controller Key Path", "dsp.Maximizer Element.Amount"},
              {"Knob Style", "Small"},
              {"Units", " %"},
              {tip, "Adds loudness to the output by reducing peaks and boosting overall level"}}},
            {"Gain Knob",
             "Knob",
             540,
             2,
             28,
             28,
             {{"Keyboard Delta", "250.000000"},
              {"Knob Style", "Small"},
              {"Label", "Output"},
              {"Readout X-Offset", "-1"},
              {tip, "Adjusts the output volume of Vesk 2"}}},
            {"Meter Background",
             "Bitmap",
             576,
             6,
             15,
             48,
             {{"Image", "UI/png/Skin/LevelMeter/output_meter_background.png"}}},
            {"Level Meter",
             "UI::StereoLevelMeterView",
             576,
             6,
             15,
             48,
             {{"Level Meter Channel Spacing", "1"},
              {"Level Meter Channel Width", "7"},
              {"Level Meter Light Height", "3"},
              {"Level Meter Number of Levels", "15"}}},
            {"Help Button", "Icon RadioButton", 626, 8, 19, 19, {{tip, "Show and hide help resources menu"}}}});
    // The code's gain settings stay where the layout says nothing.
    EXPECT_EQ(v.GetGainKnob()->GetScaleType(), 7);
    // The cast checks the type as well as the presence: a missing child or one of another class
    // both give null and stop the test before the offsets are read.
    auto* glide = dynamic_cast<UI::VeskKnob*>(v.GetChild(String("Glide")));
    ASSERT_NE(glide, nullptr);
    EXPECT_EQ(glide->labelOffsetX, -2);
    EXPECT_EQ(v.GetGainKnob()->labelOffsetX, -1);
}

// What the strip draws stays readable: every text fits its box, the knobs' faces fit theirs and
// their labels and readouts lie inside the strip, below the face and clear of one another, and
// the image buttons have images, the patch strip's two arrows alike.
TEST_F(GlobalViewTest, TheStripsTextsKnobsAndImagesAllShowInsideIt)
{
    UI::GlobalView& v = Make();
    // The values go in as left, right, top, bottom, and the last column and row are included. For
    // a strip of 652 by 60 the right edge is therefore 651 and the bottom 59.
    const UI::Rect strip {0, v.Width() - 1, 0, v.Height() - 1};
    const auto inside = [&](const UI::Rect& r) {
        return r.left >= strip.left && r.right <= strip.right && r.top >= strip.top && r.bottom <= strip.bottom;
    };
    // Edges count as part of both rectangles, so two boxes that share a single column or row
    // already meet. A box ending at column 10 is clear of one starting at 11, but not of one
    // starting at 10.
    const auto meets = [](const UI::Rect& a, const UI::Rect& b) {
        return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
    };
    // This label also does the measuring for the other texts below, so each width is the one its
    // text has in this label's font.
    auto* modeLabel = dynamic_cast<UI::Text*>(v.GetChild(String("Voice Mode Label")));
    ASSERT_NE(modeLabel, nullptr);
    // The widest readings: 32 voices.
    const struct {
        const char* name;
        const char* text;
    } texts[] = {{"Voice Mode Label", "Voice Mode"},
                 {"Voices Scrub Label", "Voices:"},
                 {"Voice Activity Label", "[32]"},
                 {"Undo Label", "Undo"},
                 {"Redo Label", "Redo"},
                 {"Num Voices Scrub", "32"},
                 {"Voice Mode Buttons 0 Button", "Mono"},
                 {"Voice Mode Buttons 1 Button", "Legato"},
                 {"Voice Mode Buttons 2 Button", "Poly"}};
    // Holds the boxes checked so far. Comparing each new box with these covers every pair once,
    // and no box is compared with itself.
    std::vector<UI::Rect> taken;
    for (const auto& t : texts) {
        SCOPED_TRACE(t.name);
        const UI::Window* window = v.GetChild(String(t.name));
        ASSERT_NE(window, nullptr);
        EXPECT_LE(modeLabel->MeasureString(String(t.text)), window->Width());
        EXPECT_TRUE(inside(window->GetBounds()));
        for (const UI::Rect& other : taken)
            EXPECT_FALSE(meets(window->GetBounds(), other));
        taken.push_back(window->GetBounds());
    }
    // The knobs' neighbours, then the texts of the knobs already looked at.
    std::vector<UI::Rect> knobTexts;
    for (const char* name : {"MIDI Panic Button", "MIDI CC Mode Button", "Meter Background"})
        knobTexts.push_back(v.GetChild(String(name))->GetBounds());
    for (const char* name : {"Glide", "Intensity", "Gain Knob"}) {
        SCOPED_TRACE(name);
        auto* knob = dynamic_cast<UI::VeskKnob*>(v.GetChild(String(name)));
        ASSERT_NE(knob, nullptr);
        EXPECT_EQ(knob->GetStyle(), UI::VeskKnob::Small);
        const UI::Rect box = knob->GetBounds();
        const auto [cx, cy] = knob->GetKnobCentre();
        // A face centred at cx reaches from 0 to twice cx, so this asks whether the whole face
        // fits the box. In a knob 28 wide the centre may lie at 14 at most.
        EXPECT_GE(float(box.Width()), 2 * cx);
        EXPECT_GE(float(box.Height()), 2 * cy);
        std::vector<UI::Rect> own;
        for (const UI::Text* text : {knob->GetLabel(), knob->GetReadoutText()}) {
            ASSERT_NE(text, nullptr);
            const UI::Rect r = text->GetBounds();
            EXPECT_TRUE(inside(r)) << text->GetLabelText().CStr();
            // The text must begin below the face, with one row of tolerance. For a box whose top
            // is 2 and a centre at 14 the limit is 2 + 28 - 1 = 29, which is the last row of the
            // face.
            EXPECT_GE(float(r.top), float(box.top) + 2 * cy - 1) << text->GetLabelText().CStr();
            // Not its own: a knob's readout touches its own label by design.
            for (const UI::Rect& other : knobTexts)
                EXPECT_FALSE(meets(r, other)) << text->GetLabelText().CStr();
            own.push_back(r);
        }
        // Added only after both texts were compared, so that the next knob is checked against them
        // while this knob's label and readout are not checked against each other.
        knobTexts.insert(knobTexts.end(), own.begin(), own.end());
    }
    for (const char* name : {"Undo Button", "Redo Button", "MIDI Panic Button"}) {
        auto* button = dynamic_cast<UI::PixmapButton*>(v.GetChild(String(name)));
        ASSERT_NE(button, nullptr) << name;
        const auto image = button->CurrentImage();
        ASSERT_TRUE(image && !image->IsEmpty()) << name;
        EXPECT_TRUE(inside(button->GetBounds())) << name;
    }
    auto* presets = v.GetChild(String("Preset Control"));
    ASSERT_NE(presets, nullptr);
    auto* previous = dynamic_cast<UI::PixmapButton*>(presets->GetChild(String("Preset Previous Button")));
    auto* next = dynamic_cast<UI::PixmapButton*>(presets->GetChild(String("Preset Next Button")));
    // The pointers are tested before their images are asked for, and the && stops at the first
    // null, so the comparisons below can use them freely.
    ASSERT_TRUE(previous && next && previous->CurrentImage() && next->CurrentImage());
    EXPECT_EQ(previous->CurrentImage()->Width(), next->CurrentImage()->Width());
    EXPECT_EQ(previous->CurrentImage()->Height(), next->CurrentImage()->Height());
    // The arrows' images end inside the strip's box, which ends above the push buttons.
    EXPECT_LE(next->GetBounds().top + next->CurrentImage()->Height(), presets->Height());
    EXPECT_TRUE(inside(presets->GetBounds()));
    EXPECT_LT(presets->GetBounds().bottom, v.GetChild(String("Preset New Button"))->GetBounds().top);
}

// The layout's meter plate, added after the meter, was drawn over it and hid the lit bars.
TEST_F(GlobalViewTest, TheMeterPlateLiesUnderTheMeter)
{
    UI::GlobalView& v = Make();
    const std::vector<UI::Window*>& children = v.GetChildren();
    const auto at = [&](const char* name) {
        return std::find(children.begin(), children.end(), v.GetChild(String(name))) - children.begin();
    };
    // Both children must exist for the comparison to mean anything. A missing meter would not be
    // found, its index would become the child count, and the plate's index would pass as the lower
    // one.
    ASSERT_NE(v.GetChild(String("Meter Background")), nullptr);
    ASSERT_NE(v.GetChild(String("Level Meter")), nullptr);
    EXPECT_LT(at("Meter Background"), at("Level Meter"));
}

// Comparing whole vectors makes the test fail on a missing window, an extra one or two in the
// wrong order, so a control added to the list has to be added here at its place.
TEST_F(GlobalViewTest, TheIdMapListsItsWindowsInAscendingIdOrder)
{
    UI::GlobalView& v = Make();
    std::vector<UI::Window*> windows;
    v.AppendIdentifiedWindows(windows);
    UI::VeskPresetControl& strip = *v.GetPresetControl();
    EXPECT_EQ(windows, (std::vector<UI::Window*> {
                           v.GetOptionsButton(), v.GetHelpButton(), v.GetPanicButton(), strip.GetPresetButton(),
                           strip.GetPreviousButton(), strip.GetNextButton(), v.GetSaveButton(), v.GetNewButton(),
                           v.GetUndoButton(), v.GetRedoButton(), v.GetVoicesScrub(), v.GetGainKnob()}));
}

// The readout is the smaller of the sounding voices and the voice count rounded to a whole number.
// With 20 sounding and a count of 7.5 the count rounds to 8 and the label reads [8]; with 3
// sounding and a count of 8 it reads [3].
TEST_F(GlobalViewTest, TheActivityReadoutIsTheSoundingVoicesCappedAtTheRoundedVoiceCount)
{
    UI::GlobalView& v = Make();
    const std::any found = frame.ResolveKeyPath(String("dsp.Vesk Element.Poly_Num_Voices"));
    // The any holds a FloatParam pointer. The pointer form of any_cast returns the address of that
    // stored pointer, so the extra dereference yields the parameter itself.
    Controller::FloatParam* count = *std::any_cast<Controller::FloatParam*>(&found);
    const struct {
        uint32_t sounding;
        float voices;
        const char* shown;
    } cases[] = {{20, 8.0f, "[8]"}, {3, 8.0f, "[3]"}, {20, 7.5f, "[8]"}, {0, 8.0f, "[0]"}, {8, 8.0f, "[8]"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        // All slots are cleared before the voices of this case are pushed, so that the 20 voices
        // of the first case are not still sounding in the second, which expects 3.
        PlayheadTable& table = Element().GetPlayheadDisplay();
        for (uint32_t voice = 0; voice < PlayheadTable::kVoiceCount; ++voice)
            table.ClearSlot(voice, 1);
        for (uint32_t voice = 0; voice < c.sounding; ++voice)
            table.Push(voice, 1, {0, 0, 100, true});
        table.Update(10);
        count->SetValue(c.voices);
        v.UpdateVoiceActivity();
        EXPECT_EQ(Str(v.GetVoiceActivityLabel()->GetLabelText()), c.shown);
    }
}

// All three modifiers are needed and both coordinates must be below 40: (39, 39) fires, while 40
// on either axis does not. Ctrl or Shift alone with Alt is not enough.
TEST_F(GlobalViewTest, TheHiddenCornerNeedsCtrlShiftAltInsideFortyPixels)
{
    UI::GlobalView& v = Make();
    int fired = 0;
    v.HiddenCornerSignal.connect([&] { ++fired; });
    const struct {
        unsigned flags;
        bool alt;
        UI::Point at;
        bool fires;
    } cases[] = {{kCtrl | kShift, true, {5, 5}, true},   {kCtrl | kShift, true, {39, 39}, true},
                 {kCtrl | kShift, false, {5, 5}, false}, {kCtrl | kShift, true, {40, 5}, false},
                 {kCtrl | kShift, true, {5, 40}, false}, {kCtrl, true, {5, 5}, false},
                 {kShift, true, {5, 5}, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.flags << " alt " << c.alt << " at " << c.at.x << "," << c.at.y);
        fired = 0;
        // The handler returns false in every case, including those where the signal fires, so
        // callers cannot tell from the result that the corner was hit.
        EXPECT_FALSE(v.OnDoubleClick(TestMouse::DoubleClick(c.at, c.flags | (c.alt ? UI::MouseFlag::kAlt : 0u))));
        EXPECT_EQ(fired, c.fires ? 1 : 0);
    }
}

// The question appears only when the patch is modified and prompting is on. Without a question the
// new patch starts at once, whatever the answer variable holds; with one, only yes starts it.
TEST_F(GlobalViewTest, NewAsksOnlyForAModifiedPatchWhilePromptingAndNoChangesNothing)
{
    UI::GlobalView& v = Make();
    const struct {
        bool modified;
        bool prompt;
        bool answer;
        bool asks;
        bool starts;
    } cases[] = {{false, true, false, false, true},
                 {true, false, false, false, true},
                 {true, true, false, true, false},
                 {true, true, true, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "modified " << c.modified << " prompt " << c.prompt << " yes " << c.answer);
        // Selected afresh for each case, since a case that starts a new patch leaves none
        // selected. Sub is then the patch that must still be current after a no.
        Select(0, 1);
        Controller().SetPresetModified(c.modified);
        Controller().SetPromptForUnsavedPresetChanges(c.prompt);
        answer = c.answer;
        boxes.clear();
        piano_.cleared = 0;
        v.GetNewButton()->Clicked();
        EXPECT_EQ(boxes, c.asks ? std::vector<std::string> {"Unsaved Changes: Are you sure you want to start a new "
                                                            "patch without saving your settings?"}
                                : std::vector<std::string> {});
        EXPECT_EQ(piano_.cleared, c.starts ? 1 : 0);
        // The selected index is empty once a new patch has started, so it must hold a value
        // exactly in the cases that do not start one.
        EXPECT_EQ(bool(Presets().GetSelectedPresetIndex()), !c.starts);
        EXPECT_EQ(Str(Presets().GetCurrentPatchEntry()), c.starts ? "" : "Sub");
    }
}

// The Save button works as a toggle: the first click shows the dialog and the second hides it.
// Other tests use the second click to put the dialog away.
TEST_F(GlobalViewTest, SaveOpensTheDialogAndClosesItWhenOpen)
{
    UI::GlobalView& v = Make();
    Select(0, 0);
    v.GetSaveButton()->Clicked();
    EXPECT_TRUE(SaveShown());
    v.GetSaveButton()->Clicked();
    EXPECT_FALSE(SaveShown());
    // The dialog's own cancel closes popup 25 too.
    v.GetSaveButton()->Clicked();
    v.GetSaveDialog()->Cancelled();
    EXPECT_FALSE(SaveShown());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(GlobalViewTest, ShiftSaveAndUpdateOverwriteOnlyAListedPatch)
{
    UI::GlobalView& v = Make();
    // An unsaved new patch: Shift-Save does nothing visible, Update asks where to save.
    Presets().NewPatch();
    Controller().SetPresetModified(true);
    // The click's keys, as the frame saw them with it.
    v.GetFrame()->DispatchKeyEvent(0, Platform::Window::VK_SHIFT, 0, UI::MouseFlag::kShift, false);
    v.GetSaveButton()->Clicked();
    EXPECT_FALSE(SaveShown());
    EXPECT_TRUE(boxes.empty());
    // Still being marked modified shows that Shift-Save did not count as a save of the unlisted
    // patch.
    EXPECT_TRUE(Controller().GetGlobalController()->IsPresetModified());
    // Shift is released before Update is clicked, so that Update is tested without it.
    v.GetFrame()->DispatchKeyEvent(1, Platform::Window::VK_SHIFT, 0, 0, false);
    v.GetUpdateButton()->Clicked();
    EXPECT_TRUE(SaveShown());
    // The dialog is open at this point, so this click closes it and the second half begins with it
    // hidden.
    v.GetSaveButton()->Clicked();
    ASSERT_FALSE(SaveShown());

    // A listed patch is written over in place and no longer marked modified.
    Select(1, 0);
    Controller().SetPresetModified(true);
    const fs::path bundle = folder.Get() / "Library" / "Patches" / "Lead" / "Saw.vesk";
    // Confirms that the patch file from set-up is there first, so the Update below really has an
    // existing patch to write over.
    ASSERT_TRUE(fs::exists(bundle));
    v.GetUpdateButton()->Clicked();
    EXPECT_FALSE(SaveShown());
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(Controller().GetGlobalController()->IsPresetModified());
    EXPECT_EQ(Str(Presets().GetCurrentPatchEntry()), "Saw");
}

// The text is the category, a dash and the patch, with a star in front once it is modified.
// Setting the flag alone must change the text, as the test asks for no refresh in between.
TEST_F(GlobalViewTest, TheStripShowsTheCurrentPatchAndItsModifiedMark)
{
    UI::GlobalView& v = Make();
    Select(0, 0);
    EXPECT_EQ(Str(v.GetPresetControl()->GetDisplayText()), "Bass - Deep");
    Controller().SetPresetModified(true);
    EXPECT_EQ(Str(v.GetPresetControl()->GetDisplayText()), "* Bass - Deep");
    // Deep is at position 0 of Bass, so the next patch is Sub. It is modified at this moment, and
    // moving on must still raise no box.
    v.GetPresetControl()->NextClicked();
    EXPECT_EQ(Str(Presets().GetCurrentPatchEntry()), "Sub");
    EXPECT_EQ(Str(Presets().GetCurrentPatchName()), "Sub");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(GlobalViewNoLibraryTest, WithoutALibraryNewSaveAndUpdateStopAtTheLibraryError)
{
    UI::GlobalView& v = Make();
    // Makes sure that the search really came up empty. Otherwise the buttons would do their normal
    // work and the checks below would fail for an unrelated reason.
    ASSERT_EQ(Str(Presets().GetLibraryFolder()), "");
    const std::string error = "Library Error: Please select a valid Vesk Library folder before attempting to save "
                              "a preset.";
    for (UI::VeskProperPushButton* button : {v.GetNewButton(), v.GetSaveButton(), v.GetUpdateButton()}) {
        SCOPED_TRACE(Str(button->GetName()));
        boxes.clear();
        icons.clear();
        piano_.cleared = 0;
        button->Clicked();
        // The comparison is with a list of exactly one entry, so a second box after the error
        // would fail too. The piano count of 0 below shows that New stopped before it started a
        // patch.
        EXPECT_EQ(boxes, std::vector<std::string> {error});
        EXPECT_EQ(icons, std::vector<int> {2});
        EXPECT_FALSE(SaveShown());
        EXPECT_EQ(piano_.cleared, 0);
    }
}

TEST_F(GlobalViewTest, VoicesOpensTheRealTimePopupOnlyWhileAPoolIsReady)
{
    UI::GlobalView& v = Make();
    UI::Text& label = *v.GetVoicesLabel();
    EXPECT_FALSE(label.IsEnabled());
    EXPECT_EQ(label.GetColor(), 0x99FFFFFFu);
    // Sent through the frame on purpose: it is the label's disabled state that has to keep this
    // click from opening the popup.
    Click(label);
    EXPECT_FALSE(vennicPopup->IsVisible());

    LoadPool(0);
    Element().SetEnumParamValue(1, 316, 1);
    ASSERT_GT(Element().CountReadyPools(), 0u);
    // The label's state is looked at only after this refresh; loading the pool and setting the
    // parameter come first so that the refresh finds a ready pool.
    Controller().GetGlobalController()->Refresh();
    EXPECT_TRUE(label.IsEnabled());
    EXPECT_EQ(label.GetColor(), 0xFFFF0000u);
    Click(label);
    EXPECT_TRUE(vennicPopup->IsVisible());
}

TEST_F(GlobalViewTest, CaptionRectanglesComeFromTheSizeAtCreation)
{
    // A button made the same way as the strip's, but outside the view, so no layout resizes it.
    // Its width and height are therefore the creation size that the expected rectangles are worked
    // out from.
    UI::VeskProperPushButton probe(&frame, rootView.get(), String("Probe"), String("New"));
    const int w = probe.Width(), h = probe.Height();
    UI::GlobalView& v = Make();
    for (UI::VeskProperPushButton* button :
         {v.GetNewButton(), v.GetSaveButton(), v.GetUpdateButton(), v.GetRandomButton()}) {
        SCOPED_TRACE(Str(button->GetName()));
        const UI::Rect r = v.GetCaptionRect(button);
        EXPECT_EQ((std::vector<int> {r.left, r.top, r.right, r.bottom}), (std::vector<int> {2, 1, w - 12, h - 8}));
    }
    // The layout resized them afterwards; the rectangles stay.
    ASSERT_NE(v.GetNewButton()->Width(), w);
}

// Two opacities are kept apart here: the subtree alpha, 150 while the button is disabled, and the
// label's own alpha, 0x99 or 153. The numbers are close, so mixing them up is easy to miss by eye.
TEST_F(GlobalViewTest, UndoAndRedoDimWithTheirButtons)
{
    UI::GlobalView& v = Make();
    EXPECT_FALSE(v.GetUndoButton()->IsEnabled());
    EXPECT_EQ(v.GetUndoLabel()->GetSubtreeAlpha(), 150);
    EXPECT_EQ(v.GetRedoLabel()->GetSubtreeAlpha(), 150);
    // The labels' own opacity is the readout colour's, their colour opaque.
    EXPECT_EQ(v.GetUndoLabel()->GetAlpha(), 0x99);
    EXPECT_EQ(v.GetUndoLabel()->GetColor(), 0xFFFFFFFFu);
    EXPECT_EQ(v.GetVoiceActivityLabel()->GetAlpha(), 0x99);
}

TEST_F(GlobalViewTest, TheToggleButtonsFollowTheirPopups)
{
    UI::GlobalView& v = Make();
    std::vector<UI::Window*> shown;
    for (int index : {0, 1}) {
        // These popups are registered after the view was built, so the view has to find them
        // through the manager by index when it needs them. The index is also the position in the
        // shown list.
        auto* popup = new UI::Window(&frame, rootView.get(), String("Popup %1").ArgUInt(unsigned(index)));
        popup->Hide();
        popups->RegisterPopup(index, popup);
        shown.push_back(popup);
    }
    const struct {
        UI::VeskIconRadioButton* button;
        int index;
    } toggles[] = {{v.GetOptionsButton(), 0}, {v.GetHelpButton(), 1}};
    for (const auto& t : toggles) {
        SCOPED_TRACE(t.index);
        EXPECT_FALSE(t.button->IsSelected());
        t.button->Clicked();
        EXPECT_TRUE(shown[size_t(t.index)]->IsVisible());
        EXPECT_TRUE(t.button->IsSelected());
        // Closed from elsewhere, the button follows.
        popups->ClosePopup(t.index);
        EXPECT_FALSE(t.button->IsSelected());
        // The popup is closed here, so the first click opens it and the second closes it again.
        t.button->Clicked();
        t.button->Clicked();
        EXPECT_FALSE(shown[size_t(t.index)]->IsVisible());
        EXPECT_FALSE(t.button->IsSelected());
    }

    // The docked patch browser: the strip's button toggles popup 12 and shows its state; the
    // browser's rectangle counts only while it is shown, both ends included.
    ASSERT_TRUE(Controller().IsPresetBrowserDocked());
    UI::PresetDialog& browser = *v.GetPatchBrowser();
    // A copy taken while the browser is hidden. The same rectangle is used after it is shown, so
    // the first check differs from the later one only in visibility.
    const UI::Rect b = browser.GetBounds();
    EXPECT_FALSE(v.PatchBrowserContains({b.left, b.top}));
    v.GetPresetControl()->PresetButtonClicked();
    EXPECT_TRUE(browser.IsVisible());
    EXPECT_TRUE(v.GetPresetControl()->GetPresetButton()->IsOn());
    EXPECT_EQ((std::vector<int> {b.left, b.top}), (std::vector<int> {144, 33}));
    EXPECT_TRUE(v.PatchBrowserContains({b.left, b.top}));
    EXPECT_TRUE(v.PatchBrowserContains({b.right, b.bottom}));
    EXPECT_FALSE(v.PatchBrowserContains({b.right + 1, b.bottom}));
    EXPECT_FALSE(v.PatchBrowserContains({b.left, b.top - 1}));
    v.GetPresetControl()->PresetButtonClicked();
    EXPECT_FALSE(browser.IsVisible());
    EXPECT_FALSE(v.GetPresetControl()->GetPresetButton()->IsOn());
}

TEST_F(GlobalViewTest, AVoiceModeClickAsksForOneUndoStepUnderItsLabel)
{
    UI::GlobalView& v = Make();
    std::vector<std::string> labels;
    // The scoped connection removes the handler when the test ends, which matters because the
    // lambda refers to local variables.
    boost::signals2::scoped_connection handler =
        canvas.GetCommandManager()
            .Register(String(UI::kAddToUndoStack), String("Adding to Undo Stack"), false)
            .connect([&](const Command::CommandInvocation& invocation, bool& handled) {
                const auto* undo = dynamic_cast<const ::UndoCommandInvocation*>(&invocation);
                EXPECT_EQ(invocation.sender, &v);
                // An invocation of another type is recorded as a question mark, so it shows up as
                // a wrong label in the comparison at the end instead of being lost.
                labels.push_back(undo ? Str(undo->label) : "?");
                handled = true;
            });
    const std::any found = frame.ResolveKeyPath(String("dsp.Vesk Element.Poly_Mode"));
    Controller::EnumParam* mode = *std::any_cast<Controller::EnumParam*>(&found);
    const uint32_t before = mode->GetValue();
    // Picks a mode other than the current one so that the click has something to change: from 0 it
    // goes to 2, from anything else to 0. The value is also the number in the button's name.
    const uint32_t target = before == 0 ? 2 : 0;
    auto* button = dynamic_cast<UI::Button*>(v.GetChild(String("Voice Mode Buttons %1 Button").ArgUInt(target)));
    ASSERT_NE(button, nullptr);
    Click(*button);
    EXPECT_EQ(mode->GetValue(), target);
    EXPECT_EQ(labels, std::vector<std::string> {"Voice Mode: " + Str(mode->GetValueName(target))});
}

TEST_F(GlobalViewTest, MIDIAssignModeFollowsItsParameterFromTheStart)
{
    const std::any found = frame.ResolveKeyPath(String("dsp.Vesk Element.MIDI_Learn_Enabled"));
    Controller::BoolParam* learn = *std::any_cast<Controller::BoolParam*>(&found);
    UI::GlobalController& global = *Controller().GetGlobalController();
    // Set while no strip listened: the strip brings the controller in step.
    learn->SetValue(true);
    // The parameter alone must not have moved the controller yet; otherwise the check after Make()
    // could not show that the view brought it in step.
    ASSERT_FALSE(global.IsMIDILearnEnabled());
    UI::GlobalView& v = Make();
    EXPECT_TRUE(global.IsMIDILearnEnabled());
    EXPECT_TRUE(v.GetMIDICCModeButton()->IsOn());
    learn->SetValue(false);
    EXPECT_FALSE(global.IsMIDILearnEnabled());
    EXPECT_FALSE(v.GetMIDICCModeButton()->IsOn());
}

// There is no value to compare at the end. The test passes when the refresh and the modified mark,
// both of which the view reacts to while it lives, run through without touching the deleted view.
TEST_F(GlobalViewTest, TheDestructorUnregistersFromTheGlobalController)
{
    Make();
    delete view;
    // The fixture's pointer would otherwise still hold the address of the deleted view.
    view = nullptr;
    // A refresh after the view is gone reaches nothing.
    Controller().GetGlobalController()->Refresh();
    Controller().SetPresetModified(true);
    SUCCEED();
}

} // namespace
