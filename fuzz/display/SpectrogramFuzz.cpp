// A stored spectrogram record and samples from a file (NaN, infinities and
// denormals included) through the spectrogram calculator: the record as the
// updater hands it over, a run, a scroll and a second run. Leading bytes after the
// record pick the scene: channels, lanes, rate, length, view, picture and
// frequency scale. The algorithm is brought within -3 .. 3, so that every one is
// reached; the budget and the size index (at most 8192 points; negative ones
// stay) are capped so that one input stays quick; the record's checks and every
// cache and pixel index are watched by the sanitizers.
#include "vesk/display/AudioDisplayMemorySource.h"
#include "vesk/display/SpectrogramCalculator.h"

#include "support/FuzzCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr float kRates[] = {44100.0f, 8000.0f, 96000.0f, 0.0f};
constexpr size_t kSceneBytes = 8;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    constexpr size_t kRecord = sizeof(UI::SpectrogramSettings);
    if (size < kRecord + kSceneBytes)
        return 0;
    UI::SpectrogramSettings record;
    std::memcpy(&record, data, kRecord);
    if (!(record.memoryBudget <= 4.0f))
        record.memoryBudget = std::isnan(record.memoryBudget) ? record.memoryBudget : 4.0f;
    record.fftSizeIndex %= 9;
    record.algorithm %= 4;
    std::vector<uint8_t> bytes(kRecord);
    std::memcpy(bytes.data(), &record, kRecord);
    const uint8_t* scene = data + kRecord;
    const unsigned channels = 1 + scene[0] % 2;
    const bool singleLane = scene[0] & 2;
    const float rate = kRates[(scene[0] >> 2) % 4];
    const uint32_t length = 1 + (uint32_t(scene[1]) | uint32_t(scene[2] & 0x0F) << 8);
    const int width = 1 + scene[3] % 64;
    const int height = 1 + scene[4] % 64;
    const uint64_t first = uint64_t(scene[5]) * length / 256;
    const uint64_t last = std::min<uint64_t>(length - 1, first + 1 + uint64_t(scene[6]) * length / 128);
    const int freqType = scene[7] % 6;

    // Samples: the rest as floats, repeated; silence without any.
    const size_t count = (size - kRecord - kSceneBytes) / sizeof(float);
    std::vector<std::vector<float>> samples(channels, std::vector<float>(length, 0.0f));
    if (count > 0)
        for (unsigned c = 0; c < channels; ++c)
            for (uint32_t i = 0; i < length; ++i)
                std::memcpy(&samples[c][i], data + kRecord + kSceneBytes + ((i + c * 7) % count) * sizeof(float),
                            sizeof(float));
    std::vector<const float*> pointers;
    for (auto& s : samples)
        pointers.push_back(s.data());
    auto source = std::make_shared<UI::AudioDisplayMemorySource>("fuzz", rate, channels, length, pointers.data(), 0, 0);

    UI::SpectrogramSettings start;
    start.autoResolution = 0;
    start.fftSizeIndex = 2;
    UI::SpectrogramCalculator calculator(source, start, singleLane);
    bool recompute = false, redraw = false;
    calculator.ApplySettings(bytes, &recompute, &redraw);
    const UI::SpectrogramSettings& applied = calculator.GetApplied();
    FUZZ_CHECK(applied.fftSizeIndex >= 0 && applied.fftSizeIndex <= 11);
    FUZZ_CHECK(applied.paddingIndex >= 0 && applied.paddingIndex <= 7);
    FUZZ_CHECK(applied.overlapIndex >= 0 && applied.overlapIndex <= 7);
    FUZZ_CHECK(applied.windowIndex >= 0 && applied.windowIndex <= 11);
    FUZZ_CHECK(applied.colourMap >= 0 && applied.colourMap <= 7);

    UI::AudioScaleInfo snapshot;
    snapshot.lanes = int(channels);
    snapshot.length = length;
    snapshot.visible = {first, last};
    snapshot.freqType = freqType;
    snapshot.freqLimits = {0.0f, 22050.0f};
    snapshot.freqVisible = {float(scene[5]) * 40.0f, 22050.0f - float(scene[6]) * 40.0f};
    auto picture = UI::DIBits::Create(width, height, 0, true);
    auto run = [&] {
        UI::AudioCalculator::SampleRange dataRange, drawRange, oldData, oldDraw;
        calculator.UpdateScales(snapshot, &dataRange, &drawRange, picture);
        calculator.GetRanges(&oldData, &oldDraw);
        calculator.SetRanges(RangeUnion(oldData, dataRange), RangeUnion(oldDraw, drawRange));
        const int status = calculator.Calculate(picture);
        FUZZ_CHECK(status >= 0 && status <= 2);
        if (status == 0)
            calculator.SetRanges({1, 0}, {1, 0});
    };
    run();
    // A scroll by part of the view, then what it left to draw.
    const uint64_t step = (last - first + 1) / 3;
    if (last + step < length)
        snapshot.visible = {first + step, last + step};
    run();
    return 0;
}
