#include "dsp/blocks/SmoothIIRFilter.h"

#include "dsp/blocks/SignalTestSupport.h"

#include <cstddef> // before the probe, which uses std::max_align_t

#include "support/RealTimeProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <complex>
#include <numbers>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using DSP::SmoothIIRFilter;

constexpr float kRate = 44100.0f;
constexpr int kSteps = 882; // 20 ms at 44100 Hz

// Two sections given unnormalised (a0 = 2 and 0.5), a resonant low-pass and a
// gentle high-pass around 1 kHz.
const std::vector<double> kSetA = {0.02, 0.04, 0.02, 2.0, -3.2, 1.32, //
                                   0.45, -0.9, 0.45, 0.5, -0.7, 0.2};
const std::vector<double> kSetB = {0.3, 0.1, -0.1, 1.0, -0.5, 0.3, //
                                   1.0, 0.0, -0.5, 1.0, 0.2,  0.1};
const std::vector<double> kSetC = {0.5, 0.5,  0.0, 1.0, 0.0,  0.0, //
                                   2.0, -1.0, 0.0, 1.0, -0.3, 0.0};

// A plain cascade in transposed direct form II over its own normalised copy.
class ReferenceCascade {
public:
    explicit ReferenceCascade(const std::vector<double>& coefficients) : c_(coefficients), z_(c_.size() / 3, 0.0)
    {
        for (size_t s = 0; s < c_.size(); s += 6) {
            const double a0 = c_[s + 3];
            for (size_t i = 0; i < 6; ++i)
                c_[s + i] /= a0;
        }
    }
    double Run(double x)
    {
        for (size_t s = 0, k = 0; s < c_.size(); s += 6, k += 2) {
            const double* c = &c_[s];
            const double y = c[0] * x + z_[k];
            z_[k] = c[1] * x - c[4] * y + z_[k + 1];
            z_[k + 1] = c[2] * x - c[5] * y;
            x = y;
        }
        return x;
    }

private:
    std::vector<double> c_;
    std::vector<double> z_;
};

double Magnitude(const std::vector<double>& c, double hz, double rate)
{
    const std::complex<double> z1 = std::polar(1.0, -2.0 * std::numbers::pi * hz / rate);
    std::complex<double> h = 1.0;
    for (size_t s = 0; s < c.size(); s += 6)
        h *= (c[s] + c[s + 1] * z1 + c[s + 2] * z1 * z1) / (c[s + 3] + c[s + 4] * z1 + c[s + 5] * z1 * z1);
    return std::abs(h);
}

std::vector<double> Signal(size_t n, uint32_t seed)
{
    const std::vector<float> noise = DSPTest::Noise(n, seed);
    return std::vector<double>(noise.begin(), noise.end());
}

// Crossfade weights from a change on: the position starts at -1 and gains 1/882 a
// sample (summed in double, as a running position is), the weight is its positive
// part. The next change can start once the position has reached 1.
struct Schedule {
    std::vector<double> weights;
    size_t finished = 0;
};

Schedule Crossfade(size_t n)
{
    Schedule s;
    double position = -1.0;
    for (size_t i = 0; i < n; ++i) {
        if (position >= 1.0 && s.finished == 0)
            s.finished = i;
        s.weights.push_back(std::max(position, 0.0));
        position = std::min(position + 1.0 / kSteps, 1.0);
    }
    return s;
}

// The expected output of a change to `next` at sample `at`: the old filter alone
// for 882 samples, then 882 samples of linear crossfade to the new one, which
// starts from silence at `at`.
std::vector<double> ExpectedChange(const std::vector<double>& x, const std::vector<double>& old,
                                   const std::vector<double>& next, size_t at)
{
    ReferenceCascade a(old), b(next);
    const Schedule fade = Crossfade(x.size());
    std::vector<double> y(x.size());
    for (size_t i = 0; i < x.size(); ++i) {
        const double yo = a.Run(x[i]);
        y[i] = i < at ? yo : yo + fade.weights[i - at] * (b.Run(x[i]) - yo);
    }
    return y;
}

TEST(SmoothIIRFilterTest, SettledGainIsTheSectionsResponse)
{
    SmoothIIRFilter filter(kRate, 2, kSetA.data(), 2);
    for (double hz : {100.0, 440.0, 1000.0, 3000.0, 9000.0}) {
        SCOPED_TRACE(hz);
        filter.Reset();
        std::vector<double> x(30000);
        for (size_t i = 0; i < x.size(); ++i)
            x[i] = std::sin(2.0 * std::numbers::pi * hz / kRate * double(i));
        filter.ProcessBlock(uint32_t(x.size()), x.data());
        double peak = 0.0;
        for (size_t i = 20000; i < x.size(); ++i)
            peak = std::max(peak, std::fabs(x[i]));
        // The peak of a sampled sine lies within cos(pi f / rate) of its amplitude.
        const double expected = Magnitude(kSetA, hz, kRate);
        EXPECT_NEAR(peak, expected, expected * (1.0 - std::cos(std::numbers::pi * hz / kRate)) + 1e-9);
    }
}

TEST(SmoothIIRFilterTest, ChangeRunsBesideTheOldFilterThenCrossfades)
{
    EXPECT_DOUBLE_EQ(SmoothIIRFilter(kRate, 2, nullptr, 2).GetIncrement(), 1.0 / kSteps);
    SmoothIIRFilter filter(kRate, 2, kSetA.data(), 2);
    const std::vector<double> x = Signal(8000, 1);
    std::vector<double> y = x;
    // Settle the first set (its own start is a crossfade between equal filters).
    const size_t at = 3000;
    filter.ProcessBlock(uint32_t(at), y.data());
    EXPECT_EQ(filter.GetPosition(), 1.0);
    filter.SetCoefficients(kSetB.data());
    for (size_t done = at; done < x.size(); done += 100)
        filter.ProcessBlock(uint32_t(std::min<size_t>(100, x.size() - done)), y.data() + done);
    const std::vector<double> expected = ExpectedChange(x, kSetA, kSetB, at);
    EXPECT_LT(DSPTest::MaxDifference(y, expected), 1e-12);
    // The phases are where they should be: old alone, then the fade, then only new.
    ReferenceCascade old(kSetA);
    std::vector<double> oldOnly(x.size());
    for (size_t i = 0; i < x.size(); ++i)
        oldOnly[i] = old.Run(x[i]);
    EXPECT_LT(DSPTest::MaxDifference(y, oldOnly, 0, at + kSteps), 1e-12);
    EXPECT_GT(DSPTest::MaxDifference(y, oldOnly, at + kSteps + 100, 100), 1e-3);
}

TEST(SmoothIIRFilterTest, ASetHandedInDuringAChangeWaitsForItsEnd)
{
    SmoothIIRFilter filter(kRate, 2, kSetA.data(), 2);
    const std::vector<double> x = Signal(9000, 2);
    std::vector<double> y = x;
    filter.ProcessBlock(3000, y.data());
    filter.SetCoefficients(kSetB.data());
    filter.ProcessBlock(500, y.data() + 3000);
    // Neither this set nor the one that replaces it cuts the change short.
    filter.SetCoefficients(kSetA.data());
    filter.ProcessBlock(100, y.data() + 3500);
    filter.SetCoefficients(kSetC.data());
    for (size_t i = 3600; i < x.size(); ++i)
        y[i] = filter.ProcessSample(x[i]);

    // B takes over at 3000; C once B's change has finished, about 2 x 882 later.
    const Schedule fade = Crossfade(x.size());
    ASSERT_NEAR(double(fade.finished), 2.0 * kSteps, 1.0);
    const size_t second = 3000 + fade.finished;
    std::vector<double> expected = ExpectedChange(x, kSetA, kSetB, 3000);
    ReferenceCascade b(kSetB), c(kSetC);
    for (size_t i = 3000; i < x.size(); ++i) {
        const double yb = b.Run(x[i]);
        if (i >= second)
            expected[i] = yb + fade.weights[i - second] * (c.Run(x[i]) - yb);
    }
    EXPECT_LT(DSPTest::MaxDifference(y, expected), 1e-12);
}

// Two filters in one pass give what each gives alone, whether they can pair (steady on
// one set, filtering or passing) or not (different sets, one of them changing).
TEST(SmoothIIRFilterTest, TwoFiltersInOnePassMatchEachAlone)
{
    struct Case {
        const std::vector<double>* a;
        const std::vector<double>* b;
        const std::vector<double>* laterB; // handed to b half-way, or null
    };
    const Case cases[] = {{&kSetA, &kSetA, nullptr},
                          {nullptr, nullptr, nullptr},
                          {&kSetA, &kSetB, nullptr},
                          {&kSetA, &kSetA, &kSetC},
                          {nullptr, nullptr, &kSetB}};
    for (const Case& c : cases) {
        const auto data = [](const std::vector<double>* set) { return set ? set->data() : nullptr; };
        SmoothIIRFilter a(kRate, 2, data(c.a), 2), b(kRate, 2, data(c.b), 2);
        SmoothIIRFilter aloneA(kRate, 2, data(c.a), 2), aloneB(kRate, 2, data(c.b), 2);
        std::vector<double> x = Signal(6000, 3), y = Signal(6000, 4);
        std::vector<double> expectedX = x, expectedY = y;
        for (size_t at = 0; at < x.size(); at += 64) {
            if (at == 2944 && c.laterB) {
                b.SetCoefficients(c.laterB->data());
                aloneB.SetCoefficients(c.laterB->data());
            }
            const auto n = uint32_t(std::min<size_t>(64, x.size() - at));
            SmoothIIRFilter::ProcessBlocks(n, a, x.data() + at, b, y.data() + at);
            aloneA.ProcessBlock(n, expectedX.data() + at);
            aloneB.ProcessBlock(n, expectedY.data() + at);
        }
        EXPECT_EQ(x, expectedX);
        EXPECT_EQ(y, expectedY);
    }
}

// A block that a steady passing filter skips leaves it as running the block would: the
// next change fades from the same states, and silence is told alike. The runs end on -0,
// tiny and odd-length blocks; sets change between passing and filtering both ways.
TEST(SmoothIIRFilterTest, SkippedPassingBlocksLeaveTheStatesOfARun)
{
    const std::vector<double> identity = {1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0};
    struct Case {
        const std::vector<double>* first; // null: passing
        const std::vector<double>* later; // handed in at block 120
        bool skipsAny;
    };
    const Case cases[] = {
        {nullptr, nullptr, true}, {nullptr, &kSetB, true}, {&kSetA, &identity, true}, {&kSetA, &kSetC, false}};
    const uint32_t sizes[] = {64, 1, 7, 2, 64, 33};
    for (const Case& c : cases) {
        SmoothIIRFilter skipping(kRate, 2, c.first ? c.first->data() : nullptr, 2);
        SmoothIIRFilter running(kRate, 2, c.first ? c.first->data() : nullptr, 2);
        const std::vector<double> signal = Signal(12000, 6);
        std::vector<float> x(signal.begin(), signal.end());
        for (size_t i = 0; i < x.size(); i += 97) {
            x[i] = -0.0f;
            if (i + 1 < x.size())
                x[i + 1] = 1e-30f;
        }
        int skipped = 0;
        size_t at = 0;
        for (int block = 0; at < x.size(); ++block) {
            if (block == 120 && c.later) {
                skipping.SetCoefficients(c.later->data());
                running.SetCoefficients(c.later->data());
            }
            const auto n = uint32_t(std::min<size_t>(sizes[block % 6], x.size() - at));
            std::vector<double> ran(x.begin() + std::ptrdiff_t(at), x.begin() + std::ptrdiff_t(at + n));
            std::vector<double> got = ran;
            running.ProcessBlock(n, ran.data());
            if (skipping.PassSteadily(n, x.data() + at)) {
                ++skipped;
                ASSERT_EQ(ran, got) << "a skipped block was not passed through, block " << block;
            } else {
                skipping.ProcessBlock(n, got.data());
                ASSERT_EQ(got, ran) << block;
            }
            ASSERT_EQ(skipping.IsSilent(), running.IsSilent()) << block;
            at += n;
        }
        EXPECT_EQ(skipped > 0, c.skipsAny) << "case " << (&c - cases) << ", " << skipped << " skipped";
        // Silence of -0 after the signal: both come to rest at the same block.
        const auto step = [&](const std::vector<float>& block) {
            std::vector<double> ran(block.begin(), block.end()), got = ran;
            const auto n = uint32_t(block.size());
            running.ProcessBlock(n, ran.data());
            if (!skipping.PassSteadily(n, block.data()))
                skipping.ProcessBlock(n, got.data());
            ASSERT_EQ(got, ran);
            ASSERT_EQ(skipping.IsSilent(), running.IsSilent());
        };
        for (int block = 0; block < 50; ++block)
            step(std::vector<float>(64, -0.0f));
        EXPECT_TRUE(running.IsSilent());
        // A change after a short block fades from the same states.
        step({0.25f, -0.5f, 0.125f});
        skipping.SetCoefficients(kSetB.data());
        running.SetCoefficients(kSetB.data());
        std::vector<double> y = Signal(3 * kSteps, 7), z = y;
        EXPECT_FALSE(skipping.PassSteadily(uint32_t(y.size()), x.data()));
        skipping.ProcessBlock(uint32_t(y.size()), y.data());
        running.ProcessBlock(uint32_t(z.size()), z.data());
        EXPECT_EQ(y, z);
    }
}

TEST(SmoothIIRFilterTest, PassThroughSectionsLeaveTheSignalAlone)
{
    SmoothIIRFilter filter(kRate, 2, nullptr, 2);
    const std::vector<double> x = Signal(4000, 3);
    std::vector<double> y = x;
    filter.ProcessBlock(uint32_t(y.size()), y.data());
    EXPECT_EQ(y, x);
    const std::vector<double> identity = {1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0};
    EXPECT_EQ(filter.GetCurrentCoefficients(), identity);

    // From passing (sample by sample) to filtering: the usual change, the passing lane
    // heard first.
    SmoothIIRFilter changing(kRate, 2, nullptr, 2);
    const std::vector<double> z = Signal(8000, 5);
    std::vector<double> out = z;
    for (size_t i = 0; i < 3000; ++i)
        out[i] = changing.ProcessSample(z[i]);
    changing.SetCoefficients(kSetB.data());
    for (size_t done = 3000; done < z.size(); done += 100)
        changing.ProcessBlock(uint32_t(std::min<size_t>(100, z.size() - done)), out.data() + done);
    EXPECT_LT(DSPTest::MaxDifference(out, ExpectedChange(z, identity, kSetB, 3000)), 1e-12);
}

TEST(SmoothIIRFilterTest, SectionsAreNormalisedByTheirA0UnlessItIsZero)
{
    const std::vector<double> given = {2, 4, 6, 2, 8, 10, 1, 2, 3, 0, 4, 5};
    SmoothIIRFilter filter(kRate, 2, given.data(), 2);
    const std::vector<double> stored = {1, 2, 3, 1, 4, 5, 1, 2, 3, 0, 4, 5};
    EXPECT_EQ(filter.GetCurrentCoefficients(), stored);
}

TEST(SmoothIIRFilterTest, ResetEndsTheChangeAndStartsTheNewestSetFromSilence)
{
    SmoothIIRFilter filter(kRate, 2, kSetA.data(), 2);
    const std::vector<double> x = Signal(5000, 4);
    std::vector<double> y = x;
    filter.ProcessBlock(2000, y.data());
    filter.SetCoefficients(kSetB.data());
    filter.ProcessBlock(1000, y.data() + 2000);
    filter.Reset();
    EXPECT_EQ(filter.GetPosition(), 1.0);
    filter.ProcessBlock(2000, y.data() + 3000);
    ReferenceCascade fresh(kSetB);
    std::vector<double> expected(x.size());
    for (size_t i = 3000; i < x.size(); ++i)
        expected[i] = fresh.Run(x[i]);
    EXPECT_LT(DSPTest::MaxDifference(y, expected, 3000), 1e-12);
}

// A decay that would pass through the denormal range ends in exact zeros long before.
TEST(SmoothIIRFilterTest, DecayedStatesBecomeZero)
{
    for (uint32_t sections : {1u, 2u, 3u}) {
        SCOPED_TRACE(sections);
        std::vector<double> c;
        for (uint32_t s = 0; s < sections; ++s)
            c.insert(c.end(), {1.0, 0.0, 0.0, 1.0, -0.9, 0.0});
        SmoothIIRFilter filter(kRate, 2, c.data(), sections);
        std::vector<double> x(4096, 0.0);
        x[0] = 1.0;
        for (size_t done = 0; done < x.size(); done += 64)
            filter.ProcessBlock(64, x.data() + done);
        // 0.9^n passes 1e-100 near n = 2200 and would stay above 1e-300 until 6500.
        EXPECT_GT(std::fabs(x[1500]), 1e-80);
        EXPECT_EQ(x[4095], 0.0);
    }
}

// Silent once its tail has decayed to +0 and no change is under way or waiting; the old
// filter's states left behind by a finished change do not count, a waiting set does.
TEST(SmoothIIRFilterTest, SilentOnlyWhenSteadyWithTheNewestStatesAtZero)
{
    SmoothIIRFilter filter(kRate, 2, kSetA.data(), 2);
    std::vector<double> x = Signal(3000, 4);
    filter.ProcessBlock(uint32_t(x.size()), x.data());
    EXPECT_FALSE(filter.IsSilent()) << "a tail is ringing";
    // A change that ends while sound still plays leaves the old filter's states behind.
    filter.SetCoefficients(kSetC.data());
    x = Signal(3 * kSteps, 5);
    filter.ProcessBlock(uint32_t(x.size()), x.data());
    ASSERT_EQ(filter.GetPosition(), 1.0);
    std::vector<double> zeros(64, 0.0);
    bool silent = false;
    for (int block = 0; block < 2000 && !silent; ++block) {
        std::fill(zeros.begin(), zeros.end(), 0.0);
        filter.ProcessBlock(64, zeros.data());
        silent = filter.IsSilent();
        if (silent) {
            EXPECT_EQ(filter.GetPosition(), 1.0) << "silent during the change";
        }
    }
    EXPECT_TRUE(silent);
    filter.SetCoefficients(kSetB.data());
    EXPECT_FALSE(filter.IsSilent()) << "a set is waiting";
    std::fill(zeros.begin(), zeros.end(), 0.0);
    filter.ProcessBlock(64, zeros.data());
    EXPECT_FALSE(filter.IsSilent()) << "a change is under way";
}

TEST(SmoothIIRFilterTest, RefusesOtherOrders)
{
    EXPECT_THROW(SmoothIIRFilter(kRate, 1, nullptr, 2), std::invalid_argument);
    EXPECT_THROW(SmoothIIRFilter(kRate, 4, nullptr, 1), std::invalid_argument);
    EXPECT_EQ(SmoothIIRFilter(0.0f, 2, nullptr, 1).GetIncrement(), 1.0);
}

// Sets handed over from another thread arrive whole: every set here has sections of
// gain g and 1 / g, so any mix of whole sets passes a constant 1, a torn one does not.
TEST(SmoothIIRFilterTest, SetsFromAnotherThreadArriveWhole)
{
    auto set = [](double g) { return std::vector<double> {g, 0, 0, 1, 0, 0, 1.0 / g, 0, 0, 1, 0, 0}; };
    SmoothIIRFilter filter(kRate, 2, set(1.0).data(), 2);
    std::atomic<bool> done {false};
    std::thread writer([&] {
        for (int i = 0; i < 20000; ++i) {
            const std::vector<double> c = set(i % 2 == 0 ? 8.0 : 0.125);
            filter.SetCoefficients(c.data());
        }
        done = true;
    });
    double worst = 0.0;
    std::vector<double> block(64);
    // Bounded by the writer's end, not by a count of blocks.
    while (!done.load()) {
        std::fill(block.begin(), block.end(), 1.0);
        filter.ProcessBlock(uint32_t(block.size()), block.data());
        for (double v : block)
            worst = std::max(worst, std::fabs(v - 1.0));
    }
    writer.join();
    EXPECT_LT(worst, 1e-12);
}

TEST(SmoothIIRFilterTest, ProcessingAndSettingOnTheAudioThreadAllocateNothing)
{
    SmoothIIRFilter filter(kRate, 2, kSetA.data(), 2);
    std::vector<double> x = Signal(2048, 5);
    filter.ProcessBlock(64, x.data());
    {
        RealTimeProbe::Scope scope;
        filter.ProcessBlock(512, x.data());
        filter.SetCoefficients(kSetB.data());
        filter.ProcessBlock(1024, x.data() + 512);
        x[0] = filter.ProcessSample(x[0]);
        filter.Reset();
        filter.ProcessBlock(512, x.data() + 1536);
    }
    EXPECT_EQ(RealTimeProbe::gAllocations, 0);
    EXPECT_EQ(RealTimeProbe::gBlockingLocks, 0);
}

} // namespace
