#pragma once

#include "kvbase/util/threads/RealTime.h"

#include <cstdint>

namespace DSP {

// A one-pole glide towards a target, a plain record copied by value inside its owners.
// While snap is set a new target is also taken as the current value; the first step
// clears it. The effects keep the current value in double where a delay in samples
// glides. Processing thread; real-time safe.
template <typename T> struct BasicSmoothedValue {
    T target = T(0);
    T current = T(0);
    T coefficient = T(1);
    bool snap = true;

    void SetTarget(T value) KV_REALTIME
    {
        target = value;
        if (snap)
            current = value;
    }

    // The current value jumps to the target and the next target is taken at once.
    void Snap() KV_REALTIME
    {
        current = target;
        snap = true;
    }

    T Step() KV_REALTIME
    {
        if (current != target) {
            T next = (target - current) * coefficient + current;
            if (next > T(-1e-18) && next < T(1e-18))
                next = T(0);
            current = next == current ? target : next;
        }
        snap = false;
        return current;
    }

    // Output = input x current, every channel from the same starting value; the value
    // reached on the last channel is kept. In place when inputs equal outputs.
    void ApplyGain(uint32_t channels, uint32_t frames, const float* const* inputs, float* const* outputs) KV_REALTIME
    {
        snap = false;
        if (current == target) {
            // Arrived: every step gives the value it holds, so the block takes one gain.
            const auto gain = float(current);
            for (uint32_t c = 0; c < channels; ++c)
                for (uint32_t i = 0; i < frames; ++i)
                    outputs[c][i] = inputs[c][i] * gain;
            return;
        }
        const T start = current;
        for (uint32_t c = 0; c < channels; ++c) {
            current = start;
            for (uint32_t i = 0; i < frames; ++i)
                outputs[c][i] = inputs[c][i] * float(Step());
        }
    }
};

using SmoothedValue = BasicSmoothedValue<float>;
// The name the distortion's gain stages go by.
using GainRamp = SmoothedValue;

// 1 - exp(-1 / (seconds x rate)): the step of a glide with that time constant; 1 (a jump)
// for a time or rate that is not above 0. Any thread.
double SmoothingCoefficient(double seconds, double sampleRate);

// exp(dB x 0.115129255), exactly 0 below -400 dB. Any thread; real-time safe.
double DecibelsToGain(double dB) KV_REALTIME;

} // namespace DSP
