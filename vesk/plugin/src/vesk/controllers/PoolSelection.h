#pragma once

#include <cstdint>
#include <memory>
#include <optional>

namespace DSP {
class Region;
}

namespace UI {

// A pool's selection cut down to its clip of `frames` frames at `rate` Hz (time 0 to the
// length, frequency 0 to half the rate): the region itself when it lies inside, else
// its intersection with that rectangle, with the same value. Null when nothing is left or
// nothing was given; absent when the intersection fails, so nothing may be applied.
// UI thread.
std::optional<std::shared_ptr<const DSP::Region>>
ClipSelectionToSample(const std::shared_ptr<const DSP::Region>& region, uint64_t frames, float rate);

} // namespace UI
