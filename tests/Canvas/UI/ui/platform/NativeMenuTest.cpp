/*
 * Plays scripted key and mouse events into popup menus, a menu bar and the application's message
 * loop, and checks what is numbered, shown, painted and fired. Track runs a loop of its own and
 * returns only once the menu has closed, so a test queues its events beforehand or uses While to
 * act from a timer inside that loop. Item ids tie the parts together: a bar numbers its shown
 * popups in one sequence, and the same number serves the accelerator table, WM_COMMAND and Invoke.
 * Drain then clears leftover input before the next case.
 */
#include "ui/platform/NativeMenu.h"

#include "Canvas/UI/support/AutomationRecorder.h"
#include "Canvas/UI/support/HeadlessWindows.h"
#include "Canvas/UI/support/ScreenshotPng.h"
#include "Canvas/UI/support/TestFonts.h"
#include "kvbase/util/text/Translation.h"
#include "support/TestHive.h"
#include "ui/core/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"
#include "ui/platform/Application.h"
#include "ui/platform/MenuNative.h"
#include "ui/platform/PopupMenuLoop.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace W = Platform::Window;
using UI::Native::Accelerator;
using UI::Native::PopupMenu;
using W::DeviceEvent;
using W::Handle;

namespace {

std::shared_ptr<PopupMenu> NewPopup()
{
    return UI::Native::PlatformSupportFactory::Instance().CreatePopupMenu();
}

// The ids in item order. A separator shows up as 0 although it uses up a number, so A, separator,
// B gives 1, 0, 3.
std::vector<uint32_t> Ids(const PopupMenu& popup)
{
    std::vector<uint32_t> ids;
    for (const PopupMenu::Item& item : popup.GetItems())
        ids.push_back(item.id);
    return ids;
}

// Each record becomes one string of kind, text and number, such as "MenuInvoke Handled 5", so that
// a whole run compares as a list.
std::vector<std::string> Records()
{
    std::vector<std::string> out;
    for (const AutomationTesting::Record& r : AutomationTesting::GetRecords())
        out.push_back(std::string(r.kind.CStr()) + " " + r.text.CStr() + " " + std::to_string(r.number));
    return out;
}

// Recording lasts as long as this object. The destructor switches it off even when a failed ASSERT
// leaves the test early, so the next test does not start with it on.
struct Session {
    Session() { AutomationTesting::SetActive(true); }
    ~Session() { AutomationTesting::SetActive(false); }
};

// An owner window at (100, 50), 400 x 300, that calls back on its timer, and the application
// object that takes the menu bar's shortcuts.
class Menus : public ::testing::Test {
protected:
    static void SetUpTestSuite() { TestFonts::UseTestFontconfig(); }

    Menus()
    {
        W::WindowDescription description;
        description.rect = {100, 499, 50, 349};
        owner = windows->CreateWindow(description, [this](Handle, uint32_t message, uint64_t, int64_t) {
            if (message == W::WM_TIMER && onTimer) {
                // The call goes through a copy because the closure made by While clears onTimer
                // while it runs. Calling onTimer directly would destroy that closure, and the f it
                // holds, before f is called.
                const std::function<void()> call = onTimer; // it may replace itself
                call();
            }
            return int64_t {0};
        });
        windows->ShowWindow(owner, true, true);
        windows->SetFocus(owner);
    }
    // The window's callback holds this, so the window has to go while the fixture's members still
    // exist.
    ~Menus() override { windows->DestroyWindow(owner); }

    // Runs f inside the open menu's loop, ms after it opened.
    void While(uint32_t ms, std::function<void()> f)
    {
        // The timer message reaches the owner through whichever loop is running, be it Track's or
        // the application's. A sleep of the same length goes into the script behind the events
        // already queued. The timer is killed on its first tick, and onTimer is cleared before f
        // and not after it, so that f can call While again for a later step.
        windows->SetTimer(owner, 7, ms);
        windows->Script({DeviceEvent::Sleep(ms)});
        onTimer = [this, f] {
            windows->KillTimer(owner, 7);
            onTimer = nullptr;
            f();
        };
    }
    void Script(const std::vector<DeviceEvent>& events)
    {
        // Events are added behind those already queued, so several calls in a row make up one
        // sequence.
        for (const DeviceEvent& event : events)
            windows->Script({event});
    }
    // What the menu left: the rest of a key press.
    void Drain()
    {
        // A menu that closes on a key press leaves the release behind, which would otherwise reach
        // the next case. The script may be finished while messages still wait, and the reverse, so
        // both have to run out. Peek with false only looks; with true it takes the message.
        W::Message message;
        while (!windows->ScriptDone() || windows->Peek(message, false)) {
            if (windows->Peek(message, true))
                windows->Dispatch(message);
        }
        EXPECT_TRUE(windows->ScriptDone());
    }
    // The menu windows open now, the first first.
    std::vector<Handle> Open() const
    {
        // Only the owner is left out. In the tests with a host window that window is counted as
        // well, and a popup is then the second entry.
        std::vector<Handle> open;
        for (Handle window : windows->GetTopLevelWindows())
            if (window != owner && windows->IsWindowVisible(window))
                open.push_back(window);
        return open;
    }
    // The screen point in the middle of a row of an open menu window.
    W::Point Row(Handle window, int top) const
    {
        // The client rectangle is in screen coordinates, and top is the row's distance from the
        // window's upper edge. With rows 20 pixels high, the row at 48 of a menu opened at (200,
        // 100) gives the point (230, 158).
        const W::Rect rect = windows->GetClientRect(window);
        return {rect.left + 30, rect.top + top + UI::Native::PopupMenuLook::kItemHeight / 2};
    }

    TestHive::Private hive;
    HeadlessWindows windows;
    Application application {nullptr};
    Handle owner = 0;
    std::function<void()> onTimer;
};

std::vector<DeviceEvent> Press(uint32_t key)
{
    return {DeviceEvent::KeyDown(key), DeviceEvent::KeyUp(key)};
}

// Each key is released before the next goes down, so a held Ctrl or Alt cannot be written this
// way; such scripts spell out their events.
std::vector<DeviceEvent> Keys(std::initializer_list<uint32_t> keys)
{
    std::vector<DeviceEvent> events;
    for (uint32_t key : keys)
        for (const DeviceEvent& e : Press(key))
            events.push_back(e);
    return events;
}

// A, separator, B with the submenu C, D, then E; each item records its name when it fires.
struct Tree {
    // Both popups already exist here, since their initializers below run before this body. The
    // slots keep a reference to fired, which therefore has to outlive the tree.
    explicit Tree(std::vector<std::string>& fired)
    {
        const auto record = [&fired](const char* name) { return [&fired, name] { fired.push_back(name); }; };
        sub->AppendItem("C")->connect(record("C"));
        sub->AppendItem("D")->connect(record("D"));
        top->AppendItem("A")->connect(record("A"));
        top->AppendSeparator();
        PopupMenu::ItemInfo info;
        info.submenu = sub;
        top->AppendItemWithInfo("B", info)->connect(record("B"));
        top->AppendItem("E")->connect(record("E"));
    }
    std::shared_ptr<PopupMenu> top = NewPopup();
    std::shared_ptr<PopupMenu> sub = NewPopup();
};

} // namespace

TEST_F(Menus, ShortcutTextsAndTheAcceleratorsOfTheBar)
{
    // Language 2 picks the third entry of the list, counting from zero, so this translator shows
    // Ctrl as Strg.
    Language::Translator german;
    german.AddTranslations("Ctrl", {"Ctrl", "Ctrl", "Strg"});
    german.SetLanguage(2);
    // Of the flags, 8 stands for Ctrl and 16 for Shift; 1, 2, 4 and 32 add nothing to the text or
    // the accelerator. Delete and Backspace are shown without their modifiers, which the
    // accelerator still carries. With key 0 the label stays bare and no accelerator is made,
    // whatever the flags say.
    struct Case {
        const char* label;
        int flags;
        int key;
        const Language::Translator* translator;
        const char* shown;
        uint8_t accelerator;
    } cases[] = {
        {"Save", 8 | 16, 'S', nullptr, "Save\tCtrl+Shift+S",
         Accelerator::kVirtualKey | Accelerator::kControl | Accelerator::kShift},
        {"Delete", 8, 0x2E, nullptr, "Delete\tDel", Accelerator::kVirtualKey | Accelerator::kControl},
        {"Erase", 16, 8, nullptr, "Erase\tBackspace", Accelerator::kVirtualKey | Accelerator::kShift},
        {"Help", 0, 0x70, nullptr, "Help\t?", Accelerator::kVirtualKey},
        {"Next", 8, ',', &german, "Next\tStrg+,", Accelerator::kVirtualKey | Accelerator::kControl},
        {"Seven", 1 | 2 | 4 | 32, '7', nullptr, "Seven\t7", Accelerator::kVirtualKey},
        {"Plain", 8, 0, nullptr, "Plain", 0},
    };
    auto popup = NewPopup();
    for (const Case& c : cases) {
        PopupMenu::ItemInfo info;
        info.modifierFlags = c.flags;
        info.key = c.key;
        info.translator = c.translator;
        popup->AppendItemWithInfo(c.label, info);
    }
    UI::Native::MenuNative bar;
    // Adding a shown popup is what numbers its items and installs the accelerator table in the
    // application.
    bar.AddPopup("File", popup, true);
    ASSERT_NE(application.GetAcceleratorTable(), nullptr);
    std::vector<Accelerator> expected;
    // The command of an accelerator is the item's place plus one: Erase, at index 2, has command
    // 3. Plain has no key and therefore no entry.
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].label);
        EXPECT_EQ(popup->GetItems()[i].label, cases[i].shown);
        EXPECT_EQ(bar.GetTitles().front().popup->GetShownItems()[i].text, cases[i].shown);
        if (cases[i].key != 0)
            expected.push_back(
                {cases[i].accelerator, static_cast<uint16_t>(cases[i].key), static_cast<uint16_t>(i + 1)});
    }
    EXPECT_EQ(application.GetAcceleratorTable()->GetEntries(), expected);

    // A shortcut set later shows after a tab and goes when cleared; only the text is seen.
    popup->SetItemShortcut(6, {1, 0, 0, 0}, 'P', "Ctrl+P");
    EXPECT_EQ(bar.GetTitles().front().popup->GetShownItems()[6].text, "Plain\tCtrl+P");
    popup->ClearItemShortcut(6);
    // The positions run from 0 to 6, so 99 names no item and the labels have to stay as they were.
    popup->SetItemLabel(99, "ignored");
    EXPECT_EQ(bar.GetTitles().front().popup->GetShownItems()[6].text, "Plain");
}

TEST_F(Menus, NumbersDepthFirstWithSeparatorsCountedAndTrackAnswersThePlaceMinusOne)
{
    std::vector<std::string> fired;
    Tree tree(fired);
    // Before any numbering an item's id is its position + 1, or a given id + 1.
    EXPECT_EQ(Ids(*tree.top), (std::vector<uint32_t> {1, 0, 3, 4}));
    // The last argument is the given id: 40 is stored as 41, in the same plus-one form as a
    // position.
    tree.top->AppendItem("F", false, 5, 40u);
    EXPECT_EQ(tree.top->GetItems().back().id, 41u);
    EXPECT_EQ(tree.top->GetItems().back().tag, 5);
    EXPECT_EQ(tree.sub->GetParentPopup(), tree.top.get());

    // Track counts A 1, the separator 2, B 3, C 4, D 5, E 6 and F 7, and answers one less, so E is
    // 5. No row is lit when the menu opens: the first Down lands on A, the second skips the
    // separator to B and the third reaches E. A submenu opened by Right or Enter starts with its
    // first row lit, which is why one more Down gives D.
    struct Case {
        const char* name;
        std::vector<DeviceEvent> script;
        std::optional<uint32_t> result;
        std::vector<std::string> fired;
    } cases[] = {
        {"Down to E, Enter", Keys({W::VK_DOWN, W::VK_DOWN, W::VK_DOWN, W::VK_RETURN}), 5u, {"E"}},
        {"Up wraps to F", Keys({W::VK_UP, W::VK_RETURN}), 6u, {}},
        {"Right opens B's submenu", Keys({W::VK_DOWN, W::VK_DOWN, W::VK_RIGHT, W::VK_DOWN, W::VK_RETURN}), 4u, {"D"}},
        {"Left closes it again",
         Keys({W::VK_DOWN, W::VK_DOWN, W::VK_RIGHT, W::VK_LEFT, W::VK_DOWN, W::VK_SPACE}),
         5u,
         {"E"}},
        {"Escape closes one level",
         Keys({W::VK_DOWN, W::VK_DOWN, W::VK_RETURN, W::VK_ESCAPE, W::VK_ESCAPE}),
         std::nullopt,
         {}},
        {"Enter on a submenu opens it", Keys({W::VK_DOWN, W::VK_DOWN, W::VK_RETURN, W::VK_RETURN}), 3u, {"C"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fired.clear();
        // The keys have to be queued before Track, which takes them in its own loop and does not
        // return until they have closed the menu.
        Script(c.script);
        std::vector<std::string> order;
        auto after = tree.top->GetItems()[3].activated->connect([&order] { order.push_back("signal"); });
        const std::optional<uint32_t> result = tree.top->Track(owner, {200, 100});
        order.push_back("returned");
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(fired, c.fired);
        // The item's signal fires inside Track, before the caller gets the result.
        if (c.fired == std::vector<std::string> {"E"}) {
            EXPECT_EQ(order, (std::vector<std::string> {"signal", "returned"}));
        }
        // This slot refers to the order list of the current pass, while the item lives on through
        // all the passes. Left connected, it would write to a list that is gone.
        after.disconnect();
        EXPECT_TRUE(Open().empty());
        Drain();
    }
    // Track renumbered: the given id lasted only until then.
    EXPECT_EQ(Ids(*tree.top), (std::vector<uint32_t> {1, 0, 3, 6, 7}));
    // The submenu's items take 4 and 5 between B and E, and F has changed from its given 41 to 7.
    EXPECT_EQ(Ids(*tree.sub), (std::vector<uint32_t> {4, 5}));
}

TEST_F(Menus, TheMouseChoosesWithEitherButtonAndAPressOutsideDismisses)
{
    std::vector<std::string> fired;
    Tree tree(fired);
    // This makes A the grayed item that the fourth case clicks.
    tree.top->SetItemEnabled(0, false);
    // Rows from the top edge: A 1, separator 21, B 28, E 48.
    struct Case {
        const char* name;
        int button;
        int row;        // in the top menu; -1: outside every menu
        int submenuRow; // -1: stay in the top menu
        std::optional<uint32_t> result;
    } cases[] = {
        {"left button on E", 1, 48, -1, 5u},
        {"right button on E", 3, 48, -1, 5u},
        {"over B, then D in the submenu", 3, 28, 21, 4u},
        {"a grayed item does nothing", 1, 1, -1, std::nullopt},
        {"outside", 1, -1, -1, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fired.clear();
        std::vector<Handle> seen;
        While(10, [&] {
            seen = Open();
            if (seen.empty())
                return;
            // The point (50, 340) lies left of the owner, which starts at x = 100, and far from
            // the menu at (200, 100).
            const W::Point target = c.row < 0 ? W::Point {50, 340} : Row(seen[0], c.row);
            windows->Script({DeviceEvent::MoveTo(target)});
            if (c.submenuRow < 0) {
                windows->Script({DeviceEvent::Press(c.button), DeviceEvent::Release(c.button)});
                // A click on the grayed row leaves the menu open, so Escape has to end it or Track
                // would not return. The press outside closes the menu by itself and needs no key.
                if (c.result == std::nullopt && c.row >= 0)
                    windows->Script({DeviceEvent::KeyDown(W::VK_ESCAPE), DeviceEvent::KeyUp(W::VK_ESCAPE)});
                return;
            }
            // The submenu opens only after the pointer has come to rest on B, so the second half
            // waits for another timer. By then the submenu is the second open window, and its row
            // at 21 is D, below the one-pixel border and the 20 pixels of C.
            While(10, [&, c] {
                const std::vector<Handle> now = Open();
                ASSERT_EQ(now.size(), 2u);
                windows->Script({DeviceEvent::MoveTo(Row(now[1], c.submenuRow)), DeviceEvent::Press(c.button),
                                 DeviceEvent::Release(c.button)});
            });
        });
        EXPECT_EQ(tree.top->Track(owner, {200, 100}), c.result);
        EXPECT_EQ(seen.size(), 1u);
        EXPECT_TRUE(Open().empty());
        Drain();
    }
    EXPECT_EQ(fired, (std::vector<std::string> {}));
}

// The key marker of a label is never drawn, in the bar's titles or the popups' items.
TEST(MenuLabelText, DropsTheKeyMarkerAndKeepsADoubledOne)
{
    // The text is read from left to right: a doubled marker yields one & and a single one is
    // dropped. In "&&&A" the first two give & and the third goes, leaving "&A". A marker at the
    // very end has no character to mark and stays.
    const struct {
        const char* label;
        const char* shown;
    } table[] = {{"&File", "File"},
                 {"E&xit", "Exit"},
                 {"Audio &Hardware Setup...", "Audio Hardware Setup..."},
                 {"Save && Quit", "Save & Quit"},
                 {"&&&A", "&A"},
                 {"End&", "End&"},
                 {"Plain", "Plain"},
                 {"", ""}};
    for (const auto& c : table)
        EXPECT_STREQ(UI::Native::MenuLabelText(String(c.label)).CStr(), c.shown) << c.label;
}

TEST_F(Menus, AnOpenMenuOnScreen)
{
    std::vector<std::string> fired;
    Tree tree(fired);
    tree.top->SetItemChecked(0, true);
    PopupMenu::ItemInfo info;
    info.modifierFlags = 8;
    info.key = 'S';
    info.enabled = false;
    tree.top->AppendItemWithInfo("Save", info);
    std::vector<uint32_t> screen;
    W::Rect top;
    While(10, [&] {
        top = windows->GetClientRect(Open()[0]);
        windows->Script({DeviceEvent::MoveTo(Row(Open()[0], 28))});
        // The move onto B has to be handled and painted before the pixels are read, hence the
        // second timer. The copy covers 200 by 100 pixels from (190, 90), row by row, and the
        // press outside then closes the menu.
        While(10, [&] {
            for (int y = 90; y < 190; ++y)
                for (int x = 190; x < 390; ++x)
                    screen.push_back(windows->GetScreenPixel({x, y}));
            windows->Script({DeviceEvent::MoveTo({50, 340}), DeviceEvent::Press(1), DeviceEvent::Release(1)});
        });
    });
    EXPECT_EQ(tree.top->Track(owner, {200, 100}), std::nullopt);
    ASSERT_EQ(screen.size(), 200u * 100u);
    EXPECT_EQ(top.left, 200);
    EXPECT_EQ(top.top, 100);
    // Turns a screen point into its index in the copy and drops the alpha byte. The point (200,
    // 100), the menu's corner, is at 10 * 200 + 10 = 2010. Below, 30 pixels down falls into B's
    // row, which starts at 28, and 50 into E's, which starts at 48.
    const auto at = [&](int x, int y) { return screen[static_cast<size_t>(y - 90) * 200 + (x - 190)] & 0xFFFFFF; };
    EXPECT_EQ(at(200, 100), UI::Native::PopupMenuLook::kBorder & 0xFFFFFF);
    EXPECT_EQ(at(203, 100 + 30), UI::Native::PopupMenuLook::kHighlight & 0xFFFFFF); // B under the pointer
    EXPECT_EQ(at(203, 100 + 50), UI::Native::PopupMenuLook::kBackground & 0xFFFFFF);
    EXPECT_NE(WriteScreenshotPng(screen, 200, 100, "native-menu.png"), "");
}

TEST_F(Menus, AMenuNearTheScreensEdgeOpensTowardsItsMiddle)
{
    auto popup = NewPopup();
    popup->AppendItem("Only");
    const W::Rect work = windows->GetWorkArea();
    W::Rect rect;
    While(10, [&] {
        rect = windows->GetClientRect(Open()[0]);
        windows->Script({DeviceEvent::KeyDown(W::VK_ESCAPE), DeviceEvent::KeyUp(W::VK_ESCAPE)});
    });
    // Five pixels from the corner there is no room to the right or below, so the menu opens left
    // and upwards and its last column and row lie on the point itself.
    popup->Track(owner, {work.right - 5, work.bottom - 5});
    EXPECT_EQ(rect.right, work.right - 5);
    EXPECT_EQ(rect.bottom, work.bottom - 5);
}

// A menu taller or wider than the room on either side of the pointer ends at the work area's
// far edge, still over the pointer, rather than at its top-left corner.
TEST_F(Menus, AMenuThatFitsOnNeitherSideOfThePointerStaysOverIt)
{
    auto popup = NewPopup();
    for (int i = 0; i < 10; ++i)
        popup->AppendItem(String(("Item " + std::to_string(i)).c_str()));
    // Ten rows of 20 pixels and a border pixel above and below make 202.
    const int height = 2 + 10 * UI::Native::PopupMenuLook::kItemHeight;
    const W::Rect work {0, 399, 0, 299};
    windows->SetWorkArea(work);
    // Opens the menu at a point, reads its rectangle while it is up and closes it with Escape. The
    // width depends on the font, so it is measured this way first and not written down as a
    // number.
    const auto opened = [&](W::Point at) {
        W::Rect rect;
        While(10, [&] {
            rect = windows->GetClientRect(Open()[0]);
            windows->Script({DeviceEvent::KeyDown(W::VK_ESCAPE), DeviceEvent::KeyUp(W::VK_ESCAPE)});
        });
        popup->Track(owner, {at.x, at.y});
        return rect;
    };
    const int width = opened({0, 0}).Width();
    ASSERT_GT(width, 0);
    ASSERT_LT(2 * width, 400);
    // At y = 250 the menu fits above and starts at 250 - 202 + 1 = 49. At y = 150 there are 150
    // rows below and 151 above, too few for 202, so it starts at 300 - 202 = 98 and still covers
    // the pointer.
    const struct {
        const char* what;
        W::Point at;
        int left, top;
    } cases[] = {
        {"room below and right", {10, 10}, 10, 10},
        {"room above only", {10, 250}, 10, 250 - height + 1},
        {"room on neither side vertically", {10, 150}, 10, 300 - height},
        {"room left only", {390, 10}, 390 - width + 1, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const W::Rect rect = opened(c.at);
        EXPECT_EQ(rect.left, c.left);
        EXPECT_EQ(rect.top, c.top);
    }
    // Narrower than the menu on both sides of the pointer: against the right edge.
    windows->SetWorkArea({0, width + width / 2, 0, 299});
    // For a width of 100 the area runs from 0 to 150 and the pointer is at 90: 61 columns to the
    // right, 91 to the left. The menu then covers 51 to 150.
    EXPECT_EQ(opened({width - 10, 10}).right, width + width / 2);
}

TEST_F(Menus, TheBarNumbersItsShownPopupsAndInvokeSearchesEveryOne)
{
    std::vector<std::string> fired;
    const auto record = [&fired](const char* name) { return [&fired, name] { fired.push_back(name); }; };
    auto first = NewPopup();
    auto second = NewPopup();
    auto hidden = NewPopup();
    for (const char* name : {"a", "b", "c"})
        first->AppendItem(name)->connect(record(name));
    for (const char* name : {"d", "e"})
        second->AppendItem(name)->connect(record(name));
    PopupMenu::ItemInfo keyed;
    keyed.key = 'H';
    hidden->AppendItemWithInfo("h", keyed)->connect(record("h"));
    UI::Native::MenuNative bar;
    bar.AddPopup("One", first, true);
    bar.AddPopup("Two", second, true);
    bar.AddPopup("Hidden", hidden, false);
    // The second popup carries on from the first. The hidden one is left out of the sequence and
    // keeps its own numbering from 1, so its h shares the id 1 with a.
    EXPECT_EQ(Ids(*first), (std::vector<uint32_t> {1, 2, 3}));
    EXPECT_EQ(Ids(*second), (std::vector<uint32_t> {4, 5}));
    EXPECT_EQ(Ids(*hidden), (std::vector<uint32_t> {1}));
    EXPECT_EQ(bar.GetTitles().size(), 2u);
    EXPECT_EQ(application.GetAcceleratorTable(), nullptr); // no shown item has a key
    // GetPopup counts the hidden popup, unlike GetTitles, and answers null past the end.
    EXPECT_EQ(bar.GetPopup(2), hidden);
    EXPECT_EQ(bar.GetPopup(3), nullptr);

    Session session;
    EXPECT_TRUE(bar.Invoke(5));
    EXPECT_TRUE(bar.Invoke(1)); // the first popup's a, before the hidden popup's h
    EXPECT_EQ(fired, (std::vector<std::string> {"e", "a"}));
    EXPECT_FALSE(bar.Invoke(99));
    // The bar's own records enclose those of the popups it asks. For 5 the first popup does not
    // handle it and the second does, then the bar reports Handled. For 99 all three popups are
    // asked, the hidden one too, before the bar gives up.
    EXPECT_EQ(Records(),
              (std::vector<std::string> {
                  "MenuInvoke Invoking 5", "MenuInvoke Invoking 5", "MenuInvoke Not Handled 5", "MenuInvoke Invoking 5",
                  "MenuInvoke Handled 5", "MenuInvoke Handled 5", "MenuInvoke Invoking 1", "MenuInvoke Invoking 1",
                  "MenuInvoke Handled 1", "MenuInvoke Handled 1", "MenuInvoke Invoking 99", "MenuInvoke Invoking 99",
                  "MenuInvoke Not Handled 99", "MenuInvoke Invoking 99", "MenuInvoke Not Handled 99",
                  "MenuInvoke Invoking 99", "MenuInvoke Not Handled 99", "MenuInvoke Not Handled 99"}));

    // The command table answers first, also for a null signal.
    PopupMenu::ActivationSignal extra;
    extra.connect(record("extra"));
    // Command 5 already belongs to e, so this shows the table winning over the popups. It holds
    // plain pointers: extra has to exist as long as Invoke may reach it. The null entry for 77
    // counts as handled but fires nothing.
    bar.GetCommandTable()[5] = &extra;
    bar.GetCommandTable()[77] = nullptr;
    EXPECT_TRUE(bar.Invoke(5));
    EXPECT_TRUE(bar.Invoke(77));
    EXPECT_EQ(fired.back(), "extra");

    // A keyed item inserted into a shown popup installs a table; clearing it drops the table.
    PopupMenu::ItemInfo save;
    save.modifierFlags = 8;
    save.key = 'S';
    // The new item follows a to e in the bar's sequence and so gets command 6, without the popup
    // being added again.
    second->AppendItemWithInfo("Save", save);
    ASSERT_NE(application.GetAcceleratorTable(), nullptr);
    EXPECT_EQ(application.GetAcceleratorTable()->GetEntries(),
              (std::vector<Accelerator> {{Accelerator::kVirtualKey | Accelerator::kControl, 'S', 6}}));
    second->Clear();
    EXPECT_EQ(application.GetAcceleratorTable(), nullptr);
    EXPECT_TRUE(second->GetItems().empty());
}

TEST_F(Menus, AShortcutBecomesTheHostWindowsMenuCommandInTheMessageLoop)
{
    UI::Canvas canvas("Vesk2");
    std::unique_ptr<UI::Native::HostWindow> host = UI::Native::PlatformSupportFactory::Instance().CreateHostWindow(
        &canvas, "Main", nullptr, nullptr);
    host->OpenAt(0, 0, "Main", {0, 299, 0, 199}, false, true, {}, false);
    UI::Native::Menu* bar = host->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    // Asking again returns the same bar, so the popup added through bar below belongs to the
    // host's only one.
    EXPECT_EQ(host->GetMenuBar(), bar);
    EXPECT_EQ(bar->GetOwner(), host.get());
    int saved = 0;
    int opened = 0;
    auto file = NewPopup();
    file->AppendItem("Open")->connect([&opened] { ++opened; });
    PopupMenu::ItemInfo save;
    save.modifierFlags = 8;
    save.key = 'S';
    file->AppendItemWithInfo("Save", save)->connect([&saved] { ++saved; });
    bar->AddPopup("File", file, true);
    application.SetMainWindow(host->GetNativeWindow());
    windows->SetFocus(host->GetNativeWindow());

    // Ctrl+S, then S alone and Ctrl+Shift+S, which match nothing.
    Script({DeviceEvent::KeyDown(W::VK_CONTROL)});
    // The modifiers have to match exactly. Of these three presses of S only the first, with Ctrl
    // alone held, fires Save.
    Script(Press('S'));
    Script({DeviceEvent::KeyDown(W::VK_SHIFT)});
    Script(Press('S'));
    Script({DeviceEvent::KeyUp(W::VK_SHIFT), DeviceEvent::KeyUp(W::VK_CONTROL)});
    Script(Press('S'));
    // Run does not return by itself, so a timer calls Quit from inside the loop, with its sleep
    // queued behind the keys.
    While(10, [this] { application.Quit(); });
    application.Run();
    EXPECT_EQ(saved, 1);

    // A menu command from elsewhere: lParam 0 only.
    windows->Send(host->GetNativeWindow(), W::WM_COMMAND, 1, 0);
    // A command with a nonzero lParam comes from a control and not from a menu, so this second
    // message must not open anything.
    windows->Send(host->GetNativeWindow(), W::WM_COMMAND, 1, 1234);
    EXPECT_EQ(opened, 1);

    // The bar is a band above the frame, which moved down by its height.
    EXPECT_EQ(host->GetClientRect(), (UI::Rect {0, 299, 0, 199 - UI::Native::HostWindow::kMenuBandHeight}));
    EXPECT_EQ(host->GetFrame()->GetHeight(), 200 - UI::Native::HostWindow::kMenuBandHeight);
    EXPECT_EQ(host->GetFrame()->GetScreenOrigin(), (UI::Point {0, UI::Native::HostWindow::kMenuBandHeight}));
    // A point in the band to the right of the only title, where the plain band colour shows.
    EXPECT_EQ(windows->GetScreenPixel({290, 5}), 0xF2F2F2u);
    // A press on its title opens the popup below it; the choice travels as the bar's command.
    Session session;
    W::Rect popup;
    Script({DeviceEvent::MoveTo({10, 10}), DeviceEvent::Press(1), DeviceEvent::Release(1)});
    // This runs inside the popup's loop, which the press on the title has entered. Down lights
    // Open, the first row, and Enter chooses it.
    While(10, [&] {
        ASSERT_EQ(Open().size(), 2u); // the host window and the popup
        popup = windows->GetClientRect(Open()[1]);
        Script(Keys({W::VK_DOWN, W::VK_RETURN}));
    });
    // Here Drain is what delivers the press: the popup opens, runs its loop and closes within one
    // of its dispatches.
    Drain();
    EXPECT_EQ(popup.left, 0);
    EXPECT_EQ(popup.top, UI::Native::HostWindow::kMenuBandHeight);
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(Records(), (std::vector<std::string> {"MenuInvoke Invoking 1", "MenuInvoke Invoking 1",
                                                    "MenuInvoke Handled 1", "MenuInvoke Handled 1"}));
    // The host takes its bar along. The popup is still held here, so it must have let go of the
    // bar before an item is added.
    host.reset();
    // The popup outlives the bar.
    file->AppendItem("Late");
    EXPECT_EQ(file->GetMenuBar(), nullptr);
}

// F10, or Alt pressed and released alone, lights the bar's first title; the arrows walk the
// titles and open their popups, whose Left and Right walk on; the choice is the bar's command.
TEST_F(Menus, TheKeyboardTakesTheMenuBarsTitlesAndTheirPopups)
{
    UI::Canvas canvas("Vesk2");
    std::unique_ptr<UI::Native::HostWindow> host = UI::Native::PlatformSupportFactory::Instance().CreateHostWindow(
        &canvas, "Main", nullptr, nullptr);
    host->OpenAt(0, 0, "Main", {0, 299, 0, 199}, false, true, {}, false);
    std::vector<std::string> fired;
    const auto record = [&fired](const char* name) { return [&fired, name] { fired.push_back(name); }; };
    auto file = NewPopup();
    file->AppendItem("Open")->connect(record("Open"));
    file->AppendItem("Save")->connect(record("Save"));
    auto edit = NewPopup();
    edit->AppendItem("Undo")->connect(record("Undo"));
    edit->AppendItem("Redo")->connect(record("Redo"));
    host->GetMenuBar()->AddPopup("File", file, true);
    host->GetMenuBar()->AddPopup("Edit", edit, true);
    windows->SetFocus(host->GetNativeWindow());
    const std::vector<DeviceEvent> alt {DeviceEvent::KeyDown(W::VK_MENU), DeviceEvent::KeyUp(W::VK_MENU)};
    // The function keys have consecutive codes, so F10 is nine after F1.
    const uint32_t f10 = W::VK_F1 + 9;
    // Down or Enter on a lit title opens its popup with the first row already lit, unlike Track at
    // a point. F10, Right, Down, Enter therefore chooses Undo, and Alt, Down, Down, Enter chooses
    // Save. The first Escape closes only the popup and leaves the title lit; the second gives the
    // keyboard back.
    struct Case {
        const char* name;
        std::vector<DeviceEvent> keys;
        std::vector<std::string> fired;
    } cases[] = {
        {"F10 Right Down Enter", Keys({f10, W::VK_RIGHT, W::VK_DOWN, W::VK_RETURN}), {"Undo"}},
        {"F10 Left goes round", Keys({f10, W::VK_LEFT, W::VK_RETURN, W::VK_DOWN, W::VK_RETURN}), {"Redo"}},
        {"Alt Down Down Enter", {}, {"Save"}},
        {"an open popup's Right opens the next title's", Keys({f10, W::VK_DOWN, W::VK_RIGHT, W::VK_RETURN}), {"Undo"}},
        {"Escape twice leaves", Keys({f10, W::VK_DOWN, W::VK_ESCAPE, W::VK_ESCAPE, W::VK_RETURN}), {}},
        {"F10 again leaves", Keys({f10, f10, W::VK_RETURN}), {}},
        // Alt with another key is a shortcut of its own, not the way into the bar.
        {"Alt with S",
         {DeviceEvent::KeyDown(W::VK_MENU), DeviceEvent::KeyDown('S'), DeviceEvent::KeyUp('S'),
          DeviceEvent::KeyUp(W::VK_MENU), DeviceEvent::KeyDown(W::VK_RETURN), DeviceEvent::KeyUp(W::VK_RETURN)},
         {}},
    };
    // Filled in here because this case joins two lists: Alt down and up with no key between, then
    // the ordinary presses.
    cases[2].keys = alt;
    for (const DeviceEvent& e : Keys({W::VK_DOWN, W::VK_DOWN, W::VK_RETURN}))
        cases[2].keys.push_back(e);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fired.clear();
        Script(c.keys);
        While(10, [this] { application.Quit(); });
        application.Run();
        EXPECT_EQ(fired, c.fired);
        EXPECT_EQ(Open().size(), 1u); // the host window alone: no popup left open
    }
    // Alt held through a click on the frame does not light the bar at its release.
    fired.clear();
    // The click comes between the press and the release of Alt, so Alt was not pressed alone.
    Script({DeviceEvent::KeyDown(W::VK_MENU), DeviceEvent::MoveTo({100, 100}), DeviceEvent::Press(1),
            DeviceEvent::Release(1), DeviceEvent::KeyUp(W::VK_MENU)});
    Script(Keys({W::VK_RETURN}));
    While(10, [this] { application.Quit(); });
    application.Run();
    EXPECT_TRUE(fired.empty());
    // The band shows the lit title while it has the keyboard.
    Script(Keys({f10}));
    uint32_t lit = 0;
    While(10, [&] {
        lit = windows->GetScreenPixel({2, 5});
        Script(Keys({W::VK_ESCAPE}));
        // Escape has to be handled and the band painted again before the loop ends, or the last
        // check would still find the lit colour. Quit therefore waits for a second timer.
        While(10, [this] { application.Quit(); });
    });
    application.Run();
    EXPECT_EQ(lit, UI::Native::PopupMenuLook::kHighlight & 0xFFFFFFu);
    EXPECT_EQ(windows->GetScreenPixel({2, 5}), 0xF2F2F2u);
}
