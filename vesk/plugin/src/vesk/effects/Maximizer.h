#pragma once

#include "dsp/element/ElementDispatcher.h"

#include "vesk/effects/NonHLVMaximizer.h"

#include <memory>

namespace DSP::Vesk {

// The output maximizer: "Amount" 0..100 drives the inner peak maximizer's threshold
// 0..-7.5 dB; at 0 the inner maximizer does not run at all. Built by the element set
// under "Maximizer Element".
class Maximizer : public ElementDispatcher {
public:
    // While the element set is being built.
    Maximizer(ElementHost* host, float sampleRate, uint32_t channelFormat);
    ~Maximizer() override;

    // "Amount" of that side above 0. The thread of the side; real-time safe on side 0.
    bool IsActive(int32_t side) override;
    using ElementDispatcher::IsActive;
    Shared::NonHLVMaximizer::NonHLVMaximizer& GetInner() const { return *inner_; }

protected:
    int32_t OnGetLatency(int32_t side) override;
    int32_t OnGetMaxLatency() override;
    void OnReset() override;
    void ProcessAudio(uint32_t frames, float** channels) KV_REALTIME override;

private:
    std::unique_ptr<Shared::NonHLVMaximizer::NonHLVMaximizer> inner_;
    float amount_ = 0.0f;
};

} // namespace DSP::Vesk
