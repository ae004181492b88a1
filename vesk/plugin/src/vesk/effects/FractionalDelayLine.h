#pragma once

#include "kvbase/util/threads/RealTime.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace DSP {

// Third-order interpolation between h(n + 1) and h(n + 2) from four neighbours.
struct InterpolatorCubic {
    static float Interpolate(float ym1, float y0, float y1, float y2, float f) KV_REALTIME
    {
        const float a0 = y2 - y1 - ym1 + y0;
        const float a1 = ym1 - y0 - a0;
        const float a2 = y1 - ym1;
        return ((a0 * f + a1) * f + a2) * f + y0;
    }
};

// A ring read at a fractional delay before the current sample is written, so the delay
// heard for D is D + 1 samples. Sized at construction; the rest is real-time safe, one
// thread at a time.
template <typename T, typename Interpolator> class FractionalDelayLine {
public:
    explicit FractionalDelayLine(uint32_t size) : ring_(std::max<uint32_t>(size, 4), T(0)) {}
    FractionalDelayLine(const FractionalDelayLine&) = delete;
    FractionalDelayLine& operator=(const FractionalDelayLine&) = delete;

    // The sample written k writes ago (k 1 is the previous one).
    T Back(uint32_t k) const KV_REALTIME
    {
        const uint32_t size = uint32_t(ring_.size());
        k %= size;
        return ring_[write_ >= k ? write_ - k : write_ + size - k];
    }

    // Reads at delay D (clamped to what the ring holds), then writes x.
    T Process(T x, double delay) KV_REALTIME
    {
        const double limit = double(ring_.size() - 4);
        delay = std::clamp(delay, 0.0, limit);
        const auto n = uint32_t(delay);
        const T f = T(delay - double(n));
        // n + 3 is below the size: the four neighbours need no division to wrap.
        const T out = Interpolator::Interpolate(Near(n), Near(n + 1), Near(n + 2), Near(n + 3), f);
        ring_[write_] = x;
        if (++write_ >= ring_.size())
            write_ = 0;
        return out;
    }

    // The outputs of the next count Process calls at these delays, without their writes,
    // which Write then makes. Each delay must reach back past the samples written before
    // its read in that run: at least count.
    void Read(uint32_t count, const double* delays, T* output) const KV_REALTIME
    {
        const double limit = double(ring_.size() - 4);
        const uint32_t size = uint32_t(ring_.size());
        uint32_t write = write_;
        for (uint32_t i = 0; i < count; ++i) {
            const double delay = std::clamp(delays[i], 0.0, limit);
            const auto n = uint32_t(delay);
            const T f = T(delay - double(n));
            const auto at = [&](uint32_t k) { return ring_[write >= k ? write - k : write + size - k]; };
            output[i] = Interpolator::Interpolate(at(n), at(n + 1), at(n + 2), at(n + 3), f);
            if (++write >= size)
                write = 0;
        }
    }

    // Read at one delay for all count: the four neighbours of each output then lie side
    // by side with the next output's, so that the run vectorises where it does not pass
    // the ring's end.
    void ReadSteady(uint32_t count, double delay, T* output) const KV_REALTIME
    {
        const uint32_t size = uint32_t(ring_.size());
        delay = std::clamp(delay, 0.0, double(size - 4));
        const auto n = uint32_t(delay);
        const T f = T(delay - double(n));
        const uint32_t first = write_ >= n ? write_ - n : write_ + size - n;
        if (first < 3 || first + count > size) {
            for (uint32_t i = 0; i < count; ++i) {
                const uint32_t write = write_ + i >= size ? write_ + i - size : write_ + i;
                const auto at = [&](uint32_t k) { return ring_[write >= k ? write - k : write + size - k]; };
                output[i] = Interpolator::Interpolate(at(n), at(n + 1), at(n + 2), at(n + 3), f);
            }
            return;
        }
        const T* y0 = ring_.data() + first;
        const T *y1 = y0 - 1, *y2 = y0 - 2, *y3 = y0 - 3;
        T* __restrict out = output;
        for (uint32_t i = 0; i < count; ++i)
            out[i] = Interpolator::Interpolate(y0[i], y1[i], y2[i], y3[i], f);
    }

    // count at most the ring's size; in at most two copies either side of its end.
    void Write(uint32_t count, const T* input) KV_REALTIME
    {
        const auto size = uint32_t(ring_.size());
        const uint32_t first = std::min(count, size - write_);
        std::copy_n(input, first, ring_.data() + write_);
        std::copy_n(input + first, count - first, ring_.data());
        write_ = write_ + count >= size ? write_ + count - size : write_ + count;
    }

    void Clear() KV_REALTIME
    {
        std::fill(ring_.begin(), ring_.end(), T(0));
        write_ = 0;
    }

    uint32_t GetSize() const { return uint32_t(ring_.size()); }
    uint32_t GetWriteIndex() const { return write_; }

private:
    // Back(k) for k below the size.
    T Near(uint32_t k) const { return ring_[write_ >= k ? write_ - k : write_ + uint32_t(ring_.size()) - k]; }

    std::vector<T> ring_;
    uint32_t write_ = 0;
};

} // namespace DSP
