/*
 * Tests the canvas on a platform layer whose clock, cursor and active window the test sets:
 * published values, fonts, settings, palette, frames, tool windows and tool tips. The tool-tip
 * tests are mostly written as timelines: Run sets clock and cursor, hands the canvas a mouse event
 * where the step has one, ticks it and compares the window a tip shows for. The platform and the
 * resource manager are shared by the process, so state set there outlives a single canvas.
 */
#include "ui/core/Canvas.h"

#include "Canvas/UI/support/AutomationRecorder.h"
#include "kvbase/util/io/ConfigFile.h"
#include "kvbase/util/io/ResourceManager.h"
#include "platform/window/WindowSystem.h"
#include "support/ScratchFolder.h"
#include "support/TestHive.h"
#include "ui/core/Dialog.h"
#include "ui/core/FocusIndicator.h"
#include "ui/core/Font.h"
#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"
#include "ui/core/Palette.h"
#include "ui/core/PlatformSupportFactory.h"
#include "ui/core/ToolTip.h"
#include "ui/core/Window.h"
#include "ui/design/Design.h"
#include "ui/design/DesignTools.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace UI {
// Found by gtest through argument-dependent lookup, which is why it sits in namespace UI; failed
// comparisons then print the four edges. The order left, right, top, bottom is also that of the
// Rect initialisers below.
void PrintTo(const Rect& r, std::ostream* out)
{
    *out << "(" << r.left << ", " << r.right << ", " << r.top << ", " << r.bottom << ")";
}
} // namespace UI

namespace {

using UI::Point;
using UI::Rect;
using UI::Native::NativeWindow;
using UI::Native::PlatformSupportFactory;

PlatformSupportFactory& Platform()
{
    return PlatformSupportFactory::Instance();
}

// Settings written into this process's hive before a canvas reads them; removed afterwards.
struct Setting {
    // store_ is initialised before the body runs, so write can use it at once. Only the pointer to
    // the name is kept: the text must outlive this object, whose destructor needs it.
    template <typename Write> Setting(const char* name, Write write) : name_(name) { write(store_, name); }
    ~Setting() { store_.DeleteValue(name_); }
    Util::ConfigFile store_ {"SOFTWARE/Tolvane"};
    const char* name_;
};

// The hive is a base class, so it exists before the members of derived fixtures, such as the
// canvas in ToolTips, and goes after them.
struct CanvasFixture : ::testing::Test, TestHive::Private {};

TEST_F(CanvasFixture, PublishedValuesKeepTheFirst)
{
    UI::Canvas canvas("Vesk2");
    canvas.SetValueForKey("DSPSet", 1);
    canvas.SetValueForKey("DSPSet", 2);
    canvas.SetValueForKey("routing", String("r"));
    EXPECT_EQ(std::any_cast<int>(canvas.ValueForKey("DSPSet")), 1);
    EXPECT_EQ(canvas.AllKeys(), (std::set<String> {"DSPSet", "routing"}));
    canvas.RemoveValueForKey("DSPSet");
    EXPECT_FALSE(canvas.ValueForKey("DSPSet").has_value());
    canvas.SetValueForKey("DSPSet", 3);
    EXPECT_EQ(std::any_cast<int>(canvas.ValueForKey("DSPSet")), 3);
}

TEST_F(CanvasFixture, FontsFallBackToTheFirstUnlessStrict)
{
    UI::Canvas canvas("Vesk2");
    EXPECT_EQ(canvas.GetFont({}, false), nullptr);
    auto normal = std::make_shared<UI::Font>(&canvas, UI::FontDescription {});
    auto small = std::make_shared<UI::Font>(&canvas, UI::FontDescription("Tahoma", 9.0f, 0));
    canvas.SetFont(0, normal);
    canvas.SetFont(1, small);
    struct Case {
        checked_value<unsigned> index;
        bool strict;
        std::shared_ptr<UI::Font> expected;
    };
    // An index without a value and the unused index 5 both give font 0 when not strict; strict
    // turns the same 5 into null.
    const Case cases[] = {{{}, false, normal}, {1u, true, small}, {5u, false, normal}, {5u, true, nullptr}};
    for (const Case& c : cases)
        EXPECT_EQ(canvas.GetFont(c.index, c.strict), c.expected);

    const char* const faces[] = {"Arial Unicode MS", "New Gulim", "Microsoft JhengHei"};
    for (unsigned i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const auto set = canvas.GetFallbackFont(i);
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(set->GetDescription().faceName, faces[i]);
        EXPECT_EQ(set->GetDescription().fallbackFaceName, "Arial");
        EXPECT_EQ(set->GetDescription().size, 12.0f);
        EXPECT_EQ(canvas.GetFallbackFont(i), set); // made once
    }
    EXPECT_EQ(canvas.GetFallbackFont(7u), canvas.GetFallbackFont(0u));
}

TEST_F(CanvasFixture, SettingsDecideTheWidthCacheAndTheOverrideFolder)
{
    {
        // Declared before the canvas, so it is destroyed after the canvas whose width cache uses
        // its folder.
        const ScratchFolder scratch("canvas-width-cache");
        const String folder((scratch.path.string() + "/").c_str());
        UI::Canvas allowed("Vesk2", 2010, 0, String(), "UI/Layout", true, folder);
        ASSERT_NE(allowed.GetStringWidthCache(), nullptr);
        EXPECT_TRUE(allowed.GetStringWidthCache()->IsPersistent());
        EXPECT_EQ(allowed.GetStringWidthCache()->GetFolder(), folder);
        UI::Canvas memoryOnly("Vesk2", 2010, 0, String(), "UI/Layout", true);
        ASSERT_NE(memoryOnly.GetStringWidthCache(), nullptr);
        EXPECT_FALSE(memoryOnly.GetStringWidthCache()->IsPersistent());
        EXPECT_EQ(UI::Canvas("Vesk2").GetStringWidthCache(), nullptr);
    }
    {
        // Both settings are written before the canvas is constructed and go with this scope. The
        // override's name ends in the canvas name, so it applies to Vesk2 and not to the canvas
        // called Other.
        Setting force("ForceSystemFontRenderer", [](Util::ConfigFile& s, const char* n) { s.SetBool(n, true); });
        Setting folder("ResourceOverridePath.Vesk2",
                       [](Util::ConfigFile& s, const char* n) { s.SetString(n, "/tmp/vesk-skins"); });
        UI::Canvas canvas("Vesk2", 2010, 0, String(), "UI/Layout", true);
        // No cache, although the canvas is built with the same true as memoryOnly above: the
        // forced system renderer rules it out.
        EXPECT_EQ(canvas.GetStringWidthCache(), nullptr);
        EXPECT_EQ(canvas.GetOverrideSettingName(), "ResourceOverridePath.Vesk2");
        EXPECT_TRUE(Util::ResourceManager::Instance().IsOverrideEnabled());
        EXPECT_EQ(Util::ResourceManager::Instance().GetOverrideFolder(), "/tmp/vesk-skins/");
        UI::Canvas other("Other");
        // The manager is shared by the process: constructing a canvas without an override of its
        // own clears the folder the first one had set, even though that canvas still lives.
        EXPECT_EQ(Util::ResourceManager::Instance().GetOverrideFolder(), "");
    }
    Util::ResourceManager::Instance().SetOverride({});
}

TEST_F(CanvasFixture, ThePaletteForwardsAndIsEmptyWithoutOne)
{
    UI::Canvas canvas("Vesk2");
    canvas.SetPaletteColor("Background", 0xFF102030u);
    canvas.SetPaletteInt("Radius", 4);
    canvas.SetPaletteInt("Radius", std::nullopt);
    EXPECT_EQ(canvas.GetPaletteColor("Background"), std::optional<uint32_t>(0xFF102030u));
    EXPECT_FALSE(canvas.GetPaletteInt("Radius").has_value());
    std::vector<String> names {"kept"};
    canvas.ListPaletteColorNames(names);
    EXPECT_EQ(names, (std::vector<String> {"kept", "Background"}));

    // Without a palette a write is dropped and reads come back empty, also for the colour set
    // earlier.
    canvas.SetPalette(nullptr);
    canvas.SetPaletteBool("Flat", true);
    EXPECT_FALSE(canvas.GetPaletteBool("Flat").has_value());
    EXPECT_FALSE(canvas.GetPaletteColor("Background").has_value());
}

TEST_F(CanvasFixture, FramesRegisterAndTheDialogOwnerFollowsTheActiveWindow)
{
    UI::Canvas canvas("Vesk2");
    const NativeWindow mainNative = Platform().CreateNativeWindow(0, false);
    const NativeWindow child = Platform().CreateNativeWindow(0x7777, false);
    const NativeWindow popup = Platform().CreateNativeWindow(mainNative, true);
    auto main = std::make_unique<UI::Frame>(&canvas, mainNative);
    UI::Frame inner(&canvas, child);
    UI::Frame floating(&canvas, popup);
    canvas.SetMainFrame(main.get());
    EXPECT_EQ(canvas.GetFrames(), (std::vector<UI::Frame*> {main.get(), &inner, &floating}));

    struct Case {
        NativeWindow active;
        NativeWindow owner;
    };
    // 0x7777 is what child was created with, not the window of a frame here, and it becomes the
    // owner while active. An active popup gives way to mainNative, which it was created on. No
    // active window, or the unknown 0x9999, falls back to the main frame.
    const Case cases[] = {
        {0, mainNative}, {mainNative, mainNative}, {0x7777, 0x7777}, {popup, mainNative}, {0x9999, mainNative}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.active);
        Platform().SetActiveWindow(c.active);
        EXPECT_EQ(canvas.GetDialogOwnerWindow(), c.owner);
    }
    Platform().SetActiveWindow(0);
    main.reset();
    EXPECT_EQ(canvas.GetMainFrame(), nullptr);
    EXPECT_EQ(canvas.GetDialogOwnerWindow(), 0u);
    for (NativeWindow w : {mainNative, child, popup})
        Platform().DestroyNativeWindow(w);
}

TEST_F(CanvasFixture, ToolWindowsAreMadeOnceAndLeftOutOfDesignReloads)
{
    // Switched on before the canvas is made, so that the canvas reports itself. The inner scope
    // ends the canvas, and the check after it sees the entry cleared.
    AutomationTesting::SetActive(true);
    {
        UI::Canvas canvas("Vesk2");
        EXPECT_EQ(TestAutomation::GetCanvas(), &canvas);
        // The palette editor's owner must be a real window.
        auto& windows = Platform::Window::WindowSystem::Current();
        UI::Frame main(&canvas, windows.CreateWindow({}, nullptr));
        canvas.SetMainFrame(&main);
        UI::Frame opener(&canvas, Platform().CreateNativeWindow(0, false));

        canvas.ShowPaletteEditor(&opener);
        UI::Native::HostWindow* host = canvas.GetPaletteEditorHost();
        ASSERT_NE(host, nullptr);
        EXPECT_EQ(host->GetName(), "PaletteEditor Host Window");
        EXPECT_EQ(host->GetTitle(), "Palette Editor");
        // Edges are inclusive: 509 - 100 + 1 = 410 wide, equal to the minimum client width, and
        // 499 - 100 + 1 = 400 high.
        EXPECT_EQ(host->GetWindowRect(), (Rect {100, 509, 100, 499}));
        EXPECT_EQ(host->minClientWidth, 410);
        EXPECT_EQ(host->minClientHeight, 250);
        EXPECT_EQ(windows.GetOwner(host->GetNativeWindow()), main.GetNativeWindow());
        EXPECT_EQ(host->GetSettings(), canvas.GetSettings());
        EXPECT_TRUE(host->IsVisible());
        EXPECT_NE(dynamic_cast<UI::PaletteEditor*>(host->GetFrame()->GetRootWindow()), nullptr);
        EXPECT_TRUE(host->GetFrame()->IsPaintEnabled());
        canvas.ShowPaletteEditor(&opener);
        EXPECT_EQ(canvas.GetPaletteEditorHost(), host);

        canvas.EnsureDesignAid();
        UI::Native::HostWindow* aid = canvas.GetDesignAidHost();
        ASSERT_NE(aid, nullptr);
        EXPECT_EQ(aid->GetName(), "Design Aid Host Window");
        canvas.EnsureDesignAid();
        EXPECT_EQ(canvas.GetDesignAidHost(), aid);

        canvas.ReloadDesignSettings();
        EXPECT_EQ(main.GetDesign().SettingsReloads(), 1);
        EXPECT_EQ(host->GetFrame()->GetDesign().SettingsReloads(), 0);
        struct Timed : UI::Window {
            using Window::Window;
            void OnTimer(int) override { ++fired; }
            int fired = 0;
        } timed(&main, nullptr, "Timed");
        main.StartTimer(&timed, 0, false);
        canvas.Tick(); // every frame's tick runs its timers
        EXPECT_EQ(timed.fired, 1);
        EXPECT_EQ(AutomationTesting::GetTickCount(), 1);
        windows.DestroyWindow(main.GetNativeWindow());
        Platform().DestroyNativeWindow(opener.GetNativeWindow());
    }
    EXPECT_EQ(TestAutomation::GetCanvas(), nullptr);
    AutomationTesting::SetActive(false);
}

struct DialogWindow : UI::Window, UI::Dialog::Base {
    using Window::Window;
};

// A tip that sizes itself by the length of its text, as if every character were 7 px wide.
struct BoxTip : UI::ToolTip {
    using ToolTip::ToolTip;
    void Draw(UI::DrawContext&) override {}
    void UpdateSize() override
    {
        // Only the size changes: "Alpha" gives 8 + 7 x 5 = 43 wide and 18 high, so the placement
        // tests don't depend on a real font.
        SetBounds(GetBounds().left, GetBounds().top, 8 + 7 * static_cast<int>(GetText().Length()), 18);
    }
};

// A frame on screen at (100, 200) with two neighbouring tips, the canvas's tip window installed
// and a clock the test sets.
struct ToolTips : CanvasFixture {
    ToolTips()
    {
        Platform().SetWindowUnderAllPoints(native);
        // Run adds the same 100 and 200 to frame coordinates; the two must change together.
        Platform().SetClientScreenOrigin(native, {100, 200});
        root->SetBounds(0, 0, 400, 300);
        a->SetBounds(10, 10, 50, 20);
        a->SetToolTip("Alpha");
        b->SetBounds(70, 10, 50, 20);
        b->SetToolTip("Beta");
        tip = new BoxTip(canvas.GetToolTipHostFrame(), nullptr);
        canvas.SetToolTipWindow(tip);
    }
    ~ToolTips() override
    {
        delete root;
        Platform().SetWindowUnderAllPoints(0);
        Platform().DestroyNativeWindow(native);
    }

    // Hides any tip and forgets the last one, as a click where no tip lives does.
    void HideAndReset()
    {
        // The hide comes first and the click second: after a hide alone a neighbour's tip may show
        // at once for 1000 ms, and the click takes that back. The point lies inside root but
        // outside a and b.
        canvas.HideToolTip();
        canvas.OnFrameMouseEvent(&frame, UI::MouseEvent(UI::MouseEventKind::LeftUp, {399, 299}));
    }

    // CursorOnly moves the cursor without telling the canvas. Tick moves nothing and only lets
    // time pass, so its point is unused.
    enum Kind { Move, Click, CursorOnly, Tick };
    struct Step {
        uint32_t at;
        Kind kind;
        Point point;       // frame coordinates; also where the cursor is
        const char* shown; // the window whose tip shows afterwards, "" for none
    };
    void Run(const std::vector<Step>& steps)
    {
        for (const Step& step : steps) {
            SCOPED_TRACE(testing::Message() << "at " << step.at << " ms");
            Platform().SetTickCount(step.at);
            if (step.kind != Tick)
                Platform().SetCursorPosition(Point {step.point.x + 100, step.point.y + 200});
            if (step.kind == Move || step.kind == Click)
                canvas.OnFrameMouseEvent(
                    &frame, UI::MouseEvent(step.kind == Move ? UI::MouseEventKind::Move : UI::MouseEventKind::LeftUp,
                                           step.point));
            // Ticked after events too, so it makes no difference to the check whether the event or
            // the tick brings up the tip.
            canvas.Tick();
            const UI::Window* shown = canvas.GetToolTipShownFor();
            EXPECT_EQ(shown != nullptr ? std::string(shown->GetName().CStr()) : std::string(), step.shown);
            EXPECT_EQ(canvas.GetToolTipHost()->IsVisible(), shown != nullptr && !tip->GetText().IsEmpty());
        }
    }

    // Declaration order matters: the frame needs canvas and native, the windows need the frame,
    // and a and b need root.
    UI::Canvas canvas {"Vesk2"};
    NativeWindow native = Platform().CreateNativeWindow(0, false);
    UI::Frame frame {&canvas, native};
    UI::Window* root = new UI::Window(&frame, nullptr, "Root");
    UI::Window* a = new UI::Window(&frame, root, "A");
    UI::Window* b = new UI::Window(&frame, root, "B");
    UI::ToolTip* tip = nullptr;
};

TEST_F(ToolTips, TimelinesOfRestingMovingAndClicking)
{
    struct Timeline {
        const char* name;
        std::vector<Step> steps;
    };
    const Point inA {20, 20};
    const Point inB {80, 20};
    // The delay of 750 ms counts from the move that enters a window: after the click at 800, the
    // move into B at 850 gives 850 + 750 = 1600, so 1599 is still empty. Resting on after a click
    // does not count: A must be left (1700) and entered again (1800) for a tip at 2550. In the
    // last timeline the cursor is gone at 1200, but the tip stays until 1750, 1000 ms after it
    // appeared.
    const Timeline timelines[] = {
        {"a rest of 750 ms", {{0, Move, inA, ""}, {749, Tick, {}, ""}, {750, Tick, {}, "A"}}},
        {"a neighbour within 1000 ms of a hide shows at once",
         {{0, Move, inA, ""}, {750, Tick, {}, "A"}, {900, Move, inB, "B"}}},
        {"a click in between brings back the delay",
         {{0, Move, inA, ""},
          {750, Tick, {}, "A"},
          {800, Click, inA, ""},
          {850, Move, inB, ""},
          {1599, Tick, {}, ""},
          {1600, Tick, {}, "B"}}},
        {"no second tip until the mouse leaves",
         {{0, Move, inA, ""},
          {750, Tick, {}, "A"},
          {800, Click, inA, ""},
          {1600, Tick, {}, ""},
          {1700, Move, {200, 200}, ""},
          {1800, Move, inA, ""},
          {2550, Tick, {}, "A"}}},
        {"the cursor leaving without a mouse event hides at the next check",
         {{0, Move, inA, ""},
          {750, Tick, {}, "A"},
          {1200, CursorOnly, {300, 200}, "A"},
          {1749, Tick, {}, "A"},
          {1750, Tick, {}, ""}}},
    };
    for (const Timeline& t : timelines) {
        SCOPED_TRACE(t.name);
        HideAndReset();
        Run(t.steps);
    }
}

TEST_F(ToolTips, TheTipSitsBelowTheCursorInsideTheWorkArea)
{
    Run({{0, Move, {20, 20}, ""}, {750, Tick, {}, "A"}});
    EXPECT_EQ(tip->GetText(), "Alpha");
    const int w = tip->Width();
    const int h = tip->Height();
    // The cursor is at (20 + 100, 20 + 200) = (120, 220) on screen; the tip takes its x and starts
    // 20 below it.
    EXPECT_EQ(canvas.GetToolTipHost()->GetWindowRect(), (Rect {120, 120 + w - 1, 240, 240 + h - 1}));

    // Near the screen's corner the tip is pushed back inside (work area 1920 x 1040).
    Platform().SetClientScreenOrigin(native, {1800, 1000});
    a->SetBounds(0, 0, 120, 40);
    HideAndReset();
    Platform().SetTickCount(10000);
    // Run would add the old origin, so this step is driven by hand: screen (1910, 1030) less the
    // new origin (1800, 1000) is (110, 30), inside the enlarged a.
    Platform().SetCursorPosition(Point {1910, 1030});
    canvas.OnFrameMouseEvent(&frame, UI::MouseEvent(UI::MouseEventKind::Move, {110, 30}));
    Platform().SetTickCount(10750);
    canvas.Tick();
    ASSERT_EQ(canvas.GetToolTipShownFor(), a);
    // Placed at the cursor, the 43 x 18 tip would reach 1952 and 1067, so it is moved on both axes
    // and ends on the last column and row of the work area.
    EXPECT_EQ(canvas.GetToolTipHost()->GetWindowRect(), (Rect {1920 - w, 1919, 1040 - h, 1039}));
}

TEST_F(ToolTips, OwnersBarriersDialogsAndRequestHandlersDecide)
{
    // A window without text shows its owner's tip.
    auto* part = new UI::Window(&frame, root, "Part");
    part->SetBounds(200, 10, 30, 30);
    part->SetOwner(a);
    Run({{0, Move, {210, 20}, ""}, {750, Tick, {}, "Part"}});
    EXPECT_EQ(tip->GetText(), "Alpha");

    // A barrier above a tip suppresses it.
    HideAndReset();
    auto* barrier = new UI::Window(&frame, root, "Barrier");
    barrier->SetBounds(60, 0, 100, 50);
    barrier->SetToolTipBarrier(true);
    Run({{5000, Move, {80, 20}, ""}, {5750, Tick, {}, ""}});
    delete barrier;

    // A shown dialog covering the point suppresses what lies below it.
    HideAndReset();
    auto* dialog = new DialogWindow(&frame, nullptr, "Dialog");
    // 65 wide covers (20, 20) in a but not (80, 20) in b, so one dialog shows both outcomes: the
    // first tip is suppressed, the second appears.
    dialog->SetBounds(0, 0, 65, 100);
    Run({{6000, Move, {20, 20}, ""}, {6750, Tick, {}, ""}, {6800, Move, {80, 20}, ""}, {7550, Tick, {}, "B"}});
    delete dialog;

    // A request handler may cancel the tip.
    HideAndReset();
    // The handler calls back into the canvas while the tip is being brought up, so HideToolTip has
    // to work from inside the request.
    auto cancel = a->toolTipRequested.connect([this](UI::Window*) { canvas.HideToolTip(); });
    Run({{8000, Move, {20, 20}, ""}, {8750, Tick, {}, ""}});
    cancel.disconnect();

    // Forgetting the window a tip shows for hides the tip.
    HideAndReset();
    Run({{9000, Move, {20, 20}, ""}, {9750, Tick, {}, "A"}});
    // Deleted while its tip is up: the canvas must let go of the pointer, or it would be left with
    // a dead window.
    delete a;
    a = nullptr;
    EXPECT_EQ(canvas.GetToolTipShownFor(), nullptr);
    EXPECT_FALSE(canvas.GetToolTipHost()->IsVisible());
}

TEST_F(ToolTips, TheFocusIndicatorAndDesignModeAreNotSearched)
{
    UI::Canvas withIndicator("Vesk2");
    withIndicator.GetDefaultWidgetFactory().SetFocusIndicatorCreator(
        [](UI::Frame* f, UI::Window* p) { return new UI::FocusIndicator(f, p); });
    UI::Frame other(&withIndicator, native);
    UI::FocusIndicator* indicator = other.GetFocusIndicator();
    indicator->SetToolTip("Indicator");
    // Covers the test point with a tip of its own, so the search would find the indicator if it
    // were not left out.
    indicator->SetBounds(0, 0, 400, 300);
    indicator->Show();
    auto* tip2 = new BoxTip(withIndicator.GetToolTipHostFrame(), nullptr);
    withIndicator.SetToolTipWindow(tip2);
    Platform().SetTickCount(0);
    Platform().SetCursorPosition(Point {120, 220});
    withIndicator.OnFrameMouseEvent(&other, UI::MouseEvent(UI::MouseEventKind::Move, {20, 20}));
    Platform().SetTickCount(750);
    withIndicator.Tick();
    EXPECT_EQ(withIndicator.GetToolTipShownFor(), nullptr);

    frame.SetDesignMode(true);
    // The same rest on a as in the first timeline, which does show A while design mode is off.
    Run({{20000, Move, {20, 20}, ""}, {20750, Tick, {}, ""}});
}

} // namespace
