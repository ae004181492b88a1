#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

namespace Velmar::Decode {

// A 64-byte aligned byte buffer that grows and never shrinks, reused read to read.
// One thread at a time (the owner's lock); not real-time safe when it grows.
class RawBuffer {
public:
    // At least bytes bytes; null when memory ran out.
    uint8_t* Reserve(std::size_t bytes)
    {
        if (bytes > capacity_) {
            data_.reset(static_cast<uint8_t*>(::operator new(bytes, kAlign, std::nothrow)));
            capacity_ = data_ ? bytes : 0;
        }
        return data_.get();
    }
    uint8_t* Data() { return data_.get(); }

private:
    static constexpr std::align_val_t kAlign {64};
    struct Free {
        void operator()(uint8_t* p) const { ::operator delete(p, kAlign); }
    };
    std::unique_ptr<uint8_t, Free> data_;
    std::size_t capacity_ = 0;
};

} // namespace Velmar::Decode
