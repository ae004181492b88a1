/*
 * Plays notes on a fixed set of voices, addressed by index. AllocateVoice takes an index from
 * free_, or from a running voice as the steal mode allows, and appends it to active_, which thus
 * runs from oldest to newest note. Process applies the releases due, renders the active voices,
 * adds them up, applies pan and gain, and lets Purge move finished voices back to free_. An index
 * is in one list at most; a stolen voice that finished early is in neither and waits for the next
 * request.
 */
#include "vesk/instrument/VoiceManager.h"

#include "vesk/instrument/WideLoops.h"

#include "kvbase/util/vecmath/VecMath.h"

#include <algorithm>
#include <cmath>

namespace Instrument {

namespace {

// A voice's channel summed into the mix's.
VESK_WIDE_LOOPS void AddInto(uint32_t frames, const float* __restrict voice, float* __restrict mix) KV_REALTIME
{
    for (uint32_t f = 0; f < frames; ++f)
        mix[f] += voice[f];
}

} // namespace

VoiceManager::VoiceManager(const std::shared_ptr<VoiceBuilder>& builder, uint32_t voiceCount)
    : mixBlockLength_(builder->GetBlockLength()), voiceLimit_(voiceCount)
{
    builder->Build(voiceCount, voices_);
    free_.reserve(voiceCount);
    // Indexes are taken from the back, so the highest is handed out first. The reserves match the
    // voice count, so neither list has to grow later.
    for (uint32_t i = 0; i < voiceCount; ++i)
        free_.push_back(i);
    active_.reserve(voiceCount);
    pendingReleases_.resize(voiceCount);
    const uint32_t channels = builder->GetChannelCount();
    mixStorage_.assign(size_t(channels) * mixBlockLength_, 0.0f);
    // Pointers into mixStorage_, which must therefore not be resized from here on.
    for (uint32_t c = 0; c < channels; ++c)
        mixChannels_.push_back(mixStorage_.data() + size_t(c) * mixBlockLength_);
    // A one-pole step with a 10 ms time constant: 480 frames at 48000 Hz, a coefficient of about
    // 0.0021.
    const float coefficient = float(1.0 - std::exp(-1.0 / (double(builder->GetSampleRate()) * 0.01)));
    gain_ = {1.0f, 1.0f, coefficient, true};
    pan_ = {0.0f, 0.0f, coefficient, true};
}

VoiceManager::~VoiceManager() = default;

void VoiceManager::OnVoiceStolen(std::optional<uint32_t>)
{
}
void VoiceManager::OnVoiceStarting(uint32_t, const NoteStart&)
{
}
void VoiceManager::OnHandoverBegin(uint32_t, uint32_t)
{
}
void VoiceManager::OnHandoverEnd(uint32_t, uint32_t)
{
}

void VoiceManager::RemoveActive(uint32_t index)
{
    // Finding nothing is normal: Purge may already have dropped a stolen voice.
    auto it = std::find(active_.begin(), active_.end(), index);
    if (it != active_.end())
        active_.erase(it);
}

// Returns nothing when no voice can start now. With FadeAndHandOver the first request only begins
// fading a voice; the caller has to ask again, and gets that voice once it is silent or its
// generators are done.
std::optional<uint32_t> VoiceManager::AllocateVoice(const NoteStart& note, uint32_t offset) KV_REALTIME
{
    uint32_t index = 0;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
        voices_[index]->Reset();
    } else if (stealMode_ == StealOldest) {
        if (active_.empty())
            return std::nullopt;
        index = active_.front();
        voices_[index]->ScheduleRelease(0);
        // Clears the release just scheduled, so the old note is cut without a fade-out.
        voices_[index]->Reset();
        active_.erase(active_.begin());
    } else if (stealMode_ == FadeAndHandOver) {
        if (stealPending_) {
            const Voice& stolen = *voices_[stolenIndex_];
            if (!stolen.IsStopped() && stolen.IsActive())
                return std::nullopt;
            stealPending_ = false;
            index = stolenIndex_;
            RemoveActive(index);
            // A stolen voice whose generators finished first is still silenced: start it clean,
            // as a voice from the free list is.
            voices_[index]->Reset();
        } else {
            if (active_.empty())
                return std::nullopt;
            // The oldest voice already releasing is preferred, then the oldest of all: with voices
            // 2, 0, 1 active and 0 releasing, 0 is taken.
            auto it = std::find_if(active_.begin(), active_.end(),
                                   [this](uint32_t i) { return voices_[i]->IsReleasing(); });
            stolenIndex_ = it != active_.end() ? *it : active_.front();
            stealPending_ = true;
            OnVoiceStolen(stolenIndex_);
            voices_[stolenIndex_]->StartFadeOut(0);
            voices_[stolenIndex_]->NoteOff(0);
            return std::nullopt;
        }
    } else {
        return std::nullopt;
    }
    // Runs before the index joins active_, so the new note is neither counted against the limit
    // nor faded out.
    MakeRoomForVoice(index, offset);
    OnVoiceStarting(index, note);
    active_.push_back(index);
    voices_[index]->NoteOn(offset);
    if (voiceMode_ == Legato && active_.size() > 1) {
        voices_[index]->StartFadeIn(offset);
        for (uint32_t other : active_)
            if (other != index)
                voices_[other]->StartFadeOut(offset);
    }
    return index;
}

void VoiceManager::MakeRoomForVoice(uint32_t index, uint32_t offset)
{
    // The others are faded but sent no note-off, so a voice whose key is still held can take over
    // again in ReleaseVoice.
    if (voiceMode_ != Poly) {
        for (uint32_t other : active_) {
            Voice& v = *voices_[other];
            if (other != index && v.IsActive() && !v.IsStopped())
                v.StartFadeOut(offset);
        }
        return;
    }
    uint32_t sounding = CountSoundingVoices();
    uint32_t total = sounding + CountFadingReleasedVoices();
    // Releasing voices go first. With a limit of 4, three held and one releasing, only the
    // releasing one is faded; with four held, the second loop takes the oldest.
    if (total >= voiceLimit_) {
        for (uint32_t entry : active_) {
            if (total < voiceLimit_)
                break;
            Voice& v = *voices_[entry];
            if (v.IsActive() && v.IsReleasing() && !v.IsStopped()) {
                v.StartFadeOut(offset);
                --total;
            }
        }
    }
    if (sounding >= voiceLimit_) {
        for (uint32_t entry : active_) {
            if (sounding < voiceLimit_)
                break;
            Voice& v = *voices_[entry];
            if (!v.IsReleasing()) {
                v.StartFadeOut(offset);
                v.NoteOff(0);
                OnVoiceStolen(entry);
                --sounding;
            }
        }
    }
}

void VoiceManager::ReleaseVoice(uint32_t index, uint32_t offset) KV_REALTIME
{
    Voice& released = *voices_[index];
    if (released.IsActive() && !released.IsReleasing()) {
        // Comes before the search for a held voice, which skips releasing ones and so passes over
        // this one.
        released.NoteOff(offset);
        if (voiceMode_ == Mono || voiceMode_ == Legato) {
            auto sounding = std::find_if(active_.rbegin(), active_.rend(), [this](uint32_t i) {
                const int32_t t = voices_[i]->GetTransition();
                return t != Voice::FadingOut && t != Voice::Silenced;
            });
            // Only the newest voice not fading out or silenced hands its sound back. With keys A,
            // B and C down, releasing C returns to B, while releasing A starts no handover.
            if (sounding != active_.rend() && *sounding == index) {
                if (const std::optional<uint32_t> held = GetLastActiveVoice()) {
                    OnHandoverBegin(index, *held);
                    voices_[*held]->NoteOn(offset);
                    voices_[*held]->StartFadeIn(offset);
                    OnHandoverEnd(index, *held);
                    released.StartFadeOut(offset);
                }
            }
        }
    }
    pendingReleases_[index].pending = false;
}

void VoiceManager::SetPendingRelease(uint32_t index, uint32_t offset)
{
    if (index < pendingReleases_.size())
        pendingReleases_[index] = {offset, true};
}

uint32_t VoiceManager::Process(uint32_t frames) KV_REALTIME
{
    frames = std::min(frames, mixBlockLength_);
    Util::VecMath::Zero(int(mixStorage_.size()), mixStorage_.data());
    const uint32_t channels = GetOutputChannelCount();
    // Every release due in this block is applied before any voice renders, so a note handed
    // back to an older voice sounds from the release offset of this same block.
    for (uint32_t entry : active_) {
        // Offsets count from the start of the block: with blocks of 512, 700 becomes 188 and is
        // applied in the next one. Nothing called from this loop, hooks included, may change
        // active_.
        PendingRelease& release = pendingReleases_[entry];
        if (release.pending) {
            if (release.offset < frames)
                ReleaseVoice(entry, release.offset);
            else
                release.offset -= frames;
        }
    }
    for (uint32_t entry : active_) {
        Voice& v = *voices_[entry];
        v.Render(frames);
        // Under bypass the voices still run, but the mix stays zero and the glides do not move.
        if (!bypass_)
            for (uint32_t c = 0; c < channels && c < v.GetChannelCount(); ++c)
                AddInto(frames, v.GetOutput()[c], mixChannels_[c]);
    }
    if (!bypass_) {
        if (channels == 2) {
            // The pan and the gain a frame at a time, each rounded as in two passes.
            float* __restrict left = mixChannels_[0];
            float* __restrict right = mixChannels_[1];
            // Pan 0 gives about 0.7071 on both sides, -1 gives 1 and 0, and 0.5 gives about 0.354
            // left and 0.854 right. Each factor is linear on either side of the centre.
            const auto leftOf = [](float c) {
                return c > 0.0f ? 0.70710677f * (1.0f - c) : 1.0f - (c + 1.0f) * 0.29289323f;
            };
            const auto rightOf = [](float c) {
                return c > 0.0f ? 0.70710677f + 0.29289323f * c : 0.70710677f * (c + 1.0f);
            };
            if (frames > 0 && pan_.current == pan_.target && gain_.current == gain_.target) {
                // Both have arrived: every step answers the same, so the factors are taken once.
                const float c = pan_.Step();
                const float g = gain_.Step();
                const float l = leftOf(c), r = rightOf(c);
                for (uint32_t i = 0; i < frames; ++i) {
                    left[i] = (left[i] * l) * g;
                    right[i] = (right[i] * r) * g;
                }
            } else {
                for (uint32_t i = 0; i < frames; ++i) {
                    const float c = pan_.Step();
                    const float g = gain_.Step();
                    left[i] = (left[i] * leftOf(c)) * g;
                    right[i] = (right[i] * rightOf(c)) * g;
                }
            }
        } else {
            // One gain step a frame, shared by the channels; pan is applied to stereo only.
            for (uint32_t i = 0; i < frames; ++i) {
                const float g = gain_.Step();
                for (uint32_t c = 0; c < channels; ++c)
                    mixChannels_[c][i] *= g;
            }
        }
    }
    Purge();
    return frames;
}

void VoiceManager::Purge()
{
    // Compacts in place, keeping the order on which oldest and newest depend. A finished voice
    // reserved by a pending steal must not reach free_, or it could be handed out twice.
    auto keep = active_.begin();
    for (uint32_t entry : active_) {
        if (voices_[entry]->IsActive()) {
            *keep++ = entry;
        } else if (!(stealMode_ == FadeAndHandOver && stealPending_ && entry == stolenIndex_)) {
            free_.push_back(entry);
        }
    }
    active_.erase(keep, active_.end());
}

void VoiceManager::ResetVoices() KV_REALTIME
{
    for (const auto& v : voices_)
        v->Reset();
    // The steal is dropped before the purge, so the stolen voice goes back to the free list.
    stealPending_ = false;
    Purge();
    for (PendingRelease& p : pendingReleases_)
        p.pending = false;
    gain_.Snap();
    pan_.Snap();
}

std::optional<uint32_t> VoiceManager::GetLastActiveVoice() const
{
    // Includes held voices that a newer note has silenced; those are the ones a handover brings
    // back.
    for (auto it = active_.rbegin(); it != active_.rend(); ++it)
        if (!voices_[*it]->IsReleasing())
            return *it;
    return std::nullopt;
}

std::optional<uint32_t> VoiceManager::GetNewestActiveVoice() const
{
    if (active_.empty())
        return std::nullopt;
    return active_.back();
}

uint32_t VoiceManager::CountSoundingVoices() const
{
    // Silenced voices count too, as long as they are not releasing.
    return uint32_t(
        std::count_if(active_.begin(), active_.end(), [this](uint32_t i) { return !voices_[i]->IsReleasing(); }));
}

uint32_t VoiceManager::CountFadingReleasedVoices() const
{
    return uint32_t(std::count_if(active_.begin(), active_.end(), [this](uint32_t i) {
        return voices_[i]->IsReleasing() && !voices_[i]->IsStopped();
    }));
}

uint32_t VoiceManager::GetVoiceBlockFrames() const
{
    return voices_.empty() ? 0 : voices_[0]->GetBlockLength();
}

} // namespace Instrument
