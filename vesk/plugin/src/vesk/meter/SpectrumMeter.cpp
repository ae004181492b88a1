#include "vesk/meter/SpectrumMeter.h"

namespace DSP::Meter::SpectrumMeter {

Spectrum::Spectrum(ElementHost* host, float sampleRate, uint32_t channelFormat)
    : ElementDispatcher(host, String("SpectrumMeter"), sampleRate, channelFormat, 0, 0, 1)
{
    FinishParamRegistration();
}

Spectrum::~Spectrum() = default;

} // namespace DSP::Meter::SpectrumMeter
