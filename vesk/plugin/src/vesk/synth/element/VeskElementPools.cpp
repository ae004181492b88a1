// The synth element's pools: the UI-side mirrors and the commands that carry each
// change to the engine's records.

#include "vesk/synth/element/VeskElement.h"
#include "vesk/synth/pools/PoolCommands.h"
#include "vesk/synth/pools/Sample.h"

namespace DSP::Vesk {

namespace {

constexpr uint32_t kPools = SynthData::kPoolCount;

// Backs the getters below: an index past the last pool yields an empty value (null pointer or
// frame 0) instead of reading outside the mirror.
template <typename T> T MirrorOf(const std::vector<T>& mirror, uint32_t n)
{
    return n < kPools ? mirror[n] : T();
}

} // namespace

std::shared_ptr<Velmar::Clip> VeskElement::GetPoolClip(uint32_t n) const
{
    return MirrorOf(poolClips_, n);
}

std::shared_ptr<const String> VeskElement::GetPoolFilePath(uint32_t n) const
{
    return MirrorOf(poolFilePaths_, n);
}

std::shared_ptr<const Region> VeskElement::GetPoolSelection(uint32_t n) const
{
    return MirrorOf(poolSelections_, n);
}

std::shared_ptr<Sample> VeskElement::GetPoolSample(uint32_t n) const
{
    return MirrorOf(poolSamples_, n);
}

uint64_t VeskElement::GetPoolLoopStartFrame(uint32_t n) const
{
    return MirrorOf(poolLoopStartFrames_, n);
}

// Empty when either index is out of range, or when the latest playhead entry is not valid or is
// negative; position 0 is a real position and is returned.
std::optional<uint64_t> VeskElement::GetVoicePoolPosition(uint32_t voice, uint32_t n) const
{
    if (voice >= ::PlayheadTable::kVoiceCount || n >= ::PlayheadTable::kPoolCount)
        return std::nullopt;
    const ::PlayheadTable::Latest latest = playheadDisplay_.GetLatest(voice, n);
    return latest.valid && latest.position >= 0 ? std::optional<uint64_t>(uint64_t(latest.position)) : std::nullopt;
}

uint64_t VeskElement::GetPoolLoopEndFrame(uint32_t n) const
{
    return MirrorOf(poolLoopEndFrames_, n);
}

bool VeskElement::IsPoolAwaitingClip(uint32_t n) const
{
    return n < kPools && poolAwaitingClip_[n];
}

void VeskElement::SetPoolAwaitingClip(uint32_t n, bool awaiting)
{
    if (n < kPools)
        poolAwaitingClip_[n] = awaiting;
}

std::shared_ptr<XFadeTable> VeskElement::GetPoolXFadeTable(uint32_t n) const
{
    const auto sample = GetPoolSample(n);
    return sample ? sample->GetXFadeTable() : nullptr;
}

// Ready means the pool has a sample and its pitch mode parameter equals kPitchVennicRT. For n = 2
// the parameter read is "Pool2_Pitch_Mode"; a value of another type than uint32_t counts as not
// ready.
bool VeskElement::IsPoolReady(uint32_t n)
{
    if (n >= kPools || !poolSamples_[n])
        return false;
    const ElementParamValue mode = GetParamValue(1, String("Pool%1_Pitch_Mode").ArgUInt(n));
    const uint32_t* value = std::get_if<uint32_t>(&mode);
    return value && *value == Sample::kPitchVennicRT;
}

uint32_t VeskElement::CountReadyPools()
{
    uint32_t ready = 0;
    for (uint32_t n = 0; n < kPools; ++n)
        ready += IsPoolReady(n) ? 1 : 0;
    return ready;
}

void VeskElement::SetPoolClip(uint32_t n, std::shared_ptr<Velmar::Clip> clip)
{
    if (n >= kPools)
        return;
    // A null clip leaves the flag alone: ReadPoolStateSteps marks the pool as awaiting before it
    // passes null here, and that mark has to survive.
    if (clip)
        poolAwaitingClip_[n] = false;
    // Built before the move below, which leaves clip null.
    PostCommand(std::make_unique<UpdatePoolClipCommand>(&synthData_->pools, n, clip));
    poolClips_[n] = std::move(clip);
}

void VeskElement::SetPoolFilePath(uint32_t n, std::shared_ptr<const String> path)
{
    if (n >= kPools)
        return;
    PostCommand(std::make_unique<UpdatePoolFilePathCommand>(&synthData_->pools, n, path));
    poolFilePaths_[n] = std::move(path);
}

void VeskElement::SetPoolSelection(uint32_t n, std::shared_ptr<const Region> selection)
{
    if (n >= kPools)
        return;
    // The mirror is set first here, so the command must take its selection from the mirror: the
    // parameter is null after the move.
    poolSelections_[n] = std::move(selection);
    PostCommand(std::make_unique<UpdatePoolSelectionCommand>(&synthData_->pools, n, poolSelections_[n]));
}

void VeskElement::SetPoolSample(uint32_t n, std::shared_ptr<Sample> sample)
{
    if (n >= kPools)
        return;
    PostCommand(std::make_unique<UpdatePoolSampleCommand>(synthData_, n, sample));
    poolSamples_[n] = std::move(sample);
    // Must follow the mirror update, because IsPoolReady looks at poolSamples_. The count covers
    // all pools, so a null sample for this one still gets here while another pool is ready.
    if (CountReadyPools() != 0)
        ManageTarshInstances();
}

void VeskElement::SetPoolLoopStartFrame(uint32_t n, uint64_t frame)
{
    if (n >= kPools)
        return;
    // The last argument picks the frame: true for the loop start, false for the loop end in
    // SetPoolLoopEndFrame.
    PostCommand(std::make_unique<UpdatePoolLoopFrameCommand>(&synthData_->pools, n, frame, true));
    poolLoopStartFrames_[n] = frame;
}

// The end frame is the last one inside the loop, not one past it: for a sample-only load of a
// 48000 frame clip, ReadPoolStateSteps passes 47999.
void VeskElement::SetPoolLoopEndFrame(uint32_t n, uint64_t frame)
{
    if (n >= kPools)
        return;
    PostCommand(std::make_unique<UpdatePoolLoopFrameCommand>(&synthData_->pools, n, frame, false));
    poolLoopEndFrames_[n] = frame;
}

void VeskElement::UpdatePoolXFadeTable(uint32_t n, uint64_t length)
{
    if (n >= poolSamples_.size())
        return;
    // Length 0 means no crossfade and sends a null table, the same rule MakePoolSample follows.
    auto table = length != 0 ? std::make_shared<XFadeTable>(uint32_t(length)) : nullptr;
    PostCommand(std::make_unique<UpdatePoolXFadeTableCommand>(&synthData_->pools, n, std::move(table)));
}

} // namespace DSP::Vesk
