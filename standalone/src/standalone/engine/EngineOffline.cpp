// The offline render (a bounce): the timeline rendered on the calling thread,
// clips read straight from the clips rather than from the disk rings.
#include "standalone/engine/Engine.h"

#include "platform/os/ThreadPriority.h"

#include <algorithm>

namespace Velmar {

namespace {

// Both locks in the engine's order, released in reverse.
class OfflineLocks {
public:
    OfflineLocks(Atomic::CriticalSection& major, ElementHostImpl* host) : major_(major), host_(host)
    {
        major_.Enter();
        if (host_)
            host_->BeginProcessing();
    }
    ~OfflineLocks()
    {
        if (host_)
            host_->EndProcessing();
        major_.Leave();
    }
    OfflineLocks(const OfflineLocks&) = delete;
    OfflineLocks& operator=(const OfflineLocks&) = delete;

private:
    Atomic::CriticalSection& major_;
    ElementHostImpl* host_;
};

} // namespace

// Stops the engine and suspends both pipes before taking the locks, then sizes the buffers and
// opens a reader for each used slot's clip. RenderOfflineBlock renders only while offline_ is set,
// which happens here last, after every track's slots have been checked.
OfflineRenderStatus Engine::BeginOfflineRender(uint32_t blockFrames, uint64_t start)
{
    StopFirst();
    uiPipe_->Suspend();
    diskPipe_->Suspend();
    OfflineLocks locks(major_, host_);
    offlineMix_.Allocate(outputChannels_, blockFrames);
    offlineTrack_.Allocate(outputChannels_, blockFrames);
    // Holds a block of interleaved samples for the widest clip allowed; RenderOfflineTracks turns
    // away clips with more channels than the outputs before it reads into this.
    offlineRead_.assign(std::size_t {blockFrames} * std::max(outputChannels_, channelCount_), 0.0f);
    if (!prepared_ || maxRenderFrames_ < blockFrames)
        PrepareBuffers(blockFrames);
    offlineReaders_.clear();
    for (const EngineTrack& track : tracks_) {
        for (uint32_t index : track.clipSlots) {
            if (index >= kClipSlotCount)
                return OfflineRenderStatus::UnknownSlot;
            const ClipSlot& slot = clipSlots_[index];
            if (!slot.used)
                continue;
            Clip* clip = diskReader_->FindClip(slot.clipId);
            if (!clip)
                return OfflineRenderStatus::UnknownClip;
            const int take = static_cast<int>(diskReader_->GetClipTake(slot.clipId).value_or(0));
            // Keyed by clip id, so slots that share a clip also share one reader.
            OfflineClip& entry = offlineReaders_[slot.clipId];
            entry.clip = clip;
            entry.reader = std::shared_ptr<EditList::Reader>(clip->CreateReader(take));
        }
    }
    ResetAllPlugins();
    playPosition_ = start;
    offline_ = true;
    return OfflineRenderStatus::Done;
}

// Adds each visible track into outputs, which the caller must have zeroed. An error returns at
// once, so outputs may then hold only some of the tracks.
OfflineRenderStatus Engine::RenderOfflineTracks(uint32_t f, float* const* outputs, const TransportInfo& info)
{
    const uint64_t p = playPosition_;
    for (EngineTrack& track : tracks_) {
        if (track.hidden)
            continue;
        offlineTrack_.Zero(f);
        float* const* trackBuffers = offlineTrack_.pointers.data();
        for (uint32_t index : track.clipSlots) {
            const ClipSlot& slot = clipSlots_[index];
            if (!slot.used)
                continue;
            // The length test is needed because start + length - 1 wraps for an empty slot at 0. A
            // slot at 100 with length 50 ends on frame 149, so a block starting at 149 still
            // overlaps and one at 150 does not.
            const bool overlaps = slot.length != 0 && slot.start < p + f && slot.start + slot.length - 1 >= p;
            if (!overlaps && !slotArmed_[index])
                continue;
            const uint64_t clipOffset = p > slot.start ? p - slot.start : 0;
            const uint64_t blockOffset = slot.start > p ? slot.start - p : 0;
            // Armed slots can get here without overlapping; this drops those with no frames in the
            // block and keeps the subtractions below from wrapping.
            if (clipOffset >= slot.length || blockOffset >= f)
                continue;
            // With a block of 512 at 1000 and a slot at 1200 of length 100, blockOffset is 200 and
            // wanted is min(100, 312) = 100.
            const auto wanted = static_cast<uint32_t>(std::min<uint64_t>(slot.length - clipOffset, f - blockOffset));
            const auto found = offlineReaders_.find(slot.clipId);
            if (found == offlineReaders_.end() || !found->second.clip)
                return OfflineRenderStatus::UnknownClip;
            Clip& clip = *found->second.clip;
            const int channels = clip.GetChannelCount();
            if (channels < 1 || static_cast<uint32_t>(channels) > outputChannels_)
                return OfflineRenderStatus::ChannelCount;
            // Needed before every read, since another slot may have moved the shared reader.
            found->second.reader->Seek(clipOffset);
            uint32_t got = 0;
            int error = 0;
            if (!clip.ReadInterleaved(found->second.reader.get(), wanted, offlineRead_.data(), &got, &error) ||
                got < wanted)
                continue;
            if (track.channels != 2 || outputChannels_ != 2)
                return OfflineRenderStatus::NotStereo;
            const auto stride = static_cast<std::size_t>(channels);
            // A mono clip feeds both sides from its one channel; of a clip with more than two,
            // only the first two are used.
            const std::size_t second = channels > 1 ? 1 : 0;
            for (uint32_t i = 0; i < wanted; ++i) {
                trackBuffers[0][blockOffset + i] += offlineRead_[i * stride];
                trackBuffers[1][blockOffset + i] += offlineRead_[i * stride + second];
            }
        }
        ProcessTrack(track, info, f, trackBuffers, true);
        if (track.channels != 2 || outputChannels_ != 2)
            return OfflineRenderStatus::NotStereo;
        for (uint32_t c = 0; c < 2; ++c)
            for (uint32_t i = 0; i < f; ++i)
                outputs[c][i] += trackBuffers[c][i];
    }
    return OfflineRenderStatus::Done;
}

OfflineRenderStatus Engine::RenderOfflineBlock(uint32_t f, float* const* outputs)
{
    // The offlineMix_ size check ties f to the block size given to BeginOfflineRender, which
    // offlineTrack_ and offlineRead_ were sized for as well.
    if (!offline_ || f == 0 || !outputs || offlineMix_.pointers.size() != outputChannels_ ||
        offlineMix_.samples.size() < std::size_t {f} * outputChannels_ || f > maxRenderFrames_)
        return OfflineRenderStatus::NotActive;
    OfflineLocks locks(major_, host_);
    // The id is stored before the flag and cleared after it, so the flag is not up without an id.
    // Errors below travel in status instead of returning early, so both get cleared at the end.
    audioMark_.threadId.store(Platform::Os::CurrentThreadId());
    audioMark_.active.store(true);
    TransportInfo info;
    info.playing = 1;
    info.position = playPosition_;
    info.tempo = tempo_;
    PushTransport(info);
    mixBus_.Zero(f);
    std::fill(offlineMix_.samples.begin(), offlineMix_.samples.end(), 0.0f);
    for (uint32_t c = 0; c < outputChannels_; ++c)
        std::fill(outputs[c], outputs[c] + f, 0.0f);

    OfflineRenderStatus status = RenderOfflineTracks(f, outputs, info);
    if (status == OfflineRenderStatus::Done) {
        // Chain 1 runs on the summed tracks before the bus is added; chain 0 below runs after the
        // bus has been mixed in, so it processes both.
        ProcessChain(chains_[1], info, f, outputChannels_, outputChannels_, outputs, true);
        if (mixBusEnabled_) {
            if (mixBus_.samples.size() < std::size_t {f} * channelCount_) {
                status = OfflineRenderStatus::MixBusTooSmall;
            } else {
                ProcessChain(chains_[3], info, f, outputChannels_, channelCount_, mixBus_.pointers.data(), true);
                MixChannels(true, f, outputChannels_, mixBus_.pointers.data(), outputChannels_, outputs, mixBusGain_);
            }
        }
    }
    if (status == OfflineRenderStatus::Done) {
        ProcessChain(chains_[0], info, f, outputChannels_, outputChannels_, outputs, true);
        playPosition_ += f;
    }
    audioMark_.active.store(false);
    audioMark_.threadId.store(0);
    return status;
}

// Does nothing unless a render is on, so a second call returns at once.
void Engine::EndOfflineRender()
{
    if (!offline_)
        return;
    ResetAllPlugins();
    offlineReaders_.clear();
    offlineMix_ = {};
    offlineTrack_ = {};
    offline_ = false;
}

} // namespace Velmar
