/*
 * Cuts a state chunk into its element parts, checking each length against the bytes left, and cuts
 * host blocks into sub-blocks along a frame grid.
 */
#include "plugincore/StateChunk.h"

#include <algorithm>
#include <cstring>

namespace StateChunk {

bool Split(const uint8_t* data, uint64_t size, uint32_t count, const std::function<bool(uint32_t, const Part&)>& check,
           std::vector<Part>& parts)
{
    if (size > kMaxChunkBytes || (data == nullptr && size != 0))
        return false;
    std::vector<Part> found;
    found.reserve(count);
    uint64_t offset = 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (size - offset < 4)
            return false;
        uint32_t length = 0;
        std::memcpy(&length, data + offset, 4);
        offset += 4;
        if (length > size - offset)
            return false;
        // Points into the caller's data without a copy, so that buffer must outlive the parts.
        const Part part {data + offset, length};
        if (check && !check(i, part))
            return false;
        found.push_back(part);
        offset += length;
    }
    if (offset != size)
        return false;
    parts = std::move(found);
    return true;
}

} // namespace StateChunk

uint32_t NextSubBlockFrames(uint64_t streamPosition, uint32_t remaining, uint32_t maxBlock)
{
    constexpr uint32_t kGrid = 32;
    const uint32_t off = static_cast<uint32_t>(streamPosition % kGrid);
    // At position 40, off is 8 and the run is at most 24 frames, up to 64. A maxBlock of 0 counts
    // as 1, so the caller still advances.
    const uint32_t limit = off != 0 ? kGrid - off : std::max<uint32_t>(maxBlock, 1);
    return std::min(remaining, limit);
}
