#pragma once

#include <cstdint>
#include <functional>

namespace DSP {

// Makes a preset change inaudible: on a trigger it fades the output out, runs
// the swap callback at the silent point (the queued changes take effect there),
// stays silent until the release plus the hold length, then fades back in. A
// trigger during the fade-in queues one more cycle. Works in place on the
// transform's output after all elements ran.
// Audio thread only (commands reach it through the transform's FIFO); no
// allocation, no locks.
class CrossfadeBypass {
public:
    enum class State : uint32_t { kIdle = 0, kFadingOut = 1, kHolding = 2, kFadingIn = 3 };
    using SwapCallback = std::function<void(CrossfadeBypass&)>;

    // Lengths in frames.
    CrossfadeBypass(uint32_t channelCount, uint32_t fadeOutLength, uint32_t holdLength, uint32_t fadeInLength);
    CrossfadeBypass(const CrossfadeBypass&) = delete;
    CrossfadeBypass& operator=(const CrossfadeBypass&) = delete;

    // Not while Process may run.
    void SetSwapCallback(SwapCallback callback) { swap_ = std::move(callback); }

    void Trigger();
    void Release();
    void Process(uint32_t frames, float** channels);

    State GetState() const { return state_; }
    uint32_t GetPosition() const { return position_; }
    bool IsBeforeFirstBlock() const { return beforeFirstBlock_; }

private:
    // Multiplies n frames from offset by the ramp; fadeIn picks the rising half.
    void Ramp(uint32_t length, uint32_t n, uint32_t offset, float** channels, bool fadeIn);
    void Swap();

    uint32_t channelCount_;
    State state_ = State::kIdle;
    uint32_t fadeOutLength_;
    uint32_t holdLength_;
    uint32_t fadeInLength_;
    uint32_t position_ = 0;
    bool released_ = false;
    bool repeatPending_ = false;
    bool releaseDeferred_ = false;
    bool beforeFirstBlock_ = true;
    SwapCallback swap_;
};

} // namespace DSP
