// Test labels: threaded
#include "vesk/display/AudioDisplayMemorySource.h"
#include "vesk/display/AudioUpdater.h"
#include "vesk/display/FreqScale.h"
#include "vesk/display/SpectrogramCalculator.h"
#include "vesk/display/VeskSpectrogram.h"

#include "vesk/plugin/display/DisplayFixture.h"

#include "support/Eventually.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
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
    std::atomic<int> reads {0};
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

// The editor's case: the pool's spectrogram is a background job, and its display paints (and
// copies its picture, for a freeze and for the finished picture) whenever the UI asks while the
// worker draws. Every step ends on exactly the picture that a foreground display over the same
// scales draws at once.
struct SpectrogramPaintTest : DisplayTest::DisplayFixture {
    static constexpr uint32_t kLength = 24 * 44100;
    // Samples a picture column: twenty seconds in view, long enough a run for many paints.
    static constexpr uint64_t kPerColumn = 4410;

    SpectrogramPaintTest()
    {
        // A stereo sweep, so that every picture column differs from its neighbours.
        for (auto& channel : sweep) {
            channel.resize(kLength);
            double phase = 0.0;
            for (uint32_t i = 0; i < kLength; ++i) {
                phase += 6.283185307179586 * (200.0 + 8000.0 * i / kLength) / 44100.0;
                channel[i] = float(0.7 * std::sin(phase + double(&channel - sweep)));
            }
        }
        // A source each: a source has one read position and one reader at a time.
        const float* channels[] = {sweep[0].data(), sweep[1].data()};
        for (auto& source : sources)
            source = std::make_shared<UI::AudioDisplayMemorySource>("sweep", 44100.0f, 2, kLength, channels, 0, 0);
        holder.SetBounds(0, 0, kWidth, kHeight);
        holder.AddDisplay(shown);
        holder.AddDisplay(reference);
    }

    std::vector<float> sweep[2];
    std::shared_ptr<UI::AudioDisplayMemorySource> sources[2];
    UI::VeskAudioDisplayFrame holder {&audioCanvas, &frame, nullptr, "Frame", &time, &amp, &freq, &mag};
    UI::VeskSpectrogram* shown = new UI::VeskSpectrogram(&audioCanvas, &frame, &holder, "Background", &updater, &time,
                                                         &freq, &mag);
    UI::VeskSpectrogram* reference = new UI::VeskSpectrogram(&audioCanvas, &frame, &holder, "Foreground", &updater,
                                                             &time, &freq, &mag);
};

TEST_F(SpectrogramPaintTest, ABackgroundPictureIsPaintedWhileTheWorkerDrawsIt)
{
    ShowSamples(kLength, {44100, 44100 + kWidth * kPerColumn - 1});
    shown->SetBackground(true);
    shown->SetCompletionSignal(true);
    int completed = 0;
    // Disconnected before `completed` goes: the fixture's teardown may still complete a picture.
    boost::signals2::scoped_connection counting = shown->pictureComplete.connect(
        [&](const std::shared_ptr<UI::DIBits>& p) { completed += p ? 1 : 0; });
    auto both = [&](const std::function<void(UI::VeskSpectrogram&)>& change) {
        change(*reference);
        change(*shown);
    };
    const struct {
        const char* name;
        std::function<void()> change;
    } steps[] = {
        // The foreground picture first, so that the UI paints while the worker draws.
        {"first picture", [&] { both([&](UI::VeskSpectrogram& d) { d.SetSource(sources[&d == shown ? 0 : 1]); }); }},
        // Shifted in place, and three columns drawn.
        {"scroll",
         [&] {
             time.SetVisibleRange({44100 + 3 * kPerColumn, 44100 + (kWidth + 3) * kPerColumn - 1});
         }},
        {"analysis size", [&] { both([](UI::VeskSpectrogram& d) { d.SetFFTSizeIndex(4); }); }},
        // Drawn from the cache; the freeze copies the picture the worker is drawing.
        {"colour map",
         [&] {
             both([](UI::VeskSpectrogram& d) { d.SetColourMap(3); });
             shown->SetFrozen(true);
             shown->SetFrozen(false);
         }},
        {"manual analysis", [&] { both([](UI::VeskSpectrogram& d) { d.SetAutoResolution(false); }); }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        const int runs = completed + 1;
        step.change();
        // Paints at every tick until the worker has finished the step's picture.
        ASSERT_TRUE(TickUntil([&] {
            Paint(*shown);
            return completed >= runs;
        }));
        EXPECT_EQ(shown->GetFrozen(), 0);
        EXPECT_EQ(Paint(*shown), Paint(*reference));
    }
}

} // namespace
