/*
 * Collects the engine objects an editor needs from a DSP set, stores them on the canvas under
 * fixed names and finds them again by type. Publishing and lookup must agree on the exact pointer
 * type stored, since a std::any gives its value back only as that type. The pointers are borrowed,
 * so withdraw them before the set goes away.
 */
#include "vesk/controllers/PublishedObjects.h"

#include "vesk/synth/EffectsCanopy.h"
#include "vesk/synth/ParamRemapper.h"
#include "vesk/synth/VeskDSPSet.h"
#include "vesk/synth/element/VeskElement.h"
#include "vesk/synth/modulation/ModRoutingController.h"

#include "ui/core/Canvas.h"

#include "dsp/element/DSPSet.h"

#include <any>
#include <type_traits>

namespace UI {

namespace {

// Works only for values stored as KeyValueCoding*; the dynamic_cast then recovers the real type. A
// missing name, another stored type or an unrelated object all give null.
template <typename T> T* Published(Canvas& canvas, const char* name)
{
    const std::any value = canvas.ValueForKey(String(name));
    auto* const* object = std::any_cast<Controller::KeyValueCoding*>(&value);
    return object ? dynamic_cast<T*>(*object) : nullptr;
}

} // namespace

EngineObjects EngineObjectsOf(DSP::DSPSet* set)
{
    EngineObjects objects;
    objects.set = set;
    auto* contents = set != nullptr ? dynamic_cast<DSP::Vesk::VeskDSPSetContents*>(&set->GetContents()) : nullptr;
    // A set with other contents still yields its own pointer, with the remaining fields null.
    if (contents == nullptr)
        return objects;
    objects.remapper = contents->GetParamRemapper().get();
    objects.routing = contents->GetModRouting().get();
    if (contents->GetVeskElement())
        objects.modMeters = &contents->GetVeskElement()->GetModMeterDelegatesByKey();
    if (contents->GetCanopy())
        objects.effectModMeters = &contents->GetCanopy()->GetModulationMeterDelegates();
    return objects;
}

void PublishEngineObjects(Canvas& canvas, DSP::DSPSet* set)
{
    const EngineObjects objects = EngineObjectsOf(set);
    auto publish = [&canvas](PublishedName name, auto* object, auto value) {
        if (object != nullptr)
            canvas.SetValueForKey(String(NameOf(name)), value);
    };
    // The set and the routing are stored as their base pointer because Published asks for exactly
    // that type; stored as DSPSet*, the set would not be found. A null set stays null through the
    // cast and is skipped by publish.
    auto* keyed = static_cast<Controller::KeyValueCoding*>(objects.set);
    publish(PublishedName::Set, objects.set, keyed);
    publish(PublishedName::Remapper, objects.remapper, objects.remapper);
    publish(PublishedName::SetObject, objects.set, keyed);
    publish(PublishedName::Routing, objects.routing, static_cast<Controller::KeyValueCoding*>(objects.routing));
    publish(PublishedName::ModMeters, objects.modMeters, objects.modMeters);
    publish(PublishedName::EffectModMeters, objects.effectModMeters, objects.effectModMeters);
}

void WithdrawEngineObjects(Canvas& canvas)
{
    for (const char* name : kPublishedNames)
        canvas.RemoveValueForKey(String(name));
}

EngineObjects PublishedEngineObjects(Canvas& canvas)
{
    EngineObjects objects;
    objects.set = PublishedDSPSet(canvas);
    // The type asked for is that of the field passed in, so these fields must match what was
    // published, const included. On a mismatch the field keeps its null.
    auto find = [&canvas](PublishedName name, auto& out) {
        const std::any value = canvas.ValueForKey(String(NameOf(name)));
        if (auto* const* found = std::any_cast<std::remove_reference_t<decltype(out)>>(&value))
            out = *found;
    };
    find(PublishedName::Remapper, objects.remapper);
    objects.routing = PublishedRouting(canvas);
    find(PublishedName::ModMeters, objects.modMeters);
    find(PublishedName::EffectModMeters, objects.effectModMeters);
    return objects;
}

DSP::DSPSet* PublishedDSPSet(Canvas& canvas)
{
    return Published<DSP::DSPSet>(canvas, NameOf(PublishedName::SetObject));
}

DSP::Vesk::VeskDSPSetContents* PublishedSetContents(Canvas& canvas)
{
    DSP::DSPSet* set = PublishedDSPSet(canvas);
    return set ? dynamic_cast<DSP::Vesk::VeskDSPSetContents*>(&set->GetContents()) : nullptr;
}

DSP::Vesk::ModRoutingController* PublishedRouting(Canvas& canvas)
{
    return Published<DSP::Vesk::ModRoutingController>(canvas, NameOf(PublishedName::Routing));
}

} // namespace UI
