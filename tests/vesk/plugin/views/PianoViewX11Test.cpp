// Test labels: x11
// The piano strip and a key map on a private X server, played through XTest from a second
// client: a press and a glide on the keyboard, a key-range bar dragged, the pitch wheel dragged
// and let go.
#include "vesk/plugin/ProductWidgetTypes.h"
#include "vesk/plugin/RootEditorObjects.h"
#include "vesk/views/PianoView.h"

#include "vesk/controllers/SynthController.h"
#include "vesk/controllers/VeskController.h"
#include "vesk/panels/KeyMapView.h"
#include "vesk/panels/PianoRollKeyboard.h"
#include "vesk/synth/VeskDSPSet.h"
#include "vesk/synth/element/VeskElement.h"
#include "vesk/widgets/RegisterWidgetTypes.h"
#include "vesk/widgets/Wheel.h"

#include "Canvas/UI/support/TestFonts.h"
#include "Canvas/UI/support/X11HostRig.h"
#include "dsp/element/DSPSet.h"
#include "dsp/element/ReferenceElementHost.h"
#include "kvbase/util/io/ConfigFile.h"
#include "kvbase/util/io/ResourceManager.h"
#include "platform/window/PrivateXServer.h"
#include "ui/core/Canvas.h"

#include "support/TestHive.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

[[maybe_unused]] auto* const server = ::testing::AddGlobalTestEnvironment(new PrivateXServer);

constexpr int kLeft = 100, kTop = 100, kWidth = 940, kHeight = 260;
constexpr int kMapTop = 100;

class PianoViewX11 : public X11HostRig<>, protected TestHive::Private {
protected:
    static void SetUpTestSuite()
    {
        TestFonts::UseTestFontconfig();
        ASSERT_TRUE(Util::ResourceManager::Instance().LoadEmbedded(String("KvResEmbed")));
    }
    UI::Rect HostRect() const override { return {kLeft, kLeft + kWidth - 1, kTop, kTop + kHeight - 1}; }
    // The element set published on the canvas; the piano strip above a key map, the notes the
    // keyboard plays written down.
    void Populate() override
    {
        set = DSP::Vesk::CreateDSPSet(&store, nullptr, &elementHost, nullptr, 0, UI::MakeEditorObjects);
        set->Configure(44100.0f, 1);
        RegisterWidgetTypes(*canvas);
        UI::PrepareCanvas(*canvas);
        canvas->SetValueForKey("dsp", static_cast<Controller::KeyValueCoding*>(set.get()));
        root = new UI::Window(frame, nullptr, "Root");
        root->SetBounds(0, 0, kWidth, kHeight);
        frame->SetRootWindow(root);
        piano = new UI::PianoView(frame, root, &Controller());
        piano->SetBounds(0, 0, 900, piano->Height());
        keyMap = new UI::KeyMapView(frame, root, String("Key Map View"), &Controller());
        keyMap->SetPosition(0, kMapTop);
        keyboard = piano->GetKeyboard();
        keyboard->NoteOnSignal.connect([this](checked_value<unsigned> n) { notes.push_back("on " + Name(n)); });
        keyboard->NoteOffSignal.connect([this](checked_value<unsigned> n) { notes.push_back("off " + Name(n)); });
    }
    void TearDown() override
    {
        host.reset();
        canvas.reset();
        set.reset();
        X11HostRig::TearDown();
    }
    static std::string Name(checked_value<unsigned> note) { return note ? std::to_string(*note) : "none"; }
    UI::VeskController& Controller()
    {
        return *static_cast<DSP::Vesk::VeskDSPSetContents&>(set->GetContents()).GetRootController();
    }
    DSP::Vesk::VeskElement& Element()
    {
        return *static_cast<DSP::Vesk::VeskDSPSetContents&>(set->GetContents()).GetVeskElement();
    }
    // The lower part of a key, in screen coordinates.
    UI::Point KeyOnScreen(unsigned note) const
    {
        const UI::Point origin = keyboard->GetAbsolutePosition();
        for (const auto& key : keyboard->GetKeys())
            if (key.note == note)
                return {kLeft + origin.x + (key.left + key.right) / 2, kTop + origin.y + key.bottom - 5};
        ADD_FAILURE() << "no key " << note;
        return {};
    }
    // What the server shows of the editor's windows, saved beside the test output.
    void Screenshot(const char* name) { X11HostRig::Screenshot(name, *root); }

    Util::ConfigFile store {String("SOFTWARE/Tolvane/PianoViewX11")};
    DSP::ReferenceElementHost elementHost;
    std::unique_ptr<DSP::DSPSet> set;
    UI::Window* root = nullptr;
    UI::PianoView* piano = nullptr;
    UI::KeyMapView* keyMap = nullptr;
    UI::PianoRollKeyboard* keyboard = nullptr;
    std::vector<std::string> notes;
};

TEST_F(PianoViewX11, PlaysAndGlidesOnTheKeysDragsABarAndLetsThePitchWheelGo)
{
    ASSERT_TRUE(PumpUntil([&] { return !keyboard->GetKeys().empty(); }));
    Screenshot("piano-view-x11.png");

    // A click on C4, then a glide from C4 to D4 along the lower part of the keys.
    const UI::Point c4 = KeyOnScreen(60), d4 = KeyOnScreen(62);
    DragButton1(c4.x, c4.y, c4.x, c4.y);
    ASSERT_TRUE(PumpUntil([&] { return notes.size() >= 2; }));
    EXPECT_EQ(notes, (std::vector<std::string> {"on 60", "off 60"}));
    notes.clear();
    XTestFakeMotionEvent(peer, -1, c4.x, c4.y, CurrentTime);
    XTestFakeButtonEvent(peer, 1, True, CurrentTime);
    XSync(peer, False);
    ASSERT_TRUE(PumpUntil([&] { return keyboard->IsHeldNote(60); }));
    Screenshot("piano-view-x11-held.png");
    for (int x = c4.x; x <= d4.x; ++x)
        XTestFakeMotionEvent(peer, -1, x, c4.y, CurrentTime);
    XTestFakeButtonEvent(peer, 1, False, CurrentTime);
    XSync(peer, False);
    ASSERT_TRUE(PumpUntil([&] { return !keyboard->GetHeldNote() && notes.size() >= 4; }));
    EXPECT_EQ(notes, (std::vector<std::string> {"on 60", "on 62", "off 60", "off 62"}));

    // Shift+click latches E4: it stays down after the release; a plain click then ends it.
    notes.clear();
    const UI::Point e4 = KeyOnScreen(64);
    const KeyCode shift = XKeysymToKeycode(peer, XK_Shift_L);
    // The key state is read when the press arrives: Shift stays down until then.
    XTestFakeKeyEvent(peer, shift, True, CurrentTime);
    XTestFakeMotionEvent(peer, -1, e4.x, e4.y, CurrentTime);
    XTestFakeButtonEvent(peer, 1, True, CurrentTime);
    XSync(peer, False);
    ASSERT_TRUE(PumpUntil([&] { return keyboard->IsNoteShown(64); }));
    XTestFakeButtonEvent(peer, 1, False, CurrentTime);
    XTestFakeKeyEvent(peer, shift, False, CurrentTime);
    XSync(peer, False);
    ASSERT_TRUE(PumpUntil([&] { return frame->GetCaptureWindow() == nullptr; }));
    EXPECT_EQ(notes, (std::vector<std::string> {"on 64"}));
    Screenshot("piano-view-x11-latched.png");
    DragButton1(e4.x, e4.y, e4.x, e4.y);
    ASSERT_TRUE(PumpUntil([&] { return !keyboard->IsNoteShown(64) && notes.size() >= 4; }));
    EXPECT_EQ(notes, (std::vector<std::string> {"on 64", "on 64", "off 64", "off 64"}));

    // Pool 1's bar dragged right by 12 px: two notes up at both ends, one undo step.
    const std::shared_ptr<UI::SynthController> synth = Controller().GetSynthController(1, true);
    synth->SetHighKey(59);
    synth->SetLowKey(36);
    keyMap->Refresh();
    const UI::Rect bar = keyMap->RangeRect(1);
    const int barX = kLeft + (bar.left + bar.right) / 2, barY = kTop + kMapTop + bar.top + 2;
    DragButton1(barX, barY, barX + 12, barY);
    ASSERT_TRUE(PumpUntil([&] { return synth->GetLowKey() == 38 && keyMap->GetDragMode() == 0; }));
    EXPECT_EQ(synth->GetHighKey(), 61);
    Screenshot("key-map-x11.png");

    // The pitch wheel pushed up and let go: it springs back over the following ticks.
    UI::Wheel& wheel = *piano->GetPitchWheel();
    const UI::Point w = wheel.GetAbsolutePosition();
    const int wx = kLeft + w.x + wheel.Width() / 2, wy = kTop + w.y + wheel.Height() / 2;
    DragButton1(wx, wy, wx, wy - 20);
    ASSERT_TRUE(PumpUntil([&] { return piano->IsReturningPitch(); }));
    EXPECT_GT(Element().GetPitchWheelPosition(), 0);
    for (int tick = 0; tick < 5; ++tick)
        piano->RefreshKeyboard();
    EXPECT_EQ(Element().GetPitchWheelPosition(), 0);
    EXPECT_FALSE(piano->IsReturningPitch());
}

} // namespace
