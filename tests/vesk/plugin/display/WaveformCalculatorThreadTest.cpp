// Test labels: threaded
#include "vesk/display/WaveformCalculator.h"

#include "vesk/display/AudioDisplayMemorySource.h"
#include "vesk/display/AudioUpdater.h"

#include "support/Eventually.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

using SampleRange = value_range<unsigned long long>;

namespace {

using UI::AudioScaleInfo;
using UI::WaveformCalculator;
using UI::WaveformSettings;

using TestSupport::Eventually;

// The entries of pointers aim into the buffers held by channels, so a channel must not be resized
// once pointers is filled.
struct Clip {
    std::vector<std::vector<float>> channels;
    std::vector<const float*> pointers;
};

std::shared_ptr<UI::AudioDisplaySource> StereoSource(size_t frames)
{
    auto clip = std::make_shared<Clip>();
    // The slow sine turns (c + 1) times as fast in the second channel, so the two lanes differ and
    // a mix-up between them would show. The 0.8 factor keeps peaks inside the -1 to 1 amplitude
    // limits.
    for (int c = 0; c < 2; ++c) {
        std::vector<float> s(frames);
        for (size_t i = 0; i < frames; ++i)
            s[i] = 0.8f * std::sin(0.00037f * static_cast<float>(i) * (c + 1)) *
                   std::sin(0.05f * static_cast<float>(i));
        clip->channels.push_back(std::move(s));
    }
    for (const auto& c : clip->channels)
        clip->pointers.push_back(c.data());
    // The local clip pointer ends with this function; the samples outlive it only through the copy
    // handed over as the last argument.
    return std::make_shared<UI::AudioDisplayMemorySource>("Stereo", 44100.0f, 2, static_cast<uint32_t>(frames),
                                                          clip->pointers.data(), 0, frames, clip);
}

AudioScaleInfo Snapshot(uint64_t length, SampleRange visible)
{
    AudioScaleInfo s;
    s.lanes = 2;
    s.length = length;
    s.visible = visible;
    s.ampLimits = {-1.0f, 1.0f};
    s.ampVisible = {-1.0f, 1.0f};
    return s;
}

// Views changed while the worker computes stop its runs; whatever they left
// undone is done later, so the picture ends as a calculation from nothing.
TEST(WaveformCalculatorThreadTest, RunsStoppedOnTheWorkerLeaveNothingUndone)
{
    // One minute at 44100 Hz, 2,646,000 frames per channel.
    const size_t frames = 60 * 44100;
    const WaveformSettings settings;
    auto source = StereoSource(frames);
    UI::AudioUpdater updater;
    auto calculator = std::make_shared<WaveformCalculator>(source, &settings, false);
    auto picture = updater.AddJob(calculator, 300, 101, Snapshot(frames, {0, frames - 1}), true);
    updater.SetEnabled(calculator.get(), true);
    // At least one run must be counted before the views change, otherwise the updates could all
    // precede the worker's first run.
    ASSERT_TRUE(Eventually([&] { return calculator->GetRunCount() >= 1; }));
    const SampleRange views[] = {{1000, 400000}, {0, frames - 1}, {50000, 50000 + 299 * 2000}, {0, frames / 2}};
    // No wait between the updates, so a new view can arrive while the previous one is still being
    // computed.
    for (const SampleRange& view : views)
        updater.UpdateScales(calculator.get(), Snapshot(frames, view));
    // From here on the job is computed on this thread.
    updater.SetBackground(calculator.get(), false);
    // Both ends are inclusive: 450,000 samples over 300 columns, exactly 1500 each.
    const SampleRange last {12345, 12345 + 300 * 1500 - 1};
    updater.UpdateScales(calculator.get(), Snapshot(frames, last));

    // The reference has its own source and sees only the last view, so nothing from earlier runs
    // can reach it.
    UI::AudioUpdater reference;
    auto fresh = std::make_shared<WaveformCalculator>(StereoSource(frames), &settings, false);
    auto expected = reference.AddJob(fresh, 300, 101, Snapshot(frames, last), false);
    reference.SetEnabled(fresh.get(), true);
    ASSERT_EQ(calculator->GetLevels(), fresh->GetLevels());
    for (int y = 0; y < 101; ++y)
        for (int x = 0; x < 300; ++x)
            ASSERT_EQ(picture->At(x, y), expected->At(x, y)) << x << "," << y;
    updater.RemoveJob(calculator.get());
    reference.RemoveJob(fresh.get());
}

} // namespace
