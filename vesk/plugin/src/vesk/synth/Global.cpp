#include "vesk/synth/Global.h"

namespace DSP::Vesk {

Global::Global(ElementHost* host, float sampleRate, uint32_t channelFormat)
    : ElementDispatcher(host, String("Global"), sampleRate, channelFormat, 0, 0, 1)
{
    FinishParamRegistration();
}

Global::~Global() = default;

} // namespace DSP::Vesk
