#include "vesk/timestretch/RunningHann.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace DSP {

template <typename T>
void RunningHann<T>::Configure(int halfLength, T startValue)
{
    length_ = 2 * std::max(0, halfLength) + 1;
    inverseLength_ = T(1) / T(length_);
    rotateCos_ = T(std::cos(2.0 * std::numbers::pi / length_));
    rotateSin_ = T(std::sin(2.0 * std::numbers::pi / length_));
    injectCos_ = T(-std::cos(std::numbers::pi / length_));
    injectSin_ = T(std::sin(std::numbers::pi / length_));
    start_ = startValue;
    ring_.assign(size_t(length_), startValue);
    built_ = false;
    Rebuild();
}

template <typename T>
void RunningHann<T>::CopyStateFrom(const RunningHann& other)
{
    std::copy_n(other.ring_.begin(), std::min(ring_.size(), other.ring_.size()), ring_.begin());
    position_ = other.position_;
    counter_ = other.counter_;
    built_ = other.built_;
    total_ = other.total_;
    real_ = other.real_;
    imaginary_ = other.imaginary_;
}

template <typename T>
void RunningHann<T>::Rebuild()
{
    if (built_)
        return;
    std::fill(ring_.begin(), ring_.end(), start_);
    position_ = 0;
    Recompute();
    built_ = true;
}

template <typename T>
void RunningHann<T>::Recompute()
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

template <typename T>
void RunningHanns<T>::Configure(int count, int halfLength, T startValue)
{
    this->assign(size_t(std::max(0, count)), RunningHann<T>());
    for (auto& average : *this)
        average.Configure(halfLength, startValue);
    SetRecomputePeriod(128);
}

template <typename T>
void RunningHanns<T>::SetRecomputePeriod(int period)
{
    const size_t count = this->size();
    for (size_t i = 0; i < count; ++i)
        (*this)[i].SetRecompute(period, int(std::lround(double(i) * (period - 1) / double(count))));
}

template class RunningHann<double>;
template class RunningHanns<double>;

} // namespace DSP
