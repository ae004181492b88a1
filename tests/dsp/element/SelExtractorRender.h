#pragma once

// Rendering through the selection extractor as the pool rendering runs it, and the
// null-test measures: shared by the extractor's tests and its benchmark.

#include "dsp/element/ReferenceElementHost.h"
#include "dsp/element/SelExtractor.h"
#include "dsp/selection/Region.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <vector>

namespace SelExtractorRender {

using Signal = std::vector<std::vector<float>>;

constexpr uint32_t kRate = 44100;
constexpr int kN = 2048; // the FFT size of every selection longer than half a second at 44100
constexpr double kBin = double(kRate) / kN;
constexpr uint32_t kBlock = 512; // what the pool rendering passes

// Time (frames) by frequency (Hz) rectangles, one polygon each.
struct Rect {
    double t0, t1, f0, f1;
};

inline std::shared_ptr<const DSP::Region> MakeRegion(const std::vector<Rect>& rects)
{
    std::vector<Math::PolygonBag::Polygon> polygons;
    std::vector<Math::PolygonBag::EdgeLoop> loops;
    for (const Rect& r : rects) {
        polygons.push_back({uint32_t(loops.size()), {}});
        loops.push_back({{r.t0, r.f0}, {r.t1, r.f0}, {r.t1, r.f1}, {r.t0, r.f1}, {r.t0, r.f0}});
    }
    return std::make_shared<const DSP::Region>(Math::PolygonBag(std::move(polygons), std::move(loops)), 0.0f);
}

// Sines well clear of DC and Nyquist, which the mask always removes, faded in and
// out over 4096 frames so that their ends carry no DC either; channel 1 differs.
constexpr size_t kFade = 4096;

inline Signal Tones(size_t frames, const std::vector<double>& hz, float amplitude = 0.2f)
{
    Signal x(2, std::vector<float>(frames, 0.0f));
    for (size_t c = 0; c < 2; ++c)
        for (size_t k = 0; k < hz.size(); ++k)
            for (size_t i = 0; i < frames; ++i)
                x[c][i] += amplitude * float(std::sin(2.0 * std::numbers::pi * hz[k] / kRate * double(i) +
                                                      0.7 * double(k) + 1.3 * double(c)));
    for (auto& channel : x)
        for (size_t i = 0; i < std::min(kFade, frames / 2); ++i) {
            const float gain = float(0.5 - 0.5 * std::cos(std::numbers::pi * double(i) / kFade));
            channel[i] *= gain;
            channel[frames - 1 - i] *= gain;
        }
    return x;
}

// The pool rendering's protocol: the data from the buffer, the extractor, blocks of
// at most 512 frames, the output from the latency on. The buffer is the signal plus
// a lead-out of silence as long as the FFT, so every frame that sees the signal is
// masked.
inline Signal Render(const std::shared_ptr<const DSP::Region>& region, const Signal& x)
{
    const size_t frames = x[0].size();
    const size_t buffer = frames + kN;
    DSP::ReferenceElementHost host;
    auto data = std::make_shared<const DSP::SelExtractor::SelExtractorData>(region, buffer, kRate, 0.0f);
    DSP::SelExtractor::SelExtractor extractor(&host, kRate, 1, data);
    const size_t latency = size_t(extractor.GetLatency(0));
    Signal y(2, std::vector<float>(buffer + latency, 0.0f));
    for (size_t c = 0; c < 2; ++c)
        std::copy(x[c].begin(), x[c].end(), y[c].begin());
    for (size_t done = 0; done < y[0].size(); done += kBlock) {
        const uint32_t n = uint32_t(std::min<size_t>(kBlock, y[0].size() - done));
        float* channels[2] = {y[0].data() + done, y[1].data() + done};
        extractor.ProcessMainBus(n, channels);
    }
    for (auto& channel : y)
        channel.erase(channel.begin(), channel.begin() + long(latency));
    for (auto& channel : y)
        channel.resize(frames);
    return y;
}

inline Signal Sum(const Signal& a, const Signal& b)
{
    Signal s = a;
    for (size_t c = 0; c < s.size(); ++c)
        for (size_t i = 0; i < s[c].size(); ++i)
            s[c][i] += b[c][i];
    return s;
}

// Peak difference in dBFS over both channels, over count frames from frame first on.
inline double PeakErrorDb(const Signal& a, const Signal& b, size_t first = 0, size_t count = SIZE_MAX)
{
    double worst = 0.0;
    for (size_t c = 0; c < a.size(); ++c) {
        const size_t end = std::min({a[c].size(), b[c].size(), count == SIZE_MAX ? SIZE_MAX : first + count});
        for (size_t i = first; i < end; ++i)
            worst = std::max(worst, std::fabs(double(a[c][i]) - double(b[c][i])));
    }
    return worst > 0.0 ? 20.0 * std::log10(worst) : -400.0;
}

// The null tests: a selection of everything, and a split in time and one in frequency
// whose two parts summed give the input back. Peak errors in dBFS.
constexpr size_t kNullFrames = 3 * kRate;
const std::vector<double> kNullTones = {440.0, 1234.5, 5000.3, 12000.7};

inline double FullSelectionErrorDb()
{
    const double length = double(kNullFrames), second = kRate, half = kRate / 2.0;
    const Signal x = Tones(kNullFrames, kNullTones);
    return PeakErrorDb(Render(MakeRegion({{-second, length + second, 0.0, half}}), x), x);
}

// t0 and t1 in frames.
inline double TimeSplitErrorDb(double t0, double t1, Signal* inside = nullptr)
{
    const double length = double(kNullFrames), second = kRate, half = kRate / 2.0;
    const Signal x = Tones(kNullFrames, kNullTones);
    Signal in = Render(MakeRegion({{t0, t1, 0.0, half}}), x);
    const Signal out = Render(MakeRegion({{-second, t0, 0.0, half}, {t1, length + second, 0.0, half}}), x);
    const double db = PeakErrorDb(Sum(in, out), x);
    if (inside)
        *inside = std::move(in);
    return db;
}

// The band's edges at (93 + fraction) and (140 + fraction) bins, about 2 and 3 kHz.
inline double FrequencySplitErrorDb(double fraction)
{
    const double length = double(kNullFrames), second = kRate, half = kRate / 2.0;
    const Signal x = Tones(kNullFrames, {300.0, 2000.0 + 7.0 * fraction, 2980.0, 7020.5, 15000.0});
    const double low = (93.0 + fraction) * kBin, high = (140.0 + fraction) * kBin;
    const Signal band = Render(MakeRegion({{-second, length + second, low, high}}), x);
    const Signal rest = Render(
        MakeRegion({{-second, length + second, 0.0, low}, {-second, length + second, high, half}}), x);
    return PeakErrorDb(Sum(band, rest), x);
}

} // namespace SelExtractorRender
