// Test labels: x11
// The drop-down, the macro view and the options popup on a private X server with the built
// skins: a drop-down row chosen through XTest from a second client, and screenshots of each.
#include "vesk/panels/MacroView.h"
#include "vesk/plugin/ProductWidgetTypes.h"
#include "vesk/plugin/RootEditorObjects.h"
#include "vesk/views/OptionsView.h"

#include "vesk/controllers/VeskController.h"
#include "vesk/synth/VeskDSPSet.h"
#include "vesk/synth/element/VeskElement.h"
#include "vesk/widgets/RegisterWidgetTypes.h"
#include "vesk/widgets/VeskDropDown.h"
#include "vesk/widgets/VeskKnob.h"
#include "vesk/widgets/VeskMultiListBox.h"
#include "vesk/widgets/VeskProperOnOffButton.h"
#include "vesk/widgets/VeskProperPushButton.h"

#include "Canvas/UI/support/PaintAlone.h"
#include "Canvas/UI/support/TestFonts.h"
#include "Canvas/UI/support/X11HostRig.h"
#include "dsp/element/DSPSet.h"
#include "dsp/element/ReferenceElementHost.h"
#include "kvbase/util/io/ConfigFile.h"
#include "kvbase/util/io/ResourceManager.h"
#include "platform/window/PrivateXServer.h"
#include "ui/controls/Text.h"
#include "ui/core/Canvas.h"
#include "ui/core/Frame.h"

#include "support/TestHive.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Registered during static initialisation, so GoogleTest starts the server before the first
// suite's set-up and stops it after the last. GoogleTest owns the object; the pointer exists only
// to make the registration happen.
[[maybe_unused]] auto* const server = ::testing::AddGlobalTestEnvironment(new PrivateXServer);

// Screen position of the host window, which Click() adds to turn frame coordinates into screen
// ones.
constexpr int kLeft = 100, kTop = 100;

// A root view reduced to what the options page asks of it.
struct Host : UI::OptionsViewHost {
    void SetToolTipsEnabled(bool) override {}
    UI::PoolView* GetPoolView(uint32_t) const override { return nullptr; }
    UI::AllView* GetAllView() const override { return nullptr; }
    void ApplyLayout() override {}
    void SetStretchOctaves(int) override {}
    void RequestAudioHardwareSetup() override {}
    bool ResetTutorialAndReminders() override { return false; }
};

class EditorPopupsX11 : public X11HostRig<>, protected TestHive::Private {
protected:
    static void SetUpTestSuite()
    {
        // Fonts and embedded skins are process-wide, so they are set up once, before any window of
        // the suite is drawn.
        TestFonts::UseTestFontconfig();
        ASSERT_TRUE(Util::ResourceManager::Instance().LoadEmbedded(String("KvResEmbed")));
    }
    // The order is left, right, top, bottom with inclusive edges: 100 to 799 is 700 columns and
    // 100 to 619 is 520 rows, the size of the root window below.
    UI::Rect HostRect() const override { return {kLeft, kLeft + 699, kTop, kTop + 519}; }
    void Populate() override
    {
        // Comes first because the canvas keys and both accessors below reach into this set.
        set = DSP::Vesk::CreateDSPSet(&store, nullptr, &elementHost, nullptr, 0, UI::MakeEditorObjects);
        set->Configure(44100.0f, 1);
        RegisterWidgetTypes(*canvas);
        UI::PrepareCanvas(*canvas);
        // The casts fix the type of the stored pointer as KeyValueCoding. The same set is offered
        // under two keys, before any widget exists that could look them up.
        canvas->SetValueForKey("dsp", static_cast<Controller::KeyValueCoding*>(set.get()));
        canvas->SetValueForKey("DSPSet", static_cast<Controller::KeyValueCoding*>(set.get()));
        root = new UI::Window(frame, nullptr, "Root");
        root->SetBounds(0, 0, 700, 520);
        frame->SetRootWindow(root);
    }
    void TearDown() override
    {
        // The rig goes down first: the canvas and the views hold raw pointers into the set, which
        // must outlive them.
        X11HostRig::TearDown();
        set.reset();
    }
    UI::VeskController& Controller()
    {
        // Valid only between Populate() and TearDown(), as it dereferences the set.
        return *static_cast<DSP::Vesk::VeskDSPSetContents&>(set->GetContents()).GetRootController();
    }
    DSP::Vesk::VeskElement& Element()
    {
        return *static_cast<DSP::Vesk::VeskDSPSetContents&>(set->GetContents()).GetVeskElement();
    }
    // Frame coordinates.
    void Click(const UI::Point& at)
    {
        // Screen -1 is the one the pointer is already on. Motion comes first because a button
        // event happens wherever the pointer stands.
        XTestFakeMotionEvent(peer, -1, kLeft + at.x, kTop + at.y, CurrentTime);
        XTestFakeButtonEvent(peer, 1, True, CurrentTime);
        XTestFakeButtonEvent(peer, 1, False, CurrentTime);
        // Sends the buffered requests without waiting for their effect, so callers must pump
        // events until the result shows.
        XFlush(peer);
    }
    static void Screenshot(UI::Window& window, const char* name) { Painted(window).Save(name); }

    Util::ConfigFile store {String("SOFTWARE/Tolvane/EditorPopupsX11")};
    DSP::ReferenceElementHost elementHost;
    std::unique_ptr<DSP::DSPSet> set;
    UI::Window* root = nullptr;
};

TEST_F(EditorPopupsX11, ADropDownRowChosenWithTheMouse)
{
    auto* dropDown = new UI::VeskDropDown(frame, root, "Wave");
    dropDown->GetButton()->SetBounds(0, 0, 150, 25);
    dropDown->GetUpArrow()->SetBounds(0, 4, 8, 7);
    dropDown->GetDownArrow()->SetBounds(0, 0, 8, 7);
    dropDown->GetItemColumn()->SetProperty<unsigned>("Cell Width", 100u);
    dropDown->SetBounds(40, 40, 220, 160);
    dropDown->AddCategory(String("Basic"), {String("Sine"), String("Saw"), String("Square")});
    dropDown->AddCategory(String("Noise"), {String("White"), String("Pink")});
    dropDown->SetItems({String("Sine"), String("Saw"), String("Square"), String("White"), String("Pink")});
    // Values count through the flat list given to SetItems, so 0 is Sine.
    dropDown->ShowValue(0);
    ASSERT_EQ(dropDown->GetShownLabel(), String("Sine"));

    // The button is 150 by 25 at the drop-down's origin (40, 40); this hits it 20 pixels in, at
    // mid-height.
    Click({40 + 20, 40 + 12});
    ASSERT_TRUE(PumpUntil([&] { return dropDown->IsOpen(); }));
    // Column 1 holds the items of the current category, and three rows match Basic, where Sine
    // belongs. The row lookup below needs those rows to exist.
    ASSERT_TRUE(PumpUntil([&] { return dropDown->GetListBox()->GetRowCount(1) == 3u; }));
    Screenshot(*root, "drop-down-open-x11.png");

    // Rows count from 0, so row 2 is Square. The rectangle is in frame coordinates, as Click()
    // expects.
    const UI::Rect square = dropDown->GetListBox()->GetRow(1, 2)->GetFrameRect();
    Click({square.left + 5, square.top + square.Height() / 2});
    ASSERT_TRUE(PumpUntil([&] { return dropDown->GetShownLabel() == String("Square"); }));
    // The label may change before the list has closed, so the closing is waited for separately.
    EXPECT_TRUE(PumpUntil([&] { return !dropDown->IsOpen(); }));
    EXPECT_FALSE(dropDown->GetButton()->IsOn());
    // A capture left behind would keep drawing mouse events to the closed list.
    EXPECT_EQ(frame->GetCaptureWindow(), nullptr);
}

TEST_F(EditorPopupsX11, TheMacroViewAndTheOptionsPopupAsDrawn)
{
    Element().SetMacroName(0, String("Cutoff"));
    auto* macros = new UI::MacroView(frame, root, "Macro View", Controller().GetMacroController().get());
    macros->SetBounds(0, 0, 320, 220);
    Screenshot(*macros, "macro-view-x11.png");
    // Macro 0 is shown with its number counted from 1.
    EXPECT_EQ(macros->GetKnob(0)->GetLabel()->GetLabelText(), String("1- Cutoff"));
    // Hidden so that it does not appear in the screenshot of the root below.
    macros->Hide();

    Host page;
    auto* options = new UI::OptionsView(frame, root, "Options View", &page, &Controller());
    options->Show();
    // The view sets its own bounds; the test gives none. Left 10 to right 652 is 643 columns, top
    // 30 to bottom 487 is 458 rows.
    EXPECT_EQ(options->GetBounds(), (UI::Rect {10, 652, 30, 487}));
    // From the root: a window's drawing alone places its children by their frame positions.
    Screenshot(*root, "options-view-x11.png");
}

} // namespace
