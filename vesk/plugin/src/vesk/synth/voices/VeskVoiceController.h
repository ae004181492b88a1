#pragma once

#include "vesk/instrument/VoiceManager.h"
#include "vesk/synth/voices/KeyBits.h"
#include "vesk/synth/voices/Playheads.h"
#include "vesk/synth/voices/TarshVoiceAccess.h"

#include "kvbase/util/threads/RealTime.h"

#include <array>
#include <atomic>
#include <bit>
#include <bitset>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace Instrument {
class MIDIDispatcher;
class Wavetable;
} // namespace Instrument

namespace DSP::Vesk {

class ModulationSources;
class VeskVoice;
class VeskVoiceBuilder;
struct SynthData;

// The synthesizer's voice manager: turns note, pedal, pressure and wheel events into voice
// starts, releases and hand-overs over 32 voices, renders them into one mix bus per chunk and
// owns the modulation sources all voices share. Built off the audio thread; everything else
// runs on the audio thread, takes no lock and allocates nothing, except the global LFO
// appliers, which the element's notifiers call on the UI thread.
class VeskVoiceController : public Instrument::VoiceManager, public TarshVoiceAccess {
public:
    static constexpr uint32_t kVoiceCount = 32;
    static constexpr uint32_t kMaxChunk = 32;
    static constexpr float kRetrySeconds = 0.02f;

    // The global sources share the builder's phasor and default wavetable.
    VeskVoiceController(const std::shared_ptr<VeskVoiceBuilder>& builder, SynthData* synthData, float sampleRate);
    ~VeskVoiceController() override;

    uint32_t Process(uint32_t frames) KV_REALTIME override;
    void ResetVoices() KV_REALTIME override;
    void OnVoiceStolen(std::optional<uint32_t> index) KV_REALTIME override;
    void OnVoiceStarting(uint32_t index, const Instrument::NoteStart& note) KV_REALTIME override;
    void OnHandoverBegin(uint32_t releasedIndex, uint32_t heldIndex) KV_REALTIME override;
    void OnHandoverEnd(uint32_t releasedIndex, uint32_t heldIndex) KV_REALTIME override;
    void SetSampleRate(float rate) { sampleRate_ = rate; }
    float GetSampleRate() const { return sampleRate_; }

    // Configuring thread, while no chunk is dispatched: registers the six MIDI handlers. The
    // dispatcher must outlive the registration (it also carries the note-on retries).
    void RegisterMIDIHandlers(Instrument::MIDIDispatcher& dispatcher);

    // The handlers' bodies. Audio thread, inside the dispatcher's delivery.
    void HandleMIDINoteOn(uint8_t note, uint8_t velocity, uint32_t offset) KV_REALTIME;
    void HandleMIDINoteOff(uint8_t note) KV_REALTIME;
    void HandleMIDIPitchWheel(uint32_t lsb, uint32_t msb) KV_REALTIME;

    // Audio thread; real-time safe.
    bool NoteOn(uint8_t note, uint8_t velocity) KV_REALTIME { return NoteOnAt(note, velocity, 0); }
    void NoteOff(uint8_t note) KV_REALTIME { NoteOffAt(note, 0); }
    bool NoteOnAt(uint8_t note, uint8_t velocity, uint32_t offset) KV_REALTIME;
    void NoteOffAt(uint8_t note, uint32_t offset) KV_REALTIME;
    void SetSustainPedal(uint32_t value, uint32_t offset) KV_REALTIME;
    void SetPolyPressure(uint8_t note, uint8_t value) KV_REALTIME;
    void SetChannelPressure(uint8_t value) KV_REALTIME;
    // -8192 .. 8191, from the on-screen wheel; `move` is the number RememberBend gave this
    // position, none for a wheel the UI did not remember first.
    void SetPitchWheel(float value, std::optional<uint32_t> move = {}) KV_REALTIME;
    // The bend in cents the voices last received (from a wheel, the MIDI pitch wheel or
    // the UI's wheel), which new notes start from. Any thread; real-time safe.
    float GetRememberedBend() const { return CentsOf(bend_.load(std::memory_order_relaxed)); }
    // The UI's wheel, remembered at once while its command travels, so that the wheel's
    // position answers with it; the voices change only through the command, which carries the
    // number returned here. UI thread.
    uint32_t RememberBend(float cents);
    using Instrument::VoiceManager::SetVoiceLimit;
    // The time-stretch instance limit: parks the voices past count while enabled.
    void SetVoiceLimit(bool enabled, uint32_t count) KV_REALTIME override;
    void SetPolyphony(uint32_t count) KV_REALTIME;
    void ReactivateVoices() KV_REALTIME;
    void StopAllAndForgetKeys() KV_REALTIME override;

    uint32_t GetActiveVoiceCount() const { return uint32_t(active_.size()); }
    void GetKeyStates(std::bitset<128>& out) const { out = keysDown_.Copy(); }
    bool IsSustainDown() const { return sustainDown_; }
    const std::shared_ptr<ModulationSources>& GetModulationSources() const { return globalSources_; }
    std::shared_ptr<VeskVoice> GetVeskVoice(uint32_t index) const;
    // Bounded by the list's reserved capacity: the audio thread never grows it.
    void CollectVoices(std::vector<VeskVoice*>& out) const KV_REALTIME;
    void CollectFreeAndActiveVoices(std::vector<VeskVoice*>& out) const KV_REALTIME;
    // The time-stretch instance manager's view: every voice; the free and active ones
    // (not the parked), in that order.
    void CollectVoices(std::vector<Instrument::Voice*>& out) KV_REALTIME override;
    void CollectUsableVoices(std::vector<Instrument::Voice*>& out) KV_REALTIME override;
    const std::vector<uint32_t>& GetParkedList() const { return parked_; }
    const std::vector<uint32_t>& GetSustainedList() const { return sustained_; }

    // Audio thread, inside the play-head command: fills the table when it has 32 rows.
    void GetPlayheads(double scale, PlayheadTable& table) const KV_REALTIME;

    // Global LFO appliers, reading the element's parameters of LFO n. The processing side.
    void SetLFOAttack(uint32_t n);
    void SetLFODepth(uint32_t n);
    void SetLFOPhase(uint32_t n);
    void SetLFORate(uint32_t n, float hz);
    void SetLFOShape(uint32_t n);
    void SetLFOWavetable(uint32_t n, std::shared_ptr<Instrument::Wavetable> wavetable, bool flag);

private:
    // A note-on waiting in the dispatcher's timed list to be tried again.
    struct Retry {
        uint32_t dueFrame = 0;
        uint8_t note = 0;
        bool used = false;
        bool live = false;
    };
    static constexpr uint32_t kMaxRetries = 128;

    VeskVoice& Voice(uint32_t index) const;
    float GlideSeconds() const;
    void ApplyPitchBend(float cents, std::optional<uint32_t> move = {}) KV_REALTIME;
    static uint64_t PackBend(float cents, uint32_t move)
    {
        return uint64_t(move) << 32 | std::bit_cast<uint32_t>(cents);
    }
    static float CentsOf(uint64_t bend) { return std::bit_cast<float>(uint32_t(bend)); }
    void PostRetry(uint8_t note, uint8_t velocity, uint32_t offset) KV_REALTIME;
    bool TakeRetry(uint8_t note, uint32_t frame, bool& live) KV_REALTIME;
    void CancelRetries(uint8_t note) KV_REALTIME;

    SynthData* synthData_;
    float sampleRate_;
    std::vector<uint32_t> sustained_;
    std::vector<uint32_t> parked_;
    KeyBits keysDown_;
    // The bend in cents and the number of the UI's last wheel move, in one word: the UI's wheel
    // command that arrives after a newer move was remembered still reaches the voices, but must
    // not put its older position back where the UI reads it.
    std::atomic<uint64_t> bend_ {0};
    uint32_t uiMoves_ = 0; // UI thread
    // The last pressure of either kind, which a monophonic line carries on.
    uint8_t pressure_ = 0;
    // The channel's last pressure: a note started later hears it.
    uint8_t channelPressure_ = 0;
    std::shared_ptr<VeskVoice> lastVoice_;
    bool sustainDown_ = false;
    bool voiceLimitOn_ = false;
    std::shared_ptr<ModulationSources> globalSources_;
    Instrument::MIDIDispatcher* dispatcher_ = nullptr;
    uint32_t retryFrames_;
    std::array<Retry, kMaxRetries> retries_ {};
};

} // namespace DSP::Vesk
