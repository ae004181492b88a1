#pragma once

#include "kvbase/util/vecmath/VecMath.h"

#include <new>
#include <utility>

namespace DSP {

// A float array from the kit's aligned allocator (64-byte aligned), zeroed whenever
// its size changes. Copies are deep. Resizing allocates: not on the audio thread.
class AlignedFloats {
public:
    AlignedFloats() = default;
    explicit AlignedFloats(int count) { Resize(count); }
    ~AlignedFloats() { Util::VecMath::Free(data_); }

    AlignedFloats(const AlignedFloats& other) { *this = other; }
    AlignedFloats& operator=(const AlignedFloats& other)
    {
        if (this != &other) {
            Resize(other.size_);
            Util::VecMath::Copy(size_, other.data_, data_);
        }
        return *this;
    }
    AlignedFloats(AlignedFloats&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0))
    {
    }
    AlignedFloats& operator=(AlignedFloats&& other) noexcept
    {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        return *this;
    }

    // New size, all zeros (also when the size stays). Throws std::bad_alloc when memory runs out.
    void Resize(int count)
    {
        if (count != size_) {
            Util::VecMath::Free(data_);
            data_ = nullptr;
            size_ = 0;
            if (count > 0) {
                data_ = Util::VecMath::Malloc<float>(count);
                if (!data_)
                    throw std::bad_alloc();
                size_ = count;
            }
        }
        Zero();
    }
    void Zero() { Util::VecMath::Zero(size_, data_); }
    // Copies the other's values into this storage as far as both reach; never
    // allocates, so it may run on the audio thread between alike-sized buffers.
    void CopyValuesFrom(const AlignedFloats& other)
    {
        Util::VecMath::Copy(size_ < other.size_ ? size_ : other.size_, other.data_, data_);
    }

    float* Data() { return data_; }
    const float* Data() const { return data_; }
    int Size() const { return size_; }
    float& operator[](int i) { return data_[i]; }
    float operator[](int i) const { return data_[i]; }

private:
    float* data_ = nullptr;
    int size_ = 0;
};

// Floats per spectrum slot of a 2^k-point transform (N + 2 values), padded so that
// consecutive slots keep the 64-byte alignment the FFT's fast path wants.
inline int AlignedSpectrumStride(int points)
{
    return (points + 2 + 15) / 16 * 16;
}

} // namespace DSP
