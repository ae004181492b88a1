/*
 * Connects a window to a calculator that the updater runs as a job: SetSource creates and
 * registers it, and later changes of scale, size, settings or activity are passed on through the
 * updater. Results come back by polling: UpdateProgress compares the calculator's column and run
 * counts with those it saw last, and from that invalidates columns, ends a thaw and fires
 * pictureComplete. The picture is held weakly, so each use locks it first and copes with its
 * absence. Completion must be rearmed before a change reaches the updater, and a freeze puts a
 * private copy between the job's picture and the screen.
 */
#include "vesk/display/AudioDisplay.h"

#include "ui/core/DrawContext.h"
#include "ui/core/Frame.h"

#include <algorithm>
#include <cmath>

namespace UI {

// The time scale is used unchecked and must be given; the amplitude, frequency and magnitude
// scales may be null, and later code tests for that.
AudioDisplay::AudioDisplay(AudioCanvas* canvas, Frame* frame, Window* parent, const String& name, AudioUpdater* updater,
                           TimeScale* timeScale, AmpScale* ampScale, FreqScale* freqScale, MagScale* magScale)
    : Window(frame, parent, name), AudioCanvasWindow(canvas), updater(updater), timeScale(timeScale),
      ampScale(ampScale), freqScale(freqScale), magScale(magScale)
{
    Track(timeScale->rangeChanged.connect([this] { OnScaleChanged(); }));
    if (ampScale)
        Track(ampScale->rangeChanged.connect([this] { OnScaleChanged(); }));
    if (freqScale)
        Track(freqScale->rangeChanged.connect([this] { OnScaleChanged(); }));
    if (magScale)
        Track(magScale->rangeChanged.connect([this] { OnScaleChanged(); }));
    // Primed with the starting size, so that a first bounds change that only moves the window is
    // not taken for a resize.
    knownSize = {Width(), Height()};
    timerId = frame->StartTimer(this, kTimerMs, true);
}

AudioDisplay::~AudioDisplay()
{
    // The scale handlers go first, so that no range change can reach the display while its job is
    // being taken down.
    DisconnectTracked();
    ClearSource();
}

void AudioDisplay::SetSource(const std::shared_ptr<AudioDisplaySource>& newSource)
{
    if (!newSource)
        return;
    // Clearing first removes the old job and moves an armed or delivered completion to cleared,
    // from which the new source's first full picture is announced again.
    if (source)
        ClearSource();
    source = newSource;
    calculator = CreateCalculator(source);
    StartJob();
}

void AudioDisplay::ClearSource()
{
    if (!source)
        return;
    if (calculator) {
        // The updater is told while the calculator is still held here, since the job is identified
        // by its raw pointer.
        updater->RemoveJob(calculator.get());
        calculator.reset();
        picture.reset();
    }
    ResetTrackers();
    source.reset();
    // A copy of what the source showed stands in for nothing once it is gone.
    frozenCopy.reset();
    frozenScaled.reset();
    // Only a thaw in progress ends here. A display frozen with 1 stays frozen without a copy, and
    // SetFrozen(false) then goes straight back to live drawing.
    if (frozen == 2)
        frozen = 0;
    InvalidateAll();
    if (completionState == kCompletionArmed || completionState == kCompletionDelivered) {
        // The state changes before the signal, so a handler that asks for it already sees cleared.
        // The null picture tells listeners to let go of the last one.
        completionState = kCompletionCleared;
        pictureComplete(nullptr);
    }
}

void AudioDisplay::ResetTrackers()
{
    lastRunCount = {};
    finalColumns = {};
    previewColumns = {};
}

void AudioDisplay::StartJob()
{
    if (!calculator)
        return;
    // A new calculator's run count has no relation to the old one's. With nothing recorded, its
    // first full picture counts as complete.
    armedRunCount = {};
    // Set directly on the calculator because it is no job yet; once it is added, Activate and
    // Deactivate go through the updater.
    calculator->SetEnabled(keepWhenHidden || IsActive());
    picture = updater->AddJob(calculator, Width(), Height(), BuildScaleInfo(), background);
    if (!background)
        UpdateProgress();
}

void AudioDisplay::SetBackground(bool on)
{
    if (on == background)
        return;
    background = on;
    if (!calculator)
        return;
    updater->SetBackground(calculator.get(), on);
    // Outside background mode, progress is read right after each request instead of at the next
    // timer tick, so columns already finished show up at once.
    if (!background)
        UpdateProgress();
}

void AudioDisplay::SetFreqScaleType(int type)
{
    if (!freqScale || freqScale->GetScaleType() == type)
        return;
    freqScale->SetScaleType(type);
    // Sent again even though the scale's rangeChanged already sent it.
    OnScaleChanged();
}

void AudioDisplay::SendSettings(size_t count, const uint8_t* bytes)
{
    // Rearmed before the settings are sent, for the same reason as in OnScaleChanged: the run they
    // start must not be mistaken for one already seen.
    RearmCompletion();
    if (calculator)
        updater->SetSettings(calculator.get(), count, bytes);
    if (!background)
        UpdateProgress();
}

int AudioDisplay::GetLaneCount() const
{
    // The amplitude scale decides the lanes when there is one, then the frequency scale; a display
    // with neither is a single lane. GetLane keeps the same order, so count and ranges agree.
    if (ampScale)
        return ampScale->laneCount;
    if (freqScale)
        return freqScale->laneCount;
    return 1;
}

value_range<int> AudioDisplay::GetLane(int lane) const
{
    if (ampScale)
        return ampScale->ChannelLane(lane);
    if (freqScale)
        return freqScale->ChannelLane(lane);
    // Ranges include both ends, so a height of 100 gives 0 to 99, and no height gives 1 to 0,
    // which is empty and is skipped by Draw.
    return Height() > 0 ? value_range<int> {0, Height() - 1} : value_range<int> {1, 0};
}

AudioScaleInfo AudioDisplay::BuildScaleInfo() const
{
    // Fields of a scale the display does not have keep the defaults of AudioScaleInfo.
    AudioScaleInfo info;
    info.lanes = GetLaneCount();
    info.length = timeScale->GetLength();
    info.visible = timeScale->GetVisibleRange();
    if (ampScale) {
        info.ampLimits = ampScale->GetLimits();
        info.ampVisible = ampScale->GetRange();
    }
    if (freqScale) {
        info.freqType = freqScale->GetScaleType();
        info.freqLimits = freqScale->GetLimits();
        info.freqVisible = freqScale->GetRange();
    }
    if (magScale)
        info.magRange = magScale->GetRange();
    return info;
}

void AudioDisplay::OnScaleChanged()
{
    if (!source)
        return;
    // Armed before the new run can start: the worker counts a run as it begins, and a count read
    // after it began would take the very run that should complete for the one already seen.
    RearmCompletion();
    if (calculator)
        updater->UpdateScales(calculator.get(), BuildScaleInfo());
    if (!background)
        UpdateProgress();
}

void AudioDisplay::RearmCompletion()
{
    if (completionState == kCompletionOff)
        return;
    completionState = kCompletionArmed;
    // Records the run that is now out of date. If the count reads 7 here, UpdateProgress holds the
    // signal back while it is still 7, even with all columns done, and delivers once a run with
    // another count has filled the width.
    if (calculator)
        armedRunCount = calculator->GetRunCount();
}

void AudioDisplay::OnBoundsChanged()
{
    const Size size {Width(), Height()};
    if (size == knownSize)
        return;
    knownSize = size;
    OnSizeChanged();
}

void AudioDisplay::OnSizeChanged()
{
    ResizeJob();
}

void AudioDisplay::ResizeJob()
{
    // Frozen, the copy stands in at every size a slide passes through: the job is sized once, at
    // the thaw, to where the display came to rest.
    if (frozen == 1)
        return;
    const std::shared_ptr<DIBits> current = picture.lock();
    // Without a picture there is no job to resize, and an equal size would only restart work
    // already done.
    if (!current || (current->Width() == Width() && current->Height() == Height()))
        return;
    RearmCompletion();
    picture = updater->Resize(calculator.get(), Width(), Height());
    if (!background)
        UpdateProgress();
}

void AudioDisplay::Activate()
{
    if (!calculator || calculator->IsEnabled())
        return;
    updater->SetEnabled(calculator.get(), true);
    if (!background)
        UpdateProgress();
}

void AudioDisplay::Deactivate()
{
    if (!keepWhenHidden && calculator && calculator->IsEnabled())
        updater->SetEnabled(calculator.get(), false);
}

void AudioDisplay::OnShow()
{
    Activate();
}

void AudioDisplay::OnHide()
{
    Deactivate();
}

void AudioDisplay::OnAlphaChanged()
{
    if (IsActive())
        Activate();
    else
        Deactivate();
}

void AudioDisplay::OnTimer(int id)
{
    // Suspension also stops completion and thaw checks made from the timer; they resume with the
    // first tick after it is lifted.
    if (static_cast<uint32_t>(id) == timerId && !drawingSuspended)
        UpdateProgress();
}

std::unique_lock<std::mutex> AudioDisplay::LockPicture() const
{
    return calculator ? calculator->LockPicture() : std::unique_lock<std::mutex>();
}

bool AudioDisplay::IsPictureSettled() const
{
    const std::shared_ptr<DIBits> current = picture.lock();
    // With no job, no picture or a paused calculator nothing more will arrive, so waiting callers
    // are released rather than left hanging.
    if (!calculator || !current || !calculator->IsEnabled())
        return true;
    // A frozen display shows its copy, not the picture.
    if (frozen != 0)
        return false;
    if (calculator->GetRenderColumns() < current->Width())
        return false;
    return completionState != kCompletionArmed && completionState != kCompletionCleared;
}

void AudioDisplay::UpdateProgress()
{
    const std::shared_ptr<DIBits> current = picture.lock();
    if (!calculator || !current)
        return;
    // Both counts are limited to this picture's width, so the comparisons and rectangles below
    // never pass its last column.
    const int width = std::max(current->Width(), 0);
    const int final = std::clamp(calculator->GetRenderColumns(), 0, width);
    const int preview = std::clamp(calculator->GetRenderPreviewColumns(), 0, width);
    const unsigned runs = calculator->GetRunCount();

    if (frozen == 2 && final >= width) {
        frozen = 0;
        frozenCopy.reset();
        frozenScaled.reset();
        // The copy may still be on screen where nothing new was finished.
        InvalidateAll();
    }
    // A new run redraws from column 0, so the columns noted for the previous run no longer count
    // as shown.
    if (!lastRunCount || *lastRunCount != runs) {
        lastRunCount = runs;
        finalColumns = {};
        previewColumns = {};
    }
    if ((completionState == kCompletionArmed || completionState == kCompletionCleared) && final >= width &&
        !(armedRunCount && *armedRunCount == runs)) {
        // Marked delivered before the signal goes out, so a handler that leads back here does not
        // fire it a second time.
        completionState = kCompletionDelivered;
        pictureComplete(current);
    }
    // Completion is handled above this check, so a covered or hidden display still reports it. The
    // column trackers stay untouched, and the skipped columns are invalidated once it is visible
    // again.
    if (!IsVisibleUpTo(nullptr))
        return;
    const int height = Height();
    // Invalidates what was added since the last call: with 120 columns done and 300 now, columns
    // 120 to 299. Preview and final columns are tracked apart, so a column is repainted once for
    // its preview and again for its final content.
    auto invalidateColumns = [&](checked_value<int>& done, int now) {
        const int from = done.ValueOr(0);
        if (from <= now - 1 && height > 0)
            Invalidate(Rect {from, now - 1, 0, height - 1});
        done = now;
    };
    invalidateColumns(previewColumns, preview);
    invalidateColumns(finalColumns, final);
}

void AudioDisplay::Draw(DrawContext& context)
{
    const std::shared_ptr<DIBits> current = picture.lock();
    const int width = Width(), height = Height();
    if (drawingSuspended || !current || width <= 0 || height <= 0 || !calculator)
        return;
    // Frozen, the picture keeps the size it had while the copy is drawn at the display's.
    if (frozen == 0 && (current->Width() != width || current->Height() != height))
        return;
    const unsigned alpha = GetEffectiveAlpha();
    if (frozen == 0) {
        // A background run may be handing columns over meanwhile.
        const std::unique_lock<std::mutex> lock = LockPicture();
        // Blending is skipped only when the window is fully opaque and the display declares its
        // picture opaque.
        current->SetHasAlpha(!(alpha == 255 && IsOpaque()));
        context.DrawImage(*current, current->Bounds(), {0, 0}, alpha);
    } else if (frozenCopy) {
        // Stretched once for each size: a paint comes for every strip the updater finishes.
        if (!frozenScaled || frozenScaled->Width() != width || frozenScaled->Height() != height) {
            frozenScaled = DIBits::Create(width, height, 0, true);
            DIBits::CopyRect(frozenCopy, frozenCopy->Bounds(), frozenScaled, frozenScaled->Bounds());
        }
        context.DrawImage(*frozenScaled, frozenScaled->Bounds(), {0, 0}, alpha);
    }
    // The line lies on the row just above a lane, so a lane starting at row 101 gets it on row
    // 100. Lane 0 has none.
    if (drawLaneSeparators && !calculator->IsSingleLane()) {
        const int lanes = GetLaneCount();
        for (int i = 1; i < lanes; ++i) {
            const value_range<int> lane = GetLane(i);
            if (lane.IsEmpty())
                continue;
            context.DrawLine({0, lane.first - 1}, {width - 1, lane.first - 1}, kSeparatorColour, false, alpha);
        }
    }
    Window::Draw(context);
}

// Moves between three states: 0 draws the job's picture, 1 draws the copy and holds back resizes,
// 2 still draws the copy while the job fills its picture. UpdateProgress leaves 2 once the full
// width is done.
void AudioDisplay::SetFrozen(bool on)
{
    if (on) {
        if (frozen == 1)
            return;
        // Frozen again before a thaw's run finished: the copy shown is still the whole picture,
        // where the job's picture may be half drawn.
        if (frozen != 2 || !frozenCopy) {
            frozenCopy.reset();
            frozenScaled.reset();
            if (const std::shared_ptr<DIBits> current = picture.lock()) {
                // Locked because a background run could otherwise write columns in the middle of
                // the copying.
                const std::unique_lock<std::mutex> lock = LockPicture();
                frozenCopy = current->CloneShared();
            }
        }
        frozen = 1;
        return;
    }
    if (frozen != 1)
        return;
    // Must leave 1 before ResizeJob is called below, which does nothing while the display is
    // frozen.
    frozen = 2;
    // A display that computes nothing (hidden, or at no opacity) would wait for ever for a run.
    if (!frozenCopy || !calculator || !calculator->IsEnabled()) {
        frozen = 0;
        frozenCopy.reset();
        frozenScaled.reset();
        InvalidateAll();
    }
    ResizeJob();
}

bool AudioDisplay::OnMouseWheel(const MouseEvent& event)
{
    if (!wheelZoomEnabled || !picture.lock())
        return false;
    // One wheel notch is 120. Positive steps narrow the visible range, negative ones widen it.
    const double steps = event.wheelDelta / 120.0;
    if (steps == 0.0)
        return true;
    const value_range<unsigned long long> visible = timeScale->GetVisibleRange();
    if (visible.IsEmpty())
        return true;
    const uint64_t length = timeScale->GetLength();
    const uint64_t n = visible.last - visible.first + 1;
    // Single precision, as the zoom has always been figured; limited before
    // the cast, so that no width beyond the type reaches it.
    const float wide = std::round(static_cast<float>(n) * std::pow(wheelZoomBase, static_cast<float>(-steps)));
    const float limited = std::isnan(wide) ? 0.0f : std::clamp(wide, 0.0f, static_cast<float>(length));
    uint64_t m = std::min(static_cast<uint64_t>(limited), length);
    // Rounding could swallow a zoom out at short ranges: 4 frames times 1.1 rounds back to 4, so 5
    // is taken. At full length the extra frame is cut off again below.
    if (steps < 0 && m == n)
        m = n + 1;
    if (m == 0)
        return true;
    m = std::min(m, length);
    const uint64_t anchor = timeScale->PixelToPosition(event.position.x, false, true);
    // The share of the visible range left of the pointer is kept. With 0 to 999 visible, one notch
    // in gives 909 frames; for anchor 500, left is 455 and the new range is 45 to 953. A single
    // visible frame keeps 0, which avoids dividing by zero.
    double r = 0.0;
    if (visible.last != visible.first)
        r = std::clamp((static_cast<double>(anchor) - static_cast<double>(visible.first)) /
                           static_cast<double>(visible.last - visible.first),
                       0.0, 1.0);
    const auto left = static_cast<uint64_t>(std::round(static_cast<double>(m) * r));
    value_range<unsigned long long> range;
    // Near either end the range is pushed against the border at its full width, which also keeps
    // the unsigned subtraction below from wrapping under 0.
    if (anchor <= left)
        range = {0, m - 1};
    else if (anchor >= length - (m - left))
        range = {length - m, length - 1};
    else
        range = {anchor - left, anchor - left + m - 1};
    timeScale->SetVisibleRange(range, false);
    return true;
}

} // namespace UI
