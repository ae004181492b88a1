#pragma once

#include <cstdint>

namespace Util {

// Memory for the processing side without heap traffic in the normal case.
class Allocator {
public:
    virtual ~Allocator() = default;

    virtual void* Allocate(uint32_t bytes) = 0;
    virtual void Release(void* block, uint32_t bytes) = 0;

    // Fixed answers, kept for the interface's shape; nothing overrides or relies on them.
    virtual uint32_t MaxSize() const { return 0xFFFFFFFFu; }
    virtual bool IsCompatible(const Allocator& /*other*/) const { return true; }
    virtual bool IsIncompatible(const Allocator& other) const { return !IsCompatible(other); }
};

} // namespace Util
