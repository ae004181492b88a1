#pragma once

#include "kvbase/util/vecmath/VecMathFFT.h"
#include "platform/fft/DoubleFft.h"

#include <boost/noncopyable.hpp>

#include <cstdint>

namespace IPP {

// The double-precision real FFT set-up of one size (the set-up's own plan).
using FFTState_Double = Platform::FFT::RealDoublePlan;

// One real FFT of N points (a power of two) with its own set-up and work buffer.
//
// Spectrum layout: N / 2 + 1 complex bins (real, imaginary), DC first and Nyquist
// last, N + 2 floats in all, with 0 imaginary parts at both ends. Forward is
// unscaled, Inverse divides by N, so Inverse(Forward(x)) == x. Neither transform
// changes its input, and arrays need no particular alignment (aligned ones are faster).
//
// SetSize, the sizing constructor, Assign and FreeState plan or free and must stay off
// the audio thread. Forward and Inverse are real-time safe; one thread at a time may
// use a wrapper, since the work buffer is its own.
template <typename State, typename T> class FFTImpl : private boost::noncopyable {
public:
    FFTImpl() = default;
    // A non-zero size picks the smallest order whose power of two is not below it;
    // otherwise the order is used as given (order 0 leaves the wrapper empty).
    FFTImpl(int order, int size);
    ~FFTImpl();

    // Nothing when n is the current size; otherwise N = the smallest power of two not
    // below n (at least 2) and a new set-up. n of 0 or below frees the set-up.
    void SetSize(int n);
    // Takes the other's point count (empty when the other is empty).
    void Assign(const FFTImpl& other);
    void FreeState();

    // time: N values, spectrum: N + 2 values; they may be the same array.
    // Nothing happens while the wrapper is empty.
    void Forward(const T* time, T* spectrum);
    void Inverse(const T* spectrum, T* time);

    int GetSize() const { return size_; }
    int GetOrder() const { return order_; }
    State* GetState() const { return state_; }
    uint8_t* GetWorkBuffer() const { return work_; }

private:
    State* state_ = nullptr;
    uint8_t* work_ = nullptr;
    int size_ = 0;
    int order_ = 0;
};

extern template class FFTImpl<FFTState_Float, float>;
extern template class FFTImpl<FFTState_Double, double>;

} // namespace IPP

namespace DSP {

template <typename T> class FFTImpl;

template <> class FFTImpl<float> : public IPP::FFTImpl<IPP::FFTState_Float, float> {
public:
    using IPP::FFTImpl<IPP::FFTState_Float, float>::FFTImpl;
    virtual ~FFTImpl() = default;
};

template <> class FFTImpl<double> : public IPP::FFTImpl<IPP::FFTState_Double, double> {
public:
    using IPP::FFTImpl<IPP::FFTState_Double, double>::FFTImpl;
    virtual ~FFTImpl() = default;
};

// Smallest order with 2^order >= n (0 for n <= 1).
int OrderForSize(int64_t n);

} // namespace DSP
