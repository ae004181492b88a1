#include "vesk/synth/VeskElement.h"

#include "vesk/instrument/MIDIDispatcher.h"
#include "vesk/synth/ModRoutingController.h"
#include "vesk/synth/ParamRemapper.h"
#include "vesk/synth/SynthData.h"

#include <utility>

namespace DSP::Vesk {

VeskElement::VeskElement(ElementHost* host, float sampleRate, uint32_t channelFormat,
                         std::shared_ptr<SynthData> synthData)
    : ElementDispatcher(host, String("Vesk"), sampleRate, channelFormat, 0, 0, 1), synthData_(std::move(synthData))
{
    RegisterParams();
    FinishParamRegistration();
}

VeskElement::~VeskElement() = default;

void VeskElement::SetVersionNumbers(int32_t a, int32_t b, int32_t c)
{
    versionNumbers_ = {a, b, c};
}

void VeskElement::AttachModRouting(std::shared_ptr<ModRoutingController> routing)
{
    modRouting_ = std::move(routing);
}

void VeskElement::SetParamRemapper(std::shared_ptr<ParamRemapper> remapper)
{
    paramRemapper_ = std::move(remapper);
}

} // namespace DSP::Vesk
