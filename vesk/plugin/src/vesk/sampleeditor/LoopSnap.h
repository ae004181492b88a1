#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace Velmar {
class Clip;
}

namespace UI {

// Where a dragged loop point snaps to: an upward zero crossing near it whose surroundings best
// match the waveform around the other loop point. The sample is read through `read`.
struct LoopSnapSource {
    // n frames, all channels interleaved, from start on into destination; false on failure.
    using Reader = std::function<bool(uint64_t start, uint32_t n, float* destination)>;

    uint32_t channels = 0;
    double sampleRate = 0.0;
    uint64_t length = 0;
    Reader read;

    // Reads the clip's first version (its first entry).
    static LoopSnapSource FromClip(const std::shared_ptr<Velmar::Clip>& clip);
};

// a is the frame under the pointer (it may lie before the sample's start), b the other loop
// point, framesPer20Pixels what 20 pixels of the view span. The result lies in [0, length - 1];
// a itself (limited) when nothing can be read.
int64_t SnapLoopPoint(const LoopSnapSource& source, int64_t a, int64_t b, bool compare, int64_t framesPer20Pixels);

} // namespace UI
