#include "dsp/blocks/FFTImpl.h"

#include "kvbase/util/VecMath.h"

#include <new>

namespace DSP {

int OrderForSize(int64_t n)
{
    int order = 0;
    while (order < 62 && (int64_t(1) << order) < n)
        ++order;
    return order;
}

} // namespace DSP

namespace IPP {

// The member definitions work for every (State, T) the kit's transforms take;
// only the instantiations at the end exist.

template <typename State, typename T>
FFTImpl<State, T>::FFTImpl(int order, int size)
{
    if (size != 0)
        SetSize(size);
    else if (order > 0)
        SetSize(1 << order);
}

template <typename State, typename T>
FFTImpl<State, T>::~FFTImpl()
{
    FreeState();
}

template <typename State, typename T>
void FFTImpl<State, T>::FreeState()
{
    Util::VecMath::RealFFTFree(state_);
    Util::VecMath::Free(work_);
    state_ = nullptr;
    work_ = nullptr;
    size_ = 0;
    order_ = 0;
}

template <typename State, typename T>
void FFTImpl<State, T>::SetSize(int n)
{
    if (n <= 0) {
        FreeState();
        return;
    }
    const int order = n <= 2 ? 1 : DSP::OrderForSize(n);
    if ((1 << order) == size_)
        return;
    FreeState();
    State* state = Util::VecMath::RealFFTInit(order);
    if (!state)
        throw std::bad_alloc();
    uint8_t* work = Util::VecMath::Malloc<uint8_t>(Util::VecMath::RealFFTGetBufferSize(state));
    if (!work) {
        Util::VecMath::RealFFTFree(state);
        throw std::bad_alloc();
    }
    state_ = state;
    work_ = work;
    order_ = order;
    size_ = 1 << order;
}

template <typename State, typename T>
void FFTImpl<State, T>::Assign(const FFTImpl& other)
{
    if (this == &other)
        return;
    if (other.size_ == 0)
        FreeState();
    else
        SetSize(other.size_);
}

template <typename State, typename T>
void FFTImpl<State, T>::Forward(const T* time, T* spectrum)
{
    Util::VecMath::RealFFTForward(state_, time, spectrum, work_);
}

template <typename State, typename T>
void FFTImpl<State, T>::Inverse(const T* spectrum, T* time)
{
    Util::VecMath::RealFFTInverse(state_, spectrum, time, work_);
}

template class FFTImpl<FFTState_Float, float>;

} // namespace IPP
