#pragma once

// Drivers and measurements shared by the time-stretch tests.

#include "vesk/timestretch/SimpleTimer.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <functional>
#include <numbers>
#include <vector>

namespace StretchTest {

using Signal = std::vector<std::vector<float>>; // channels x frames

inline Signal Tone(int channels, size_t frames, double frequency, double rate, float amplitude = 0.5f)
{
    Signal s(static_cast<size_t>(channels), std::vector<float>(frames));
    for (size_t i = 0; i < frames; ++i) {
        const float v = amplitude * float(std::sin(2.0 * std::numbers::pi * frequency * double(i) / rate));
        for (auto& c : s)
            c[i] = v;
    }
    return s;
}

// Feeds the whole input in the amounts the engine asks for and collects outputCalls
// blocks. beforeCall(call) may change the ratio between calls.
// end, when given, receives the output frame where the stream ended (-1 if it did not).
inline Signal Drive(DSP::SimpleTimer& timer, const Signal& input, int outputCalls,
                    const std::function<void(int)>& beforeCall = {}, int64_t* end = nullptr)
{
    if (end)
        *end = -1;
    const int channels = int(input.size());
    const int block = timer.GetBlock();
    Signal output(static_cast<size_t>(channels), std::vector<float>(size_t(outputCalls) * size_t(block)));
    std::vector<const float*> in(static_cast<size_t>(channels));
    std::vector<float*> out(static_cast<size_t>(channels));
    int64_t position = 0;
    const int64_t length = int64_t(input[0].size());
    for (int call = 0; call < outputCalls; ++call) {
        if (beforeCall)
            beforeCall(call);
        const int64_t required = timer.GetRequiredInput();
        for (int c = 0; c < channels; ++c) {
            in[size_t(c)] = input[size_t(c)].data();
            out[size_t(c)] = output[size_t(c)].data() + size_t(call) * size_t(block);
        }
        DSP::TimeStretchRequest request;
        request.inputs = in.data();
        request.outputs = out.data();
        request.framesOffered = std::min(required, length - position);
        request.framesWanted = required;
        request.inputOffset = position;
        const int64_t result = timer.Process(request);
        if (end && *end < 0 && result < block)
            *end = int64_t(call) * block + result;
        position += std::min(required, length - position);
    }
    return output;
}

// Runs one band stretcher (SOLA or vocoder) over inputs in calls of block frames,
// giving it what it asks for; after() runs behind every call.
template <typename Stretcher>
void Feed(Stretcher& stretcher, const Signal& input, Signal& output, int block, const std::function<void()>& after = {})
{
    const size_t channels = input.size();
    std::vector<const float*> in(channels);
    std::vector<float*> out(channels);
    int64_t position = 0;
    for (size_t done = 0; done + size_t(block) <= output[0].size(); done += size_t(block)) {
        for (size_t c = 0; c < channels; ++c) {
            in[c] = input[c].data();
            out[c] = output[c].data() + done;
        }
        DSP::TimeStretchRequest request;
        request.inputs = in.data();
        request.outputs = out.data();
        request.framesWanted = stretcher.GetRequiredInput();
        request.framesOffered = std::min<int64_t>(request.framesWanted, int64_t(input[0].size()) - position);
        request.inputOffset = position;
        stretcher.Process(request);
        position += request.framesOffered;
        if (after)
            after();
    }
}

// Frequency of the strongest component of x[from, from + n) (n a power of two), by a
// Hann-windowed DFT and parabolic interpolation of the log magnitudes.
inline double PeakFrequency(const std::vector<float>& x, size_t from, size_t n, double rate)
{
    std::vector<double> magnitude(n / 2 + 1);
    for (size_t k = 1; k < n / 2; ++k) {
        std::complex<double> sum;
        for (size_t t = 0; t < n; ++t) {
            const double w = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * double(t) / double(n));
            sum += w * double(x[from + t]) * std::polar(1.0, -2.0 * std::numbers::pi * double(k * t % n) / double(n));
        }
        magnitude[k] = std::abs(sum) + 1e-30;
    }
    const size_t k = size_t(std::max_element(magnitude.begin() + 1, magnitude.end() - 1) - magnitude.begin());
    const double a = std::log(magnitude[k - 1]), b = std::log(magnitude[k]), c = std::log(magnitude[k + 1]);
    const double offset = 0.5 * (a - c) / (a - 2.0 * b + c);
    return (double(k) + offset) * rate / double(n);
}

inline double Rms(const std::vector<float>& x, size_t from, size_t n)
{
    double sum = 0.0;
    for (size_t i = from; i < from + n; ++i)
        sum += double(x[i]) * double(x[i]);
    return std::sqrt(sum / double(n));
}

} // namespace StretchTest
