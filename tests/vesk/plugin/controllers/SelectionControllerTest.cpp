/*
 * Drives the controller that holds one selection region per pool, and checks the stored regions
 * and the order of its SelectionChanged signals. Regions are shared objects compared by pointer,
 * so a change means another object, not other content. Inverts go through the element, which ends
 * up holding the same object as the controller. The recorded signals are compared as a whole list,
 * so an extra signal fails a test as surely as a lost one.
 */
#include "ControllerFixture.h"

#include "vesk/controllers/SelectionController.h"

#include "vesk/plugin/synth/pools/SampleTestSupport.h"

#include "dsp/selection/Region.h"

namespace {

// The controller is borrowed from the root controller that Build() makes, so the raw pointer is
// good only while that one lives. The signal is connected after Build(), which keeps anything sent
// during construction out of the list.
class SelectionControllerTest : public ControllerTest::Fixture {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        Build();
        selection = Controller().GetSelectionController().get();
        selection->SelectionChanged.connect([this](uint32_t pool) { changed.push_back(pool); });
    }
    UI::SelectionController* selection = nullptr;
    std::vector<uint32_t> changed;
};

TEST_F(SelectionControllerTest, PoolsStartEmptyAndOutOfRangeGivesNeutralAnswers)
{
    for (uint32_t pool = 0; pool < 4; ++pool) {
        const auto region = selection->GetRegion(pool);
        ASSERT_NE(region, nullptr);
        EXPECT_FALSE(region->IsNonEmpty());
        EXPECT_EQ(selection->GetRegionValue(pool), 0.0f);
    }
    // Index 4 is the first one past the four pools. It answers with a null region and the value
    // 20, whereas a valid pool without a selection has a region that is empty and the value 0.
    EXPECT_EQ(selection->GetRegion(4), nullptr);
    EXPECT_EQ(selection->GetRegionValue(4), 20.0f);
    EXPECT_EQ(selection->GetCurrentTool(), 5) << "the lasso";

    value_range<unsigned long long> time {3, 4};
    value_range<float> frequency {5.0f, 6.0f};
    selection->GetSelectionBounds(time, frequency, 4);
    EXPECT_EQ(time, (value_range<unsigned long long> {3, 4})) << "out of range writes nothing";
    EXPECT_EQ(frequency, (value_range<float> {5.0f, 6.0f}));
    // An empty region does write its bounds, and they come out reversed, with the first value
    // above the last.
    selection->GetSelectionBounds(time, frequency, 1);
    EXPECT_EQ(time, (value_range<unsigned long long> {1, 0}));
    EXPECT_EQ(frequency, (value_range<float> {1.0f, 0.0f}));
}

TEST_F(SelectionControllerTest, SetRegionComparesByIdentity)
{
    std::shared_ptr<const DSP::Region> region = DSP::Region::MakeRectangle(1000, 2000, 100.0f, 900.0f, 5.0f);
    // Only the first call and the clone signal: the repeat passes the object already held, and
    // pool 4 is out of range. That makes {2, 2} from four calls.
    selection->SetRegion(region, 2);
    selection->SetRegion(region, 2);
    selection->SetRegion(region->Clone(), 2); // equal content, another object
    selection->SetRegion(region, 4);
    EXPECT_EQ(changed, (std::vector<uint32_t> {2, 2}));

    selection->SetRegion(region, 1);
    value_range<unsigned long long> time;
    value_range<float> frequency;
    selection->GetSelectionBounds(time, frequency, 1);
    EXPECT_EQ(time, (value_range<unsigned long long> {1000, 2000}));
    EXPECT_EQ(frequency, (value_range<float> {100.0f, 900.0f}));
    EXPECT_EQ(selection->GetRegionValue(1), 5.0f);

    changed.clear();
    // Clearing leaves an empty region in the pool, not a null one as DeselectAll() does, and index
    // 9 is ignored without a signal.
    selection->ClearSelection(1);
    selection->ClearSelection(9);
    EXPECT_EQ(changed, (std::vector<uint32_t> {1}));
    EXPECT_FALSE(selection->GetRegion(1)->IsNonEmpty());
    EXPECT_EQ(selection->GetRegionValue(1), 0.0f);
}

TEST_F(SelectionControllerTest, RefreshTakesOverOnlyTheElementsChangedSelections)
{
    // The controller starts with empty region objects and the element with null, so all four
    // pointers differ and each pool signals once. Afterwards both sides hold the same pointers,
    // and the second refresh finds nothing to take over.
    selection->RefreshFromElement();
    EXPECT_EQ(changed, (std::vector<uint32_t> {0, 1, 2, 3})) << "the element holds none yet";
    changed.clear();
    selection->RefreshFromElement();
    EXPECT_TRUE(changed.empty());

    std::shared_ptr<const DSP::Region> region = DSP::Region::MakeRectangle(0, 10, 0.0f, 10.0f, 1.0f);
    Element().SetPoolSelection(3, region);
    Controller().RefreshControllers();
    EXPECT_EQ(changed, (std::vector<uint32_t> {3}));
    EXPECT_EQ(selection->GetRegion(3), region);
}

TEST_F(SelectionControllerTest, DeselectAndInvertsWithoutASelectionFollowTheFilter)
{
    // A selection is applied to a pool that has a clip; the element then holds it too.
    FileTestSupport::ScratchFolder folder;
    for (uint32_t pool = 0; pool < 4; ++pool) {
        Element().SetPoolClip(pool, SampleTest::MakeClip(folder, {std::vector<float>(4410, 0.25f)}, 44100,
                                                         "pool" + std::to_string(pool) + ".wav"));
        Controller().ApplySelectionToPool(DSP::Region::MakeRectangle(0, 10, 0.0f, 10.0f, 1.0f), pool);
    }
    changed.clear();
    // The argument limits the call to one pool. Its region becomes null, so the region value falls
    // back to 20, the same answer as for a bad index.
    selection->DeselectAll(2u);
    EXPECT_EQ(changed, (std::vector<uint32_t> {2}));
    EXPECT_EQ(selection->GetRegion(2), nullptr);
    EXPECT_EQ(Element().GetPoolSelection(2), nullptr);
    EXPECT_EQ(selection->GetRegionValue(2), 20.0f);

    // Time and frequency inverts need a selection to invert.
    changed.clear();
    selection->InvertTime(2u);
    selection->InvertFreq(2u);
    EXPECT_TRUE(changed.empty());

    // Without an argument each pool is visited, but pool 2 is already null and sends no second
    // signal.
    selection->DeselectAll();
    EXPECT_EQ(changed, (std::vector<uint32_t> {0, 1, 3}));
}

TEST_F(SelectionControllerTest, ToolChangesSignalOnce)
{
    int changes = 0;
    selection->ToolChanged.connect([&] { ++changes; });
    selection->SetCurrentTool(6);
    selection->SetCurrentTool(6);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(selection->GetCurrentTool(), 6);
    EXPECT_EQ(UI::SelectionController::Tool(selection->GetCurrentTool()), UI::SelectionController::Tool::Brush);
}

TEST_F(SelectionControllerTest, InvertsCombineWithTheirRectangle)
{
    FileTestSupport::ScratchFolder folder;
    const auto clip = SampleTest::MakeClip(folder, {std::vector<float>(1000, 0.25f)}, 44100);
    ASSERT_NE(clip, nullptr);
    Element().SetPoolClip(0, clip);
    Controller().RefreshControllers();
    ASSERT_EQ(Controller().GetPoolTimeLength(0), 1000u);

    using Point = std::pair<double, double>;
    using Invert = void (*)(UI::SelectionController&);
    const Invert timeFreq = [](UI::SelectionController& s) { s.InvertTimeFreq(0u); };
    const Invert freq = [](UI::SelectionController& s) { s.InvertFreq(0u); };
    const Invert time = [](UI::SelectionController& s) { s.InvertTime(0u); };
    // Bounds alone can't show a hole, so the points do that: for time+freq the bounds are those of
    // the whole sample, yet (150, 1500) lies in the old selection and must be outside. A freq
    // invert keeps frames 100-200 and swaps the band, so (150, 500) is inside and (50, 500) is
    // not.
    struct Case {
        const char* what;
        Invert invert;
        bool withSelection;
        value_range<double> x, y;
        std::vector<Point> inside, outside;
    };
    // The inverts reach past the sample by a margin; applying them cuts them to the sample
    // (0-1000 frames, 0-22050 Hz).
    const std::vector<Case> cases = {
        {"time+freq without a selection",
         timeFreq,
         false,
         {0.0, 1000.0},
         {0.0, 22050.0},
         {{1.0, 1.0}, {999.0, 22049.0}},
         {{-1.0, 100.0}, {1.0, -49.0}}},
        {"time+freq",
         timeFreq,
         true,
         {0.0, 1000.0},
         {0.0, 22050.0},
         {{50.0, 100.0}, {150.0, 3000.0}},
         {{150.0, 1500.0}}},
        {"freq",
         freq,
         true,
         {100.0, 200.0},
         {0.0, 22050.0},
         {{150.0, 500.0}, {150.0, 3000.0}},
         {{150.0, 1500.0}, {50.0, 500.0}}},
        {"time",
         time,
         true,
         {0.0, 1000.0},
         {1000.0, 2000.0},
         {{50.0, 1500.0}, {999.0, 1500.0}},
         {{150.0, 1500.0}, {50.0, 500.0}, {1040.0, 1500.0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.withSelection)
            selection->SetRegion(DSP::Region::MakeRectangle(100, 200, 1000.0f, 2000.0f, 7.5f), 0);
        else
            selection->DeselectAll(0u);
        // Preparing the case may signal too, so only what the invert sends is counted.
        changed.clear();
        c.invert(*selection);
        ASSERT_EQ(changed, (std::vector<uint32_t> {0})) << "the selected pool only";
        const auto region = selection->GetRegion(0);
        ASSERT_NE(region, nullptr);
        EXPECT_EQ(region, Element().GetPoolSelection(0)) << "through the element";
        // The inverted region takes its smoothing from the selection it came from, or 20 when
        // there was none.
        EXPECT_EQ(region->GetSmoothingTime(), c.withSelection ? 7.5f : 20.0f);
        const Math::PolygonBag& bag = region->GetPolygonBag();
        EXPECT_EQ(bag.GetBoundsX(), c.x);
        EXPECT_EQ(bag.GetBoundsY(), c.y);
        for (const auto& [x, y] : c.inside)
            EXPECT_TRUE(bag.FindPolygonAt(x, y)) << x << ", " << y;
        for (const auto& [x, y] : c.outside)
            EXPECT_FALSE(bag.FindPolygonAt(x, y)) << x << ", " << y;
    }
}

} // namespace
