#include "vesk/synth/OnePoleLowpass.h"

#include "dsp/blocks/DSPFunctions.h"

namespace DSP::Vesk {

void OnePoleLowpass::ProcessInPlace(float* first, float* last)
{
    if (first == last)
        return;
    if (firstUse) {
        state = *first;
        firstUse = false;
    }
    for (float* x = first; x != last; ++x) {
        state = (*x - state) * coefficient + state;
        if (state > -1e-18f && state < 1e-18f)
            state = 0.0f;
        *x = state;
    }
}

float OnePoleCoefficient(float t, float rate)
{
    // Worked out in double: in float 1 - exp(-x) keeps only a few digits of a small x.
    return t > 0.0f ? DSP::OnePoleCoefficient(t, rate) : 1.0f;
}

} // namespace DSP::Vesk
