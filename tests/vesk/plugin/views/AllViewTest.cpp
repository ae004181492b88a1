/*
 * Tests how UI::AllView shows four pool views at once: it stacks them in equal rows, borrows the
 * ruler of the longest pool and keeps the time scales of the loaded pools on one length and range.
 * The fixture builds the pool views first and hands them to the AllView. Tests then load samples
 * before or after entering all-pools mode and compare bounds, ruler and scales. Leaving the mode
 * undoes the sharing, after which a pool zooms alone.
 */
#include "vesk/views/AllView.h"

#include "vesk/controllers/PoolController.h"
#include "vesk/controllers/SelectionController.h"
#include "vesk/display/AudioUpdater.h"
#include "vesk/display/TimeScale.h"
#include "vesk/display/VeskTimeRuler.h"
#include "vesk/sampleeditor/EditorSelectionOverlay.h"
#include "vesk/views/PoolView.h"

#include "Canvas/UI/support/MouseEvents.h"
#include "ViewFixture.h"

namespace {

class AllViewTest : public ViewTest::Fixture {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        for (uint32_t p = 0; p < 4; ++p) {
            pools.push_back(new UI::PoolView(&audioCanvas, &frame, rootView.get(), String("Pool %1").ArgUInt(p),
                                             &Controller(), &updater, p));
            pools.back()->SetBounds(0, 0, 600, 300);
        }
        // The AllView receives the finished list, so the loop above must have filled pools by now.
        all = new UI::AllView(&audioCanvas, &frame, rootView.get(), &Controller(), pools);
        all->SetBounds(0, 0, 600, 400);
    }
    void Load(uint32_t pool, int frames)
    {
        LoadPool(pool, frames);
        // The sample goes into the element first; the controller then re-reads it, which brings
        // the pool's time scale up to date.
        Controller().GetPoolController(pool)->RefreshFromElement();
    }
    UI::TimeScale& Scale(uint32_t pool) { return Controller().GetPoolController(pool)->GetTimeScale(); }

    UI::AudioCanvas audioCanvas {44100.0f};
    UI::AudioUpdater updater;
    std::vector<UI::PoolView*> pools;
    UI::AllView* all = nullptr;
};

TEST_F(AllViewTest, RowsShareTheHeightLessTwoPixelGapsAndNeverGoNegative)
{
    all->EnterAllPoolsMode();
    // Three gaps of two pixels come off before the division by four: 400 gives 394 / 4 = 98, 404
    // gives 398 / 4 = 99. What does not divide stays unused at the bottom. Height 0 would give a
    // negative row and is held to 0, though the tops still step by 2.
    const struct {
        int height, row;
    } cases[] = {{400, 98}, {401, 98}, {404, 99}, {5, 0}, {0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        all->SetBounds(0, 0, 600, c.height);
        for (int i = 0; i < 4; ++i) {
            const UI::Rect b = pools[size_t(i)]->GetBounds();
            EXPECT_EQ(b.top, i * (c.row + 2));
            EXPECT_EQ(b.Height(), c.row);
            EXPECT_EQ(b.Width(), 600);
            EXPECT_EQ(pools[size_t(i)]->GetParent(), all);
            EXPECT_TRUE(pools[size_t(i)]->IsAllPoolsMode());
        }
    }
}

TEST_F(AllViewTest, TheLongestPoolGivesTheRulerAndTheOthersFollowItsLengthAndRange)
{
    all->EnterAllPoolsMode();
    EXPECT_EQ(all->GetRulerPool(), std::nullopt); // no sample anywhere: no ruler, no change
    Load(0, 48000);
    Load(2, 96000);
    // The mode was entered with nothing loaded, so the ruler is chosen again as samples arrive:
    // pool 2 with 96000 frames wins over pool 0 with 48000.
    ASSERT_EQ(all->GetRulerPool(), std::optional<uint32_t>(2u));
    EXPECT_EQ(all->GetTakenRuler()->GetParent(), all);
    // The shorter pool's scale is stretched to the longest length, so one range means the same
    // stretch of time in both. An empty pool keeps length 0.
    EXPECT_EQ(Scale(0).GetLength(), 96000u);
    EXPECT_EQ(Scale(0).GetVisibleRange(), Scale(2).GetVisibleRange());
    EXPECT_EQ(Scale(1).GetLength(), 0u);

    // Zooming one pool moves every pool that holds a sample.
    Scale(0).SetVisibleRange({1000, 5000});
    EXPECT_EQ(Scale(2).GetVisibleRange(), (value_range<unsigned long long> {1000, 5000}));
    EXPECT_EQ(Scale(0).GetVisibleRange(), (value_range<unsigned long long> {1000, 5000}));
    // The range can also be set from the AllView itself, and it reaches the pools the same way.
    all->SetVisibleRange({2000, 3000});
    EXPECT_EQ(Scale(0).GetVisibleRange(), (value_range<unsigned long long> {2000, 3000}));

    // Leaving gives the ruler back, shown, to its own pool view.
    UI::Window* ruler = all->GetTakenRuler();
    all->LeaveAllPoolsMode();
    EXPECT_EQ(ruler->GetParent(), pools[2]);
    EXPECT_TRUE(ruler->IsVisible());
    EXPECT_EQ(all->GetRulerPool(), std::nullopt);
}

TEST_F(AllViewTest, OnEqualLengthsTheLowerPoolKeepsTheRuler)
{
    // Here the samples are loaded before the mode is entered, the reverse of the previous test.
    Load(1, 20000);
    Load(3, 20000);
    all->EnterAllPoolsMode();
    EXPECT_EQ(all->GetRulerPool(), std::optional<uint32_t>(1u));
    // The pool that gives the ruler is also the time master, and a tie leaves just one of the two
    // with that role.
    EXPECT_TRUE(Controller().GetPoolController(1)->IsTimeMaster());
    EXPECT_FALSE(Controller().GetPoolController(3)->IsTimeMaster());
}

// The wheel or a zoom click over any pool zooms the shared ruler, and through it every loaded
// pool; outside all-pools mode the wheel stays the pool's own.
TEST_F(AllViewTest, AWheelOrAZoomClickOverAnyPoolZoomsTheSharedRulerInAllPoolsModeOnly)
{
    Load(0, 48000);
    Load(2, 96000);
    all->EnterAllPoolsMode();
    ASSERT_EQ(all->GetRulerPool(), std::optional<uint32_t>(2u));
    Painted(*all).Save("all-view.png");
    const auto whole = Scale(2).GetVisibleRange();
    // The wheel lands on pool 0 while the ruler belongs to pool 2, so a change in pool 2's range
    // shows that the event was passed on.
    EXPECT_TRUE(pools[0]->GetOverlay()->OnMouseWheel(TestMouse::Wheel({100, 20}, 120)));
    const auto zoomed = Scale(2).GetVisibleRange();
    // Only the span is compared, which leaves the zoom factor free to change.
    EXPECT_LT(zoomed.last - zoomed.first, whole.last - whole.first);
    EXPECT_EQ(Scale(0).GetVisibleRange(), zoomed);

    Controller().GetSelectionController()->SetCurrentTool(int32_t(UI::EditorSelectionMouseHandlerDelegate::Tool::Zoom));
    UI::EditorSelectionOverlay& overlay = *pools[0]->GetOverlay();
    // Press and release at one point make a click, not a drag that would pick a range.
    overlay.OnMouseDown(TestMouse::Down({100, 20}, UI::MouseFlag::kLeft));
    overlay.OnMouseUp(TestMouse::Up({100, 20}));
    const auto clicked = Scale(2).GetVisibleRange();
    EXPECT_LT(clicked.last - clicked.first, zoomed.last - zoomed.first);
    EXPECT_EQ(Scale(0).GetVisibleRange(), clicked);
    Controller().GetSelectionController()->SetCurrentTool(
        int32_t(UI::EditorSelectionMouseHandlerDelegate::Tool::TimeSelect));

    all->LeaveAllPoolsMode();
    // Each pool view has a mode setting of its own, cleared here as well so that the wheel is
    // tried with both sides out of the mode.
    for (UI::PoolView* pool : pools)
        pool->SetAllPoolsMode(false);
    // Taken after leaving, so that any shift caused by leaving itself is not mistaken for the
    // wheel's work.
    const auto other = Scale(2).GetVisibleRange(), own = Scale(0).GetVisibleRange();
    pools[0]->GetOverlay()->OnMouseWheel(TestMouse::Wheel({100, 20}, 120));
    EXPECT_EQ(Scale(2).GetVisibleRange(), other) << "pool 0 zooms alone";
    EXPECT_NE(Scale(0).GetVisibleRange(), own);
}

} // namespace
