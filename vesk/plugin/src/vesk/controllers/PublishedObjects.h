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

// The engine objects the editor main window publishes on its canvas as key-value coding
// objects: "DSPSet" and "routing". Null while nothing (or something else) is published.
DSP::DSPSet* PublishedDSPSet(Canvas& canvas);
DSP::Vesk::VeskDSPSetContents* PublishedSetContents(Canvas& canvas);
DSP::Vesk::ModRoutingController* PublishedRouting(Canvas& canvas);

} // namespace UI
