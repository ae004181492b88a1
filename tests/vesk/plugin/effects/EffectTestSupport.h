#pragma once

// Drives an effect element through its process call in blocks, on a host whose audio
// counts as running.

#include "dsp/element/ChangeOrigin.h"
#include "dsp/element/ReferenceElementHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <span>
#include <vector>

namespace EffectTest {

constexpr int32_t kProcessing = DSP::ChangeOrigin::kSideProcessing;
constexpr int32_t kUI = DSP::ChangeOrigin::kSideUI;

class Host : public DSP::ReferenceElementHost {
public:
    Host() { SetForcedRunning(true); }
};

using Channels = std::vector<std::vector<float>>;

// Runs the channels through the element in place, block frames at a time.
template <typename E> void RunBlocks(E& element, Channels& channels, uint32_t block = 256)
{
    const std::size_t frames = channels.empty() ? 0 : channels[0].size();
    std::vector<float*> pointers(channels.size());
    for (std::size_t at = 0; at < frames; at += block) {
        const auto n = uint32_t(std::min<std::size_t>(block, frames - at));
        for (std::size_t c = 0; c < channels.size(); ++c)
            pointers[c] = channels[c].data() + at;
        element.Process(0, n, pointers.data());
    }
}

// Runs the channels through the element in place in blocks of 32, 7, 100, 1 and 64 frames in
// turn; beforeBlock(first frame) runs before each block, to change parameters on the way.
template <typename E, typename F> void RunUnevenBlocks(E& element, Channels& channels, F&& beforeBlock)
{
    static constexpr uint32_t kSizes[] = {32, 7, 100, 1, 64};
    const std::size_t frames = channels.empty() ? 0 : channels[0].size();
    std::vector<float*> pointers(channels.size());
    std::size_t at = 0;
    for (uint32_t k = 0; at < frames; ++k) {
        beforeBlock(at);
        const auto n = uint32_t(std::min<std::size_t>(kSizes[k % 5], frames - at));
        for (std::size_t c = 0; c < channels.size(); ++c)
            pointers[c] = channels[c].data() + at;
        element.Process(0, n, pointers.data());
        at += n;
    }
}

// Expects the values within 1e-6 of a reference rendered before. With the environment
// variable set they are written instead to the file it names, eight to a line, as the new
// reference's text.
inline void ExpectReference(const std::vector<float>& got, std::span<const float> reference, const char* dumpVariable)
{
    if (const char* path = std::getenv(dumpVariable)) {
        FILE* dump = std::fopen(path, "w");
        ASSERT_NE(dump, nullptr) << path;
        for (std::size_t k = 0; k < got.size(); ++k)
            std::fprintf(dump, "%.9g,%s", double(got[k]), k % 8 == 7 ? "\n" : " ");
        std::fclose(dump);
        return;
    }
    ASSERT_EQ(got.size(), reference.size());
    for (std::size_t k = 0; k < got.size(); ++k)
        EXPECT_NEAR(got[k], reference[k], 1e-6f) << k;
}

inline std::vector<float> Sine(std::size_t frames, double hz, double rate, double amplitude, double phase = 0.0)
{
    std::vector<float> out(frames);
    for (std::size_t i = 0; i < frames; ++i)
        out[i] = float(amplitude * std::sin(2.0 * std::numbers::pi * hz * double(i) / rate + phase));
    return out;
}

inline double Db(double gain)
{
    return 20.0 * std::log10(gain);
}

// The amplitude of the hz component of x over [from, from + count), by correlation.
inline double ToneAmplitude(const std::vector<float>& x, double hz, double rate, std::size_t from, std::size_t count)
{
    std::complex<double> sum = 0.0;
    for (std::size_t i = from; i < from + count; ++i)
        sum += double(x[i]) * std::polar(1.0, -2.0 * std::numbers::pi * hz * double(i) / rate);
    return 2.0 * std::abs(sum) / double(count);
}

} // namespace EffectTest
