/*
 * Keeps Hann-weighted moving averages up to date without summing the window again for a new value,
 * singly or as a bank of independent averages. A push swaps the oldest value in a ring for the new
 * one, adds their difference to a plain total and to a complex sum that turns by one step, and
 * scales the two to an average. Rounding errors build up that way, so after a set number of ring
 * turns Recompute sums the ring afresh. Configure has to come first, as it sizes the rings and
 * sets the constants. The bank pushes averages in fours where their rings stand at the same slot.
 */
#include "vesk/timestretch/RunningHann.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <type_traits>

namespace DSP {

namespace {

// The recurrence's constants for a ring of length values.
template <typename T>
void SetRotation(int length, T& inverseLength, T& rotateCos, T& rotateSin, T& injectCos, T& injectSin)
{
    inverseLength = T(1) / T(length);
    // A value enters half a step in, as -cos(pi / L) and sin(pi / L), and turns by 2 pi / L with a
    // push. After L pushes it has made a full turn and stands where it entered, so subtracting it
    // at entry removes it. For L = 3 the weights, total included, are 0.5, 2 and 0.5, which the
    // factor 1/3 brings to a sum of one.
    rotateCos = T(std::cos(2.0 * std::numbers::pi / length));
    rotateSin = T(std::sin(2.0 * std::numbers::pi / length));
    injectCos = T(-std::cos(std::numbers::pi / length));
    injectSin = T(std::sin(std::numbers::pi / length));
}

} // namespace

template <typename T> void RunningHann<T>::Configure(int halfLength, T startValue)
{
    // An odd length: a halfLength of 4 gives 9, and a negative one counts as 0.
    length_ = 2 * std::max(0, halfLength) + 1;
    SetRotation(length_, inverseLength_, rotateCos_, rotateSin_, injectCos_, injectSin_);
    start_ = startValue;
    ring_.assign(size_t(length_), startValue);
    // Rebuild returns at once while this flag is set, so it is cleared to get the new ring filled
    // and summed.
    built_ = false;
    Rebuild();
}

// Takes the running state but not the length, constants, start value or period. Both need the same
// length: position_ points into the other's ring, and the sums hold for its values under its
// rotation.
template <typename T> void RunningHann<T>::CopyStateFrom(const RunningHann& other)
{
    std::copy_n(other.ring_.begin(), std::min(ring_.size(), other.ring_.size()), ring_.begin());
    position_ = other.position_;
    counter_ = other.counter_;
    built_ = other.built_;
    total_ = other.total_;
    real_ = other.real_;
    imaginary_ = other.imaginary_;
}

template <typename T> void RunningHann<T>::Rebuild()
{
    if (built_)
        return;
    std::fill(ring_.begin(), ring_.end(), start_);
    position_ = 0;
    // Reads the ring and position_, so both are set before it.
    Recompute();
    built_ = true;
}

template <typename T> void RunningHann<T>::Recompute()
{
    // Oldest to newest through the same recurrence, from zero.
    T re = 0, im = 0, total = 0;
    for (int i = 0; i < length_; ++i) {
        // position_ is the slot the next push overwrites, hence the oldest value. In a ring of 5
        // with position_ 3 the order is 3, 4, 0, 1, 2.
        const T x = ring_[size_t((position_ + i) % length_)];
        const T r = rotateCos_ * re + rotateSin_ * im + x * injectCos_;
        im = rotateCos_ * im - rotateSin_ * re + x * injectSin_;
        re = r;
        total += x;
    }
    real_ = re;
    imaginary_ = im;
    total_ = total;
}

template <typename T> void RunningHanns<T>::Configure(int count, int halfLength, T startValue)
{
    count_ = std::max(0, count);
    length_ = 2 * std::max(0, halfLength) + 1;
    SetRotation(length_, inverseLength_, rotateCos_, rotateSin_, injectCos_, injectSin_);
    ring_.assign(size_t(length_) * size_t(count_), startValue);
    position_.assign(size_t(count_), 0);
    counter_.assign(size_t(count_), 0);
    total_.assign(size_t(count_), 0);
    real_.assign(size_t(count_), 0);
    imaginary_.assign(size_t(count_), 0);
    // Sums of zero do not match a ring full of startValue, so they are taken from the ring here.
    for (int i = 0; i < count_; ++i)
        Recompute(i);
    // Puts the period back to 128, so a different one has to be set after Configure.
    SetRecomputePeriod(128);
}

template <typename T> void RunningHanns<T>::SetRecomputePeriod(int period)
{
    period_ = period;
    // Spreads the counters so that averages pushed equally often recompute at different wraps.
    // Four averages with a period of 128 start at 0, 32, 64 and 95, and first recompute after 128,
    // 96, 64 and 33 wraps. With more averages than the period, some share a wrap.
    for (int i = 0; i < count_; ++i)
        counter_[size_t(i)] = int(std::lround(double(i) * (period - 1) / double(count_)));
}

template <typename T> void RunningHanns<T>::Recompute(int index)
{
    // Oldest to newest through the same recurrence, from zero.
    const size_t n = size_t(count_), i0 = size_t(index);
    const int position = position_[i0];
    T re = 0, im = 0, total = 0;
    for (int i = 0; i < length_; ++i) {
        const T x = ring_[size_t((position + i) % length_) * n + i0];
        const T r = rotateCos_ * re + rotateSin_ * im + x * injectCos_;
        im = rotateCos_ * im - rotateSin_ * re + x * injectSin_;
        re = r;
        total += x;
    }
    real_[i0] = re;
    imaginary_[i0] = im;
    total_[i0] = total;
}

// Four averages at a time whose rings stand at the same age, so their slots lie side by
// side: the same operations in the same order as the one-by-one loop in Push, in lanes
// (no fused multiply-add in either), so every value is the same to the bit.
template <typename T>
template <typename V>
[[gnu::always_inline]] inline int RunningHanns<T>::PushLanes(int first, int count, const float* values, T* out)
{
    constexpr size_t kWidth = sizeof(V) / sizeof(T);
    static_assert(4 % kWidth == 0);
    const size_t n = size_t(count_);
    // No helper returns a V: one built without the lanes' instructions could not pass it.
    V rotateCos, rotateSin, injectCos, injectSin, inverse;
    for (size_t l = 0; l < kWidth; ++l) {
        rotateCos[l] = rotateCos_;
        rotateSin[l] = rotateSin_;
        injectCos[l] = injectCos_;
        injectSin[l] = injectSin_;
        inverse[l] = inverseLength_;
    }
    // The arrays' starts held in locals: the stores through memcpy below could otherwise
    // alias the vectors' own pointers, which would be read again at every step.
    T* const ring = ring_.data();
    T* const reals = real_.data();
    T* const imaginaries = imaginary_.data();
    T* const totals = total_.data();
    int* const positions = position_.data();
    int* const counters = counter_.data();
    const int length = length_, period = period_;
    int j = 0;
    for (; j + 4 <= count; j += 4) {
        const size_t i = size_t(first + j);
        const int position = positions[i];
        // The lanes share one slot address, so averages at different positions cannot go together.
        // The loop ends here even if later groups would match; Push takes the remainder one by
        // one.
        if (positions[i + 1] != position || positions[i + 2] != position || positions[i + 3] != position)
            break;
        T* slot = ring + size_t(position) * n + i;
        // The new sums kept for the averages: read back from memory only where an exact
        // recomputation replaced them.
        V sums[4 / kWidth];
        for (size_t h = 0; h < 4; h += kWidth) {
            V value, old, real, imaginary, total;
            for (size_t l = 0; l < kWidth; ++l)
                value[l] = T(values[size_t(j) + h + l]);
            // The value leaving the window has to be loaded before the new one takes its slot.
            // Copying with memcpy also asks for no alignment, as first may be any index.
            std::memcpy(&old, slot + h, sizeof old);
            std::memcpy(&real, reals + i + h, sizeof real);
            std::memcpy(&imaginary, imaginaries + i + h, sizeof imaginary);
            std::memcpy(&total, totals + i + h, sizeof total);
            const V d = value - old;
            const V nextReal = rotateCos * real + rotateSin * imaginary + d * injectCos;
            const V nextImaginary = rotateCos * imaginary - rotateSin * real + d * injectSin;
            const V nextTotal = total + d;
            std::memcpy(reals + i + h, &nextReal, sizeof nextReal);
            std::memcpy(imaginaries + i + h, &nextImaginary, sizeof nextImaginary);
            std::memcpy(totals + i + h, &nextTotal, sizeof nextTotal);
            std::memcpy(slot + h, &value, sizeof value);
            sums[h / kWidth] = nextReal + nextTotal;
        }
        const int next = position + 1 == length ? 0 : position + 1;
        // Stored before the wrap check, because Recompute reads the position to find the oldest
        // slot.
        for (size_t l = i; l < i + 4; ++l)
            positions[l] = next;
        bool recomputed = false;
        // The counters count ring turns, not pushes. If one lane is recomputed, the whole group is
        // read back below; the other lanes then get the same sums that were stored above.
        if (next == 0)
            for (size_t l = i; l < i + 4; ++l)
                if (++counters[l] >= period) {
                    counters[l] = 0;
                    Recompute(int(l));
                    recomputed = true;
                }
        for (size_t h = 0; h < 4; h += kWidth) {
            V sum = sums[h / kWidth];
            if (recomputed) {
                V real, total;
                std::memcpy(&real, reals + i + h, sizeof real);
                std::memcpy(&total, totals + i + h, sizeof total);
                sum = real + total;
            }
            const V average = sum * inverse;
            std::memcpy(out + size_t(j) + h, &average, sizeof average);
        }
    }
    return j;
}

// The lanes four wide: AVX alone, no fused multiply-add.
template <typename T> struct RunningHanns<T>::Wide {
    // PushLanes is forced inline so that its body is built with this function's instruction set.
    // The caller has to check for AVX2 first, as Push does.
    [[gnu::target("avx2")]] static int Push(RunningHanns& bank, int first, int count, const float* values, T* out)
    {
        typedef T Four __attribute__((vector_size(4 * sizeof(T))));
        return bank.template PushLanes<Four>(first, count, values, out);
    }
};

template <typename T> void RunningHanns<T>::Push(int first, int count, const float* values, T* out)
{
    const size_t n = size_t(count_);
    int j = 0;
    if constexpr (std::is_same_v<T, double>) {
        typedef double Two __attribute__((vector_size(16)));
        // Without AVX2 a group of four goes through as two vectors of two doubles.
        j = __builtin_cpu_supports("avx2") ? Wide::Push(*this, first, count, values, out)
                                           : PushLanes<Two>(first, count, values, out);
    }
    // Takes up to three leftovers, or all from the first group whose positions differ.
    for (; j < count; ++j) {
        const size_t i = size_t(first + j);
        int& position = position_[i];
        T& slot = ring_[size_t(position) * n + i];
        const T value = T(values[j]);
        const T d = value - slot;
        // Both old parts are kept, since real_[i] is overwritten before the imaginary part has
        // used its former value.
        const T real = real_[i], imaginary = imaginary_[i];
        real_[i] = rotateCos_ * real + rotateSin_ * imaginary + d * injectCos_;
        imaginary_[i] = rotateCos_ * imaginary - rotateSin_ * real + d * injectSin_;
        total_[i] += d;
        slot = value;
        if (++position == length_) {
            position = 0;
            if (++counter_[i] >= period_) {
                counter_[i] = 0;
                Recompute(int(i));
            }
        }
        out[j] = (real_[i] + total_[i]) * inverseLength_;
    }
}

template <typename T> void RunningHanns<T>::CopyStateFrom(const RunningHanns& other)
{
    // A bank of another shape is ignored without notice. Equal shapes mean equal vector sizes, so
    // the copies fit the storage. The period is not copied: the counters taken over run against
    // this bank's own.
    if (this == &other || count_ != other.count_ || length_ != other.length_)
        return;
    std::copy(other.ring_.begin(), other.ring_.end(), ring_.begin());
    std::copy(other.position_.begin(), other.position_.end(), position_.begin());
    std::copy(other.counter_.begin(), other.counter_.end(), counter_.begin());
    std::copy(other.total_.begin(), other.total_.end(), total_.begin());
    std::copy(other.real_.begin(), other.real_.end(), real_.begin());
    std::copy(other.imaginary_.begin(), other.imaginary_.end(), imaginary_.begin());
}

// The bodies are visible in this source alone, so another T needs an instantiation here and its
// extern line in the header.
template class RunningHann<double>;
template class RunningHanns<double>;

} // namespace DSP
