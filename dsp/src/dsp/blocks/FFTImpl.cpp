/*
 * Wraps a real FFT plan and its work buffer for float and double behind one template. Small
 * overloaded helpers route each call to the library for that precision, so the members contain no
 * precision-specific code. SetSize builds the plan and buffer together, and the transforms then
 * use both; FreeState returns the object to empty.
 */
#include "dsp/blocks/FFTImpl.h"

#include "kvbase/util/vecmath/VecMath.h"

#include <new>

namespace DSP {

int OrderForSize(int64_t n)
{
    int order = 0;
    // The bound of 62 keeps the shift within int64_t. For n = 5 the powers 1, 2 and 4 are too
    // small, so the order is 3.
    while (order < 62 && (int64_t(1) << order) < n)
        ++order;
    return order;
}

} // namespace DSP

namespace IPP {

namespace {

// The kit's calls for each precision, so one set of members serves both.
FFTState_Float* InitState(FFTState_Float*, int order)
{
    return Util::VecMath::RealFFTInit(order);
}
FFTState_Double* InitState(FFTState_Double*, int order)
{
    return Platform::FFT::CreateRealDoublePlan(order);
}
void FreeStateOf(FFTState_Float* state)
{
    Util::VecMath::RealFFTFree(state);
}
void FreeStateOf(FFTState_Double* state)
{
    Platform::FFT::DestroyRealDoublePlan(state);
}
int WorkBytes(const FFTState_Float* state)
{
    return Util::VecMath::RealFFTGetBufferSize(state);
}
int WorkBytes(const FFTState_Double* state)
{
    return Platform::FFT::RealDoublePlanWorkBytes(state);
}
void ForwardOf(const FFTState_Float* state, const float* time, float* spectrum, uint8_t* work)
{
    Util::VecMath::RealFFTForward(state, time, spectrum, work);
}
void ForwardOf(const FFTState_Double* state, const double* time, double* spectrum, uint8_t* work)
{
    Platform::FFT::RealDoubleForward(state, time, spectrum, work);
}
void InverseOf(const FFTState_Float* state, const float* spectrum, float* time, uint8_t* work)
{
    Util::VecMath::RealFFTInverse(state, spectrum, time, work);
}
void InverseOf(const FFTState_Double* state, const double* spectrum, double* time, uint8_t* work)
{
    Platform::FFT::RealDoubleInverse(state, spectrum, time, work);
}

} // namespace

// The member definitions work for every (State, T) the kit's transforms take;
// only the instantiations at the end exist.

template <typename State, typename T> FFTImpl<State, T>::FFTImpl(int order, int size)
{
    // A non-zero size takes precedence over the order, and a negative one leaves the object empty
    // through SetSize.
    if (size != 0)
        SetSize(size);
    else if (order > 0)
        SetSize(1 << order);
}

template <typename State, typename T> FFTImpl<State, T>::~FFTImpl()
{
    FreeState();
}

template <typename State, typename T> void FFTImpl<State, T>::FreeState()
{
    FreeStateOf(state_);
    Util::VecMath::Free(work_);
    state_ = nullptr;
    work_ = nullptr;
    size_ = 0;
    order_ = 0;
}

template <typename State, typename T> void FFTImpl<State, T>::SetSize(int n)
{
    if (n <= 0) {
        FreeState();
        return;
    }
    const int order = n <= 2 ? 1 : DSP::OrderForSize(n);
    // The rounded size is compared, so asking for 1000 points while holding 1024 keeps the
    // existing plan.
    if ((1 << order) == size_)
        return;
    // The old plan goes first, so a failed allocation below leaves the object empty instead of at
    // its former size.
    FreeState();
    State* state = InitState(static_cast<State*>(nullptr), order);
    if (!state)
        throw std::bad_alloc();
    uint8_t* work = Util::VecMath::Malloc<uint8_t>(WorkBytes(state));
    if (!work) {
        // The new plan is still held by a local pointer, so it has to be freed by hand before
        // throwing.
        FreeStateOf(state);
        throw std::bad_alloc();
    }
    state_ = state;
    work_ = work;
    order_ = order;
    size_ = 1 << order;
}

// Copies just the size: this object builds its own plan and buffer, and shares neither with the
// other.
template <typename State, typename T> void FFTImpl<State, T>::Assign(const FFTImpl& other)
{
    if (this == &other)
        return;
    if (other.size_ == 0)
        FreeState();
    else
        SetSize(other.size_);
}

template <typename State, typename T> void FFTImpl<State, T>::Forward(const T* time, T* spectrum)
{
    ForwardOf(state_, time, spectrum, work_);
}

template <typename State, typename T> void FFTImpl<State, T>::Inverse(const T* spectrum, T* time)
{
    InverseOf(state_, spectrum, time, work_);
}

template class FFTImpl<FFTState_Float, float>;
template class FFTImpl<FFTState_Double, double>;

} // namespace IPP
