#include "dsp/blocks/OnePoleLowpass.h"

#include "dsp/blocks/DSPFunctions.h"

#include <algorithm>

namespace DSP::Vesk {

void OnePoleLowpass::ProcessInPlace(float* first, float* last)
{
    if (first == last)
        return;
    if (firstUse) {
        state = *first;
        firstUse = false;
    }
    // A run of one value that the state has arrived at changes neither.
    const float held = *first;
    if (Step(held) == state) {
        bool same = true;
        for (const float* x = first; x != last; ++x)
            same &= *x == held;
        if (same) {
            std::fill(first, last, state);
            return;
        }
    }
    for (float* x = first; x != last; ++x) {
        state = Step(*x);
        *x = state;
    }
}

float OnePoleLowpass::Step(float x) const
{
    const float next = (x - state) * coefficient + state;
    return next > -1e-18f && next < 1e-18f ? 0.0f : next;
}

float OnePoleCoefficient(float t, float rate)
{
    // Worked out in double: in float 1 - exp(-x) keeps only a few digits of a small x.
    return t > 0.0f ? DSP::OnePoleCoefficient(t, rate) : 1.0f;
}

} // namespace DSP::Vesk
