/*
 * Checks the layout, hit testing, opening and closing of a popup menu, mostly by sending synthetic
 * mouse events through a frame. The fixture gives the frame a native window, a memory surface and
 * a menu whose background and highlight are plain rectangles. Item handlers and closing handlers
 * write to one shared log, so a test can compare the order of choices and closings as well as
 * their number. Points sent to the frame are in frame coordinates, while hit tests and item
 * extents count from the menu's own corner.
 */
#include "ui/controls/Menu.h"

#include "Canvas/UI/support/ScreenshotPng.h"
#include "Canvas/UI/support/TextFixture.h"
#include "ui/controls/Text.h"
#include "ui/core/MemoryDrawContext.h"
#include "ui/core/PlatformSupportFactory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Mouse event types of the frame's dispatch.
constexpr UI::MouseEventKind kDown = UI::MouseEventKind::LeftDown, kRightDown = UI::MouseEventKind::RightDown,
                             kRightUp = UI::MouseEventKind::RightUp, kMove = UI::MouseEventKind::Move;

// What a skin would draw: a background and the highlighted row.
struct PlainMenu : UI::Menu {
    using Menu::Menu;
    void Draw(UI::DrawContext& context) override
    {
        // Rectangles are given as left, right, top, bottom with the last pixel included, so {0,
        // 199, 0, 149} covers 200 x 150. Item extents follow the same convention and go in
        // unchanged.
        context.DrawRect(LocalBounds(), 1, 0xFF303030u, 255);
        if (const auto highlighted = GetHighlight()) {
            const Item& item = GetItems()[static_cast<size_t>(*highlighted)];
            context.DrawRect({item.horizontal.first, item.horizontal.last, item.vertical.first, item.vertical.last}, 1,
                             0xFF2060C0u, 255);
        }
        // The labels come last, or the background and the highlight would paint over them.
        Window::Draw(context); // the labels
    }
};

// A frame with a native window, painted into memory, 200 x 150.
class MenuFixture : public TextFixture::Canvas {
protected:
    MenuFixture()
    {
        frame.SetNativeWindow(native, &surface);
        frame.SetFrameRect({0, 199, 0, 149});
        frame.SetPaintEnabled(true);
        frame.SetMenu(&menu);
        WatchClosing(menu, "menu");
    }
    // This body runs before the members are destroyed, so the native window goes while the menu
    // and the surface still exist; the frame belongs to the base class and outlives them all.
    ~MenuFixture() override { UI::Native::PlatformSupportFactory::Instance().DestroyNativeWindow(native); }

    // Items that log their choice.
    void Fill(UI::Menu& target, const std::vector<std::string>& labels, UI::Menu* submenuOfSecond = nullptr)
    {
        // Clearing comes first because a menu that has been opened refuses new items until it is
        // cleared.
        target.Clear();
        for (size_t i = 0; i < labels.size(); ++i) {
            const std::string label = labels[i];
            // Only the item at index 1 can carry the submenu. The handler copies the label, since
            // the local one is gone by the time an item is chosen.
            target.AddTextItem(label.c_str(), i == 1 ? submenuOfSecond : nullptr)->connect([this, label] {
                log.push_back(label);
            });
        }
    }
    void WatchClosing(UI::Menu& target, const std::string& tag)
    {
        target.Closed.connect([this, tag] { log.push_back("closed " + tag); });
    }

    UI::Native::NativeWindow native = UI::Native::PlatformSupportFactory::Instance().CreateNativeWindow(0, false);
    UI::MemoryDrawContext surface {"Menu Test Surface"};
    PlainMenu menu {&frame, nullptr, "Menu"};
    std::vector<std::string> log;
};

using Menu = MenuFixture;

} // namespace

// Row i covers y = 20i to 20i + 19, and one more pixel row closes the menu: 3 * 20 + 1 = 61. An
// item's extent leaves out a margin pixel on each side, so the second row, 20 to 39, has the
// extent 21 to 38, yet a hit at y = 20 still counts as that item.
TEST_F(Menu, ThreeItemsMake61PixelsAndRowsIncludeTheirMargins)
{
    Fill(menu, {"One", "Two", "Three"});
    EXPECT_EQ(menu.Height(), 3 * 20 + 1);
    EXPECT_EQ(menu.Width(), font->GetStringWidth("Three") + 2 * 8);
    struct Case {
        UI::Point point;
        std::optional<int> item;
    } cases[] = {{{5, 0}, 0},
                 {{5, 19}, 0},
                 {{5, 20}, 1},
                 {{5, 59}, 2},
                 // The bottom pixel row is below every item.
                 {{5, 60}, {}},
                 {{-1, 5}, {}},
                 {{menu.Width(), 5}, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.point.y);
        EXPECT_EQ(menu.HitTest(c.point), c.item);
    }
    const auto& items = menu.GetItems();
    EXPECT_EQ(items[1].vertical, (UI::Menu::Extent {21, 38}));
    EXPECT_EQ(items[1].horizontal, (UI::Menu::Extent {1, menu.Width() - 2}));
    // Centred by default, each label at its row's text line.
    const int lineHeight = font->GetLineHeight();
    EXPECT_EQ(items[1].text->GetBounds().left, (menu.Width() - font->GetStringWidth("Two")) / 2);
    // One margin pixel, half of what the 18 pixel extent leaves around the text line, and 20 for
    // the row above.
    EXPECT_EQ(items[1].text->GetBounds().top, 1 + (18 - lineHeight) / 2 + 20);
    EXPECT_EQ(items[1].text->GetLayoutName(), "");
    EXPECT_NE(menu.GetChild("Text Item 1"), nullptr);
    menu.SetTextAlignment(2);
    menu.SetMinimumWidth(120);
    menu.UpdateSize();
    EXPECT_EQ(menu.Width(), 120);
    // Alignment 2 puts the label at the right, 8 pixels of padding and one margin pixel short of
    // the edge.
    EXPECT_EQ(items[1].text->GetBounds().left, 120 - font->GetStringWidth("Two") - 8 - 1);
    // Without items, one pixel high.
    menu.Clear();
    EXPECT_EQ(menu.Height(), 1);
}

TEST_F(Menu, OpeningNeedsItemsAndBlocksAddingUntilCleared)
{
    EXPECT_FALSE(menu.IsVisible());
    menu.Open();
    EXPECT_FALSE(menu.IsVisible());
    EXPECT_FALSE(menu.IsOpen());

    Fill(menu, {"One", "Two"});
    menu.Open();
    EXPECT_TRUE(menu.IsVisible());
    EXPECT_TRUE(menu.IsOpen());
    EXPECT_EQ(frame.GetCaptureWindow(), &menu);
    // An opened menu hands out a spare signal that belongs to no item, so callers can still
    // connect to the result. The same spare comes back after closing; only Clear makes adding work
    // again.
    const auto spare = menu.AddTextItem("Late", nullptr);
    EXPECT_EQ(menu.GetItems().size(), 2u);
    menu.Close();
    EXPECT_FALSE(menu.IsVisible());
    EXPECT_EQ(frame.GetCaptureWindow(), nullptr);
    EXPECT_EQ(menu.AddTextItem("Later", nullptr), spare);
    EXPECT_EQ(menu.GetItems().size(), 2u);
    menu.Clear();
    EXPECT_NE(menu.AddTextItem("Now", nullptr), spare);
    EXPECT_EQ(menu.GetItems().size(), 1u);

    // Highlights outside the list are ignored.
    menu.SetHighlight(0, true);
    menu.SetHighlight(5, true);
    EXPECT_EQ(menu.GetHighlight(), 0);
}

TEST_F(Menu, TheReleaseOfTheOpeningPressChoosesNothing)
{
    Fill(menu, {"One", "Two", "Three"});
    // Opened by a right press at frame (40, 30): the pointer is (10, 5) inside the menu.
    menu.MoveTo({30, 25});
    // The release at (42, 33) is a few pixels from the opening point at frame (40, 30), and it
    // neither chooses nor closes. The later one at (40, 70) is at y = 45 inside the menu, row 45 /
    // 20 = 2.
    menu.SetOpenPoint(10, 5, true);
    menu.Open();
    frame.DispatchMouseEvent(UI::MouseEvent(kRightUp, {42, 33}));
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(menu.IsVisible());
    // Moving on to the third item and releasing there chooses it, then closes.
    frame.DispatchMouseEvent(UI::MouseEvent(kMove, {40, 70}));
    EXPECT_EQ(menu.GetHighlight(), 2);
    frame.DispatchMouseEvent(UI::MouseEvent(kRightUp, {40, 70}));
    EXPECT_EQ(log, (std::vector<std::string> {"Three", "closed menu"}));
    EXPECT_FALSE(menu.IsVisible());
}

// With a right press the menu closes before the item's signal is emitted, the reverse of choosing
// by release. The handler's Fill then clears the very item that is emitting, so the emission has
// to survive the loss of its item.
TEST_F(Menu, ARightPressOnAnItemClosesFirstAndAHandlerMayRebuildTheMenu)
{
    Fill(menu, {"One", "Two"});
    menu.MoveTo({0, 0});
    menu.Open();
    // The handler rebuilds the menu while its item's signal is being emitted.
    menu.GetItems()[1].activated->connect([this] {
        Fill(menu, {"Other"});
        log.push_back("rebuilt");
    });
    frame.DispatchMouseEvent(UI::MouseEvent(kRightDown, {10, 25}));
    EXPECT_EQ(log, (std::vector<std::string> {"closed menu", "Two", "rebuilt"}));
    EXPECT_EQ(menu.GetItems().size(), 1u);
}

TEST_F(Menu, ALeftPressInAnOpenSubmenuChoosesThereAndClosesBoth)
{
    PlainMenu submenu(&frame, nullptr, "Sub");
    Fill(submenu, {"Deep", "Deeper"});
    WatchClosing(submenu, "submenu");
    Fill(menu, {"One", "More", "Three"}, &submenu);
    EXPECT_FALSE(submenu.GetCaptureWhileOpen());
    menu.MoveTo({20, 10});
    menu.Open();
    frame.DispatchMouseEvent(UI::MouseEvent(kMove, {30, 40}));
    ASSERT_EQ(menu.GetHighlight(), 1);
    EXPECT_TRUE(submenu.IsVisible());
    // Beside its item, at the menu's right edge.
    EXPECT_EQ(submenu.GetFrameRect().left, 20 + menu.Width() - 1 + 1);
    EXPECT_EQ(submenu.GetFrameRect().top, 10 + 21);
    // 25 pixels down is inside the submenu's second row. The parent keeps its own highlight while
    // the pointer is over the submenu.
    const UI::Point deeper {submenu.GetFrameRect().left + 5, submenu.GetFrameRect().top + 25};
    frame.DispatchMouseEvent(UI::MouseEvent(kMove, deeper));
    EXPECT_EQ(submenu.GetHighlight(), 1);
    EXPECT_EQ(menu.GetHighlight(), 1);

    // A screenshot with both open.
    frame.Invalidate({0, 199, 0, 149}, false);
    frame.Paint();
    const UI::Native::FrontBuffer* front = UI::Native::PlatformSupportFactory::Instance().GetFrontBuffer(native);
    ASSERT_NE(front, nullptr);
    // This is (2, 25) inside the menu: within the second item's extent, but left of its label, so
    // the pure highlight colour shows. The mask drops the alpha byte.
    EXPECT_EQ(front->At(22, 10 + 25) & 0xFFFFFFu, 0x2060C0u);
    EXPECT_NE(WriteScreenshotPng(front->pixels, front->width, front->height, "in-canvas-menu.png"), "");

    frame.DispatchMouseEvent(UI::MouseEvent(kDown, deeper));
    // A left press emits the choice first and closes afterwards. The submenu reports its closing
    // twice here, so a Closed handler must cope with being called again.
    EXPECT_EQ(log, (std::vector<std::string> {"Deeper", "closed submenu", "closed submenu", "closed menu"}));
    EXPECT_FALSE(submenu.IsVisible());
    EXPECT_FALSE(menu.IsVisible());
    EXPECT_EQ(frame.GetCaptureWindow(), nullptr);
}

// Destroying a menu clears the frame's pointer to it, so the frame is not left with a dangling
// menu.
TEST_F(Menu, TheFrameForgetsItsMenuWhenItGoes)
{
    auto other = std::make_unique<PlainMenu>(&frame, nullptr, "Other");
    frame.SetMenu(other.get());
    EXPECT_EQ(frame.GetMenu(), other.get());
    other.reset();
    EXPECT_EQ(frame.GetMenu(), nullptr);
}
