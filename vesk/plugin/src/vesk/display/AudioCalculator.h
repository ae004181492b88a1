#pragma once

#include "vesk/display/AmpScale.h"
#include "vesk/display/AudioDisplaySource.h"
#include "vesk/display/AudioScaleInfo.h"
#include "vesk/display/FreqScale.h"
#include "vesk/display/TimeScale.h"

#include "ui/core/DIBits.h"

#include "kvbase/util/CheckedValue.h"
#include "kvbase/util/ValueRange.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace UI {

// Turns one display's source into that display's picture. The calculator
// never reads the display's scales: it keeps private copies and brings them up
// to a snapshot before each run, working out from the difference which sample
// positions need their data computed again (the data range) and which need
// their picture columns drawn again (the draw range). A run publishes its
// progress and finished columns for the display to repaint from.
// UpdateScales and Calculate run on the thread the updater gives the job (its
// worker or the UI thread), under the updater's locks; the flags and the
// progress are read and written from other threads without a lock.
class AudioCalculator {
public:
    using SampleRange = value_range<unsigned long long>;

    // Compute's answers; Calculate turns every other into kFailed.
    enum Status : int { kFinished = 0, kStopped = 1, kFailed = 2 };

    AudioCalculator(std::shared_ptr<AudioDisplaySource> source, bool singleLane);
    AudioCalculator(const AudioCalculator&) = delete;
    AudioCalculator& operator=(const AudioCalculator&) = delete;

    // Takes the job's settings record; says whether it needs every sample's
    // data computed again and the whole visible part drawn again. The base
    // needs neither.
    virtual void ApplySettings(const std::vector<uint8_t>& settings, bool* recomputeAll, bool* redrawAll);
    virtual void GetRanges(SampleRange* dataRange, SampleRange* drawRange) const;
    // The work of the next Compute.
    virtual void SetRanges(const SampleRange& dataRange, const SampleRange& drawRange);
    virtual ~AudioCalculator();
    // What must be drawn after the view scrolled from oldVisible to newVisible
    // with nothing else changed. The base draws everything visible.
    virtual SampleRange ScrollDrawRange(const SampleRange& oldVisible, const SampleRange& newVisible,
                                        const std::shared_ptr<DIBits>& picture);
    // Does the work of the ranges into picture: kFinished, kStopped (a stop
    // request seen through ReportProgress or ReportRender) or a failure.
    virtual int Compute(const std::shared_ptr<DIBits>& picture) = 0;

    // One run: counts it, sizes the private scales to the picture, computes.
    int Calculate(const std::shared_ptr<DIBits>& picture);
    // Brings the private scales to snapshot; hands out the ranges the change needs.
    void UpdateScales(const AudioScaleInfo& snapshot, SampleRange* dataRange, SampleRange* drawRange,
                      const std::shared_ptr<DIBits>& picture);

    // Set by the updater; any thread.
    bool IsEnabled() const { return enabled.load(std::memory_order_relaxed); }
    void SetEnabled(bool on) { enabled.store(on, std::memory_order_relaxed); }
    void RequestStop() { stopRequested.store(true, std::memory_order_relaxed); }
    bool IsStopRequested() const { return stopRequested.load(std::memory_order_relaxed); }

    // Read by the display at any time. A run's count goes up as it starts; a
    // column count published by a run covers columns whose pixels are written.
    unsigned GetRunCount() const { return runCount.load(std::memory_order_relaxed); }
    float GetComputeProgress() const { return computeProgress.load(std::memory_order_relaxed); }
    float GetComputePreviewProgress() const { return computePreviewProgress.load(std::memory_order_relaxed); }
    float GetRenderProgress() const { return renderProgress.load(std::memory_order_relaxed); }
    float GetRenderPreviewProgress() const { return renderPreviewProgress.load(std::memory_order_relaxed); }
    int GetRenderColumns() const { return renderColumns.load(std::memory_order_acquire); }
    int GetRenderPreviewColumns() const { return renderPreviewColumns.load(std::memory_order_acquire); }

    std::shared_ptr<AudioDisplaySource> GetSource() const { return source; }
    bool IsSingleLane() const { return singleLane; }

    // Held by the display while it reads the job's picture (a paint, a copy): a calculator that
    // may run on the updater's worker changes that picture only under it, and only briefly
    // (PictureHandOver). The UI thread and the job's thread; never the audio thread.
    std::unique_lock<std::mutex> LockPicture() const { return std::unique_lock<std::mutex>(pictureLock); }

protected:
    std::mutex& PictureLock() const { return pictureLock; }
    // Stores the progress; false once a stop is requested.
    bool ReportProgress(float percent, bool preview);
    bool ReportRender(float percent, int columns, bool preview);

    // The private scales, as the run's picture sees them.
    uint64_t GetLength() const { return timeScale.GetLength(); }
    SampleRange GetVisibleRange() const { return timeScale.GetVisibleRange(); }
    uint64_t ColumnToSample(double column) const { return timeScale.PixelToPosition(column, false, true); }
    double ColumnToSamplePosition(double column) const { return timeScale.PixelToPositionF(column, false, true); }
    ScaleValue<int64_t> SampleToColumn(uint64_t position, bool clip) const
    {
        return timeScale.SamplePositionToPixel(position, clip);
    }
    value_range<int> GetLaneRows(int lane) const { return freqScale.ChannelLane(lane); }
    ScaleValue<double> ValueToRow(int lane, float value, bool clip) const
    {
        return ampScale.ValueToPixel(lane, value, clip);
    }
    ScaleValue<int> ValueToRowInt(int lane, float value, bool clip) const
    {
        return ampScale.ValueToPixelRounded(lane, value, clip);
    }
    double RowToValue(int lane, double row, bool clamp) const { return ampScale.PixelToValue(lane, row, clamp); }
    // Nothing while the frequency scale shows no range.
    checked_value<double> FrequencyToRow(double frequency) const;
    // The lower limit while no range is shown, 0 without limits.
    double RowToFrequency(double row) const;

private:
    std::shared_ptr<AudioDisplaySource> source;
    std::atomic<bool> enabled {false};
    std::atomic<bool> stopRequested {false};
    bool singleLane;
    TimeScale timeScale;
    AmpScale ampScale;
    FreqScale freqScale;
    // The snapshot the private scales were last brought to (magRange unused).
    AudioScaleInfo applied;
    SampleRange dataRange {1, 0};
    SampleRange drawRange {1, 0};
    std::atomic<unsigned> runCount {0};
    std::atomic<float> computeProgress {100.0f};
    std::atomic<float> computePreviewProgress {100.0f};
    std::atomic<float> renderProgress {100.0f};
    std::atomic<float> renderPreviewProgress {100.0f};
    std::atomic<int> renderColumns {0};
    std::atomic<int> renderPreviewColumns {0};
    mutable std::mutex pictureLock;
};

} // namespace UI
