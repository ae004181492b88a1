// A stored waveform settings record and float samples (from a file: NaN, the
// infinities and denormals included) drawn by the waveform calculator at a
// view, size and zoom the input picks, then drawn again after a scroll. Every
// column's peaks and every curve value must be finite and every status one of
// the three; ASan watches the pixel writes and the interpolator's reads.
#include "vesk/display/AudioDisplayMemorySource.h"
#include "vesk/display/WaveformCalculator.h"

#include "support/FuzzCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using SampleRange = value_range<unsigned long long>;

// The record, then: channels, single lane, width, height, amplitude view, view start, view length (2 bytes), scroll.
constexpr size_t kHeader = sizeof(UI::WaveformSettings) + 9;
constexpr float kAmpViews[][2] = {{-1.0f, 1.0f}, {-0.01f, 0.01f}, {0.2f, 0.9f}, {-4.0f, 4.0f}};

UI::AudioScaleInfo Snapshot(int lanes, uint64_t length, SampleRange visible, const float* amp)
{
    UI::AudioScaleInfo s;
    s.lanes = lanes;
    s.length = length;
    s.visible = visible;
    s.ampLimits = {-4.0f, 4.0f};
    s.ampVisible = {amp[0], amp[1]};
    return s;
}

void Check(const UI::WaveformCalculator& calculator, int status)
{
    FUZZ_CHECK(status >= 0 && status <= 2);
    for (const auto& lane : calculator.GetColumnEnvelope())
        for (const auto& [low, high] : lane)
            FUZZ_CHECK(std::isfinite(low) && std::isfinite(high));
    for (const auto& lane : calculator.GetCurve())
        for (const auto& point : lane)
            FUZZ_CHECK(std::isfinite(point.first) && std::isfinite(point.second));
    for (const auto& lane : calculator.GetSamplePoints())
        for (const auto& point : lane)
            FUZZ_CHECK(std::isfinite(point.second));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < kHeader)
        return 0;
    const std::vector<uint8_t> record(data, data + sizeof(UI::WaveformSettings));
    const uint8_t* p = data + sizeof(UI::WaveformSettings);
    const unsigned channels = 1 + p[0] % 3;
    const bool singleLane = p[1] & 1;
    const int width = 1 + p[2];
    const int height = 1 + p[3] / 2;
    const float* amp = kAmpViews[p[4] % 4];

    const size_t frames = (size - kHeader) / (sizeof(float) * channels);
    auto samples = std::make_shared<std::vector<std::vector<float>>>(channels, std::vector<float>(frames));
    for (size_t f = 0; f < frames; ++f)
        for (unsigned c = 0; c < channels; ++c)
            std::memcpy(&(*samples)[c][f], data + kHeader + (f * channels + c) * sizeof(float), sizeof(float));
    std::vector<const float*> pointers;
    for (const auto& channel : *samples)
        pointers.push_back(channel.data());
    auto source = std::make_shared<UI::AudioDisplayMemorySource>(
        "Fuzzed", 44100.0f, channels, static_cast<uint32_t>(frames), pointers.data(), 0, frames, samples);

    // Views from a handful of samples (curve and markers) to the whole source.
    const uint64_t first = frames ? p[5] % frames : 0;
    const uint64_t length = std::min<uint64_t>(1 + (p[6] | p[7] << 8), frames - first);
    const SampleRange visible = frames ? SampleRange {first, first + length - 1} : SampleRange {1, 0};
    const int lanes = singleLane ? 1 : static_cast<int>(channels);

    UI::WaveformSettings defaults;
    UI::WaveformCalculator calculator(source, &defaults, singleLane);
    bool recompute = false, redraw = false;
    calculator.ApplySettings(record, &recompute, &redraw);
    auto picture = UI::DIBits::Create(width, height, 0, true);
    SampleRange dataRange, drawRange;
    calculator.UpdateScales(Snapshot(lanes, frames, visible, amp), &dataRange, &drawRange, picture);
    calculator.SetRanges(dataRange, drawRange);
    Check(calculator, calculator.Calculate(picture));

    // A scroll by a few samples either way, drawn into the moved picture.
    const int64_t shift = static_cast<int8_t>(p[8]);
    if (!visible.IsEmpty() && static_cast<int64_t>(visible.first) + shift >= 0 && visible.last + shift < frames) {
        const SampleRange moved {visible.first + shift, visible.last + shift};
        calculator.UpdateScales(Snapshot(lanes, frames, moved, amp), &dataRange, &drawRange, picture);
        calculator.SetRanges(dataRange, drawRange);
        Check(calculator, calculator.Calculate(picture));
    }
    return 0;
}
