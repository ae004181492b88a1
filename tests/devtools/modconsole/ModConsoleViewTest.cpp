/*
 * Builds the modulation console window on a bare test frame and checks its labels, command field
 * and visibility. Publish places a DSP set on the canvas, and a view made afterwards has a
 * controller; without it the view still works but has none. Text goes in through the command
 * field, and replies are read from the history labels, where index 0 is the newest.
 */
#include "devtools/modconsole/ModConsoleView.h"

#include "devtools/modconsole/ModConsoleController.h"

#include "vesk/plugin/RootEditorObjects.h"
#include "vesk/synth/VeskDSPSet.h"
#include "vesk/views/ModView.h"
#include "vesk/widgets/RegisterWidgetTypes.h"
#include "vesk/widgets/VeskEditBox.h"

#include "ui/controls/PushButton.h"
#include "ui/controls/Text.h"

#include "dsp/element/DSPSet.h"
#include "dsp/element/ReferenceElementHost.h"

#include "kvbase/util/io/ConfigFile.h"
#include "support/TestHive.h"

#include "vesk/plugin/widgets/WidgetFixture.h"

namespace {

struct ModConsoleViewTest : TestHive::Private, WidgetFixture {
    ModConsoleViewTest() { root.SetBounds(0, 0, 400, 300); }

    // Tests that need a controller call this before making the view. The canvas receives a plain
    // pointer, cast to the key-value base it is stored as, while the fixture keeps ownership of
    // the set.
    void Publish()
    {
        set = DSP::Vesk::CreateDSPSet(&store, nullptr, &host, nullptr, 0, UI::MakeEditorObjects);
        set->Configure(44100.0f, 1);
        canvas.SetValueForKey("DSPSet", static_cast<Controller::KeyValueCoding*>(set.get()));
    }
    std::string Label(const UI::ModConsoleView& view, unsigned i) const
    {
        return view.GetHistoryLabel(i)->GetLabelText().CStr();
    }
    // Setting the text does not commit it here; the direct TextEdited call does, as no key events
    // arrive.
    void Commit(UI::ModConsoleView& view, const char* line)
    {
        view.GetCommandField()->SetText(String(line));
        view.GetCommandField()->TextEdited();
    }

    // The store and host are declared before the set, which is given their addresses and must be
    // destroyed first.
    Util::ConfigFile store {String("SOFTWARE/Tolvane/ModConsoleViewTest")};
    DSP::ReferenceElementHost host;
    std::unique_ptr<DSP::DSPSet> set;
    UI::Window root {&frame, nullptr, "Root"};
};

TEST_F(ModConsoleViewTest, NewViewShowsTheHelpAndCommittedLinesMoveUp)
{
    Publish();
    UI::ModConsoleView view(&frame, &root, "Mod Console");
    ASSERT_TRUE(view.GetController());
    EXPECT_EQ(Label(view, 0), "\t\tDisconnect Module Input index");
    EXPECT_EQ(Label(view, 3), "Modulation Console");
    EXPECT_EQ(Label(view, 4), "");
    EXPECT_EQ(Label(view, 6), "");
    EXPECT_EQ(view.GetHistoryLabel(2)->GetName(), String("History Label 2"));

    Commit(view, "Display Master Gain 2");
    EXPECT_EQ(view.GetCommandField()->GetText(), String()) << "the field is cleared";
    // The echo and its reply push the help up by two, so its last line moves from label 0 to label
    // 2.
    EXPECT_EQ(Label(view, 0), "Envelope 5");
    EXPECT_EQ(Label(view, 1), "Display Master Gain 2");
    EXPECT_EQ(Label(view, 2), "\t\tDisconnect Module Input index");
}

TEST_F(ModConsoleViewTest, WithoutADSPSetThereIsNoControllerAndLinesAreDropped)
{
    UI::ModConsoleView view(&frame, &root, "Mod Console");
    EXPECT_FALSE(view.GetController());
    Commit(view, "help");
    // The labels stay empty even for "help", yet the field is cleared as after a normal commit.
    for (unsigned i = 0; i < UI::ModConsoleView::kHistoryLabels; ++i)
        EXPECT_EQ(Label(view, i), "") << i;
    EXPECT_EQ(view.GetCommandField()->GetText(), String());
}

// Closing only hides the window. The controller lives on, so after showing it again "go east"
// still continues the adventure begun by "Bees".
TEST_F(ModConsoleViewTest, CloseHidesAndKeepsTheHistory)
{
    Publish();
    UI::ModConsoleView view(&frame, &root, "Mod Console");
    Commit(view, "Bees");
    view.GetCloseButton()->Clicked();
    EXPECT_FALSE(view.IsVisible());
    view.Show();
    EXPECT_EQ(Label(view, 0), "You see a swing.");
    Commit(view, "go east");
    EXPECT_EQ(Label(view, 0), "There are exits to the East and West.") << "the adventure goes on";
}

// The order is essential, since registration changes what the same factory call returns and is not
// undone here. Before it the result is some other, hidden window, and after it a real console
// under the given parent.
TEST_F(ModConsoleViewTest, ModulationViewMakesAHiddenStandInUntilTheConsoleIsRegistered)
{
    UI::Window* standIn = UI::ModView::CreateModConsoleView(&frame, &root, "Mod Console");
    EXPECT_EQ(dynamic_cast<UI::ModConsoleView*>(standIn), nullptr);
    EXPECT_FALSE(standIn->IsVisible());
    UI::ModConsoleView::Register();
    UI::Window* console = UI::ModView::CreateModConsoleView(&frame, &root, "Mod Console");
    EXPECT_NE(dynamic_cast<UI::ModConsoleView*>(console), nullptr);
    EXPECT_EQ(console->GetParent(), &root);
}

} // namespace
