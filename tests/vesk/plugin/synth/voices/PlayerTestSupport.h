#pragma once

// Sample players over one pool record, and the measurements their tests make.

#include "vesk/plugin/synth/pools/SampleTestSupport.h"

#include "vesk/synth/SynthData.h"
#include "vesk/synth/voices/PanTable.h"
#include "vesk/synth/voices/SamplerGen.h"
#include "vesk/timestretch/TarshResampler.h"

#include <cmath>
#include <complex>
#include <memory>
#include <numbers>
#include <vector>

namespace PlayerTest {

using DSP::Vesk::SamplerGen;
using SampleTest::Channels;

inline Channels Sine(double hz, double seconds, uint32_t rate, size_t channels = 1, double phase = 0.0)
{
    Channels x(channels, std::vector<float>(size_t(seconds * rate)));
    for (size_t c = 0; c < channels; ++c)
        for (size_t i = 0; i < x[c].size(); ++i)
            x[c][i] = 0.5f * float(std::sin(2.0 * std::numbers::pi * hz * double(i) / rate + phase));
    return x;
}

// A pool that plays its whole sample at unity gain, pan step off, keys 0..127, root 60.
struct Pool {
    DSP::Vesk::SynthData::PoolRecord record;
    DSP::Vesk::PanTable pan;
    KvTarsh::Resampler resampler {1024, 16};

    Pool()
    {
        resampler.SetKernelWidth(8.0f);
        record.rootNote = 60.0f;
        record.lowNote = 0.0f;
        record.highNote = 127.0f;
        record.pan.value = 200.0f;
    }
    std::unique_ptr<SamplerGen> Player(float rate = 44100.0f, uint32_t channels = 2)
    {
        return std::make_unique<SamplerGen>(rate, channels, 32, &record, &pan, &resampler);
    }
};

inline void Start(SamplerGen& player, uint8_t note, uint32_t offset = 0)
{
    player.Reset();
    player.NoteOn(offset);
    player.SetNote(note);
}

// frames of one channel, rendered in chunks; a chunk that renders nothing leaves silence.
inline std::vector<float> Play(SamplerGen& player, size_t frames, uint32_t chunk = 32, uint32_t channel = 0)
{
    std::vector<float> y;
    y.reserve(frames);
    while (y.size() < frames) {
        const uint32_t n = uint32_t(std::min<size_t>(chunk, frames - y.size()));
        const uint32_t rendered = player.Render(n);
        const float* out = player.GetOutputChannel(channel);
        for (uint32_t i = 0; i < n; ++i)
            y.push_back(rendered ? out[i] : 0.0f);
    }
    return y;
}

// Hann-windowed spectrum magnitude of x at hz.
inline double Magnitude(const std::vector<float>& x, size_t from, size_t n, double hz, double rate)
{
    std::complex<double> sum = 0.0, z = 1.0;
    const std::complex<double> w = std::polar(1.0, -2.0 * std::numbers::pi * hz / rate);
    for (size_t i = 0; i < n; ++i) {
        const double hann = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * double(i) / double(n));
        sum += hann * double(x[from + i]) * z;
        z *= w;
    }
    return std::abs(sum);
}

inline double LevelDb(const std::vector<float>& x, size_t from, size_t n, double hz, double rate)
{
    return 20.0 * std::log10(Magnitude(x, from, n, hz, rate) + 1e-300);
}

// The spectral peak within two bins of guess: a grid of sixteenth bins refined by a
// parabola through the log magnitudes.
inline double PeakHz(const std::vector<float>& x, size_t from, size_t n, double guess, double rate)
{
    const double step = rate / double(n) / 16.0;
    int best = 0;
    double bestLevel = -1.0;
    std::vector<double> levels;
    for (int k = -32; k <= 32; ++k) {
        levels.push_back(std::log(Magnitude(x, from, n, guess + k * step, rate) + 1e-300));
        if (levels.back() > bestLevel || k == -32) {
            bestLevel = levels.back();
            best = k;
        }
    }
    if (best == -32 || best == 32)
        return guess + best * step;
    const double a = levels[size_t(best + 31)], b = levels[size_t(best + 32)], c = levels[size_t(best + 33)];
    const double shift = 0.5 * (a - c) / (a - 2.0 * b + c);
    return guess + (best + shift) * step;
}

inline double Cents(double hz, double reference)
{
    return 1200.0 * std::log2(hz / reference);
}

} // namespace PlayerTest
