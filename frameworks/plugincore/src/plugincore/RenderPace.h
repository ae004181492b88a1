#pragma once

#include <cstdint>

// Tells a host that renders faster than real time (a bounce without the block record's offline
// flag) from one that keeps pace with its device. Over a window of at least a second of audio
// and four blocks, a host that handed the audio over in less than a quarter of its length is
// rendering offline; a live host's buffering cannot come near that. A pause between blocks
// starts over. The audio thread, at the start of each block; never waits.
class RenderPace {
public:
    // nowMs: a monotonic millisecond clock.
    void OnBlock(uint64_t nowMs, uint32_t frames, double sampleRate);
    bool IsFasterThanRealTime() const { return fast_; }
    void Reset();

private:
    bool started_ = false;
    bool fast_ = false;
    uint64_t windowStart_ = 0;
    uint64_t lastBlock_ = 0;
    double windowSeconds_ = 0.0;
    uint32_t windowBlocks_ = 0;
};
