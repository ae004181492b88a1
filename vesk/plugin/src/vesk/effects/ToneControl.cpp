#include "vesk/effects/ToneControl.h"

#include "dsp/blocks/FilterDesign.h"
#include "dsp/blocks/SmoothedValue.h"

namespace DSP::Filter {

ToneControl::ToneControl(double sampleRate) : low_(sampleRate), high_(sampleRate) {}

void ToneControl::Tune(float tone)
{
    tone_ = tone;
    const double t = double(tone) / 100.0;
    const double lowDb = 3.0 - 6.0 * t;
    const double highDb = 20.0 * t - 10.0;
    // The sections square their amplitude twice over, so half the dB goes in.
    lowK_ = 1.0 / ShelfSlopeToQ(1.0, lowDb);
    highK_ = 1.0 / ShelfSlopeToQ(1.0, highDb);
    lowGain_ = DecibelsToGain(lowDb * 0.5);
    highGain_ = DecibelsToGain(highDb * 0.5);
}

float ToneControl::Process(float x, float tone)
{
    if (tone != tone_)
        Tune(tone);
    const float y = low_.LowShelfStep(x, kLowCorner, lowK_, lowGain_);
    return high_.HighShelfStep(y, kHighCorner, highK_, highGain_);
}

void ToneControl::Reset()
{
    low_.Clear();
    high_.Clear();
}

} // namespace DSP::Filter
