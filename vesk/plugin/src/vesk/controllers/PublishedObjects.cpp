#include "vesk/controllers/PublishedObjects.h"

#include "vesk/synth/VeskDSPSet.h"
#include "vesk/synth/modulation/ModRoutingController.h"

#include "ui/core/Canvas.h"

#include "dsp/element/DSPSet.h"

namespace UI {

namespace {

template <typename T>
T* Published(Canvas& canvas, const char* name)
{
    const std::any value = canvas.ValueForKey(String(name));
    auto* const* object = std::any_cast<Controller::KeyValueCoding*>(&value);
    return object ? dynamic_cast<T*>(*object) : nullptr;
}

} // namespace

DSP::DSPSet* PublishedDSPSet(Canvas& canvas) { return Published<DSP::DSPSet>(canvas, "DSPSet"); }

DSP::Vesk::VeskDSPSetContents* PublishedSetContents(Canvas& canvas)
{
    DSP::DSPSet* set = PublishedDSPSet(canvas);
    return set ? dynamic_cast<DSP::Vesk::VeskDSPSetContents*>(&set->GetContents()) : nullptr;
}

DSP::Vesk::ModRoutingController* PublishedRouting(Canvas& canvas)
{
    return Published<DSP::Vesk::ModRoutingController>(canvas, "routing");
}

} // namespace UI
