#pragma once

#include "standalone/resampler/ResamplerEngine.h"

#include <cstdint>
#include <vector>

namespace KvResampler {

// Polyphase windowed-sinc conversion from one integer rate to another, in double
// precision, single stage. Tables and buffers are sized by Configure; the
// processing calls allocate nothing and take no lock.
class KvResamplerImpl final : public ResamplerEngine {
public:
    KvResamplerImpl(unsigned inputRate, unsigned outputRate, unsigned channels, BufferingMode mode, unsigned blockSize,
                    const FilterParams& params);

    void Configure(const FilterParams& params) override;
    bool IsApproximate() const override { return approximate_; }
    void Reset() override;
    unsigned GetLatency() const override;
    unsigned GetMaxFramesPerCall() const override;
    unsigned GetFramesForCall(unsigned callsAhead) const override;
    // Audio thread; real-time safe.
    void ProcessDouble(const double* const* input, double* const* output) override;
    // Audio thread; real-time safe.
    void Process(const float* const* input, float* const* output) override;

    // New rates, channels, mode and block with the stored filter. Not real-time safe.
    void SetFormat(unsigned inputRate, unsigned outputRate, unsigned channels, bool fixedInput, unsigned blockSize);

    // For tests: the reduced factors, taps per phase, phases and the prototype.
    uint32_t GetOutputFactor() const { return l_; }
    uint32_t GetInputFactor() const { return m_; }
    uint32_t GetTapsPerPhase() const { return taps_; }
    uint32_t GetPhaseCount() const { return phases_; }
    const std::vector<double>& GetPrototype() const { return prototype_; }

private:
    bool IsIdentity() const { return l_ == 1 && m_ == 1; }
    void BuildFrameTable();
    // One output frame per channel at the current phase and position, then advances.
    template <typename T> void Produce(T* const* output, std::size_t frame);
    template <typename T> void Append(const T* const* input, std::size_t frames);
    // Double buffers are summed in double; float buffers in float (the float interface
    // stays above 130 dB SNR, at twice the speed).
    template <typename T> void ProcessBlock(const T* const* input, T* const* output);
    void Drop(std::size_t frames);

    uint32_t inputRate_;
    uint32_t outputRate_;
    uint32_t l_ = 1;
    uint32_t m_ = 1;
    uint32_t taps_ = 4;
    uint32_t channels_;
    double latency_ = 0.0;
    uint32_t phase_ = 0;
    uint32_t phase0_ = 0;
    uint64_t position0_ = 0;
    uint64_t position_ = 0;
    uint32_t callIndex_ = 0;
    double centroid_ = 0.0;
    FilterParams params_;
    uint32_t phases_ = 1;
    std::vector<double> prototype_;
    std::vector<double> phaseTable_;     // phases_ rows of taps_ coefficients
    std::vector<float> phaseTableFloat_; // the same in float, for the float interface
    std::vector<uint32_t> nextPhase_;
    std::vector<uint32_t> advance_;
    std::vector<uint32_t> frameTable_;
    // Per channel: taps - 1 frames of history, the frames of the call, and one zero
    // frame behind them (the last output of an upsampling call may reach it).
    std::vector<std::vector<double>> history_;
    std::vector<std::vector<float>> historyFloat_; // the same frames in float, kept alongside
    std::size_t historyFrames_ = 0;
    bool fixedInput_;
    bool approximate_ = false;
    uint32_t blockSize_;
};

} // namespace KvResampler
