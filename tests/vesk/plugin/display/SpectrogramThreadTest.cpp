// Test labels: threaded
#include "vesk/display/AudioDisplayMemorySource.h"
#include "vesk/display/AudioUpdater.h"
#include "vesk/display/FreqScale.h"
#include "vesk/display/SpectrogramCalculator.h"

#include "support/Eventually.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace {

using TestSupport::Eventually;

// A minute of mono in memory; counts the reads.
constexpr uint32_t kFrames = 60 * 44100;

class CountingSource : public UI::AudioDisplayMemorySource {
public:
    explicit CountingSource(const float* const* channels)
        : AudioDisplayMemorySource("counting", 44100.0f, 1, kFrames, channels, 0, 0)
    {
    }
    bool Read(uint32_t count, double** destination) override
    {
        reads.fetch_add(1, std::memory_order_relaxed);
        return AudioDisplayMemorySource::Read(count, destination);
    }
    std::atomic<int> reads{0};
};

// A long run on the updater's worker sees the stop request of RemoveJob at the
// next column and returns with its work unfinished. Mono, regular STFT and a
// lane of at most 64 rows keep all work on the worker itself.
TEST(SpectrogramThreadTest, RemovingAJobStopsALongRunAtTheNextColumn)
{
    std::vector<float> tone(kFrames);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = float(std::sin(0.1 * double(i)));
    const float* channels[] = {tone.data()};
    auto source = std::make_shared<CountingSource>(channels);
    UI::SpectrogramSettings settings;
    settings.autoResolution = 0;
    settings.lengthLimit = 1000.0f;
    auto calculator = std::make_shared<UI::SpectrogramCalculator>(source, settings, false);
    UI::AudioScaleInfo snapshot;
    snapshot.length = source->GetLength();
    snapshot.visible = {0, source->GetLength() - 1};
    snapshot.freqType = UI::FreqScale::kLinear;
    snapshot.freqLimits = {0.0f, 22050.0f};
    snapshot.freqVisible = {0.0f, 22050.0f};

    UI::AudioUpdater updater;
    updater.AddJob(calculator, 300, 60, snapshot, true);
    updater.SetEnabled(calculator.get(), true);
    ASSERT_TRUE(Eventually([&] { return source->reads.load() > 10; }));
    updater.RemoveJob(calculator.get());
    EXPECT_EQ(calculator->GetRunCount(), 1u);
    EXPECT_LT(calculator->GetComputeProgress(), 100.0f);
    const int reads = source->reads.load();
    // Nothing runs on once the job is gone.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(source->reads.load(), reads);
}

} // namespace
