/*
 * Exercises the design mode of a frame: when it switches on, how it selects, outlines, moves,
 * aligns and saves windows, and what its history keeps. Three fixtures build on each other: the
 * first has the host window and the settings, the second adds a window tree and an aid that
 * records what it is told, the third adds a layout file and simulated keys and mouse. Input goes
 * through the frame as a user's would, and results are read from window bounds, status text,
 * painted pixels or files. The lock key counts at a tick, so a test sets it first and ticks
 * afterwards.
 */
#include "ui/design/Design.h"

#include "Canvas/UI/support/HeadlessWindows.h"
#include "Canvas/UI/support/TestFonts.h"
#include "kvbase/util/Clipboard.h"
#include "kvbase/util/io/ConfigFile.h"
#include "kvbase/util/io/ResourceManager.h"
#include "platform/window/Messages.h"
#include "support/ScratchFolder.h"
#include "support/TestHive.h"
#include "ui/core/Canvas.h"
#include "ui/core/DIBits.h"
#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"
#include "ui/core/MemoryDrawContext.h"
#include "ui/core/PlatformSupportFactory.h"
#include "ui/core/ScreenCapture.h"
#include "ui/core/Window.h"
#include "ui/core/WindowAnimator.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using Platform::Window::DeviceEvent;
using Platform::Window::VK_CAPITAL;
using Platform::Window::VK_CONTROL;
using Platform::Window::VK_MENU;
using Platform::Window::VK_NUMLOCK;
using Platform::Window::VK_SHIFT;

// A shown host window's frame under a headless window system, with the two design settings.
struct DesignSwitch : ::testing::Test, TestHive::Private {
    // Writes both settings and makes the existing canvas read them again. The frame itself changes
    // its mode only at its next tick.
    void Settings(int enable, int prevent)
    {
        Util::ConfigFile store("SOFTWARE/Tolvane");
        store.SetInt("RuntimeDesignEnable", enable);
        store.SetInt("PreventRuntimeDesign", prevent);
        canvas.ReloadDesignSettings();
    }
    // Not part of a SetUp, so a test can choose the settings and lock keys before the frame
    // exists.
    void Open()
    {
        host = UI::Native::PlatformSupportFactory::Instance().CreateHostWindow(&canvas, "Host", nullptr, nullptr);
        host->OpenAt(0, 0, "Host", {0, 99, 0, 59}, false, true, {}, false);
    }
    UI::Frame& Frame() const { return *host->GetFrame(); }
    // The whole frame painted into a 100 x 60 surface; its pixels made opaque by At.
    std::shared_ptr<UI::DIBits> Painted() const
    {
        // Works only with a context that draws into memory. For another kind the result is null,
        // and callers assert on it before they read pixels.
        auto* context = dynamic_cast<UI::MemoryDrawContext*>(Frame().GetDrawContext());
        if (context == nullptr)
            return nullptr;
        context->CreateSurface({100, 60});
        // Painting has to be enabled and the whole area invalid before Paint, so that a picture
        // holds the complete frame and not the last changes.
        Frame().SetPaintEnabled(true);
        Frame().Invalidate({0, 99, 0, 59}, false);
        Frame().Paint();
        auto picture = context->GrabBitmap();
        return picture && picture->Pixels() ? picture : nullptr;
    }
    static uint32_t At(const UI::DIBits& picture, int x, int y)
    {
        // The stride counts pixels here, not bytes. Setting the alpha bits lets a pixel be
        // compared with the opaque colour constants whatever alpha the drawing left.
        return picture.Pixels()[y * picture.Stride() + x] | 0xFF000000u;
    }

    // Declared first and so destroyed last, after the host with its frame and after the canvas.
    HeadlessWindows windows;
    UI::Canvas canvas {"Test"};
    std::unique_ptr<UI::Native::HostWindow> host;
};

TEST_F(DesignSwitch, SettingsLockKeysAndExclusionDecide)
{
    // The rule behind the table: exactly one of the two locks must be toggled, Num Lock must not
    // be held down, the setting must allow it without the prevent setting, and the frame must not
    // be excluded.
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
    // All cases run on one frame, so each also checks the change from the mode of the case before.
    // That is why every input is set anew.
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
    // The exclusion acts inside the setter, in both directions: taking it back restores design
    // mode while the lock key is still on.
    Frame().SetDesignExcluded(true);
    EXPECT_FALSE(Frame().IsDesignMode()) << "no tick needed";
    Frame().SetDesignExcluded(false);
    EXPECT_TRUE(Frame().IsDesignMode());

    // The lock key and the settings would allow design mode here, so the missing host window is
    // the one reason for staying out.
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
    // Stands in for the design tool panel and keeps the last status text and selection it was
    // given.
    struct Aid : UI::DesignAidLink {
        void SetStatusText(const String& text) override { status = text.CStr(); }
        void SetSelection(const std::vector<UI::Window*>& windows) override { selection = windows; }
        std::string status;
        std::vector<UI::Window*> selection;
    };
    void SetUp() override
    {
        // The lock key is set before the tick near the end, so the windows are in place when the
        // design switches on.
        Settings(1, 0);
        windows->SetKeyState(VK_CAPITAL, false, true);
        Open();
        root = new UI::Window(&Frame(), nullptr, "Root");
        root->SetBounds(10, 5, 80, 50);
        panel = new UI::Window(&Frame(), root, "Panel");
        // Local to the root at (10, 5), so the panel starts at frame (30, 15), First at (32, 18)
        // and Second at (50, 30).
        panel->SetBounds(20, 10, 40, 30);
        first = new UI::Window(&Frame(), panel, "First");
        first->SetBounds(2, 3, 10, 8);
        second = new UI::Window(&Frame(), panel, "Second");
        second->SetBounds(20, 15, 6, 4);
        loose = new UI::Window(&Frame(), nullptr, "Loose");
        loose->SetBounds(0, 0, 5, 5);
        // Linked before the switch-on, so the aid hears of the design from its first moment.
        design().SetDesignAid(&aid);
        Frame().Tick();
        ASSERT_TRUE(design().IsActive());
        // Connected after the tick, so that the count holds the changes a test makes and not those
        // of the switch-on.
        design().Changed.connect([this] { ++changes; });
    }
    // The aid goes before the frame.
    void TearDown() override { design().SetDesignAid(nullptr); }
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
    // First and Second share the panel: x 2 to 25 and y 3 to 18 there, so 24 x 16. Panel and First
    // are measured in the root. First and Loose share no window, so frame coordinates count: First
    // ends at (41, 25) and the box from (0, 0) is 42 x 26.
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
    // One signal for each call, even for the empty list at the start and for the list that only
    // repeats a window.
    EXPECT_EQ(changes, 6);
    EXPECT_EQ(aid.selection, (std::vector<UI::Window*> {first, loose}));
}

TEST_F(DesignSelection, ASwitchOrADestroyedWindowLeavesTheSelectionAndTheFirstGeometryIsKept)
{
    design().SelectWindows({first, second});
    first->SetBounds(4, 4, 10, 8);
    // First is selected already, so adding it again must not overwrite the geometry stored when it
    // was first selected, {2, 11, 3, 10}.
    design().AddToSelection(first);
    EXPECT_EQ(design().GetInitialGeometry(first), (UI::Rect {2, 11, 3, 10}));
    // No call to the design here: the window's destruction alone has to take it out of the
    // selection.
    delete second;
    EXPECT_EQ(design().GetSelection(), (std::vector<UI::Window*> {first}));
    // Leaving design mode empties the selection and tells the aid, which would otherwise keep
    // pointers to windows no longer selected.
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
    // The width stays 30, but setting it by code locks it. The height remains free, so the handle
    // in the middle of the top edge is still drawn.
    big->SetWidth(30); // locks it
    auto* made = new UI::Window(&Frame(), nullptr, "Made");
    made->SetBounds(80, 0, 10, 10);
    made->SetDesignCreated(true);
    // Layout mode 4 gives the outline the design-only colour, where Big has the plain selection
    // colour.
    loose->SetLayoutMode(4);
    design().SelectWindows({big, made, loose});
    const auto picture = Painted();
    ASSERT_TRUE(picture);
    const auto at = [&](int x, int y) { return At(*picture, x, y); };
    // Outlines: Big 39..70 x 29..50, Made 79..90 x -1..10, Loose -1..5 x -1..5.
    const struct Probe {
        int x, y;
        uint32_t colour;
        bool drawn;
    } probes[] = {
        {39, 29, UI::Design::kSelectionColour, true},     // outline corner
        {70, 50, UI::Design::kSelectionColour, true},     // far corner handle
        {55, 33, UI::Design::kSelectionColour, true},     // top middle handle
        {41, 40, UI::Design::kSelectionColour, false},    // no side handle: the width is locked
        {55, 40, UI::Design::kSelectionColour, false},    // inside the window
        {90, 10, UI::Design::kDesignCreatedColour, true}, // made in design mode
        {5, 5, UI::Design::kDesignOnlyColour, true},      // layout mode 4
    };
    for (const Probe& p : probes)
        EXPECT_EQ(at(p.x, p.y) == p.colour, p.drawn) << p.x << ", " << p.y << ": " << std::hex << at(p.x, p.y);
}

TEST_F(DesignSwitch, SwitchingOnOpensTheOnePixelHostWindowBelowTheFrameAndSwitchingOffClosesIt)
{
    // The design opens and closes its own host window as the mode changes, so the test starts with
    // the mode off.
    Settings(1, 0);
    Open();
    UI::Design& design = Frame().GetDesign();
    windows->SetKeyState(VK_CAPITAL, false, true);
    Frame().Tick();
    ASSERT_TRUE(design.IsActive());
    UI::Native::HostWindow* own = design.GetHostWindow();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->GetName(), UI::Design::kHostWindowName);
    EXPECT_TRUE(own->IsVisible());
    EXPECT_EQ(own->GetClientRect().Width(), 1);
    EXPECT_EQ(own->GetClientRect().Height(), 1);
    // The lock key is on for this window's frame as well. Without the exclusion it would enter
    // design mode too and open a host window of its own.
    EXPECT_TRUE(own->GetFrame()->IsDesignExcluded());
    EXPECT_FALSE(own->GetFrame()->IsDesignMode()) << "the host window's own frame takes no design mode";
    ASSERT_NE(design.GetMouseProxy(), nullptr);
    // The proxy exists as soon as the design is active but stays hidden while no mouse action
    // needs it.
    EXPECT_FALSE(design.GetMouseProxy()->IsVisible());
    EXPECT_EQ(design.GetMouseProxy()->GetLayoutMode(), UI::Window::kLayoutHidden);

    windows->SetKeyState(VK_CAPITAL, false, false);
    Frame().Tick();
    EXPECT_FALSE(design.IsActive());
    // The window is destroyed and not merely hidden, so the pointer taken above may not be used
    // from here on.
    EXPECT_EQ(design.GetHostWindow(), nullptr);
}

// The canvas ticks its frames as the host window's timer does: the switch off in the designed
// frame's tick destroys the design host window's frame, which must not be ticked afterwards.
TEST_F(DesignSwitch, TogglingDesignModeWhileAnAnimationRunsTicksOnlyTheFramesStillThere)
{
    Settings(1, 0);
    Open();
    // Something to animate, so that a canvas tick has work to do in the frame while design host
    // windows come and go.
    auto* moving = new UI::Window(&Frame(), nullptr, "Moving");
    moving->SetBounds(0, 0, 10, 10);
    // The headless clock stands still: the animation runs through every tick below.
    Frame().GetAnimator().AnimateBounds(std::nullopt, moving, 60000, {0, 9, 0, 9}, {50, 59, 20, 29}, std::nullopt, {},
                                        true);
    // Switches on for even and off for odd passes, three times each. The off passes matter most,
    // since a frame disappears while the canvas goes through its frames.
    for (int i = 0; i < 6; ++i) {
        const bool on = i % 2 == 0;
        windows->SetKeyState(VK_CAPITAL, false, on);
        canvas.Tick();
        ASSERT_EQ(Frame().IsDesignMode(), on) << i;
        EXPECT_EQ(Frame().GetDesign().GetHostWindow() != nullptr, on) << i;
    }
    // The one animation is still running, so neither the mode changes nor the extra frames ended
    // or doubled it.
    EXPECT_EQ(Frame().GetAnimator().Count(), 1u);
}

// The selection fixture with a layout file: the root's layout "Test" in a scratch override folder,
// keys and mouse through the frame, the keys held travelling with each event.
struct DesignEditing : DesignSelection {
    static void SetUpTestSuite() { TestFonts::UseTestFontconfig(); }
    void SetUp() override
    {
        // The folder is made before the base fixture runs, so it is there when a test saves the
        // layout.
        std::filesystem::create_directories(scratch.path / "UI/Layout");
        DesignSelection::SetUp();
        root->SetLayoutName("Test");
        // The root window fills the frame, which moves it from (10, 5) to (0, 0). The panel is
        // then at frame (20, 10), First at (22, 13) and Second at (40, 25), and the mouse
        // positions in the tests count on this.
        Frame().SetRootWindow(root);
        for (UI::Window* window : {panel, first, second})
            window->SetLayoutMode(UI::Window::kLayoutFull); // saved with their geometry
    }
    // Knows Shift and Control and takes another key for Alt. It sends no event and just keeps the
    // bits that Key and Mouse pass along.
    void Hold(uint32_t key, bool down)
    {
        const unsigned bit = key == VK_SHIFT     ? UI::MouseFlag::kShift
                             : key == VK_CONTROL ? UI::MouseFlag::kCtrl
                                                 : UI::MouseFlag::kAlt;
        held = down ? held | bit : held & ~bit;
    }
    // Sends the key down and up with the given modifiers held. They are released afterwards even
    // if the test was already holding them through Hold.
    void Key(int key, std::initializer_list<uint32_t> keys = {})
    {
        for (const uint32_t modifier : keys)
            Hold(modifier, true);
        Frame().DispatchKeyEvent(0, key, 0, held, false);
        Frame().DispatchKeyEvent(1, key, 0, held, false);
        for (const uint32_t modifier : keys)
            Hold(modifier, false);
    }
    // Takes frame coordinates. The modifiers are the ones held at this moment, so a test can
    // change them between the press and the move.
    void Mouse(UI::MouseEventKind type, int x, int y)
    {
        Frame().DispatchMouseEvent(UI::MouseEvent(type, {x, y}, UI::MouseModifiers::FromBits(held)));
    }
    // A single move to the end point, so the distance applies in one step from the press.
    void Drag(int x, int y, int dx, int dy)
    {
        Mouse(UI::MouseEventKind::LeftDown, x, y);
        Mouse(UI::MouseEventKind::Move, x + dx, y + dy);
        Mouse(UI::MouseEventKind::LeftUp, x + dx, y + dy);
    }
    // Gives empty text when the file does not exist, so a search in it simply finds nothing.
    std::string Layout() const
    {
        std::ifstream in(scratch.path / "UI/Layout/Test.layout", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // A top-level window 4 pixels high at y 55. Only the left edge and the width differ between
    // strips, so spacing and aligning can be read from the lefts.
    UI::Window* Strip(const char* name, int left, int width)
    {
        auto* window = new UI::Window(&Frame(), nullptr, name);
        window->SetBounds(left, 55, width, 4);
        return window;
    }

    ScratchFolder scratch {"design", true};
    unsigned held = 0;
};

TEST_F(DesignEditing, ADragMovesTheChildAndSaveLoadUndoAndRedoFollowIt)
{
    // The root fills the frame: First sits at frame (22, 13), 10 x 8; a press at its middle moves it.
    Drag(26, 16, 15, 7);
    EXPECT_EQ(first->GetBounds(), (UI::Rect {17, 26, 10, 17}));
    EXPECT_EQ(aid.status, "First [17,10 10x8]");

    // The saved position, 17, is what the load further down must bring back after the nudge to 18.
    Key('S', {VK_SHIFT});
    EXPECT_EQ(aid.status, "Saved layout to Test.layout");
    EXPECT_NE(Layout().find(R"(<Child Name="First" X="17" Y="10")"), std::string::npos) << Layout();

    Key(39); // one to the right, then back from the file
    EXPECT_EQ(first->GetBounds().left, 18);
    Key('L', {VK_CONTROL});
    EXPECT_EQ(aid.status, "Loaded layout from Test.layout");
    EXPECT_EQ(first->GetBounds().left, 17);

    // One undo goes back past the nudge and the load to the state before the drag, and restores
    // the selection as well.
    Key('Z', {VK_CONTROL});
    EXPECT_EQ(first->GetBounds(), (UI::Rect {2, 11, 3, 10})) << "back to before the press";
    EXPECT_EQ(design().GetSelection(), (std::vector<UI::Window*> {first}));
    Key('Z', {VK_CONTROL, VK_SHIFT});
    EXPECT_EQ(first->GetBounds().left, 17);
    // First is back at its dragged place, so the press moves by the same (15, 7) to meet it. The
    // new drag must make the undone step unreachable.
    Drag(26 + 15, 16 + 7, 1, 0);
    EXPECT_EQ(design().RedoDepth(), 0u) << "a new press empties the redo history";
}

// Shift+S into an override folder as the design aid leaves it: the layout folder under it is made,
// and a save that cannot write says so.
TEST_F(DesignEditing, SavingMakesTheMissingLayoutFolderAndSaysWhenNothingWasWritten)
{
    namespace fs = std::filesystem;
    // Saving may add the layout folder below an existing override folder but may not make the
    // override folder itself, since a mistyped path would then look like a success.
    const struct Case {
        const char* name;
        const char* overrideFolder; // under the scratch folder
        bool layoutFolderIsAFile;
        const char* status;
        bool written;
    } cases[] = {
        {"fresh override folder", "", false, "Saved layout to Test.layout", true},
        {"no such override folder", "missing", false, "SaveLayout failed", false},
        {"a file where the layout folder goes", "", true, "SaveLayout failed", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture made this folder already. It is removed so that each case starts without it.
        fs::remove_all(scratch.path / "UI");
        // A plain file under the folder's name, so creating the folder has to fail.
        if (c.layoutFolderIsAFile)
            std::ofstream(scratch.path / "UI") << "x";
        const fs::path folder = scratch.path / c.overrideFolder;
        Util::ResourceManager::Instance().SetOverride(String((folder.string() + "/").c_str()));
        // Cleared so that the text compared below comes from this save and not from the case
        // before.
        aid.status.clear();
        Key('S', {VK_SHIFT});
        EXPECT_EQ(aid.status, c.status);
        EXPECT_EQ(fs::is_regular_file(folder / "UI/Layout/Test.layout"), c.written);
        EXPECT_EQ(fs::exists(scratch.path / "missing"), false) << "a mistyped folder is not made";
        fs::remove_all(scratch.path / "UI");
    }
}

TEST_F(DesignEditing, AlignAndSpaceTheSelection)
{
    auto* a = Strip("A", 0, 10);
    auto* b = Strip("B", 20, 10);
    auto* c = Strip("C", 50, 10);
    const auto lefts = [&] {
        return std::vector<int> {a->GetFrameRect().left, b->GetFrameRect().left, c->GetFrameRect().left};
    };

    // Selected out of order on purpose: spacing goes by position from left to right, not by the
    // order of selection.
    design().SelectWindows({c, a, b});
    Key('S');
    Key('H');
    // Three widths of 10 with equal gaps of 14 give 0, 24 and 48. The first window stays, and the
    // last moves from 50 to 48.
    EXPECT_EQ(lefts(), (std::vector<int> {0, 24, 48}));
    EXPECT_EQ(aid.status, "Spaced windows evenly horizontally");

    // Spacing by a distance asks for a number. The answer is queued before the keys that start it,
    // because the question waits for input.
    windows->Script({DeviceEvent::KeyDown('5', u"5"), DeviceEvent::KeyUp('5'),
                     DeviceEvent::KeyDown(Platform::Window::VK_RETURN),
                     DeviceEvent::KeyUp(Platform::Window::VK_RETURN)});
    Key('S');
    Key('X');
    // The leftmost window stays and each next one follows after 10 + 5 pixels.
    EXPECT_EQ(lefts(), (std::vector<int> {0, 15, 30}));
    EXPECT_EQ(aid.status, "Spaced windows horizontally by 5 pixels");
    EXPECT_FALSE(design().GetPrompt());

    // Starts a prompt that waits for a second key to name the edge. The L that follows is taken as
    // that answer.
    Key('A', {VK_SHIFT});
    EXPECT_EQ(design().GetPrompt(), 1);
    Key('L');
    EXPECT_EQ(lefts(), (std::vector<int> {30, 30, 30})) << "to the rightmost left edge";
    EXPECT_EQ(aid.status, "Aligned left");

    design().SelectWindow(a);
    Key('A');
    // There is nothing to align one window with, so the key leaves no prompt open that would
    // swallow the next key.
    EXPECT_FALSE(design().GetPrompt()) << "one window takes no prompt";
    EXPECT_EQ(aid.status, "A [30,55 10x4]");
}

TEST_F(DesignEditing, SpacingKeepsTheSelectionsOrderForWindowsThatStartTogether)
{
    // More windows than a sort does by insertion alone, all at one left edge, selected last first.
    std::vector<UI::Window*> strips;
    for (int i = 0; i < 20; ++i)
        strips.push_back(Strip(std::string("S").append(std::to_string(i)).c_str(), 0, 2));
    // The last strip comes first in the selection. As they all start at 0, only a sort that keeps
    // equal elements in order gives the result below.
    design().SelectWindows({strips.rbegin(), strips.rend()});
    windows->Script({DeviceEvent::KeyDown('1', u"1"), DeviceEvent::KeyUp('1'),
                     DeviceEvent::KeyDown(Platform::Window::VK_RETURN),
                     DeviceEvent::KeyUp(Platform::Window::VK_RETURN)});
    Key('S');
    Key('X');
    ASSERT_EQ(aid.status, "Spaced windows horizontally by 1 pixels");
    // A width of 2 and a gap of 1 make steps of 3: strip 19 stays at 0, strip 18 goes to 3 and
    // strip 0 ends at 57.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(strips[19 - i]->GetFrameRect().left, 3 * i) << i;
}

TEST_F(DesignEditing, DraggingHandlesRespectsLimitsAndModifiers)
{
    // Panel at frame (20, 10), 40 x 30; First at local (2, 3), 14 x 14, frame (22, 13)..(35, 26):
    // its right side strip is x 31..35 between the corners' rows, its inside x 27..30, y 18..21.
    const struct Case {
        const char* name;
        int x, y, dx, dy;
        std::vector<uint32_t> held;
        UI::Rect bounds;
    } cases[] = {
        {"right edge past the left edge", 35, 20, -30, 0, {}, {2, 2, 3, 16}},
        {"moved past the parent's right edge", 28, 20, 100, 0, {}, {26, 39, 3, 16}},
        {"with Alt it may leave the parent up to the frame's left", 28, 20, -100, 0, {VK_MENU}, {-20, -7, 3, 16}},
        {"Shift locks the larger axis", 28, 20, 6, 2, {VK_SHIFT}, {8, 21, 3, 16}},
        {"Shift rounds a new width of 15 up to 20", 35, 20, 1, 0, {VK_SHIFT}, {2, 21, 3, 16}},
        {"Shift rounds a new width of 9 up to 10", 35, 20, -5, 0, {VK_SHIFT}, {2, 11, 3, 16}},
        {"bottom-right corner", 35, 26, 3, 2, {}, {2, 18, 3, 18}},
    };
    for (const Case& c : cases) {
        // Each case starts from the same 14 x 14 window, since the previous drag has changed it.
        first->SetBounds(2, 3, 14, 14);
        design().SelectWindow(first);
        Mouse(UI::MouseEventKind::LeftDown, c.x, c.y); // Alt at the press would start a marquee
        // Held after the press and released after the button goes up, so the modifiers change the
        // drag and not the click that starts it.
        for (const uint32_t key : c.held)
            Hold(key, true);
        Mouse(UI::MouseEventKind::Move, c.x + c.dx, c.y + c.dy);
        Mouse(UI::MouseEventKind::LeftUp, c.x + c.dx, c.y + c.dy);
        for (const uint32_t key : c.held)
            Hold(key, false);
        EXPECT_EQ(first->GetBounds(), c.bounds) << c.name;
    }
}

TEST_F(DesignEditing, ClicksSelectAddAndRemoveAndAMarqueeSelectsInEitherDirection)
{
    Mouse(UI::MouseEventKind::LeftDown, 26, 16);
    Mouse(UI::MouseEventKind::LeftUp, 26, 16);
    EXPECT_EQ(design().GetSelection(), (std::vector<UI::Window*> {first}));
    // With Shift a click adds to the selection, where the plain click before replaced it.
    Hold(VK_SHIFT, true);
    Mouse(UI::MouseEventKind::LeftDown, 42, 27); // Second at frame (40, 25)
    Mouse(UI::MouseEventKind::LeftUp, 42, 27);
    Hold(VK_SHIFT, false);
    EXPECT_EQ(design().GetSelection(), (std::vector<UI::Window*> {first, second}));
    Hold(VK_CONTROL, true);
    Mouse(UI::MouseEventKind::LeftDown, 26, 16);
    Mouse(UI::MouseEventKind::LeftUp, 26, 16);
    EXPECT_EQ(design().GetSelection(), (std::vector<UI::Window*> {second})) << "Ctrl+click deselects";
    // The point lies outside the 100 x 60 frame, so it hits no window at all.
    Mouse(UI::MouseEventKind::LeftDown, 150, 80); // no window there: with Ctrl the selection stays
    Mouse(UI::MouseEventKind::LeftUp, 150, 80);
    Hold(VK_CONTROL, false);
    EXPECT_EQ(design().GetSelection(), (std::vector<UI::Window*> {second}));

    // Both corners lie inside the panel. The box holds First, which covers x 22 to 31 and y 13 to
    // 20, but not Second, which starts at x 40. The second pair draws the same box from the
    // opposite corner.
    for (const auto& [from, to] : {std::pair<UI::Point, UI::Point> {{21, 11}, {35, 25}}, {{35, 25}, {21, 11}}}) {
        design().ClearSelection();
        Hold(VK_MENU, true);
        Mouse(UI::MouseEventKind::LeftDown, from.x, from.y);
        // Alt decides at the press that this is a marquee and is not needed for the rest of the
        // drag.
        Hold(VK_MENU, false);
        Mouse(UI::MouseEventKind::Move, to.x, to.y);
        Mouse(UI::MouseEventKind::LeftUp, to.x, to.y);
        EXPECT_EQ(design().GetSelection(), (std::vector<UI::Window*> {first})) << "only the panel's children";
    }
}

TEST_F(DesignEditing, GuidesAreMadeSelectedNudgedAndDrawn)
{
    // The platform's cursor and the event agree on the coordinate that counts, x 20 for the
    // vertical guide and y 40 for the horizontal one.
    UI::Native::PlatformSupportFactory::Instance().SetCursorPosition(UI::Point {20, 0});
    Mouse(UI::MouseEventKind::LeftDoubleClick, 20, 30);
    UI::Native::PlatformSupportFactory::Instance().SetCursorPosition(UI::Point {0, 40});
    // Alt makes the new guide horizontal, and Shift keeps the first one selected, so both are
    // selected for the steps below.
    Hold(VK_MENU, true);
    Hold(VK_SHIFT, true);
    Mouse(UI::MouseEventKind::LeftDoubleClick, 5, 40);
    Hold(VK_MENU, false);
    Hold(VK_SHIFT, false);
    EXPECT_EQ(design().GetGuides(0), (std::vector<int32_t> {20}));
    EXPECT_EQ(design().GetGuides(1), (std::vector<int32_t> {40}));
    EXPECT_EQ(design().GetSelectedGuidePositions(0), (std::vector<int32_t> {20})) << "Shift kept it";

    // With Shift the key moves by 10. Both guides are selected, but a sideways step moves only the
    // vertical one, from 20 to 10.
    Key(37, {VK_SHIFT});
    EXPECT_EQ(design().GetGuides(0), (std::vector<int32_t> {10}));
    EXPECT_EQ(design().GetGuides(1), (std::vector<int32_t> {40}));
    // The first of these takes the guide from 10 to 0 and the second would take it to -10, where
    // it is held at 0.
    Key(37, {VK_SHIFT});
    Key(37, {VK_SHIFT});
    EXPECT_EQ(design().GetGuides(0), (std::vector<int32_t> {0})) << "a guide stops at 0";

    const auto picture = Painted();
    ASSERT_TRUE(picture);
    const auto at = [&](int x, int y) { return At(*picture, x, y); };
    // The vertical guide now runs along x 0. The point (2, 2) is beside that line and can only be
    // coloured by the square at its end.
    EXPECT_EQ(at(0, 30), UI::Design::kSelectedGuideColour);
    EXPECT_EQ(at(2, 2), UI::Design::kSelectedGuideColour) << "its end square";
    EXPECT_EQ(at(60, 40), UI::Design::kSelectedGuideColour);

    // Two pixels below the guide at 40. Without Shift the click replaces the selection, so the
    // vertical guide loses its own.
    Mouse(UI::MouseEventKind::LeftDown, 60, 42); // within 4 of the horizontal guide: only it is selected
    Mouse(UI::MouseEventKind::LeftUp, 60, 42);
    EXPECT_TRUE(design().GetSelectedGuidePositions(0).empty());
    EXPECT_EQ(design().GetSelectedGuidePositions(1), (std::vector<int32_t> {40}));
    Key(46);
    EXPECT_TRUE(design().GetGuides(1).empty());
}

TEST_F(DesignEditing, DeleteTakesOnlyWindowsMadeInDesignModeAndEndsTheHistory)
{
    auto* made = new UI::Window(&Frame(), panel, "Made");
    made->SetBounds(30, 20, 5, 5);
    made->SetDesignCreated(true);
    design().SelectWindows({first, made});
    // A step is put into the history so that there is something for the deletion to drop.
    design().PushUndoState();
    Key(46);
    // First was not made in design mode, so it stays in place and selected. The panel keeps First
    // and Second as its two children.
    EXPECT_EQ(design().GetSelection(), (std::vector<UI::Window*> {first}));
    EXPECT_EQ(panel->GetChildren().size(), 2u);
    // Undo cannot bring a deleted window back, so the steps from before the deletion go as well.
    EXPECT_EQ(design().UndoDepth(), 0u);

    design().PushUndoState();
    Key(46);
    EXPECT_EQ(design().UndoDepth(), 1u) << "nothing deleted keeps the history";
}

TEST_F(DesignEditing, ReparentingMovesWindowsMadeInDesignModeAndNamesThem)
{
    std::vector<UI::Window*> made;
    for (const char* name : {"A", "B", "C"}) {
        auto* window = new UI::Window(&Frame(), panel, name);
        window->SetBounds(1, 1, 4, 4);
        window->SetDesignCreated(true);
        made.push_back(window);
    }
    design().SelectWindows({first});
    // First was not made in design mode, so the request is refused and no prompt starts.
    Key('R');
    EXPECT_EQ(aid.status, "Select one or more dynamically created windows to allow reparenting");
    design().SelectWindows(made);
    Key('R');
    EXPECT_EQ(aid.status, "Select a window to use as the new parent of A, B, and C");
    // While the prompt waits, the next selected window is taken as the new parent instead of as an
    // ordinary selection.
    design().SelectWindow(root);
    EXPECT_EQ(aid.status, "Reparented A, B, and C");
    for (UI::Window* window : made)
        EXPECT_EQ(window->GetParent(), root);
    EXPECT_FALSE(design().GetPrompt());
}

TEST(DesignText, WindowListsAndNameMatching)
{
    // Needs no host window and no design mode, since both functions under test are static and go
    // by names alone.
    UI::Canvas canvas {"Names"};
    UI::Frame frame {&canvas};
    auto* a = new UI::Window(&frame, nullptr, "A");
    auto* b = new UI::Window(&frame, nullptr, "B");
    auto* c = new UI::Window(&frame, nullptr, "C");
    const struct List {
        std::vector<UI::Window*> windows;
        const char* text;
    } lists[] = {{{}, ""}, {{a}, "A"}, {{a, b}, "A and B"}, {{a, b, c}, "A, B, and C"}};
    for (const List& l : lists)
        EXPECT_EQ(UI::Design::FormatWindowList(l.windows), l.text);
    // The typed letters must occur in the name in the same order, with gaps allowed and case
    // ignored: "pbut" finds P, then B, u, t in "PlayButton", while "butp" finds no p after the t.
    // Each letter of the name counts once, so "aaa" is not found in "aa". Empty text matches.
    const struct Match {
        const char* name;
        const char* text;
        bool matches;
    } matches[] = {
        {"PlayButton", "pbut", true}, {"PlayButton", "", true}, {"PlayButton", "butp", false},
        {"Play", "playy", false},     {"KNOB", "kn", true},     {"aa", "aaa", false},
    };
    for (const Match& m : matches)
        EXPECT_EQ(UI::Design::NameMatches(m.name, m.text), m.matches) << m.name << " / " << m.text;
}

TEST_F(DesignEditing, HistoriesKeepTheLatestHundredSnapshots)
{
    design().SelectWindow(first);
    // Each snapshot holds its own left edge, 0 to 149. With room for 100, those from 50 to 149
    // remain.
    for (int i = 0; i < 150; ++i) {
        first->SetBounds(i, 0, 10, 8);
        design().PushUndoState();
    }
    EXPECT_EQ(design().UndoDepth(), UI::Design::kHistoryLimit);
    // Twenty more undos than there are steps. The extra ones must do nothing, so First stays at 50
    // and the redo history holds exactly the 100 steps taken back.
    for (int i = 0; i < 120; ++i)
        design().Undo();
    EXPECT_EQ(first->GetBounds().left, 50) << "the oldest fifty went";
    EXPECT_EQ(design().RedoDepth(), UI::Design::kHistoryLimit);
}

TEST_F(DesignEditing, SwitchingOffDuringADragReleasesTheProxysCapture)
{
    // Frame (36, 21) is in the panel but beside First, so this begins a drag of the panel, and the
    // button is never released.
    Mouse(UI::MouseEventKind::LeftDown, 36, 21);
    ASSERT_NE(design().GetMouseProxy(), nullptr);
    EXPECT_EQ(Frame().GetCaptureWindow(), design().GetMouseProxy());
    // The drag is still open when the mode ends. A capture left behind would keep sending the
    // mouse to a window of the finished design.
    windows->SetKeyState(VK_CAPITAL, false, false);
    Frame().Tick();
    EXPECT_EQ(Frame().GetCaptureWindow(), nullptr);
}

TEST_F(DesignEditing, TheClipboardCaptureHoldsTheWindowsWithoutTheOverlay)
{
    design().SelectWindow(loose); // its outline's far corner is (5, 5)
    // Painted first to prove that the outline really is at the pixel examined later. Without this
    // the check on the clipboard could pass for the wrong reason.
    const auto shown = Painted();
    ASSERT_TRUE(shown);
    ASSERT_EQ(At(*shown, 5, 5), UI::Design::kSelectionColour);

    UI::CopyFrameAreaToClipboard(&Frame());
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(Util::Clipboard::GetData(nullptr, UI::kClipboardBitmapFormat, bytes, 1 << 20));
    // A header of 40 bytes, then 60 rows of 100 pixels with 4 bytes each. The limit of 1 << 20
    // bytes passed to GetData is well above these 24040.
    ASSERT_EQ(bytes.size(), 40u + 100u * 60u * 4u);
    // Row 5 from the top is row 54 in the file's order, so the pixel is at 40 + (54 * 100 + 5) * 4
    // = 21660.
    const size_t at = 40 + ((59 - 5) * 100 + 5) * 4; // rows bottom first
    // The bytes are joined with the lowest first and made opaque, the same form that At gives, so
    // the two colours can be compared.
    const uint32_t pixel = bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | 0xFF000000u;
    EXPECT_NE(pixel, UI::Design::kSelectionColour);
    EXPECT_TRUE(design().IsActive()) << "design mode comes back after the grab";
}

} // namespace
