/*
 * Drives one pool's controller with clips, samples, ranges and view settings, and watches it from
 * two sides. A fake view logs the calls it gets in order, and the controller's two signals are
 * logged in a second list. Tests clear these lists before the step they measure, so the exact
 * contents show both what was sent and that nothing more was. The scales are read directly,
 * because they have to change with or without a view.
 */
#include "ControllerFixture.h"

#include "vesk/controllers/PoolController.h"
#include "vesk/display/AmpScale.h"
#include "vesk/display/FreqScale.h"
#include "vesk/display/MagScale.h"
#include "vesk/display/TimeScale.h"
#include "vesk/plugin/synth/pools/SampleTestSupport.h"
#include "vesk/synth/pools/Sample.h"

#include "dsp/selection/Region.h"

#include "zoriduz/audio/Clip.h"

namespace {

using Samples = value_range<unsigned long long>;
using Floats = value_range<float>;

// Records calls as words in one list, so the order between different kinds of call can be checked
// as well. The clip and the sample are also kept, to compare them with the controller's own.
class FakePoolView : public UI::PoolViewBase {
public:
    void SetClip(std::shared_ptr<Velmar::Clip> c) override
    {
        clip = c;
        log.push_back("clip");
    }
    void SetSample(std::shared_ptr<DSP::Vesk::Sample> s) override
    {
        sample = s;
        log.push_back("sample");
    }
    void Refresh() override { log.push_back("refresh"); }
    void UpdateTimeAxis() override { log.push_back("time axis"); }
    // The cast drops the fraction, so 12.0 is logged as "diameter 12".
    void SetToolDiameter(float d) override { log.push_back("diameter " + std::to_string(int(d))); }
    UI::Window* GetSpectrogram() override { return nullptr; }

    std::shared_ptr<Velmar::Clip> clip;
    std::shared_ptr<DSP::Vesk::Sample> sample;
    std::vector<std::string> log;
};

class PoolControllerTest : public ControllerTest::Fixture {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        // This rate sets the band of a pool without a clip: half of 48000 gives the upper limit of
        // 24000 that the first test expects.
        Build(48000.0f);
        pool = Controller().GetPoolController(1).get();
        ASSERT_NE(pool, nullptr);
        // Connected after Build, so signals sent during construction are not in the list.
        pool->ClipChanged.connect([this] { signals.push_back("clip"); });
        pool->SampleChanged.connect([this] { signals.push_back("sample"); });
    }
    std::shared_ptr<Velmar::Clip> Clip(size_t frames, uint32_t rate, const std::string& name)
    {
        return SampleTest::MakeClip(folder, {std::vector<float>(frames, 0.25f)}, rate, name);
    }

    FileTestSupport::ScratchFolder folder;
    UI::PoolController* pool = nullptr;
    FakePoolView poolView;
    std::vector<std::string> signals;
};

TEST_F(PoolControllerTest, ANewPoolShowsTheElementsBand)
{
    EXPECT_EQ(pool->GetPool(), 1u);
    EXPECT_EQ(pool->GetFreqLimits(), (Floats {0.0f, 24000.0f}));
    EXPECT_EQ(pool->GetFreqScale().GetScaleType(), 4);
    EXPECT_EQ(pool->GetFreqScale().laneCount, 1);
    EXPECT_EQ(pool->GetAmpScale().GetLimits(), (Floats {-1.0f, 1.0f}));
    EXPECT_EQ(pool->GetMagScale().GetRange(), (Floats {-120.0f, 0.0f}));
    EXPECT_EQ(pool->GetTimeLength(), 0u);
    // Pools are numbered 0 to 3; one past the end gives a null pointer.
    EXPECT_EQ(Controller().GetPoolController(4), nullptr);
    EXPECT_TRUE(pool->GetTimeScale().GetName() == String("TimeScale"));
    EXPECT_TRUE(pool->GetFreqScale().GetName() == String("FreqScale"));
}

TEST_F(PoolControllerTest, ClipsSetTheScalesAndReachTheView)
{
    pool->SetView(&poolView);
    // The cases run in turn on one pool, so each starts from the scales the one before it left.
    // The upper frequency is half the rate: 96000 gives 48000. Visible ranges include both ends,
    // so 1000 frames show as 0 to 999, and a range with its start above its end, such as {1, 0},
    // stands for an empty one.
    const struct {
        const char* what;
        size_t frames;
        uint32_t rate;
        Floats limits, range;
        uint64_t length;
        Samples visible;
    } cases[] = {
        {"a clip", 1000, 44100, {0.0f, 22050.0f}, {0.0f, 22050.0f}, 1000, {0, 999}},
        {"another rate", 10, 96000, {0.0f, 48000.0f}, {0.0f, 48000.0f}, 10, {0, 9}},
        {"no frames", 0, 44100, {0.0f, 22050.0f}, {0.0f, 22050.0f}, 0, {1, 0}},
        {"no clip", 0, 0, {1.0f, 0.0f}, {1.0f, 0.0f}, 0, {1, 0}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A rate of 0 marks the case without a clip. The counter gives the other clips file names
        // of their own.
        const auto clip = c.rate ? Clip(c.frames, c.rate, std::string("c").append(std::to_string(n++)).append(".wav"))
                                 : nullptr;
        // A clip that could not be made would otherwise run as the case without one and fail in a
        // misleading way.
        ASSERT_TRUE(clip || !c.rate);
        poolView.log.clear();
        signals.clear();
        pool->SetClip(clip);
        EXPECT_EQ(pool->GetFreqLimits(), c.limits);
        EXPECT_EQ(pool->GetFreqRange(), c.range);
        EXPECT_EQ(pool->GetTimeLength(), c.length);
        EXPECT_EQ(pool->GetTimeScaleRange(), c.visible);
        EXPECT_EQ(Controller().GetPoolTimeRange(1), c.visible);
        EXPECT_EQ(poolView.clip, clip);
        EXPECT_EQ(poolView.log, (std::vector<std::string> {"clip", "refresh"}));
        EXPECT_EQ(signals, (std::vector<std::string> {"clip"}));

        // The same clip again changes nothing.
        pool->SetClip(clip);
        // The list was cleared before the first call, so a count still at one means the second
        // call sent no signal.
        EXPECT_EQ(signals.size(), 1u);
    }
}

TEST_F(PoolControllerTest, RefreshTakesTheSampleOnlyWithASelection)
{
    pool->SetView(&poolView);
    const auto clip = Clip(4410, 48000, "r.wav");
    Element().SetPoolClip(1, clip);
    Element().SetPoolSample(1, Element().MakePoolSample(1, clip, nullptr));

    pool->RefreshFromElement();
    EXPECT_EQ(pool->GetClip(), clip);
    EXPECT_EQ(pool->GetSample(), nullptr) << "no selection";
    // The new clip brings the first two entries and the refresh from the element adds the last. No
    // "sample" appears, although the element already holds one.
    EXPECT_EQ(poolView.log, (std::vector<std::string> {"clip", "refresh", "refresh"}));
    EXPECT_EQ(signals, (std::vector<std::string> {"clip"}));

    // The selection is the one thing that changes here. The clip stays the same, so the next
    // refresh signals the sample alone.
    Element().SetPoolSelection(1, DSP::Region::MakeRectangle(0, 100, 0.0f, 9000.0f, 20.0f));
    signals.clear();
    Controller().RefreshControllers();
    ASSERT_NE(pool->GetSample(), nullptr);
    EXPECT_EQ(pool->GetSample(), Element().GetPoolSample(1));
    EXPECT_EQ(poolView.sample, pool->GetSample());
    EXPECT_EQ(signals, (std::vector<std::string> {"sample"}));
    pool->SetSample(pool->GetSample());
    EXPECT_EQ(signals.size(), 1u);
}

TEST_F(PoolControllerTest, AStackedViewKeepsItsOwnRangeUntilItLeaves)
{
    pool->SetClip(Clip(1000, 48000, "s.wav"));
    pool->SetVisibleTimeRange({100, 199});
    pool->SetStacked(true);
    // While stacked, and not the time master, the pool puts a new range into a saved copy and
    // leaves its scale alone. Leaving the stack moves the saved range, here 300 to 399, onto the
    // scale.
    pool->SetVisibleTimeRange({300, 399});
    EXPECT_EQ(pool->GetTimeScaleRange(), (Samples {100, 199})) << "only the saved range changes";
    EXPECT_EQ(pool->GetVisibleTimeRange(), (Samples {300, 399}));
    pool->SetStacked(false);
    EXPECT_EQ(pool->GetTimeScaleRange(), (Samples {300, 399}));

    // The time master shows and keeps the scale's own range.
    pool->SetStacked(true);
    // As time master the pool writes to its scale even while stacked, so leaving the stack must
    // not bring back the older saved range.
    pool->SetTimeMaster(true);
    pool->SetVisibleTimeRange({500, 599});
    EXPECT_EQ(pool->GetVisibleTimeRange(), (Samples {500, 599}));
    pool->SetStacked(false);
    EXPECT_EQ(pool->GetTimeScaleRange(), (Samples {500, 599}));

    // An empty saved range shows the whole length on leaving.
    pool->SetTimeMaster(false);
    pool->SetStacked(true);
    // {1, 0} is the empty range. It is replaced by the whole clip when read, so 1000 frames show
    // as 0 to 999 even before the pool leaves the stack.
    pool->SetVisibleTimeRange({1, 0});
    EXPECT_EQ(pool->GetVisibleTimeRange(), (Samples {0, 999}));
    pool->SetStacked(false);
    EXPECT_EQ(pool->GetTimeScaleRange(), (Samples {0, 999}));
}

TEST_F(PoolControllerTest, ViewSettingsAndTheSelectedPoolsForwarders)
{
    pool->SetView(&poolView);
    pool->SetTimeMaster(true);
    // A new pool already has scale type 4, so this call must not refresh the view. The single
    // "refresh" in the log comes from the change to 0.
    pool->SetFreqScaleType(4);
    pool->SetFreqScaleType(0);
    EXPECT_EQ(poolView.log, (std::vector<std::string> {"time axis", "refresh"}));
    EXPECT_EQ(pool->GetFreqScale().GetScaleType(), 0);

    pool->SetClip(Clip(2000, 48000, "f.wav"));
    // The calls below name no pool and act on the selected one, so pool 1 has to be selected
    // first. The log is then cleared of what setting the clip put in it.
    Controller().SelectPool(1);
    poolView.log.clear();
    Controller().SetToolDiameter(12.0f);
    Controller().SetSelectedPoolTimeRange({10, 20});
    Controller().SetSelectedPoolFreqRange({100.0f, 5000.0f});
    Controller().SetSelectedPoolAmpRange({-0.5f, 0.5f});
    // Only the tool diameter is passed on to the view. The three ranges go to the scales without a
    // call on it.
    EXPECT_EQ(poolView.log, (std::vector<std::string> {"diameter 12"}));
    EXPECT_EQ(pool->GetTimeScaleRange(), (Samples {10, 20}));
    EXPECT_EQ(Controller().GetPoolFreqRange(1), (Floats {100.0f, 5000.0f}));
    EXPECT_EQ(pool->GetAmpScale().GetRange(), (Floats {-0.5f, 0.5f}));

    // Without a view the scales still change.
    pool->SetView(nullptr);
    pool->SetFreqScaleType(2);
    pool->SetToolDiameter(3.0f);
    EXPECT_EQ(pool->GetFreqScale().GetScaleType(), 2);
    // With no view to ask, the spectrogram is null instead of a crash.
    EXPECT_EQ(pool->GetSpectrogram(), nullptr);
}

} // namespace
