#include "ui/controls/ScrollView.h"

#include "Canvas/UI/support/MouseEvents.h"
#include "Canvas/UI/support/ScreenshotPng.h"
#include "ui/composite/Box.h"
#include "ui/controls/PlainScrollBar.h"
#include "ui/core/Canvas.h"
#include "ui/core/DIBSection.h"
#include "ui/core/DefaultWidgetFactory.h"
#include "ui/core/Frame.h"
#include "ui/core/MemoryDrawContext.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kBar = UI::PlainScrollBar::kThickness;

// A 100 x 100 view at (0, 0) with plain bars (no creator registered).
class ScrollViewFixture : public testing::Test {
protected:
    std::unique_ptr<UI::ScrollView> Make(UI::ScrollView::Mode mode,
                                         UI::ScrollView::ScrollBarPolicy h = UI::ScrollView::kAsNeeded,
                                         UI::ScrollView::ScrollBarPolicy v = UI::ScrollView::kAsNeeded)
    {
        auto view = std::make_unique<UI::ScrollView>(&frame, nullptr, "View", mode, h, v);
        return view;
    }
    // A child box of the view, added to its list.
    UI::Box* Item(UI::ScrollView& view, int width, int height, uint32_t color = 0xFF4080C0u)
    {
        auto* box = new UI::Box(&frame, &view, String(("Item " + std::to_string(view.GetEntries().size())).c_str()),
                                false, 0, color, UI::Rect {0, width - 1, 0, height - 1});
        view.AddChild(view.GetEntries().size(), box);
        return box;
    }

    UI::Canvas canvas {"ScrollViewTest"};
    UI::Frame frame {&canvas};
};

using ScrollView = ScrollViewFixture;

} // namespace

// It starts at 100 x 100 and its owner's bounds are taken, however often the owner lays it out.
TEST_F(ScrollView, TakesTheBoundsItsOwnerGives)
{
    const auto view = Make(UI::ScrollView::kVerticalList);
    EXPECT_EQ(view->GetBounds(), (UI::Rect {0, 99, 0, 99}));
    for (const UI::Rect& r : {UI::Rect {10, 289, 105, 139}, UI::Rect {10, 409, 105, 321}}) {
        view->SetBounds(r.left, r.top, r.Width(), r.Height());
        EXPECT_EQ(view->GetBounds(), r);
    }
}

TEST_F(ScrollView, BarsAppearWhenNeededInTwoPasses)
{
    using P = UI::ScrollView::ScrollBarPolicy;
    struct Case {
        P h, v;
        UI::Size content;
        bool hShown, vShown;
    } cases[] = {
        {P::kAsNeeded, P::kAsNeeded, {100, 100}, false, false},
        // Only wider at first; the horizontal bar then leaves too little height.
        {P::kAsNeeded, P::kAsNeeded, {101, 95}, true, true},
        {P::kAsNeeded, P::kAsNeeded, {95, 101}, true, true},
        {P::kAsNeeded, P::kAsNeeded, {80, 101}, false, true},
        // Decided against the height left above a bar that is always there.
        {P::kAlways, P::kAsNeeded, {50, 90}, true, true},
        {P::kAlways, P::kAsNeeded, {50, 86}, true, false},
        {P::kAsNeeded, P::kNever, {101, 500}, true, false},
        {P::kNever, P::kAlways, {500, 10}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content.width * 1000 + c.content.height);
        auto view = Make(UI::ScrollView::kFree, c.h, c.v);
        view->SetContentSize(c.content);
        EXPECT_EQ(view->GetHorizontalBar()->IsVisible(), c.hShown);
        EXPECT_EQ(view->GetVerticalBar()->IsVisible(), c.vShown);
    }
}

TEST_F(ScrollView, BarsTakeTheirPlaceRangeAndPage)
{
    auto view = Make(UI::ScrollView::kFree);
    view->SetContentSize({300, 50});
    EXPECT_EQ(view->GetScrollMetrics(), (UI::Size {200, 1}));
    const UI::ScrollBar& bar = *view->GetHorizontalBar();
    EXPECT_EQ(bar.GetBounds(), (UI::Rect {0, 99, 100 - kBar, 99}));
    EXPECT_EQ(bar.GetMaximum(), 200);
    EXPECT_EQ(bar.GetPageSize(), 100);
    view->barMargin = 3;
    view->horizontalShortening = 10;
    view->Relayout();
    EXPECT_EQ(bar.GetBounds(), (UI::Rect {3, 3 + 100 - 6 - 10 - 1, 100 - kBar - 3, 99 - 3}));
    EXPECT_EQ(bar.GetPageSize(), 90);
    // Dragging the bar scrolls the view, within the scroll positions.
    view->GetHorizontalBar()->SetPositionAndNotify(200);
    EXPECT_EQ(view->GetScrollPosition(), (UI::Point {199, 0}));
    // Smaller content: one position on each axis, no bars.
    view->SetContentSize({60, 60});
    EXPECT_EQ(view->GetScrollMetrics(), (UI::Size {1, 1}));
    EXPECT_EQ(view->GetScrollPosition(), (UI::Point {0, 0}));
    EXPECT_FALSE(bar.IsVisible());
}

TEST_F(ScrollView, VerticalListStacksWithSpacingAndInset)
{
    auto view = Make(UI::ScrollView::kVerticalList);
    view->GetBorder().SetStyle(UI::Borders::kShadowFromTop);
    view->SetBorderColor(0xFF000000u);
    ASSERT_EQ(view->GetInset(), 2);
    view->itemSpacing = 4;
    view->extraContentHeight = 5;
    UI::Box* a = Item(*view, 10, 10);
    UI::Box* b = Item(*view, 10, 20);
    UI::Box* c = Item(*view, 10, 30);
    EXPECT_EQ(view->GetContentSize().height, 68 + 5);
    const std::vector<int> ys {2, 2 + 14, 2 + 38};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(view->GetEntries()[i].y, ys[i]);
        EXPECT_EQ(view->GetEntries()[i].x, 2);
    }
    EXPECT_EQ(b->GetBounds().top, 16);
    EXPECT_EQ(c->Width(), 100 - 4); // no bar needed
    // SetContentSize belongs to the free mode.
    view->SetContentSize({500, 500});
    EXPECT_EQ(view->GetContentSize().height, 73);
    // Growing past the view brings the vertical bar and narrows the items.
    a->SetHeight(80);
    view->Relayout();
    EXPECT_TRUE(view->GetVerticalBar()->IsVisible());
    EXPECT_EQ(c->Width(), 100 - 4 - kBar);
    EXPECT_EQ(view->GetEntries()[2].y, 2 + 80 + 4 + 20 + 4);
    // Content rectangles outside the visible one (y 0-95) are hidden.
    EXPECT_FALSE(c->IsVisible());
    view->ScrollTo({0, 20});
    EXPECT_TRUE(c->IsVisible());
    EXPECT_EQ(c->GetBounds().top, 110 - 20);
}

// A scroll shows exactly the rows that meet the visible rectangle (y 40-139 here) and hides the
// rest, whatever was shown or hidden by hand before, and leaves every row's place in the list.
TEST_F(ScrollView, ScrollShowsExactlyTheRowsInViewWhateverTheyWereBefore)
{
    auto view = Make(UI::ScrollView::kVerticalList, UI::ScrollView::kNever, UI::ScrollView::kAsNeeded);
    std::vector<UI::Box*> rows;
    for (int i = 0; i < 10; ++i)
        rows.push_back(Item(*view, 10, 20));
    rows[9]->Show(); // far below the view
    rows[3]->Hide(); // in view, hidden by hand
    view->SetChildShown(rows[5], false);
    view->ScrollTo({0, 40});
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[size_t(i)]->IsVisible(), i >= 2 && i <= 6 && i != 5);
        EXPECT_EQ(view->GetEntries()[size_t(i)].y, 20 * i);
        EXPECT_EQ(rows[size_t(i)]->Width(), 100 - kBar);
    }
    EXPECT_EQ(rows[2]->GetBounds().top, 0);
    EXPECT_EQ(rows[6]->GetBounds().top, 80);
}

// After a run of scrolls with a row changed by hand between them, the rows stand as in a view laid
// out once at the same place: nothing a scroll kept from an earlier one outlives such a change.
TEST_F(ScrollView, ScrollsAfterAChangedRowAgreeWithAFreshLayout)
{
    struct Row {
        bool visible;
        UI::Rect bounds;
        bool widthLocked;
    };
    const auto rowsOf = [](const UI::ScrollView& view) {
        std::vector<Row> rows;
        for (const UI::ScrollView::Entry& entry : view.GetEntries())
            rows.push_back({entry.window->IsVisible(), entry.window->GetBounds(), entry.window->IsWidthLocked()});
        return rows;
    };
    using Rows = std::vector<UI::Box*>;
    struct Case {
        const char* name;
        std::function<void(UI::ScrollView&, Rows&)> change;
        int tallRow; // 35 high in the fresh view too
        int spacing;
    } cases[] = {
        {"nothing", [](UI::ScrollView&, Rows&) {}, -1, 0},
        {"a row in view grown", [](UI::ScrollView&, Rows& rows) { rows[7]->SetHeight(35); }, 7, 0},
        {"a row above grown", [](UI::ScrollView&, Rows& rows) { rows[1]->SetHeight(35); }, 1, 0},
        {"a row far below shown", [](UI::ScrollView&, Rows& rows) { rows[25]->Show(); }, -1, 0},
        {"a row far above shown", [](UI::ScrollView&, Rows& rows) { rows[1]->Show(); }, -1, 0},
        {"a row in view hidden", [](UI::ScrollView&, Rows& rows) { rows[7]->Hide(); }, -1, 0},
        {"a row's width unlocked", [](UI::ScrollView&, Rows& rows) { rows[7]->UnlockWidth(); }, -1, 0},
        {"a row narrowed", [](UI::ScrollView&, Rows& rows) { rows[8]->SetWidth(30); }, -1, 0},
        {"the spacing changed", [](UI::ScrollView& view, Rows&) { view.itemSpacing = 3; }, -1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto view = Make(UI::ScrollView::kVerticalList, UI::ScrollView::kNever, UI::ScrollView::kAsNeeded);
        Rows rows;
        for (int i = 0; i < 30; ++i)
            rows.push_back(Item(*view, 10, 20));
        view->ScrollTo({0, 100});
        view->ScrollBy(0, 7);
        view->ScrollBy(0, 7);
        c.change(*view, rows);
        view->ScrollBy(0, 5);
        view->ScrollBy(0, -3);

        auto fresh = Make(UI::ScrollView::kVerticalList, UI::ScrollView::kNever, UI::ScrollView::kAsNeeded);
        fresh->itemSpacing = c.spacing;
        for (int i = 0; i < 30; ++i)
            Item(*fresh, 10, i == c.tallRow ? 35 : 20);
        fresh->ScrollTo({0, 116});
        EXPECT_EQ(view->GetScrollPosition(), fresh->GetScrollPosition());
        EXPECT_EQ(view->GetContentSize(), fresh->GetContentSize());
        const std::vector<Row> got = rowsOf(*view), want = rowsOf(*fresh);
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(got[i].visible, want[i].visible);
            // A hidden row stays where it was last shown, in either view.
            if (want[i].visible)
                EXPECT_EQ(got[i].bounds, want[i].bounds);
            EXPECT_EQ(got[i].bounds.Width(), want[i].bounds.Width());
            EXPECT_EQ(view->GetEntries()[i].y, fresh->GetEntries()[i].y);
            EXPECT_EQ(got[i].widthLocked, want[i].widthLocked);
        }
    }
}

// A row's own visibility change may show another row: the scroll settles the rows after it in
// list order, so one further down is hidden again and one further up keeps what it was given.
TEST_F(ScrollView, RowsShownFromARowComingIntoViewAreSettledInListOrder)
{
    for (const bool below : {true, false}) {
        SCOPED_TRACE(below);
        auto view = Make(UI::ScrollView::kVerticalList, UI::ScrollView::kNever, UI::ScrollView::kAsNeeded);
        std::vector<UI::Box*> rows;
        for (int i = 0; i < 30; ++i)
            rows.push_back(Item(*view, 10, 20));
        view->ScrollTo({0, 90}); // rows 4 to 9
        view->ScrollBy(0, 1);
        UI::Box* far = rows[below ? 25 : 1];
        rows[10]->visibilityChanged.connect([&](bool shown) {
            if (shown)
                far->Show();
        });
        view->ScrollBy(0, 10); // row 10 comes into view
        EXPECT_TRUE(rows[10]->IsVisible());
        EXPECT_EQ(far->IsVisible(), !below);
        EXPECT_TRUE(rows[6]->IsVisible());
        EXPECT_FALSE(rows[4]->IsVisible());
        // The next scroll hides it whichever way.
        view->ScrollBy(0, 1);
        EXPECT_FALSE(far->IsVisible());
        EXPECT_TRUE(rows[10]->IsVisible());
    }
}

TEST_F(ScrollView, HorizontalListItemsTouchFromXZero)
{
    auto view = Make(UI::ScrollView::kHorizontalList);
    view->GetBorder().SetStyle(UI::Borders::kShadowFromTop);
    view->SetBorderColor(0xFF000000u);
    view->itemSpacing = 4; // the vertical list's only
    Item(*view, 30, 5);
    UI::Box* second = Item(*view, 40, 5);
    EXPECT_EQ(view->GetEntries()[1].x, 30);
    EXPECT_EQ(view->GetEntries()[0].x, 0);
    EXPECT_EQ(view->GetEntries()[1].y, 2);
    EXPECT_EQ(second->Height(), 100 - 4);
    EXPECT_EQ(view->GetContentSize().width, 70);
}

TEST_F(ScrollView, EnsureChildVisibleScrollsTheLeastNeeded)
{
    auto view = Make(UI::ScrollView::kFree, UI::ScrollView::kNever, UI::ScrollView::kAlways);
    view->SetContentSize({50, 1000});
    struct Case {
        int start, top, height;
        int expected;
    } cases[] = {
        {0, 150, 20, 70},     // below: its bottom meets the view's bottom
        {0, 150, 300, 150},   // taller than the view: its top at the top
        {200, 150, 20, 150},  // above: its top at the top
        {200, 100, 300, 200}, // above and covering the view: stays
        {200, 250, 20, 200},  // already visible
        {200, 990, 100, 899}, // clamped to the last of 900 positions
    };
    UI::Window item(&frame, view.get(), "Item");
    view->InsertChild(0, &item, {0, 0}, true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.top);
        view->ScrollTo({0, c.start});
        item.SetSize(10, c.height);
        view->SetChildPosition(&item, {0, c.top});
        EXPECT_EQ(view->EnsureChildVisible(&item), 0u);
        EXPECT_EQ(view->GetScrollPosition().y, c.expected);
    }
    UI::Window stranger(&frame, nullptr, "Stranger");
    EXPECT_EQ(view->EnsureChildVisible(&stranger), 1u);
}

TEST_F(ScrollView, WheelGoesThroughTheVerticalBarUnlessCtrlShiftIsIgnored)
{
    auto view = Make(UI::ScrollView::kFree);
    view->SetContentSize({50, 1000});
    std::vector<UI::Point> scrolled;
    view->WheelScrolled.connect([&](UI::Point p) { scrolled.push_back(p); });
    EXPECT_TRUE(view->OnMouseWheel(TestMouse::Wheel({50, 50}, -120)));
    EXPECT_EQ(view->GetScrollPosition().y, 40);
    const unsigned ctrlShift = UI::MouseFlag::kCtrl | UI::MouseFlag::kShift;
    view->ignoreCtrlShiftWheel = true;
    EXPECT_FALSE(view->OnMouseWheel(TestMouse::Wheel({50, 50}, -120, ctrlShift)));
    EXPECT_TRUE(view->OnMouseWheel(TestMouse::Wheel({50, 50}, -120, UI::MouseFlag::kShift)));
    EXPECT_EQ(view->GetScrollPosition().y, 440);
    EXPECT_EQ(scrolled, (std::vector<UI::Point> {{0, 40}, {0, 440}}));
    auto never = Make(UI::ScrollView::kFree, UI::ScrollView::kAsNeeded, UI::ScrollView::kNever);
    EXPECT_FALSE(never->OnMouseWheel(TestMouse::Wheel({50, 50}, -120)));
}

TEST_F(ScrollView, SplitterResizesTheItemBeforeItWithinBounds)
{
    auto view = Make(UI::ScrollView::kVerticalList);
    UI::Box* first = new UI::Box(&frame, view.get(), "First", false, 0, 0xFF0000FFu, UI::Rect {0, 9, 0, 19});
    view->AddChild(0, first, 10, 90);
    UI::Window* splitter = new UI::Window(&frame, view.get(), "Splitter");
    splitter->SetSize(10, 4);
    view->AddChild(1, splitter);
    UI::Box* last = Item(*view, 10, 10);
    struct Case {
        int requested;
        bool noOverflow;
        int height;
    } cases[] = {{30, false, 30},
                 {100, false, 90},
                 {0, false, 10},
                 // Only the view's free space, 100 - (10 + 4 + 10): 10 + 76.
                 {95, true, 86}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.requested);
        view->noOverflow = c.noOverflow;
        view->OnSplitterMoved(splitter, c.requested);
        EXPECT_EQ(first->Height(), c.height);
        EXPECT_EQ(view->GetEntries()[2].y, first->Height() + 4);
    }
    // The first entry has nothing before it.
    view->OnSplitterMoved(first, 5);
    EXPECT_EQ(last->Height(), 10);
}

TEST_F(ScrollView, TakesCreatedBarsAndDropsDeletedChildren)
{
    int made = 0;
    canvas.GetDefaultWidgetFactory().SetScrollBarCreator(
        [&](UI::Frame* f, UI::Window* parent, const String& name, bool vertical) -> UI::Window* {
            ++made;
            return new UI::PlainScrollBar(f, parent, name, vertical ? 1 : 0);
        });
    auto view = Make(UI::ScrollView::kVerticalList);
    EXPECT_EQ(made, 2);
    EXPECT_EQ(view->GetVerticalBar()->GetName(), "View Vertical ScrollBar");
    EXPECT_EQ(view->GetHorizontalBar()->GetName(), "View Horizontal ScrollBar");
    UI::Box* item = Item(*view, 10, 10);
    Item(*view, 10, 10);
    delete item;
    ASSERT_EQ(view->GetEntries().size(), 1u);
    EXPECT_EQ(view->GetEntries()[0].y, 0);
    view->SetEnabled(false);
    EXPECT_FALSE(view->GetVerticalBar()->IsEnabled());
}

// Content made after the bars and as wide as the view (a drop-down list sized with the bar's
// room): the bar is raised over it, and the view keeps its own place among its siblings.
TEST_F(ScrollView, ShownBarsAreDrawnOverContentMadeAfterThem)
{
    UI::Box parent {&frame, nullptr, "Parent", false, 0, 0xFF000000u, UI::Rect {0, 99, 0, 99}};
    auto* view = new UI::ScrollView(&frame, &parent, "View", UI::ScrollView::kFree, UI::ScrollView::kNever,
                                    UI::ScrollView::kAsNeeded);
    UI::Box after {&frame, &parent, "After", false, 0, 0xFF000000u, UI::Rect {0, 9, 0, 9}};
    auto* content = new UI::Box(&frame, view, "Content", false, 0, 0xFF4080C0u, UI::Rect {0, 99, 0, 299});
    view->InsertChild(0, content, {0, 0}, true);
    view->SetContentSize({100, 300});
    ASSERT_TRUE(view->GetVerticalBar()->IsVisible());
    EXPECT_EQ(parent.GetChildren(), (std::vector<UI::Window*> {view, &after}));
    EXPECT_EQ(view->GetChildren().back(), view->GetVerticalBar());
    UI::MemoryDrawContext context("ScrollView surface");
    context.SetSize({100, 100});
    context.SetClipRect({0, 99, 0, 99});
    view->Draw(context);
    const uint32_t* pixels = context.GetSurface()->Pixels();
    const int stride = context.GetSurface()->Stride();
    // The bar's step button at the top right, not the content's blue.
    EXPECT_EQ(pixels[5 * stride + 100 - kBar / 2] & 0xFFFFFFu, 0xB0B0B0u);
    EXPECT_EQ(pixels[5 * stride + 20] & 0xFFFFFFu, 0x4080C0u);
}

TEST_F(ScrollView, ScreenshotOfAListInAShadowedBorder)
{
    auto view = Make(UI::ScrollView::kVerticalList);
    view->GetBorder().SetStyle(UI::Borders::kShadowFromTop);
    view->SetBorderColor(0xFF202020u);
    view->itemSpacing = 2;
    const uint32_t colors[] = {0xFFC04040u, 0xFF40C040u, 0xFF4040C0u, 0xFFC0C040u, 0xFF40C0C0u};
    for (uint32_t color : colors)
        Item(*view, 10, 30, color);
    view->ScrollTo({0, 20});
    UI::MemoryDrawContext context("ScrollView surface");
    context.SetSize({100, 100});
    context.SetClipRect({0, 99, 0, 99});
    context.DrawRect({0, 99, 0, 99}, 1, 0xFFFFFFFFu, 255);
    view->Draw(context);
    const uint32_t* pixels = context.GetSurface()->Pixels();
    const int stride = context.GetSurface()->Stride();
    // The first item, scrolled up by 20, ends at y 2 + 30 - 20 - 1 = 11; the gap follows.
    EXPECT_EQ(pixels[10 * stride + 20] & 0xFFFFFFu, 0xC04040u);
    EXPECT_EQ(pixels[12 * stride + 20] & 0xFFFFFFu, 0xFFFFFFu);
    EXPECT_NE(WriteScreenshotPng({pixels, pixels + stride * 100}, stride, 100, "scroll-view.png"), "");
}
