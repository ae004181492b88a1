// Direct sample edits: the dots of the visible samples and the drag that rewrites one.
#include "vesk/sampleeditor/EditorSelectionMouseHandler.h"

#include "vesk/controllers/EditorSelectionMouseHandlerDelegate.h"
#include "vesk/display/AmpScale.h"
#include "vesk/display/TimeScale.h"

#include "ui/core/Frame.h"
#include "zoriduz/audio/Clip.h"
#include "zoriduz/audio/EditList.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>

namespace UI {

namespace {

// Frames of version 0 from `start` on, every channel interleaved; false unless all n arrive.
bool ReadFrames(Velmar::Clip& clip, uint64_t start, uint32_t n, std::vector<float>& frames)
{
    // The buffer holds n times the channel count, pre-zeroed: 100 frames of a stereo clip take 200
    // floats. A failed read leaves the vector sized but not meaningful, so callers must drop it on
    // false.
    frames.assign(size_t(n) * size_t(clip.GetChannelCount()), 0.0f);
    std::unique_ptr<Velmar::EditList::Reader> reader = clip.CreateReader(0);
    if (!reader)
        return false;
    reader->Seek(start);
    uint32_t read = 0;
    int error = 0;
    const bool ok = clip.ReadInterleaved(reader.get(), n, frames.data(), &read, &error) && read == n;
    reader->Unregister();
    return ok;
}

// The channel whose samples are shown and edited.
uint32_t EditChannel(EditorSelectionMouseHandlerDelegate& delegate, const Velmar::Clip& clip)
{
    // Callers must have checked that the clip has at least one channel. With none, the subtraction
    // gives -1, which turns into the largest uint32_t and limits nothing.
    const uint32_t entry = delegate.GetSampleEditSourceEntry().ValueOr(0);
    return std::min(entry, uint32_t(clip.GetChannelCount() - 1));
}

} // namespace

void EditorSelectionMouseHandler::ReadDisplayedSamples()
{
    // Cleared before the checks, so each early return leaves no dots from an earlier view.
    sampleValues_.clear();
    sampleDots_.clear();
    if (!delegate_)
        return;
    const TimeScale& time = delegate_->GetTimeScale();
    const auto visible = time.GetVisibleRange();
    const uint64_t n = visible.IsEmpty() ? 0 : visible.Size();
    const std::shared_ptr<Velmar::Clip> clip = delegate_->GetPoolSample();
    if (n == 0 || double(Width()) / double(n) < kDotMinimumPixels || !clip || clip->GetChannelCount() <= 0)
        return;
    // A whole interleaved frame per sample: reading n frames into n floats overran the buffer
    // and mixed the channels.
    std::vector<float> frames;
    if (!ReadFrames(*clip, visible.first, uint32_t(n), frames))
        return;
    const uint32_t channels = uint32_t(clip->GetChannelCount()), channel = EditChannel(*delegate_, *clip);
    const AmpScale& amp = delegate_->GetAmpScale();
    sampleValues_.resize(n);
    sampleDots_.resize(n);
    for (uint64_t i = 0; i < n; ++i) {
        // Frames are interleaved: in a stereo clip, sample 3 of channel 1 is at 3 * 2 + 1 = 7.
        const float value = frames[i * channels + channel];
        sampleValues_[i] = value;
        // A value without a valid row keeps its entry in sampleValues_, while its dot is not
        // filled in and the two vectors stay aligned.
        const auto row = amp.ValueToPixelRounded(0, value, true);
        if (row.valid)
            sampleDots_[i] = {int32_t(time.SamplePositionToPixel(visible.first + i, false).value), row.value, true};
    }
}

// Turns the pixel into one sample position and tests that sample's dot alone, not its neighbours.
// Gives nothing while a gesture or a zoom is running.
std::optional<EditorSelectionMouseHandler::SampleDotHit>
EditorSelectionMouseHandler::HitTestSampleDot(const Point& point)
{
    if (!delegate_ || sampleValues_.empty() || gestureStarted_ || zooming_ || !delegate_->IsWaveformVisible())
        return std::nullopt;
    const std::optional<int> lane = LaneAt(point.y);
    const std::shared_ptr<Velmar::Clip> clip = delegate_->GetPoolSample();
    if (!lane || !clip || clip->GetChannelCount() <= 0)
        return std::nullopt;
    const TimeScale& time = delegate_->GetTimeScale();
    const uint64_t position = time.PixelToPosition(point.x, false, false);
    const uint64_t first = time.GetVisibleRange().first;
    // The comparison with first must come before the subtraction, which is unsigned and would wrap
    // for an earlier position.
    if (position < first || position - first >= sampleDots_.size())
        return std::nullopt;
    const SampleDot& dot = sampleDots_[size_t(position - first)];
    // With whole pixels both tests accept a distance of up to 5: one refuses from 6 on, the other
    // above 5.
    if (!dot.valid || std::abs(dot.x - point.x) >= 6 || std::abs(dot.y - point.y) > 5)
        return std::nullopt;
    return SampleDotHit {position, *lane, dot};
}

// Records what ContinueSampleEdit needs; the sample itself is not written until the pointer moves
// on.
void EditorSelectionMouseHandler::BeginSampleEdit(const Point& point, const SampleDotHit& hit)
{
    editLane_ = hit.lane;
    editGrab_ = point;
    // The distance between pointer and dot is kept so the sample does not jump on the first move:
    // a grab at y 103 of a dot at y 100 stores 3, and a later pointer at y 90 is read as 87.
    editGrabOffset_ = {point.x - hit.dot.x, point.y - hit.dot.y};
    editPosition_ = hit.position;
    editing_ = true;
    editWritten_ = false;
    if (GetFrame())
        GetFrame()->SetCaptureWindow(this);
}

// Writes the value under the pointer into the grabbed sample. delegate_ must be set, since it is
// used here without a check.
void EditorSelectionMouseHandler::ContinueSampleEdit(const Point& point)
{
    const std::shared_ptr<Velmar::Clip> clip = delegate_->GetPoolSample();
    if (!clip || clip->GetChannelCount() <= 0)
        return;
    const uint64_t first = delegate_->GetTimeScale().GetVisibleRange().first;
    // The view may have changed since the grab, so the sample has to lie in the range that
    // sampleValues_ covers.
    if (editPosition_ < first || editPosition_ - first >= sampleValues_.size())
        return;
    const size_t index = size_t(editPosition_ - first);
    const AmpScale& amp = delegate_->GetAmpScale();
    const value_range<float> range = amp.GetRange();
    // The range may run from high to low, while std::clamp needs its lower bound first.
    const float value = std::clamp(float(amp.PixelToValue(editLane_, point.y - editGrabOffset_.y, true)),
                                   std::min(range.first, range.last), std::max(range.first, range.last));
    sampleValues_[index] = value;

    // The whole frame goes back with only the edit channel changed.
    std::vector<float> frame;
    if (!ReadFrames(*clip, editPosition_, 1, frame))
        return;
    frame[EditChannel(*delegate_, *clip)] = value;
    int error = 0;
    if (!clip->ReplaceFrame(editPosition_, frame.data(), &error))
        return;
    Invalidate();

    const value_range<int64_t> edited {int64_t(editPosition_), int64_t(editPosition_)};
    // The first successful write of a drag takes an edit number and commits it below. Later writes
    // replace the same sample again and pass that number on, so a drag makes one commit however
    // many moves it has.
    if (editWritten_) {
        delegate_->DiscardSampleEdit(editNumber_, edited);
        return;
    }
    editNumber_ = delegate_->BeginSampleEdit();
    editWritten_ = true;
    const RegionPtr context = delegate_->GetSelection();
    const String label("Direct Sample Edit");
    const String longLabel = String("Direct Sample Edit [%1%2]").ArgUInt64(editPosition_).Arg(String());
    delegate_->CommitSampleEdit(editNumber_, edited, label, longLabel, 0, int64_t(std::time(nullptr)), context,
                                context);
}

} // namespace UI
