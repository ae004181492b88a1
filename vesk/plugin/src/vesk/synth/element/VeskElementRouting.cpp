// The element's modules handed to the set's routing controller.
#include "vesk/synth/element/VeskElement.h"

#include "vesk/synth/modulation/BasicModule.h"
#include "vesk/synth/modulation/ModRoutingController.h"

#include <utility>

namespace DSP::Vesk {

void VeskElement::AttachModRouting(std::shared_ptr<ModRoutingController> routing)
{
    modRouting_ = std::move(routing);
    if (!modRouting_)
        return;
    modRouting_->SetRouter(router_);
    const auto attach = [this](const String& name, uint32_t source) {
        for (const auto& module : GetModules())
            if (module->GetName() == name)
                modRouting_->RegisterModule(module, source);
    };
    for (uint32_t n = 0; n < kLFOCount; ++n)
        attach(String("LFO%1").ArgUInt(n), 1 + n);
    attach(String("Filter"), 0);
    for (uint32_t n = 0; n < SynthData::kEnvelopeCount; ++n)
        attach(String("ENV%1").ArgUInt(n), 6 + n);
    for (uint32_t n = 0; n < SynthData::kPoolCount; ++n)
        attach(String("Pool%1").ArgUInt(n), 0);
    attach(String("ModWheel"), 22);
    attach(String("Velocity"), 19);
    attach(String("KeyTracking"), 20);
    attach(String("Aftertouch"), 21);
    for (uint32_t n = 0; n < SynthData::kMacroCount; ++n)
        attach(String("Macro%1").ArgUInt(n + 1), 11 + n);
    attach(String("Master"), 0);
    modRouting_->Connect(String("ENV4"), String("Output"), String("Master"), String("Gain"), 2);
    // The set attaches the routing right after building the element: the route's slot
    // amount follows the master gain before the first block. A second run changes nothing.
    RunNotifiersOnce();
}

} // namespace DSP::Vesk
