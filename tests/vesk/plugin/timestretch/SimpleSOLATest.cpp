#include "vesk/timestretch/SimpleSOLA.h"

#include "vesk/plugin/timestretch/StretchTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <ostream>
#include <random>
#include <vector>

namespace {

using DSP::SimpleSOLA;

TEST(SimpleSOLA, SizesAndFadesAt44100)
{
    SimpleSOLA sola;
    EXPECT_EQ(sola.Configure(2, 44100.0, true, 32, 0.5, 2.0), 0);
    EXPECT_EQ(sola.GetFrameSize(), 1024);
    EXPECT_EQ(sola.GetHop(), 512);
    EXPECT_EQ(sola.GetCrossfade(), 128);
    // trunc(2F + trunc((F / 2 + B) / x) + 1 + 0.05 fs y + detector latency)
    EXPECT_EQ(sola.GetLatency(), 2048 + 1088 + 1 + 4410 + 576);
    const float* in = sola.GetFadeIn();
    const float* out = sola.GetFadeOut();
    EXPECT_LT(in[0], 0.05f);
    EXPECT_GT(out[0], 0.99f);
    EXPECT_GT(in[127], 0.99f);
    EXPECT_LT(out[127], 0.05f);
    EXPECT_NEAR(in[64] + out[64], 2.0 * std::pow(0.5, 0.7), 0.02); // above 1 mid-fade
}

// The requirement follows every move of the mapping: ratio changes with and without a
// position, the output's advance and a restart, each checked against
// ceil(input anchor + (P + F / 2 + B - output anchor) / ratio + F / 2 + detector latency
// + 0.05 fs ratio) - consumed.
TEST(SimpleSOLA, RequiredInputFollowsTheMapping)
{
    constexpr double kRate = 22050.0;
    constexpr int kBlock = 16;
    SimpleSOLA sola;
    sola.Configure(1, kRate, true, kBlock, 0.25, 4.0);
    const int half = sola.GetFrameSize() / 2;
    const double latency = sola.GetDetector().GetLatency();
    const auto expected = [&] {
        const double anchor = sola.InputFor(double(sola.GetOutputAnchor()));
        const double need = anchor +
                            double(sola.GetOutputPosition() + half + kBlock - sola.GetOutputAnchor()) /
                                sola.GetRatio() +
                            half + latency + 0.05 * kRate * sola.GetRatio();
        return std::max<int64_t>(0, int64_t(std::ceil(need)) - sola.GetConsumed());
    };
    std::vector<float> x(size_t(kRate * 2));
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = 0.3f * float(std::sin(0.05 * double(i)));
    std::vector<const float*> in {x.data()};
    std::vector<float> y(kBlock);
    std::vector<float*> out {y.data()};
    int64_t fed = 0;
    const auto run = [&](int calls) {
        for (int k = 0; k < calls; ++k) {
            DSP::TimeStretchRequest request;
            request.inputs = in.data();
            request.outputs = out.data();
            request.framesWanted = sola.GetRequiredInput();
            request.framesOffered = request.framesWanted;
            request.inputOffset = fed;
            sola.Process(request);
            fed += request.framesOffered;
        }
    };
    struct Step {
        const char* what;
        std::function<void()> apply;
    };
    const Step steps[] = {
        {"configured", [] {}},
        {"ratio 1.7 from the output position", [&] { sola.SetRatio(1.7); }},
        {"after 40 calls", [&] { run(40); }},
        {"ratio 0.6 through an input position", [&] { sola.SetRatio(0.6, double(fed) * 0.5, true); }},
        {"after 57 calls", [&] { run(57); }},
        {"ratio 3.1 through an input position", [&] { sola.SetRatio(3.1, sola.GetInputPosition() + 7.25, true); }},
        {"after 33 calls", [&] { run(33); }},
        {"restarted at 0.8", [&] { sola.Restart(0.8, double(fed) - 300.5); }},
        {"after 21 calls", [&] { run(21); }},
    };
    for (const Step& step : steps) {
        step.apply();
        EXPECT_EQ(sola.GetRequiredInput(), expected()) << step.what;
    }
    EXPECT_GT(fed, 0);
}

// One channel through the SOLA in 32-frame calls; the search's lags once it runs.
std::vector<float> Stretch(SimpleSOLA& sola, const std::vector<float>& x, size_t frames, std::vector<int>* lags)
{
    StretchTest::Signal output(1, std::vector<float>(frames));
    int64_t before = 0;
    StretchTest::Feed(sola, StretchTest::Signal {x}, output, 32, [&] {
        if (sola.GetOutputPosition() != before && before > 2048)
            lags->push_back(sola.GetLastLag());
        before = sola.GetOutputPosition();
    });
    return output[0];
}

TEST(SimpleSOLA, RatioOneReadsFramesAtTheirNominalPlaces)
{
    SimpleSOLA sola;
    sola.Configure(1, 44100.0, true, 32, 0.5, 2.0);
    std::vector<float> x(44100);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = 0.5f * float(std::sin(2.0 * std::numbers::pi * 3000.0 * double(i) / 44100.0));
    std::vector<int> lags;
    const std::vector<float> y = Stretch(sola, x, 30720, &lags);
    ASSERT_FALSE(lags.empty());
    for (int lag : lags)
        EXPECT_EQ(lag, 0);
    for (size_t i = 4096; i < 30720; ++i)
        ASSERT_NEAR(y[i], x[i], 1e-4f) << i;
}

TEST(SimpleSOLA, StretchedToneIsAlignedByTheSearch)
{
    SimpleSOLA sola;
    sola.Configure(1, 44100.0, true, 32, 0.5, 2.0);
    sola.SetRatio(1.37);
    std::vector<float> x(44100);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = 0.5f * float(std::sin(2.0 * std::numbers::pi * 3000.0 * double(i) / 44100.0));
    std::vector<int> lags;
    const std::vector<float> y = Stretch(sola, x, 40000, &lags);
    // The joins are found: the output stays a clean sine of the input's amplitude.
    float peak = 0.0f;
    for (size_t i = 4096; i < 40000; ++i)
        peak = std::max(peak, std::fabs(y[i]));
    EXPECT_NEAR(peak, 0.5f, 0.02f);
    EXPECT_TRUE(std::any_of(lags.begin(), lags.end(), [](int lag) { return lag != 0; }));
}

struct ClickCase {
    double rate;
    double ratio;
    friend std::ostream& operator<<(std::ostream& out, const ClickCase& c)
    {
        return out << c.rate << " Hz, ratio " << c.ratio;
    }
};

class SimpleSOLAClicks : public ::testing::TestWithParam<ClickCase> {};

// Clicks at every offset against the frames: each is heard once, at the image of its
// input frame, also where the search window is narrower than the frame (high ratios).
TEST_P(SimpleSOLAClicks, EachIsHeardOnceAtItsImage)
{
    const auto [rate, ratio] = GetParam();
    SimpleSOLA sola;
    sola.Configure(1, rate, true, 32, 0.25, 4.0);
    sola.SetRatio(ratio);
    const size_t spacing = size_t(0.1 * rate), count = 12;
    // Each click a little further into its frame than the one before.
    const size_t step = size_t(sola.GetHop() / ratio) / count + 1;
    std::vector<float> x(spacing * (count + 1), 0.0f);
    std::vector<size_t> clicks;
    for (size_t k = 0; k < count; ++k)
        x[clicks.emplace_back(spacing * (k + 1) + k * step)] = 0.9f;
    const size_t frames = size_t(double(x.size()) * ratio) / 32 * 32;
    std::vector<int> lags;
    const std::vector<float> y = Stretch(sola, x, frames, &lags);
    // Onsets are placed to a detector hop, which the ratio widens in the output.
    const double tolerance = sola.GetDetector().GetHop() * std::max(1.0, ratio) + 0.001 * rate;
    for (size_t k = 0; k < count; ++k) {
        const double image = double(clicks[k]) * ratio;
        // Between this click's image and its neighbours' (half way each side).
        const size_t from = size_t(std::max(0.0, image - 0.5 * double(spacing) * ratio));
        const size_t to = std::min(y.size(), size_t(image + 0.5 * double(spacing) * ratio));
        size_t loudest = from;
        for (size_t i = from; i < to; ++i)
            if (std::fabs(y[i]) > std::fabs(y[loudest]))
                loudest = i;
        EXPECT_GT(std::fabs(y[loudest]), 0.5f) << "click " << k;
        EXPECT_NEAR(double(loudest), image, tolerance) << "click " << k;
        for (size_t i = from; i < to; ++i) {
            if (i + size_t(tolerance) < loudest || i > loudest + size_t(tolerance)) {
                ASSERT_LT(std::fabs(y[i]), 0.1f) << "click " << k << " again at " << (double(i) - image) << " frames";
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Ratios, SimpleSOLAClicks,
                         ::testing::Values(ClickCase {22050.0, 4.0}, ClickCase {44100.0, 4.0}, ClickCase {44100.0, 2.5},
                                           ClickCase {22050.0, 0.25}, ClickCase {44100.0, 0.5}));

class SimpleSOLAUnlike : public ::testing::TestWithParam<double> {};

// Near-silence (-80 dB) and then, from one sample on, a loud signal sharing none of its
// band, compressed so far that a frame and the output it joins come from separate
// stretches of input: the first loud frame meets only faint output, the search finds
// nothing alike, and the frame keeps its nominal place. Placed by the largest correlation
// instead, it would move with whatever the faint output held (in a render, the rounding
// of a band's filters and FFTs), and every loud frame after it with it. Two runs whose
// near-silence differs must then agree but for the near-silence itself.
TEST_P(SimpleSOLAUnlike, LoudFrameKeepsItsPlaceWhateverTheSilenceBeforeHeld)
{
    const double ratio = GetParam(), rate = 44100.0;
    const size_t onset = 44100, length = 88200;
    // Twice differenced white noise: loud above a few kHz, all but nothing at the low tones.
    std::mt19937 random(7);
    std::vector<float> loud(length, 0.0f);
    double previous = 0.0, beforePrevious = 0.0;
    for (size_t i = 0; i < length; ++i) {
        const double n = double(random()) / 4294967296.0 - 0.5;
        loud[i] = float(0.5 * (n - 2.0 * previous + beforePrevious));
        beforePrevious = previous;
        previous = n;
    }
    const auto input = [&](double frequency, double phase) {
        std::vector<float> x(length);
        for (size_t i = 0; i < length; ++i)
            x[i] = i < onset ? 1e-4f * float(std::sin(2.0 * std::numbers::pi * frequency * double(i) / rate + phase))
                             : loud[i];
        return x;
    };
    const size_t frames = size_t(double(length) * ratio) / 32 * 32;
    const auto render = [&](const std::vector<float>& x) {
        // An outside detector never fed: no frame is placed as a transient one, the
        // search alone places the loud frame.
        DSP::SimpleTransience unfed;
        unfed.Configure(1, rate, 4096);
        SimpleSOLA sola;
        sola.Configure(1, rate, true, 32, 0.25, 4.0, &unfed);
        sola.SetRatio(ratio);
        std::vector<int> lags;
        return Stretch(sola, x, frames, &lags);
    };
    // Two faint tones: at 0.25 their periods divide the output hop and the input advance,
    // and the near-silence's own frames join alike in both runs too; at 0.3 they do not.
    const std::vector<float> a = render(input(2.0 * rate / 512.0, 0.0)), b = render(input(3.0 * rate / 512.0, 1.0));
    float peak = 0.0f, difference = 0.0f;
    size_t worst = 0;
    for (size_t i = 0; i < frames; ++i) {
        peak = std::max(peak, std::fabs(a[i]));
        if (std::fabs(a[i] - b[i]) > difference) {
            difference = std::fabs(a[i] - b[i]);
            worst = i;
        }
    }
    ASSERT_GT(peak, 0.3f);
    // The near-silences differ by up to 2e-4.
    EXPECT_LT(difference, 1e-3f * peak) << "at output frame " << worst << ", peak " << peak;
}

INSTANTIATE_TEST_SUITE_P(Ratios, SimpleSOLAUnlike, ::testing::Values(0.25, 0.3));

} // namespace
