#pragma once

// Three seconds at 44100 Hz with 1000 Hz from 0.5 s to 1.5 s and 3000 Hz from 1.0 s to 2.0 s,
// and the check that a selection drawn on the low tone keeps it and drops the high one once
// rendered through the selection extractor as a pool renders it.
#include "dsp/element/SelExtractorRender.h"
#include "dsp/selection/Region.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <memory>
#include <numbers>
#include <utility>

namespace ToneScene {

using SelExtractorRender::kRate;
using SelExtractorRender::Signal;

constexpr uint64_t kLength = 3 * kRate;

// Each tone faded in and out; two channels.
inline Signal Scene()
{
    Signal x(2, std::vector<float>(kLength, 0.0f));
    for (const auto& [hz, from] : {std::pair {1000.0, 0.5}, std::pair {3000.0, 1.0}}) {
        const Signal tone = SelExtractorRender::Tones(kRate, {hz});
        for (size_t c = 0; c < 2; ++c)
            for (size_t i = 0; i < tone[c].size(); ++i)
                x[c][size_t(from * kRate) + i] += tone[c][i];
    }
    return x;
}

// The amplitude of one frequency in channel 0 from second a to second b.
inline double Level(const Signal& x, double hz, double a, double b)
{
    std::complex<double> sum;
    const size_t first = size_t(a * kRate), last = size_t(b * kRate);
    for (size_t i = first; i < last; ++i)
        sum += double(x[0][i]) * std::polar(1.0, -2.0 * std::numbers::pi * hz * double(i) / kRate);
    return 2.0 * std::abs(sum) / double(last - first);
}

inline double Db(double ratio)
{
    return 20.0 * std::log10(ratio);
}

// The low tone stays within 1 dB where both sound, the high one falls by more than 30 dB.
inline void ExpectThe1000HzKept(const std::shared_ptr<const DSP::Region>& selection)
{
    ASSERT_TRUE(selection && selection->HasPolygons());
    const Signal x = Scene();
    const Signal y = SelExtractorRender::Render(selection, x);
    EXPECT_NEAR(Db(Level(y, 1000, 1.1, 1.3) / Level(x, 1000, 1.1, 1.3)), 0.0, 1.0);
    EXPECT_LT(Db(Level(y, 3000, 1.1, 1.3) / Level(x, 3000, 1.1, 1.3)), -30.0);
}

} // namespace ToneScene
