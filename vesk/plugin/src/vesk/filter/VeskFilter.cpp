/*
 * Filters each channel in place with the one model that the current type selects. Every channel
 * owns a full set of models, so choosing a type only changes numbers, and the models not in use
 * keep their state. Process hands each channel's buffer to ProcessChannel, which picks the model
 * once per call, and Run then walks the samples, working out cutoff and resonance for each from an
 * input buffer or the plain setting. The channels share those controls but not their filter
 * states.
 */
#include "vesk/filter/VeskFilter.h"

#include <algorithm>
#include <cmath>

namespace DSP::Filter {

const char* const VeskFilter::kTypeNames[TypeCount] = {
    "New York LP", "Tokyo LP", "Warm Synth LP", "Retro LP", "Saturated LP",   "New York BP",
    "Retro BP",    "Rez BP",   "Saturated BP",  "Formant",  "Formant Bright", "Screaming Peak",
    "New York HP", "Tokyo HP", "Retro HP",      "Rez HP",   "Saturated HP",
};

namespace {

// Output gains of the formant types (-18 dB and -30 dB).
const double kFormantGain = std::exp(-2.07232666015625);
// A level in dB becomes an exponent by ln(10) / 20: -30 x 0.115129 = -3.45388, a gain of about
// 0.0316.
const double kFormantBrightGain = std::exp(-3.4538776874542236);

} // namespace

// Both formant types use the same bank: 3 sections are the vowel alone, 10 add the seven fixed
// bands.
VeskFilter::Channel::Channel(double rate)
    : newYork(rate), tokyoLP(rate, OversampledPair::Lowpass), tokyoHP(rate, OversampledPair::Highpass), warm(rate),
      retroLP(rate, FourPoleLadder::Lowpass), retroBP(rate, FourPoleLadder::Bandpass),
      retroHP(rate, FourPoleLadder::Highpass), saturatedLP(rate, SaturatingSvf::Low),
      saturatedBP(rate, SaturatingSvf::Band), screaming(rate, SaturatingSvf::LowMinusHigh),
      saturatedHP(rate, SaturatingSvf::High), rezBP(rate, ChamberlinFilter::Bandpass),
      rezHP(rate, ChamberlinFilter::Highpass), formant(rate, 3), formantBright(rate, 10)
{
}

VeskFilter::VeskFilter(float sampleRate, uint32_t channelCount)
{
    // The channel count is settled here, along with all the models, so Process has nothing to
    // build.
    channels_.reserve(channelCount);
    for (uint32_t c = 0; c < channelCount; ++c)
        channels_.push_back(std::make_unique<Channel>(sampleRate));
}

VeskFilter::~VeskFilter() = default;

void VeskFilter::SetType(uint32_t type)
{
    // An unknown type leaves the current one in force. No model is cleared on a change.
    if (type >= TypeCount)
        return;
    type_ = type;
    // The numbers are the family argument of OversampledLadder::Process. Other types leave family_
    // as it was, since only the New York cases use it.
    if (type == NewYorkLP)
        family_ = 0;
    else if (type == NewYorkBP)
        family_ = 2;
    else if (type == NewYorkHP)
        family_ = 1;
}

void VeskFilter::SetCutoff(float hz)
{
    // A value out of range is dropped, not clamped: 25000 keeps the previous cutoff. NaN fails
    // both comparisons and is dropped too.
    if (hz >= 20.0f && hz <= 20000.0f)
        cutoff_ = hz;
}

void VeskFilter::SetResonance(float resonance)
{
    if (resonance >= 0.0f && resonance <= 1.0f)
        resonance_ = resonance;
}

void VeskFilter::Reset() KV_REALTIME
{
    // All models are cleared, not just the selected one, as the others may still hold state from
    // when their type was in use.
    for (auto& c : channels_) {
        c->newYork.Reset();
        c->tokyoLP.Reset();
        c->tokyoHP.Reset();
        c->warm.Reset();
        c->retroLP.Reset();
        c->retroBP.Reset();
        c->retroHP.Reset();
        c->saturatedLP.Reset();
        c->saturatedBP.Reset();
        c->screaming.Reset();
        c->saturatedHP.Reset();
        c->rezBP.Reset();
        c->rezHP.Reset();
        c->formant.Reset();
        c->formantBright.Reset();
    }
}

// The step is a template parameter, so each model gets its own loop and the type is not switched
// on for every sample.
template <typename Step> void VeskFilter::Run(uint32_t frames, float* samples, Step step) KV_REALTIME
{
    // A usable input replaces the plain setting and is read at each frame's index, so it must hold
    // at least frames values.
    const float* cutoffs = Instrument::IsUsable(cutoffInput_) ? cutoffInput_->values.data() : nullptr;
    const float* resonances = Instrument::IsUsable(resonanceInput_) ? resonanceInput_->values.data() : nullptr;
    // These models take r as 4 x resonance, so a resonance of 0.5 reaches them as 2.
    const bool fourTimes = type_ == NewYorkLP || type_ == TokyoLP || type_ == NewYorkBP || type_ == NewYorkHP ||
                           type_ == TokyoHP;
    for (uint32_t j = 0; j < frames; ++j) {
        // The scale applies to plain and modulated cutoffs alike, and the clamp follows it: 15000
        // Hz with a scale of 2 becomes 20000. This keeps the range the models expect, whatever the
        // input holds.
        const double c = std::clamp(double((cutoffs ? cutoffs[j] : cutoff_) * cutoffScale_), 20.0, 20000.0);
        double r = resonances ? resonances[j] : resonance_;
        if (fourTimes)
            r *= 4.0;
        samples[j] = float(step(double(samples[j]), c, r));
    }
}

void VeskFilter::ProcessChannel(Channel& ch, uint32_t frames, float* x) KV_REALTIME
{
    // Read once, so the whole run uses a single family.
    const int family = family_;
    switch (type_) {
    case NewYorkLP:
    case NewYorkBP:
    case NewYorkHP:
        Run(frames, x, [&](double v, double c, double r) { return ch.newYork.Process(v, c, r, family); });
        break;
    case TokyoLP:
        Run(frames, x, [&](double v, double c, double r) { return ch.tokyoLP.Process(v, c, r); });
        break;
    case TokyoHP:
        Run(frames, x, [&](double v, double c, double r) { return ch.tokyoHP.Process(v, c, r); });
        break;
    case WarmSynthLP:
        Run(frames, x, [&](double v, double c, double r) { return ch.warm.Process(v, c, r); });
        break;
    case RetroLP:
        Run(frames, x, [&](double v, double c, double r) { return ch.retroLP.Process(v, c, r); });
        break;
    case RetroBP:
        Run(frames, x, [&](double v, double c, double r) { return ch.retroBP.Process(v, c, r); });
        break;
    case RetroHP:
        Run(frames, x, [&](double v, double c, double r) { return ch.retroHP.Process(v, c, r); });
        break;
    case SaturatedLP:
        Run(frames, x, [&](double v, double c, double r) { return ch.saturatedLP.Process(v, c, r); });
        break;
    case SaturatedBP:
        Run(frames, x, [&](double v, double c, double r) { return ch.saturatedBP.Process(v, c, r); });
        break;
    case ScreamingPeak:
        Run(frames, x, [&](double v, double c, double r) { return ch.screaming.Process(v, c, r); });
        break;
    case SaturatedHP:
        Run(frames, x, [&](double v, double c, double r) { return ch.saturatedHP.Process(v, c, r); });
        break;
    case RezBP:
        Run(frames, x, [&](double v, double c, double r) { return ch.rezBP.Process(v, c, r); });
        break;
    case RezHP:
        Run(frames, x, [&](double v, double c, double r) { return ch.rezHP.Process(v, c, r); });
        break;
    case Formant:
        // The gain is applied behind the bank and never enters the section states.
        Run(frames, x, [&](double v, double c, double r) { return ch.formant.Process(v, c, r) * kFormantGain; });
        break;
    case FormantBright:
        Run(frames, x,
            [&](double v, double c, double r) { return ch.formantBright.Process(v, c, r) * kFormantBrightGain; });
        break;
    // A type without a model leaves the samples unchanged.
    default:
        break;
    }
}

uint32_t VeskFilter::Process(uint32_t frames, float* const* channels) KV_REALTIME
{
    // The caller must pass at least as many buffers as there are channels. Each channel reads the
    // control inputs from their first value again, so all of them follow the same modulation.
    for (size_t c = 0; c < channels_.size(); ++c)
        ProcessChannel(*channels_[c], frames, channels[c]);
    return frames;
}

} // namespace DSP::Filter
