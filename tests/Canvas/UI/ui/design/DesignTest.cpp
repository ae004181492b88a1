#include "ui/design/Design.h"

#include "Canvas/UI/support/HeadlessWindows.h"
#include "kvbase/util/ConfigFile.h"
#include "platform/window/Messages.h"
#include "support/TestHive.h"
#include "ui/core/Canvas.h"
#include "ui/controls/DIBits.h"
#include "ui/core/Frame.h"
#include "ui/core/MemoryDrawContext.h"
#include "ui/platform/HostWindow.h"
#include "ui/core/Window.h"
#include "ui/platform/PlatformSupportFactory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Platform::Window::VK_CAPITAL;
using Platform::Window::VK_NUMLOCK;

// A shown host window's frame under a headless window system, with the two design settings.
struct DesignSwitch : ::testing::Test, TestHive::Private {
    void Settings(int enable, int prevent)
    {
        Util::ConfigFile store("SOFTWARE/Tolvane");
        store.SetInt("RuntimeDesignEnable", enable);
        store.SetInt("PreventRuntimeDesign", prevent);
        canvas.ReloadDesignSettings();
    }
    void Open()
    {
        host = UI::Native::PlatformSupportFactory::Instance().CreateHostWindow(&canvas, "Host", nullptr, nullptr);
        host->OpenAt(0, 0, "Host", {0, 99, 0, 59}, false, true, {}, false);
    }
    UI::Frame& Frame() const { return *host->GetFrame(); }

    HeadlessWindows windows;
    UI::Canvas canvas {"Test"};
    std::unique_ptr<UI::Native::HostWindow> host;
};

TEST_F(DesignSwitch, SettingsLockKeysAndExclusionDecide)
{
    const struct Case {
        const char* name;
        int enable, prevent;
        bool numToggled, numHeld, capsToggled, excluded;
        bool active;
    } cases[] = {
        {"caps alone", 1, 0, false, false, true, false, true},
        {"num alone", 1, 0, true, false, false, false, true},
        {"num and caps cancel", 1, 0, true, false, true, false, false},
        {"caps with num held", 1, 0, false, true, true, false, false},
        {"no lock key", 1, 0, false, false, false, false, false},
        {"not enabled", 0, 0, false, false, true, false, false},
        {"prevent beats enable", 1, 1, false, false, true, false, false},
        {"excluded frame", 1, 0, false, false, true, true, false},
    };
    Open();
    for (const Case& c : cases) {
        Settings(c.enable, c.prevent);
        windows->SetKeyState(VK_NUMLOCK, c.numHeld, c.numToggled);
        windows->SetKeyState(VK_CAPITAL, false, c.capsToggled);
        Frame().SetDesignExcluded(c.excluded);
        Frame().Tick();
        EXPECT_EQ(Frame().IsDesignMode(), c.active) << c.name;
    }
}

TEST_F(DesignSwitch, ExcludingAFrameSwitchesAtOnceAndAFrameWithoutAHostTakesNone)
{
    Settings(1, 0);
    windows->SetKeyState(VK_CAPITAL, false, true);
    Open();
    Frame().Tick();
    ASSERT_TRUE(Frame().IsDesignMode());
    Frame().SetDesignExcluded(true);
    EXPECT_FALSE(Frame().IsDesignMode()) << "no tick needed";
    Frame().SetDesignExcluded(false);
    EXPECT_TRUE(Frame().IsDesignMode());

    UI::Frame loose(&canvas, 0, nullptr, {}, {0, 9, 0, 9});
    loose.Tick();
    EXPECT_FALSE(loose.IsDesignMode()) << "no host window";
}

TEST_F(DesignSwitch, TheCaptureRectangleIsTheClientAreaUntilOneIsSet)
{
    Open();
    UI::Design& design = Frame().GetDesign();
    EXPECT_EQ(design.GetCaptureRect(), (UI::Rect {0, 99, 0, 59}));
    design.SetCaptureRect({10, 19, 5, 14});
    EXPECT_EQ(design.GetCaptureRect(), (UI::Rect {10, 19, 5, 14}));
}

// Root at (10, 5) holding a panel at (20, 10) with two knobs, and a loose label at the root's side.
struct DesignSelection : DesignSwitch {
    struct Aid : UI::DesignAidLink {
        void SetStatusText(const String& text) override { status = text.CStr(); }
        void SetSelection(const std::vector<UI::Window*>& windows) override { selection = windows; }
        std::string status;
        std::vector<UI::Window*> selection;
    };
    void SetUp() override
    {
        Settings(1, 0);
        windows->SetKeyState(VK_CAPITAL, false, true);
        Open();
        root = new UI::Window(&Frame(), nullptr, "Root");
        root->SetBounds(10, 5, 80, 50);
        panel = new UI::Window(&Frame(), root, "Panel");
        panel->SetBounds(20, 10, 40, 30);
        first = new UI::Window(&Frame(), panel, "First");
        first->SetBounds(2, 3, 10, 8);
        second = new UI::Window(&Frame(), panel, "Second");
        second->SetBounds(20, 15, 6, 4);
        loose = new UI::Window(&Frame(), nullptr, "Loose");
        loose->SetBounds(0, 0, 5, 5);
        design().SetDesignAid(&aid);
        Frame().Tick();
        ASSERT_TRUE(design().IsActive());
        design().Changed.connect([this] { ++changes; });
    }
    UI::Design& design() const { return Frame().GetDesign(); }

    Aid aid;
    UI::Window* root = nullptr;
    UI::Window* panel = nullptr;
    UI::Window* first = nullptr;
    UI::Window* second = nullptr;
    UI::Window* loose = nullptr;
    int changes = 0;
};

TEST_F(DesignSelection, TheStatusLineNamesOneWindowLocallyAndSeveralRelativeToTheirCommonAncestor)
{
    const struct Case {
        std::vector<UI::Window*> windows;
        const char* status;
    } cases[] = {
        {{}, "No windows selected"},
        {{first}, "First [2,3 10x8]"},
        {{first, second}, "2 windows [2,3 24x16]"},
        {{first, second, first}, "2 windows [2,3 24x16]"},
        {{panel, first}, "2 windows [20,10 40x30]"},
        {{first, loose}, "2 windows [0,0 42x26]"},
    };
    for (const Case& c : cases) {
        design().SelectWindows(c.windows);
        design().UpdateStatus();
        EXPECT_EQ(aid.status, c.status);
    }
    EXPECT_EQ(changes, 6);
    EXPECT_EQ(aid.selection, (std::vector<UI::Window*> {first, loose}));
}

TEST_F(DesignSelection, ASwitchOrADestroyedWindowLeavesTheSelectionAndTheFirstGeometryIsKept)
{
    design().SelectWindows({first, second});
    first->SetBounds(4, 4, 10, 8);
    design().AddToSelection(first);
    EXPECT_EQ(design().GetInitialGeometry(first), (UI::Rect {2, 11, 3, 10}));
    delete second;
    EXPECT_EQ(design().GetSelection(), (std::vector<UI::Window*> {first}));
    windows->SetKeyState(VK_CAPITAL, false, false);
    Frame().Tick();
    EXPECT_FALSE(design().IsActive());
    EXPECT_TRUE(design().GetSelection().empty());
    EXPECT_TRUE(aid.selection.empty());
}

TEST_F(DesignSelection, SelectedWindowsAreOutlinedInTheColourOfTheirKind)
{
    auto* big = new UI::Window(&Frame(), nullptr, "Big");
    big->SetBounds(40, 30, 30, 20);
    big->SetWidth(30); // locks it
    auto* made = new UI::Window(&Frame(), nullptr, "Made");
    made->SetBounds(80, 0, 10, 10);
    made->SetDesignCreated(true);
    loose->SetLayoutMode(4);
    design().SelectWindows({big, made, loose});
    auto* context = dynamic_cast<UI::MemoryDrawContext*>(Frame().GetDrawContext());
    ASSERT_NE(context, nullptr);
    context->CreateSurface({100, 60});
    Frame().SetPaintEnabled(true);
    Frame().Invalidate({0, 99, 0, 59}, false);
    Frame().Paint();
    const auto picture = context->GrabBitmap();
    ASSERT_TRUE(picture && picture->Pixels());
    const auto at = [&](int x, int y) { return picture->Pixels()[y * picture->Stride() + x] | 0xFF000000u; };
    // Outlines: Big 39..70 x 29..50, Made 79..90 x -1..10, Loose -1..5 x -1..5.
    const struct Probe {
        int x, y;
        uint32_t colour;
        bool drawn;
    } probes[] = {
        {39, 29, UI::Design::kSelectionColour, true},   // outline corner
        {70, 50, UI::Design::kSelectionColour, true},   // far corner handle
        {55, 33, UI::Design::kSelectionColour, true},   // top middle handle
        {41, 40, UI::Design::kSelectionColour, false},  // no side handle: the width is locked
        {55, 40, UI::Design::kSelectionColour, false},  // inside the window
        {90, 10, UI::Design::kDesignCreatedColour, true}, // made in design mode
        {5, 5, UI::Design::kDesignOnlyColour, true},    // layout mode 4
    };
    for (const Probe& p : probes)
        EXPECT_EQ(at(p.x, p.y) == p.colour, p.drawn) << p.x << ", " << p.y << ": " << std::hex << at(p.x, p.y);
}

} // namespace
