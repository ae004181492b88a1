/*
 * Turns one knob into the settings of two shelves and runs channels through them, low shelf first.
 * Tune stores the settings with the tone they belong to, so Process and ProcessChannels design
 * again only when the tone differs. ProcessChannels takes channels in pairs and leaves an odd last
 * one to Process.
 */
#include "vesk/effects/ToneControl.h"

#include "dsp/blocks/FilterDesign.h"
#include "dsp/blocks/SmoothedValue.h"

#include <initializer_list>

namespace DSP::Filter {

ToneControl::ToneControl(double sampleRate) : low_(sampleRate), high_(sampleRate)
{
}

void ToneControl::Tune(float tone)
{
    tone_ = tone;
    // At tone 75, t is 0.75, lowDb is -1.5 and highDb is 5; at 50 both are 0.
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
        if (frames == 0)
            break;
        // The tone holds over the call: what the first sample's Process would design.
        for (ToneControl* control : {&a, &b})
            if (tone != control->tone_)
                control->Tune(tone);
        SvfShelf* const low[2] = {&a.low_, &b.low_};
        SvfShelf* const high[2] = {&a.high_, &b.high_};
        const SvfShelf::Tuning* const lowTuning[2] = {&a.lowTuning_, &b.lowTuning_};
        const SvfShelf::Tuning* const highTuning[2] = {&a.highTuning_, &b.highTuning_};
        float* const pair[2] = {channels[c], channels[c + 1]};
        SvfShelf::LowThenHighPair(low, lowTuning, high, highTuning, frames, pair);
    }
    for (; c < count; ++c)
        for (uint32_t i = 0; i < frames; ++i)
            channels[c][i] = controls[c]->Process(channels[c][i], tone);
}

void ToneControl::Reset()
{
    // tone_ and the tunings stay, so the next call at the same tone needs no new design.
    low_.Clear();
    high_.Clear();
}

} // namespace DSP::Filter
