#pragma once

#include "dsp/ElementDispatcher.h"

namespace DSP::Meter::SpectrumMeter {

// The spectrum meter element. Built by the element set under "Spectrum Meter Element".
class Spectrum : public ElementDispatcher {
public:
    // While the element set is being built.
    Spectrum(ElementHost* host, float sampleRate, uint32_t channelFormat);
    ~Spectrum() override;
};

} // namespace DSP::Meter::SpectrumMeter
