#pragma once

#include "plugincore/TransformBase.h"

#include <memory>

class Plugin;

namespace DSP {

class VeskTransform;

// The DSP root of an instance: the shared transform machinery around the product transform,
// to which it forwards what the product defines. Called under the instance's locks as the
// shell decides; Process on the audio thread, real-time safe.
class Transform : public TransformBase {
public:
    explicit Transform(Plugin* instance);
    ~Transform() override;

    DSPSetBase* GetDSPSet() override;
    ParamSetImpl* GetParamSet() override;
    // Every element counts for latency in this product.
    bool Query(void* side, void* element) override;
    void QueueMIDI(uint32_t count, const uint32_t* words, const uint32_t* offsets) override;

    VeskTransform& GetProductTransform() const { return *product_; }

protected:
    bool DoConfigure(float sampleRate, uint32_t channelFormat) override;
    void DoProcess(uint32_t frames, float** channels) KV_REALTIME override;

private:
    std::unique_ptr<VeskTransform> product_;
};

} // namespace DSP
