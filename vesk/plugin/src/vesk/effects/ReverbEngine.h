#pragma once

#include "dsp/blocks/SmoothedValue.h"

#include "vesk/effects/PlateNetwork.h"

#include <cstdint>
#include <memory>

namespace DSP {
class ProcessingMemoryPool;
}

namespace DSP::Reverb {

// The plate reverb's engine: the network plus the glides of its decay, colour, damping,
// width and mix. Setters, Process and Reset run on the processing side under the
// element's processing lock and are real-time safe (Process takes the pool's lock).
class ReverbEngine {
public:
    static constexpr uint32_t kLargestBlock = 16384;
    // Scratch per frame: the mono input, both wet channels and the double work buffer, rounded up.
    static constexpr uint32_t kScratchBytesPerFrame = 28;

    // Allocates; the configuration thread.
    ReverbEngine(float sampleRate, uint32_t largestBlock, uint32_t channelCount,
                 std::shared_ptr<ProcessingMemoryPool> pool);
    ReverbEngine(const ReverbEngine&) = delete;
    ReverbEngine& operator=(const ReverbEngine&) = delete;

    void SetPreDelay(float ms) KV_REALTIME;
    void SetLowCutoff(float hz) KV_REALTIME;
    void SetHighCutoff(float hz) KV_REALTIME;
    void SetBassRatio(float ratio) KV_REALTIME;
    void SetDecayTime(float seconds) KV_REALTIME;
    void SetDampingRatio(float ratio) KV_REALTIME;
    void SetDiffusion(float input1, float input2, float decay1) KV_REALTIME;
    void SetWidth(float width) KV_REALTIME;
    void SetWetPercentage(float percent) KV_REALTIME;
    void SetDryPercentage(float percent) KV_REALTIME;
    void SetSize(float size) KV_REALTIME;

    // In place on the element's channels (one or two).
    void Process(uint32_t frames, float** channels) KV_REALTIME;
    void Reset() KV_REALTIME;

    const PlateNetwork& GetNetwork() const { return network_; }
    // Off: the input stage runs on every block (the tests compare the two).
    void SetRestSkipping(bool on) { network_.SetRestSkipping(on); }
    // Off: the tanks run on every block, also once their tail is far under -120 dBFS.
    void SetTankResting(bool on) { network_.SetTankResting(on); }

private:
    void UpdateDecay() KV_REALTIME;

    float sampleRate_;
    uint32_t channelCount_;
    std::shared_ptr<ProcessingMemoryPool> pool_;
    float preDelayMs_ = 0.0f;
    float lowCutoff_ = 20.0f;
    float highCutoff_ = 20000.0f;
    float inputDiffusion1_ = 0.75f;
    float inputDiffusion2_ = 0.625f;
    float decayDiffusion1_ = 0.7f;
    float size_ = 1.0f;
    SmoothedValue bassRatio_;
    SmoothedValue dampingRatio_;
    SmoothedValue decayTime_;
    SmoothedValue wetGain_;
    SmoothedValue dryGain_;
    SmoothedValue outputGain_;
    SmoothedValue width_;
    SmoothedValue widthCompensation_;
    float dryPercent_ = 0.0f;
    float wetPercent_ = 100.0f;
    float outputLevelDb_ = 0.0f;
    PlateNetwork network_;
};

} // namespace DSP::Reverb
