#include "vesk/effects/Maximizer.h"

namespace DSP::Vesk {

Maximizer::Maximizer(ElementHost* host, float sampleRate, uint32_t channelFormat)
    : ElementDispatcher(host, String("Maximizer"), sampleRate, channelFormat, 0, 0, 1)
{
    FinishParamRegistration();
}

Maximizer::~Maximizer() = default;

} // namespace DSP::Vesk
