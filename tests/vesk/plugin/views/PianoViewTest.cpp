#include "vesk/panels/PianoRollKeyboard.h"

#include "vesk/controllers/SynthController.h"
#include "vesk/controllers/UndoCommandInvocation.h"
#include "vesk/controllers/UndoRedoController.h"
#include "vesk/panels/KeyMapView.h"
#include "vesk/panels/VeskPopupWindow.h"
#include "vesk/views/PianoView.h"
#include "vesk/widgets/IconButtons.h"
#include "vesk/widgets/VeskMIDIScrubText.h"
#include "vesk/widgets/VeskProperCheckBox.h"
#include "vesk/widgets/VeskProperOnOffButton.h"
#include "vesk/widgets/Wheel.h"

#include "vesk/display/MIDINoteScale.h"
#include "vesk/widgets/DrawerGaps.h"

#include "kvbase/util/params/FloatParam.h"
#include "ui/controls/ImageResource.h"
#include "ui/controls/MultiText.h"
#include "ui/controls/Text.h"
#include "ui/core/Cursor.h"
#include "ui/core/DIBits.h"
#include "ui/core/PlatformSupportFactory.h"

#include "Canvas/UI/support/MouseEvents.h"
#include "ViewFixture.h"

#include <any>
#include <memory>
#include <string>
#include <vector>

namespace {

// The keyboard as the piano view makes it: play mode, the strip's note scale, 756 x 67 at (5, 5)
// of a parent, every notification written down.
class KeyboardTest : public ViewTest::Fixture {
protected:
    UI::PianoRollKeyboard& Make(int mode = UI::PianoRollKeyboard::kPlay, int width = 756)
    {
        scale = std::make_unique<UI::MIDINoteScale>(String("MIDI Note Scale"), 440.0f, 0);
        scale->SetLimits({0.0f, 127.0f});
        scale->SetRange({21.0f, 109.0f});
        scale->SetWidth(width);
        parent = new UI::Window(&frame, rootView.get(), String("Strip"));
        parent->SetBounds(0, 0, 1900, 90);
        keyboard = new UI::PianoRollKeyboard(&frame, parent, String("PianoRollKeyboard"), nullptr, scale.get(), mode);
        keyboard->SetBounds(5, 5, width, 67);
        keyboard->NoteOnSignal.connect([this](checked_value<unsigned> n) { Log("on", n); });
        keyboard->NoteOffSignal.connect([this](checked_value<unsigned> n) { Log("off", n); });
        keyboard->LatchSignal.connect(
            [this](unsigned n, bool on) { events.push_back((on ? "latch " : "unlatch ") + std::to_string(n)); });
        return *keyboard;
    }
    void Log(const char* what, checked_value<unsigned> note)
    {
        events.push_back(std::string(what) + " " + (note ? std::to_string(*note) : "none"));
    }
    // The lower half of a key, below the black keys.
    UI::Point Low(unsigned note) const
    {
        for (const auto& key : keyboard->GetKeys())
            if (key.note == note)
                return {(key.left + key.right) / 2, key.bottom - 5};
        ADD_FAILURE() << "no key " << note;
        return {};
    }
    UI::Point Top(unsigned note) const
    {
        for (const auto& key : keyboard->GetKeys())
            if (key.note == note)
                return {(key.left + key.right) / 2, 2};
        ADD_FAILURE() << "no key " << note;
        return {};
    }
    void Click(unsigned note)
    {
        keyboard->OnMouseDown(TestMouse::Down(Low(note)));
        keyboard->OnMouseUp(TestMouse::Up(Low(note)));
    }
    static std::shared_ptr<UI::DIBits> Skin(const char* name)
    {
        return UI::GetImageResource(String("UI/png/Skin/Misc/Keyboard/") + name);
    }
    std::string MarkerText() const { return keyboard->GetMarkerText()->GetLabelText().CStr(); }

    std::unique_ptr<UI::MIDINoteScale> scale;
    UI::Window* parent = nullptr;
    UI::PianoRollKeyboard* keyboard = nullptr;
    std::vector<std::string> events;
};

using Strings = std::vector<std::string>;

TEST_F(KeyboardTest, TheProductLayoutShowsSixOctavesFromTwentyFourWithBlackKeysOnTheBoundaries)
{
    UI::PianoRollKeyboard& k = Make();
    const auto& keys = k.GetKeys();
    ASSERT_EQ(keys.size(), 72u);
    EXPECT_EQ(keys.front().note, 24u);
    EXPECT_EQ(keys.back().note, 95u);
    EXPECT_FALSE(k.ShowsWholeRange());
    int whites = 0;
    for (size_t i = 0; i < keys.size(); ++i) {
        const auto& key = keys[i];
        EXPECT_EQ(key.note, 24u + i);
        EXPECT_EQ(key.black, UI::PianoRollKeyboard::IsBlackNote(key.note));
        if (key.black) {
            // Centred on the boundary before the next white key.
            EXPECT_EQ(key.left, whites * 18 - 4) << key.note;
            EXPECT_EQ(key.right, whites * 18 + 4) << key.note;
            EXPECT_EQ(key.bottom, 39);
        } else {
            EXPECT_EQ(key.left, whites * 18) << key.note;
            EXPECT_EQ(key.right, whites * 18 + 17);
            EXPECT_EQ(key.bottom, 66);
            ++whites;
        }
    }
    EXPECT_EQ(whites, 42);

    // Less than one pixel per note down the scale: the smallest label size.
    const Painted painted(k);
    EXPECT_EQ(k.GetLabelSize(), 9);
    // White keys from y = 1 (the border covers the outer rows), black keys over them.
    const auto white = Skin("kbd_key_white.png"), black = Skin("kbd_key_black.png");
    EXPECT_EQ(painted.At(10, 50), white->Pixels()[49 * white->Stride() + 9] | 0xFF000000u);
    EXPECT_EQ(painted.At(18, 20), black->Pixels()[19 * black->Stride() + 4] | 0xFF000000u);
    painted.Save("keyboard-product.png");
}

TEST_F(KeyboardTest, TheLayoutFillsTheWidthFromTheStartNoteOrCentresTheWholeRange)
{
    struct Case {
        int width;
        int octavesUp; // OctaveUp presses before the check
        unsigned first, last;
        size_t count;
        bool whole;
        int firstLeft;
    };
    const Case cases[] = {
        // 75 white keys of 18 px fit into 1400: centred 25 px in, every note shown.
        {1400, 0, 0, 127, 128, true, 25},
        // One pixel past a whole key: a 43rd, cut white key and the black key after it.
        {757, 0, 24, 97, 74, false, 0},
        // From 120 up to 127: the layout walks down until the width is filled (from A, with the
        // G# before it).
        {756, 8, 56, 127, 72, false, -4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        Make(UI::PianoRollKeyboard::kPlay, c.width);
        for (int i = 0; i < c.octavesUp; ++i)
            keyboard->OctaveUp();
        const auto& keys = keyboard->GetKeys();
        ASSERT_FALSE(keys.empty());
        EXPECT_EQ(keys.front().note, c.first);
        EXPECT_EQ(keys.back().note, c.last);
        EXPECT_EQ(keys.size(), c.count);
        EXPECT_EQ(keyboard->ShowsWholeRange(), c.whole);
        EXPECT_EQ(keys.front().left, c.firstLeft);
        delete parent;
    }
}

TEST_F(KeyboardTest, OctaveStepsGoToTheNeighbouringCsAndStopAtTheEnds)
{
    UI::PianoRollKeyboard& k = Make();
    k.OctaveDown();
    EXPECT_EQ(k.GetStartNote(), 12u);
    k.OctaveDown();
    k.OctaveDown();
    EXPECT_EQ(k.GetStartNote(), 0u);
    EXPECT_EQ(k.GetKeys().front().note, 0u);
    k.OctaveUp();
    EXPECT_EQ(k.GetStartNote(), 12u);
    for (int i = 0; i < 10; ++i)
        k.OctaveUp();
    // 127 asked, the width filled from below: the first white key is the start note.
    EXPECT_EQ(k.GetStartNote(), 57u);
    EXPECT_EQ(k.GetKeys().back().note, 127u);
}

TEST_F(KeyboardTest, HitTestsPreferBlackKeysAndFallBackToTheEndsWithXOnly)
{
    UI::PianoRollKeyboard& k = Make();
    struct Case {
        UI::Point point;
        bool useY;
        int note; // -1 none
    };
    const Case cases[] = {
        {{16, 10}, true, 25},  // C#1 over the boundary of C1 and D1
        {{16, 50}, true, 24},  // below the black key
        {{14, 50}, true, 24},  //
        {{20, 50}, true, 26},  //
        {{16, 80}, true, -1},  // below the keys
        {{-50, 0}, false, 24}, // left of every key: the first
        {{900, 0}, false, 95}, // right of every key: the last
        {{16, 80}, false, 25}, // x only: the black key
    };
    for (const Case& c : cases) {
        const auto* key = k.HitTestKey(c.point, c.useY);
        EXPECT_EQ(key ? int(key->note) : -1, c.note) << c.point.x << "," << c.point.y << " " << c.useY;
    }
}

TEST_F(KeyboardTest, PlayModeSoundsFromPressToReleaseAndGlidesAcrossKeys)
{
    UI::PianoRollKeyboard& k = Make();
    k.OnMouseDown(TestMouse::Down(Low(60)));
    EXPECT_TRUE(k.IsHeldNote(60));
    EXPECT_EQ(frame.GetCaptureWindow(), &k);
    EXPECT_TRUE(k.IsKeyDown(60));
    k.OnMouseMove(TestMouse::Move(Low(60)));
    k.OnMouseMove(TestMouse::Move(Low(62)));
    k.OnMouseUp(TestMouse::Up(Low(62)));
    EXPECT_EQ(events, (Strings {"on 60", "on 62", "off 60", "unlatch 62", "off 62"}));
    EXPECT_FALSE(k.GetHeldNote());
    EXPECT_EQ(frame.GetCaptureWindow(), nullptr);

    // A press between keys (below them) sounds nothing; with the whole range shown the margins too.
    events.clear();
    k.OnMouseDown(TestMouse::Down({100, 70}));
    k.OnMouseUp(TestMouse::Up({100, 70}));
    EXPECT_TRUE(events.empty());
    delete parent;
    Make(UI::PianoRollKeyboard::kPlay, 1400);
    keyboard->OnMouseDown(TestMouse::Down({10, 50}));
    keyboard->OnMouseUp(TestMouse::Up({10, 50}));
    EXPECT_TRUE(events.empty());
}

TEST_F(KeyboardTest, LatchedKeysAreShownUntilClickedAgain)
{
    // Latch mode: each press flips the note.
    UI::PianoRollKeyboard& latch = Make(UI::PianoRollKeyboard::kLatch);
    Click(64);
    EXPECT_TRUE(latch.IsNoteShown(64));
    EXPECT_TRUE(latch.IsKeyDown(64));
    Click(64);
    EXPECT_FALSE(latch.IsNoteShown(64));
    EXPECT_EQ(events, (Strings {"on 64", "latch 64", "off 64", "unlatch 64"}));
    delete parent;

    // Play mode on a shown note: drawn up while held; the release unlatches and ends it.
    events.clear();
    UI::PianoRollKeyboard& play = Make();
    play.SetNoteShown(64, true);
    play.OnMouseDown(TestMouse::Down(Low(64)));
    EXPECT_FALSE(play.IsKeyDown(64));
    play.OnMouseUp(TestMouse::Up(Low(64)));
    EXPECT_FALSE(play.IsNoteShown(64));
    EXPECT_EQ(events, (Strings {"on 64", "off 64", "unlatch 64", "off 64"}));
    delete parent;

    // Toggle mode: a latching release leaves the note sounding and sends no note-on; an
    // unlatching one ends it.
    events.clear();
    UI::PianoRollKeyboard& toggle = Make(UI::PianoRollKeyboard::kToggle);
    Click(64);
    EXPECT_TRUE(toggle.IsNoteShown(64));
    Click(64);
    EXPECT_FALSE(toggle.IsNoteShown(64));
    EXPECT_EQ(events, (Strings {"on 64", "latch 64", "on 64", "unlatch 64", "off 64"}));
    delete parent;

    // Forward mode and unknown modes take no press without a companion display.
    for (int mode : {0, 3}) {
        events.clear();
        UI::PianoRollKeyboard& other = Make(mode);
        EXPECT_FALSE(other.OnMouseDown(TestMouse::Down(Low(64))));
        EXPECT_TRUE(events.empty());
        delete parent;
    }
}

TEST_F(KeyboardTest, AHeldKeyEndsItsNoteWhenTheKeyboardStopsHearingTheMouse)
{
    struct Case {
        const char* name;
        std::function<void()> interrupt;
        Strings expected = {"on 60", "off 60"};
    };
    const Case cases[] = {
        {"hidden", [this] { keyboard->Hide(); }},
        {"destroyed", [this] { delete keyboard; }},
        // The frame releases the old holder as the mouse would.
        {"capture taken", [this] { frame.SetCaptureWindow(parent); }, {"on 60", "unlatch 60", "off 60"}},
        {"capture dropped",
         [this] {
             frame.ReleaseCapture();
             keyboard->OnMouseMove(TestMouse::Move(Low(62)));
         }},
        {"released elsewhere",
         [this] {
             frame.ReleaseCapture();
             keyboard->OnMouseUp(TestMouse::Up(Low(60)));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        Make();
        keyboard->OnMouseDown(TestMouse::Down(Low(60)));
        c.interrupt();
        EXPECT_EQ(events, c.expected);
        if (std::string(c.name) != "destroyed") {
            EXPECT_FALSE(keyboard->GetHeldNote());
        }
        frame.ReleaseCapture();
        delete parent;
    }
}

TEST_F(KeyboardTest, DownKeysOutsideThePlayableRangeUseTheInvalidImages)
{
    UI::PianoRollKeyboard& k = Make();
    k.SetRootNote(24u);
    k.SetPlayableRange(3);
    // Signed before clamping: 24 - 36 is below note 0, not a wrapped huge number.
    EXPECT_EQ(k.GetPlayableLow(), 0);
    EXPECT_EQ(k.GetPlayableHigh(), 60);
    k.SetRangeCheck(true);
    const auto key = [&](unsigned note) {
        for (const auto& each : k.GetKeys())
            if (each.note == note)
                return each;
        return UI::PianoRollKeyboard::Key {};
    };
    for (unsigned note : {24u, 60u, 61u, 62u})
        k.SetNoteShown(note, true);
    EXPECT_EQ(k.KeyImage(key(24)), Skin("kbd_key_white_pressed.png"));
    EXPECT_EQ(k.KeyImage(key(60)), Skin("kbd_key_white_pressed.png"));
    EXPECT_EQ(k.KeyImage(key(61)), Skin("kbd_key_black_invalid.png"));
    EXPECT_EQ(k.KeyImage(key(62)), Skin("kbd_key_white_invalid.png"));
    EXPECT_EQ(k.KeyImage(key(63)), Skin("kbd_key_black.png"));
    // An invalid key still sounds.
    k.SetNoteShown(61, false);
    k.OnMouseDown(TestMouse::Down(Top(61)));
    EXPECT_EQ(k.KeyImage(key(61)), Skin("kbd_key_black_invalid.png"));
    k.OnMouseUp(TestMouse::Up(Top(61)));
    EXPECT_EQ(events.front(), "on 61");
    k.SetRangeCheck(false);
    EXPECT_EQ(k.KeyImage(key(62)), Skin("kbd_key_white_pressed.png"));

    k.SetRootNote(120u);
    k.SetPlayableRange(3);
    EXPECT_EQ(k.GetPlayableLow(), 84);
    EXPECT_EQ(k.GetPlayableHigh(), 127);
    // Without a root note the range stays.
    k.SetRootNote({});
    k.SetPlayableRange(1);
    EXPECT_EQ(k.GetPlayableLow(), 84);
}

TEST_F(KeyboardTest, TheRootMarkerSitsOnTheRootKeyOrPointsOutOfView)
{
    UI::PianoRollKeyboard& k = Make();
    EXPECT_EQ(k.GetMarkerState(), UI::PianoRollKeyboard::kNoRoot);
    EXPECT_FALSE(k.GetMarker()->IsVisible());

    k.SetRootNote(60u);
    EXPECT_EQ(k.GetMarkerState(), UI::PianoRollKeyboard::kMarkerOnKey);
    EXPECT_TRUE(k.GetMarker()->IsVisible());
    EXPECT_EQ(MarkerText(), "C4");
    // Key 60 spans 378..395: centre 387, at keyboard x 5, plus the 3 px offset, less half the marker.
    EXPECT_EQ(k.GetMarker()->GetBounds().left, 5 + 387 + 3 - k.GetMarker()->Width() / 2);
    EXPECT_EQ(k.GetMarker()->GetBounds().top, 5 + 10);

    // The last key never carries the marker, and counts as shown: no scroll.
    k.SetRootNote(95u);
    EXPECT_EQ(k.GetMarkerState(), UI::PianoRollKeyboard::kRootAbove);
    EXPECT_FALSE(k.GetMarker()->IsVisible());
    EXPECT_EQ(k.GetStartNote(), 24u);

    // Above the keys: scrolled up by whole octaves until shown.
    k.SetRootNote(100u);
    EXPECT_EQ(k.GetStartNote(), 36u);
    EXPECT_EQ(k.GetMarkerState(), UI::PianoRollKeyboard::kMarkerOnKey);
    EXPECT_EQ(MarkerText(), "E7");
    // Below: scrolled down.
    k.SetRootNote(5u);
    EXPECT_EQ(k.GetStartNote(), 0u);
    EXPECT_EQ(MarkerText(), "F-1");

    // A root below the shown keys after scrolling away: the down mark at (1, 10).
    for (int i = 0; i < 3; ++i)
        k.OctaveUp();
    EXPECT_EQ(k.GetMarkerState(), UI::PianoRollKeyboard::kRootBelow);
    const auto down = UI::GetImageResource(String("UI/png/Skin/Misc/root_note_down_octave.png"));
    const Painted painted(k);
    EXPECT_EQ(painted.At(1 + down->Width() / 2, 10 + down->Height() / 2),
              down->Pixels()[(down->Height() / 2) * down->Stride() + down->Width() / 2] | 0xFF000000u);
}

TEST_F(KeyboardTest, TheRootFollowsOnlyTheLastBoundParameter)
{
    UI::PianoRollKeyboard& k = Make();
    const auto resolve = [&](const char* path) {
        const std::any found = frame.ResolveKeyPath(String(path));
        Controller::FloatParam* const* param = std::any_cast<Controller::FloatParam*>(&found);
        return param ? *param : nullptr;
    };
    Controller::FloatParam* pool0 = resolve("dsp.Vesk Element.Pool0_Root_MIDI");
    Controller::FloatParam* pool1 = resolve("dsp.Vesk Element.Pool1_Root_MIDI");
    ASSERT_TRUE(pool0 && pool1);
    k.BindRootNoteParameter(String("dsp.Vesk Element.Pool0_Root_MIDI"));
    EXPECT_EQ(k.GetRootNoteParameter(), pool0);
    pool0->SetValue(62.7f);
    EXPECT_EQ(k.GetRootNote(), checked_value<unsigned>(62u));

    k.BindRootNoteParameter(String("dsp.Vesk Element.Pool1_Root_MIDI"));
    pool0->SetValue(70.0f);
    EXPECT_EQ(k.GetRootNote(), checked_value<unsigned>(62u));
    pool1->SetValue(50.0f);
    EXPECT_EQ(k.GetRootNote(), checked_value<unsigned>(50u));

    // A new root is announced on the bound parameter; the same root again announces nothing.
    std::vector<float> heard;
    const boost::signals2::scoped_connection listen = pool1->valueChanged.connect(
        [&](const float& v) { heard.push_back(v); });
    k.SetRootNote(55u);
    k.SetRootNote(55u);
    EXPECT_EQ(heard, (std::vector<float> {55.0f}));

    // A path that finds no parameter leaves the private one.
    k.BindRootNoteParameter(String("dsp.Vesk Element.Nothing"));
    EXPECT_EQ(k.GetRootNoteParameter(), nullptr);
    pool1->SetValue(40.0f);
    EXPECT_EQ(k.GetRootNote(), checked_value<unsigned>(55u));
}

TEST_F(KeyboardTest, DraggingTheMarkerJumpsKeyToKeyAndEveryReleaseAsksForOneUndoStep)
{
    UI::PianoRollKeyboard& k = Make();
    Controller::FloatParam* root = Element().GetFloatController(String("Pool0_Root_MIDI"));
    k.BindRootNoteParameter(String("dsp.Vesk Element.Pool0_Root_MIDI"));
    root->SetValue(60.0f);
    std::vector<std::string> labels;
    k.UndoLabelSignal.connect([&](const String& label) { labels.push_back(label.CStr()); });
    UI::DraggableBitmap& marker = *k.GetMarker();

    // Released where it was pressed: still one step.
    marker.Released(UI::Point {2, 2}, 0);
    EXPECT_EQ(labels, (Strings {"Piano Roll Root Note: 60.000000"}));

    // Onto the D4 key (396..413 in keyboard coordinates), clear of the black keys on either side.
    const auto toKeyboardX = [&](int x) { return UI::Point {x + 5 - marker.GetBounds().left, 2}; };
    marker.Moved(toKeyboardX(405), 0);
    EXPECT_EQ(root->GetValue(), 62.0f);
    EXPECT_EQ(k.GetRootNote(), checked_value<unsigned>(62u));
    EXPECT_EQ(MarkerText(), "D4");
    // Beyond the right end: the last key, which never takes the marker.
    marker.Moved(toKeyboardX(5000), 0);
    EXPECT_EQ(root->GetValue(), 62.0f);
    marker.Released(UI::Point {2, 2}, 0);
    EXPECT_EQ(labels.back(), "Piano Roll Root Note: 62.000000");
    EXPECT_EQ(labels.size(), 2u);

    // Each release reaches the root view's undo handler as one step.
    const boost::signals2::scoped_connection handler = UI::RegisterAddToUndoStack(canvas.GetCommandManager(),
                                                                                  &Controller());
    const size_t before = Controller().GetUndoRedoController()->GetHistory().size();
    marker.Released(UI::Point {2, 2}, 0);
    EXPECT_EQ(Controller().GetUndoRedoController()->GetHistory().size(), before + 1);
}

// A note display beside the keyboard: what the keyboard forwards and highlights.
struct FakeDisplay : UI::PianoRollNoteDisplay {
    void ForwardMouseDown(const UI::Point& p, unsigned) override { log.push_back("down " + std::to_string(p.x)); }
    void ForwardMouseUp(const UI::Point& p, unsigned) override { log.push_back("up " + std::to_string(p.x)); }
    void ForwardMouseMove(const UI::Point& p, unsigned) override { log.push_back("move " + std::to_string(p.x)); }
    bool WheelZoom(const UI::Point&, int delta, unsigned) override
    {
        log.push_back("wheel " + std::to_string(delta));
        return true;
    }
    void HighlightNote(unsigned note) override { log.push_back("highlight " + std::to_string(note)); }
    void ClearHighlight() override { log.push_back("clear"); }
    void SetZoomFloor(float pixels, bool enabled) override
    {
        log.push_back("floor " + std::to_string(int(pixels)) + (enabled ? " on" : " off"));
    }
    std::vector<std::string> log;
};

TEST_F(KeyboardTest, ACompanionDisplayGetsTheForwardedMouseAndTheHighlightedNote)
{
    Make();
    for (int mode : {UI::PianoRollKeyboard::kForward, UI::PianoRollKeyboard::kPlay}) {
        FakeDisplay display;
        auto* k = new UI::PianoRollKeyboard(&frame, parent, String("With Display"), &display, scale.get(), mode);
        k->SetBounds(5, 5, 756, 67);
        k->OnMouseDown(TestMouse::Down(Low(60)));
        k->OnMouseMove(TestMouse::Move(Low(62)));
        k->OnMouseUp(TestMouse::Up(Low(62)));
        EXPECT_TRUE(k->OnMouseWheel(TestMouse::Wheel({10, 10}, 120)));
        if (mode == UI::PianoRollKeyboard::kForward)
            EXPECT_EQ(display.log, (Strings {"floor 6 on", "down 386", "move 404", "up 404", "wheel 120"}));
        else
            EXPECT_EQ(display.log, (Strings {"floor 6 on", "highlight 60", "highlight 62", "clear", "wheel 120"}));
        delete k;
    }
    // Without one the wheel is not taken.
    EXPECT_FALSE(keyboard->OnMouseWheel(TestMouse::Wheel({10, 10}, 120)));
}

// The key map over the real element set: the pools' ranges through their synth controllers.
class KeyMapTest : public ViewTest::Fixture {
protected:
    UI::KeyMapView& Make()
    {
        view = new UI::KeyMapView(&frame, rootView.get(), String("Key Map View"), &Controller());
        return *view;
    }
    UI::SynthController& Synth(unsigned pool) { return *Controller().GetSynthController(pool, true); }
    void SetKeys(unsigned pool, unsigned low, unsigned high)
    {
        Synth(pool).SetLowKey(0);
        Synth(pool).SetHighKey(high);
        Synth(pool).SetLowKey(low);
        view->Refresh();
    }
    std::pair<int, int> Keys(unsigned pool) { return {Synth(pool).GetLowKey(), Synth(pool).GetHighKey()}; }
    size_t History() { return Controller().GetUndoRedoController()->GetHistory().size(); }
    // A press at x on the row's bar, a move by dx and the release.
    void Drag(unsigned row, int x, int dx)
    {
        const int y = view->RangeRect(row).top + 2;
        view->OnMouseDown(TestMouse::Down({x, y}));
        view->OnMouseMove(TestMouse::Move({x + dx, y}));
        view->OnMouseUp(TestMouse::Up({x + dx, y}));
    }
    UI::KeyMapView* view = nullptr;
};

TEST_F(KeyMapTest, RowsBarsAndControlsSitWhereTheKeysAre)
{
    UI::KeyMapView& v = Make();
    EXPECT_EQ(v.Width(), 935);
    EXPECT_EQ(v.Height(), 144);
    SetKeys(0, 36, 59);
    const UI::Rect bar = v.RangeRect(0);
    EXPECT_EQ((std::vector<int> {bar.left, bar.right, bar.top, bar.bottom}), (std::vector<int> {439, 558, 61, 70}));
    const UI::Rect row = v.RowRect(3);
    EXPECT_EQ((std::vector<int> {row.left, row.right, row.top, row.bottom}), (std::vector<int> {5, 930, 120, 141}));
    EXPECT_TRUE(v.RowRect(4).IsEmpty());
    EXPECT_TRUE(v.RangeRect(4).IsEmpty());

    const UI::KeyMapEntry& e = v.GetRows()[0];
    EXPECT_EQ(e.start->GetValue(), 36.0);
    EXPECT_EQ(e.end->GetValue(), 59.0);
    EXPECT_EQ(e.solo->GetBounds().left, 22);
    EXPECT_EQ(e.solo->GetBounds().top, 58);
    EXPECT_EQ(e.mute->GetBounds().left, e.solo->GetBounds().right + 4);
    EXPECT_EQ(e.start->GetBounds().left, 224);
    EXPECT_EQ(e.end->GetBounds().left, 910);
    const std::map<unsigned, UI::Window*>& tabs = v.GetTabOrder();
    EXPECT_EQ(tabs.size(), 16u);
    EXPECT_EQ(tabs.at(130), v.GetRows()[3].solo);
    EXPECT_EQ(tabs.at(133), v.GetRows()[3].end);
    // Mute and solo here leave no undo entry, also after their binding.
    for (const UI::KeyMapEntry& each : v.GetRows()) {
        EXPECT_FALSE(each.mute->HasUndoForwarding());
        EXPECT_FALSE(each.solo->HasUndoForwarding());
    }
    const Painted painted(v);
    EXPECT_EQ(painted.At(450, 65), 0xffd8d8d8u);
    EXPECT_EQ(painted.At(439, 65), 0xff000000u);
    painted.Save("keymap.png");
}

TEST_F(KeyMapTest, MuteAndSoloClicksReachTheRootControllersNotification)
{
    UI::KeyMapView& v = Make();
    int raised = 0;
    const boost::signals2::scoped_connection counting = Controller().MuteSoloToggled.connect([&] { ++raised; });
    for (UI::VeskProperOnOffButton* button : {v.GetRows()[2].mute, v.GetRows()[1].solo}) {
        SCOPED_TRACE(button->GetName().CStr());
        const bool before = button->IsOn();
        const int count = raised;
        button->OnMouseDown(TestMouse::Down({5, 5}, UI::MouseFlag::kLeft));
        button->OnMouseUp(TestMouse::Up({5, 5}, UI::MouseFlag::kLeft));
        EXPECT_NE(button->IsOn(), before);
        EXPECT_EQ(raised, count + 1);
    }
}

TEST_F(KeyMapTest, APressPicksTheEndOrTheWholeBarAndMovesTheHighlight)
{
    UI::KeyMapView& v = Make();
    SetKeys(1, 36, 59);
    const UI::Rect bar = v.RangeRect(1);
    const struct {
        int x;
        int mode;
    } cases[] = {{bar.left + 3, UI::KeyMapView::kLowEnd},    {bar.left - 4, UI::KeyMapView::kLowEnd},
                 {bar.right - 3, UI::KeyMapView::kHighEnd},  {bar.right + 4, UI::KeyMapView::kHighEnd},
                 {bar.left + 20, UI::KeyMapView::kWholeBar}, {bar.right + 5, UI::KeyMapView::kNone}};
    for (const auto& c : cases) {
        v.OnMouseDown(TestMouse::Down({c.x, bar.top + 1}));
        EXPECT_EQ(v.GetDragMode(), c.mode) << c.x;
        EXPECT_EQ(v.GetHighlightedRow(), checked_value<unsigned>(1u));
        v.OnMouseUp(TestMouse::Up({c.x, bar.top + 1}));
    }
    v.OnMouseDown(TestMouse::Down({400, 20}));
    EXPECT_FALSE(v.GetHighlightedRow());
    v.OnMouseUp(TestMouse::Up({400, 20}));
}

TEST_F(KeyMapTest, TheCursorOverABarsEndIsTheHorizontalResizeCursor)
{
    UI::KeyMapView& v = Make();
    SetKeys(0, 36, 59);
    const UI::Rect bar = v.RangeRect(0);
    auto& platform = UI::Native::PlatformSupportFactory::Instance();
    const struct {
        int x, y;
        unsigned kind;
    } cases[] = {{bar.left - 4, bar.top, 7},
                 {bar.right + 4, bar.bottom, 7},
                 {bar.left + 20, bar.top, 0},
                 {bar.left, bar.top - 1, 0}};
    for (const auto& c : cases) {
        platform.SetCursorPosition(UI::Point {c.x, c.y});
        v.OnTimer(0);
        EXPECT_EQ(v.GetCursor().GetKind(), c.kind) << c.x << "," << c.y;
    }
    platform.SetCursorPosition({});
}

TEST_F(KeyMapTest, DragsMoveWholeNotesAndKeepTheRangeInsideTheKeys)
{
    UI::KeyMapView& v = Make();
    struct Case {
        const char* name;
        unsigned low, high;
        int grab; // 0 low end, 1 high end, 2 middle
        int dx;
        std::pair<int, int> expected;
    };
    const Case cases[] = {
        {"12 px: 2 notes", 36, 59, 0, 12, {38, 59}},
        {"-12 px on the high end", 36, 59, 1, -12, {36, 57}},
        {"low end past the high end", 36, 59, 0, 300, {59, 59}},
        {"high end past 127", 36, 59, 1, 1000, {36, 127}},
        {"bar left past 0", 36, 59, 2, -400, {0, 23}},
        {"bar right past 127", 36, 59, 2, 1000, {104, 127}},
        // Far enough down that the new high lies below the old low: the low end leads.
        {"fast drag down keeps the width", 60, 71, 2, -300, {0, 11}},
        {"fast drag up keeps the width", 0, 11, 2, 300, {60, 71}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetKeys(2, c.low, c.high);
        const UI::Rect bar = v.RangeRect(2);
        const int x = c.grab == 0 ? bar.left : c.grab == 1 ? bar.right : (bar.left + bar.right) / 2;
        Drag(2, x, c.dx);
        EXPECT_EQ(Keys(2), c.expected);
        EXPECT_EQ(v.GetRows()[2].lowKey, unsigned(c.expected.first));
        EXPECT_EQ(v.GetRows()[2].highKey, unsigned(c.expected.second));
    }
}

TEST_F(KeyMapTest, ADragIsOneUndoStepAtTheReleaseAndAPlainPressNone)
{
    UI::KeyMapView& v = Make();
    SetKeys(0, 36, 59);
    const size_t before = History();
    // 4 px: no note moved, yet the pointer moved.
    Drag(0, 450, 4);
    EXPECT_EQ(Keys(0), (std::pair<int, int> {36, 59}));
    EXPECT_EQ(History(), before + 1);
    // Many moves, one step.
    const int y = v.RangeRect(0).top + 2;
    v.OnMouseDown(TestMouse::Down({450, y}));
    for (int dx = 5; dx <= 50; dx += 5)
        v.OnMouseMove(TestMouse::Move({450 + dx, y}));
    EXPECT_EQ(History(), before + 1);
    v.OnMouseUp(TestMouse::Up({500, y}));
    EXPECT_EQ(Keys(0), (std::pair<int, int> {46, 69}));
    EXPECT_EQ(History(), before + 2);
    Drag(0, 470, 0);
    EXPECT_EQ(History(), before + 2);
    // Outside a drag each change is its own step; no change, none.
    v.SetRange(0, 40, 60);
    EXPECT_EQ(History(), before + 3);
    v.SetRange(0, 40, 60);
    v.SetRange(0, 60, 40);
    EXPECT_EQ(History(), before + 3);
}

// The strip as the root view makes it, over the real element set; blocks run on this thread.
class PianoViewTest : public ViewTest::Fixture {
protected:
    UI::PianoView& Make(int width = 900)
    {
        view = new UI::PianoView(&frame, rootView.get(), &Controller());
        view->SetBounds(0, 600, width, view->Height());
        return *view;
    }
    void Blocks(int count = 4)
    {
        std::vector<float> left(32), right(32);
        float* channels[] = {left.data(), right.data()};
        for (int i = 0; i < count; ++i) {
            DSP::ReferenceElementHost::ProcessCall call(host);
            Element().ProcessMainBus(32, channels);
        }
    }
    UI::Point KeyPoint(unsigned note) const
    {
        for (const auto& key : view->GetKeyboard()->GetKeys())
            if (key.note == note)
                return {(key.left + key.right) / 2, key.bottom - 5};
        return {};
    }
    UI::PianoView* view = nullptr;
};

TEST_F(PianoViewTest, TheLayoutAndTheMetricsPlaceTheChildren)
{
    UI::PianoView& v = Make();
    ExpectLayout(v, "Layout_PianoView",
                 {{"Overlay Button", "Check Box", 848, 19, 13, 13, {}},
                  {"PianoRollKeyboard", "UI::PianoRollKeyboard", 5, 5, 756, 67, {}},
                  {"Marker Bitmap", "UI::DraggableBitmap", 0, 15, 24, 13, {}},
                  {"Keyboard Left Button", "Icon PushButton", 75, 44, 19, 19, {}},
                  {"Keyboard Right Button", "Icon PushButton", 840, 44, 19, 19, {}},
                  {"Pitch Wheel", "Wheel", 10, 23, 23, 67, {}},
                  {"Mod Wheel", "Wheel", 48, 23, 23, 67, {}},
                  {"Pitch Range Scrub Up", "UI::VeskScrubText", 23, 26, 20, 9, {}},
                  {"Pitch Range Scrub Down", "UI::VeskScrubText", 23, 60, 20, 9, {}}});
    v.SetBounds(0, 600, 900, v.Height());
    v.OnBoundsChanged();
    EXPECT_EQ(v.Height(), 77);
    const auto left = [](UI::Window* w) { return w->GetBounds().left; };
    EXPECT_EQ(left(v.GetKeyboard()), 91);
    EXPECT_EQ(v.GetKeyboard()->Width(), 776);
    EXPECT_EQ(v.GetKeyboard()->GetBounds().top, 13);
    EXPECT_EQ(v.GetNoteScale().GetWidth(), 776);
    EXPECT_EQ(left(v.GetRightButton()), 870);
    // Beside the first key, not under it.
    EXPECT_EQ(left(v.GetLeftButton()), 91 - v.GetLeftButton()->Width());
    EXPECT_EQ(left(v.GetMapButton()), 877);
    EXPECT_EQ(v.GetMapButton()->GetBounds().top, 9);
    EXPECT_EQ(left(v.GetKeyMapPopup()), 1000 - 1040);
    EXPECT_TRUE(v.GetLeftButton()->IsVisible());
    std::vector<UI::Window*> ids;
    v.AppendIdentifiedWindows(ids);
    EXPECT_EQ(ids, (std::vector<UI::Window*> {v.GetMapButton()}));

    // A keyboard wide enough for every key: no octave buttons.
    v.SetBounds(0, 600, 1500, v.Height());
    EXPECT_TRUE(v.GetKeyboard()->ShowsWholeRange());
    EXPECT_FALSE(v.GetLeftButton()->IsVisible());
    EXPECT_FALSE(v.GetRightButton()->IsVisible());
    v.SetProperty<int>("Keyboard End Offset", 800);
    EXPECT_EQ(v.GetKeyboard()->Width(), 1500 - 91 - 800 + 1);
    EXPECT_TRUE(v.GetRightButton()->IsVisible());
    v.SetProperty<int>("Keyboard End Offset", 34);
    // Children draw at their frame positions: the view at the frame's top for the picture.
    v.SetBounds(0, 0, 900, v.Height());
    Painted(v).Save("pianoview.png");
}

TEST_F(PianoViewTest, TheReleasedPitchWheelReturnsToTheCentreInWholeSteps)
{
    UI::PianoView& v = Make();
    const struct {
        int32_t from;
        std::vector<int32_t> ticks;
    } cases[] = {
        {8190, {5460, 2730, 0, 0}},
        {-8190, {-5460, -2730, 0, 0}},
        // A third of 2 is 0: still one step a tick toward the centre, and an end.
        {2, {1, 0, 0}},
        {-1, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        Element().SetPitchWheel(c.from);
        ASSERT_EQ(Element().GetPitchWheelPosition(), c.from);
        v.OnPitchWheelReleased();
        std::vector<int32_t> seen;
        for (size_t i = 0; i < c.ticks.size(); ++i) {
            v.RefreshKeyboard();
            seen.push_back(Element().GetPitchWheelPosition());
            // The wheel shows it to its one-pixel steps.
            EXPECT_NEAR(v.GetPitchWheel()->Value(), float(seen.back()), 16384.0f / 57.0f);
        }
        EXPECT_EQ(seen, c.ticks);
        EXPECT_FALSE(v.IsReturningPitch());
    }
}

TEST_F(PianoViewTest, SoundingNotesAreMarkedExceptTheKeyTheMouseHolds)
{
    LoadPool(0, 441000);
    UI::PianoView& v = Make();
    UI::PianoRollKeyboard& k = *v.GetKeyboard();
    Controller().GetPianoController()->NoteOn(64);
    Blocks();
    ASSERT_TRUE(Element().GetSoundingNotes().test(64));
    v.RefreshKeyboard();
    EXPECT_TRUE(k.IsNoteShown(64));
    EXPECT_EQ(v.GetSoundingList(), (std::list<unsigned> {64}));

    // Held with the mouse: sounding, yet not marked until released.
    k.OnMouseDown(TestMouse::Down(KeyPoint(60)));
    Blocks();
    ASSERT_TRUE(Element().GetSoundingNotes().test(60));
    v.RefreshKeyboard();
    EXPECT_FALSE(k.IsNoteShown(60));
    EXPECT_TRUE(k.IsKeyDown(60));

    Controller().GetPianoController()->NoteOff(64);
    // The release tail may last: wait for the voice to end, with a generous bound.
    for (int i = 0; i < 20000 && Element().GetSoundingNotes().test(64); ++i)
        Blocks(1);
    ASSERT_FALSE(Element().GetSoundingNotes().test(64));
    v.RefreshKeyboard();
    EXPECT_FALSE(k.IsNoteShown(64));

    // Let go while it still sounds: the next tick marks it.
    k.OnMouseUp(TestMouse::Up(KeyPoint(60)));
    if (Element().GetSoundingNotes().test(60)) {
        v.RefreshKeyboard();
        EXPECT_TRUE(k.IsNoteShown(60));
    }
    v.ClearKeyboard();
    EXPECT_FALSE(k.IsNoteShown(60));
    EXPECT_TRUE(v.GetSoundingList().empty());
}

TEST_F(PianoViewTest, AKeyHeldWhenTheStripGoesIsReleasedInTheEngine)
{
    // Thirty seconds of sample: a voice that never hears its note-off sounds far beyond the wait.
    LoadPool(0, 30 * 44100);
    UI::PianoView& v = Make();
    v.GetKeyboard()->OnMouseDown(TestMouse::Down(KeyPoint(60)));
    Blocks();
    ASSERT_TRUE(Element().GetSoundingNotes().test(60));
    delete view;
    // Two seconds of blocks for the release to end.
    for (int i = 0; i < 2 * 44100 / 32 && Element().GetSoundingNotes().test(60); ++i)
        Blocks(1);
    EXPECT_FALSE(Element().GetSoundingNotes().test(60));
}

TEST_F(PianoViewTest, TheRootMarkerFollowsTheSelectedPool)
{
    LoadPool(0);
    Controller::FloatParam* root0 = Element().GetFloatController(String("Pool0_Root_MIDI"));
    root0->SetValue(59.5f);
    UI::PianoView& v = Make();
    UI::PianoRollKeyboard& k = *v.GetKeyboard();
    // Halves away from zero.
    EXPECT_EQ(k.GetRootNote(), checked_value<unsigned>(60u));
    EXPECT_EQ(k.GetMarkerState(), UI::PianoRollKeyboard::kMarkerOnKey);

    // Pool 2 holds no sample: no root, yet bound to its parameter.
    Controller().SelectPool(2);
    v.UpdateRootMarker();
    EXPECT_FALSE(k.GetRootNote());
    EXPECT_EQ(k.GetMarkerState(), UI::PianoRollKeyboard::kNoRoot);
    const std::any found = frame.ResolveKeyPath(String("dsp.Vesk Element.Pool2_Root_MIDI"));
    EXPECT_EQ(k.GetRootNoteParameter(), *std::any_cast<Controller::FloatParam*>(&found));

    // The range check follows the pool's pitch mode; the range the octave count.
    Controller().SelectPool(0);
    Element().SetEnumParamValue(1, 316, 1);
    v.UpdateRootMarker();
    EXPECT_TRUE(k.GetRangeCheck());
    const int octaves = Controller().GetVennicRTOctaves();
    EXPECT_EQ(k.GetPlayableLow(), std::clamp(60 - 12 * octaves, 0, 127));
    EXPECT_EQ(k.GetPlayableHigh(), std::clamp(60 + 12 * octaves, 0, 127));
}

// The "Map" box is 13 pixels square: its style's images are the effects' 40 px "Edit" buttons,
// of which it showed a cut "E". It draws a whole box of its own, its two sides alike, in both
// states, with its label under it.
TEST_F(PianoViewTest, TheMapBoxShowsAWholeBoxWithItsLabelUnderIt)
{
    UI::PianoView& v = Make();
    v.SetBounds(0, 0, 900, v.Height());
    UI::VeskProperCheckBox& box = *v.GetMapButton();
    for (const bool checked : {false, true}) {
        SCOPED_TRACE(checked);
        box.SetChecked(checked);
        ASSERT_TRUE(box.GetOnNormalImage());
        EXPECT_LE(box.GetOnNormalImage()->Width(), box.Width());
        const Painted painted(v);
        const ViewTest::ChildPixels pixels(painted, v, box);
        const int last = box.Width() - 1, middle = box.Width() / 2;
        EXPECT_EQ(pixels.At(0, middle), pixels.At(last, middle)) << "left and right sides";
        EXPECT_EQ(pixels.At(middle, 0), pixels.At(middle, last)) << "top and bottom sides";
        EXPECT_NE(pixels.At(middle, middle), pixels.At(0, middle)) << "no plate inside the outline";
    }
    const UI::Window* label = box.GetLabelWindow();
    ASSERT_NE(label, nullptr);
    EXPECT_GT(label->GetAbsolutePosition().y, box.GetAbsolutePosition().y + box.Height() - 1);
}

TEST_F(PianoViewTest, TheMapButtonTogglesTheKeyMapPopup)
{
    UI::PianoView& v = Make();
    UI::VeskPopupWindow& popup = *v.GetKeyMapPopup();
    EXPECT_EQ(rootView->manager.GetPopup(2), &popup);
    EXPECT_EQ(popup.TabOrder().size(), 16u);
    v.GetMapButton()->Toggled();
    EXPECT_TRUE(popup.IsVisible());
    EXPECT_TRUE(v.GetMapButton()->IsChecked());
    rootView->manager.ClosePopup(2);
    EXPECT_FALSE(v.GetMapButton()->IsChecked());
    v.GetMapButton()->Toggled();
    v.GetMapButton()->Toggled();
    EXPECT_FALSE(popup.IsVisible());
}

} // namespace
