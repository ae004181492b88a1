#pragma once

// What the drive-and-listen tests share: a sample of octave-spaced partials, the two shapes a
// user draws over its spectrogram (a rectangle round the 1 kHz partial, a lasso round the 4 kHz
// one), where the editor's picture lies inside or outside them, and how much of a recording
// lies outside their bands.

#include "vesk/display/FreqScale.h"
#include "vesk/display/TimeScale.h"
#include "vesk/display/VeskSpectrogram.h"
#include "vesk/plugin/synth/pools/SampleTestSupport.h"

#include "ui/core/Window.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <functional>
#include <numbers>
#include <utility>
#include <vector>

namespace DrawnBands {

constexpr uint32_t kSampleRate = 44100;
constexpr double kSeconds = 3.0;
constexpr int kWidth = 1080, kHeight = 630; // the editor

struct Box {
    double firstSecond, lastSecond, lowHz, highHz;
    bool Contains(double seconds, double hz) const
    {
        return seconds >= firstSecond && seconds <= lastSecond && hz >= lowHz && hz <= highHz;
    }
    bool HoldsFrequency(double hz) const { return hz >= lowHz && hz <= highHz; }
};
constexpr Box kRectangle {0.25, 2.75, 700.0, 1400.0};
constexpr Box kLasso {0.25, 2.75, 2800.0, 5600.0};

// Partials an octave apart from 125 Hz to 16 kHz, steady for three seconds, mono.
inline String WriteSample(const FileTestSupport::ScratchFolder& folder)
{
    std::vector<float> tone(size_t(kSeconds * kSampleRate));
    for (size_t i = 0; i < tone.size(); ++i) {
        double x = 0.0;
        for (double hz = 125.0; hz <= 16000.0; hz *= 2.0)
            x += 0.08 * std::sin(2.0 * std::numbers::pi * hz * double(i) / kSampleRate);
        tone[i] = float(x);
    }
    return SampleTest::WriteWav(folder, "octave partials.wav", {tone}, kSampleRate);
}

// The corners the pointer goes through, as (seconds, Hz): the rectangle's drag from one corner
// to the other, and a lasso of five sides closed where it started.
inline std::vector<std::pair<double, double>> RectangleCorners()
{
    return {{kRectangle.firstSecond, kRectangle.highHz}, {kRectangle.lastSecond, kRectangle.lowHz}};
}
constexpr double kLassoPeakHz = kLasso.highHz * 1.02;
inline std::vector<std::pair<double, double>> LassoCorners()
{
    const double middle = (kLasso.firstSecond + kLasso.lastSecond) / 2.0;
    return {{kLasso.firstSecond, kLasso.highHz}, {middle, kLassoPeakHz},
            {kLasso.lastSecond, kLasso.highHz},  {kLasso.lastSecond, kLasso.lowHz},
            {kLasso.firstSecond, kLasso.lowHz},  {kLasso.firstSecond, kLasso.highHz}};
}

// Along the corners, a few points per side, through the editor's mapping of (seconds, Hz).
inline std::vector<UI::Point> Path(const std::vector<std::pair<double, double>>& corners, int steps,
                                   const std::function<UI::Point(double, double)>& at)
{
    std::vector<UI::Point> points;
    for (size_t i = 0; i + 1 < corners.size(); ++i)
        for (int k = 0; k < steps; ++k) {
            const double f = double(k) / steps;
            points.push_back(at(corners[i].first + f * (corners[i + 1].first - corners[i].first),
                                corners[i].second + f * (corners[i + 1].second - corners[i].second)));
        }
    points.push_back(at(corners.back().first, corners.back().second));
    return points;
}

// Each pixel of the editor's picture by where the spectrogram puts it: inside the drawn shapes,
// outside them, or neither (off the display, or within four pixels of an edge, where the
// selection's outline is drawn and moves).
enum Place : int8_t { kNeither, kInside, kOutside };
inline std::vector<int8_t> Places(const UI::VeskSpectrogram& display)
{
    std::vector<int8_t> places(size_t(kWidth) * kHeight, kNeither);
    const UI::Rect frame = display.GetFrameRect();
    const UI::TimeScale& time = *display.GetTimeScale();
    const UI::FreqScale& freq = *display.GetFreqScale();
    const auto selected = [&](int lane, int x, int y) {
        const double seconds = time.PixelToPositionF(x, false, false) / kSampleRate;
        const double hz = freq.PixelToValue(lane, y, false);
        return kRectangle.Contains(seconds, hz) || kLasso.Contains(seconds, hz);
    };
    for (int lane = 0; lane < display.GetLaneCount(); ++lane) {
        const auto rows = display.GetLane(lane);
        for (int y = rows.first + 4; y <= rows.last - 4; ++y)
            for (int x = 4; x < display.Width() - 4; ++x) {
                int in = 0;
                for (int dy = -4; dy <= 4; dy += 4)
                    for (int dx = -4; dx <= 4; dx += 4)
                        in += selected(lane, x + dx, y + dy);
                if ((in == 0 || in == 9) && frame.left + x < kWidth && frame.top + y < kHeight)
                    places[size_t(frame.top + y) * kWidth + size_t(frame.left + x)] = in == 9 ? kInside : kOutside;
            }
    }
    return places;
}

inline double Luminance(uint32_t pixel)
{
    return 0.3 * double(pixel >> 16 & 0xFFu) + 0.59 * double(pixel >> 8 & 0xFFu) + 0.11 * double(pixel & 0xFFu);
}

// The light of the picture inside and outside the shapes, before and after they were drawn.
struct Light {
    struct Sum {
        size_t pixels = 0;
        double before = 0.0, after = 0.0;
    } inside, outside;
};
inline Light Compare(const std::vector<int8_t>& places, const std::vector<uint32_t>& before,
                     const std::vector<uint32_t>& after)
{
    Light light;
    for (size_t i = 0; i < places.size() && i < before.size() && i < after.size(); ++i) {
        if (places[i] == kNeither)
            continue;
        Light::Sum& sum = places[i] == kInside ? light.inside : light.outside;
        ++sum.pixels;
        sum.before += Luminance(before[i]);
        sum.after += Luminance(after[i]);
    }
    return light;
}

// In place, radix 2; the size is a power of two.
inline void Fft(std::vector<std::complex<double>>& x)
{
    const size_t n = x.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(x[i], x[j]);
    }
    for (size_t length = 2; length <= n; length <<= 1) {
        const std::complex<double> step = std::polar(1.0, -2.0 * std::numbers::pi / double(length));
        for (size_t start = 0; start < n; start += length) {
            std::complex<double> w = 1.0;
            for (size_t k = 0; k < length / 2; ++k, w *= step) {
                const std::complex<double> even = x[start + k], odd = w * x[start + k + length / 2];
                x[start + k] = even + odd;
                x[start + k + length / 2] = even - odd;
            }
        }
    }
}

// What one stretch of a recording at that rate holds (Hann window, a power of two long): the
// energy inside the drawn bands against the rest, and the shares of it at each drawn partial.
struct Heard {
    bool sounded = false, longEnough = false;
    double rejectionDb = 0.0, rectangleShare = 0.0, lassoShare = 0.0;
    double energy = 0.0;
    // A step between two frames steeper than anything inside the drawn bands can make: the
    // output jumped.
    bool jumps = false;
};
inline Heard Measure(const float* sound, size_t size, double rate)
{
    Heard heard;
    heard.sounded = heard.longEnough = true;
    std::vector<std::complex<double>> bins(size);
    for (size_t i = 0; i < size; ++i)
        bins[i] = double(sound[i]) * 0.5 * (1.0 - std::cos(2.0 * std::numbers::pi * double(i) / double(size)));
    Fft(bins);
    double in = 0.0, out = 0.0, near1k = 0.0, near4k = 0.0;
    for (size_t k = 1; k < size / 2; ++k) {
        const double hz = double(k) * rate / double(size), energy = std::norm(bins[k]);
        if (hz < 20.0)
            continue;
        (kRectangle.HoldsFrequency(hz) || kLasso.HoldsFrequency(hz) ? in : out) += energy;
        near1k += std::abs(hz - 1000.0) < 40.0 ? energy : 0.0;
        near4k += std::abs(hz - 4000.0) < 40.0 ? energy : 0.0;
    }
    heard.energy = in + out;
    float peak = 0.0f, step = 0.0f;
    for (size_t i = 0; i < size; ++i) {
        peak = std::max(peak, std::abs(sound[i]));
        if (i > 0)
            step = std::max(step, std::abs(sound[i] - sound[i - 1]));
    }
    heard.jumps = double(step) > 2.0 * std::numbers::pi * std::max(kRectangle.highHz, kLasso.highHz) * peak / rate;
    heard.rejectionDb = 10.0 * std::log10(std::max(in, 1e-30) / std::max(out, 1e-30));
    heard.rectangleShare = in > 0.0 ? near1k / in : 0.0;
    heard.lassoShare = in > 0.0 ? near4k / in : 0.0;
    return heard;
}

inline size_t Onset(const float* sound, size_t frames)
{
    size_t onset = 0;
    while (onset < frames && std::abs(sound[onset]) < 1e-3f)
        ++onset;
    return onset;
}

// 2^15 frames from 1.25 s after the recording starts to sound. The wait lets a selection the
// synthesizer was still taking in when the key went down reach the voice, which reads the pool's
// sample as it plays.
inline Heard Listen(const float* sound, size_t frames, double rate)
{
    constexpr size_t kSize = size_t(1) << 15;
    const size_t onset = Onset(sound, frames), from = onset + size_t(1.25 * rate);
    if (onset >= frames || from + kSize > frames)
        return {onset < frames, false};
    return Measure(sound + from, kSize, rate);
}

// The same over stretches of 2^13 frames, half a stretch apart, from a quarter second after the
// recording starts to sound, those that sound (within 20 dB of the loudest) and do not jump: the
// median and the best of them by their rejection. A program on a real audio server that a loaded
// machine starves of time misses deadlines, and the jump in its output spreads over every band.
struct HeardStretches {
    Heard median, best;
    size_t sounding = 0, smooth = 0;
};
inline HeardStretches ListenSmooth(const float* sound, size_t frames, double rate)
{
    constexpr size_t kSize = size_t(1) << 13;
    HeardStretches heard;
    const size_t onset = Onset(sound, frames);
    std::vector<Heard> stretches;
    for (size_t from = onset + size_t(0.25 * rate); onset < frames && from + kSize <= frames; from += kSize / 2)
        stretches.push_back(Measure(sound + from, kSize, rate));
    double loudest = 0.0;
    for (const Heard& h : stretches)
        loudest = std::max(loudest, h.energy);
    std::vector<Heard> smooth;
    for (const Heard& h : stretches) {
        if (h.energy < 0.01 * loudest)
            continue;
        ++heard.sounding;
        if (!h.jumps)
            smooth.push_back(h);
    }
    heard.smooth = smooth.size();
    heard.median.sounded = onset < frames;
    if (smooth.empty())
        return heard;
    std::sort(smooth.begin(), smooth.end(),
              [](const Heard& a, const Heard& b) { return a.rejectionDb < b.rejectionDb; });
    heard.median = smooth[smooth.size() / 2];
    heard.best = smooth.back();
    return heard;
}

} // namespace DrawnBands
