#pragma once

#include "dsp/ElementDispatcher.h"

#include <cstdint>
#include <memory>

namespace DSP::Vesk {

class ModRoutingController;

// The effects chain element. Built by the element set under "EffectCanopy".
class EffectsCanopy : public ElementDispatcher {
public:
    // While the element set is being built.
    EffectsCanopy(ElementHost* host, float sampleRate, uint32_t channelFormat);
    ~EffectsCanopy() override;

    // Registers the effects with the routing controller. UI thread.
    void AttachModRouting(std::shared_ptr<ModRoutingController> routing);
    const std::shared_ptr<ModRoutingController>& GetModRouting() const { return modRouting_; }
    // Kept until the effects use them. Audio thread; real-time safe.
    void SetTempo(double tempo) { tempo_ = tempo; }
    double GetTempo() const { return tempo_; }
    // Once per chunk before the elements run; counted until the send buses exist.
    void ClearSendBuffers() { ++sendClears_; }
    uint64_t GetSendClearCount() const { return sendClears_; }

private:
    float delayTimeLeft_ = 0.0f;
    float delayTimeSyncedLeft_ = 0.0f;
    float delayTimeRight_ = 0.0f;
    float delayTimeSyncedRight_ = 0.0f;
    bool delayHostSync_ = false;
    std::shared_ptr<ModRoutingController> modRouting_;
    double tempo_ = 0.0;
    uint64_t sendClears_ = 0;
};

} // namespace DSP::Vesk
