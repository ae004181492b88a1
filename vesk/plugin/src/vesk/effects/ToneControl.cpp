#include "vesk/effects/ToneControl.h"

#include "dsp/blocks/FilterDesign.h"
#include "dsp/blocks/SmoothedValue.h"

namespace DSP::Filter {

ToneControl::ToneControl(double sampleRate) : low_(sampleRate), high_(sampleRate)
{
}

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

void ToneControl::ProcessChannels(ToneControl* const* controls, uint32_t count, uint32_t frames, float* const* channels,
                                  float tone)
{
    uint32_t c = 0;
    for (; c + 2 <= count; c += 2) {
        ToneControl& a = *controls[c];
        ToneControl& b = *controls[c + 1];
        float* x = channels[c];
        float* y = channels[c + 1];
        for (uint32_t i = 0; i < frames; ++i) {
            x[i] = a.Process(x[i], tone);
            y[i] = b.Process(y[i], tone);
        }
    }
    for (; c < count; ++c)
        for (uint32_t i = 0; i < frames; ++i)
            channels[c][i] = controls[c]->Process(channels[c][i], tone);
}

void ToneControl::Reset()
{
    low_.Clear();
    high_.Clear();
}

} // namespace DSP::Filter
