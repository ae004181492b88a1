#include "vesk/synth/Preview.h"

namespace DSP::Vesk {

Preview::Preview(ElementHost* host, float sampleRate, uint32_t channelFormat)
    : ElementDispatcher(host, String("Preview"), sampleRate, channelFormat, 0, 0, 1)
{
    FinishParamRegistration();
}

Preview::~Preview() = default;

} // namespace DSP::Vesk
