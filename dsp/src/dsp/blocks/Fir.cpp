/*
 * Designs FIR kernels by frequency sampling. AddRealSize prepares a transform and its working
 * memory, either in the lent pools or in this object. Design later looks the transform up, fills a
 * spectrum, runs the inverse FFT, folds the result into a centred kernel and windows it. Sizes
 * therefore have to be added before Design can use them.
 */
#include "dsp/blocks/Fir.h"

#include "dsp/blocks/FFTImpl.h"
#include "dsp/blocks/KaiserWindow.h"
#include "dsp/blocks/ProcessingPools.h"

#include "kvbase/util/vecmath/VecMath.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace DSP {

void Fir::StateDeleter::operator()(IPP::FFTState_Float* state) const
{
    Util::VecMath::RealFFTFree(state);
}

Fir::Fir(const std::vector<int>& realSizes, ProcessingMemoryPool* memoryPool, ProcessingFFTPool* fftPool)
    : memoryPool_(memoryPool), fftPool_(fftPool)
{
    for (int n : realSizes)
        AddRealSize(n);
}

// The pools are set before the assignment runs, because assignment leaves them alone and
// AddRealSize uses them to decide where set-ups live.
Fir::Fir(const Fir& other) : memoryPool_(other.memoryPool_), fftPool_(other.fftPool_)
{
    *this = other;
}

Fir& Fir::operator=(const Fir& other)
{
    if (this == &other)
        return *this;
    GrowWorkBuffer(other.workBytes_);
    for (const auto& [n, setup] : other.setups_)
        AddRealSize(n);
    // Surplus sizes are collected first, since erasing from the map inside the loop would
    // invalidate its iterator.
    std::vector<int> surplus;
    for (const auto& [n, setup] : setups_)
        if (!other.setups_.count(n))
            surplus.push_back(n);
    for (int n : surplus)
        RemoveRealSize(n);
    // The largest size asked for so far only grows (the pool's scratch was reserved for it).
    largestRealSize_ = std::max(largestRealSize_, other.largestRealSize_);
    return *this;
}

Fir::~Fir()
{
    Util::VecMath::Free(work_);
}

void Fir::GrowWorkBuffer(int bytes)
{
    if (bytes <= workBytes_)
        return;
    // Allocating before freeing keeps the old buffer intact if this fails. Its contents are
    // scratch, so nothing is copied over.
    uint8_t* grown = Util::VecMath::Malloc<uint8_t>(bytes);
    if (!grown)
        throw std::bad_alloc();
    Util::VecMath::Free(work_);
    work_ = grown;
    workBytes_ = bytes;
}

void Fir::AddRealSize(int n)
{
    if (n <= 0)
        return;
    largestRealSize_ = std::max(largestRealSize_, int32_t(n));
    const int order = OrderForSize(n);
    if (HasPools()) {
        fftPool_->PrepareFFT(uint32_t(order));
        // Reserving for the largest size so far keeps earlier sizes covered. Design itself
        // requests 4n + 4(n + 2) = 8n + 8 bytes.
        memoryPool_->ReserveScratch(uint32_t(largestRealSize_) * 32u + 24u);
        // The null entry records the size, so that a copy of this filter can add it too.
        setups_.emplace(n, nullptr);
        return;
    }
    if (setups_.count(n))
        return;
    StatePtr setup(Util::VecMath::RealFFTInit(order), StateDeleter());
    if (!setup)
        return;
    // One work buffer serves all own set-ups, so it has to fit the most demanding. Should growing
    // throw, the size is not yet registered and the smart pointer frees the set-up.
    GrowWorkBuffer(Util::VecMath::RealFFTGetBufferSize(setup.get()));
    setups_.emplace(n, std::move(setup));
}

void Fir::AddRealSizePair(int n)
{
    AddRealSize(n);
    AddRealSize(2 * n);
}

void Fir::RemoveRealSize(int n)
{
    setups_.erase(n);
}

IPP::FFTState_Float* Fir::GetFFT(int n)
{
    if (n <= 0)
        return nullptr;
    // Pools are searched by order and the map by exact size, so 1000 finds the 1024-point set-up
    // in a pool even if only 1024 was added, but not in the map.
    if (HasPools())
        return fftPool_->GetFFT(uint32_t(OrderForSize(n)));
    const auto it = setups_.find(n);
    return it == setups_.end() ? nullptr : it->second.get();
}

void Fir::Design(const float* magnitude, int n, float beta, float* kernel, const float* phase, int length)
{
    IPP::FFTState_Float* setup = GetFFT(n);
    // A set-up of another size (n not a power of two) would read past the magnitudes.
    if (!setup || !magnitude || !kernel || Util::VecMath::RealFFTGetSize(setup) != n)
        return;

    const uint32_t timeBytes = uint32_t(n) * sizeof(float);
    const uint32_t spectrumBytes = uint32_t(n + 2) * sizeof(float);
    float* time;
    float* spectrum;
    uint8_t* work;
    if (HasPools()) {
        time = static_cast<float*>(memoryPool_->AllocateScratch(timeBytes));
        spectrum = static_cast<float*>(memoryPool_->AllocateScratch(spectrumBytes));
        work = fftPool_->GetFFTWorkBuffer();
    } else {
        time = Util::VecMath::Malloc<float>(n);
        spectrum = Util::VecMath::Malloc<float>(n + 2);
        work = work_;
    }

    if (time && spectrum) {
        for (int k = 0; k <= n / 2; ++k) {
            if (phase) {
                // Converts magnitude and phase to real and imaginary parts. Without a phase the
                // spectrum is purely real, which makes the impulse response symmetric about
                // time[0].
                spectrum[2 * k] = magnitude[k] * std::cos(phase[k]);
                spectrum[2 * k + 1] = magnitude[k] * std::sin(phase[k]);
            } else {
                spectrum[2 * k] = magnitude[k];
                spectrum[2 * k + 1] = 0.0f;
            }
        }
        Util::VecMath::RealFFTInverse(setup, spectrum, time, work);
        // An odd tap count gives the kernel a true centre: n = 8 yields 7 taps around index 3 and
        // a zero in kernel[7].
        if (length == 0) {
            length = n - 1;
            kernel[n - 1] = 0.0f;
        }
        MakeSymmetricKernel(time, n, kernel, length);
        // The window covers length taps, so the padding zero stays outside it.
        ApplyKaiserWindow(kernel, length, beta, KaiserNormalization::None);
    }

    if (HasPools()) {
        // Scratch is handed back in the reverse of the order it was taken, with the same byte
        // counts.
        memoryPool_->ReleaseScratch(spectrum, spectrumBytes);
        memoryPool_->ReleaseScratch(time, timeBytes);
    } else {
        Util::VecMath::Free(spectrum);
        Util::VecMath::Free(time);
    }
}

void MakeSymmetricKernel(const float* time, int n, float* kernel, int length)
{
    if (length <= 0)
        return;
    if (length % 2 == 1) {
        const int m = (length - 1) / 2;
        kernel[m] = time[0];
        // With n = 8 and length 5, kernel[2] is time[0], kernel[1] and kernel[3] are the mean of
        // time[7] and time[1], and the outer pair is the mean of time[6] and time[2].
        for (int i = 0; i < m; ++i)
            kernel[m + i + 1] = kernel[m - i - 1] = (time[n - i - 1] + time[i + 1]) * 0.5f;
    } else {
        const int m = length / 2;
        for (int i = 0; i < m; ++i) {
            // With n = 8 and length 4 the taps are time[6], time[7], time[0], time[1], so the
            // centre lands on index m, right of the middle.
            kernel[i] = time[n - m + i];
            kernel[m + i] = time[i];
        }
    }
}

} // namespace DSP
