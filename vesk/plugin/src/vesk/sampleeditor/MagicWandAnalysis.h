#pragma once

#include "dsp/selection/PolygonBag.h"
#include "kvbase/util/CheckedValue.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace DSP {
class Region;
}

namespace UI {

class EditorSelectionMouseHandlerDelegate;

// The signal analysis behind the magic wand: short-time magnitude spectra of the
// pool's sample, a peak analysis of each, and a cheapest path over the peaks from
// frame to frame (squared mel distance between neighbours, a bonus for strong and
// prominent peaks). Built for one wand action and discarded after it; nothing is
// kept between actions. UI thread only; it reads the sample through its own reader.
class MagicWandAnalysis {
public:
    enum Status : int {
        Done = 0,
        NoSample = 1, // no clip, no reader, or a short read
        Unusable = 2, // a missing region, a sample shorter than one frame, nothing found
        UnionFailed = 3,
    };

    using RegionPtr = std::shared_ptr<const DSP::Region>;

    MagicWandAnalysis(EditorSelectionMouseHandlerDelegate* delegate, RegionPtr currentRegion);
    ~MagicWandAnalysis();

    // Follows the partial under (position, frequency) through time and unites its
    // outline with baseRegion's bag into outRegion (a fresh empty region); falls back
    // to the bright blob around the click. Silence leaves outRegion empty (status 0).
    int TracePartial(uint64_t position, float frequency, const RegionPtr& baseRegion, DSP::Region* outRegion);

    // Follows the selected partial (polygon polygonIndex alone with onlyThisPolygon,
    // else the whole selection) and its harmonics 2 to 40 over the selection's time
    // span; outBag gets the bands of every harmonic clearly present (kept on top of
    // the selection with onlyThisPolygon and keepSelection), outHarmonics their numbers.
    int TraceHarmonics(checked_value<uint32_t> polygonIndex, bool onlyThisPolygon, bool keepSelection,
                       std::vector<uint32_t>& outHarmonics, Math::PolygonBag& outBag);

private:
    struct Analysis;
    struct PartialTrace;

    EditorSelectionMouseHandlerDelegate* delegate_;
    RegionPtr currentRegion_;
};

} // namespace UI
