#pragma once

#include "vesk/synth/voices/ResamplingAudioGen.h"

#include <memory>

namespace DSP::Vesk {

class Sample;
struct TarshPlusData;

// A voice's player of one pool's sample: start offset and delay, playback direction,
// key range, the note's pitch with tuning, bend and glide, and the "Vennic RT" path
// through a time-stretch instance. The sample does the reading itself (loops and
// cross-fades) from the settings the player hands it before each read.
//
// Built off the audio thread (allocates); everything else runs on the audio thread
// and is real-time safe.
class SamplerGen : public ResamplingAudioGen {
public:
    SamplerGen(float sampleRate, uint32_t channels, uint32_t maxChunk, SynthData::PoolRecord* pool,
               const PanTable* panTable, KvTarsh::Resampler* resampler);
    ~SamplerGen() override;

    void NoteOn(uint32_t offset) KV_REALTIME override;
    void NoteOff(uint32_t offset) KV_REALTIME override;
    uint32_t Render(uint32_t frames) KV_REALTIME override;
    int64_t GetPlayPosition() const KV_REALTIME override;
    uint64_t GetStretchTimePosition() const KV_REALTIME override;
    bool TakeStretchStart() KV_REALTIME override;
    void ClearState() KV_REALTIME override;
    void SetNote(uint8_t note) KV_REALTIME override;
    void SetGlideTime(std::optional<float> seconds) KV_REALTIME override;
    uint32_t ReadSource(uint32_t count) KV_REALTIME override;
    void Prefill() KV_REALTIME override;
    // Takes over the other's reading (a legato hand-over) unless the pool retriggers.
    void ContinueFrom(const AudioGen& other) KV_REALTIME override;
    void AdvanceGlide(uint32_t frames) KV_REALTIME override;

    // Audio thread (the instance manager's step); moves references only.
    void SetTimeStretchInstance(std::shared_ptr<TarshPlusData> instance) { instance_ = std::move(instance); }
    const std::shared_ptr<TarshPlusData>& GetTimeStretchInstance() const { return instance_; }

    // The modulation graph's "CoarseTune" and "FineTune" of this pool for this voice.
    void SetCoarseTuneInput(Signal input) { coarseInput_ = std::move(input); }
    void SetFineTuneInput(Signal input) { fineInput_ = std::move(input); }

    uint64_t GetReadPosition() const { return readPosition_; }
    uint64_t GetRemainingStartDelay() const { return remainingDelay_; }
    bool IsBackwards() const { return backwards_; }
    uint8_t GetNote() const { return note_; }

    // The pool's ratio for the player's note: tuning, bend and the sample's rate.
    double ComputeTargetRatio() const KV_REALTIME;

private:
    Sample* ValidSample() const KV_REALTIME;
    bool IsOutsideKeyRange() const KV_REALTIME;
    bool IsTimeStretched() const { return pool_->pitchMode == 1 && instance_; }
    // The instance can play this sample: same channels, block and rate as its prepared pitcher.
    bool CanStretch(const Sample& sample) const KV_REALTIME;
    uint32_t RenderStretched(uint32_t frames, double ratio) KV_REALTIME;
    // Raises the pitcher's m frames to the output and returns the frames that go out.
    uint32_t RaiseReducedRate(uint32_t frames, uint32_t m) KV_REALTIME;
    float InputValue(const Signal& input, float otherwise) const KV_REALTIME;
    void ClearCarry() KV_REALTIME;

    std::shared_ptr<TarshPlusData> instance_;
    uint64_t readPosition_ = 0;
    uint64_t lastReadStart_ = 0;
    uint64_t remainingDelay_ = 0;
    bool lastReadBackwards_ = false;
    bool backwards_ = false;
    uint8_t note_ = 60;
    float glideTime_ = 0.0f;
    bool glideTimePresent_ = true;
    Signal coarseInput_, fineInput_;
    uint32_t chunkFrames_;
};

} // namespace DSP::Vesk
