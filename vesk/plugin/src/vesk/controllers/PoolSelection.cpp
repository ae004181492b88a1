/*
 * Cuts a selection to the rectangle a clip covers in time and frequency; the bounds are tested
 * first, so polygon clipping runs only for a region that sticks out.
 */
#include "vesk/controllers/PoolSelection.h"

#include "dsp/selection/Region.h"

namespace UI {

std::optional<std::shared_ptr<const DSP::Region>>
ClipSelectionToSample(const std::shared_ptr<const DSP::Region>& region, uint64_t frames, float rate)
{
    if (!region || region->IsEmpty())
        return std::shared_ptr<const DSP::Region>();
    // A clip of 96000 frames at 48000 Hz gives a rectangle of 0 to 96000 in time and 0 to 24000 in
    // frequency.
    const double nyquist = 0.5 * double(rate);
    const double length = double(frames);
    const DSP::Region::Bounds bounds = region->GetBounds();
    const bool timeOutside = !bounds.time.IsEmpty() && (double(bounds.time.last) > length || bounds.time.first < 0);
    const bool frequencyOutside = !bounds.frequency.IsEmpty() &&
                                  (bounds.frequency.first < 0.0 || bounds.frequency.last > nyquist);
    if (!timeOutside && !frequencyOutside)
        return region;

    // The last point repeats the first, which closes the loop.
    const Math::PolygonBag::Loop sample {{0.0, 0.0}, {0.0, nyquist}, {length, nyquist}, {length, 0.0}, {0.0, 0.0}};
    Math::PolygonBag clipped;
    if (!region->GetPolygonBag().SimplifyAndApplyOperation({sample}, Math::PolygonBag::SetOp::Intersection, clipped))
        return std::nullopt;
    if (clipped.IsEmpty())
        return std::shared_ptr<const DSP::Region>();
    return std::make_shared<const DSP::Region>(clipped, region->GetValue());
}

} // namespace UI
