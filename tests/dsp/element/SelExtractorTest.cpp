#include "dsp/element/SelExtractor.h"

#include "dsp/blocks/SignalTestSupport.h"
#include "dsp/element/ReferenceElementHost.h"
#include "dsp/element/SelExtractorRender.h"
#include "dsp/selection/Region.h"

#include <cstddef> // before the probe, which uses std::max_align_t

#include "support/RealTimeProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <numbers>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <vector>

namespace {

using DSP::SelExtractor::SelExtractor;
using DSP::SelExtractor::SelExtractorData;
using DSP::SelExtractor::WindowSecondsFor;
using namespace SelExtractorRender;

constexpr double kNullGoalDb = -90.0;
constexpr size_t kFrames = kNullFrames;
constexpr double kLength = double(kFrames);
// A second, and half the rate, in the region's units.
constexpr double kSecond = kRate;
constexpr double kHalf = kRate / 2.0;

// ---- sizes ------------------------------------------------------------------

struct SizeCase {
    uint64_t spanFrames;
    uint32_t rate;
    int fftSize;
    int hop;
};

class SelExtractorSizes : public ::testing::TestWithParam<SizeCase> {};

TEST_P(SelExtractorSizes, FollowTheSelectionsSpan)
{
    const SizeCase c = GetParam();
    const auto region = c.spanFrames == 0 ? std::make_shared<const DSP::Region>()
                                          : MakeRegion({{100.0, 100.0 + double(c.spanFrames), 0.0, 1000.0}});
    auto data = std::make_shared<const SelExtractorData>(region, 100000, c.rate, 0.0f);
    EXPECT_EQ(data->spanFrames, c.spanFrames);
    DSP::ReferenceElementHost host;
    SelExtractor extractor(&host, c.rate, 1, data);
    EXPECT_EQ(extractor.GetFFTSize(), c.fftSize);
    EXPECT_EQ(extractor.GetHopSize(), c.hop);
    EXPECT_EQ(extractor.GetLatency(0), c.fftSize);
    // Frame i is centred at H (i + 1) - N / 2, floor(length / H) of them.
    ASSERT_EQ(data->frames.size(), size_t(100000 / c.hop));
    EXPECT_EQ(data->frames[0].x, double(c.hop - c.fftSize / 2));
    EXPECT_EQ(data->frames.back().x, double(c.hop) * double(data->frames.size()) - c.fftSize / 2);
}

INSTANTIATE_TEST_SUITE_P(Cases, SelExtractorSizes,
                         ::testing::Values(SizeCase {44100, 44100, 2048, 256}, SizeCase {4410, 44100, 512, 64},
                                           SizeCase {96000, 96000, 4096, 512}, SizeCase {192000, 192000, 8192, 1024},
                                           SizeCase {0, 44100, 8, 1}, SizeCase {0, 192000, 8, 1}));

TEST(SelExtractorTest, WindowSecondsFollowTheSpan)
{
    EXPECT_FLOAT_EQ(WindowSecondsFor(44100, 44100), 0.05f);
    EXPECT_FLOAT_EQ(WindowSecondsFor(4410, 44100), 0.01f);
    EXPECT_FLOAT_EQ(WindowSecondsFor(10, 44100), 8.0f / 44100.0f);
    EXPECT_FLOAT_EQ(WindowSecondsFor(0, 48000), 8.0f / 48000.0f);
    EXPECT_FLOAT_EQ(WindowSecondsFor(uint64_t(1) << 40, 48000), 0.05f);
}

// ---- the sound of a selection -------------------------------------------------

const std::vector<double>& kTones = kNullTones;

TEST(SelExtractorTest, FullSelectionReturnsTheInputDelayedByTheFFTSize)
{
    const double db = FullSelectionErrorDb();
    std::printf("full selection: peak error %.1f dBFS\n", db);
    EXPECT_LT(db, kNullGoalDb);
}

TEST(SelExtractorTest, ATimeSelectionAndItsComplementSumToTheInput)
{
    const double t0 = 0.8 * kSecond + 0.5, t1 = 2.1 * kSecond + 0.25;
    Signal inside;
    const double db = TimeSplitErrorDb(t0, t1, &inside);
    std::printf("time split: peak error %.1f dBFS\n", db);
    EXPECT_LT(db, kNullGoalDb);
    // Each part really is a part: the selection is silent well before its start.
    EXPECT_EQ(DSPTest::MaxDifference(inside[0], std::vector<float>(kFrames, 0.0f), 0, size_t(t0) - kN), 0.0);
}

class SelExtractorFrequencySplit : public ::testing::TestWithParam<double> {};

// The band edges fall at every fraction of a bin; the part and the rest share each
// edge bin between them.
TEST_P(SelExtractorFrequencySplit, AndItsComplementSumToTheInput)
{
    const double fraction = GetParam();
    const double db = FrequencySplitErrorDb(fraction);
    std::printf("frequency split at bin fraction %.4f: peak error %.1f dBFS\n", fraction, db);
    EXPECT_LT(db, kNullGoalDb);
}

INSTANTIATE_TEST_SUITE_P(Fractions, SelExtractorFrequencySplit,
                         ::testing::Values(0.0, 0.1, 0.25, 0.4999, 0.5, 0.5001, 0.75, 0.9));

TEST(SelExtractorTest, AnEmptySelectionIsSilence)
{
    const Signal x = Tones(kFrames, kTones);
    for (const auto& region : {std::make_shared<const DSP::Region>(), std::shared_ptr<const DSP::Region>()}) {
        const Signal y = Render(region, x);
        EXPECT_EQ(DSPTest::MaxDifference(y[0], std::vector<float>(kFrames, 0.0f)), 0.0);
        EXPECT_EQ(DSPTest::MaxDifference(y[1], std::vector<float>(kFrames, 0.0f)), 0.0);
    }
}

// A band of bins 15 to 25 keeps a sine at bin 20 whole and removes one at bin 60;
// so do two bands touching at bin 20, which must not notch the shared bin.
TEST(SelExtractorTest, ABandKeepsASineInsideIt)
{
    const Signal inside = Tones(kFrames, {20.0 * kBin}, 0.5f);
    const Signal outside = Tones(kFrames, {60.0 * kBin}, 0.5f);
    const double t0 = -kSecond, t1 = kLength + kSecond;
    for (const auto& rects :
         {std::vector<Rect> {{t0, t1, 15.0 * kBin, 25.0 * kBin}},
          std::vector<Rect> {{t0, t1, 15.0 * kBin, 20.0 * kBin}, {t0, t1, 20.0 * kBin, 25.0 * kBin}}}) {
        SCOPED_TRACE(rects.size());
        const auto region = MakeRegion(rects);
        // Whole once the fade-in has passed (the fade's own spread reaches past the band).
        const double kept = PeakErrorDb(Render(region, inside), inside, kFade + kN, kFrames - 2 * (kFade + kN));
        const double removed = PeakErrorDb(Render(region, outside), Signal(2, std::vector<float>(kFrames, 0.0f)));
        std::printf("band of %zu: the inside sine within %.1f dBFS, the outside one down to %.1f dBFS\n", rects.size(),
                    kept, removed);
        EXPECT_LT(kept, kNullGoalDb);
        EXPECT_LT(removed, -80.0);
    }
}

// Outside data: spans past half the rate, below 0, NaN or touching. ASan watches
// every mask index.
struct OutsideCase {
    std::vector<std::pair<double, double>> bands; // each a rectangle over all the time
    // What the data keeps; none where the input has no meaning beyond staying in bounds.
    std::optional<std::vector<Math::PolygonBag::Span>> spans;
};

// Finite, within 0 .. rate / 2, ascending and disjoint in every frame.
void ExpectWellFormed(const SelExtractorData& data)
{
    for (const auto& frame : data.frames) {
        for (size_t i = 0; i < frame.spans.size(); ++i) {
            const auto& span = frame.spans[i];
            ASSERT_TRUE(std::isfinite(span.lo) && std::isfinite(span.hi)) << frame.x;
            ASSERT_TRUE(span.lo >= 0.0 && span.lo < span.hi && span.hi <= kHalf) << frame.x;
            if (i > 0) {
                ASSERT_LT(frame.spans[i - 1].hi, span.lo) << frame.x;
            }
        }
    }
}

void PrintTo(const OutsideCase& c, std::ostream* os)
{
    for (auto [low, high] : c.bands)
        *os << "[" << low << ", " << high << "] ";
}

class SelExtractorOutsideData : public ::testing::TestWithParam<OutsideCase> {};

TEST_P(SelExtractorOutsideData, GivesSpansWithinTheSpectrum)
{
    std::vector<Rect> rects;
    for (auto [low, high] : GetParam().bands)
        rects.push_back({-kSecond, kLength + kSecond, low, high});
    const auto region = MakeRegion(rects);
    auto data = std::make_shared<const SelExtractorData>(region, kFrames + kN, kRate, 0.0f);
    ExpectWellFormed(*data);
    for (const auto& frame : data->frames) {
        if (frame.x < 0.0 || frame.x > kLength || !GetParam().spans)
            continue;
        ASSERT_EQ(frame.spans, *GetParam().spans) << frame.x;
    }
    const Signal x = Tones(kFrames, kTones);
    const Signal y = Render(region, x);
    if (GetParam().spans == std::vector<Math::PolygonBag::Span> {{0.0, kHalf}}) {
        EXPECT_LT(PeakErrorDb(y, x), kNullGoalDb);
    }
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Loops whose points are not finite in time: their segments cross no frame, and the
// scan over them ends (a NaN time once stalled it for ever).
TEST(SelExtractorTest, PointsThatAreNotFiniteInTimeCrossNoFrame)
{
    const double inf = std::numeric_limits<double>::infinity();
    for (double bad : {kNaN, inf, -inf}) {
        SCOPED_TRACE(bad);
        // Every segment of this triangle touches the bad point.
        Math::PolygonBag::Loop broken = {{0.0, 100.0}, {bad, 200.0}, {0.0, 900.0}, {0.0, 100.0}};
        Math::PolygonBag::Loop band = {{0.0, 1000.0}, {4000.0, 1000.0}, {4000.0, 2000.0}, {0.0, 2000.0}, {0.0, 1000.0}};
        const auto region = std::make_shared<const DSP::Region>(Math::PolygonBag({{0, {}}, {1, {}}}, {broken, band}),
                                                                0.0f);
        const SelExtractorData data(region, 4096, kRate, 0.0f);
        ExpectWellFormed(data);
        // The intact band is still there.
        EXPECT_EQ(data.frames[8].spans, (std::vector<Math::PolygonBag::Span> {{1000.0, 2000.0}}));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SelExtractorOutsideData,
                         ::testing::Values(OutsideCase {{{-5000.0, 3000.0}, {3000.0, 9e9}},
                                                        std::vector<Math::PolygonBag::Span> {{0.0, kHalf}}},
                                           OutsideCase {{{30000.0, 40000.0}, {-300.0, -10.0}},
                                                        std::vector<Math::PolygonBag::Span> {}},
                                           OutsideCase {{{kNaN, 4000.0}}, std::vector<Math::PolygonBag::Span> {}},
                                           OutsideCase {{{1000.0, kNaN}, {5000.0, 6000.0}}, std::nullopt}));

// ---- the element's life ------------------------------------------------------------

TEST(SelExtractorTest, RefusesMissingDataAndAZeroRate)
{
    DSP::ReferenceElementHost host;
    EXPECT_THROW(SelExtractor(&host, kRate, 1, nullptr), std::invalid_argument);
    EXPECT_THROW(SelExtractorData(MakeRegion({{0, 100, 0, 100}}), 1000, 0, 0.0f), std::invalid_argument);
}

// Renders x through one extractor in blocks of `block`, returning everything it put out.
Signal Drive(SelExtractor& extractor, Signal x, uint32_t block)
{
    for (size_t done = 0; done < x[0].size(); done += block) {
        const uint32_t n = uint32_t(std::min<size_t>(block, x[0].size() - done));
        float* channels[2] = {x[0].data() + done, x[1].data() + done};
        extractor.ProcessMainBus(n, channels);
    }
    return x;
}

TEST(SelExtractorTest, HopsFollowTheBlocksAndTheOutputStartsWithThePrimedHop)
{
    DSP::ReferenceElementHost host;
    const auto region = MakeRegion({{0.0, kLength, 0.0, kHalf}});
    SelExtractor extractor(&host, kRate, 1, std::make_shared<const SelExtractorData>(region, kFrames, kRate, 0.0f));
    ASSERT_EQ(extractor.GetHopSize(), 256);
    Signal x = Tones(100, {1000.0});
    const Signal y = Drive(extractor, x, 100);
    EXPECT_EQ(extractor.GetHopsProcessed(), 0u);
    EXPECT_EQ(y[0], std::vector<float>(100, 0.0f));
    Drive(extractor, Tones(300, {1000.0}), 300);
    EXPECT_EQ(extractor.GetHopsProcessed(), 1u);
    EXPECT_EQ(extractor.GetFramesProcessed(), 400u);
}

// The hops a block completes go through the filterbank a few at a time; the
// output is the same, bit for bit, whichever block size brings them.
TEST(SelExtractorTest, TheOutputIsTheSameForEveryBlockSize)
{
    const auto region = MakeRegion(
        {{0.3 * kSecond, 2.0 * kSecond, 500.0, 6000.0}, {0.9 * kSecond, 2.5 * kSecond, 7000.0, 9000.0}});
    auto data = std::make_shared<const SelExtractorData>(region, kFrames, kRate, 0.0f);
    const Signal x = Tones(kFrames, kTones);
    DSP::ReferenceElementHost host;
    SelExtractor single(&host, kRate, 1, data);
    const Signal reference = Drive(single, x, 200); // never more than one hop a block
    for (uint32_t block : {256u, 512u, 700u, 1024u, 4096u}) {
        SCOPED_TRACE(block);
        SelExtractor extractor(&host, kRate, 1, data);
        EXPECT_EQ(Drive(extractor, x, block), reference);
    }
}

// A reset brings back the state after construction, primed hop included.
TEST(SelExtractorTest, ResetStartsAgainLikeANewExtractor)
{
    const auto region = MakeRegion({{0.3 * kSecond, 2.0 * kSecond, 500.0, 6000.0}});
    auto data = std::make_shared<const SelExtractorData>(region, kFrames, kRate, 0.0f);
    const Signal x = Tones(kFrames, kTones);
    DSP::ReferenceElementHost host;
    SelExtractor fresh(&host, kRate, 1, data), used(&host, kRate, 1, data);
    Drive(used, Tones(5000, {700.0}), 333);
    used.Reset();
    EXPECT_EQ(used.GetFramesProcessed(), 0u);
    EXPECT_EQ(Drive(used, x, 512), Drive(fresh, x, 512));
}

// A host whose largest block is small, and an extractor whose processing hook the
// test may call with more than that.
class SmallBlockHost : public DSP::ReferenceElementHost {
public:
    uint32_t GetMaxBlockSize() override { return 64; }
};

class OpenExtractor : public SelExtractor {
public:
    using SelExtractor::ProcessAudio;
    using SelExtractor::SelExtractor;
};

TEST(SelExtractorTest, ABlockLongerThanTheLargestIsTakenInPieces)
{
    const auto region = MakeRegion({{0.0, kLength, 200.0, 9000.0}});
    auto data = std::make_shared<const SelExtractorData>(region, kFrames, kRate, 0.0f);
    SmallBlockHost host;
    OpenExtractor whole(&host, kRate, 1, data), pieces(&host, kRate, 1, data);
    const Signal x = Tones(20000, kTones);
    Signal a = x;
    for (size_t done = 0; done < a[0].size(); done += 5000) {
        float* channels[2] = {a[0].data() + done, a[1].data() + done};
        whole.ProcessAudio(5000, channels);
    }
    EXPECT_EQ(a, Drive(pieces, x, 64));
}

// The buffer length bounds the masked frames; later ones, and every frame of data
// built for an empty buffer, pass unmasked.
TEST(SelExtractorTest, FramesPastTheBufferPassUnmasked)
{
    const Signal x = Tones(20000, kTones);
    DSP::ReferenceElementHost host;
    for (uint64_t length : {uint64_t(0), uint64_t(4096)}) {
        SCOPED_TRACE(length);
        SelExtractor extractor(
            &host, kRate, 1,
            std::make_shared<const SelExtractorData>(std::make_shared<const DSP::Region>(), length, kRate, 0.0f));
        const Signal y = Drive(extractor, x, 512);
        const size_t delay = size_t(extractor.GetLatency(0));
        // The first unmasked frame sees input from H (n + 1) - N on.
        const size_t from = size_t(length) + 256 + delay;
        double worst = 0.0;
        for (size_t c = 0; c < 2; ++c)
            for (size_t i = from; i < x[c].size(); ++i)
                worst = std::max(worst, double(std::fabs(y[c][i] - x[c][i - delay])));
        EXPECT_LT(worst, 1e-5);
    }
}

TEST(SelExtractorTest, ProcessingAllocatesNothingAndWaitsOnlyForTheProcessingLock)
{
    DSP::ReferenceElementHost host;
    const auto region = MakeRegion({{0.0, 1000.0, 100.0, 500.0}, {800.0, 90000.0, 300.0, 9000.0}});
    SelExtractor extractor(&host, kRate, 1, std::make_shared<const SelExtractorData>(region, 100000, kRate, 0.0f));
    std::vector<float> left(512, 0.25f), right(512, -0.25f);
    float* channels[2] = {left.data(), right.data()};
    extractor.ProcessMainBus(512, channels);
    // The processing lock, and the host pools' locks that every element's process
    // call takes for a few instructions.
    auto mutexesOf = [](auto fn) {
        {
            RealTimeProbe::Scope scope;
            fn();
        }
        return RealTimeProbe::LockedMutexes();
    };
    const auto processing = mutexesOf([&] {
        host.GetProcessingLock().Enter();
        host.GetProcessingLock().Leave();
    });
    ASSERT_EQ(processing.size(), 1u);
    const auto pools = mutexesOf([&] {
        host.GetPoolAllocator().Rewind(host.GetPoolAllocator().GetMark());
        host.ReleaseScratch(host.AllocateScratch(16), 16);
    });
    for (int block = 0; block < 100; ++block) {
        {
            RealTimeProbe::Scope scope;
            extractor.ProcessMainBus(block % 2 ? 512 : 100, channels);
        }
        EXPECT_EQ(RealTimeProbe::gAllocations, 0) << block;
        for (const void* mutex : RealTimeProbe::LockedMutexes())
            EXPECT_TRUE(mutex == processing[0] || std::find(pools.begin(), pools.end(), mutex) != pools.end()) << block;
    }
}

} // namespace
