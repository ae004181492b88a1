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
    lowTuning_ = low_.TuneLow(kLowCorner, 1.0 / ShelfSlopeToQ(1.0, lowDb), DecibelsToGain(lowDb * 0.5));
    highTuning_ = high_.TuneHigh(kHighCorner, 1.0 / ShelfSlopeToQ(1.0, highDb), DecibelsToGain(highDb * 0.5));
}

float ToneControl::Process(float x, float tone)
{
    if (tone != tone_)
        Tune(tone);
    return high_.HighShelfStep(low_.LowShelfStep(x, lowTuning_), highTuning_);
}

void ToneControl::Reset()
{
    low_.Clear();
    high_.Clear();
}

} // namespace DSP::Filter
