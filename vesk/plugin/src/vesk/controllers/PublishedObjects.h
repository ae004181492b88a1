#pragma once

#include "kvbase/util/text/String.h"

#include <map>
#include <memory>

class ParamRemapper;

namespace DSP {
class DSPSet;
namespace Meter {
template <typename T> class MeterResultDelegate;
}
namespace Vesk {
class ModRoutingController;
class VeskDSPSetContents;
} // namespace Vesk
} // namespace DSP

namespace MeterResults {
class ModResult;
}

namespace UI {

class Canvas;

// The table of meter delegates by parameter id ("LFO0_Shape", "Master_Gain"), published on the
// canvas as a pointer to it under "ModMeterDelegates" or "EffectModMeterDelegates".
using ModMeterDelegateTable =
    std::map<String, std::shared_ptr<DSP::Meter::MeterResultDelegate<MeterResults::ModResult>>>;

// The names PublishEngineObjects publishes under: "dsp" is the root of every layout's and
// controller's key path into the set's elements ("dsp.Vesk Element.Pool1_Pan"), "routing" the
// root of the routing parameters' paths, the others are looked up whole.
enum class PublishedName { Set, Remapper, SetObject, Routing, ModMeters, EffectModMeters };
inline constexpr const char* kPublishedNames[6] = {"dsp",     "MIDIParamRemapper", "DSPSet",
                                                   "routing", "ModMeterDelegates", "EffectModMeterDelegates"};
constexpr const char* NameOf(PublishedName name)
{
    return kPublishedNames[static_cast<int>(name)];
}

// The editor's context on the canvas, typed: the set (as "dsp" and "DSPSet"), the MIDI-learn
// remapper, the routing and the two modulation meter tables. Null for what the set lacks.
struct EngineObjects {
    DSP::DSPSet* set = nullptr;
    ParamRemapper* remapper = nullptr;
    DSP::Vesk::ModRoutingController* routing = nullptr;
    const ModMeterDelegateTable* modMeters = nullptr;
    const ModMeterDelegateTable* effectModMeters = nullptr;
};

// The objects of set, as PublishEngineObjects publishes them.
EngineObjects EngineObjectsOf(DSP::DSPSet* set);
// Publishes every object of set under its name; a name already present keeps its first value.
// Both main windows, the plug-in's and the standalone program's, publish through this, and
// nothing else publishes these names. UI thread.
void PublishEngineObjects(Canvas& canvas, DSP::DSPSet* set);
// Removes every name PublishEngineObjects publishes, whoever published it.
void WithdrawEngineObjects(Canvas& canvas);

// The engine objects as the editor looks them up. Null while nothing (or something else) is
// published.
EngineObjects PublishedEngineObjects(Canvas& canvas);
DSP::DSPSet* PublishedDSPSet(Canvas& canvas);
DSP::Vesk::VeskDSPSetContents* PublishedSetContents(Canvas& canvas);
DSP::Vesk::ModRoutingController* PublishedRouting(Canvas& canvas);

} // namespace UI
