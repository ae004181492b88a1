/*
 * Exercises the controllers bound to one synth pool each and the main one that follows the
 * selected pool: sample names, key range, loop and play start, clearing and view refreshes.
 * Results are read back from the element or through the controller, and signal counters show
 * whether a call was announced. The length of the undo history shows which clears count as an
 * edit.
 */
#include "ControllerFixture.h"

#include "vesk/controllers/SelectionController.h"
#include "vesk/controllers/SynthController.h"
#include "vesk/controllers/UndoRedoController.h"
#include "vesk/plugin/synth/pools/SampleTestSupport.h"
#include "vesk/synth/pools/Sample.h"

#include "dsp/selection/Region.h"

namespace {

struct CountingView : UI::SynthViewBase {
    void Refresh() override { ++refreshes; }
    int refreshes = 0;
};

class SynthControllerTest : public ControllerTest::Fixture {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        Build();
    }
    // With true the index picks the controller bound to that pool; an index that has no pool, such
    // as 7, or false yields the main controller instead.
    UI::SynthController& Pool(uint32_t pool) { return *Controller().GetSynthController(pool, true); }
    float Param(const char* id) { return std::get<float>(Element().GetParamValue(1, String(id))); }
    FileTestSupport::ScratchFolder folder;
};

TEST_F(SynthControllerTest, TheMainControllerFollowsTheSelectedPoolAndBoundOnesKeepTheirs)
{
    UI::SynthController& main = *Controller().GetSynthController(7, true);
    EXPECT_EQ(&main, Controller().GetSynthController(0, false).get());
    Controller().SelectPool(2);
    EXPECT_EQ(main.GetPoolIndex(), 2u);
    EXPECT_EQ(Pool(1).GetPoolIndex(), 1u);

    EXPECT_TRUE(Pool(1).GetSampleName(true).IsEmpty());
    Pool(1).LoadSampleFile(SampleTest::WriteWav(folder, "Kick One.wav", {std::vector<float>(1000, 0.1f)}, 44100), 1);
    EXPECT_EQ(std::string(Pool(1).GetSampleName(true).CStr()), "Kick One.wav");
    EXPECT_EQ(std::string(Pool(1).GetSampleName(false).CStr()), "Kick One");
    EXPECT_EQ(std::string(Pool(1).GetSamplePath().CStr()), folder.Std("Kick One.wav"));
}

TEST_F(SynthControllerTest, TheKeyRangeNeverCrossesItselfAndTellsEveryChange)
{
    UI::SynthController& synth = Pool(0);
    int mappings = 0;
    synth.KeyMappingChanged.connect([&] { ++mappings; });
    ASSERT_TRUE(synth.SetLowKey(40));
    ASSERT_TRUE(synth.SetHighKey(80));
    EXPECT_EQ(mappings, 2);
    // The rows run in sequence on one controller, each starting from the keys the row before left.
    // From 40-80, low 81 would pass the high key and is refused, low 80 may meet it, and high 79
    // is then refused for being under the new low key.
    const struct {
        bool low;
        uint32_t note;
        int32_t expectedLow, expectedHigh;
        bool told;
    } cases[] = {
        {true, 81, 40, 80, false}, {true, 80, 80, 80, true},    {false, 79, 80, 80, false},
        {true, 10, 10, 80, true},  {false, 127, 10, 127, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.note);
        mappings = 0;
        // The answer says whether the key moved.
        EXPECT_EQ(c.low ? synth.SetLowKey(c.note) : synth.SetHighKey(c.note), c.told);
        EXPECT_EQ(synth.GetLowKey(), c.expectedLow);
        EXPECT_EQ(synth.GetHighKey(), c.expectedHigh);
        EXPECT_EQ(mappings, c.told ? 1 : 0);
    }
    synth.SetRootNote(61.5f);
    EXPECT_FLOAT_EQ(synth.GetRootNote(), 61.5f);
}

TEST_F(SynthControllerTest, LoopAndPlayStartFollowTheSelection)
{
    UI::SynthController& synth = Pool(2);
    synth.SetLoopToSelection(); // no clip: nothing
    EXPECT_EQ(Element().GetPoolLoopEndFrame(2), 0u);
    EXPECT_FALSE(synth.GetSelectionPlayStart().has_value());

    Element().SetPoolClip(2, SampleTest::MakeClip(folder, {std::vector<float>(1000, 0.1f)}, 44100, "p.wav"));
    synth.SetLoopToSelection();
    EXPECT_EQ(Element().GetPoolLoopStartFrame(2), 0u);
    // The end is the last frame itself, so 1000 frames give 999.
    EXPECT_EQ(Element().GetPoolLoopEndFrame(2), 999u);

    Controller().ApplySelectionToPool(DSP::Region::MakeRectangle(100, 600, 10.0f, 900.0f, 1.0f), 2);
    synth.SetLoopToSelection();
    EXPECT_EQ(Element().GetPoolLoopStartFrame(2), 100u);
    EXPECT_EQ(Element().GetPoolLoopEndFrame(2), 600u);

    int moves = 0;
    synth.StartOffsetChanged.connect([&] { ++moves; });
    // Frame 350 is stored relative to frame 100, where the selection and the loop start: 350 - 100
    // = 250.
    synth.SetSelectionPlayStart(350);
    EXPECT_EQ(synth.GetSelectionPlayStart(), std::optional<uint64_t>(350));
    EXPECT_FLOAT_EQ(Param("Pool2_Start_Offset"), 250.0f);
    synth.SetSelectionPlayStart(600); // the last sample: refused
    EXPECT_EQ(moves, 1);
}

TEST_F(SynthControllerTest, ClearingResetsThePoolsParametersAndIsAnUndoStepOnlyWhenSomethingChanged)
{
    UI::SynthController& synth = Pool(1);
    const auto undoSteps = [&] { return Controller().GetUndoRedoController()->GetHistory().size(); };
    int cleared = 0;
    synth.PoolCleared.connect([&] { ++cleared; });

    size_t pushes = undoSteps();
    // PoolCleared is sent even when there is nothing to clear; only the undo step is left out.
    synth.ClearPool(false);
    EXPECT_EQ(undoSteps(), pushes) << "all at their defaults, no sample";
    EXPECT_EQ(cleared, 1);

    // Gain is copied with the pool's parameters (group 1), the start offset with its sample (group 2).
    Element().SetParamValue(1, String("Pool1_Gain"), -6.0f);
    Element().SetParamValue(1, String("Pool0_Gain"), -6.0f);
    Element().SetParamValue(1, String("Pool1_Start_Offset"), 100.0f);
    synth.ClearPool(false);
    EXPECT_FLOAT_EQ(Param("Pool1_Start_Offset"), 0.0f);
    EXPECT_FLOAT_EQ(Param("Pool1_Gain"), -6.0f) << "a partial clear";
    EXPECT_EQ(undoSteps(), pushes + 1);
    synth.ClearPool(true);
    EXPECT_FLOAT_EQ(Param("Pool1_Gain"), 0.0f);
    EXPECT_FLOAT_EQ(Param("Pool0_Gain"), -6.0f) << "another pool's";
    EXPECT_EQ(undoSteps(), pushes + 2);

    // A clip alone, with the pool's parameters already reset, is enough for a step. The base count
    // is taken after the clip is set, so only the clear is measured.
    Element().SetPoolClip(1, SampleTest::MakeClip(folder, {std::vector<float>(1000, 0.1f)}, 44100, "p.wav"));
    pushes = undoSteps();
    synth.ClearPool(false);
    EXPECT_EQ(Element().GetPoolClip(1), nullptr);
    EXPECT_EQ(undoSteps(), pushes + 1);
}

TEST_F(SynthControllerTest, ARefreshReachesOnlyARegisteredView)
{
    CountingView view;
    // Without a view this refresh has nowhere to go, which is why the count ends at 1.
    Pool(3).Refresh();
    Pool(3).SetView(&view);
    Pool(3).Refresh();
    EXPECT_EQ(view.refreshes, 1);
    // The controller outlives the local view, so the pointer must be taken back before the view is
    // destroyed.
    Pool(3).SetView(nullptr);
}

} // namespace
