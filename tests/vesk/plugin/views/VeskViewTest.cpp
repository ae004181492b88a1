// Test labels: editor
#include "vesk/plugin/views/ViewFixture.h"

#include "vesk/controllers/ContextMenuHandler.h"
#include "vesk/controllers/ModAssignContextMenuHandler.h"
#include "vesk/controllers/ModDragController.h"
#include "vesk/controllers/ModOutputContextMenuHandler.h"
#include "vesk/controllers/PresetController.h"
#include "vesk/controllers/SelectionController.h"
#include "vesk/controllers/SynthController.h"
#include "vesk/controllers/VeskController.h"
#include "vesk/display/AudioCanvas.h"
#include "vesk/display/AudioUpdater.h"
#include "vesk/modulation/ModCommands.h"
#include "vesk/panels/SamplePanelView.h"
#include "vesk/panels/VeskPopupWindow.h"
#include "vesk/sampleeditor/EditorSelectionOverlay.h"
#include "vesk/views/AllView.h"
#include "vesk/views/PianoView.h"
#include "vesk/views/PoolView.h"
#include "vesk/views/TimeView.h"
#include "vesk/views/VeskView.h"
#include "vesk/views/VeskViewLayout.h"
#include "vesk/widgets/CommandInvocationEditFunction.h"
#include "vesk/widgets/CommandInvocationString.h"
#include "vesk/widgets/VeskDrawerButton.h"
#include "vesk/widgets/VeskResizeButton.h"
#include "vesk/widgets/VeskSlider.h"
#include "vesk/widgets/VeskToolTip.h"

#include "ui/core/DragDrop.h"
#include "ui/core/PlatformSupportFactory.h"
#include "ui/core/WindowAnimator.h"
#include "ui/platform/NativeMenu.h"
#include "vesk/display/VeskSpectrogram.h"
#include "vesk/display/Waveform.h"

#include "kvbase/util/io/ConfigFile.h"
#include "kvbase/util/io/Path.h"
#include "kvbase/util/params/BoolParam.h"

#include "ui/core/CommandManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>

#include "vesk/controllers/GlobalController.h"
#include "vesk/panels/LiteMixerPopup.h"
#include "vesk/panels/SimpleTutorialPopup.h"
#include "vesk/panels/VennicRTPopup.h"
#include "vesk/views/GenPickerView.h"
#include "vesk/views/OptionsView.h"
#include "vesk/widgets/VeskProperOnOffButton.h"
#include "vesk/widgets/VeskProperPushButton.h"

namespace {

using namespace UI::RootSlot;

// Compares the four edges rather than the size. Rectangles here include their right and bottom
// edges (the full-height panels below end at row 629 of 630), so a width or height test could not
// tell an empty slot from a one-pixel one.
bool IsZero(const UI::Rect& r)
{
    return r.left == 0 && r.right == 0 && r.top == 0 && r.bottom == 0;
}

// Builds a panel set from named flags: index 3 is the sample drawer, 4 the master drawer, 5 the
// piano and 6 the mod view. The other bits keep their default. The same indices go to
// SetPanelVisible and IsPanelVisible further down.
UI::PanelBits Bits(bool sample, bool master, bool piano, bool mod)
{
    UI::PanelBits bits;
    bits[3] = sample;
    bits[4] = master;
    bits[5] = piano;
    bits[6] = mod;
    return bits;
}

// A 1080 x 630 editor with the default metrics and drawer buttons of plausible sizes.
UI::RootLayoutInputs Editor()
{
    // The button, slider and view sizes are width first, then height: the 14 x 96 tool slider must
    // come out 14 wide and upright. Tests change single fields of the returned copy, so a case
    // differs from this base by just what it sets.
    UI::RootLayoutInputs in;
    in.width = 1080;
    in.height = 630;
    in.sampleButton = {20, 110};
    in.masterButton = {20, 100};
    in.sampleTabY = 4;
    in.masterTabY = 2;
    in.modButton = {90, 20};
    in.keyboardButton = {100, 22};
    in.genPicker = {208, 60};
    in.opacitySlider = {110, 14};
    in.toolSlider = {14, 96};
    in.timeView = {600, 40};
    in.metrics = UI::DefaultRootMetrics();
    return in;
}

// Runs six combinations of the two right drawers through the layout. Slots are mostly compared
// with their neighbours rather than with fixed columns, so the checks hold the chain from pool
// frame to tab button, tab gap, sample panel and master panel together.
TEST(RootLayoutTest, RightDrawersFollowTheirBits)
{
    struct Case {
        bool sample, master;
        // With 2 here the sample bit has no effect: {true, false, 2} expects the numbers of the
        // row with both drawers closed, and {true, true, 2} those of the row with the master
        // drawer alone.
        int32_t docked;
        // Expected width of the strip left of the sample panel: 6 with both drawers closed, 4 with
        // the sample drawer open, 3 with the master drawer alone.
        int tabGap;
        // True where the sample drawer counts as open. The master panel then starts on the
        // separator's last column; otherwise it starts two pixels left of the sample panel's own
        // left edge, so the two overlap.
        bool masterOnSeparator;
    };
    const Case cases[] = {
        {false, false, 0, 6, false},
        {true, false, 0, 4, true},
        {false, true, 0, 3, false},
        {true, true, 0, 4, true},
        // Docked panel 2 closes the sample drawer whatever its bit says; the master bit still counts.
        {true, false, 2, 6, false},
        {true, true, 2, 3, false},
    };
    for (const Case& c : cases) {
        UI::RootLayoutInputs in = Editor();
        in.dockedPanel = c.docked;
        const auto r = UI::ComputeRootLayout(in, Bits(c.sample, c.master, false, false));
        // Adds the row's inputs to a failure message, as the expectations below are the same lines
        // for all six rows.
        SCOPED_TRACE(testing::Message() << c.sample << c.master << " docked " << c.docked);
        EXPECT_EQ(r[kRightTabGap].Width(), c.tabGap);
        EXPECT_EQ(r[kSamplePanel].left, r[kRightTabGap].right);
        EXPECT_EQ(r[kMasterPanel].left, c.masterOnSeparator ? r[kSeparator].right : r[kSamplePanel].left - 2);
        // Both panel widths are checked for closed drawers too: closing one moves the rectangles
        // but must not shrink or empty them.
        EXPECT_EQ(r[kSamplePanel].Width(), 202);
        EXPECT_EQ(r[kMasterPanel].Width(), 205);
        // The drawers reach the view's bottom row, under the global strip.
        EXPECT_EQ(r[kSamplePanel].top, 62);
        // The bottom edge is inclusive, so 629 is the last of 630 rows and the panel is 629 - 62 +
        // 1 = 568 high.
        EXPECT_EQ(r[kSamplePanel].bottom, 629);
        // The pool frame ends two pixels left of the right side's extent.
        EXPECT_EQ(r[kRightTabGap].left - r[kSampleButton].left, 18);
        EXPECT_EQ(r[kSampleButton].left, r[kPoolFrame].right + 1);
    }
}

// Slots 11, 12 and 15 are part of the 27 but belong to no panel, so they must stay zero in each of
// the 16 x 3 x 2 = 96 combinations of bits, docked panel and mod docking.
TEST(RootLayoutTest, UnusedSlotsStayEmptyForEveryState)
{
    for (unsigned mask = 0; mask < 16; ++mask)
        for (const int32_t docked : {0, 1, 2})
            for (const bool modDocked : {false, true}) {
                UI::RootLayoutInputs in = Editor();
                in.dockedPanel = docked;
                in.modViewDocked = modDocked;
                // The mask's bits 1, 2, 4 and 8 stand for sample, master, piano and mod. Each
                // masked value converts to bool, so mask 6 gives master and piano.
                const auto r = UI::ComputeRootLayout(in, Bits(mask & 1, mask & 2, mask & 4, mask & 8));
                // An assertion that ends the test, because the fixed indices on the next line rely
                // on the result having this size.
                ASSERT_EQ(r.size(), 27u);
                EXPECT_TRUE(IsZero(r[11]) && IsZero(r[12]) && IsZero(r[15])) << mask << " " << docked;
            }
}

// Compares the layout with both lower drawers closed to the one with both open. From top to bottom
// come the mod view, the piano and the bottom edge; with inclusive edges, bottom + 1 as the next
// top means that they touch without a gap or a shared row.
TEST(RootLayoutTest, BottomDrawersStackModAboveKeyboard)
{
    UI::RootLayoutInputs in = Editor();
    const auto closed = UI::ComputeRootLayout(in, Bits(false, false, false, false));
    const auto both = UI::ComputeRootLayout(in, Bits(false, false, true, true));
    // Opening both drawers lifts the pool frame by their heights.
    EXPECT_EQ(closed[kPoolFrame].bottom - both[kPoolFrame].bottom, 183 + 77);
    EXPECT_EQ(both[kPiano].top, both[kMod].bottom + 1);
    EXPECT_EQ(both[kBottomEdge].top, both[kPiano].bottom + 1);
    // The mod button starts at 39 + 2 + 14 = 55. The first two terms come from the tools column:
    // without a tools width the same button starts at 14, as the test for missing metrics checks.
    EXPECT_EQ(both[kModButton].left, 39 + 2 + 14);
    EXPECT_EQ(both[kKeyboardButton].left, both[kModButton].right + 1);
    EXPECT_EQ(both[kPiano].right, both[kRightTabGap].left - 3);
    // An undocked mod view takes no room even with its bit set.
    in.modViewDocked = false;
    const auto undocked = UI::ComputeRootLayout(in, Bits(false, false, true, true));
    // The piano now begins right at the tab gap, sharing its last row, although the mod bit is
    // still set. Docking therefore decides before the bit does.
    EXPECT_EQ(undocked[kPiano].top, undocked[kBottomTabGap].bottom - 1);
}

// Showing the time view shortens the pool instead of moving the frame around it. Even while hidden
// the time view has a rectangle of its full 40 rows, placed just below the pool.
TEST(RootLayoutTest, TimeViewTakesItsHeightFromThePools)
{
    UI::RootLayoutInputs in = Editor();
    const auto hidden = UI::ComputeRootLayout(in, {});
    EXPECT_EQ(hidden[kPoolEmpty].bottom, hidden[kPoolFrame].bottom);
    EXPECT_EQ(hidden[kTime].top, hidden[kPoolEmpty].bottom + 1);
    EXPECT_EQ(hidden[kTime].Height(), 40);
    in.timeViewVisible = true;
    const auto shown = UI::ComputeRootLayout(in, {});
    // With the frame's bottom at row b, the pool ends at b - 43, the time view starts at b - 40
    // and ends at b - 1. That is exactly 40 rows, with two free rows above it and one below.
    EXPECT_EQ(shown[kPoolEmpty].bottom, shown[kPoolFrame].bottom - 3 - 40);
    EXPECT_EQ(shown[kTime].top, shown[kPoolEmpty].bottom + 3);
    EXPECT_EQ(shown[kTime].bottom, shown[kPoolFrame].bottom - 1);
    EXPECT_EQ(shown[kPoolEmpty].left, 39 + 10);
    EXPECT_EQ(shown[kPoolEmpty].right, shown[kPoolFrame].right + 6 - 10);
    // The extension widens the pool slot used with a sample, from left edge 49 to 24. The slot for
    // an empty pool and the one for all pools keep their left edge, so the sliders and views
    // placed against them do not shift.
    in.poolLeftExtension = true;
    const auto extended = UI::ComputeRootLayout(in, {});
    EXPECT_EQ(extended[kPoolWithSample].left, extended[kPoolEmpty].left - 25);
    EXPECT_EQ(extended[kAllPoolsEmpty].left, extended[kPoolEmpty].left);
}

TEST(RootLayoutTest, MissingMetricsLeaveTheirSlotsEmpty)
{
    UI::RootLayoutInputs in = Editor();
    // The metrics are optional integers. Resetting one must empty each slot that depends on it
    // rather than count as zero and give a plausible but wrong rectangle.
    in.metrics.toolsWidth.reset();
    const auto r = UI::ComputeRootLayout(in, {});
    for (const size_t i : {kGlobal, kTools, kGenPicker, kAllPoolsEmpty, kPoolFrame, kPoolEmpty, kPoolWithSample,
                           kOpacitySlider, kBrushSlider, kEraserSlider, kTime})
        EXPECT_TRUE(IsZero(r[i])) << i;
    // The drawers stay where they were computed, at x 0 and y 0.
    EXPECT_EQ(r[kSampleButton].left, 0);
    EXPECT_EQ(r[kSampleButton].top, 4);
    // The right side does not depend on the tools width, so its tab gap keeps the usual 6 pixels
    // for closed drawers.
    EXPECT_EQ(r[kRightTabGap].Width(), 6);
    EXPECT_EQ(r[kModButton].left, 14);

    in = Editor();
    // One metric per side is enough to empty that side: the master width and keyboard height are
    // still present, yet the master panel and the piano go to zero along with the slots that need
    // the removed values.
    in.metrics.synthWidth.reset();
    in.metrics.modHeight.reset();
    const auto sides = UI::ComputeRootLayout(in, {});
    for (const size_t i : {kSamplePanel, kMasterPanel, kSampleButton, kMasterButton, kRightEdge, kRightTabGap,
                           kSeparator, kPiano, kMod, kKeyboardButton, kModButton, kBottomEdge, kBottomTabGap})
        EXPECT_TRUE(IsZero(sides[i])) << i;
    // Without a right side the pool frame takes the room up to the window: 1080 - 2 = 1078.
    EXPECT_EQ(sides[kPoolFrame].right, 1080 - 2);
}

TEST(RootLayoutTest, ExtremeMetricsStayInRange)
{
    // A layout file may give any integer; the sums must not overflow (the sanitizer would stop here).
    for (const int extreme : {std::numeric_limits<int>::max(), std::numeric_limits<int>::min()}) {
        // Each extreme goes into nine metrics and one button size at once, so that sums of several
        // of them would leave the range of int. Signed overflow is undefined in C++, which is why
        // the inputs have to be limited before they are added.
        UI::RootLayoutInputs in = Editor();
        auto& m = in.metrics;
        for (std::optional<int>* metric :
             {&m.toolsWidth, &m.globalPanelHeight, &m.synthWidth, &m.masterWidth, &m.rightTabGapWidth, &m.modHeight,
              &m.keyboardHeight, &m.opacityNudgeLeft, &m.eraserNudgeDown})
            *metric = extreme;
        in.sampleButton = {extreme, extreme};
        const auto r = UI::ComputeRootLayout(in, Bits(true, true, true, true));
        EXPECT_TRUE(IsZero(r[11]));
        // The value is widened before std::abs because the absolute value of the smallest int does
        // not fit in an int. The bound, 1 << 24 = 16777216, shows that the inputs were limited and
        // did not merely happen to wrap.
        EXPECT_LT(std::abs(static_cast<long long>(r[kEraserSlider].top)), 1LL << 24);
    }
}

// Checks the three sliders against the pool and the tools column. With the base inputs the brush
// slider starts at 39 - 1 - 4 = 34 and, 14 wide, ends at 47, which leaves column 48 free before
// the pool at 49.
TEST(RootLayoutTest, SlidersFollowTheirNudges)
{
    const auto r = UI::ComputeRootLayout(Editor(), {});
    EXPECT_EQ(r[kOpacitySlider].left, r[kPoolEmpty].right - 127);
    EXPECT_EQ(r[kOpacitySlider].top, r[kPoolEmpty].bottom + 26);
    EXPECT_EQ(r[kBrushSlider].left, 39 - 1 - 4);
    EXPECT_LT(r[kBrushSlider].right, r[kPoolEmpty].left);
    EXPECT_EQ(r[kBrushSlider].top, 62 + 150);
    EXPECT_EQ(r[kEraserSlider].top, 62 + 211);
    // The upright size sliders keep their own size, not the lying opacity slider's, and a wide
    // one moves left rather than reach over the pool.
    for (const size_t slot : {kBrushSlider, kEraserSlider}) {
        EXPECT_EQ(r[slot].Width(), 14);
        EXPECT_EQ(r[slot].Height(), 96);
    }
    UI::RootLayoutInputs wide = Editor();
    // At 40 wide the slider would reach column 73 from its normal start at 34. It ends at 48
    // instead, one before the pool, and so starts at 48 - 39 = 9.
    wide.toolSlider = {40, 116};
    const auto w = UI::ComputeRootLayout(wide, {});
    EXPECT_LT(w[kBrushSlider].left, 39 - 1 - 4);
    EXPECT_EQ(w[kBrushSlider].right, w[kPoolEmpty].left - 1);
    EXPECT_EQ(w[kEraserSlider].left, w[kBrushSlider].left);
    // With the pool reaching 25 pixels left for its frequency ruler, they end before the first
    // column the ruler's labels may take, 16 in from the pool's new left edge.
    wide.poolLeftExtension = true;
    const auto e = UI::ComputeRootLayout(wide, {});
    // With the pool's left edge at 24 the labels may start at column 40, so the slider may end at
    // 39. At 40 wide it then starts at column 0, which is as far left as it can go without being
    // cut.
    EXPECT_EQ(e[kBrushSlider].right, e[kPoolWithSample].left + 16 - 1);
    EXPECT_EQ(e[kEraserSlider].left, e[kBrushSlider].left);
    // 1079 - 207 = 872 is also the picker's left edge, 1080 - 208, so the global strip and the
    // picker share one column.
    EXPECT_EQ(r[kGlobal].right, 1079 - 207);
    EXPECT_EQ(r[kGenPicker].left, 1080 - 208);
    EXPECT_EQ(r[kTools].bottom, 631);
}

// The eraser slider's nudge takes it 211 pixels down the tools column: with a lower drawer open
// that ran past the pools over the drawer's first tab ("LFO 1"). Each slider ends on the pools'
// bottom row at the lowest, and keeps its nudge where it fits.
TEST(RootLayoutTest, SizeSlidersEndAboveTheLowerDrawers)
{
    struct Case {
        bool piano, mod;
    };
    // Goes through the four states of the lower drawers with both right drawers open. The lower
    // the pool frame ends, the more room the sliders have; with both lower drawers open it ends
    // 260 rows higher.
    for (const Case c : {Case {false, false}, Case {true, false}, Case {false, true}, Case {true, true}}) {
        SCOPED_TRACE(testing::Message() << "piano " << c.piano << " mod " << c.mod);
        const auto r = UI::ComputeRootLayout(Editor(), Bits(true, true, c.piano, c.mod));
        const int lowest = r[kPoolFrame].bottom;
        for (const size_t slot : {kBrushSlider, kEraserSlider}) {
            EXPECT_LE(r[slot].bottom, lowest) << slot;
            EXPECT_EQ(r[slot].Height(), 96) << slot;
        }
        // Picks the topmost thing under the pools. The mod view lies above the piano, so it is
        // tested first; with both drawers closed the bottom edge is what the slider must stay
        // above.
        const int drawerTop = c.mod ? r[kMod].top : c.piano ? r[kPiano].top : r[kBottomEdge].top;
        EXPECT_LT(r[kEraserSlider].bottom, drawerTop);
        // A slider 96 high that ends on row `lowest` starts at lowest - 95. The eraser's normal
        // place covers rows 273 to 368, so it moves up once the frame ends above row 368; the
        // brush, at 212 to 307, moves up only when it ends above 307.
        EXPECT_EQ(r[kEraserSlider].top, std::min(62 + 211, lowest - 95));
        EXPECT_EQ(r[kBrushSlider].top, std::min(62 + 150, lowest - 95));
    }
}

// A macro knob's key path is cut down to its last name, while another parameter keeps the full
// path. An empty path stays empty, which the menu commands rely on to recognise a widget bound to
// nothing.
TEST(VeskViewStaticTest, KnobContextKeyNamesMacroKnobs)
{
    const std::pair<const char*, const char*> cases[] = {
        {"dsp.Vesk Element.Macro_Knob_3", "Macro_Knob_3"},
        {"dsp.Vesk Element.Pool_Gain_0", "dsp.Vesk Element.Pool_Gain_0"},
        {"", ""},
    };
    for (const auto& [path, key] : cases)
        EXPECT_EQ(UI::VeskView::KnobContextKey(String(path)), String(key)) << path;
}

// The root view with its context menus written down instead of shown.
class MenuRecordingView : public UI::VeskView {
public:
    // Without panels unless built: the panels cost seconds under the sanitizers.
    MenuRecordingView(UI::Frame* frame, UI::VeskController* controller) : VeskView(frame, controller, WithoutPanels {})
    {
    }
    // Empty tag type that selects the constructor which builds the panels. The two constructors
    // would otherwise have the same parameters, and the costly one should be chosen on purpose.
    struct Built {};
    MenuRecordingView(UI::Frame* frame, UI::VeskController* controller, Built) : VeskView(frame, controller) {}

    // Records the caption and returns the answer set by the test, so no dialog blocks the run. The
    // question's text is not kept.
    bool AskYesNo(const String& caption, const String&) override
    {
        questions.push_back(caption.CStr());
        return answerYes;
    }
    void OpenWebPage(const String& url) override { webPages.push_back(url.CStr()); }

    std::vector<std::string> questions;
    // The answer is no unless a test sets it, so a question nobody expected takes the declining
    // path.
    bool answerYes = false;
    std::vector<std::string> webPages;

    // One menu that would have opened: its key and its item labels in order. Both are copied to
    // std::string, so the record outlives the handler it was taken from.
    struct Menu {
        std::string key;
        std::vector<std::string> items;
    };
    std::vector<Menu> menus;

protected:
    // The view picks one of three overloads by the handler's type. This one records the real key
    // path; the other two write a fixed word as the key, which lets a test tell which kind of menu
    // was asked for.
    void ShowContextMenu(UI::ContextMenuHandler& menu) override
    {
        menus.push_back({menu.GetKeyPath().CStr(), Labels(menu.GetMenu())});
    }
    void ShowContextMenu(UI::ModAssignContextMenuHandler& menu) override
    {
        menus.push_back({"mod assign", Labels(menu.GetMenu())});
    }
    void ShowContextMenu(UI::ModOutputContextMenuHandler& menu) override
    {
        menus.push_back({"mod output", Labels(menu.GetMenu())});
    }

private:
    // Copies the labels in menu order. An item without a label stays in the list as an empty
    // string, so expected lists must include it, as the macro knob's "Copy", "Paste", "Edit", "",
    // "Rename" does.
    static std::vector<std::string> Labels(const UI::Native::PopupMenu& menu)
    {
        std::vector<std::string> labels;
        for (const auto& item : menu.GetItems())
            labels.push_back(item.label.CStr());
        return labels;
    }
};

// The root view on the real controller, in place of the fixture's stand-in.
class VeskViewTest : public ViewTest::Fixture {
protected:
    // The base set-up comes first because the view is built on its frame and controller. The size
    // is set before the metrics are added, so tests that need panels in place call ApplyLayout
    // themselves.
    void SetUp() override
    {
        ViewTest::Fixture::SetUp();
        view = std::make_unique<MenuRecordingView>(&frame, &Controller());
        view->SetBounds(0, 0, 1080, 630);
        const auto metrics = UI::DefaultRootMetrics();
        // Metrics reach the view as named integer properties. Those of the lower drawers are left
        // out here, so ComputeLayout gives empty lower slots unless a test adds them. Each value
        // is dereferenced below, so the default metrics must contain all seven.
        const std::pair<const char*, std::optional<int>> named[] = {
            {"Tools Width", metrics.toolsWidth},
            {"Global Panel Height", metrics.globalPanelHeight},
            {"Interior Rectangle Margin", metrics.interiorMargin},
            {"Synth Width", metrics.synthWidth},
            {"Master Width", metrics.masterWidth},
            {"Right Drawer Edge Offset", metrics.rightEdgeOffset},
            {"Right Drawer Tab Gap Width", metrics.rightTabGapWidth}};
        for (const auto& [name, value] : named)
            view->AddProperty(String(name), String("int"), *value);
    }
    // The view refers to the frame and the controller, so it has to go before the base class takes
    // those down. Resetting is harmless if the test has already destroyed the view.
    void TearDown() override
    {
        view.reset();
        ViewTest::Fixture::TearDown();
    }

    // Owned by the test, so that a test can close the editor halfway and look at what closing left
    // behind.
    std::unique_ptr<MenuRecordingView> view;
};

// Sends the context commands through the canvas's command manager, as a widget would, and reads
// the recorded menus. Invoke returns whether the command was handled, so a refused request shows
// up both as false and as an unchanged menu count.
TEST_F(VeskViewTest, KnobContextMenusNameTheirParameter)
{
    Command::CommandManager& commands = canvas.GetCommandManager();
    const String knob("Execute Knob Context");
    const Command::CommandInvocationEditFunction macroKnob(knob, view.get(), String("dsp.Vesk Element.Macro_Knob_3"),
                                                           [] {});
    EXPECT_TRUE(commands.Invoke(macroKnob));
    const Command::CommandInvocationEditFunction gain(knob, view.get(), String("dsp.Vesk Element.Pool_Gain_0"), {});
    EXPECT_TRUE(commands.Invoke(gain));
    // The on/off button and check box send the key path alone.
    const Command::CommandInvocationString button(knob, view.get(), String("dsp.Vesk Element.Pool_Mute_0"));
    EXPECT_TRUE(commands.Invoke(button));
    ASSERT_EQ(view->menus.size(), 3u);
    EXPECT_EQ(view->menus[0].key, "Macro_Knob_3");
    EXPECT_EQ(view->menus[0].items, (std::vector<std::string> {"Copy", "Paste", "Edit"}));
    EXPECT_EQ(view->menus[1].key, "dsp.Vesk Element.Pool_Gain_0");
    // The third request carried a key path but no edit function, so the menu has no "Edit" item;
    // the first one had a function and got it.
    EXPECT_EQ(view->menus[2].items, (std::vector<std::string> {"Copy", "Paste"}));

    // A widget bound to nothing, and invocations of other kinds, open no menu.
    const Command::CommandInvocationEditFunction unbound(knob, view.get(), String(), [] {});
    const Command::CommandInvocation bare(knob, view.get());
    const Command::CommandInvocationString macroAsString(String("Execute Macro Context"), view.get(), String("x"));
    const Command::CommandInvocation modOutput(String("Execute Mod Output Context"), view.get());
    // The invocations have different types, and a braced list in a range-based for needs one
    // common type. The casts turn the derived pointers into base pointers, which the two plain
    // invocations already have.
    for (const Command::CommandInvocation* invocation :
         {static_cast<const Command::CommandInvocation*>(&unbound), &bare,
          static_cast<const Command::CommandInvocation*>(&macroAsString), &modOutput})
        EXPECT_FALSE(commands.Invoke(*invocation)) << invocation->name.CStr();
    EXPECT_EQ(view->menus.size(), 3u);

    // The macro form carries two functions where the knob form carries one, and its menu adds
    // "Rename" to "Edit". The same command name with a string invocation was refused above, so the
    // invocation's type matters and not just its name.
    const Command::CommandInvocationMacro macro(
        String("Execute Macro Context"), view.get(), String("dsp.Vesk Element.Macro_Knob_1"), [] {}, [] {});
    EXPECT_TRUE(commands.Invoke(macro));
    ASSERT_EQ(view->menus.size(), 4u);
    EXPECT_EQ(view->menus[3].items, (std::vector<std::string> {"Copy", "Paste", "Edit", "", "Rename"}));

    // Without "routing" on the canvas a source's menu has nothing to list or remove: none opens.
    const Command::CommandInvocationString source(String("Execute Mod Output Context"), view.get(), String("LFO 1"));
    canvas.RemoveValueForKey(String("routing"));
    EXPECT_FALSE(commands.Invoke(source));
    EXPECT_EQ(view->menus.size(), 4u);
}

TEST_F(VeskViewTest, ModAssignMenuAddsOnlyWhatTheRequestCarries)
{
    // The request is built up from optional parts. The first has one item and must give exactly
    // that item; the second has no items of its own, so whatever its menu lists comes from the
    // source and combine callbacks.
    Command::CommandInvocationModCommands bare(view.get());
    bare.items.push_back({String("Reset"), [] {}});
    EXPECT_TRUE(canvas.GetCommandManager().Invoke(bare));
    Command::CommandInvocationModCommands full(view.get());
    full.sourceCallback = [](const String&) {};
    full.combineCallback = [](uint32_t, uint32_t) {};
    // The values the combine choices start from; they go along with the combine callback set just
    // before.
    full.combineValues = {0, 1};
    EXPECT_TRUE(canvas.GetCommandManager().Invoke(full));
    ASSERT_EQ(view->menus.size(), 2u);
    EXPECT_EQ(view->menus[0].items, std::vector<std::string> {"Reset"});
    EXPECT_GT(view->menus[1].items.size(), 1u);
}

// Here the canvas still has its "routing" value, which is what separates this case from the
// refused one in the knob test. The labels depend on the routing, so the test asks only that there
// are some.
TEST_F(VeskViewTest, ModOutputMenuListsTheSourcesTargets)
{
    const Command::CommandInvocationString source(String("Execute Mod Output Context"), view.get(), String("LFO1"));
    EXPECT_TRUE(canvas.GetCommandManager().Invoke(source));
    ASSERT_EQ(view->menus.size(), 1u);
    EXPECT_EQ(view->menus[0].key, "mod output");
    EXPECT_FALSE(view->menus[0].items.empty());
}

TEST_F(VeskViewTest, RegistersAsTheControllersViewWhileItLives)
{
    EXPECT_EQ(Controller().GetView(), view.get());
    // Destroying the view must clear the controller's pointer to it. The controller belongs to the
    // fixture and lives on, so it would otherwise keep a dangling pointer.
    view.reset();
    EXPECT_EQ(Controller().GetView(), nullptr);
}

// The frame's colour table keeps its built-in entries except the default text colour, which the
// root view takes from the palette.
TEST_F(VeskViewTest, TheFramesTextColourComesFromThePalette)
{
    const std::optional<uint32_t> text = frame.GetCanvas()->GetPaletteColor(String("TextColor"));
    ASSERT_TRUE(text.has_value());
    // Guards the next check: if the palette held the built-in white, entry 6 would match whether
    // or not the view had copied the colour.
    EXPECT_NE(*text, 0xFFFFFFFFu) << "the palette's text colour must differ from the built-in entry";
    EXPECT_EQ(frame.GetColor(6), *text);
    EXPECT_EQ(frame.GetColor(0), 0xFF000000u);
    EXPECT_EQ(frame.GetColor(1), 0xFFFFFFFFu);
    EXPECT_EQ(frame.GetColor(2), 0u);
}

TEST_F(VeskViewTest, RegistersItsCommandsWithTheirLabels)
{
    const Command::CommandManager& commands = frame.GetCanvas()->GetCommandManager();
    const std::pair<const char*, const char*> expected[] = {{"Execute Knob Context", "Display Name"},
                                                            {"Execute Macro Context", "Display Name"},
                                                            {"Execute Mod Assign Context", "Mod Context Menu"},
                                                            {"Execute Mod Output Context", "Mod Output Context Menu"},
                                                            {"Add to Undo Stack", "Adding to Undo Stack"}};
    // A command that is not registered has no label. The "(none)" fallback turns that into a
    // readable mismatch instead of reading an empty optional.
    for (const auto& [name, label] : expected)
        EXPECT_EQ(commands.GetLabel(String(name)).value_or(String("(none)")), String(label)) << name;
    EXPECT_FALSE(commands.GetLabel(String("No Such Command")).has_value());
}

TEST_F(VeskViewTest, AppliesTheLayoutToItsPanels)
{
    // The windows are created with the view as parent and then named in the panel set. The layout
    // moves just the windows attached through that set; null entries are skipped, so two panels
    // are enough here.
    auto* gap = new UI::Window(&frame, view.get(), String("Right Tab Gap"));
    auto* separator = new UI::Window(&frame, view.get(), String("Separator"));
    UI::VeskView::Panels panels;
    panels.rightTabGap = gap;
    panels.separator = separator;
    view->AttachPanels(panels);
    view->ApplyLayout();
    EXPECT_EQ(gap->Width(), 6);
    // The gap runs from row 62 to the bottom of the 630 rows, which is 568. The set-up gives no
    // lower metrics, and the right side does not need them.
    EXPECT_EQ(gap->Height(), 630 - 62);

    view->SetPanelBits(Bits(true, false, false, false));
    view->ApplyLayout();
    EXPECT_EQ(gap->Width(), 4);
    EXPECT_EQ(separator->Width(), 3);

    // A metric that is not an integer counts as missing: the bottom drawers still lack one.
    for (const char* name : {"Keyboard Height", "Bottom Edge Height", "Bottom Drawer Tab Gap Height"})
        view->AddProperty(String(name), String("int"), 10);
    view->AddProperty(String("Mod Height"), String("string"), String("183"));
    EXPECT_TRUE(IsZero(view->ComputeLayout(view->GetPanelBits())[kBottomTabGap]));
    EXPECT_FALSE(IsZero(view->ComputeLayout(view->GetPanelBits())[kRightTabGap]));
}

TEST_F(VeskViewTest, AnimatedTransitionEndsOnTheNewRectangles)
{
    auto* separator = new UI::Window(&frame, view.get(), String("Separator"));
    UI::VeskView::Panels panels;
    panels.separator = separator;
    view->AttachPanels(panels);
    // Both layouts are computed before the bits change, since the transition takes its start and
    // end as arguments and does not work out the old state itself.
    const auto from = view->ComputeLayout({});
    const auto to = view->ComputeLayout(Bits(true, false, false, false));
    view->SetPanelBits(Bits(true, false, false, false));
    UI::WindowAnimator& animator = frame.GetAnimator();
    int ended = 0;
    const auto connection = view->AnimationsEnded.connect([&] { ++ended; });
    // Running: one move per window present, under the layout's tag; the end announced once.
    auto* gap = new UI::Window(&frame, view.get(), String("Right Tab Gap"));
    panels.rightTabGap = gap;
    view->AttachPanels(panels);
    animator.SetEnabled(true);
    view->AnimateLayoutTransition(from, to);
    // Two windows are attached, the gap and the separator, so two animations must be waiting. The
    // animator has not been ticked, so the end must not have been announced yet.
    EXPECT_EQ(animator.CountWithTag(UI::VeskView::kAnimationTag), 2);
    EXPECT_EQ(ended, 0);
    animator.RemoveWithTag(UI::VeskView::kAnimationTag);
    // Off: applied at once, the view lays out again and says so once.
    ended = 0;
    animator.SetEnabled(false);
    // Gives the separator a rectangle no layout would produce, so that the final checks prove the
    // transition placed it.
    separator->SetBounds(0, 0, 1, 1);
    view->AnimateLayoutTransition(from, to);
    EXPECT_EQ(animator.CountWithTag(UI::VeskView::kAnimationTag), 0);
    EXPECT_EQ(ended, 1);
    // The layout is in the view's own coordinates and GetFrameRect in the frame's, hence the
    // subtraction of the view's origin.
    EXPECT_EQ(separator->GetFrameRect().left - view->GetFrameRect().left, to[kSeparator].left);
    EXPECT_EQ(separator->Width(), to[kSeparator].Width());
}

TEST_F(VeskViewTest, MIDILearnOverlayFramesTheWholeEditor)
{
    // Painted before learn mode is switched on, as the reference for the pixels the overlay must
    // change.
    const Painted off(*view);
    Element().GetBoolController(String("MIDI_Learn_Enabled"))->SetValue(true);
    const Painted on(*view);
    // The outline is three pixels thick: on 1080 x 630 it covers columns 0 to 2 and 1077 to 1079,
    // and rows 0 to 2 and 627 to 629. The points below lie on its inner limits, and (3, 3) and
    // (1076, 626) are the first ones inside.
    const uint32_t outline = 0xFFDFBF6Du;
    for (const auto& [x, y] :
         std::initializer_list<std::pair<int, int>> {{0, 0}, {540, 2}, {540, 627}, {1079, 629}, {2, 300}, {1077, 300}})
        EXPECT_EQ(on.At(x, y), outline) << x << "," << y;
    for (const auto& [x, y] : std::initializer_list<std::pair<int, int>> {{3, 3}, {540, 300}, {1076, 626}}) {
        EXPECT_NE(on.At(x, y), outline) << x << "," << y;
        // The inside must differ from the picture without learn mode as well: the overlay tints
        // the whole editor and does not just draw a border.
        EXPECT_NE(on.At(x, y), off.At(x, y)) << x << "," << y;
    }
    EXPECT_NE(off.At(0, 0), outline);
}

// Enabling twice must return the same window, and the canvas must point to it. After disabling,
// both the view and the canvas must have let go, as a pointer left on the canvas would refer to a
// removed tool tip.
TEST_F(VeskViewTest, ToolTipIsMadeOnceAndRemovedFromTheCanvas)
{
    view->SetToolTipsEnabled(true);
    UI::VeskToolTip* first = view->GetToolTip();
    ASSERT_NE(first, nullptr);
    view->SetToolTipsEnabled(true);
    EXPECT_EQ(view->GetToolTip(), first);
    EXPECT_EQ(canvas.GetToolTipWindow(), first);
    EXPECT_TRUE(first->GetWrap());
    view->SetToolTipsEnabled(false);
    EXPECT_EQ(view->GetToolTip(), nullptr);
    EXPECT_EQ(canvas.GetToolTipWindow(), nullptr);
}

TEST_F(VeskViewTest, EffectPopupsFrameTheirPanels)
{
    view->BuildEffectPopups();
    const std::pair<int, const char*> popups[] = {
        {4, "Distortion Popup"}, {5, "Chorus Popup"}, {6, "Delay Popup"}, {7, "Reverb Popup"}};
    for (const auto& [index, name] : popups) {
        // The manager returns a base type, so the cast also checks that a product popup sits in
        // the slot. It must have content but stay hidden until it is shown by its index.
        auto* popup = dynamic_cast<UI::VeskPopupWindow*>(view->GetManager().GetPopup(index));
        ASSERT_NE(popup, nullptr) << name;
        EXPECT_EQ(popup->GetName(), String(name));
        EXPECT_NE(popup->GetContent(), nullptr) << name;
        EXPECT_FALSE(popup->IsVisible()) << name;
    }
    view->GetManager().ShowPopup(6);
    EXPECT_TRUE(view->GetPopupManager()->IsPopupVisible(6));
}

TEST_F(VeskViewTest, FocusIsRememberedOnlyBeforeTheFirstPopupShows)
{
    // Off screen, so the frame takes the focus without a platform window to wait for.
    UI::MemoryDrawContext offscreenSurface {"Offscreen"};
    UI::Frame offscreen {&canvas, 0, &offscreenSurface, {}, {0, 999, 0, 699}};
    // Declared after the frame, so it is destroyed before the frame it lives in. The popups and
    // knobs below are its children.
    MenuRecordingView root(&offscreen, &Controller());
    auto* first = new UI::VeskPopupWindow(&offscreen, &root, String("First"), &Controller(), 4, 0, nullptr);
    auto* second = new UI::VeskPopupWindow(&offscreen, &root, String("Second"), &Controller(), 33, 0, nullptr);
    // A window that accepts the focus, so that the frame can give it to a plain test window. The
    // inherited constructors let it be created like any other.
    struct Focusable : UI::Window {
        using Window::Window;
        bool RefusesFocus() const override { return false; }
    };
    auto* knob = new Focusable(&offscreen, &root, String("Knob"));
    auto* other = new Focusable(&offscreen, &root, String("Other"));
    offscreen.SetFocusWindow(knob);
    ASSERT_EQ(offscreen.GetFocusWindow(), knob);
    // Showing the first popup stores the window focused at that moment, the knob, so that the
    // focus can return there.
    root.GetManager().ShowPopup(4);
    ASSERT_TRUE(first->IsVisible());
    EXPECT_EQ(root.GetRememberedFocus(), knob);
    // A popup of this frame is up already: the window focused inside it is not the one to return to.
    offscreen.SetFocusWindow(other);
    // Shows the second popup while the first is still up. The focus is on `other` by now, so a
    // view that stored it on each showing would fail the last check.
    root.GetManager().SetPopupVisible(33, true, false);
    ASSERT_TRUE(second->IsVisible());
    EXPECT_EQ(root.GetRememberedFocus(), knob);
}

TEST_F(VeskViewTest, PoolViewsFollowTheDragAndTheSelectedPool)
{
    UI::PrepareCanvas(canvas);
    // Both are locals whose addresses go to the pool views, while the view itself is a member that
    // lasts until TearDown. That is why the test resets the view at its end, before these two go
    // out of scope.
    UI::AudioCanvas audioCanvas {44100.0f};
    UI::AudioUpdater updater;
    UI::VeskView::Panels panels;
    for (uint32_t pool = 0; pool < 4; ++pool)
        panels.pools[pool] = new UI::PoolView(&audioCanvas, &frame, view.get(), String("Pool %1").ArgUInt(pool),
                                              &Controller(), &updater, pool);
    view->AttachPanels(panels);
    view->SetDragHoverPool(0u);
    // The hovered pool is passed to all four views, not just to the one under the pointer, and
    // clearing it must reach all four as well.
    for (UI::PoolView* pool : panels.pools)
        EXPECT_EQ(pool->GetDropTargetPool(), std::optional<uint32_t>(0u));
    view->SetDragHoverPool(std::nullopt);
    for (UI::PoolView* pool : panels.pools)
        EXPECT_EQ(pool->GetDropTargetPool(), std::nullopt);

    EXPECT_EQ(view->GetCurrentPoolView(), panels.pools[Controller().GetSelectedPool()]);
    view->ApplyLayout();
    const auto layout = view->ComputeLayout(view->GetPanelBits());
    EXPECT_EQ(view->GetCurrentPoolView()->GetBounds().left, layout[kPoolEmpty].left);
    EXPECT_EQ(view->GetCurrentPoolView()->Width(), layout[kPoolEmpty].Width());
    // The pool views leave with the view, after it has let go of them.
    view.reset();
}

TEST_F(VeskViewTest, ModDragControllerIsTheNewestEditors)
{
    EXPECT_EQ(UI::ModDragController::Find(&canvas), view->GetModDragController().get());
    {
        // A second view on the same canvas takes over the entry. When it closes, the lookup gives
        // null although the first view is still alive, so callers of Find must cope with null.
        MenuRecordingView second(&frame, &Controller());
        EXPECT_EQ(UI::ModDragController::Find(&canvas), second.GetModDragController().get());
    }
    // The closed editor took its own entry along; the earlier one's was replaced, not kept.
    EXPECT_EQ(UI::ModDragController::Find(&canvas), nullptr);
}

TEST_F(VeskViewTest, ProductPopupsShareTheManagersSlots)
{
    UI::PopupManagerBase* base = view->GetPopupManager();
    ASSERT_NE(base, nullptr);
    // The constructor registers the popup under its index. Both ask for slot 5 and the first keeps
    // it; the second exists without a slot until it is registered by hand at the end.
    auto* first = new UI::VeskPopupWindow(&frame, view.get(), String("First"), &Controller(), 5, 0, nullptr);
    auto* second = new UI::VeskPopupWindow(&frame, view.get(), String("Second"), &Controller(), 5, 0, nullptr);
    EXPECT_EQ(view->GetManager().GetPopup(5), first);
    EXPECT_FALSE(base->RegisterPopup(6, first)) << "registered twice";

    std::vector<int> shown;
    const auto connection = view->GetManager().PopupShown.connect([&](int index) { shown.push_back(index); });
    base->ShowPopup(5);
    EXPECT_TRUE(first->IsVisible());
    EXPECT_TRUE(base->IsPopupVisible(5));
    EXPECT_EQ(shown, std::vector<int> {5});
    view->GetManager().ClosePopup(5);
    EXPECT_FALSE(base->IsPopupVisible(5));

    // Deleting a popup must free its slot. Only then does registering the second one under 5
    // succeed, where the constructor's attempt had left the first in place.
    delete first;
    EXPECT_EQ(view->GetManager().GetPopup(5), nullptr);
    EXPECT_TRUE(base->RegisterPopup(5, second));
    // The connected function writes to the local `shown`, while the manager lives until TearDown.
    // Disconnecting here keeps a later signal from reaching a vector that is gone.
    connection.disconnect();
}

TEST_F(VeskViewTest, ClosingWritesThePanelState)
{
    auto* opacity = new UI::VeskSlider(&frame, view.get(), String("Opacity"));
    auto* master = new UI::VeskDrawerButton(&frame, view.get(), String("Master"), UI::VeskDrawerButton::Style::MASTER);
    auto* sample = new UI::VeskDrawerButton(&frame, view.get(), String("Sample"), UI::VeskDrawerButton::Style::SAMPLE);
    // The sample button is on and the master button stays off, so closing must write one 1 and one
    // 0 and a swap of the two would show.
    sample->SetOn(true);
    UI::VeskView::Panels panels;
    panels.opacitySlider = opacity;
    panels.masterButton = master;
    panels.sampleButton = sample;
    view->AttachPanels(panels);
    Util::ConfigFile* settings = Controller().GetSettings();
    ASSERT_NE(settings, nullptr);
    // Stored as 1 beforehand, so that the 0 found later must have been written on closing. The
    // fallbacks 7 and -7 in the reads are values a drawer flag or slider would not give, so a key
    // that was not written fails too.
    settings->SetUInt(String("MasterViewVisible"), 1);
    // Read before the reset, because the slider goes away with the view.
    const int position = opacity->GetPosition();
    view.reset();
    EXPECT_EQ(settings->GetUInt(String("MasterViewVisible"), 7), 0u);
    EXPECT_EQ(settings->GetUInt(String("SampleViewVisible"), 7), 1u);
    EXPECT_EQ(settings->GetInt(String("EditorPanelOpacityPosition"), -7), position);
}

} // namespace

namespace {

// The stored keys that make up the editor's panel state. A new key of this kind belongs here too,
// or its value from one test would show up in the next.
constexpr const char* kPanelKeys[] = {"EditorPanelOpacityPosition",
                                      "EditorPanelBrushSizePosition",
                                      "EditorPanelEraserSizePosition",
                                      "PianoViewVisible",
                                      "ModViewVisible",
                                      "SampleViewVisible",
                                      "MasterViewVisible"};

// The whole editor, built as the main window builds it: seconds under the sanitizers, so each
// test here checks everything one build shows.
class BuiltEditorTest : public VeskViewTest {
protected:
    // The store lives on between tests: each starts with no panel state.
    void SetUp() override
    {
        VeskViewTest::SetUp();
        for (const char* key : kPanelKeys)
            Settings().DeleteValue(String(key));
    }
    std::unique_ptr<MenuRecordingView> Build()
    {
        // The bare view from the base set-up goes first, so that one root view at a time is
        // registered with the controller. Settings a test stores before calling this are what the
        // new editor starts from.
        view.reset();
        UI::PrepareCanvas(canvas);
        auto built = std::make_unique<MenuRecordingView>(&frame, &Controller(), MenuRecordingView::Built {});
        built->SetBounds(0, 0, 1080, 630);
        return built;
    }
    // The store is reached through the controller, so this works only after the base set-up has
    // run. It dereferences the pointer without a check and so needs a controller that has
    // settings.
    Util::ConfigFile& Settings() { return *Controller().GetSettings(); }
};

// At least 1, because the result is used as a divisor and a slider without room has a maximum of
// 0.
int SliderSpan(const UI::VeskSlider& slider)
{
    return std::max(slider.GetMaximum(), 1);
}

// With no stored state all four drawers start open. The steps build on each other: learn mode is
// switched off before the drop, and the drop must come before the positions are read and the
// editor closed, since it brings up the opacity slider and the time view.
TEST_F(BuiltEditorTest, StartsWithEveryDrawerOpenAndWritesItsStateOnClose)
{
    auto editor = Build();
    const UI::VeskView::Panels& p = editor->GetPanels();
    EXPECT_FALSE(editor->IsBuilding());
    for (const size_t panel : {3u, 4u, 5u, 6u})
        EXPECT_TRUE(editor->IsPanelVisible(panel)) << panel;
    for (UI::VeskDrawerButton* button : {p.sampleButton, p.masterButton, p.keyboardButton, p.modButton}) {
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->IsOn()) << button->GetName().CStr();
    }
    for (UI::Window* panel :
         std::initializer_list<UI::Window*> {p.samplePanel, p.masterPanel, p.piano, p.mod, p.separator})
        EXPECT_TRUE(panel->IsVisible()) << panel->GetName().CStr();

    // Brush and eraser at the position of size 52, the opacity slider at its spectrogram end.
    for (UI::VeskSlider* slider : {p.brushSlider, p.eraserSlider}) {
        ASSERT_GT(slider->GetMaximum(), 0);
        EXPECT_EQ(slider->GetPosition(), UI::VeskView::PositionOfToolSize(52.0f, slider->GetMaximum()));
        // Converting a size to a whole slider position and back loses a fraction of a step, so the
        // tolerance shrinks as the slider gets more positions: with 96 of them it is 1.0, with 192
        // it is 0.5.
        EXPECT_NEAR(UI::VeskView::ToolSizeOfPosition(slider->GetPosition(), slider->GetMaximum()), 52.0f,
                    96.0f / float(SliderSpan(*slider)));
    }
    EXPECT_EQ(p.opacitySlider->GetPosition(), p.opacitySlider->GetMaximum());
    EXPECT_EQ(p.opacitySlider->Width(), 108);
    // No host that can resize the editor here: the grip stays hidden.
    ASSERT_NE(editor->GetResizeGrip(), nullptr);
    EXPECT_FALSE(editor->GetResizeGrip()->IsVisible());

    // Restacked: the all-pools view and the pools at the bottom, the tool sliders on top.
    const auto& children = editor->GetChildren();
    ASSERT_GE(children.size(), 6u);
    // Children are listed from bottom to top. The pools are stacked in reverse, 3 first and 0
    // last, so the three indices counted from the front and the three from the back pin both ends
    // of the stack.
    EXPECT_EQ(children[0], static_cast<UI::Window*>(p.allPools));
    EXPECT_EQ(children[1], p.pools[3]);
    EXPECT_EQ(children[4], p.pools[0]);
    EXPECT_EQ(children[children.size() - 1], p.eraserSlider);
    EXPECT_EQ(children[children.size() - 2], p.brushSlider);
    EXPECT_EQ(children[children.size() - 3], static_cast<UI::Window*>(p.time));

    // The focus order runs through the drawer buttons after the strips' controls.
    const auto& order = frame.GetTabOrder();
    // Gives a window's place in the tab order, or the order's size if it is not in it. The chain
    // of comparisons ends with a check against that size, so a missing button fails instead of
    // sorting last unnoticed.
    const auto at = [&](const UI::Window* w) { return std::find(order.begin(), order.end(), w) - order.begin(); };
    EXPECT_GT(at(p.masterButton), 0);
    EXPECT_LT(at(p.masterButton), at(p.sampleButton));
    EXPECT_LT(at(p.sampleButton), at(p.keyboardButton));
    EXPECT_LT(at(p.keyboardButton), at(p.modButton));
    EXPECT_LT(at(p.modButton), std::ptrdiff_t(order.size()));

    // The start timer fires once.
    ASSERT_TRUE(editor->GetStartTimer().has_value());
    // The view keeps the timer's id after it has fired, so the same id can be asked for before and
    // after the tick.
    EXPECT_TRUE(frame.HasTimer(*editor->GetStartTimer()));
    frame.Tick();
    EXPECT_FALSE(frame.HasTimer(*editor->GetStartTimer()));

    // MIDI learn frames the whole editor over its panels and shows the close button.
    Element().GetBoolController(String("MIDI_Learn_Enabled"))->SetValue(true);
    // Setting the parameter is enough for the painted overlay, but the close button follows this
    // call, which is made by hand here.
    editor->OnMIDILearnModeChanged();
    EXPECT_TRUE(p.midiLearnClose->IsVisible());
    const Painted on(*editor);
    for (const int y : {0, 1, 2, 627, 628, 629})
        for (const int x : {0, 300, 700, 1079})
            EXPECT_EQ(on.At(x, y), 0xFFDFBF6Du) << x << "," << y;
    Element().GetBoolController(String("MIDI_Learn_Enabled"))->SetValue(false);

    // A file dropped on the empty pool loads there; the time view and the opacity slider come with it.
    EXPECT_FALSE(p.time->IsVisible());
    EXPECT_FALSE(p.opacitySlider->IsVisible());
    const String wav = SampleTest::WriteWav(folder, "drop.wav", {std::vector<float>(4410, 0.25f)}, 44100);
    const UI::Rect pool = p.pools[0]->GetFrameRect();
    const UI::Point origin = frame.GetScreenOrigin();
    auto& platform = UI::Native::PlatformSupportFactory::Instance();
    // A drop brings paths but no position: the view asks the platform where the pointer is. That
    // is in screen coordinates, so the frame's origin is added to the middle of the pool.
    platform.SetCursorPosition(
        UI::Point {origin.x + (pool.left + pool.right) / 2, origin.y + (pool.top + pool.bottom) / 2});
    editor->OnFilesDropped({wav});
    // The platform object is shared by all tests, so the pointer is put back at once and does not
    // stay over the pool.
    platform.SetCursorPosition(UI::Point {});
    EXPECT_TRUE(Util::Path::IsSame(Controller().GetSynthController(0, true)->GetSamplePath(), wav));
    EXPECT_TRUE(p.time->IsVisible());
    EXPECT_TRUE(p.opacitySlider->IsVisible());

    // Taken before the editor goes, since the sliders go with it. The fallback -99 in the reads
    // below is no slider position, so a key that was not written is caught.
    const int opacity = p.opacitySlider->GetPosition(), brush = p.brushSlider->GetPosition(),
              eraser = p.eraserSlider->GetPosition();
    editor.reset();
    EXPECT_EQ(Settings().GetInt(String("EditorPanelOpacityPosition"), -99), opacity);
    EXPECT_EQ(Settings().GetInt(String("EditorPanelBrushSizePosition"), -99), brush);
    EXPECT_EQ(Settings().GetInt(String("EditorPanelEraserSizePosition"), -99), eraser);
    for (const char* key : {"PianoViewVisible", "ModViewVisible", "SampleViewVisible", "MasterViewVisible"})
        EXPECT_EQ(Settings().GetUInt(String(key), 7), 1u) << key;
}

TEST_F(BuiltEditorTest, TheCompactMixerIsPopup28BelowThePickerAndFollowsTheRefreshes)
{
    auto editor = Build();
    UI::LiteMixerPopup* mixer = editor->GetLiteMixerPopup();
    ASSERT_NE(mixer, nullptr);
    EXPECT_EQ(mixer->GetName(), "Lite Mixer Popup");
    EXPECT_EQ(editor->GetManager().GetPopup(28), mixer);
    EXPECT_FALSE(mixer->IsVisible());
    const UI::Rect picker = editor->GetPanels().genPicker->GetFrameRect();
    // The mixer is placed against the picker's rectangle and not the window's, so the offsets hold
    // wherever the picker lies: its last column is 222 right of the picker's left edge, its top 37
    // below the picker's.
    const UI::Rect at = mixer->GetFrameRect();
    EXPECT_EQ(at.right, picker.left + 222);
    EXPECT_EQ(at.top, picker.top + 37);

    // The panel refresh carries the learn mode to the mixer's switch, both ways.
    const std::shared_ptr<UI::GlobalController> global = Controller().GetGlobalController();
    ASSERT_NE(global, nullptr);
    // Both directions are tried, on first and then off, so a refresh that could only switch the
    // button on would fail. It also leaves learn mode off at the end.
    for (const bool learn : {true, false}) {
        global->SetMIDILearnEnabled(learn);
        editor->Refresh();
        EXPECT_EQ(mixer->GetMIDICCModeButton()->IsOn(), learn);
    }
    editor->GetManager().TogglePopup(28);
    EXPECT_TRUE(mixer->IsVisible());
    editor->GetManager().TogglePopup(28);
}

TEST_F(BuiltEditorTest, ThePickersLiteMixerSwitchOpensAndClosesTheCompactMixerAndFollowsIt)
{
    auto editor = Build();
    UI::LiteMixerPopup* mixer = editor->GetLiteMixerPopup();
    UI::VeskProperOnOffButton* lite = editor->GetPanels().genPicker->GetLiteMixerButton();
    ASSERT_NE(lite, nullptr);
    EXPECT_EQ(lite->GetName(), "Lite Mixer Button");
    ASSERT_FALSE(mixer->IsVisible());
    EXPECT_FALSE(lite->IsOn());

    // The switch acts on the popup, and its own state must follow what the popup does. The rest of
    // the test opens and closes the mixer by other ways for that reason.
    lite->Clicked();
    EXPECT_TRUE(mixer->IsVisible());
    EXPECT_TRUE(lite->IsOn());
    lite->Clicked();
    EXPECT_FALSE(mixer->IsVisible());
    EXPECT_FALSE(lite->IsOn());

    // Closed another way, by its close button or by another popup, the switch goes off with it.
    lite->Clicked();
    ASSERT_TRUE(mixer->IsVisible());
    // Showing another popup closes the mixer, so the switch must hear about closings it did not
    // cause.
    editor->GetManager().ShowPopup(0);
    EXPECT_FALSE(mixer->IsVisible());
    EXPECT_FALSE(lite->IsOn());
    editor->GetManager().TogglePopup(28);
    EXPECT_TRUE(lite->IsOn());
    editor->GetManager().ClosePopup(28);
    EXPECT_FALSE(lite->IsOn());
}

TEST_F(BuiltEditorTest, TheOptionsResetBringsBackTheTutorialAndEveryNoticeAndSaysSo)
{
    Util::ConfigFile& settings = Settings();
    // Each setting starts at the opposite of what the reset should leave. The reads further down
    // also use that opposite as their fallback, so a key that was merely deleted fails: the reset
    // has to write the values.
    settings.SetBool(String("SimpleTutorialShowAtStart"), false);
    for (const char* key : {"FactoryContentDontShow", "AdditionalSoundsDontShow", "VennicRTDontShow"})
        settings.SetBool(String(key), true);
    for (const char* key :
         {"AdditionalSoundsLaunchCount", "AdditionalSoundsLastShownLaunchCount", "AdditionalSoundsLastShownTime"})
        settings.SetInt(String(key), 9);

    auto editor = Build();
    UI::OptionsView* options = editor->GetOptionsView();
    ASSERT_NE(options, nullptr);
    std::vector<std::string> messages;
    // Replaces the message box with one that records caption and text, so the reset neither blocks
    // nor opens a window. It is set before the click that uses it.
    options->showMessage = [&messages](const String& caption, const String& text) {
        messages.push_back(std::string(caption.CStr()) + " / " + text.CStr());
    };
    auto* reset = dynamic_cast<UI::VeskProperPushButton*>(options->GetChild(String("Reset Tutorial Button")));
    ASSERT_NE(reset, nullptr);
    EXPECT_STREQ(reset->GetCaptionText().CStr(), "Reset Tutorial & Reminders");
    reset->Clicked();

    EXPECT_TRUE(settings.GetBool(String("SimpleTutorialShowAtStart"), false));
    for (const char* key : {"FactoryContentDontShow", "AdditionalSoundsDontShow", "VennicRTDontShow"})
        EXPECT_FALSE(settings.GetBool(String(key), true)) << key;
    for (const char* key :
         {"AdditionalSoundsLaunchCount", "AdditionalSoundsLastShownLaunchCount", "AdditionalSoundsLastShownTime"})
        EXPECT_EQ(settings.GetInt(String(key), 9), 0) << key;
    EXPECT_EQ(messages, std::vector<std::string> {
                            "Reset Tutorial & Reminders / Vesk's tutorial and reminder messages have been reset."});
    // The stretch notice may show again, and the tutorial opens at the next start.
    EXPECT_TRUE(editor->GetPanels().stretchNotice->ShowIfAllowed());
    EXPECT_TRUE(editor->GetTutorialPopup()->ShowAtStartIfWanted());
}

TEST_F(BuiltEditorTest, RestoresStoredStateWithSliderPositionsKeptInRange)
{
    // Stored before the editor is built, as the state is read while building. Sample and mod have
    // no key and must therefore start open, next to the piano, whose stored 1 says the same.
    Settings().SetUInt(String("MasterViewVisible"), 0);
    Settings().SetUInt(String("PianoViewVisible"), 1);
    // Stored positions come from an earlier editor, or anyone who edits the store.
    Settings().SetInt(String("EditorPanelOpacityPosition"), -7);
    Settings().SetInt(String("EditorPanelBrushSizePosition"), 1 << 30);
    Settings().SetInt(String("EditorPanelEraserSizePosition"), 3);
    auto editor = Build();
    const UI::VeskView::Panels& p = editor->GetPanels();
    EXPECT_FALSE(editor->IsPanelVisible(4));
    EXPECT_FALSE(p.masterButton->IsOn());
    EXPECT_FALSE(p.masterPanel->IsVisible());
    // The separator lies between the two right drawers, so it hides once one of them is closed,
    // even though the sample drawer is still open.
    EXPECT_FALSE(p.separator->IsVisible());
    for (const size_t panel : {3u, 5u, 6u})
        EXPECT_TRUE(editor->IsPanelVisible(panel)) << panel;
    EXPECT_EQ(p.opacitySlider->GetPosition(), 0) << "a negative position is the minimum, not the maximum";
    EXPECT_EQ(p.brushSlider->GetPosition(), p.brushSlider->GetMaximum());
    EXPECT_EQ(p.eraserSlider->GetPosition(), std::min(3, p.eraserSlider->GetMaximum()));

    // A size the display changes itself (its wheel) moves the active tool's slider only.
    Controller().GetSelectionController()->SetCurrentTool(6);
    editor->GetCurrentPoolView()->GetOverlay()->SetBrushDiameter(28.0f);
    EXPECT_EQ(p.brushSlider->GetPosition(), UI::VeskView::PositionOfToolSize(28.0f, p.brushSlider->GetMaximum()));
    EXPECT_EQ(p.eraserSlider->GetPosition(), std::min(3, p.eraserSlider->GetMaximum()));

    // The all-pools panel takes the four pool views while it is docked and gives them back.
    Controller().SelectPool(2);
    Controller().SetDockedPanel(1);
    EXPECT_TRUE(editor->IsAllPoolsMode());
    EXPECT_TRUE(p.allPools->IsVisible());
    for (UI::PoolView* pool : p.pools)
        EXPECT_EQ(pool->GetParent(), static_cast<UI::Window*>(p.allPools));
    Controller().SetDockedPanel(0);
    EXPECT_FALSE(editor->IsAllPoolsMode());
    EXPECT_FALSE(p.allPools->IsVisible());
    // On return all four views belong to the editor again, but just the selected one is visible:
    // moving them back without updating their visibility would leave them stacked on top of each
    // other.
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(p.pools[i]->GetParent(), static_cast<UI::Window*>(editor.get())) << i;
        EXPECT_EQ(p.pools[i]->IsVisible(), i == 2) << i;
    }

    // The master drawer's button opens and closes it again, writing the flag each time.
    p.masterButton->Clicked();
    EXPECT_TRUE(editor->IsPanelVisible(4));
    EXPECT_TRUE(p.masterButton->IsOn());
    EXPECT_EQ(Settings().GetUInt(String("MasterViewVisible"), 7), 1u);
    // The flag and button change at the click, but the panel's visibility is settled when the
    // animation ends. Removing the animations and reporting the end by hand gets there without
    // ticking the frame.
    frame.GetAnimator().RemoveWithTag(UI::VeskView::kAnimationTag);
    editor->OnAnimationsFinished();
    EXPECT_TRUE(p.masterPanel->IsVisible());
    p.masterButton->Clicked();
    EXPECT_FALSE(editor->IsPanelVisible(4));
    EXPECT_FALSE(p.masterButton->IsOn());
    EXPECT_EQ(Settings().GetUInt(String("MasterViewVisible"), 7), 0u);
    frame.GetAnimator().RemoveWithTag(UI::VeskView::kAnimationTag);
    editor->OnAnimationsFinished();
    EXPECT_FALSE(p.masterPanel->IsVisible());
}

// Drags that carry only file paths.
struct FileDrag : UI::Native::DragInfo {
    uint32_t GetAllowedEffects() const override { return 1; }
    // The list of formats is the one thing this drag answers with content; the data calls report
    // that there is nothing. Hover handling must therefore decide by format alone.
    const std::set<String>& GetFormats() const override { return formats; }
    bool GetText(const String&, String&) const override { return false; }
    bool GetData(const String&, void*, size_t) const override { return false; }
    bool GetBytes(const String&, std::vector<uint8_t>&) const override { return false; }
    size_t GetDataSize(const String&) const override { return 0; }
    // Left changeable so that a test can turn the drag into one of another kind, such as text.
    std::set<String> formats {String("FilePaths")};
};

// A bare view with the four pool views, laid out, and the pointer put where a test wants it.
class PoolDropTest : public VeskViewTest {
protected:
    void SetUp() override
    {
        VeskViewTest::SetUp();
        UI::PrepareCanvas(canvas);
        UI::VeskView::Panels panels;
        for (uint32_t pool = 0; pool < 4; ++pool)
            panels.pools[pool] = new UI::PoolView(&audioCanvas, &frame, view.get(), String("Pool %1").ArgUInt(pool),
                                                  &Controller(), &updater, pool);
        // Attach, lay out, then update visibility: the tests aim at the middle of a pool's
        // rectangle, so the pool views need their real places first, and only the selected one may
        // count as shown.
        view->AttachPanels(panels);
        view->ApplyLayout();
        view->UpdatePoolViewVisibility();
    }
    void TearDown() override
    {
        // The pointer belongs to the shared platform object and not to the view, so it is put back
        // here for the tests that follow.
        UI::Native::PlatformSupportFactory::Instance().SetCursorPosition(UI::Point {});
        VeskViewTest::TearDown();
    }
    // Takes a point in the frame's coordinates and sets the pointer in screen coordinates, which
    // is where the view looks it up for drops and drags.
    void PointAt(const UI::Point& inFrame)
    {
        const UI::Point origin = frame.GetScreenOrigin();
        UI::Native::PlatformSupportFactory::Instance().SetCursorPosition(
            UI::Point {origin.x + inFrame.x, origin.y + inFrame.y});
    }
    UI::Point InsidePool(uint32_t pool) const
    {
        const UI::Rect r = view->GetPanels().pools[pool]->GetFrameRect();
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    std::string LoadedPath(uint32_t pool)
    {
        return Controller().GetSynthController(pool, true)->GetSamplePath().CStr();
    }
    bool Holds(uint32_t pool, const std::string& path)
    {
        // An empty path stands for a pool without a sample. Otherwise the paths are compared as
        // files and not as text, so two spellings of the same place count as equal.
        const std::string loaded = LoadedPath(pool);
        return path.empty() ? loaded.empty() : Util::Path::IsSame(String(loaded.c_str()), String(path.c_str()));
    }

    // Members, so they outlive TearDown, where the view and the pool views that were given their
    // addresses are destroyed.
    UI::AudioCanvas audioCanvas {44100.0f};
    UI::AudioUpdater updater;
};

TEST_F(PoolDropTest, DropLoadsOnlyTheFirstPathWhenItIsARegularLocalFile)
{
    const std::string first = SampleTest::WriteWav(folder, "first.wav", {std::vector<float>(441, 0.25f)}, 44100).CStr();
    const std::string second =
        SampleTest::WriteWav(folder, "second.wav", {std::vector<float>(441, 0.5f)}, 44100).CStr();
    const std::string missing = folder.Std("missing.wav");
    const std::string dir = folder.Std("");
    ASSERT_TRUE(Holds(0, ""));
    PointAt(InsidePool(0));

    struct Case {
        const char* name;
        std::vector<std::string> paths;
        std::string loaded; // what pool 0 holds afterwards
    };
    // The rows run in order on one view, and pool 0 keeps what it loaded last. The refused drops
    // come first, while the pool is still empty; the two accepted ones follow, and the last must
    // replace the one before. Several refused rows carry a good file in second place, which shows
    // that later paths are not tried.
    const Case cases[] = {
        {"no paths", {}, ""},
        {"a folder first", {dir, first}, ""},
        {"a web address", {"https://example.com/first.wav", first}, ""},
        {"a URI left undecoded", {"file://" + first}, ""},
        {"a relative path", {"first.wav"}, ""},
        {"a missing file", {missing, first}, ""},
        {"a device", {"/dev/null"}, ""},
        {"one file", {second}, second},
        {"the first of several", {first, second}, first},
    };
    for (const Case& c : cases) {
        std::vector<String> paths;
        for (const std::string& path : c.paths)
            paths.push_back(String(path.c_str()));
        // Marks the pool as hovered again for each row, so that the check after the drop sees it
        // cleared even when the file was refused. A drop without paths is left out of that check.
        view->SetDragHoverPool(0u);
        view->OnFilesDropped(paths);
        EXPECT_TRUE(Holds(0, c.loaded)) << c.name << ": " << LoadedPath(0);
        if (!c.paths.empty()) {
            EXPECT_EQ(view->GetDragHoverPool(), std::nullopt) << c.name;
        }
    }
    // Over no pool: nothing loads.
    PointAt({2, 2});
    view->OnFilesDropped({String(second.c_str())});
    EXPECT_TRUE(Holds(0, first));
    for (uint32_t pool = 1; pool < 4; ++pool)
        EXPECT_TRUE(Holds(pool, "")) << pool;
}

TEST_F(PoolDropTest, DragHoverFollowsThePointerOverTheShownPool)
{
    const FileDrag files;
    PointAt(InsidePool(0));
    // The coordinates passed in are 0, 0, yet pool 0 is marked: the view goes by the platform's
    // pointer and not by these arguments.
    view->OnDragEnter(0, 0, files);
    EXPECT_EQ(view->GetDragHoverPool(), std::optional<uint32_t>(0u));
    view->OnDragLeave();
    EXPECT_EQ(view->GetDragHoverPool(), std::nullopt);
    // Other drags, and the pointer over no pool, mark none.
    FileDrag text;
    text.formats = {String("String")};
    view->OnDragEnter(0, 0, text);
    EXPECT_EQ(view->GetDragHoverPool(), std::nullopt);
    PointAt({2, 2});
    view->OnDragEnter(0, 0, files);
    EXPECT_EQ(view->GetDragHoverPool(), std::nullopt);
}

TEST_F(PoolDropTest, OpacitySliderBlendsTheTwoDisplays)
{
    auto* slider = new UI::VeskSlider(&frame, view.get(), String("Opacity Slider"), 0, false, std::nullopt,
                                      std::nullopt, false, false);
    slider->SetBounds(0, 0, 108, slider->Height());
    // Starts from a copy of the current panels, because attaching replaces the whole set: a fresh
    // one would drop the four pool views whose blending is checked.
    UI::VeskView::Panels panels = view->GetPanels();
    panels.opacitySlider = slider;
    view->AttachPanels(panels);
    const int m = slider->GetMaximum();
    // Above 20 the middle c is at least 10, so c - 5 can divide and c - 6 is still a position on
    // the slider.
    ASSERT_GT(m, 20);
    const int c = m / 2;
    struct Case {
        int position;
        int waveform, spectrogram;
    };
    // At 0 only the waveform shows, at the maximum only the spectrogram, and around the middle
    // both are opaque. Below that, the spectrogram fades in as position / (c - 5): with a maximum
    // of 100, c is 50 and position 44 gives 255 * 44 / 45 = 249. The tolerance of 1 allows for
    // rounding.
    const Case cases[] = {
        {0, 255, 0}, {c - 6, 255, 255 * (c - 6) / (c - 5)}, {c - 5, 255, 255}, {c, 255, 255}, {c + 4, 255, 255},
        {m, 0, 255},
    };
    UI::PoolView* pool = view->GetPanels().pools[2];
    for (const Case& cs : cases) {
        view->OnOpacityPositionChanged(cs.position);
        EXPECT_NEAR(pool->GetWaveform()->GetAlpha(), cs.waveform, 1) << cs.position;
        EXPECT_NEAR(pool->GetSpectrogramDisplay()->GetAlpha(), cs.spectrogram, 1) << cs.position;
    }
}

TEST_F(VeskViewTest, PanelVisibilityIgnoresBadIndicesAndClosesTheHiddenPanelsPopups)
{
    // Slot 5 belongs to the sample panel, index 3: closing panel 3 must close this popup, while
    // closing panel 4 must leave it open.
    auto* effect = new UI::VeskPopupWindow(&frame, view.get(), String("Effect"), &Controller(), 5, 0, nullptr);
    view->SetPanelVisible(3, true, false);
    view->GetManager().ShowPopup(5);
    ASSERT_TRUE(effect->IsVisible());
    view->SetPanelVisible(7, true, false);
    // size_t(-1) is the largest index there is, the value a "not found" result would have. Like 7,
    // the first index past the panels, it must change no bit.
    view->SetPanelVisible(size_t(-1), true, false);
    EXPECT_EQ(view->GetPanelBits(), Bits(true, false, false, false));
    view->SetPanelVisible(4, false, false);
    EXPECT_TRUE(effect->IsVisible()) << "another panel's popups stay";
    view->SetPanelVisible(3, false, false);
    EXPECT_FALSE(effect->IsVisible());

    // Below 500 x 500 nothing moves.
    auto* gap = new UI::Window(&frame, view.get(), String("Right Tab Gap"));
    // Set as x, y, width and height, but read back as left, right, top and bottom with inclusive
    // edges: 1 + 3 - 1 = 3 and 2 + 4 - 1 = 5 give {1, 3, 2, 5}.
    gap->SetBounds(1, 2, 3, 4);
    UI::VeskView::Panels panels;
    panels.rightTabGap = gap;
    view->AttachPanels(panels);
    // Each pair falls short in one direction only, so either side below 500 is enough to leave the
    // panels alone. Exactly 500 x 500, tried afterwards, is laid out.
    for (const auto& [w, h] : {std::pair {499, 630}, std::pair {1080, 499}}) {
        view->SetBounds(0, 0, w, h);
        EXPECT_EQ(gap->GetBounds(), (UI::Rect {1, 3, 2, 5})) << w << " x " << h;
    }
    view->SetBounds(0, 0, 500, 500);
    EXPECT_NE(gap->GetBounds(), (UI::Rect {1, 3, 2, 5}));
}

TEST_F(VeskViewTest, TabStepsThroughThePoolsAndDockedPanels)
{
    Controller().SelectPool(0);
    struct Step {
        int key;
        unsigned modifiers;
        bool handled;
        uint32_t pool;
        int32_t docked;
    };
    // Each step continues from the state the one before left. Going back from pool 0 first docks
    // panel 1 with the pool unchanged, and the next step back undocks it and lands on pool 3, so
    // the docked panel sits between the two ends of the ring. Key 13 is not handled and changes
    // nothing.
    const Step steps[] = {
        {9, 0, true, 1, 0}, {9, 16, true, 0, 0}, {9, 16, true, 0, 1}, {9, 16, true, 3, 0}, {13, 0, false, 3, 0},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(view->OnKeyDown(s.key, s.modifiers, 0), s.handled) << s.key << "/" << s.modifiers;
        EXPECT_EQ(Controller().GetSelectedPool(), s.pool);
        EXPECT_EQ(Controller().GetDockedPanel(), s.docked);
    }
}

TEST_F(VeskViewTest, HelpActionsOpenTheirResource)
{
    // Plain popups placed in the slots the help actions show: action 1 opens slot 34 and action 4
    // opens slot 27.
    auto* tutorial = new UI::VeskPopupWindow(&frame, view.get(), String("Tutorial"), &Controller(), 34, 0, nullptr);
    auto* about = new UI::VeskPopupWindow(&frame, view.get(), String("About"), &Controller(), 27, 0, nullptr);
    view->OpenHelpResource(1);
    EXPECT_TRUE(tutorial->IsVisible());
    view->OpenHelpResource(4);
    EXPECT_TRUE(about->IsVisible());
    for (const uint32_t action : {2u, 3u, 5u, 99u})
        view->OpenHelpResource(action);
    // Four actions were sent and two pages recorded, so the other two must do nothing. The order
    // of the pages follows the order of the calls.
    ASSERT_EQ(view->webPages.size(), 2u);
    // rfind with position 0 can match only at the start, so this checks the beginning of the
    // address.
    EXPECT_EQ(view->webPages[0].rfind("https://", 0), 0u);
    EXPECT_NE(view->webPages[0].find("/vesk/tutorials/"), std::string::npos);
    EXPECT_NE(view->webPages[1].find("/vesk/sounds/"), std::string::npos);
}

TEST_F(VeskViewTest, ContentLibraryIsCheckedOnce)
{
    const auto presets = Controller().GetPresetController();
    // Points the library at a folder that does not exist, so the check has something to ask about.
    presets->SetLibraryFolder(folder.Str("no such library"));
    view->answerYes = true;
    view->CheckContentLibrary();
    EXPECT_EQ(view->questions, std::vector<std::string> {"Invalid Vesk Library"});
    // Yes asks for the folder; cancelling it keeps the library as it was.
    EXPECT_EQ(dialogs.shown, 1);
    EXPECT_TRUE(view->IsLibraryChecked());
    // The check counts as done even though the library is still invalid, so a second call must
    // neither ask again nor open the folder dialog again.
    view->CheckContentLibrary();
    EXPECT_EQ(view->questions.size(), 1u);
    EXPECT_EQ(dialogs.shown, 1);
}

} // namespace

namespace {

TEST_F(VeskViewTest, ModDrawerDocksAFloatingModView)
{
    auto* button = new UI::VeskDrawerButton(&frame, view.get(), String("Mod"), UI::VeskDrawerButton::Style::MOD);
    UI::VeskView::Panels panels;
    panels.modButton = button;
    view->AttachPanels(panels);
    Util::ConfigFile& settings = *Controller().GetSettings();
    // Stored as 0 first, so that the 1 found after the click must come from it.
    settings.SetUInt(String("ModViewVisible"), 0);
    Controller().SetModViewDocked(false);
    Controller().SetUndockedModViewVisible(true);
    // While the mod view floats, the click docks it instead of toggling the drawer: the floating
    // window is hidden, the button goes on and the flag is stored as 1. Later clicks take the
    // ordinary path and toggle panel 6.
    view->OnModDrawerClicked();
    EXPECT_TRUE(Controller().IsModViewDocked());
    EXPECT_FALSE(Controller().IsUndockedModViewVisible());
    EXPECT_TRUE(button->IsOn());
    EXPECT_EQ(settings.GetUInt(String("ModViewVisible"), 7), 1u);
    // Docked, the button opens and closes the drawer.
    view->OnModDrawerClicked();
    EXPECT_TRUE(view->IsPanelVisible(6));
    EXPECT_TRUE(button->IsOn());
    view->OnModDrawerClicked();
    EXPECT_FALSE(view->IsPanelVisible(6));
    EXPECT_FALSE(button->IsOn());
    EXPECT_EQ(settings.GetUInt(String("ModViewVisible"), 7), 0u);
}

} // namespace
