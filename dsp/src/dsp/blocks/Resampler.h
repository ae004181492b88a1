#pragma once

#include "kvbase/util/threads/RealTime.h"

#include <cstddef>
#include <vector>

namespace DSP {

// Reads a signal at fractional positions through a Kaiser-windowed sinc kernel split into
// phaseCount + 1 phases, one per fractional position k / phaseCount. Positions whose taps
// reach past either end wrap around, so the signal may be one period or a ring.
// Design allocates (configuring thread); Interpolate is real-time safe and may run on any
// number of threads at once over a designed, unchanging object.
class Resampler {
public:
    struct Phase {
        int offset = 0;             // taps that lie before the interpolation point
        int length = 0;             // tap count
        const float* taps = nullptr;
    };

    explicit Resampler(int phaseCount);
    virtual ~Resampler();
    Resampler(const Resampler&) = delete;
    Resampler& operator=(const Resampler&) = delete;

    // zeroCrossings on each side of the centre at the lower of the two rates; nothing happens
    // unless all three numbers are above 0. direct evaluates every tap's sine, otherwise the
    // sine recurrence is used. Above a ratio of 1 the cut-off follows the output rate.
    void Design(double zeroCrossings, double inputRate, double outputRate, bool direct);

    // The value at position; 0 before the first Design or for a position that is not finite.
    float Interpolate(const float* signal, int length, double position) const KV_REALTIME;

    // Phase 0's tap count / 2 + 2: how far behind the newest sample a ring reader must stay.
    int GetMinimumDelay() const;

    int GetPhaseCount() const { return phaseCount_; }
    bool IsDesigned() const { return !phases_.empty(); }
    const Phase& GetPhase(int phase) const { return phases_[std::size_t(phase)]; }
    int GetMinOffset() const { return minOffset_; }
    int GetMaxLength() const { return maxLength_; }
    int GetKernelLength() const { return kernelLength_; }

    // Sum of a[k] x b[k] in four partial sums over groups of four, then the rest one by one.
    static float DotProduct(int count, const float* a, const float* b) KV_REALTIME;

private:
    int phaseCount_;
    int kernelLength_ = 0;
    std::vector<float> pool_;
    std::vector<Phase> phases_;
    int minOffset_ = 2147483647;
    int maxLength_ = 0;
};

} // namespace DSP
