/*
 * Keeps a calculator's private time, amplitude and frequency scales in step with display snapshots
 * and runs Compute against them. UpdateScales compares a snapshot with the one last applied and
 * hands out the sample ranges whose data or pixels are out of date; GetRanges reports them only
 * once SetRanges has stored them. During a run Compute reports through ReportProgress and
 * ReportRender, which publish atomics for other threads and return false when a stop was
 * requested.
 */
#include "vesk/display/AudioCalculator.h"

namespace UI {

AudioCalculator::AudioCalculator(std::shared_ptr<AudioDisplaySource> source, bool singleLane)
    : source(std::move(source)), singleLane(singleLane), timeScale("AudioCalculator TimeScale", -1, -1),
      ampScale("AudioCalculator AmpScale"), freqScale("AudioCalculator FreqScale", true)
{
    // What the new scales hold.
    applied.lanes = ampScale.laneCount;
    // Read from the scales rather than left at the record's own defaults: a default that happened
    // to equal the first snapshot would make UpdateScales skip a scale that holds something else.
    applied.length = timeScale.GetLength();
    applied.visible = timeScale.GetVisibleRange();
    applied.ampLimits = ampScale.GetLimits();
    applied.ampVisible = ampScale.GetRange();
    applied.freqType = freqScale.GetScaleType();
    applied.freqLimits = freqScale.GetLimits();
    applied.freqVisible = freqScale.GetRange();
}

AudioCalculator::~AudioCalculator() = default;

void AudioCalculator::ApplySettings(const std::vector<uint8_t>&, bool* recomputeAll, bool* redrawAll)
{
    *recomputeAll = false;
    *redrawAll = false;
}

void AudioCalculator::GetRanges(SampleRange* data, SampleRange* draw) const
{
    *data = dataRange;
    *draw = drawRange;
}

void AudioCalculator::SetRanges(const SampleRange& data, const SampleRange& draw)
{
    dataRange = data;
    drawRange = draw;
}

AudioCalculator::SampleRange AudioCalculator::ScrollDrawRange(const SampleRange&, const SampleRange& newVisible,
                                                              const std::shared_ptr<DIBits>&)
{
    return newVisible;
}

int AudioCalculator::Calculate(const std::shared_ptr<DIBits>& picture)
{
    runCount.fetch_add(1, std::memory_order_relaxed);
    // Cleared so that the display does not take the last run's columns for finished ones of this
    // run. The progress percentages are not reset and keep their old values until Compute reports.
    renderColumns.store(0, std::memory_order_relaxed);
    renderPreviewColumns.store(0, std::memory_order_relaxed);
    // A stop left over from the previous run would end this one at its first report.
    stopRequested.store(false, std::memory_order_relaxed);

    // Compute converts between pixels and values through these scales, so they must match the
    // picture before it starts.
    timeScale.SetPixelWidth(picture->Width());
    ampScale.SetHeight(picture->Height());
    freqScale.SetHeight(picture->Height());

    const int status = Compute(picture);
    return status == kFinished || status == kStopped ? status : kFailed;
}

void AudioCalculator::UpdateScales(const AudioScaleInfo& snapshot, SampleRange* data, SampleRange* draw,
                                   const std::shared_ptr<DIBits>& picture)
{
    *data = {1, 0};
    *draw = {1, 0};
    bool recompute = false;
    bool redraw = false;

    // Against the snapshot last applied rather than what the scales read
    // back: a frequency scale cannot hold every range (a display without one
    // sends empty limits, inside which no range stays empty), and a snapshot
    // that never compares equal would redraw the job at every pick.
    if (applied.length != snapshot.length) {
        timeScale.SetLength(snapshot.length);
        applied.length = snapshot.length;
        // A shorter length may have emptied the visible range.
        applied.visible = timeScale.GetVisibleRange();
        recompute = true;
    }
    // A single-lane calculator stays at one lane whatever the snapshot says, so going from 2 to 6
    // channels costs it no recomputation.
    const int lanes = singleLane ? 1 : snapshot.lanes;
    if (applied.lanes != lanes) {
        ampScale.laneCount = lanes;
        freqScale.laneCount = lanes;
        applied.lanes = lanes;
        recompute = true;
    }
    if (!SameRange(applied.ampLimits, snapshot.ampLimits)) {
        ampScale.SetLimits(snapshot.ampLimits);
        applied.ampLimits = snapshot.ampLimits;
        // The limits emptied the visible range.
        applied.ampVisible = ampScale.GetRange();
        recompute = true;
    }
    // Limits come before the visible range because setting them empties it. If the limits change
    // while the snapshot still shows -0.5 to 0.5, the applied copy is now empty, the comparison
    // fails and the range is set again; without the re-read above it would stay empty.
    if (!SameRange(applied.ampVisible, snapshot.ampVisible)) {
        ampScale.SetRange(snapshot.ampVisible, false);
        applied.ampVisible = snapshot.ampVisible;
        redraw = true;
    }
    if (applied.freqType != snapshot.freqType) {
        freqScale.SetScaleType(snapshot.freqType);
        applied.freqType = snapshot.freqType;
        redraw = true;
    }
    if (!SameRange(applied.freqLimits, snapshot.freqLimits)) {
        freqScale.SetLimits(snapshot.freqLimits.first, snapshot.freqLimits.last);
        applied.freqLimits = snapshot.freqLimits;
        // The parameters clamped their values into the new limits.
        applied.freqVisible = freqScale.GetRange();
        recompute = true;
    }
    if (!SameRange(applied.freqVisible, snapshot.freqVisible)) {
        freqScale.SetRange(snapshot.freqVisible, false);
        applied.freqVisible = snapshot.freqVisible;
        redraw = true;
    }

    // Taken after the length step, so it is the range the time scale really holds at this point.
    const SampleRange oldVisible = applied.visible;
    if (!SameRange(oldVisible, snapshot.visible)) {
        timeScale.SetVisibleRange(snapshot.visible, false);
        applied.visible = snapshot.visible;
        // Old pixels can be reused only if scrolling is the sole change. Going from 0..999 to
        // 100..1099, the base draws 100..1099 and leaves the data range empty.
        if (!recompute && !redraw)
            *draw = ScrollDrawRange(oldVisible, snapshot.visible, picture);
    }

    // Data is recomputed over the whole length, not just the visible part, so a later scroll or
    // zoom needs drawing only. Recompute takes precedence because it includes the full redraw.
    if (recompute) {
        *data = RangeFromStart<unsigned long long>(0, timeScale.GetLength());
        *draw = snapshot.visible;
    } else if (redraw) {
        *draw = snapshot.visible;
    }
}

bool AudioCalculator::ReportProgress(float percent, bool preview)
{
    (preview ? computePreviewProgress : computeProgress).store(percent, std::memory_order_relaxed);
    // The percentage is stored even when a stop is pending; false tells Compute to give up and
    // return kStopped.
    return !IsStopRequested();
}

bool AudioCalculator::ReportRender(float percent, int columns, bool preview)
{
    (preview ? renderPreviewProgress : renderProgress).store(percent, std::memory_order_relaxed);
    // Release: the display reads the pixels of the columns it is told are done.
    (preview ? renderPreviewColumns : renderColumns).store(columns, std::memory_order_release);
    // Columns are published before the stop is checked, so those finished by a stopped run still
    // count.
    return !IsStopRequested();
}

checked_value<double> AudioCalculator::FrequencyToRow(double frequency) const
{
    if (freqScale.GetRange().IsEmpty())
        return {};
    return freqScale.ValueToPosition(frequency);
}

double AudioCalculator::RowToFrequency(double row) const
{
    // With no range shown every row gives the same frequency, for example 20 for limits of 20 to
    // 20000.
    if (!freqScale.GetRange().IsEmpty())
        return freqScale.PositionToValue(row, true);
    const value_range<float> limits = freqScale.GetLimits();
    return limits.IsEmpty() ? 0.0 : limits.first;
}

} // namespace UI
