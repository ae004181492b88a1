#include "vesk/effects/ToneControl.h"

#include "dsp/blocks/FilterDesign.h"
#include "dsp/blocks/SmoothedValue.h"

namespace DSP::Filter {

ToneControl::ToneControl(double sampleRate) : low_(sampleRate), high_(sampleRate) {}

float ToneControl::Process(float x, float tone)
{
    const double t = double(tone) / 100.0;
    const double lowDb = 3.0 - 6.0 * t;
    const double highDb = 20.0 * t - 10.0;
    // The sections square their amplitude twice over, so half the dB goes in.
    const double lowK = 1.0 / ShelfSlopeToQ(1.0, lowDb);
    const double highK = 1.0 / ShelfSlopeToQ(1.0, highDb);
    const float y = low_.LowShelfStep(x, kLowCorner, lowK, DecibelsToGain(lowDb * 0.5));
    return high_.HighShelfStep(y, kHighCorner, highK, DecibelsToGain(highDb * 0.5));
}

void ToneControl::Reset()
{
    low_.Clear();
    high_.Clear();
}

} // namespace DSP::Filter
