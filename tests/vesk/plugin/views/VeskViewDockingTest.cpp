// Test labels: editor
#include "vesk/plugin/views/ViewFixture.h"

#include "vesk/controllers/ModDragController.h"
#include "vesk/controllers/PresetController.h"
#include "vesk/controllers/VeskController.h"
#include "vesk/modulation/ModView.h"
#include "vesk/panels/PresetDialog.h"
#include "vesk/panels/PresetView.h"
#include "vesk/panels/UndockedPresetWindow.h"
#include "vesk/panels/VeskPresetControl.h"
#include "vesk/ui/VeskPalette.h"
#include "vesk/views/GlobalView.h"
#include "vesk/views/MixerView.h"
#include "vesk/views/PianoView.h"
#include "vesk/views/VeskView.h"
#include "vesk/widgets/ListBoxes.h"
#include "vesk/widgets/VeskProperCheckBox.h"

#include "Canvas/UI/support/AutomationRecorder.h"
#include "platform/window/Messages.h"
#include "ui/controls/OnOffButton.h"
#include "ui/core/HostWindow.h"
#include "ui/core/PlatformSupportFactory.h"

#include "kvbase/util/io/ConfigFile.h"
#include "kvbase/util/io/SpecialFolders.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using UI::Native::HostWindow;

// Screen position reported for the editor's client area. Floating windows first open 20 pixels
// right of and below it, and the automation replies add it to their coordinates. The two values
// differ, so swapped axes would show.
constexpr UI::Point kEditorOrigin {300, 200};

std::string Str(const String& text)
{
    return text.CStr();
}

// The root view on the real controller with the real mixer, modulation view, piano view and
// global strip (its patch browser popup holds the browser), and the floating windows built.
class DockingTest : public ViewTest::Fixture {
protected:
    // The order counts: the base fixture supplies the frame and controller, the platform hooks and
    // clean settings come next, and the view is built last, so that it starts from a docked,
    // closed state.
    void SetUp() override
    {
        ViewTest::Fixture::SetUp();
        UI::PrepareCanvas(canvas);
        canvas.SetPalette(std::make_unique<UI::VeskPalette>());
        auto& platform = UI::Native::PlatformSupportFactory::Instance();
        platform.SetClientScreenOrigin(ViewTest::kNative, kEditorOrigin);
        // Message boxes are recorded as "caption: text" and answered from boxAnswer instead of
        // being shown. The lambda holds this, so TearDown has to remove it before the fixture goes
        // away.
        platform.SetMessageBoxPresenter([this](const UI::Native::MessageBoxRequest& request) {
            boxes.push_back(std::string(request.caption.begin(), request.caption.end()) + ": " +
                            std::string(request.text.begin(), request.text.end()));
            return boxAnswer;
        });
        Util::ConfigFile& settings = *Controller().GetSettings();
        // A saved geometry would override the default opening place, and the tests that expect a
        // window at the editor's origin plus 20 would depend on what ran before them.
        for (const char* name : {"Floating Mixer Host Window", "Floating ModView Host Window",
                                 "Floating Preset Browser Host Window", "Floating MacroView Host Window"})
            settings.DeleteValue(HostWindow::GeometryKey(String(name), "Geometry"));
        settings.DeleteValue(String("InstallPath"));
        // The controller is detached from any view first, so that the resets below change its
        // state without a view acting on them.
        Controller().SetView(nullptr);
        // Everything docked and closed, whatever an earlier editor left in the settings.
        Controller().SetModViewDocked(true);
        Controller().SetUndockedModViewVisible(false);
        Controller().SetPresetBrowserDocked(true);
        Controller().SetUndockedPresetBrowserVisible(false);
        Controller().SetUndockedMixerVisible(false);
        Controller().SetMacroViewVisible(false);

        // Built in steps: the view gets its size, the panels are created as its children,
        // AttachPanels hands them over, and the floating windows come last because they take
        // panels out of the view.
        view = std::make_unique<UI::VeskView>(&frame, &Controller());
        view->SetBounds(0, 0, 1080, 630);
        panels.piano = new UI::PianoView(&frame, view.get(), &Controller());
        // The modulation view and the global strip are also kept under their own types, since the
        // tests call methods on them that go beyond docking.
        panels.mod = mod = new UI::ModView(&frame, view.get(), String("Modulation View"));
        panels.mixer = new UI::MixerView(&frame, view.get(), &Controller(), &view->GetManager());
        panels.global = global = new UI::GlobalView(&frame, view.get(), &Controller(), &view->GetManager());
        view->AttachPanels(panels);
        view->BuildFloatingWindows();
    }
    void TearDown() override
    {
        // The view goes first, while the frame, canvas and controller it was built on still exist.
        view.reset();
        UI::Native::PlatformSupportFactory::Instance().SetMessageBoxPresenter(nullptr);
        ViewTest::Fixture::TearDown();
    }

    // A reference to the controller's own list, so each call sees the targets as they are at that
    // moment.
    const std::vector<UI::Frame*>& DropTargets() const { return view->GetModDragController()->GetDropTargets(); }
    bool IsDropTarget(UI::Frame* frame) const
    {
        return std::find(DropTargets().begin(), DropTargets().end(), frame) != DropTargets().end();
    }
    // The user's close box.
    void CloseBox(HostWindow& host) { (*windows).Send(host.GetNativeWindow(), Platform::Window::WM_CLOSE, 0, 0); }
    // Reached through the popup, which still hands out the browser while the floating window is
    // its parent. Tests can therefore call this in either state.
    UI::PresetView& Browser() const { return *global->GetPatchBrowser()->GetView(); }

    std::unique_ptr<UI::VeskView> view;
    UI::VeskView::Panels panels;
    UI::ModView* mod = nullptr;
    UI::GlobalView* global = nullptr;
    std::vector<std::string> boxes;
    bool boxAnswer = true;
};

TEST_F(DockingTest, MixerFloatsInItsOwnWindowAndComesBack)
{
    HostWindow& host = *view->GetFloatingMixerHost();
    EXPECT_EQ(host.GetNativeWindow(), 0u) << "no window before the mixer floats";
    // Taken while the mixer is still docked, because the floating frame must match this size
    // exactly and the window cannot be resized afterwards.
    const int width = panels.mixer->Width(), height = panels.mixer->Height();
    ASSERT_GT(width, 0);

    // The test changes only the controller's flag; the view has to react by creating the native
    // window and moving the mixer into it.
    Controller().SetUndockedMixerVisible(true);
    ASSERT_NE(host.GetNativeWindow(), 0u);
    EXPECT_EQ(Str(host.GetTitle()), "Vesk Mix Window");
    EXPECT_TRUE(host.GetStyle().toolWindow);
    EXPECT_FALSE(host.GetStyle().resizable);
    EXPECT_FALSE(host.GetStyle().minimizeBox);
    EXPECT_EQ(host.GetWindowRect().left, kEditorOrigin.x + 20);
    EXPECT_EQ(host.GetWindowRect().top, kEditorOrigin.y + 20);
    EXPECT_EQ(host.GetFrame()->GetWidth(), width);
    EXPECT_EQ(host.GetFrame()->GetHeight(), height);
    // The move has three sides: the mixer points at the new frame, has no parent in the editor any
    // more, and is the root of the host's frame. Leaving the old parent in place would give the
    // panel two owners.
    EXPECT_EQ(panels.mixer->GetFrame(), host.GetFrame());
    EXPECT_EQ(panels.mixer->GetParent(), nullptr);
    EXPECT_EQ(host.GetFrame()->GetRootWindow(), panels.mixer);
    EXPECT_TRUE(host.GetFrame()->IsPaintEnabled());
    // The floating frame joins the modulation drag's targets while its window is open and leaves
    // them when it closes, so a drag is not offered a frame without a window.
    EXPECT_TRUE(IsDropTarget(host.GetFrame()));

    // Its close box docks it again.
    CloseBox(host);
    EXPECT_FALSE(Controller().IsUndockedMixerVisible());
    EXPECT_EQ(host.GetNativeWindow(), 0u);
    EXPECT_EQ(panels.mixer->GetParent(), view.get());
    // The host's frame outlives its native window, so its root has to be cleared when the mixer
    // leaves. A stale root would stand in the way of floating it a second time.
    EXPECT_EQ(host.GetFrame()->GetRootWindow(), nullptr);
    EXPECT_FALSE(IsDropTarget(host.GetFrame()));

    // The frame let go of it as its root, so it can float again.
    Controller().SetUndockedMixerVisible(true);
    EXPECT_EQ(host.GetFrame()->GetRootWindow(), panels.mixer);
}

TEST_F(DockingTest, ModViewFirstOpensBesideTheEditorThenWhereItWasLeft)
{
    HostWindow& host = *view->GetFloatingModViewHost();
    // Floating takes two flags: undocked and visible. With the first alone the panel stays a child
    // of the editor.
    Controller().SetModViewDocked(false);
    EXPECT_EQ(host.GetNativeWindow(), 0u) << "undocked but its window not shown";
    EXPECT_EQ(mod->GetParent(), view.get());

    Controller().SetUndockedModViewVisible(true);
    ASSERT_NE(host.GetNativeWindow(), 0u);
    EXPECT_EQ(Str(host.GetTitle()), "Vesk Modulation");
    EXPECT_EQ(host.GetWindowRect().left, kEditorOrigin.x + 20);
    EXPECT_EQ(host.GetWindowRect().top, kEditorOrigin.y + 20);
    EXPECT_EQ(host.GetFrame()->GetWidth(), 996);
    EXPECT_EQ(host.GetFrame()->GetHeight(), 190);
    EXPECT_EQ(host.GetFrame()->GetRootWindow(), mod);
    EXPECT_TRUE(mod->IsUndocked());
    EXPECT_TRUE(IsDropTarget(host.GetFrame()));
    // The floating frame gets its own tab order, made of the selector buttons in the order the
    // modulation view lists them.
    std::vector<UI::Window*> selectors;
    mod->AppendSelectorButtons(selectors);
    EXPECT_EQ(host.GetFrame()->GetTabOrder(), selectors);

    // Closing it docks it, just below the piano view; the place it was moved to is kept.
    host.SetWindowRect(640, 480, host.GetWindowRect().Width(), host.GetWindowRect().Height());
    CloseBox(host);
    EXPECT_TRUE(Controller().IsModViewDocked());
    EXPECT_EQ(host.GetNativeWindow(), 0u);
    EXPECT_EQ(mod->GetParent(), view.get());
    EXPECT_FALSE(mod->IsUndocked());
    EXPECT_FALSE(IsDropTarget(host.GetFrame()));
    // Docking puts the panel back at a fixed place among the children, directly before the piano
    // view, and not at the end of the list. The assertion on begin() keeps the step back to piano
    // - 1 valid.
    const auto& children = view->GetChildren();
    const auto piano = std::find(children.begin(), children.end(), panels.piano);
    ASSERT_NE(piano, children.begin());
    EXPECT_EQ(*(piano - 1), mod);

    // One call is enough this time. Closing docked the panel but left its visible flag set, so
    // undocking opens the window at once, at the saved 640, 480 and not at the default place.
    Controller().SetModViewDocked(false);
    ASSERT_NE(host.GetNativeWindow(), 0u);
    EXPECT_EQ(host.GetWindowRect().left, 640);
    EXPECT_EQ(host.GetWindowRect().top, 480);
}

TEST_F(DockingTest, PatchBrowserFloatsAtItsSizeAndFollowsItsMode)
{
    HostWindow& host = *view->GetFloatingPresetHost();
    UI::UndockedPresetWindow* root = view->GetUndockedPresetWindow();
    // Unlike the mixer's host, this one has its root from the start. The browser moves in and out
    // as a child of that root.
    ASSERT_EQ(host.GetFrame()->GetRootWindow(), root);
    UI::PresetView& browser = Browser();
    // The mode is fixed before undocking, because the window takes its first size and its minimum
    // from the mode the browser is in.
    browser.SetFullMode(false);

    // The browser's own dock button undocks it.
    browser.ToggleDocked();
    ASSERT_NE(host.GetNativeWindow(), 0u);
    EXPECT_EQ(Str(host.GetTitle()), "Vesk Patch Browser");
    EXPECT_TRUE(host.GetStyle().resizable);
    EXPECT_TRUE(host.GetStyle().maximizeBox);
    EXPECT_FALSE(host.GetStyle().minimizeBox);
    // Undocking reparents the browser into the root window, inset by 7 and 11, rather than making
    // it the root itself.
    EXPECT_EQ(browser.GetParent(), root);
    EXPECT_EQ(browser.GetBounds().left, 7);
    EXPECT_EQ(browser.GetBounds().top, 11);
    EXPECT_TRUE(browser.IsVisible());
    EXPECT_TRUE(browser.GetDockButton()->IsOn());
    const UI::Size simple = browser.GetModeSize();
    EXPECT_EQ(root->Width(), simple.width);
    EXPECT_EQ(root->Height(), simple.height);
    // The minimum client size follows the current mode, so the user cannot shrink the window below
    // what the browser needs.
    EXPECT_EQ(host.minClientWidth, simple.width);
    EXPECT_EQ(host.minClientHeight, simple.height);

    // The full mode is wider: the window grows to it; back in the simple mode it keeps its size.
    browser.SetFullMode(true);
    const UI::Size full = browser.GetModeSize();
    ASSERT_GT(full.width, simple.width);
    EXPECT_EQ(root->Width(), full.width);
    EXPECT_EQ(host.minClientWidth, full.width);
    browser.SetFullMode(false);
    // Only the minimum drops back to the simple width. The window grows when a mode needs more
    // room but is not shrunk for one that needs less.
    EXPECT_EQ(root->Width(), full.width);
    EXPECT_EQ(host.minClientWidth, simple.width);

    // The close box hides it; the browser goes back to its popup, no longer following the window.
    CloseBox(host);
    // The close box clears the visible flag and leaves the browser undocked, which is why setting
    // that flag alone floats it again further down.
    EXPECT_FALSE(Controller().IsUndockedPresetBrowserVisible());
    EXPECT_EQ(host.GetNativeWindow(), 0u);
    EXPECT_EQ(browser.GetParent(), global->GetPatchBrowser());
    const int width = root->Width();
    browser.SetFullMode(true);
    EXPECT_EQ(root->Width(), width);

    Controller().SetUndockedPresetBrowserVisible(true);
    EXPECT_EQ(browser.GetParent(), root);
    // Closing from code must end in the same state as the close box: no native window, flag
    // cleared, browser back in its popup.
    view->CloseFloatingPresetBrowser();
    EXPECT_EQ(host.GetNativeWindow(), 0u);
    EXPECT_FALSE(Controller().IsUndockedPresetBrowserVisible());
    EXPECT_EQ(browser.GetParent(), global->GetPatchBrowser());

    // Docking it shows it in its popup again.
    Controller().SetUndockedPresetBrowserVisible(true);
    // The same button that undocked the browser docks it when it is floating. The docked flag
    // changes here, which closing the window does not do.
    browser.ToggleDocked();
    EXPECT_TRUE(Controller().IsPresetBrowserDocked());
    EXPECT_EQ(host.GetNativeWindow(), 0u);
    EXPECT_EQ(browser.GetParent(), global->GetPatchBrowser());
    EXPECT_FALSE(browser.GetDockButton()->IsOn());
}

TEST_F(DockingTest, ClosingTheEditorWithPanelsFloatingDeletesEachOnce)
{
    Controller().SetUndockedMixerVisible(true);
    Controller().SetModViewDocked(false);
    Controller().SetUndockedModViewVisible(true);
    Browser().ToggleDocked();
    Controller().SetMacroViewVisible(true);
    // Confirms that panels really have left the editor before it is destroyed. A floated mixer has
    // no parent, so deleting the view's children alone would not reach it.
    ASSERT_NE(view->GetFloatingMixerHost()->GetNativeWindow(), 0u);
    ASSERT_EQ(Browser().GetParent(), view->GetUndockedPresetWindow());
    // The sanitizer sees a panel deleted twice, or one left behind.
    view.reset();
}

TEST_F(DockingTest, MacroWindowOpensOnceAndReopensWhereItWasClosed)
{
    HostWindow& host = *view->GetFloatingMacroHost();
    // The macro view exists before its window is first opened, already sized, because the window
    // takes its client width from it.
    UI::Window* macros = view->GetUndockedMacroView();
    ASSERT_NE(macros, nullptr);
    EXPECT_EQ(Str(macros->GetName()), "Undocked Macro View");
    EXPECT_EQ(macros->Width(), 310) << "sized to its caption background";
    EXPECT_EQ(macros->Height(), 200);

    Controller().SetMacroViewVisible(true);
    // The handle is kept so that the later UpdateMacroWindow() call can be shown to reuse this
    // window: a closed and reopened one could also be non-zero.
    const auto native = host.GetNativeWindow();
    ASSERT_NE(native, 0u);
    EXPECT_EQ(Str(host.GetTitle()), "Vesk 2 Macro Controls");
    EXPECT_EQ(host.GetWindowRect().left, kEditorOrigin.x + 20);
    EXPECT_EQ(host.GetWindowRect().top, kEditorOrigin.y + 20);
    EXPECT_EQ(host.GetFrame()->GetWidth(), 310);
    EXPECT_EQ(host.GetFrame()->GetRootWindow(), macros);
    view->UpdateMacroWindow();
    EXPECT_EQ(host.GetNativeWindow(), native) << "a second call opens no second window";

    // The window is moved before it is hidden, so that reopening at 50, 60 proves the place was
    // saved on closing. The default would be 320, 220.
    host.SetWindowRect(50, 60, host.GetWindowRect().Width(), host.GetWindowRect().Height());
    Controller().SetMacroViewVisible(false);
    EXPECT_EQ(host.GetNativeWindow(), 0u);
    EXPECT_EQ(macros->GetFrame(), host.GetFrame()) << "the view stays in its window's frame";
    Controller().SetMacroViewVisible(true);
    ASSERT_NE(host.GetNativeWindow(), 0u);
    EXPECT_EQ(host.GetWindowRect().left, 50);
    EXPECT_EQ(host.GetWindowRect().top, 60);
    EXPECT_EQ(host.GetFrame()->GetRootWindow(), macros);

    // Its close box goes through the modulation view, which unticks its macro check box.
    mod->GetMacroViewCheckBox()->SetChecked(true);
    // The box was ticked by hand just before, so finding it unticked afterwards shows that the
    // close went through the modulation view. Clearing the controller's flag is the other half of
    // the same close.
    CloseBox(host);
    EXPECT_FALSE(Controller().IsMacroViewVisible());
    EXPECT_FALSE(mod->GetMacroViewCheckBox()->IsChecked());
    EXPECT_EQ(host.GetNativeWindow(), 0u);
}

TEST_F(DockingTest, WindowLayoutResetDocksEverything)
{
    Controller().SetModViewDocked(false);
    Controller().SetUndockedModViewVisible(true);
    Browser().ToggleDocked();
    Controller().SetMacroViewVisible(true);
    Controller().ResetWindowLayout();
    // A single reset has to close all the windows opened above, whichever flags opened them. The
    // panels must also be back with their docked parents, since a closed window alone would not
    // prove that.
    for (HostWindow* host :
         {view->GetFloatingModViewHost(), view->GetFloatingPresetHost(), view->GetFloatingMacroHost()})
        EXPECT_EQ(host->GetNativeWindow(), 0u) << Str(host->GetName());
    EXPECT_EQ(mod->GetParent(), view.get());
    EXPECT_EQ(Browser().GetParent(), global->GetPatchBrowser());
}

// A window holding what a test driver asks about: two dual list boxes and a preset strip.
class AutomationTest : public ViewTest::Fixture {
protected:
    // Builds a small tree whose creation order is the order GetInfo reports: First, a plain
    // window, Second, then the preset strip. The plain window between the list boxes checks that
    // other children are stepped over.
    void SetUp() override
    {
        ViewTest::Fixture::SetUp();
        UI::PrepareCanvas(canvas);
        UI::Native::PlatformSupportFactory::Instance().SetClientScreenOrigin(ViewTest::kNative, kEditorOrigin);
        view = std::make_unique<UI::VeskView>(&frame, &Controller());
        view->SetBounds(0, 0, 1080, 630);
        target = new UI::Window(&frame, view.get(), String("Target"));
        target->SetBounds(100, 50, 600, 300);
        first = new UI::DualListBox(&frame, target, String("First"));
        first->SetBounds(0, 0, 300, 100);
        // The two sides get different cell heights, 19 and 17, so a reply that mixed up left and
        // right would not match.
        for (const char* caption : {"Bass", "Lead", "Pad"})
            first->AddItem(UI::DualListBox::Side::Left, String(caption), 19);
        first->AddItem(UI::DualListBox::Side::Right, String("Deep"), 17);
        // Index 1 is "Lead", the one item expected with a star in the GetInfo reply.
        first->Select(UI::DualListBox::Side::Left, 1, false);
        new UI::Window(&frame, target, String("Other"));
        second = new UI::DualListBox(&frame, target, String("Second"));
        second->SetBounds(0, 150, 300, 100);
        // The left side stays empty on purpose, so the reply has to cope with a count of 0. It
        // still reports a cell height of 19.
        second->AddItem(UI::DualListBox::Side::Right, String("Keys"), 17);
        preset = new UI::VeskPresetControl(&frame, target, String("Preset Strip"));
    }
    void TearDown() override
    {
        view.reset();
        ViewTest::Fixture::TearDown();
    }
    // Gives the screen coordinates a driver would click, using whole-number halves. A 600 x 300
    // item at 100, 50 in the frame gives x = 300 + 100 + 300 = 700 and y = 200 + 50 + 150 = 400.
    static UI::Point Centre(const UI::Window& item)
    {
        const UI::Point at = item.GetAbsolutePosition();
        return {kEditorOrigin.x + at.x + item.Width() / 2, kEditorOrigin.y + at.y + item.Height() / 2};
    }
    using Values = std::vector<std::pair<std::string, std::string>>;
    // A coordinate travels as its own entry with decimal text, so one point adds an x entry
    // followed by a y entry.
    static std::pair<std::string, std::string> X(const UI::Point& p) { return {"x", std::to_string(p.x)}; }
    static std::pair<std::string, std::string> Y(const UI::Point& p) { return {"y", std::to_string(p.y)}; }

    std::unique_ptr<UI::VeskView> view;
    // These point into the tree under the view and are deleted with it, so they must not be used
    // once TearDown has reset the view.
    UI::Window* target = nullptr;
    UI::DualListBox* first = nullptr;
    UI::DualListBox* second = nullptr;
    UI::VeskPresetControl* preset = nullptr;
};

TEST_F(AutomationTest, GetInfoReportsEachListBoxAndPresetStripInOrder)
{
    using Side = UI::DualListBox::Side;
    AutomationTesting::Response reply;
    ASSERT_TRUE(view->HandleAutomationQuery(String("GetInfo"), target, reply));
    // Centres are measured from the items themselves, which keeps the test about the reply's
    // format and order and independent of how the list boxes place their cells.
    const auto item = [&](UI::DualListBox& list, Side side, size_t i) { return Centre(*list.GetItem(side, i)); };
    // The reply is an ordered list of pairs and not a map, because keys such as "x" and "l-item"
    // repeat. A coordinate pair belongs to the item entry just before it, so the order carries
    // meaning.
    const Values expected = {{"leftCount", "3"},
                             {"rightCount", "1"},
                             {"leftCellHeight", "19"},
                             {"rightCellHeight", "17"},
                             {"l-item", "Bass"},
                             X(item(*first, Side::Left, 0)),
                             Y(item(*first, Side::Left, 0)),
                             {"l-item*", "Lead"},
                             X(item(*first, Side::Left, 1)),
                             Y(item(*first, Side::Left, 1)),
                             {"l-item", "Pad"},
                             X(item(*first, Side::Left, 2)),
                             Y(item(*first, Side::Left, 2)),
                             {"r-item", "Deep"},
                             X(item(*first, Side::Right, 0)),
                             Y(item(*first, Side::Right, 0)),
                             // The second list box repeats the keys.
                             {"leftCount", "0"},
                             {"rightCount", "1"},
                             {"leftCellHeight", "19"},
                             {"rightCellHeight", "17"},
                             {"r-item", "Keys"},
                             X(item(*second, Side::Right, 0)),
                             Y(item(*second, Side::Right, 0)),
                             {"caption", Str(preset->GetDisplayText())}};
    EXPECT_EQ(reply.values, expected);
    EXPECT_TRUE(reply.errors.empty());
}

TEST_F(AutomationTest, EnsureVisibleFindsTheCaptionOnTheNamedSide)
{
    using Side = UI::DualListBox::Side;
    // Side and index describe where the match is expected. They are read only when list is not
    // null, so the rows for a failed search hold placeholders there.
    struct Case {
        const char* command;
        const char* list; // "first", "second" or nullptr for not found
        Side side;
        size_t index;
    };
    // The command is the word, a side letter and a caption, split by colons.
    // "EnsureVisible:R:Keys" passes First, whose right side holds only "Deep", and ends at item 0
    // of Second. An empty caption matches nothing.
    const Case cases[] = {
        {"EnsureVisible:L:Pad", "first", Side::Left, 2},
        {"EnsureVisible:R:Deep", "first", Side::Right, 0},
        // The first list box without the caption is passed over.
        {"EnsureVisible:R:Keys", "second", Side::Right, 0},
        // Only the named side counts.
        {"EnsureVisible:R:Pad", nullptr, Side::Right, 0},
        // Without a side the whole command is the caption, looked for on the right.
        {"EnsureVisible:Deep", nullptr, Side::Right, 0},
        {"EnsureVisible:L:", nullptr, Side::Left, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        AutomationTesting::Response reply;
        const bool handled = view->HandleAutomationQuery(String(c.command), target, reply);
        // A failed search has to be reported twice over: the call returns false, and the reply
        // carries exactly one error and no coordinates.
        if (c.list == nullptr) {
            EXPECT_FALSE(handled);
            EXPECT_EQ(reply.errors, std::vector<std::string> {"Item not found!"});
            EXPECT_TRUE(reply.values.empty());
            continue;
        }
        UI::DualListBox& list = std::string(c.list) == "first" ? *first : *second;
        EXPECT_TRUE(handled);
        // Measured after the query, since bringing an item into view can move it.
        const UI::Point centre = Centre(*list.GetItem(c.side, c.index));
        EXPECT_EQ(reply.values, (Values {X(centre), Y(centre)}));
        EXPECT_TRUE(reply.errors.empty());
    }
}

TEST_F(AutomationTest, OtherQueriesAndMissingTargetsAreLeftAlone)
{
    // A real window with a child, but with no list box or preset strip among its children, to tell
    // an unsuitable target from a null one.
    auto* empty = new UI::Window(&frame, view.get(), String("Empty"));
    new UI::Window(&frame, empty, String("Plain Child"));
    struct Case {
        const char* command;
        UI::Window* target;
        bool errorText;
    };
    // All rows return false, yet only the last leaves an error: a valid EnsureVisible on a real
    // window that finds nothing. A null target, an unknown command, a name in the wrong case and a
    // GetInfo with nothing to report stay silent.
    const Case cases[] = {{"GetInfo", nullptr, false}, {"EnsureVisible:L:Pad", nullptr, false},
                          {"getinfo", target, false},  {"Select:L:Pad", target, false},
                          {"GetInfo", empty, false},   {"EnsureVisible:L:Pad", empty, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        AutomationTesting::Response reply;
        EXPECT_FALSE(view->HandleAutomationQuery(String(c.command), c.target, reply));
        EXPECT_TRUE(reply.values.empty());
        EXPECT_EQ(reply.errors.size(), c.errorText ? 1u : 0u);
    }
}

// The update check and the help document with the outside world replaced.
class HelpTest : public ViewTest::Fixture {
protected:
    // The view is built first and its outside hooks are replaced afterwards, so the clock, the
    // updater and the document opener are under the test's control before any check runs.
    void SetUp() override
    {
        ViewTest::Fixture::SetUp();
        UI::Native::PlatformSupportFactory::Instance().SetMessageBoxPresenter(
            [this](const UI::Native::MessageBoxRequest& request) {
                boxes.push_back(std::string(request.caption.begin(), request.caption.end()) + ": " +
                                std::string(request.text.begin(), request.text.end()));
                return true;
            });
        // Starts without an install path. A test that needs one sets it, so a value left by
        // another test cannot decide where the manual is looked for.
        Controller().GetSettings()->DeleteValue(String("InstallPath"));
        view = std::make_unique<UI::VeskView>(&frame, &Controller());
        view->outside.now = [] { return int64_t(kNow); };
        view->outside.startSilentUpdater = [this] {
            ++updaterStarts;
            return true;
        };
        // The path is recorded before the result is returned, so an attempt that fails still
        // counts as one opening.
        view->outside.openDocument = [this](const String& path) {
            opened.push_back(Str(path));
            return openSucceeds;
        };
    }
    void TearDown() override
    {
        // The interval and check time live in stored settings and would otherwise carry over into
        // later tests.
        updater.DeleteValue(String("UpdateInterval"));
        updater.DeleteValue(String("LastUpdateCheckTime"));
        view.reset();
        UI::Native::PlatformSupportFactory::Instance().SetMessageBoxPresenter(nullptr);
        ViewTest::Fixture::TearDown();
    }

    // A fixed clock lets the limits be tested to the second. It is large enough that subtracting
    // the longest age in the cases, 99999999, stays positive in an unsigned value.
    static constexpr uint32_t kNow = 1800000000u;
    // The test's own handle on the settings the view reads, used to plant an interval and a last
    // check time.
    Util::ConfigFile updater {String("SOFTWARE\\Tolvane\\Updater")};
    int updaterStarts = 0;
    ScratchFolder install {"vesk-help-install"};
    bool openSucceeds = true;
    std::vector<std::string> opened;
    std::vector<std::string> boxes;
    std::unique_ptr<UI::VeskView> view;
};

TEST_F(HelpTest, UpdateCheckIsDueOnlyPastTheStoredInterval)
{
    struct Case {
        int32_t interval;
        std::optional<uint32_t> secondsAgo; // none: never checked
        bool due;
    };
    // The limits are 86400 seconds (1 day), 604800 (7 days) and 2678400 (31 days) for intervals 1,
    // 2 and 3. An age equal to the limit is not due; one second more is. With no stored check time
    // these intervals are due at once, while 0, 4 and -1 never are.
    const Case cases[] = {
        {1, 86400, false},       {1, 86401, true},         {2, 604800, false},       {2, 604801, true},
        {3, 2678400, false},     {3, 2678401, true},       {1, std::nullopt, true},  {2, std::nullopt, true},
        {3, std::nullopt, true}, {0, std::nullopt, false}, {4, std::nullopt, false}, {-1, std::nullopt, false},
        {0, 99999999, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.interval << " " << c.secondsAgo.value_or(0));
        updater.SetInt(String("UpdateInterval"), c.interval);
        if (c.secondsAgo)
            updater.SetUInt(String("LastUpdateCheckTime"), kNow - *c.secondsAgo);
        else
            updater.DeleteValue(String("LastUpdateCheckTime"));
        // Reset for each row, so the count below is for this row's single StartUpdateCheckIfDue()
        // call.
        updaterStarts = 0;
        EXPECT_EQ(view->IsUpdateCheckDue(), c.due);
        view->StartUpdateCheckIfDue();
        EXPECT_EQ(updaterStarts, c.due ? 1 : 0);
        // The 7 is the default returned when no time is stored, so the one comparison covers both
        // cases: a stored time is unchanged, and a missing one is still missing.
        EXPECT_EQ(updater.GetUInt(String("LastUpdateCheckTime"), 7), c.secondsAgo ? kNow - *c.secondsAgo : 7u)
            << "the view never writes the check time";
    }
    // Without a stored interval there is no automatic check.
    updater.DeleteValue(String("UpdateInterval"));
    EXPECT_FALSE(view->IsUpdateCheckDue());
}

TEST_F(HelpTest, TheManualInTheInstallFolderGoesToTheDesktop)
{
    std::ofstream(install.path / "Vesk 2 Help Documentation.pdf") << "%PDF-1.4\n";
    Controller().GetSettings()->SetString(String("InstallPath"), String(install.path.c_str()));
    EXPECT_TRUE(view->OpenHelpDocument());
    // The count is asserted before opened[0] is read, because an empty list would make that access
    // invalid.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], (install.path / "Vesk 2 Help Documentation.pdf").string());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(HelpTest, HelpDocumentFailuresSayWhatIsMissingAndNeverSucceed)
{
    const std::string manual = (install.path / "Vesk 2 Help Documentation.pdf").string();
    const std::string fallback = Str(Util::SpecialFolders::GetProgramFiles()) +
                                 "Tolvane/Vesk 2/Vesk 2 Help Documentation.pdf";
    struct Case {
        const char* what;
        bool installPath;  // "InstallPath" names the scratch folder
        bool manualThere;  // the manual is in that folder
        bool openerStarts; // the desktop's opener can be started
        std::string box;   // the one message shown
    };
    // The first two rows fail before the opener is tried, and the third fails in the opener
    // itself, which is why its message differs and its path is still recorded.
    const Case cases[] = {
        {"no manual in the install folder", true, false, true, "Error: The help file could not be found."},
        {"no install path: the program files folder", false, false, true, "Error: The help file could not be found."},
        {"no opener", true, true, false,
         "Error: A PDF viewer is required to view the documentation.  The desktop's document opener "
         "(xdg-open, from xdg-utils) could not be started."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The fallback folder lies outside the test's control. If a manual really exists there,
        // the missing-file result cannot be produced, so the row is passed over.
        if (!c.installPath && std::filesystem::exists(fallback))
            continue; // a product installed on this machine
        boxes.clear();
        opened.clear();
        // Each row starts from no manual, then creates one if it needs it. Removing a file that is
        // not there is not an error, so the first pass works too.
        std::filesystem::remove(manual);
        if (c.manualThere)
            std::ofstream(manual) << "%PDF-1.4\n";
        if (c.installPath)
            Controller().GetSettings()->SetString(String("InstallPath"), String(install.path.c_str()));
        else
            Controller().GetSettings()->DeleteValue(String("InstallPath"));
        openSucceeds = c.openerStarts;
        // The presenter confirms the box, which must not count as the document being open.
        EXPECT_FALSE(view->OpenHelpDocument());
        EXPECT_EQ(boxes, std::vector<std::string> {c.box});
        EXPECT_EQ(opened.size(), c.manualThere ? 1u : 0u) << "a missing manual is never handed on";
        // The path is worked out from the install setting alone, so it is reported even when no
        // file is there.
        EXPECT_EQ(Str(view->HelpDocumentPath()), c.installPath ? manual : fallback);
    }
}

} // namespace
