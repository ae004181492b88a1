#pragma once

#include "vesk/instrument/SmoothedValue.h"
#include "vesk/instrument/Voice.h"
#include "vesk/instrument/VoiceBuilder.h"

#include "kvbase/util/threads/RealTime.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace Instrument {

// The note a voice is allocated for, handed on to OnVoiceStarting as it is.
struct NoteStart {
    uint8_t note = 0;
    uint8_t velocity = 0;
};

// Owns a fixed set of voices: hands out free voices for new notes, steals voices when none is
// free, hands a held note back to its voice in the mono modes, renders the active voices into
// a mix bus and applies smoothed pan and gain to it. Built and destroyed off the audio thread,
// never while Process runs; every other operation runs on the audio thread, takes no lock and
// allocates nothing.
class VoiceManager {
public:
    enum StealMode : int32_t {
        NoSteal = 0,
        StealOldest = 1,
        FadeAndHandOver = 2, // the stolen voice fades out and goes to a later allocation
    };
    enum VoiceMode : int32_t {
        Mono = 0,
        Legato = 1,
        Poly = 2,
    };

    VoiceManager(const std::shared_ptr<VoiceBuilder>& builder, uint32_t voiceCount);
    virtual ~VoiceManager();
    VoiceManager(const VoiceManager&) = delete;
    VoiceManager& operator=(const VoiceManager&) = delete;

    virtual uint32_t Process(uint32_t frames) KV_REALTIME;
    virtual void ResetVoices() KV_REALTIME;
    virtual void OnVoiceStolen(std::optional<uint32_t> index);
    // Called once the voice is chosen for note and before it starts, so that a derived manager
    // can tune it to the note. Audio thread.
    virtual void OnVoiceStarting(uint32_t index, const NoteStart& note);
    virtual void OnHandoverBegin(uint32_t releasedIndex, uint32_t heldIndex);
    virtual void OnHandoverEnd(uint32_t releasedIndex, uint32_t heldIndex);

    // The voice that now plays note, whose note-on lies at offset; empty when none can be
    // given now (the caller retries later).
    std::optional<uint32_t> AllocateVoice(const NoteStart& note, uint32_t offset) KV_REALTIME;
    void ReleaseVoice(uint32_t index, uint32_t offset) KV_REALTIME;
    // Releases voice index at offset frames from the start of the next processed block.
    void SetPendingRelease(uint32_t index, uint32_t offset);

    void SetStealMode(int32_t mode) { stealMode_ = mode; }
    void SetVoiceMode(int32_t mode) { voiceMode_ = mode; }
    void SetVoiceLimit(uint32_t limit) { voiceLimit_ = limit; }
    void SetGain(float gain) { gain_.SetTarget(gain); }
    void SetPan(float pan) { pan_.SetTarget(pan); }
    void SetBypass(bool bypass) { bypass_ = bypass; }

    int32_t GetVoiceMode() const { return voiceMode_; }
    uint32_t GetVoiceLimit() const { return voiceLimit_; }
    std::shared_ptr<Voice> GetVoice(uint32_t index) const { return voices_[index]; }
    uint32_t GetVoiceCount() const { return uint32_t(voices_.size()); }
    std::optional<uint32_t> GetLastActiveVoice() const;
    std::optional<uint32_t> GetNewestActiveVoice() const;
    uint32_t CountSoundingVoices() const;
    uint32_t CountFadingReleasedVoices() const;
    float* const* GetOutputBuffers() const { return mixChannels_.data(); }
    uint32_t GetOutputChannelCount() const { return uint32_t(mixChannels_.size()); }
    uint32_t GetVoiceBlockFrames() const;
    bool IsVoiceActive(uint32_t index) const { return voices_[index]->IsActive(); }
    const std::vector<uint32_t>& GetActiveList() const { return active_; }
    const std::vector<uint32_t>& GetFreeList() const { return free_; }

protected:
    struct PendingRelease {
        uint32_t offset = 0;
        bool pending = false;
    };

    void MakeRoomForVoice(uint32_t index, uint32_t offset);
    void Purge();
    void RemoveActive(uint32_t index);

    std::vector<std::shared_ptr<Voice>> voices_;
    std::vector<uint32_t> free_;
    std::vector<uint32_t> active_;
    std::vector<PendingRelease> pendingReleases_;
    uint32_t stolenIndex_ = 0;
    bool stealPending_ = false;
    std::vector<float> mixStorage_;
    std::vector<float*> mixChannels_;
    uint32_t mixBlockLength_;
    SmoothedValue gain_;
    SmoothedValue pan_;
    bool bypass_ = false;
    int32_t stealMode_ = NoSteal;
    int32_t voiceMode_ = Poly;
    uint32_t voiceLimit_;
};

} // namespace Instrument
