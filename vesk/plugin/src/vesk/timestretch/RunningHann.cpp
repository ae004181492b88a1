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
    rotateCos = T(std::cos(2.0 * std::numbers::pi / length));
    rotateSin = T(std::sin(2.0 * std::numbers::pi / length));
    injectCos = T(-std::cos(std::numbers::pi / length));
    injectSin = T(std::sin(std::numbers::pi / length));
}

} // namespace

template <typename T> void RunningHann<T>::Configure(int halfLength, T startValue)
{
    length_ = 2 * std::max(0, halfLength) + 1;
    SetRotation(length_, inverseLength_, rotateCos_, rotateSin_, injectCos_, injectSin_);
    start_ = startValue;
    ring_.assign(size_t(length_), startValue);
    built_ = false;
    Rebuild();
}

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
    Recompute();
    built_ = true;
}

template <typename T> void RunningHann<T>::Recompute()
{
    // Oldest to newest through the same recurrence, from zero.
    T re = 0, im = 0, total = 0;
    for (int i = 0; i < length_; ++i) {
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
    for (int i = 0; i < count_; ++i)
        Recompute(i);
    SetRecomputePeriod(128);
}

template <typename T> void RunningHanns<T>::SetRecomputePeriod(int period)
{
    period_ = period;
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

template <typename T> void RunningHanns<T>::Push(int first, int count, const float* values, T* out)
{
    const size_t n = size_t(count_);
    int j = 0;
    if constexpr (std::is_same_v<T, double>) {
        // Four averages at a time whose rings stand at the same age, so their slots lie
        // side by side: the same operations in the same order as below, in lanes (no
        // fused multiply-add in either), so every value is the same to the bit.
        typedef double Two __attribute__((vector_size(16)));
        const auto load = [](const double* p) {
            Two v;
            std::memcpy(&v, p, sizeof v);
            return v;
        };
        const auto store = [](double* p, Two v) { std::memcpy(p, &v, sizeof v); };
        const Two rotateCos = {rotateCos_, rotateCos_}, rotateSin = {rotateSin_, rotateSin_};
        const Two injectCos = {injectCos_, injectCos_}, injectSin = {injectSin_, injectSin_};
        const Two inverse = {inverseLength_, inverseLength_};
        for (; j + 4 <= count; j += 4) {
            const size_t i = size_t(first + j);
            const int position = position_[i];
            if (position_[i + 1] != position || position_[i + 2] != position || position_[i + 3] != position)
                break;
            double* slot = ring_.data() + size_t(position) * n + i;
            for (size_t h = 0; h < 4; h += 2) {
                const Two value = {double(values[j + int(h)]), double(values[j + int(h) + 1])};
                const Two d = value - load(slot + h);
                const Two real = load(real_.data() + i + h), imaginary = load(imaginary_.data() + i + h);
                store(real_.data() + i + h, rotateCos * real + rotateSin * imaginary + d * injectCos);
                store(imaginary_.data() + i + h, rotateCos * imaginary - rotateSin * real + d * injectSin);
                store(total_.data() + i + h, load(total_.data() + i + h) + d);
                store(slot + h, value);
            }
            const int next = position + 1 == length_ ? 0 : position + 1;
            for (size_t l = i; l < i + 4; ++l) {
                position_[l] = next;
                if (next == 0 && ++counter_[l] >= period_) {
                    counter_[l] = 0;
                    Recompute(int(l));
                }
            }
            for (size_t h = 0; h < 4; h += 2)
                store(out + j + int(h), (load(real_.data() + i + h) + load(total_.data() + i + h)) * inverse);
        }
    }
    for (; j < count; ++j) {
        const size_t i = size_t(first + j);
        int& position = position_[i];
        T& slot = ring_[size_t(position) * n + i];
        const T value = T(values[j]);
        const T d = value - slot;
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
    if (this == &other || count_ != other.count_ || length_ != other.length_)
        return;
    std::copy(other.ring_.begin(), other.ring_.end(), ring_.begin());
    std::copy(other.position_.begin(), other.position_.end(), position_.begin());
    std::copy(other.counter_.begin(), other.counter_.end(), counter_.begin());
    std::copy(other.total_.begin(), other.total_.end(), total_.begin());
    std::copy(other.real_.begin(), other.real_.end(), real_.begin());
    std::copy(other.imaginary_.begin(), other.imaginary_.end(), imaginary_.begin());
}

template class RunningHann<double>;
template class RunningHanns<double>;

} // namespace DSP
