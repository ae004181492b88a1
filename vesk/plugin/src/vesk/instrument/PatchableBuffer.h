#pragma once

#include <cstddef>
#include <vector>

namespace Instrument {

// A per-block signal shared between the object that writes it every block and those that read
// it: one value per frame and a valid flag. Readers use it only while the flag is set (the
// writer clears it when it goes away). Allocated at construction; audio thread afterwards.
template <typename T> struct PatchableBuffer {
    explicit PatchableBuffer(std::size_t length) : values(length, T(0)) {}
    PatchableBuffer(const PatchableBuffer&) = delete;
    PatchableBuffer& operator=(const PatchableBuffer&) = delete;

    std::vector<T> values;
    bool valid = true;
};

// True when a reader may use the signal behind handle.
template <typename Handle> bool IsUsable(const Handle& handle)
{
    return handle && handle->valid;
}

} // namespace Instrument
