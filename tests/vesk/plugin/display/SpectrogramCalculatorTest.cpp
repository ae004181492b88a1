/*
 * Runs the spectrogram calculator over samples in memory and compares its cache of byte indices
 * and its picture with results worked out here or drawn by a second calculator. Rig holds the
 * samples, source, calculator, picture and view; its Run asks UpdateScales what is needed, merges
 * that with what is pending and calls Calculate, while Apply passes on a settings record and
 * queues the work it asks for. Run clears the ranges only after a result of 0, so a stopped or
 * failed run can be repeated. Two subclasses hook the analysis to count frames or to stop it
 * midway.
 */
#include "vesk/display/SpectrogramCalculator.h"

#include "vesk/display/AudioDisplayMemorySource.h"
#include "vesk/display/AudioUpdater.h"
#include "vesk/display/FreqScale.h"

#include "platform/fft/DoubleFft.h"

#include "support/PngFixture.h"
#include "support/ReplacedAllocator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <numbers>
#include <random>

// Blocks at or above this size fail, so a test can make the cache's allocation fail.
static std::atomic<std::size_t> failFrom {std::numeric_limits<std::size_t>::max()};

// Throws std::bad_alloc for a block of failFrom bytes or more and otherwise passes the request on.
// With failFrom at its initial maximum, ordinary requests go through, so the other tests are
// unaffected.
void* ReplacedAllocator::Allocate(std::size_t size, std::size_t alignment)
{
    if (size >= failFrom.load(std::memory_order_relaxed))
        throw std::bad_alloc();
    return SystemBlock(size, alignment);
}

void ReplacedAllocator::Free(void* block) noexcept
{
    std::free(block);
}

namespace {

using UI::SpectrogramCalculator;
using UI::SpectrogramSettings;
using SampleRange = value_range<unsigned long long>;

constexpr float kRate = 44100.0f;

// Switches the automatic resolution off, so that a run uses these indices as they are. The size
// index counts doublings from 32 points and the overlap index halvings of the hop: 3 and 2 give
// 256 points and a hop of 64 in the regular analysis.
SpectrogramSettings Manual(int sizeIndex, int overlapIndex, int window)
{
    SpectrogramSettings s;
    s.autoResolution = 0;
    s.fftSizeIndex = sizeIndex;
    s.overlapIndex = overlapIndex;
    s.windowIndex = window;
    return s;
}

// ApplySettings takes a record as its raw bytes and turns down a block of another length, so the
// size must be exactly that of the structure.
std::vector<uint8_t> Bytes(const SpectrogramSettings& s)
{
    std::vector<uint8_t> b(sizeof s);
    std::memcpy(b.data(), &s, sizeof s);
    return b;
}

std::vector<float> Sine(size_t length, double frequency, double amplitude = 1.0)
{
    std::vector<float> x(length);
    for (size_t i = 0; i < length; ++i)
        x[i] = float(amplitude * std::sin(2 * std::numbers::pi * frequency * double(i) / kRate + 0.25));
    return x;
}

// A calculator over channels in memory, run the way the updater runs a job.
class Rig {
public:
    // Needs at least one channel with at least one sample, and channels as long as the first,
    // whose length is passed for all of them. The samples stay in the rig, so the pointers given
    // to the source remain good while it lives.
    Rig(std::vector<std::vector<float>> samples, const SpectrogramSettings& settings, bool singleLane = false,
        int width = 200, int height = 120, float rate = kRate)
        : channels(std::move(samples))
    {
        for (auto& c : channels)
            pointers.push_back(c.data());
        source = std::make_shared<UI::AudioDisplayMemorySource>("test", rate, unsigned(channels.size()),
                                                                uint32_t(channels[0].size()), pointers.data(), 0, 0);
        calculator = std::make_shared<SpectrogramCalculator>(source, settings, singleLane);
        // The odd fill colour marks pixels that have not been drawn; tests look for it to tell a
        // painted pixel from an untouched one.
        picture = UI::DIBits::Create(width, height, 0x12345678u, true);
        snapshot.lanes = int(channels.size());
        snapshot.length = channels[0].size();
        snapshot.visible = {0, channels[0].size() - 1};
        snapshot.freqType = UI::FreqScale::kLinear;
        snapshot.freqLimits = {0.0f, rate / 2};
        snapshot.freqVisible = {0.0f, rate / 2};
    }

    // Returns what Calculate does: 0 for a finished run, 1 for one that was stopped or whose
    // analysis exceeds its budget, 2 for a failed allocation. UpdateScales comes first, since it
    // may shift the picture and reports which samples are then left to draw.
    int Run()
    {
        SampleRange data, draw;
        calculator->UpdateScales(snapshot, &data, &draw, picture);
        SampleRange oldData, oldDraw;
        calculator->GetRanges(&oldData, &oldDraw);
        // Work left over from Apply or from an unfinished run is still pending here; setting only
        // the new ranges would lose it.
        calculator->SetRanges(RangeUnion(oldData, data), RangeUnion(oldDraw, draw));
        const int status = calculator->Calculate(picture);
        // A finished run leaves nothing pending, and {1, 0}, with first above last, is the empty
        // range.
        if (status == 0)
            calculator->SetRanges({1, 0}, {1, 0});
        return status;
    }
    // Leaves the two answers with the caller and queues the matching work: a recompute covers the
    // whole source and also redraws the view, a redraw covers the view alone. The ranges replace
    // those still pending.
    void Apply(const SpectrogramSettings& s, bool* recompute, bool* redraw)
    {
        calculator->ApplySettings(Bytes(s), recompute, redraw);
        SampleRange data {1, 0}, draw {1, 0};
        if (*recompute)
            data = {0, snapshot.length - 1};
        if (*recompute || *redraw)
            draw = snapshot.visible;
        calculator->SetRanges(data, draw);
    }

    bool AllPixels(uint32_t value) const
    {
        for (int y = 0; y < picture->Height(); ++y)
            for (int x = 0; x < picture->Width(); ++x)
                if (picture->At(x, y) != value)
                    return false;
        return true;
    }

    // Does nothing unless VESK_TEST_TMP is set, so an ordinary run writes no files. The alpha bits
    // are forced on because a picture may hold pixels without them, such as the 0 painted for an
    // analysis that is too large.
    void SavePng(const std::string& name) const
    {
        const char* tmp = std::getenv("VESK_TEST_TMP");
        if (!tmp)
            return;
        std::vector<uint32_t> pixels;
        for (int y = 0; y < picture->Height(); ++y)
            for (int x = 0; x < picture->Width(); ++x)
                pixels.push_back(picture->At(x, y) | 0xFF000000u);
        const auto bytes = PngFixture::Write(PngFixture::Rgba(picture->Width(), picture->Height(), pixels));
        std::ofstream(std::filesystem::path(tmp) / (name + ".png"), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    std::vector<std::vector<float>> channels;
    std::vector<const float*> pointers;
    std::shared_ptr<UI::AudioDisplayMemorySource> source;
    std::shared_ptr<SpectrogramCalculator> calculator;
    std::shared_ptr<UI::DIBits> picture;
    UI::AudioScaleInfo snapshot;
};

TEST(SpectrogramCalculatorTest, AnalysisParametersFollowTheRecord)
{
    // The plain size is 32 << index. Algorithms 1 and 2 start from four times that and halve it
    // three times, and their hop comes from the shortest window: size index 6 gives 8192 down to
    // 1024, and overlap 2 a hop of 1024 >> 2 = 256. Padding lengthens only the transform, as 65536
    // << 3 = 524288 shows.
    const struct {
        int algorithm, size, padding, overlap;
        int analysis, fft, hop;
    } cases[] = {
        {0, 6, 0, 2, 2048, 2048, 512},   // the defaults
        {1, 6, 0, 2, 8192, 8192, 256},   // four resolutions of 8192 .. 1024
        {2, 6, 1, 0, 8192, 16384, 1024}, // padded, no overlap
        {0, 0, 0, 7, 32, 32, 1},         // the hop never goes below 1
        {0, 11, 3, 0, 65536, 524288, 65536},
    };
    for (const auto& c : cases) {
        SpectrogramSettings s = Manual(c.size, c.overlap, 3);
        s.algorithm = c.algorithm;
        s.paddingIndex = c.padding;
        // An analysis over its budget has no windows, so the budget is raised to let the largest
        // case be inspected too.
        s.memoryBudget = 1000.0f;
        Rig rig({std::vector<float>(44100)}, s);
        const auto& calc = *rig.calculator;
        EXPECT_EQ(calc.GetAnalysisLength(), c.analysis) << c.algorithm << " " << c.size;
        EXPECT_EQ(calc.GetFftSize(), c.fft);
        EXPECT_EQ(calc.GetBinCount(), c.fft / 2 + 1);
        EXPECT_EQ(calc.GetHop(), c.hop);
        // Four windows are kept whatever the algorithm, from four times the plain size downwards.
        // For size index 6, e is 11 and they hold 8192, 4096, 2048 and 1024 samples.
        const int e = 5 + c.size;
        ASSERT_EQ(calc.GetWindows().size(), 4u);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(calc.GetWindows()[size_t(k)].size(), size_t((1 << (e + 2)) >> k));
    }
    Rig rig({std::vector<float>(44100)}, Manual(6, 2, 3));
    // At a hop of 512, 44100 samples reach 86.1 columns. The last of the 88 columns is centred on
    // 87 * 512 = 44544, past the final sample; the comparisons in other tests leave this last
    // column out.
    EXPECT_EQ(rig.calculator->TotalColumns(), 88);
}

// The regular cache against a double STFT and the quantisation written out here,
// every bin of every column, for both lanes and for the single-lane merge.
TEST(SpectrogramCalculatorTest, RegularCacheMatchesADirectStft)
{
    const int N = 256, hop = 64;
    std::mt19937 rng(5);
    std::normal_distribution<float> noise(0.0f, 0.05f);
    std::vector<float> left = Sine(5000, 3000.0, 0.5), right = Sine(5000, 9000.0, 0.25);
    for (size_t i = 0; i < left.size(); ++i) {
        left[i] += noise(rng);
        right[i] += noise(rng);
    }
    std::vector<double> hann(N);
    double squares = 0.0;
    // The window is symmetric, with N - 1 in the divisor, and is then scaled so that its squares
    // sum to N. Without that scaling the levels would be about 4.3 dB lower, or 9 index steps.
    for (int i = 0; i < N; ++i) {
        hann[size_t(i)] = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / (N - 1));
        squares += hann[size_t(i)] * hann[size_t(i)];
    }
    for (double& w : hann)
        w *= std::sqrt(N / squares);
    // Frames are centred on column * hop, so column 0 starts at sample -128 and its missing half
    // is zero. The 2 / N factor puts a full-scale sine near 0 dB, and -120 to 0 dB maps onto 0 to
    // 254, so -60 dB becomes 127.
    auto expected = [&](const std::vector<float>& x, int64_t column, int bin) {
        std::vector<double> frame(N, 0.0);
        for (int i = 0; i < N; ++i) {
            const int64_t at = column * hop - N / 2 + i;
            if (at >= 0 && at < int64_t(x.size()))
                frame[size_t(i)] = x[size_t(at)] * hann[size_t(i)];
        }
        const auto bins = Platform::FFT::RealForwardDouble(frame);
        const double p = std::norm(bins[size_t(bin)]);
        const double dB = 10 * std::log10(p) + 20 * std::log10(2.0 / N);
        return int(std::lround(std::clamp(254.0 * (dB + 120.0) / 120.0, 0.0, 254.0)));
    };
    for (bool single : {false, true}) {
        Rig rig({left, right}, Manual(3, 2, 3), single);
        ASSERT_EQ(rig.Run(), 0);
        const auto& calc = *rig.calculator;
        ASSERT_EQ(calc.GetHop(), hop);
        const int64_t T = calc.TotalColumns();
        ASSERT_FALSE(calc.GetValidColumns().IsEmpty());
        EXPECT_EQ(calc.GetValidColumns().first, 0);
        EXPECT_GE(calc.GetValidColumns().last, T - 2);
        int worst = 0;
        for (int64_t column = 0; column < T - 1; ++column)
            for (int bin = 0; bin < calc.GetBinCount(); ++bin) {
                const int l = expected(left, column, bin), r = expected(right, column, bin);
                if (single) {
                    worst = std::max(worst, std::abs(calc.CacheColumn(0, column)[bin] - std::max(l, r)));
                } else {
                    worst = std::max(worst, std::abs(calc.CacheColumn(0, column)[bin] - l));
                    worst = std::max(worst, std::abs(calc.CacheColumn(1, column)[bin] - r));
                }
            }
        // Rounding at a half may go either way.
        EXPECT_LE(worst, 1) << (single ? "single lane" : "two lanes");
        rig.SavePng(single ? "spectrogram-regular-single" : "spectrogram-regular");
    }
}

// Multi-resolution: each band from its own resolution, linear blends across the
// crossovers, and the crossover's upper bin from the band above; checked against
// the four resolutions' powers computed here.
TEST(SpectrogramCalculatorTest, MultiResolutionBandsAndBlendsFollowTheResolutions)
{
    // A plain size of 128 with algorithm 1 gives windows of 512, 256, 128 and 64 samples and a hop
    // of 64 >> 1 = 32, so column 20 is centred on sample 640.
    SpectrogramSettings s = Manual(2, 1, 3);
    s.algorithm = 1;
    std::mt19937 rng(9);
    std::normal_distribution<float> noise(0.0f, 0.2f);
    std::vector<float> x(6000);
    for (float& v : x)
        v = noise(rng);
    Rig rig({x}, s);
    ASSERT_EQ(rig.Run(), 0);
    const auto& calc = *rig.calculator;
    const int N0 = calc.GetAnalysisLength(), fft = calc.GetFftSize(), bins = calc.GetBinCount();
    ASSERT_EQ(N0, 512);
    const int64_t column = 20;
    // Unrounded index of resolution r at every bin.
    auto levels = [&](int r) {
        const int n = N0 >> r;
        std::vector<double> w(static_cast<size_t>(n));
        double squares = 0.0;
        for (int i = 0; i < n; ++i) {
            w[size_t(i)] = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / (n - 1));
            squares += w[size_t(i)] * w[size_t(i)];
        }
        std::vector<double> frame(static_cast<size_t>(fft), 0.0);
        for (int i = 0; i < n; ++i) {
            // Shorter windows share the centre of the longest: at n = 64 the offset is 224, so the
            // frame starts at 384 + 224 = 608 and is centred on 640. Placing it at the front of
            // the zero-padded buffer shifts only the phase, which the power ignores.
            const int64_t at = column * calc.GetHop() - N0 / 2 + (N0 - n) / 2 + i;
            frame[size_t(i)] = (at >= 0 ? x[size_t(at)] : 0.0) * w[size_t(i)] * std::sqrt(n / squares);
        }
        const auto spectrum = Platform::FFT::RealForwardDouble(frame);
        std::vector<double> level(static_cast<size_t>(bins));
        for (int j = 0; j < bins; ++j) {
            const double dB = 10 * std::log10(std::norm(spectrum[size_t(j)])) + 20 * std::log10(2.0 / n);
            level[size_t(j)] = std::clamp(254.0 * (dB + 120.0) / 120.0, 0.0, 254.0);
        }
        return level;
    };
    const std::vector<double> level[4] = {levels(0), levels(1), levels(2), levels(3)};
    // With 512 points the crossovers fall on bins 5 and 9, 19 and 37, 74 and 149.
    auto bin = [&](double f) { return std::min(int(std::rint(fft * f / kRate)), bins - 1); };
    const double crossovers[3][2] = {{400, 800}, {1600, 3200}, {6400, 12800}};
    std::vector<double> expected(static_cast<size_t>(bins));
    for (int r = 0; r < 4; ++r) {
        const int start = r == 0 ? 0 : bin(crossovers[r - 1][1]);
        const int own = r == 3 ? bins - 1 : bin(crossovers[r][0]);
        for (int j = start; j <= own; ++j)
            expected[size_t(j)] = level[r][size_t(j)];
        // Between its own last bin and the next band's first, the lower resolution gives way step
        // by step. For bins 5 and 9, d is 4 and bins 6, 7 and 8 take 0.125, 0.375 and 0.625 of the
        // upper resolution.
        if (r < 3) {
            const int upper = bin(crossovers[r][1]), d = upper - own;
            for (int k = 1; k < d; ++k)
                expected[size_t(own + k)] = level[r][size_t(own + k)] +
                                            (k - 0.5) / d * (level[r + 1][size_t(own + k)] - level[r][size_t(own + k)]);
        }
    }
    const uint8_t* cells = calc.CacheColumn(0, column);
    ASSERT_NE(cells, nullptr);
    for (int j = 0; j < bins; ++j)
        EXPECT_NEAR(cells[j], expected[size_t(j)], 0.5 + 1e-6) << "bin " << j;
    // The upper bin of every crossover is the band above's.
    for (const auto& c : crossovers)
        EXPECT_NEAR(cells[bin(c[1])], level[&c - crossovers + 1][size_t(bin(c[1]))], 0.5 + 1e-6);
}

// A whole spectrum quantised at once gives each bin's own index, over a sweep
// of powers dense enough to cross every rounding edge, the tiny-power cut-off,
// zero, infinities and NaN, for ranges narrow, wide and empty.
TEST(SpectrogramCalculatorTest, ASpectrumQuantisedAtOnceGivesEachBinsOwnIndex)
{
    std::vector<double> spectrum;
    for (double e = -25.0; e < 160.0; e += 0.0137)
        spectrum.insert(spectrum.end(), {std::pow(10.0, e / 10.0), std::pow(10.0, e / 13.0) * 0.3});
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    for (double v : {0.0, -0.0, 1e-18, std::sqrt(1e-36), std::nextafter(std::sqrt(1e-36), 0.0), 1e-19, 1e200, inf, -inf,
                     nan, -3.0})
        spectrum.insert(spectrum.end(), {v, 0.0});
    // Both sides of the cut-off, as finely as single precision tells them apart.
    for (int k = -60; k <= 60; ++k)
        spectrum.insert(spectrum.end(), {1e-18 * (1.0 + k * 1e-8), 0.0});
    std::mt19937 rng(3);
    std::normal_distribution<double> normal(0.0, 40.0);
    for (int i = 0; i < 4000; ++i)
        spectrum.push_back(normal(rng));
    const int bins = int(spectrum.size() / 2);
    // In the range from -400 dB the cut-off power of 1e-36, or -360 dB, lies at 254 * 40 / 400 =
    // 25.4, so a bin treated differently there would show. The range from -30 to -30 has no width
    // and makes the factor below infinite.
    const struct {
        double low, high, normalisation;
    } ranges[] = {{-120.0, 0.0, -54.2},
                  {-60.0, -10.0, 0.0},
                  {-200.0, 50.0, 12.0},
                  {-30.0, -30.0, 0.0},
                  {-400.0, 0.0, 0.0}}; // the last one low enough to show the tiny powers
    std::vector<double> logs(static_cast<size_t>(bins));
    std::vector<uint8_t> out(static_cast<size_t>(bins));
    for (const auto& r : ranges) {
        const double s = 254.0 / (r.high - r.low);
        // 10 / ln 10 turns a natural logarithm of power into decibels, so an index is ln(power) *
        // scale + offset. For the first range s is 2.117 and a power of 1 gives 2.117 * 65.8 =
        // 139.3.
        const double scale = s * (10.0 / std::numbers::ln10), offset = s * (r.normalisation - r.low);
        SpectrogramCalculator::QuantiseSpectrum(spectrum.data(), bins, scale, offset, logs.data(), out.data());
        int mismatches = 0;
        for (int j = 0; j < bins; ++j) {
            const double power = spectrum[size_t(2 * j)] * spectrum[size_t(2 * j)] +
                                 spectrum[size_t(2 * j + 1)] * spectrum[size_t(2 * j + 1)];
            mismatches += out[size_t(j)] != SpectrogramCalculator::QuantiseScaled(power, scale, offset);
        }
        EXPECT_EQ(mismatches, 0) << r.low << " .. " << r.high;
    }
}

TEST(SpectrogramCalculatorTest, AFullScaleOnBinSineReachesTheTop)
{
    // Window 3 reaches only 250 because it is scaled by its energy: a pure tone then peaks at
    // sqrt(2 / 3) = 0.816 of full scale, or -1.76 dB, and 254 * 118.24 / 120 = 250.3. Window 0
    // loses nothing and gives 254.
    const struct {
        int window;
        int index;
    } cases[] = {{0, 254}, {3, 250}};
    // Bin 40 of 1024 points.
    const double frequency = 40.0 * kRate / 1024.0;
    for (const auto& c : cases) {
        Rig rig({Sine(20000, frequency)}, Manual(5, 2, c.window));
        ASSERT_EQ(rig.Run(), 0);
        EXPECT_EQ(rig.calculator->CacheColumn(0, 10)[40], c.index) << c.window;
    }
}

TEST(SpectrogramCalculatorTest, SilenceIsIndexZeroEverywhere)
{
    for (int algorithm : {0, 1, 2}) {
        for (uint8_t reassign : {0, 1}) {
            SpectrogramSettings s = Manual(2, 1, 3);
            s.algorithm = algorithm;
            s.reassign = reassign;
            Rig rig({std::vector<float>(3000)}, s);
            ASSERT_EQ(rig.Run(), 0);
            const auto& calc = *rig.calculator;
            for (int64_t column = 0; column < calc.TotalColumns() - 1; ++column)
                for (int bin = 0; bin < calc.GetBinCount(); ++bin)
                    ASSERT_EQ(calc.CacheColumn(0, column)[bin], 0) << algorithm << int(reassign) << column;
        }
    }
}

// A sine in the middle of every algorithm's picture lands on its own bin, and
// non-finite samples neither crash the analysis nor spread beyond their frames.
TEST(SpectrogramCalculatorTest, EveryAlgorithmFindsASineAndSurvivesNonFiniteSamples)
{
    const double frequency = 2000.0;
    for (int algorithm : {0, 1, 2}) {
        for (uint8_t reassign : {0, 1}) {
            SpectrogramSettings s = Manual(4, 2, 3);
            s.algorithm = algorithm;
            s.reassign = reassign;
            std::vector<float> x = Sine(30000, frequency, 0.5);
            x[25000] = std::numeric_limits<float>::quiet_NaN();
            x[26000] = std::numeric_limits<float>::infinity();
            x[27000] = 1e-40f;
            Rig rig({x}, s);
            ASSERT_EQ(rig.Run(), 0) << algorithm << int(reassign);
            const auto& calc = *rig.calculator;
            // The bin follows the transform size, so it differs by algorithm: 2000 Hz is bin 23 of
            // 512 points but bin 93 of 2048.
            const int bin = int(std::lround(frequency * calc.GetFftSize() / kRate));
            const int64_t column = 10000 / calc.GetHop();
            const uint8_t* cells = calc.CacheColumn(0, column);
            ASSERT_NE(cells, nullptr);
            const int peak = int(std::max_element(cells, cells + calc.GetBinCount()) - cells);
            EXPECT_LE(std::abs(peak - bin), 1) << algorithm << int(reassign);
            EXPECT_GT(cells[peak], 200);
            // Far from the bad samples the columns are as before.
            EXPECT_LT(calc.CacheColumn(0, 20000 / calc.GetHop())[calc.GetBinCount() - 1], 100);
            rig.SavePng("spectrogram-algorithm" + std::to_string(algorithm) + (reassign ? "-reassigned" : ""));
        }
    }
}

TEST(SpectrogramCalculatorTest, AnAnalysisBeyondTheBudgetStaysBlack)
{
    // 65536 points padded by 7 more doublings make a transform of 8388608 points. Such an analysis
    // is not set up: it has no windows, Run returns 1 and the picture is painted 0.
    SpectrogramSettings s = Manual(11, 2, 3);
    s.paddingIndex = 7;
    s.reassign = 1;
    Rig rig({Sine(5000, 1000.0)}, s);
    EXPECT_TRUE(rig.calculator->IsTooLarge());
    EXPECT_TRUE(rig.calculator->GetWindows().empty());
    EXPECT_EQ(rig.Run(), 1);
    EXPECT_TRUE(rig.AllPixels(0));
    // A record that fits brings the analysis back.
    bool recompute = false, redraw = false;
    rig.Apply(Manual(6, 2, 3), &recompute, &redraw);
    EXPECT_FALSE(rig.calculator->IsTooLarge());
    EXPECT_EQ(rig.Run(), 0);
    EXPECT_FALSE(rig.AllPixels(0));
}

// Reassignment keeps 2 x delay + 1 columns per channel and resolution: at 128x
// overlap those are what the budget must hold.
TEST(SpectrogramCalculatorTest, TheBudgetCountsTheReassignmentHistory)
{
    // The hop is 256 >> 7 = 2, so one longest window of 2048 samples spans 1024 columns, and the
    // padded transform of 262144 points has 131073 bins in each.
    SpectrogramSettings s = Manual(4, 7, 3);
    s.algorithm = 1;
    s.paddingIndex = 7;
    s.reassign = 1;
    Rig rig({Sine(4000, 1000.0)}, s);
    EXPECT_TRUE(rig.calculator->IsTooLarge());
    EXPECT_EQ(rig.Run(), 1);
    EXPECT_TRUE(rig.AllPixels(0));
}

// An analysis a failed check left unconfigured is configured once a later
// change makes it fit, whatever that change is.
TEST(SpectrogramCalculatorTest, ARecordThatFitsAgainRunsWithItsOwnSetUps)
{
    const struct {
        const char* name;
        SpectrogramSettings first, tooLarge;
    } cases[] = {
        {"too large from the start", Manual(5, 2, 3), Manual(5, 2, 3)},
        {"too large after a size change", Manual(3, 2, 3), Manual(7, 1, 0)},
    };
    // The cases are copied, since each one is changed before use. In the second, the size and the
    // window change while the budget is too small, and the later record differs only in its
    // budget; the set-ups owed from before must still be made.
    for (auto c : cases) {
        c.tooLarge.memoryBudget = 0.001f;
        if (std::string(c.name) == "too large from the start")
            c.first = c.tooLarge;
        Rig rig({Sine(20000, 1000.0)}, c.first);
        ASSERT_EQ(rig.Run() == 0, !rig.calculator->IsTooLarge()) << c.name;
        bool recompute = false, redraw = false;
        rig.Apply(c.tooLarge, &recompute, &redraw);
        EXPECT_TRUE(rig.calculator->IsTooLarge()) << c.name;
        SpectrogramSettings fits = c.tooLarge;
        fits.memoryBudget = 100.0f;
        rig.Apply(fits, &recompute, &redraw);
        ASSERT_FALSE(rig.calculator->IsTooLarge()) << c.name;
        // The third window is the one of the plain size, so its length shows that the set-ups
        // match the new record and not the one before.
        EXPECT_EQ(rig.calculator->GetWindows()[2].size(), size_t(rig.calculator->GetAnalysisLength())) << c.name;
        EXPECT_EQ(rig.Run(), 0) << c.name;
        EXPECT_FALSE(rig.AllPixels(0)) << c.name;
    }
}

TEST(SpectrogramCalculatorTest, SettingsChangesAskForWhatTheyNeed)
{
    // A change of colour map, draw mode or interpolation only reads the cached indices again. A
    // new decibel range needs the analysis too, because the cache holds indices already scaled to
    // the old range and not levels.
    const struct {
        const char* name;
        void (*change)(SpectrogramSettings&);
        bool recompute, redraw, keepsCache;
    } cases[] = {
        {"colour map", [](SpectrogramSettings& s) { s.colourMap = 4; }, false, true, true},
        {"draw mode", [](SpectrogramSettings& s) { s.drawMode = 0; }, false, true, true},
        {"interpolation", [](SpectrogramSettings& s) { s.interpolate = 0; }, false, true, true},
        {"colour range", [](SpectrogramSettings& s) { s.dbLow = -90.0f; }, true, true, false},
        {"window", [](SpectrogramSettings& s) { s.windowIndex = 0; }, true, true, false},
        {"size", [](SpectrogramSettings& s) { s.fftSizeIndex = 4; }, true, true, false},
        {"budget", [](SpectrogramSettings& s) { s.memoryBudget = 50.0f; }, true, false, false},
        {"reassignment", [](SpectrogramSettings& s) { s.reassign = 1; }, true, false, false},
    };
    for (const auto& c : cases) {
        const SpectrogramSettings before = Manual(3, 2, 3);
        Rig rig({Sine(6000, 1500.0)}, before);
        ASSERT_EQ(rig.Run(), 0);
        const auto valid = rig.calculator->GetValidColumns();
        ASSERT_FALSE(valid.IsEmpty());
        const unsigned runs = rig.calculator->GetRunCount();
        SpectrogramSettings after = before;
        c.change(after);
        // Both start true, so ApplySettings has to clear the one that a change does not need.
        bool recompute = true, redraw = true;
        rig.Apply(after, &recompute, &redraw);
        EXPECT_EQ(recompute, c.recompute) << c.name;
        EXPECT_EQ(redraw, c.redraw) << c.name;
        EXPECT_EQ(rig.calculator->GetValidColumns() == valid, c.keepsCache) << c.name;
        EXPECT_EQ(rig.calculator->GetApplied(), after.Checked()) << c.name;
        // A redraw from the cache reads nothing.
        rig.source->SetPosition(12345);
        EXPECT_EQ(rig.Run(), 0) << c.name;
        // A source that has been read no longer stands at 12345, so its position tells whether the
        // run went back to the samples.
        EXPECT_EQ(rig.source->GetPosition() == 12345, c.keepsCache) << c.name;
        EXPECT_EQ(rig.calculator->GetRunCount(), runs + 1);
    }
}

TEST(SpectrogramCalculatorTest, AutomaticResolutionLeavesASizeChangeToTheRun)
{
    // Default settings leave the automatic resolution on. The sizes then depend on the view, which
    // is given to the run, so a new record asks for work but the applied one stays at the last
    // run's choice until then.
    SpectrogramSettings s;
    Rig rig({Sine(44100, 1500.0)}, s);
    ASSERT_EQ(rig.Run(), 0);
    const SpectrogramSettings chosen = rig.calculator->GetApplied();
    EXPECT_GE(chosen.fftSizeIndex, 0);
    EXPECT_LE(chosen.fftSizeIndex, 11);
    EXPECT_LE(chosen.paddingIndex, std::min(s.paddingIndex + 2, 7));
    EXPECT_LE(chosen.overlapIndex, std::min(s.overlapIndex + 2, 7));
    SpectrogramSettings bigger = s;
    bigger.fftSizeIndex = 9;
    bool recompute = false, redraw = false;
    rig.Apply(bigger, &recompute, &redraw);
    EXPECT_TRUE(recompute);
    EXPECT_TRUE(redraw);
    EXPECT_EQ(rig.calculator->GetApplied(), chosen);
}

// A 1 Hz view on a picture three columns wide asks for a size beyond the table: the size stops
// at the largest, while the halving and doubling go on and set padding and overlap from there.
TEST(SpectrogramCalculatorTest, AutomaticResolutionBeyondTheLargestSizeKeepsScaling)
{
    SpectrogramSettings s;
    s.fftSizeIndex = 10;
    s.paddingIndex = 0;
    s.overlapIndex = 2;
    Rig rig({Sine(44100, 1000.5)}, s, false, 3, 120);
    rig.snapshot.freqVisible = {1000.0f, 1001.0f};
    ASSERT_EQ(rig.Run(), 0);
    const SpectrogramSettings chosen = rig.calculator->GetApplied();
    // One doubling takes the size from index 10 to 11; padding and overlap each rise by 2, the
    // most the test above allows.
    EXPECT_EQ(chosen.fftSizeIndex, 11);
    EXPECT_EQ(chosen.paddingIndex, 2);
    EXPECT_EQ(chosen.overlapIndex, 4);
}

TEST(SpectrogramCalculatorTest, StoredRecordsAreCheckedBeforeUse)
{
    SpectrogramSettings wild;
    wild.fftSizeIndex = 40;
    wild.paddingIndex = -3;
    wild.overlapIndex = 9;
    wild.windowIndex = 12;
    wild.colourMap = -1;
    wild.memoryBudget = std::numeric_limits<float>::quiet_NaN();
    wild.lengthLimit = -5.0f;
    // Indices are clamped to the nearest valid one, but the two float fields are replaced: a NaN
    // budget becomes 100 and a negative length limit 90.
    const SpectrogramSettings c = wild.Checked();
    EXPECT_EQ(c.fftSizeIndex, 11);
    EXPECT_EQ(c.paddingIndex, 0);
    EXPECT_EQ(c.overlapIndex, 7);
    EXPECT_EQ(c.windowIndex, 11);
    EXPECT_EQ(c.colourMap, 0);
    EXPECT_EQ(c.memoryBudget, 100.0f);
    EXPECT_EQ(c.lengthLimit, 90.0f);

    Rig rig({Sine(5000, 1000.0)}, Manual(3, 2, 3));
    wild.autoResolution = 0;
    bool recompute = false, redraw = false;
    rig.Apply(wild, &recompute, &redraw);
    EXPECT_EQ(rig.calculator->GetApplied(), wild.Checked());
    // A block of another size is not a record.
    const SpectrogramSettings before = rig.calculator->GetApplied();
    std::vector<uint8_t> shorter = Bytes(Manual(2, 1, 0));
    shorter.pop_back();
    rig.calculator->ApplySettings(shorter, &recompute, &redraw);
    EXPECT_FALSE(recompute);
    EXPECT_FALSE(redraw);
    EXPECT_EQ(rig.calculator->GetApplied(), before);
}

TEST(SpectrogramCalculatorTest, ASourceWithoutARateDrawsNothing)
{
    for (float rate : {0.0f, -44100.0f, std::numeric_limits<float>::quiet_NaN()}) {
        Rig rig({Sine(5000, 1000.0)}, Manual(3, 2, 3), false, 50, 40, rate);
        // Half of such a rate is no usable frequency limit, so the rig's own limits are replaced
        // by ordinary ones and only the rate stays bad.
        rig.snapshot.freqLimits = {0.0f, 22050.0f};
        rig.snapshot.freqVisible = {0.0f, 22050.0f};
        rig.Run();
        EXPECT_TRUE(rig.AllPixels(0)) << rate;
    }
}

TEST(SpectrogramCalculatorTest, AFailedCacheAllocationFailsTheRunAndKeepsItsWork)
{
    // The cache is the run's only block of this size or more: the picture, and the run's copy
    // of it, are smaller.
    Rig rig({Sine(20000, 1000.0)}, Manual(3, 2, 3), false, 100, 60);
    // The cache has one byte for each bin of TotalColumns() + 32 columns. That is about 345
    // columns of 129 bins, over 44000 bytes, against 100 * 60 * 4 = 24000 for the picture.
    const int64_t capacity = rig.calculator->TotalColumns() + 32;
    failFrom = size_t(capacity) * size_t(rig.calculator->GetBinCount());
    const int failed = rig.Run();
    // Lifted before the expectations, because a failing one allocates for its message.
    failFrom = std::numeric_limits<std::size_t>::max();
    EXPECT_EQ(failed, 2);
    EXPECT_TRUE(rig.calculator->TakeAllocationFailure());
    EXPECT_FALSE(rig.calculator->TakeAllocationFailure());
    EXPECT_TRUE(rig.calculator->GetValidColumns().IsEmpty());
    SampleRange data, draw;
    rig.calculator->GetRanges(&data, &draw);
    EXPECT_EQ(data, SampleRange(0, 19999));
    EXPECT_EQ(draw, SampleRange(0, 19999));
    // Tried again, the same ranges compute.
    EXPECT_EQ(rig.Run(), 0);
    EXPECT_FALSE(rig.calculator->GetValidColumns().IsEmpty());
    EXPECT_FALSE(rig.calculator->TakeAllocationFailure());
}

// Past the end of the source, an interpolated picture shows the colour of
// silence; a silent source is that colour everywhere.
TEST(SpectrogramCalculatorTest, InterpolatedPicturesEndInSilenceAfterTheSource)
{
    Rig silent({std::vector<float>(8000)}, Manual(3, 2, 3), false, 100, 60);
    ASSERT_EQ(silent.Run(), 0);
    const uint32_t silence = silent.picture->At(50, 30);
    EXPECT_NE(silence, 0x12345678u);
    EXPECT_TRUE(silent.AllPixels(silence));

    Rig rig({Sine(8000, 3000.0)}, Manual(3, 2, 3), false, 100, 60);
    // The view is twice the source, 160 samples to a column, so the sound ends at column 50. From
    // column 60, sample 9600, no frame of 256 samples reaches back to it.
    rig.snapshot.length = 16000;
    rig.snapshot.visible = {0, 15999};
    ASSERT_EQ(rig.Run(), 0);
    for (int x = 60; x < 100; ++x)
        for (int y = 0; y < 60; ++y)
            ASSERT_EQ(rig.picture->At(x, y), silence) << x << " " << y;
    bool lit = false;
    for (int y = 0; y < 60; ++y)
        lit |= rig.picture->At(20, y) != silence;
    EXPECT_TRUE(lit);
    rig.SavePng("spectrogram-past-the-end");
}

TEST(SpectrogramCalculatorTest, WholePixelScrollsShiftThePictureAndDrawOnlyWhatIsNew)
{
    for (uint8_t interpolate : {0, 1}) {
        SpectrogramSettings s = Manual(3, 2, 3);
        s.interpolate = interpolate;
        std::vector<float> x = Sine(20000, 2000.0);
        // The rising amplitude makes neighbouring columns differ, so that a shift by the wrong
        // number of pixels shows in the comparison.
        for (size_t i = 0; i < x.size(); ++i)
            x[i] *= float(i % 3000) / 3000.0f;
        Rig rig({x}, s, false, 200, 60);
        rig.snapshot.visible = {0, 9999};
        ASSERT_EQ(rig.Run(), 0);
        const std::shared_ptr<UI::DIBits> before = rig.picture->CloneShared();

        SampleRange data, draw;
        rig.snapshot.visible = {150, 10149}; // 3 columns of 50 samples
        rig.calculator->UpdateScales(rig.snapshot, &data, &draw, rig.picture);
        EXPECT_TRUE(data.IsEmpty());
        ASSERT_FALSE(draw.IsEmpty());
        // The three new columns begin at sample 10000; the bound of 9950 leaves room for one more
        // column to be redrawn before them.
        EXPECT_GE(draw.first, 9950u);
        EXPECT_EQ(draw.last, 10149u);
        for (int px = 0; px < 197; ++px)
            for (int y = 0; y < 60; ++y)
                ASSERT_EQ(rig.picture->At(px, y), before->At(px + 3, y)) << px;

        rig.snapshot.visible = {275, 10274}; // 2.5 columns
        rig.calculator->UpdateScales(rig.snapshot, &data, &draw, rig.picture);
        // A shift of 125 samples cannot be made by moving whole pixels, so the entire view has to
        // be drawn.
        EXPECT_EQ(draw, rig.snapshot.visible);
    }
}

// A colour change redraws from the indices of the last drawing when nothing
// else changed; after each change of cache, zoom, scroll or rows the picture is
// still the one a fresh run draws.
TEST(SpectrogramCalculatorTest, AColourChangeDrawsWhatAFreshRunDraws)
{
    std::vector<float> left(20000), right(20000);
    std::mt19937 rng(11);
    std::normal_distribution<float> noise(0.0f, 0.02f);
    // The left channel is a rising tone and the right one short bursts, 30 samples in every 2500,
    // both with a little noise, so the lanes have detail across time and frequency.
    for (size_t i = 0; i < left.size(); ++i) {
        const double t = double(i) / kRate;
        left[i] = float(0.5 * std::sin(2 * std::numbers::pi * (300.0 + 8000.0 * t) * t)) + noise(rng);
        right[i] = (i % 2500 < 30 ? 0.8f : 0.0f) + noise(rng);
    }
    SpectrogramSettings s = Manual(3, 2, 3);
    s.interpolate = 1;
    Rig rig({left, right}, s, false, 200, 120);
    ASSERT_EQ(rig.Run(), 0);
    int colour = s.colourMap;
    // Switches between maps 5 and 2 so that each call is a real change, and starts from the
    // applied record so that the colour is the only thing that differs.
    auto recolour = [&] {
        colour = colour == 5 ? 2 : 5;
        SpectrogramSettings t = rig.calculator->GetApplied();
        t.colourMap = colour;
        bool recompute = false, redraw = false;
        rig.Apply(t, &recompute, &redraw);
        EXPECT_FALSE(recompute);
        return rig.Run();
    };
    auto apply = [&](auto change) {
        SpectrogramSettings t = rig.calculator->GetApplied();
        change(t);
        bool recompute = false, redraw = false;
        rig.Apply(t, &recompute, &redraw);
        return rig.Run();
    };
    // The steps run in order on one rig, each leaving its view and settings to the next. A colour
    // change follows every step, so indices wrongly kept from before the step would show as
    // differing pixels. The scroll of 105 samples is three columns of 7000 / 200 = 35.
    const struct {
        const char* name;
        std::function<int()> step;
    } steps[] = {
        {"nothing", [] { return 0; }},
        {"nothing again", [] { return 0; }},
        {"other rows",
         [&] {
             rig.snapshot.freqVisible = {500.0f, 12000.0f};
             return rig.Run();
         }},
        {"zoomed in",
         [&] {
             rig.snapshot.visible = {3000, 9999};
             return rig.Run();
         }},
        {"scrolled by whole pixels",
         [&] {
             rig.snapshot.visible = {3105, 10104};
             return rig.Run();
         }},
        {"another dB range", [&] { return apply([](SpectrogramSettings& t) { t.dbLow = -90.0f; }); }},
        {"another window", [&] { return apply([](SpectrogramSettings& t) { t.windowIndex = 4; }); }},
        {"zoomed out",
         [&] {
             rig.snapshot.visible = {0, 19999};
             return rig.Run();
         }},
    };
    for (const auto& step : steps) {
        ASSERT_EQ(step.step(), 0) << step.name;
        ASSERT_EQ(recolour(), 0) << step.name;
        Rig fresh({left, right}, rig.calculator->GetApplied(), false, 200, 120);
        fresh.snapshot = rig.snapshot;
        ASSERT_EQ(fresh.Run(), 0);
        int differing = 0;
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 200; ++x)
                differing += rig.picture->At(x, y) != fresh.picture->At(x, y);
        EXPECT_EQ(differing, 0) << step.name;
    }
}

// Counts the frames the calculator analyses.
class CountingCalculator : public SpectrogramCalculator {
public:
    using SpectrogramCalculator::SpectrogramCalculator;
    std::atomic<int> spectra {0};

protected:
    void OnSpectrum(const double*, int, int64_t) override { ++spectra; }
};

// A colour change in a view whose columns a run has just computed draws from
// the cache, however the view's ends fall on the hop, and still draws what a
// fresh run draws.
TEST(SpectrogramCalculatorTest, AColourChangeInAZoomedViewComputesNothing)
{
    std::vector<float> x = Sine(20000, 1500.0, 0.5);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] *= float(i % 4000) / 4000.0f;
    const SpectrogramSettings s = Manual(3, 2, 3); // hop 64
    // Columns start at multiples of 64: 10048 is 157 * 64, 3072 is 48 * 64 and 12799 is one short
    // of 200 * 64. If the first run stopped one column short of what the drawing needs, the second
    // would have to analyse a frame.
    const SampleRange views[] = {
        {3000, 9999},  // the last sample inside a column
        {3000, 10047}, // just before a column starts
        {3000, 10048}, // on a column's first sample
        {3072, 12799}, // both ends on column edges
        {0, 19999},    // everything
    };
    for (const SampleRange& view : views) {
        Rig rig({x}, s, false, 150, 80);
        auto counting = std::make_shared<CountingCalculator>(rig.source, s, false);
        rig.calculator = counting;
        rig.snapshot.visible = view;
        ASSERT_EQ(rig.Run(), 0) << view.first << "-" << view.last;
        ASSERT_GT(counting->spectra.load(), 0);
        counting->spectra = 0;
        SpectrogramSettings t = s;
        t.colourMap = 5;
        bool recompute = false, redraw = false;
        rig.Apply(t, &recompute, &redraw);
        ASSERT_FALSE(recompute);
        ASSERT_EQ(rig.Run(), 0);
        EXPECT_EQ(counting->spectra.load(), 0) << view.first << "-" << view.last;

        Rig fresh({x}, t, false, 150, 80);
        fresh.snapshot = rig.snapshot;
        ASSERT_EQ(fresh.Run(), 0);
        int differing = 0;
        for (int py = 0; py < 80; ++py)
            for (int px = 0; px < 150; ++px)
                differing += rig.picture->At(px, py) != fresh.picture->At(px, py);
        EXPECT_EQ(differing, 0) << view.first << "-" << view.last;
    }
}

TEST(SpectrogramCalculatorTest, AViewLongerThanTheLimitIsDrawnDirectly)
{
    SpectrogramSettings s = Manual(5, 2, 3);
    s.lengthLimit = 0.1f; // 4410 samples
    const double frequency = 100.0 * kRate / 1024.0;
    Rig rig({Sine(30000, frequency)}, s, false, 80, 100);
    // The last picture column's frame lies inside the source.
    rig.snapshot.visible = {0, 24999};
    // The view of 25000 samples is beyond the limit of 4410, so the 80 picture columns, 312.5
    // samples apart, are drawn from their own spectra without filling the regular cache.
    ASSERT_EQ(rig.Run(), 0);
    const auto& calc = *rig.calculator;
    // One column of cache, the last picture column's.
    EXPECT_EQ(calc.GetRingFirst(), calc.GetRingLast());
    EXPECT_TRUE(calc.GetValidColumns().IsEmpty());
    const uint8_t* cells = calc.CacheColumn(0, 0);
    ASSERT_NE(cells, nullptr);
    EXPECT_EQ(std::max_element(cells, cells + calc.GetBinCount()) - cells, 100);
    EXPECT_EQ(cells[100], 250);
    for (int x = 0; x < 80; ++x)
        EXPECT_NE(rig.picture->At(x, 50), 0x12345678u);
    rig.SavePng("spectrogram-direct");
}

// Adaptively sparse: N0 1024 and its quarters, hop 32, the weights from 17
// columns, the cache 8 columns behind the analysis.
SpectrogramSettings Sparse()
{
    // The plain size is 256, hence windows of 1024, 512, 256 and 128 samples, and the hop is 128
    // >> 2 = 32.
    SpectrogramSettings s = Manual(3, 2, 3);
    s.algorithm = 2;
    return s;
}

// Cells of one bin above an index, over a range of columns.
int LitColumns(const SpectrogramCalculator& calc, int bin, int64_t first, int64_t last, int above)
{
    int lit = 0;
    for (int64_t column = first; column <= last; ++column)
        lit += calc.CacheColumn(0, column)[bin] > above;
    return lit;
}

int LitBins(const uint8_t* cells, int bins, int above)
{
    return int(std::count_if(cells, cells + bins, [&](uint8_t v) { return v > above; }));
}

// A steady sine high up, where the multi-resolution picture takes the shortest
// window, is sparsest in the longest: it stays on its bin, narrower than there.
TEST(SpectrogramSparseTest, ASteadySineStaysOnItsBinRows)
{
    const int bin = 348; // 14987 Hz at 1024 points
    const std::vector<float> x = Sine(20000, bin * kRate / 1024.0, 0.5);
    Rig sparse({x}, Sparse());
    ASSERT_EQ(sparse.Run(), 0);
    SpectrogramSettings s = Sparse();
    s.algorithm = 1;
    Rig multi({x}, s);
    ASSERT_EQ(multi.Run(), 0);
    const auto& calc = *sparse.calculator;
    ASSERT_EQ(calc.GetHop(), 32);
    ASSERT_EQ(calc.GetFftSize(), 1024);
    const int bins = calc.GetBinCount();
    // Forty columns are 1280 samples, more than the 512 of half the longest window plus the 8
    // columns the weights look to either side, so the ends of the sine have no part here.
    for (int64_t column = 40; column < calc.TotalColumns() - 40; ++column) {
        const uint8_t* cells = calc.CacheColumn(0, column);
        ASSERT_EQ(std::max_element(cells, cells + bins) - cells, bin) << column;
        EXPECT_GT(cells[bin], 220) << column;
        EXPECT_LT(2 * LitBins(cells, bins, 127), LitBins(multi.calculator->CacheColumn(0, column), bins, 127))
            << column;
    }
    sparse.SavePng("spectrogram-sparse-sine");
}

// A click low down, where the multi-resolution picture takes the longest
// window, is sparsest in the shortest: sharp in time and in its own column.
TEST(SpectrogramSparseTest, AClickIsSharperThanTheLongestWindowsSmear)
{
    std::vector<float> x(16000, 0.0f);
    x[8000] = 1.0f;
    const int bin = 6; // 258 Hz, inside the 200 .. 300 Hz band
    Rig sparse({x}, Sparse());
    ASSERT_EQ(sparse.Run(), 0);
    SpectrogramSettings s = Sparse();
    s.algorithm = 1;
    Rig multi({x}, s);
    ASSERT_EQ(multi.Run(), 0);
    const auto& calc = *sparse.calculator;
    const int64_t T = calc.TotalColumns();
    // About 1024 / 32 = 32 columns have the click inside their longest window, and at least 16
    // must exceed index 60, about -92 dB. The sparse picture has to light fewer than half as many
    // columns as the multi-resolution one.
    const int smear = LitColumns(*multi.calculator, bin, 0, T - 2, 60);
    const int sharp = LitColumns(calc, bin, 0, T - 2, 60);
    EXPECT_GE(smear, 16);
    EXPECT_GE(sharp, 1);
    EXPECT_LT(2 * sharp, smear);
    // The brightest column is the click's: the cache makes up for the latency.
    int64_t brightest = 0;
    for (int64_t column = 0; column < T - 1; ++column)
        if (calc.CacheColumn(0, column)[bin] > calc.CacheColumn(0, brightest)[bin])
            brightest = column;
    EXPECT_LE(std::abs(brightest - 8000 / 32), 1);
    // Far from the click, silence.
    EXPECT_EQ(LitColumns(calc, bin, 0, 200, 0), 0);
    // Columns 200 and 300 are 1600 samples from the click, beyond the reach of the longest window
    // and of the weights.
    EXPECT_EQ(LitColumns(calc, bin, 300, T - 2, 0), 0);
    sparse.SavePng("spectrogram-sparse-click");
}

// A NaN or an infinity spoils the columns whose frames hold it (and, reassigned,
// those its frames would have lent energy to); its neighbours keep their
// picture, since their weights leave the bad frames out.
TEST(SpectrogramSparseTest, NonFiniteSamplesSpoilOnlyTheirOwnFrames)
{
    const std::vector<float> clean = Sine(30000, 2000.0, 0.5);
    std::vector<float> dirty = clean;
    const int bad[] = {10000, 20000};
    dirty[size_t(bad[0])] = std::numeric_limits<float>::quiet_NaN();
    dirty[size_t(bad[1])] = std::numeric_limits<float>::infinity();
    for (uint8_t reassign : {0, 1}) {
        SpectrogramSettings s = Sparse();
        s.reassign = reassign;
        Rig expected({clean}, s), rig({dirty}, s);
        ASSERT_EQ(expected.Run(), 0);
        ASSERT_EQ(rig.Run(), 0);
        const auto& calc = *rig.calculator;
        const int N0 = calc.GetAnalysisLength(), hop = calc.GetHop();
        // How far from a bad sample a column may suffer. At 1024 samples and a hop of 32 that is
        // 512 + 2 * 32 = 576 samples, and with reassignment 512 + (16 + 2) * 32 = 1088.
        const int reach = N0 / 2 + (reassign ? N0 / (2 * hop) + 2 : 2) * hop;
        int worst = 0, spoilt = 0;
        for (int64_t column = 0; column < calc.TotalColumns() - 1; ++column) {
            bool own = false;
            for (int at : bad)
                own |= std::abs(column * hop - at) <= reach;
            const uint8_t *cells = calc.CacheColumn(0, column), *want = expected.calculator->CacheColumn(0, column);
            for (int b = 0; b < calc.GetBinCount(); ++b) {
                if (own)
                    spoilt += cells[b] == 254;
                else
                    worst = std::max(worst, std::abs(cells[b] - want[b]));
            }
        }
        // Non-finite levels show as 254, the top index, so finding none would mean that the bad
        // samples never reached the picture.
        EXPECT_GT(spoilt, 0) << int(reassign);
        // Outside that reach a difference of 2 indices, about 1 dB, is allowed, since weights near
        // the bad frames are formed without them.
        EXPECT_LE(worst, 2) << int(reassign);
    }
}

// Stops the run once it has analysed a number of columns.
class StoppingCalculator : public SpectrogramCalculator {
public:
    using SpectrogramCalculator::SpectrogramCalculator;
    // Negative means never stop. Otherwise it counts the power columns still to be seen, and the
    // call that brings it to 0 asks for the stop.
    int stopAfter = -1;

protected:
    void OnPowerColumn(const float*, int, int64_t) override
    {
        // After the stop the next call takes the count from 0 to -1, which switches it off, so a
        // second run goes to its end.
        if (stopAfter >= 0 && --stopAfter == 0)
            RequestStop();
    }
};

// A stop ends the run at the next column; the columns it kept are right, and
// the next run starts the sparse analysis afresh and ends as an unbroken one.
TEST(SpectrogramSparseTest, AStopEndsTheRunAndTheNextOneFinishesIt)
{
    std::mt19937 rng(3);
    std::normal_distribution<float> noise(0.0f, 0.3f);
    std::vector<float> x = Sine(12000, 700.0, 0.5);
    // Noise in 300 of every 2000 samples over a steady tone gives the weights something that
    // changes with time, so the comparison does not rest on a uniform picture.
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = i % 2000 < 300 ? x[i] + noise(rng) : x[i];
    Rig whole({x}, Sparse());
    ASSERT_EQ(whole.Run(), 0);

    Rig rig({x}, Sparse());
    auto stopping = std::make_shared<StoppingCalculator>(rig.source, Sparse(), false);
    rig.calculator = stopping;
    stopping->stopAfter = 4 * 200; // four rows a column
    EXPECT_EQ(rig.Run(), 1);
    const auto kept = stopping->GetValidColumns();
    // 800 power columns are 200 whole columns, and the cache lags behind the analysis, so the kept
    // range must end before column 200.
    EXPECT_LT(kept.last, 200);
    for (int64_t column = kept.first; column <= kept.last && !kept.IsEmpty(); ++column)
        ASSERT_EQ(std::memcmp(stopping->CacheColumn(0, column), whole.calculator->CacheColumn(0, column),
                              size_t(stopping->GetBinCount())),
                  0)
            << column;
    // The count is used up and the ranges are still pending, so this run finishes the work.
    EXPECT_EQ(rig.Run(), 0);
    const int64_t T = stopping->TotalColumns();
    EXPECT_EQ(stopping->GetValidColumns().first, 0);
    EXPECT_GE(stopping->GetValidColumns().last, T - 2);
    // Equality is asked for byte by byte, across the place of the stop as well: the weights come
    // from several columns, so a run resumed without the neighbours it needs could differ there.
    for (int64_t column = 0; column < T - 1; ++column)
        ASSERT_EQ(std::memcmp(stopping->CacheColumn(0, column), whole.calculator->CacheColumn(0, column),
                              size_t(stopping->GetBinCount())),
                  0)
            << column;
}

} // namespace
