#pragma once

#include "dsp/blocks/IIRState.h"

#include <cstdint>
#include <vector>

namespace DSP {

// Runs designed coefficients (see FilterDesign.h) through the kit's IIR state in
// double precision (single precision in mode 1), converting float blocks in chunks
// of the work buffer. Accepted shapes: one section of any order m >= 1, or several
// second-order sections; anything else (order 0, no channels, several sections of
// another order) makes a filter without states that passes its input through.
// Coefficients are per section b0 .. bm, a0 .. am. Processing uses the first
// channel's state. Built and re-coefficiented on the configuring thread; Process,
// ProcessSample, SetCoefficients and Reset belong to one processing thread and are
// real-time safe (Process allocates only after ReserveWork below 16).
class MultiChannelIIRFilter {
public:
    static constexpr int kMaxWork = 256;

    // coefficients may be null: every section is then the identity. Allocates.
    MultiChannelIIRFilter(uint32_t order, const double* coefficients, uint32_t sections, int32_t channels,
                          int mode = 0);
    MultiChannelIIRFilter(const MultiChannelIIRFilter&) = delete;
    MultiChannelIIRFilter& operator=(const MultiChannelIIRFilter&) = delete;
    MultiChannelIIRFilter(MultiChannelIIRFilter&&) = default;
    MultiChannelIIRFilter& operator=(MultiChannelIIRFilter&&) = default;
    ~MultiChannelIIRFilter();

    // Normalises every section by its a0 (a section with a0 = 0 is left as it is) and
    // loads the result; unless keepState the delay lines are cleared. Null sets the
    // identity. Nothing for a filter without states.
    void SetCoefficients(const double* coefficients, bool keepState);

    // Filters n floats; source and destination may be the same buffer.
    void Process(int n, const float* source, float* destination);
    float ProcessSample(float x);

    // Clears every channel's delay line.
    void Reset();

    // Afterwards the work buffer holds exactly min(n, 256) doubles. Allocates.
    void ReserveWork(int n);

    bool HasStates() const { return !doubleStates_.empty() || !floatStates_.empty(); }
    uint32_t GetOrder() const { return order_; }
    uint32_t GetSections() const { return sections_; }
    int32_t GetChannels() const { return channels_; }
    const std::vector<double>& GetCoefficients() const { return coefficients_; }
    int GetWorkCapacity() const { return static_cast<int>(work_.capacity()); }
    // The processing channel's delay line, order x sections values (none without states).
    uint32_t GetDelayLineLength() const { return HasStates() ? order_ * sections_ : 0; }
    void ReadDelayLine(double* out) const;

private:
    void SetIdentity();
    void LoadStates(bool keepState);

    bool singlePrecision_;
    std::vector<IIRState<double>> doubleStates_;
    std::vector<IIRState<float>> floatStates_;
    uint32_t order_;
    uint32_t sections_;
    int32_t channels_;
    std::vector<double> coefficients_;
    std::vector<double> work_;
};

} // namespace DSP
