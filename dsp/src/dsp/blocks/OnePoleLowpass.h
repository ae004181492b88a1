#pragma once

namespace DSP::Vesk {

// Smooths control values in place so that changes do not click. The owner sets
// the coefficient (0..1, 1 follows at once) and the first-use flag, which makes
// the next run start from its own first sample. Audio thread; real-time safe.
struct OnePoleLowpass {
    bool firstUse = true;
    float state = 0.0f;
    float coefficient = 1.0f;

    // The floats from first up to last; an empty run changes nothing.
    void ProcessInPlace(float* first, float* last);

private:
    // The state one sample of x on, flushed to 0 near it.
    float Step(float x) const;
};

// 1 - exp(-1 / (t x rate)) for t > 0 seconds, else 1. Any thread.
float OnePoleCoefficient(float t, float rate);

} // namespace DSP::Vesk
