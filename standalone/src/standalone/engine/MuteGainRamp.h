#pragma once

#include <cstdint>
#include <vector>

namespace Velmar {

// Rising and falling 0.5 ms quarter-cosine tables for the engine rate. UI thread.
void BuildMuteRampCurves(float sampleRate, std::vector<float>& rising, std::vector<float>& falling);

// One track's mute gain: mute changes fade through the shared tables so they do
// not click. Audio thread; real-time safe.
struct MuteGainRamp {
    enum State : uint32_t { Open = 0, Closing = 1, Muted = 2, Opening = 3 };

    // The tables are owned by the engine and outlive the ramp.
    void Init(const std::vector<float>* rising, const std::vector<float>* falling);
    void SetMuted(bool muted);
    void Apply(uint32_t channels, uint32_t frames, float* const* buffers);

    uint32_t length = 0;
    const std::vector<float>* rising = nullptr;
    const std::vector<float>* falling = nullptr;
    uint32_t position = 0;
    State state = Open;
};

} // namespace Velmar
