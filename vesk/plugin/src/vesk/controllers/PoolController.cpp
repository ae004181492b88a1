/*
 * Keeps one pool's scales, clip and sample in step with the synth element and passes changes on to
 * the view and to listeners. RefreshFromElement fetches the clip and sample and hands them to
 * SetClip and SetSample, which ignore a pointer they already hold. The visible time range lives in
 * the time scale, except while the pool is stacked without being time master; then it is kept in
 * savedTimeRange_ until SetStacked puts it back.
 */
#include "vesk/controllers/PoolController.h"

#include "vesk/controllers/ToolsController.h"
#include "vesk/controllers/VeskController.h"
#include "vesk/display/AmpScale.h"
#include "vesk/display/FreqScale.h"
#include "vesk/display/MagScale.h"
#include "vesk/display/TimeScale.h"
#include "vesk/synth/element/VeskElement.h"

#include "dsp/selection/Region.h"

#include "zoriduz/audio/Clip.h"

namespace UI {

namespace {
using Samples = value_range<unsigned long long>;

// The whole length as a visible range; empty for no samples.
Samples Whole(uint64_t length)
{
    return Samples::FromStartLength(0, length);
}
} // namespace

PoolController::PoolController(VeskController* root, uint32_t pool)
    : Object(String("PoolController")), root_(root), pool_(pool),
      ampScale_(std::make_unique<AmpScale>(String("AmpScale"))),
      freqScale_(std::make_unique<FreqScale>(String("FreqScale"), true)),
      magScale_(std::make_unique<MagScale>(String("MagScale"))),
      timeScale_(std::make_unique<TimeScale>(String("TimeScale"), 0, 0))
{
    ampScale_->SetLimits({-1.0f, 1.0f});
    ampScale_->laneCount = 1;
    // The first visible range is the scale's default: its range at construction is empty, and a
    // waveform over an empty range draws nothing where it should.
    ampScale_->SetRange(ampScale_->GetDefaultRange(), false);

    freqScale_->laneCount = 1;
    const auto element = root_ ? root_->GetVeskElement() : nullptr;
    const float rate = element ? element->GetSampleRate() : 0.0f;
    // A rate of 48000 gives an upper limit of 24000. With no element the limits are 0 to 0 until
    // SetClip sets them.
    freqScale_->SetLimits(0.0f, rate * 0.5f);
    freqScale_->SetScaleType(kInitialFreqScaleType);

    magScale_->SetRange({-120.0f, 0.0f}, false, true);
}

PoolController::~PoolController()
{
    timeScale_.reset();
    magScale_.reset();
    freqScale_.reset();
    ampScale_.reset();
}

void PoolController::SetClip(std::shared_ptr<Velmar::Clip> clip)
{
    // Compares pointers only, so a clip whose contents changed in place counts as the same one.
    if (clip == clip_)
        return;
    clip_ = std::move(clip);
    if (clip_) {
        const float half = clip_->GetSampleRate() * 0.5f;
        freqScale_->SetLimits(0.0f, half);
        freqScale_->SetRange({0.0f, half}, true);
        timeScale_->SetLength(clip_->GetFrameCount());
        timeScale_->SetVisibleRange(Whole(clip_->GetFrameCount()), false);
    } else {
        // A start above the end marks an empty range, here and for the time scale below.
        freqScale_->SetLimits(1.0f, 0.0f);
        freqScale_->SetRange({1.0f, 0.0f}, false);
        timeScale_->SetLength(0);
        timeScale_->SetVisibleRange({1, 0}, false);
    }
    // The scales are already set, so the view redraws against the new clip's ranges; listeners
    // come last and find scales and view up to date.
    if (view_) {
        view_->SetClip(clip_);
        view_->Refresh();
    }
    ClipChanged();
}

void PoolController::SetSample(std::shared_ptr<DSP::Vesk::Sample> sample)
{
    if (sample == sample_)
        return;
    sample_ = std::move(sample);
    if (view_)
        view_->SetSample(sample_);
    if (const auto tools = root_ ? root_->GetToolsController() : nullptr)
        tools->Refresh();
    SampleChanged();
}

void PoolController::RefreshFromElement()
{
    const auto element = root_ ? root_->GetVeskElement() : nullptr;
    if (pool_ >= VeskController::kPoolCount || !element)
        return;
    SetClip(element->GetPoolClip(pool_));
    const auto region = element->GetPoolSelection(pool_);
    // Without a selection the sample becomes null, which also clears one shown earlier.
    SetSample(region && region->IsNonEmpty() ? element->GetPoolSample(pool_) : nullptr);
    // Needed even when clip and sample stayed the same, because both setters then return without
    // touching the view.
    if (view_)
        view_->Refresh();
}

value_range<unsigned long long> PoolController::GetVisibleTimeRange() const
{
    if (!stacked_ || timeMaster_)
        return timeScale_->GetVisibleRange();
    if (savedTimeRange_.IsValid())
        return savedTimeRange_;
    const uint64_t length = timeScale_->GetLength();
    // Both ends are included, so 100 frames give 0 to 99. A length of 0 would wrap around in the
    // subtraction, hence the empty range.
    return length > 0 ? Samples {0, length - 1} : Samples {1, 0};
}

void PoolController::SetVisibleTimeRange(const value_range<unsigned long long>& range)
{
    if (!stacked_ || timeMaster_)
        timeScale_->SetVisibleRange(range, false);
    else
        savedTimeRange_ = range;
}

void PoolController::SetStacked(bool stacked)
{
    if (stacked == stacked_)
        return;
    stacked_ = stacked;
    if (stacked) {
        // From here on a pool that isn't time master reads and writes this copy, whatever happens
        // to the scale.
        savedTimeRange_ = timeScale_->GetVisibleRange();
        return;
    }
    // Puts the clip's own length back before a range is set on the scale.
    if (clip_)
        timeScale_->SetLength(clip_->GetFrameCount());
    // A time master kept writing to the scale while stacked, so the copy made on entry is out of
    // date.
    if (timeMaster_)
        savedTimeRange_ = timeScale_->GetVisibleRange();
    const uint64_t length = timeScale_->GetLength();
    if (savedTimeRange_.IsValid())
        timeScale_->SetVisibleRange(savedTimeRange_, false);
    else if (length > 0)
        timeScale_->SetVisibleRange({0, length - 1}, false);
}

void PoolController::SetTimeMaster(bool master)
{
    // Only the flag changes; no range is copied between the scale and savedTimeRange_.
    timeMaster_ = master;
    if (view_)
        view_->UpdateTimeAxis();
}

void PoolController::SetFreqScaleType(int32_t type)
{
    if (type == freqScale_->GetScaleType())
        return;
    freqScale_->SetScaleType(type);
    if (view_)
        view_->Refresh();
}

void PoolController::SetAmpRange(const value_range<float>& range)
{
    ampScale_->SetRange(range, false);
}
void PoolController::SetFreqRange(const value_range<float>& range)
{
    freqScale_->SetRange(range, false);
}
void PoolController::SetTimeRange(const value_range<unsigned long long>& range)
{
    // Unlike SetVisibleTimeRange, this writes to the scale even while the range is held apart.
    timeScale_->SetVisibleRange(range, false);
}
value_range<float> PoolController::GetFreqLimits() const
{
    return freqScale_->GetLimits();
}
value_range<float> PoolController::GetFreqRange() const
{
    return freqScale_->GetRange();
}
uint64_t PoolController::GetTimeLength() const
{
    return timeScale_->GetLength();
}
value_range<unsigned long long> PoolController::GetTimeScaleRange() const
{
    return timeScale_->GetVisibleRange();
}

void PoolController::SetToolDiameter(float diameter)
{
    if (view_)
        view_->SetToolDiameter(diameter);
}

} // namespace UI
