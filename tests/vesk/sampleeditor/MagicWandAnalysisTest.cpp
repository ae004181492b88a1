/*
 * Runs the magic wand on a synthetic clip whose sounds sit at known times and frequencies, and
 * checks which of them each trace selects. Islands or a constant buffer gives the samples,
 * MakeClip writes them as a WAV file and opens it, and PoolDelegate hands the clip to the wand.
 * TracePartial grows a region from a clicked point and joins it to a base, while TraceHarmonics
 * starts from the selection given to the wand's constructor. The bounds are loose on purpose: they
 * tell one sound from its neighbours without fixing the exact outline. The last tests cover
 * silence and the order in which bad input is reported.
 */
#include "vesk/sampleeditor/MagicWandAnalysis.h"

#include "vesk/controllers/EditorSelectionMouseHandlerDelegate.h"

#include "dsp/selection/Region.h"
#include "kvbase/util/OperationStatus.h"
#include "kvbase/util/text/String.h"
#include "zoriduz/audio/Clip.h"
#include "zoriduz/audio/decode/FileType.h"

#include "frameworks/zoriduz/audio/SampleBytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <random>
#include <stdexcept>

namespace {

using Bag = Math::PolygonBag;
using Wand = UI::MagicWandAnalysis;
using RegionPtr = std::shared_ptr<const DSP::Region>;

constexpr double kRate = 44100.0;

// Converts seconds to a position in frames, so 0.5 gives 22050. Regions and polygons take the
// result as a double; the clicked position is cast to a whole frame.
double Seconds(double s)
{
    return s * kRate;
}

// The sample a pool would hold; everything else the wand never asks for.
class PoolDelegate : public UI::EditorSelectionMouseHandlerDelegate {
public:
    // The clip may be null, which stands for a pool without a sample.
    explicit PoolDelegate(std::shared_ptr<Velmar::Clip> clip) : clip_(std::move(clip)) {}

    std::shared_ptr<Velmar::Clip> GetPoolSample() override { return clip_; }
    // A present value of 0, unlike the other checked values here, which are empty.
    checked_value<uint32_t> GetSampleEditSourceEntry() override { return 0u; }

    void NotifyPointChanged(const UI::Point&, const UI::Point&) override {}
    void SetStartPosition(int64_t) override {}
    checked_value<uint64_t> GetStartPosition() override { return {}; }
    checked_value<int32_t> GetCursorColumn() override { return {}; }
    void NotifyMousePoint(const UI::Point&) override {}
    float GetBrushDiameter() override { return 0.0f; }
    void SetBrushDiameter(float) override {}
    // First lies above last, so the range holds no diameter.
    value_range<float> GetBrushDiameterRange() override { return {1.0f, 0.0f}; }
    float GetSelectionRegionValue() override { return 20.0f; }
    int64_t PixelToPosition(const UI::Point&) override { return 0; }
    checked_value<uint32_t> GetFramesPerMinute() override { return {}; }
    bool IsTimeAxisToolA() override { return false; }
    bool IsHandTool() override { return false; }
    bool IsFreqAxisToolA() override { return false; }
    bool IsTimeAxisToolB() override { return false; }
    bool IsTwoAxisToolB() override { return false; }
    bool IsFreqAxisToolB() override { return false; }
    bool IsTimeSelectTool() override { return false; }
    bool IsTimeFreqSelectTool() override { return false; }
    bool IsFreqSelectTool() override { return false; }
    bool IsBrushTool() override { return false; }
    bool IsLassoTool() override { return false; }
    bool IsWandTool() override { return true; }
    bool IsEraserTool() override { return false; }
    bool IsZoomTool() override { return false; }
    // A reference cannot be null, so a throw is what makes a use of the scales show up as a failed
    // test.
    UI::TimeScale& GetTimeScale() override { throw std::logic_error("no scales here"); }
    UI::FreqScale& GetFreqScale() override { throw std::logic_error("no scales here"); }
    UI::AmpScale& GetAmpScale() override { throw std::logic_error("no scales here"); }
    bool IsWaveformVisible() override { return false; }
    bool IsSpectrogramVisible() override { return true; }
    bool IsAuxiliaryMode() override { return false; }
    RegionPtr GetSelection() override { return nullptr; }
    void ClearSelection() override {}
    void ApplySelection(RegionPtr) override {}
    void SelectRectangle(uint64_t, uint64_t, float, float) override {}
    bool IsStartPositionLinked() override { return false; }
    void WandSelectHarmonics(checked_value<uint32_t>, int32_t) override {}
    void WandSelectAt(uint64_t, float, RegionPtr) override {}
    checked_value<uint32_t> QuerySampleEditState() override { return {}; }
    void NotifySampleEditState(int32_t) override {}
    void CommitSampleEdit(int32_t, value_range<int64_t>, const String&, const String&, int32_t, int64_t, RegionPtr,
                          RegionPtr) override
    {
    }
    void DiscardSampleEdit(int32_t, value_range<int64_t>) override {}
    int32_t BeginSampleEdit() override { return 0; }

private:
    std::shared_ptr<Velmar::Clip> clip_;
};

// A 16-bit mono clip written to the scratch folder.
std::shared_ptr<Velmar::Clip> MakeClip(const FileTestSupport::ScratchFolder& folder, const std::vector<float>& samples)
{
    SampleBytes::Bytes data;
    // Samples are clamped before scaling so that a loud mix saturates instead of wrapping in 16
    // bits. 0.3 becomes 9830 and -1 becomes -32767, whose two's complement bits pass through the
    // unsigned cast unchanged.
    for (float s : samples)
        data.Le(static_cast<uint16_t>(static_cast<int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f))), 2);
    const SampleBytes::Bytes wav = SampleBytes::Riff(
        SampleBytes::Bytes {}.RiffChunk("fmt ", SampleBytes::WavFormat(1, 1, 44100, 16)).RiffChunk("data", data));
    // The clip is given this folder as its place for temporary data, so it is made before the
    // clip.
    std::filesystem::create_directories(folder.Get() / "temp");
    Util::OperationStatus status {String("Creating Velmar clip")};
    auto clip = std::make_shared<Velmar::Clip>(&status, checked_value<uint32_t>(),
                                               SampleBytes::Write(folder, "a.wav", wav), folder.Str("temp"),
                                               Velmar::Decode::Wav, 0, std::vector<uint32_t> {});
    // An ASSERT cannot be used in a function that returns a value, so a failed load is reported
    // here and the clip is returned all the same.
    EXPECT_FALSE(status.failed) << status.message.CStr();
    return clip;
}

// Bursts fade in and out over 20 ms, so that their edges do not click across the band.
double Envelope(int64_t i, double from, double to)
{
    // The index counts from the start of the buffer, not of the burst, so it is comparable with
    // both times.
    const double t = i / kRate;
    const double fade = 0.02;
    const double rise = std::clamp((t - from) / fade, 0.0, 1.0);
    const double fall = std::clamp((to - t) / fade, 0.0, 1.0);
    // Each factor runs from 0 to 2, and 0.25 brings their product to 1 in the middle of the burst.
    // Halfway through the rise, 10 ms in, the factors are 1 and 2 and the gain is 0.5. Outside the
    // burst one factor is 0.
    return 0.25 * (1.0 - std::cos(M_PI * rise)) * (1.0 - std::cos(M_PI * fall));
}

// Adds to what the buffer already holds, so bursts can overlap. Indices are not checked: both
// times must lie within the buffer. The sine's phase also counts from the start of the buffer, not
// from the burst's own start.
void AddSine(std::vector<float>& x, double hz, double amplitude, double from, double to, double phase = 0.0)
{
    for (int64_t i = static_cast<int64_t>(Seconds(from)); i < static_cast<int64_t>(Seconds(to)); ++i)
        x[static_cast<std::size_t>(i)] += static_cast<float>(amplitude * Envelope(i, from, to) *
                                                             std::sin(2.0 * M_PI * hz * i / kRate + phase));
}

// Islands over a quiet floor: sine bursts at 1000 and 3000 Hz (0.2 to 0.9 s), a
// 5 to 6 kHz noise burst (1.1 to 1.5 s), and a 220 Hz tone with harmonics 1, 2, 3
// and 5 (1.0 to 1.9 s).
std::vector<float> Islands()
{
    std::vector<float> x(static_cast<std::size_t>(Seconds(2.0)), 0.0f);
    // The fixed seed repeats the same generator sequence on each run, so a failure can be
    // reproduced.
    std::mt19937 rng(5);
    // The floor of 0.001 is about 33 steps of a 16-bit sample, so it survives the conversion in
    // MakeClip.
    std::uniform_real_distribution<float> floor(-1e-3f, 1e-3f);
    for (float& v : x)
        v = floor(rng);
    AddSine(x, 1000.0, 0.3, 0.2, 0.9);
    AddSine(x, 3000.0, 0.3, 0.2, 0.9);
    std::uniform_real_distribution<double> band(5000.0, 6000.0);
    std::uniform_real_distribution<double> phase(0.0, 2.0 * M_PI);
    // Many weak sines with random frequencies and phases act as band-limited noise. Their powers
    // add, so 150 of amplitude 0.01 are together about as strong as one sine of 0.12.
    for (int k = 0; k < 150; ++k) {
        const double hz = band(rng);
        AddSine(x, hz, 0.01, 1.1, 1.5, phase(rng));
    }
    // Harmonic 4, at 880 Hz, is left out so that the harmonic search has a gap it must not fill.
    for (int h : {1, 2, 3, 5})
        AddSine(x, 220.0 * h, 0.15, 1.0, 1.9);
    return x;
}

// Each test has its own folder, so the fixed file name in MakeClip does not clash between tests.
struct WandFixture : ::testing::Test {
    FileTestSupport::ScratchFolder folder;
};

TEST_F(WandFixture, AClickOnASineTracesABandAroundItOverTheBurst)
{
    PoolDelegate pool(MakeClip(folder, Islands()));
    // A partial is traced from the click and the base passed to the call, so the wand needs no
    // selection here. It keeps a pointer to the delegate, which is therefore declared first.
    Wand wand(&pool, nullptr);
    DSP::Region out(20.0f);
    ASSERT_EQ(
        wand.TracePartial(static_cast<uint64_t>(Seconds(0.55)), 1000.0f, std::make_shared<DSP::Region>(20.0f), &out),
        Wand::Done);
    const Bag& bag = out.GetPolygonBag();
    ASSERT_FALSE(bag.IsEmpty());
    EXPECT_GT(bag.GetBoundsY().first, 600.0);
    EXPECT_LT(bag.GetBoundsY().last, 1500.0) << "well away from 3000 Hz";
    // The burst runs from 0.2 to 0.9 s. Each edge may be off by 0.1 s, which leaves room for the
    // fades.
    EXPECT_LT(bag.GetBoundsX().first, Seconds(0.3));
    EXPECT_GT(bag.GetBoundsX().first, Seconds(0.1));
    EXPECT_GT(bag.GetBoundsX().last, Seconds(0.8));
    EXPECT_LT(bag.GetBoundsX().last, Seconds(1.0));
    for (double t : {0.3, 0.55, 0.8})
        EXPECT_TRUE(bag.FindPolygonAt(Seconds(t), 1000.0)) << t;
    // The 3000 Hz sine sounds at the same moment, so only its distance in frequency keeps it out.
    EXPECT_FALSE(bag.FindPolygonAt(Seconds(0.55), 3000.0));
}

TEST_F(WandFixture, TheTraceJoinsTheBaseSelection)
{
    PoolDelegate pool(MakeClip(folder, Islands()));
    Wand wand(&pool, nullptr);
    // The base lies away from the clicked burst in both time and frequency, so finding it in the
    // result shows that it was joined and not traced.
    auto base = std::make_shared<DSP::Region>(Seconds(1.0), Seconds(1.2), 10000.0, 12000.0, 20.0f);
    DSP::Region out(20.0f);
    ASSERT_EQ(wand.TracePartial(static_cast<uint64_t>(Seconds(0.55)), 3000.0f, base, &out), Wand::Done);
    EXPECT_TRUE(out.GetPolygonBag().FindPolygonAt(Seconds(1.1), 11000.0)) << "the base is kept";
    EXPECT_TRUE(out.GetPolygonBag().FindPolygonAt(Seconds(0.55), 3000.0));
    EXPECT_FALSE(out.GetPolygonBag().FindPolygonAt(Seconds(0.55), 1000.0));
}

TEST_F(WandFixture, AClickOnNoiseStaysInsideItsIsland)
{
    PoolDelegate pool(MakeClip(folder, Islands()));
    Wand wand(&pool, nullptr);
    DSP::Region out(20.0f);
    ASSERT_EQ(
        wand.TracePartial(static_cast<uint64_t>(Seconds(1.3)), 5500.0f, std::make_shared<DSP::Region>(20.0f), &out),
        Wand::Done);
    const Bag& bag = out.GetPolygonBag();
    ASSERT_FALSE(bag.IsEmpty());
    // The 220 Hz tone and its harmonics sound during the noise as well, but reach only 1100 Hz;
    // the lower bound shows that the trace did not spread to them.
    EXPECT_GT(bag.GetBoundsY().first, 4500.0);
    EXPECT_LT(bag.GetBoundsY().last, 6500.0);
    EXPECT_GT(bag.GetBoundsX().first, Seconds(1.0));
    EXPECT_LT(bag.GetBoundsX().last, Seconds(1.6));
}

TEST_F(WandFixture, TheFundamentalSelectedFindsItsHarmonics)
{
    PoolDelegate pool(MakeClip(folder, Islands()));
    // The box encloses the 220 Hz partial alone; the next one, at 440 Hz, is well outside.
    auto selection = std::make_shared<DSP::Region>(Seconds(1.1), Seconds(1.8), 180.0, 260.0, 20.0f);
    // The selection has a single polygon, so limiting the search to that polygon must not change
    // the result.
    for (bool onlyThisPolygon : {false, true}) {
        Wand wand(&pool, selection);
        std::vector<uint32_t> harmonics;
        Bag bag;
        ASSERT_EQ(wand.TraceHarmonics(0u, onlyThisPolygon, true, harmonics, bag), Wand::Done);
        // The list counts the fundamental as 1 and skips the missing 4.
        EXPECT_EQ(harmonics, (std::vector<uint32_t> {1, 2, 3, 5})) << onlyThisPolygon;
        for (double hz : {220.0, 440.0, 660.0, 1100.0})
            EXPECT_TRUE(bag.FindPolygonAt(Seconds(1.45), hz)) << hz;
        EXPECT_FALSE(bag.FindPolygonAt(Seconds(1.45), 880.0));
    }
}

TEST_F(WandFixture, SilenceGivesNothingEvenOverABase)
{
    // Exact zeros, without the quiet floor that Islands adds.
    PoolDelegate pool(MakeClip(folder, std::vector<float>(static_cast<std::size_t>(Seconds(1.0)), 0.0f)));
    Wand wand(&pool, nullptr);
    auto base = std::make_shared<DSP::Region>(100.0, 2000.0, 100.0, 200.0, 20.0f);
    DSP::Region out(20.0f);
    EXPECT_EQ(wand.TracePartial(20000, 1000.0f, base, &out), Wand::Done);
    // The base is not copied when the trace finds nothing, in contrast to a successful trace,
    // which joins it.
    EXPECT_TRUE(out.GetPolygonBag().IsEmpty());
}

TEST_F(WandFixture, ErrorsByStatus)
{
    auto base = std::make_shared<DSP::Region>(20.0f);
    DSP::Region out(20.0f);
    // Shorter than one frame: N is 2048 at 1000 Hz and 44100 Hz.
    PoolDelegate shortPool(MakeClip(folder, std::vector<float>(2047, 0.1f)));
    // The selection is centred on 1000 Hz, so the harmonic search meets the same frame size as the
    // click. The samples are not silent, so the status comes from the length, one sample short of
    // 2048.
    Wand shortWand(&shortPool, std::make_shared<DSP::Region>(0.0, 2000.0, 900.0, 1100.0, 20.0f));
    EXPECT_EQ(shortWand.TracePartial(1000, 1000.0f, base, &out), Wand::Unusable);
    std::vector<uint32_t> harmonics;
    Bag bag;
    EXPECT_EQ(shortWand.TraceHarmonics(0u, false, false, harmonics, bag), Wand::Unusable);

    PoolDelegate none(nullptr);
    Wand noSample(&none, nullptr);
    EXPECT_EQ(noSample.TracePartial(1000, 1000.0f, base, &out), Wand::NoSample);
    // A missing base is reported ahead of the missing sample.
    EXPECT_EQ(noSample.TracePartial(1000, 1000.0f, nullptr, &out), Wand::Unusable);
    // This wand has no selection either, yet the missing sample is what gets reported.
    EXPECT_EQ(noSample.TraceHarmonics(0u, false, false, harmonics, bag), Wand::NoSample);

    // MakeClip writes to the same file name in this folder, so the second clip is made only after
    // the short one has been used.
    PoolDelegate pool(MakeClip(folder, Islands()));
    // From 0 Hz up to half the sample rate, the selection leaves no band outside itself.
    Wand fullBand(&pool, std::make_shared<DSP::Region>(0.0, 20000.0, 0.0, kRate / 2, 20.0f));
    EXPECT_EQ(fullBand.TraceHarmonics(0u, false, false, harmonics, bag), Wand::Unusable);
    // An empty region has no polygon 0 to start from.
    Wand empty(&pool, std::make_shared<DSP::Region>(20.0f));
    EXPECT_EQ(empty.TraceHarmonics(0u, true, false, harmonics, bag), Wand::Unusable);
}

} // namespace
