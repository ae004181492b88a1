#pragma once

#include "dsp/element/ElementDispatcher.h"

#include "vesk/effects/ReverbEngine.h"
#include "vesk/effects/ReverbProcessingMemoryPool.h"

#include <memory>

namespace DSP::Reverb {

// The canopy's plate reverb: mono sum, band limit, pre-delay, diffusion and two decay
// tanks, mixed back with width and dry/wet gains. Change callbacks and ProcessAudio
// run on the processing side under the processing lock, real-time safe for blocks up
// to 16384 frames.
class Reverb : public ElementDispatcher {
public:
    enum Mode : uint32_t { kSmallPlate, kMediumPlate, kLargePlate };

    // While the element set is being built.
    Reverb(ElementHost* host, float sampleRate, uint32_t channelFormat);
    ~Reverb() override;

    void OnPreDelayChanged(float ms);
    void OnLowCutoffChanged(float hz);
    void OnHighCutoffChanged(float hz);
    void OnColorChanged(float color);
    void OnDecayChanged(float seconds);
    void OnDampingChanged(float damping);
    void OnDiffusionChanged(float diffusion);
    void OnWidthChanged(float width);
    void OnMixChanged(float mix);
    void OnBypassChanged(bool bypass);
    void OnModeChanged(uint32_t mode);

    const ReverbEngine& GetEngine() const { return *engine_; }
    void SetRestSkipping(bool on) { engine_->SetRestSkipping(on); }
    void SetTankResting(bool on) { engine_->SetTankResting(on); }
    ProcessingMemoryPool& GetMemoryPool() { return *pool_; }

protected:
    void OnReset() override;
    void ProcessAudio(uint32_t frames, float** channels) KV_REALTIME override;

private:
    std::shared_ptr<ReverbProcessingMemoryPool> pool_;
    std::unique_ptr<ReverbEngine> engine_;
    float preDelay_ = 0.0f;
    float lowCutoff_ = 20.0f;
    float highCutoff_ = 20000.0f;
    float color_ = 50.0f;
    float decay_ = 1.5f;
    float damping_ = 60.0f;
    float diffusion_ = 50.0f;
    float width_ = 1.0f;
    float mix_ = 100.0f;
    bool bypass_ = false;
    bool soloMute_ = false;
    uint32_t mode_ = kMediumPlate;
};

} // namespace DSP::Reverb
