#include "vesk/views/PoolView.h"

#include "vesk/controllers/PoolController.h"
#include "vesk/display/AudioDisplayFrame.h"
#include "vesk/display/AudioUpdater.h"
#include "vesk/display/TimeScale.h"
#include "vesk/display/VeskFreqRuler.h"
#include "vesk/display/VeskTimeRuler.h"
#include "vesk/sampleeditor/EditorSelectionLoopControlView.h"
#include "vesk/sampleeditor/EditorSelectionOverlay.h"
#include "vesk/sampleeditor/OverviewAudioDisplayFrame.h"
#include "vesk/views/EmptyPoolView.h"
#include "vesk/widgets/VeskPlacemat.h"

#include "Canvas/UI/support/PaintAlone.h"

#include "ViewFixture.h"

namespace {

class PoolViewTest : public ViewTest::Fixture {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        UI::PrepareCanvas(canvas);
    }
    UI::PoolView& Make(uint32_t pool = 0, int width = 600, int height = 300)
    {
        views[pool] = new UI::PoolView(&audioCanvas, &frame, rootView.get(), String("Pool %1").ArgUInt(pool),
                                       &Controller(), &updater, pool);
        views[pool]->SetBounds(0, 0, width, height);
        return *views[pool];
    }
    // A clip in the pool, pushed by its controller as the editor does.
    void Load(uint32_t pool, float rate = 44100.0f)
    {
        LoadPool(pool, 44100, rate);
        Controller().GetPoolController(pool)->RefreshFromElement();
    }
    static UI::Rect Bounds(const UI::Window* window) { return window->GetBounds(); }

    UI::AudioCanvas audioCanvas {44100.0f};
    UI::AudioUpdater updater;
    UI::PoolView* views[4] {};
};

TEST_F(PoolViewTest, AClipAtAnotherRateSetsTheCanvasForEveryPoolAndReplacesTheEmptyPoolView)
{
    UI::PoolView& first = Make(0);
    UI::PoolView& second = Make(1);
    EXPECT_TRUE(first.IsEmptyPoolShown());
    EXPECT_FALSE(first.GetFreqRuler()->IsVisible());
    Load(0, 44100.0f);
    EXPECT_EQ(audioCanvas.GetSampleRate(), 44100.0f);
    EXPECT_FALSE(first.IsEmptyPoolShown());
    EXPECT_TRUE(first.GetOverlay()->IsVisible());
    EXPECT_TRUE(first.GetOverviewFrame()->IsVisible());
    EXPECT_TRUE(first.GetFreqRuler()->IsVisible());
    EXPECT_EQ(first.GetOverviewTimeScale().GetLength(), 44100u);
    Load(1, 48000.0f);
    EXPECT_EQ(audioCanvas.GetSampleRate(), 48000.0f);
    EXPECT_EQ(second.GetAudioCanvas(), first.GetAudioCanvas());

    // Clearing, twice, leaves the view empty.
    for (int i = 0; i < 2; ++i) {
        first.SetClip(nullptr);
        EXPECT_TRUE(first.IsEmptyPoolShown());
        EXPECT_FALSE(first.GetOverlay()->IsVisible());
        EXPECT_FALSE(first.GetOverviewFrame()->IsVisible());
        EXPECT_FALSE(first.GetFreqRuler()->IsVisible());
    }
}

TEST_F(PoolViewTest, TheDisplayAreaMakesRoomForTheRulersOutsideAllPoolsModeOnly)
{
    UI::PoolView& v = Make(0, 600, 300);
    Load(0);
    struct Case {
        bool allPools, freqRuler, timeRuler;
        int left, top, bottom;
    };
    // Overview frame bottom 38 - 8 = 30, loop strip 30..39, main area from 41, 300 - 1 - 39 - t - 1 rows.
    const Case cases[] = {{false, true, false, 42, 42, 41 + 259 - 8 - 1},
                          {false, false, false, 1, 42, 41 + 259 - 8 - 1},
                          {false, true, true, 42, 42, 41 + 252 - 8 - 1},
                          {true, true, true, 1, 1, 0 + 300 - 8 - 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.allPools << c.freqRuler << c.timeRuler);
        v.SetAllPoolsMode(c.allPools);
        v.SetFreqRulerVisible(c.freqRuler);
        v.SetTimeRulerVisible(c.timeRuler);
        const UI::Rect display = Bounds(v.GetDisplayFrame());
        EXPECT_EQ(display.left, c.left);
        EXPECT_EQ(display.top, c.top);
        EXPECT_EQ(display.bottom, c.bottom);
        EXPECT_EQ(Bounds(v.GetOverlay()), display);
        EXPECT_EQ(v.GetOverviewFrame()->IsVisible(), !c.allPools);
        EXPECT_EQ(v.GetLoopView()->IsVisible(), !c.allPools);
        EXPECT_EQ(v.GetFreqRuler()->IsVisible(), !c.allPools && c.freqRuler);
        EXPECT_EQ(v.GetTimeRuler()->IsVisible(), !c.allPools && c.timeRuler);
        EXPECT_TRUE(v.GetInnerPlacemat()->IsVisible());
    }
    // Below 50 pixels the layout stays as it was.
    const UI::Rect before = Bounds(v.GetDisplayFrame());
    v.SetBounds(0, 0, 49, 300);
    EXPECT_EQ(Bounds(v.GetDisplayFrame()), before);
}

TEST_F(PoolViewTest, ADropOverAnEmptyPoolDrawsTheDropImageAndOverALoadedPoolTwoOutlines)
{
    UI::PoolView& empty = Make(0, 400, 300);
    UI::PoolView& loaded = Make(1, 400, 300);
    Load(1);
    const uint32_t highlight = 0xFFD8D8D8u;
    const UI::Rect r = Bounds(loaded.GetDisplayFrame());
    const Painted before(loaded);
    loaded.SetDropTargetPool(1u);
    const Painted outlined(loaded);
    outlined.Save("pool-view-drop-outlines.png");
    EXPECT_NE(before.At(r.left + 1, r.top + 1), highlight);
    EXPECT_EQ(outlined.At(r.left, r.top), highlight);
    EXPECT_EQ(outlined.At(r.left + 1, r.top + 1), highlight);
    EXPECT_NE(outlined.At(r.left + 2, r.top + 2), highlight);

    const Painted plain(empty);
    empty.SetDropTargetPool(0u);
    const Painted dropped(empty);
    dropped.Save("empty-pool-view-drop.png");
    EXPECT_NE(plain.pixels, dropped.pixels);
    EXPECT_NE(dropped.At(r.left, r.top), highlight); // no outline over an empty pool
    // Another pool's drop target draws nothing here.
    empty.SetDropTargetPool(3u);
    EXPECT_EQ(Painted(empty).pixels, plain.pixels);
}

TEST_F(PoolViewTest, InAllPoolsModeAClickSelectsThePoolAndTheSelectedPoolIsOutlined)
{
    UI::PoolView& v = Make(2, 400, 200);
    Load(2);
    EXPECT_FALSE(v.OnMouseDown({10, 10}, 0));
    EXPECT_EQ(Controller().GetSelectedPool(), 0u);
    v.SetAllPoolsMode(true);
    v.OnMouseDown({10, 10}, 0);
    EXPECT_EQ(Controller().GetSelectedPool(), 2u);
    const UI::Rect r = Bounds(v.GetDisplayFrame());
    const Painted painted(v);
    painted.Save("pool-view-all-pools-selected.png");
    EXPECT_EQ(painted.At(r.left - 1, r.top - 1), 0xFFD8D8D8u);
}

} // namespace
