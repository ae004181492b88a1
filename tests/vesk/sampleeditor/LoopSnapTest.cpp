#include "vesk/sampleeditor/LoopSnap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

namespace {

constexpr double kRate = 44100.0;

// One channel of samples behind the snap's reader.
UI::LoopSnapSource Source(std::vector<float> samples)
{
    UI::LoopSnapSource source;
    source.channels = 1;
    source.sampleRate = kRate;
    source.length = samples.size();
    source.read = [samples = std::move(samples)](uint64_t start, uint32_t n, float* destination) {
        if (start + n > samples.size())
            return false;
        std::memcpy(destination, samples.data() + start, n * sizeof(float));
        return true;
    };
    return source;
}

std::vector<float> Sine(double hz, size_t frames, double offset = 0.0)
{
    std::vector<float> x(frames);
    for (size_t i = 0; i < frames; ++i)
        x[i] = float(offset + std::sin(2.0 * std::numbers::pi * hz * double(i) / kRate + 0.3));
    return x;
}

// The upward crossings of a 100 Hz sine at 44100 lie 441 frames apart.
TEST(LoopSnapTest, TheEndLandsOnTheMatchingUpwardCrossingNearestThePointer)
{
    const auto source = Source(Sine(100.0, 44100));
    const int64_t start = UI::SnapLoopPoint(source, 10000, 0, false, 4000);
    for (const int64_t pointer : {int64_t(20000), int64_t(20150), int64_t(19800)}) {
        const int64_t end = UI::SnapLoopPoint(source, pointer, start, true, 4000);
        const double periods = double(end - start) / 441.0;
        EXPECT_NEAR(periods, std::round(periods), 1.0 / 441.0) << pointer;
        EXPECT_LE(std::llabs(end - pointer), 441) << "a crossing near the pointer";
    }
}

TEST(LoopSnapTest, WithoutCrossingsOrNearTheStartThePointStaysUnsnappedOrZeroPadded)
{
    EXPECT_EQ(UI::SnapLoopPoint(Source(Sine(100.0, 44100, 2.0)), 20000, 0, true, 4000), 20000)
        << "a DC offset leaves no crossing";
    // Left of the sample the window's missing frames are zeros: no wrap to the end.
    const auto source = Source(Sine(100.0, 44100));
    const int64_t near = UI::SnapLoopPoint(source, -100, 5000, true, 4000);
    EXPECT_GE(near, 0);
    EXPECT_LT(near, 4000);
    EXPECT_EQ(UI::SnapLoopPoint(source, 1000, 0, true, 0), 1000) << "no room to search";
}

TEST(LoopSnapTest, EqualScoresKeepTheLeftCandidate)
{
    // A square wave rising at frames 1000 and 1010 around a pointer at 1005: both crossings are
    // as far and, without comparing, cost the same.
    std::vector<float> x(44100, -1.0f);
    for (size_t i = 1000; i < 1005; ++i)
        x[i] = 1.0f;
    for (size_t i = 1010; i < 44100; ++i)
        x[i] = 1.0f;
    EXPECT_EQ(UI::SnapLoopPoint(Source(x), 1005, 0, false, 4000), 1000);
}

} // namespace
