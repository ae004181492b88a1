#pragma once

#include <cstdint>
#include <functional>
#include <vector>

// A host state chunk: per element, a 32-bit little-endian length n and n bytes, nothing after.
// The chunk comes from the host's project file and is not trusted.
namespace StateChunk {

constexpr uint64_t kMaxChunkBytes = 256ull << 20;

struct Part {
    const uint8_t* data = nullptr;
    uint32_t size = 0;
};

// The element parts of a chunk meant for count elements, each accepted by check(index, part);
// false for a chunk that is too large, cut short, longer than its parts or refused by a check.
// parts is filled only on success. Any thread; allocates (parts).
bool Split(const uint8_t* data, uint64_t size, uint32_t count, const std::function<bool(uint32_t, const Part&)>& check,
           std::vector<Part>& parts);

} // namespace StateChunk

// Where the next sub-block of a host block ends: a block off the 32-frame grid of the stream
// position first runs to the next multiple of 32, then in runs of at most maxBlock frames.
// Audio thread; real-time safe.
uint32_t NextSubBlockFrames(uint64_t streamPosition, uint32_t remaining, uint32_t maxBlock);
