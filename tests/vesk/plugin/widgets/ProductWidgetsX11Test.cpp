// Test labels: x11
#include "vesk/plugin/ProductWidgetTypes.h"
#include "vesk/plugin/RootEditorObjects.h"
#include "vesk/synth/VeskDSPSet.h"
#include "vesk/widgets/MIDIMapControl.h"
#include "vesk/widgets/RegisterWidgetTypes.h"
#include "vesk/widgets/VeskDoubleScrubText.h"
#include "vesk/widgets/VeskEditBox.h"
#include "vesk/widgets/VeskKnob.h"
#include "vesk/widgets/VeskMIDIScrubText.h"
#include "vesk/widgets/VeskProperCheckBox.h"
#include "vesk/widgets/VeskProperOnOffButton.h"
#include "vesk/widgets/VeskProperPushButton.h"

#include "Canvas/UI/support/InlineEditTypist.h"
#include "Canvas/UI/support/ScreenshotPng.h"
#include "Canvas/UI/support/TextFixture.h"
#include "Canvas/UI/support/X11HostRig.h"
#include "dsp/element/DSPSet.h"
#include "dsp/element/ReferenceElementHost.h"
#include "kvbase/util/io/ConfigFile.h"
#include "kvbase/util/io/ResourceManager.h"
#include "kvbase/util/params/BoolParam.h"
#include "kvbase/util/params/BoolParamMemory.h"
#include "kvbase/util/params/FloatParamMemory.h"
#include "platform/window/Messages.h"
#include "platform/window/PrivateXServer.h"
#include "platform/window/X11WindowSystem.h"
#include "ui/controls/Text.h"
#include "ui/core/Canvas.h"
#include "ui/core/DrawContext.h"
#include "ui/core/Font.h"
#include "ui/core/Frame.h"
#include "ui/core/PlatformSupportFactory.h"
#include "ui/core/Window.h"
#include "ui/platform/HostWindowNative.h"

#include "support/TestHive.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace {

// Runs during static initialization, before main, so googletest knows the environment when the
// tests start and sets it up ahead of the first one. googletest owns and deletes the object; the
// variable exists only to make the call happen.
[[maybe_unused]] auto* const server = ::testing::AddGlobalTestEnvironment(new PrivateXServer);

constexpr int kHostX = 100, kHostY = 100, kWidth = 480, kHeight = 320;

// The editor's background behind the widgets.
struct Backdrop : UI::Window {
    using Window::Window;
    // The fill comes before the base class's drawing, which would otherwise be painted over. A
    // palette without this colour gives an empty optional, and the fixed colour takes its place.
    void Draw(UI::DrawContext& context) override
    {
        context.DrawRect(LocalBounds(), 1, GetPaletteColor("ModBackgroundColor").value_or(0xFF202020u), 255);
        Window::Draw(context);
    }
};

// The product's widgets with the built skins and palette in a host window on a private X server,
// driven by a second client as a user would.
class ProductWidgetsX11 : public X11HostRig<>, protected TestHive::Private {
protected:
    static void SetUpTestSuite() { Util::ResourceManager::Instance().LoadEmbedded(String("KvResEmbed")); }
    // Rectangles are given as left, right, top, bottom with both ends included, hence the minus
    // one: 100 to 579 across and 100 to 419 down for 480 by 320.
    UI::Rect HostRect() const override { return {kHostX, kHostX + kWidth - 1, kHostY, kHostY + kHeight - 1}; }
    // The order matters: fonts, palette and widget types first, then the configured set and the
    // keys that lead to it, and the widgets last, because the MIDI overlay is handed kRate, a path
    // under "dsp", while it is being built.
    void Populate() override
    {
        for (unsigned i = 0; i < 12; ++i)
            canvas->SetFont(i, std::make_shared<UI::Font>(&*canvas, TextFixture::Mono(7.0f + 0.5f * float(i))));
        UI::PrepareCanvas(*canvas);
        RegisterWidgetTypes(*canvas);
        dspSet->Configure(44100.0f, 1);
        // The downcast is unchecked and holds only because dspSet comes from
        // DSP::Vesk::CreateDSPSet.
        auto& contents = static_cast<DSP::Vesk::VeskDSPSetContents&>(dspSet->GetContents());
        // std::any gives a pointer back only under the exact type it was stored as, so the set
        // goes in as its KeyValueCoding base. The keys hold raw pointers and keep nothing alive.
        canvas->SetValueForKey("dsp", std::any(static_cast<Controller::KeyValueCoding*>(dspSet.get())));
        canvas->SetValueForKey("DSPSet", static_cast<Controller::KeyValueCoding*>(dspSet.get()));
        canvas->SetValueForKey("MIDIParamRemapper", std::any(contents.GetParamRemapper().get()));
        root = new Backdrop(frame, nullptr, "Root");
        root->SetBounds(0, 0, kWidth, kHeight);
        frame->SetRootWindow(root);
        BuildWidgets();
    }
    // The host goes first, while the set still exists. The keys follow, since dspSet is a member
    // of this class and is destroyed before the members of the rig, where the canvas lives. A
    // canvas that was never made is passed over.
    void TearDown() override
    {
        host.reset();
        if (canvas)
            for (const char* key : {"dsp", "DSPSet", "MIDIParamRemapper"})
                canvas->RemoveValueForKey(key);
        X11HostRig::TearDown();
    }

    void BuildWidgets()
    {
        scrub = new UI::VeskDoubleScrubText(frame, root, "Loop Start");
        scrub->SetRange(0.0, 100.0, true); // one per pixel
        scrub->postUndoLabels = true;
        scrub->SetBounds(40, 60, 60, 15);
        note = new UI::VeskMIDIScrubText(frame, root, "Low Key", String());
        note->SetBounds(40, 110, 40, 15);
        note->SetValue(60.0);
        // X's headers take the name "Below".
        const auto below = UI::VeskKnob::ReadoutPlacement(1);
        knob = new UI::VeskKnob(frame, root, "Cutoff", "Cutoff", &cutoff, UI::VeskKnob::Normal, below, false,
                                UI::VeskKnob::Numeric, 1, 0);
        knob->SetBounds(200, 10, 62, 60);

        using OnOff = UI::VeskProperOnOffButton;
        // Bounds use the same left, right, top, bottom order: Mute runs from 10 to 71 and 200 to
        // 224, so it gets 62 by 25 pixels. The rows share one lit parameter; Solo alone is tied to
        // unlit.
        const struct {
            int style;
            const char* label;
            UI::Rect bounds;
        } buttons[] = {{OnOff::Normal, "Mute", {10, 71, 200, 224}},   {OnOff::PushButton, "Aux", {80, 141, 200, 218}},
                       {OnOff::Round, "", {150, 169, 200, 219}},      {OnOff::Checkbox, "Retrig", {180, 249, 200, 213}},
                       {OnOff::Plain, "Plain", {260, 321, 200, 219}}, {OnOff::DropDown, "Sine", {330, 429, 200, 224}},
                       {OnOff::Mod, "LFO 1", {10, 89, 235, 256}},     {OnOff::LFOPicker, "", {100, 143, 235, 256}},
                       {OnOff::Power, "", {160, 175, 235, 250}},      {OnOff::MidiCC, "", {190, 213, 235, 248}}};
        for (const auto& b : buttons) {
            auto* button = new OnOff(frame, root, b.label, b.label, b.style, &lit);
            button->SetBounds(b.bounds.left, b.bounds.top, b.bounds.Width(), b.bounds.Height());
        }
        auto* off = new OnOff(frame, root, "Solo", "Solo", OnOff::Normal, &unlit);
        off->SetBounds(240, 235, 62, 25);

        auto* power = new UI::VeskProperCheckBox(frame, root, "Sync", "Sync", String(),
                                                 UI::VeskProperCheckBox::LargePower);
        power->SetPosition(10, 280);
        auto* screen = new UI::VeskProperCheckBox(frame, root, "Legato", "Legato", String(),
                                                  UI::VeskProperCheckBox::Screen);
        screen->SetPosition(120, 282);
        auto* popover = new UI::VeskProperCheckBox(frame, root, "Info", "Info", String(),
                                                   UI::VeskProperCheckBox::Popover);
        popover->SetPosition(220, 264);

        auto* push = new UI::VeskProperPushButton(frame, root, "Load", "Load");
        push->SetPosition(340, 20);
        auto* edit = new UI::VeskEditBox(frame, root, "Name", "Name");
        edit->SetPosition(370, 60);
        edit->SetText("Patch 1");

        overlay = new UI::MIDIMapControl(frame, root, "Rate Map");
        overlay->FindAssignedController(kRate);
        overlay->Place(0, {240, 140});
    }

    void SetLearnMode(bool on)
    {
        // The pointer form of any_cast yields null on a type mismatch, so a path to something else
        // fails the assertion instead of throwing. ASSERT returns only from this helper; the
        // caller goes on and has to notice through its own wait.
        const std::any learn = canvas->ResolveKeyPath("dsp.Vesk Element.MIDI_Learn_Enabled");
        ASSERT_NE(std::any_cast<Controller::BoolParam*>(&learn), nullptr);
        std::any_cast<Controller::BoolParam*>(learn)->SetValue(on);
    }

    // Screen coordinates of a point in the root window.
    static UI::Point Screen(UI::Point at) { return {kHostX + at.x, kHostY + at.y}; }
    void Drag(UI::Point from, UI::Point to) { DragButton1(from.x, from.y, to.x, to.y); }
    void Clicks(UI::Point at, int count)
    {
        // Takes screen coordinates. The button events follow one another without a delay, so a
        // count of 2 arrives as a double click. XSync returns once the server has handled the
        // requests, not once the widgets have reacted, so callers still pump.
        XTestFakeMotionEvent(peer, -1, at.x, at.y, CurrentTime);
        for (int i = 0; i < count; ++i) {
            XTestFakeButtonEvent(peer, 1, True, CurrentTime);
            XTestFakeButtonEvent(peer, 1, False, CurrentTime);
        }
        XSync(peer, False);
    }

    // The user types the keys into the next inline edit; one that never ends is cancelled.
    std::unique_ptr<InlineEditTypist> TypeIntoTheEdit(std::vector<KeySym> keys)
    {
        // Make it before the click that opens the edit, and hold on to it until the result has
        // been seen.
        return std::make_unique<InlineEditTypist>(xid, host->GetNativeWindow(), std::move(keys));
    }

    const String kRate {"dsp.Vesk Element.LFO1_Rate"};
    Util::ConfigFile store {String("SOFTWARE/Tolvane/ProductWidgetsX11")};
    DSP::ReferenceElementHost dspHost;
    // Built from the addresses of store and dspHost, so both must stay declared above it: they are
    // then constructed earlier and destroyed later.
    std::unique_ptr<DSP::DSPSet> dspSet {
        DSP::Vesk::CreateDSPSet(&store, nullptr, &dspHost, nullptr, 0, UI::MakeEditorObjects)};
    Controller::FloatParamMemory cutoff {100.0f, 0.0f, 10000.0f, ""};
    Controller::BoolParamMemory lit {true};
    Controller::BoolParamMemory unlit {false};
    UI::Window* root = nullptr;
    UI::VeskDoubleScrubText* scrub = nullptr;
    UI::VeskMIDIScrubText* note = nullptr;
    UI::VeskKnob* knob = nullptr;
    UI::MIDIMapControl* overlay = nullptr;
};

// A press at y 65 and a release at 45 make twenty pixels, so at one unit per pixel the value
// climbs from 0 to 20, while the same distance takes the note only from 60 to 61.
TEST_F(ProductWidgetsX11, AUserDragsAScrubTextAndANoteFieldTwentyPixelsUp)
{
    int ended = 0;
    scrub->dragEnded.connect([&] { ++ended; });
    Drag(Screen({45, 65}), Screen({45, 45}));
    ASSERT_TRUE(PumpUntil([&] { return ended == 1; }));
    EXPECT_DOUBLE_EQ(scrub->GetValue(), 20.0);

    Drag(Screen({50, 117}), Screen({50, 97})); // twenty pixels a semitone
    // The value can change while the button is still down; waiting for the capture to end as well
    // makes sure the release has been handled before the result is read.
    ASSERT_TRUE(PumpUntil([&] { return note->GetValue() != 60.0 && frame->GetCaptureWindow() == nullptr; }));
    EXPECT_DOUBLE_EQ(note->GetValue(), 61.0);
    EXPECT_EQ(std::string(note->GetShownText().CStr()), "C# 4");
    Screenshot("ProductWidgets_scrub_texts.png", {20, 199, 40, 139});
}

TEST_F(ProductWidgetsX11, AUserTypesTwoPointFiveKAndReturnIntoAKnob)
{
    const UI::Rect readout = knob->GetReadoutText()->GetFrameRect();
    const UI::Point at = Screen({readout.left + readout.Width() / 2, readout.top + readout.Height() / 2});
    const auto typist = TypeIntoTheEdit({XK_2, XK_period, XK_5, XK_k, XK_Return});
    Clicks(at, 2); // a double click on the readout opens the edit
    // 2.5 with a k means 2.5 times 1000, or 2500, which is inside the knob's 0 to 10000 range and
    // exact as a float, so plain equality is enough.
    ASSERT_TRUE(PumpUntil([&] { return cutoff.GetValue() == 2500.0f; }));
    EXPECT_TRUE(typist->Typed());
    EXPECT_EQ(std::string(knob->GetReadoutText()->GetLabelText().CStr()), "2500.0");
    Screenshot("ProductWidgets_knob.png", {180, 289, 0, 109});
}

TEST_F(ProductWidgetsX11, AUserTypesCc12IntoTheMidiControllerField)
{
    SetLearnMode(true);
    ASSERT_TRUE(PumpUntil([&] { return overlay->IsVisible(); }));
    UI::VeskEditBox* field = overlay->GetEditField();
    ASSERT_NE(field, nullptr);
    const UI::Rect r = field->GetFrameRect();
    const auto typist = TypeIntoTheEdit({XK_c, XK_c, XK_1, XK_2, XK_Return});
    Clicks(Screen({r.left + r.Width() / 2, r.top + r.Height() / 2}), 1);
    // An empty assignment compares unequal to 12, so the wait also covers the time before one
    // exists. The field then shows the bare number, without the typed letters.
    ASSERT_TRUE(PumpUntil([&] { return overlay->GetAssignment() == std::optional<unsigned>(12u); }));
    EXPECT_TRUE(typist->Typed());
    EXPECT_EQ(field->GetText(), String("12"));
    Screenshot("ProductWidgets_midi_map.png", {220, 339, 125, 179});
}

TEST_F(ProductWidgetsX11, EachFamilyAsTheServerShowsIt)
{
    Screenshot("ProductWidgets_on_off_buttons.png", {0, 439, 190, 269});
    Screenshot("ProductWidgets_check_boxes.png", {0, 299, 262, 319});
    Screenshot("ProductWidgets_push_button_and_edit_box.png", {300, 479, 10, 99});
    // A lit on/off button's skin is not the unlit one's; the two share a palette row.
    const std::vector<uint32_t> on = Capture(xid, 20, 205, 1, 1), off = Capture(xid, 250, 240, 1, 1);
    ASSERT_EQ(on.size(), 1u);
    ASSERT_EQ(off.size(), 1u);
    // Both samples lie 10 pixels right of and 5 below their button's corner (20 - 10 and 205 - 200
    // for Mute, 250 - 240 and 240 - 235 for Solo), so the same spot of each skin is compared.
    EXPECT_NE(on[0], off[0]);
}

} // namespace
