#include "vesk/timestretch/SimpleSOLA.h"

#include "vesk/plugin/timestretch/StretchTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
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

// One channel through the SOLA in 32-frame calls; the search's lags once it runs.
std::vector<float> Stretch(SimpleSOLA& sola, const std::vector<float>& x, size_t frames, std::vector<int>* lags)
{
    StretchTest::Signal output(1, std::vector<float>(frames));
    int64_t before = 0;
    StretchTest::Feed(sola, StretchTest::Signal{x}, output, 32, [&] {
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

} // namespace
