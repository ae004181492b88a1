#pragma once

#include "dsp/blocks/SvfShelf.h"

#include "kvbase/util/RealTime.h"

namespace DSP::Filter {

// One channel's tone: a low shelf at 200 Hz and a high shelf at 4 kHz tilted against
// each other by one knob (0: +6 dB lows, -20 dB highs; 50 flat; 100: -6 dB, +20 dB).
// Processing thread; real-time safe.
class ToneControl {
public:
    explicit ToneControl(double sampleRate);
    ToneControl(const ToneControl&) = delete;
    ToneControl& operator=(const ToneControl&) = delete;

    // tone on 0..100; the shelves are re-tuned for every sample so the knob glides.
    float Process(float x, float tone) KV_REALTIME;
    void Reset() KV_REALTIME;

    static constexpr double kLowCorner = 200.0;
    static constexpr double kHighCorner = 4000.0;

private:
    SvfShelf low_;
    SvfShelf high_;
};

} // namespace DSP::Filter
