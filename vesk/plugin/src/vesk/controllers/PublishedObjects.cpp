#include "vesk/controllers/PublishedObjects.h"

#include "vesk/synth/EffectsCanopy.h"
#include "vesk/synth/ParamRemapper.h"
#include "vesk/synth/VeskDSPSet.h"
#include "vesk/synth/element/VeskElement.h"
#include "vesk/synth/modulation/ModRoutingController.h"

#include "ui/core/Canvas.h"

#include "dsp/element/DSPSet.h"

namespace UI {

namespace {

template <typename T> T* Published(Canvas& canvas, const char* name)
{
    const std::any value = canvas.ValueForKey(String(name));
    auto* const* object = std::any_cast<Controller::KeyValueCoding*>(&value);
    return object ? dynamic_cast<T*>(*object) : nullptr;
}

} // namespace

void PublishEngineObjects(Canvas& canvas, DSP::DSPSet* set)
{
    auto* contents = set != nullptr ? dynamic_cast<DSP::Vesk::VeskDSPSetContents*>(&set->GetContents()) : nullptr;
    if (contents != nullptr && contents->GetParamRemapper())
        canvas.SetValueForKey(String(kPublishedNames[0]), contents->GetParamRemapper().get());
    if (set != nullptr)
        canvas.SetValueForKey(String(kPublishedNames[1]), static_cast<Controller::KeyValueCoding*>(set));
    if (contents != nullptr && contents->GetModRouting())
        canvas.SetValueForKey(String(kPublishedNames[2]),
                              static_cast<Controller::KeyValueCoding*>(contents->GetModRouting().get()));
    if (contents != nullptr && contents->GetVeskElement())
        canvas.SetValueForKey(String(kPublishedNames[3]), &contents->GetVeskElement()->GetModMeterDelegatesByKey());
    if (contents != nullptr && contents->GetCanopy())
        canvas.SetValueForKey(String(kPublishedNames[4]), &contents->GetCanopy()->GetModulationMeterDelegates());
}

void WithdrawEngineObjects(Canvas& canvas)
{
    for (const char* name : kPublishedNames)
        canvas.RemoveValueForKey(String(name));
}

DSP::DSPSet* PublishedDSPSet(Canvas& canvas)
{
    return Published<DSP::DSPSet>(canvas, "DSPSet");
}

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
