#pragma once

namespace DSP {
class DSPSet;
namespace Vesk {
class ModRoutingController;
class VeskDSPSetContents;
} // namespace Vesk
} // namespace DSP

namespace UI {

class Canvas;

// The names PublishEngineObjects publishes under.
inline constexpr const char* kPublishedNames[5] = {"MIDIParamRemapper", "DSPSet", "routing", "ModMeterDelegates",
                                                   "EffectModMeterDelegates"};

// The synthesizer's objects the editor looks up by name, as the lookups below and the widgets
// take them: the remapper, the set and the routing (these two as key-value coding objects) and
// the two modulation meter tables. A name already present keeps its first value. Both main
// windows, the plug-in's and the standalone program's, publish through this. UI thread.
void PublishEngineObjects(Canvas& canvas, DSP::DSPSet* set);
// Removes every name PublishEngineObjects publishes, whoever published it.
void WithdrawEngineObjects(Canvas& canvas);

// The engine objects as the editor looks them up. Null while nothing (or something else) is
// published.
DSP::DSPSet* PublishedDSPSet(Canvas& canvas);
DSP::Vesk::VeskDSPSetContents* PublishedSetContents(Canvas& canvas);
DSP::Vesk::ModRoutingController* PublishedRouting(Canvas& canvas);

} // namespace UI
