#pragma once

// Drives an effect element through its process call in blocks, on a host whose audio
// counts as running.

#include "dsp/element/ChangeOrigin.h"
#include "dsp/element/ReferenceElementHost.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>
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
template <typename E>
void RunBlocks(E& element, Channels& channels, uint32_t block = 256)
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

inline std::vector<float> Sine(std::size_t frames, double hz, double rate, double amplitude, double phase = 0.0)
{
    std::vector<float> out(frames);
    for (std::size_t i = 0; i < frames; ++i)
        out[i] = float(amplitude * std::sin(2.0 * std::numbers::pi * hz * double(i) / rate + phase));
    return out;
}

inline double Db(double gain) { return 20.0 * std::log10(gain); }

// The amplitude of the hz component of x over [from, from + count), by correlation.
inline double ToneAmplitude(const std::vector<float>& x, double hz, double rate, std::size_t from, std::size_t count)
{
    std::complex<double> sum = 0.0;
    for (std::size_t i = from; i < from + count; ++i)
        sum += double(x[i]) * std::polar(1.0, -2.0 * std::numbers::pi * hz * double(i) / rate);
    return 2.0 * std::abs(sum) / double(count);
}

} // namespace EffectTest
