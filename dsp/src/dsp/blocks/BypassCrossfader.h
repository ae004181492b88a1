#pragma once

#include <cstdint>
#include <vector>

namespace DSP {

// Mixes an element's dry signal into its output when the element turns inactive
// (bypassed) and back, with a raised-cosine ramp g[i] = 0.5 - 0.5 cos(i pi / L).
// A change of target while snap is set (after Snap, until the next Process) jumps
// to the end state; otherwise it fades over L frames, and a change back in the
// middle of a fade turns round from the gain reached.
// Construction and SetRampLength allocate; SetTarget, Snap and Process are
// real-time safe. The thread that processes the element.
class BypassCrossfader {
public:
    enum State : uint32_t { Wet = 0, FadingToDry = 1, Dry = 2, FadingToWet = 3 };

    BypassCrossfader(uint32_t channelCount, uint32_t rampLength);

    BypassCrossfader(const BypassCrossfader&) = delete;
    BypassCrossfader& operator=(const BypassCrossfader&) = delete;

    // L = frames, or 1 for 0 and 1. Not the audio thread.
    void SetRampLength(uint32_t frames);
    // bypassed: the output becomes the dry signal.
    void SetTarget(bool bypassed);
    void Snap();
    // Writes the mix into out; dry and out hold one pointer per channel (null
    // channels are skipped).
    void Process(uint32_t frames, float* const* dry, float* const* out);

    uint32_t GetChannelCount() const { return channelCount_; }
    uint32_t GetRampLength() const { return rampLength_; }
    State GetState() const { return state_; }
    bool GetTarget() const { return target_; }
    uint32_t GetRampPosition() const { return position_; }
    float GetGain(uint32_t index) const { return ramp_[index]; }

private:
    void UpdateState();

    uint32_t channelCount_;
    uint32_t rampLength_ = 1;
    State state_ = Wet;
    bool target_ = false;
    bool snap_ = true;
    uint32_t position_ = 0;
    bool rampRunning_ = false;
    std::vector<float> ramp_;
};

} // namespace DSP
