#pragma once

#include "kvbase/util/threads/RealTime.h"

#include <cstdint>
#include <vector>

namespace DSP::PlateReverb {

// An allpass diffuser over a delay line whose delay changes by a 128-sample crossfade:
// v = x - g d, output g v + d, with d the line's output n samples back. The line reads
// before it writes (the feedback needs d before v exists), so it keeps its own ring. Built on the
// configuration thread; the rest runs on the processing thread, real-time safe.
class AllpassLattice {
public:
    AllpassLattice(float sampleRate, float gain, float maxDelayMs);
    AllpassLattice(const AllpassLattice&) = delete;
    AllpassLattice& operator=(const AllpassLattice&) = delete;
    AllpassLattice(AllpassLattice&&) = default;
    AllpassLattice& operator=(AllpassLattice&&) = default;

    // Ignored above the maximum or when it rounds to the ring length or more. A fresh
    // line takes it at once, otherwise at the next write with a crossfade.
    void SetDelayMs(float ms) KV_REALTIME;
    float ProcessSample(float x) KV_REALTIME;
    // Writes one sample, starting a pending change first.
    void Write(float v) KV_REALTIME;
    void Reset() KV_REALTIME;

    float gain;

    uint32_t GetDelay() const;
    uint32_t GetRingLength() const { return uint32_t(ring_.size()); }

private:
    static constexpr uint32_t kRamp = 128;

    float Read() const;
    uint32_t Behind(uint32_t delay) const;
    uint32_t Next(uint32_t index) const { return index + 1 >= ring_.size() ? 0 : index + 1; }

    float sampleRate_;
    float maxDelayMs_;
    std::vector<float> ring_;
    float weight_ = 0.0f;
    uint32_t pendingDelay_ = 0;
    bool pending_ = false;
    bool crossfading_ = false;
    bool fresh_ = true;
    uint32_t write_ = 0;
    uint32_t read_ = 0;
    uint32_t fadingOut_ = 0;
};

} // namespace DSP::PlateReverb
