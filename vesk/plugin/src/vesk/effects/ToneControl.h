#pragma once

#include "dsp/blocks/SvfShelf.h"

#include "kvbase/util/threads/RealTime.h"

#include <cstdint>
#include <limits>

namespace DSP::Filter {

// One channel's tone: a low shelf at 200 Hz and a high shelf at 4 kHz tilted against
// each other by one knob (0: +6 dB lows, -20 dB highs; 50 flat; 100: -6 dB, +20 dB).
// Processing thread; real-time safe.
class ToneControl {
public:
    explicit ToneControl(double sampleRate);
    ToneControl(const ToneControl&) = delete;
    ToneControl& operator=(const ToneControl&) = delete;

    // tone on 0..100; the shelves follow it sample by sample so the knob glides.
    float Process(float x, float tone) KV_REALTIME
    {
        if (tone != tone_)
            Tune(tone);
        return high_.HighShelfStep(low_.LowShelfStep(x, lowTuning_), highTuning_);
    }
    // Process over channels in place, a pair of channels frame by frame side by side in one
    // register (SvfShelf::LowThenHighPair), the tone designed once for the call.
    static void ProcessChannels(ToneControl* const* controls, uint32_t count, uint32_t frames, float* const* channels,
                                float tone) KV_REALTIME;
    void Reset() KV_REALTIME;
    // The four values the shelves carry from sample to sample.
    void ReadState(double* out) const
    {
        low_.ReadState(out);
        high_.ReadState(out + 2);
    }

    static constexpr double kLowCorner = 200.0;
    static constexpr double kHighCorner = 4000.0;

private:
    void Tune(float tone) KV_REALTIME;

    SvfShelf low_;
    SvfShelf high_;
    // The shelves' settings for tone_, designed again only when the tone moves.
    float tone_ = std::numeric_limits<float>::quiet_NaN();
    SvfShelf::Tuning lowTuning_ {};
    SvfShelf::Tuning highTuning_ {};
};

} // namespace DSP::Filter
