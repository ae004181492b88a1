#pragma once

#include "dsp/ElementDispatcher.h"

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

private:
    float delayTimeLeft_ = 0.0f;
    float delayTimeSyncedLeft_ = 0.0f;
    float delayTimeRight_ = 0.0f;
    float delayTimeSyncedRight_ = 0.0f;
    bool delayHostSync_ = false;
    std::shared_ptr<ModRoutingController> modRouting_;
};

} // namespace DSP::Vesk
