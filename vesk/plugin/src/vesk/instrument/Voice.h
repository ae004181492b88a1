#pragma once

#include "vesk/instrument/Generator.h"
#include "vesk/instrument/WideLoops.h"

#include <memory>
#include <vector>

namespace Instrument {

// A generator that sums the outputs of its child generators, applies a gain and plays a short
// raised-cosine fade when it starts or stops abruptly. Built with its children off the audio
// thread; every other operation runs on the audio thread and is real-time safe.
class Voice : public Generator {
public:
    enum Transition : int32_t {
        Steady = 0,
        FadingIn = 1,
        FadingOut = 2,
        Silenced = 3,
    };

    // The fade tables hold round(sampleRate x transitionMs / 1000) entries.
    Voice(float sampleRate, uint32_t channelCount, uint32_t blockLength, float transitionMs);
    ~Voice() override;

    // Active or releasing when any child generator is.
    bool IsActive() const override;
    bool IsReleasing() const override;
    void SetState(int32_t state) override;
    void Reset() override;
    void NoteOn(uint32_t offset) override;
    void NoteOff(uint32_t offset) override;
    uint32_t Render(uint32_t frames) override;
    // Building thread only (the vector may grow past its reserve).
    virtual void AddGenerator(std::shared_ptr<Generator> generator);
    virtual void SetGenerator(uint32_t index, std::shared_ptr<Generator> generator);
    // A muted generator is still rendered but not summed.
    virtual void SetGeneratorMuted(uint32_t index, bool muted);
    virtual bool IsGeneratorMuted(uint32_t index) const;
    // Fades out from offset of the next rendered block.
    virtual void ScheduleRelease(uint32_t offset);
    virtual bool IsStopped() const { return transition_ == Silenced; }
    // After the children rendered, before they are summed.
    virtual void OnGeneratorsRendered(uint32_t frames);

    void StartFadeIn(uint32_t offset);
    void StartFadeOut(uint32_t offset);
    uint32_t RenderBlock(uint32_t frames, bool applyTransition);
    void RenderTransition(uint32_t frames, float* const* channels, bool advance);
    const std::shared_ptr<Generator>& GetGenerator(uint32_t index) const { return generators_[index]; }
    uint32_t GetGeneratorCount() const { return uint32_t(generators_.size()); }
    // An idle generator whose whole output was found +0 before this block's
    // OnGeneratorsRendered: it adds nothing, and a gain on it changes nothing.
    bool IsOutputQuiet(uint32_t index) const { return quiet_[index] != 0; }
    // Off: no output counts as quiet and every one is summed (the tests compare the two).
    void SetQuietSkipping(bool on) { quietSkipping_ = on; }
    void ResetIfFinished();

    int32_t GetTransition() const { return transition_; }
    uint32_t GetTransitionLength() const { return uint32_t(fadeOut_.size()); }
    const std::vector<float>& GetFadeOutTable() const { return fadeOut_; }
    const std::vector<float>& GetFadeInTable() const { return fadeIn_; }
    void SetGain(float gain) { gain_ = gain; }
    void SetGainDisabled(bool disabled) { gainDisabled_ = disabled; }

private:
    void StartTransition(int32_t towards, uint32_t offset);
    // The sounding generators' sum into the output, scaled by the gain unless it is off.
    VESK_WIDE_LOOPS void MixGenerators(uint32_t frames) KV_REALTIME;
    bool FinishedAndLetGo() const;

    std::vector<std::shared_ptr<Generator>> generators_;
    // Bytes, not bits: read for every generator in every mix.
    std::vector<uint8_t> muted_;
    std::vector<uint8_t> quiet_;
    // The indexes of the generators that sound in the current mix, one slot for each generator.
    std::vector<uint32_t> sounding_;
    bool quietSkipping_ = true;
    int32_t transition_ = Steady;
    std::vector<float> fadeOut_;
    std::vector<float> fadeIn_;
    uint32_t position_ = 0;
    uint32_t startOffset_ = 0;
    bool startPending_ = false;
    bool releaseScheduled_ = false;
    uint32_t scheduledOffset_ = 0;
    float gain_ = 1.0f;
    bool gainDisabled_ = false;
};

} // namespace Instrument
