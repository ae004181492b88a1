#pragma once

#include "kvbase/util/vecmath/VecMathFFT.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace DSP {

class ProcessingFFTPool;
class ProcessingMemoryPool;

// Linear-phase FIR design from a desired magnitude response: the response is turned
// into an impulse response by an inverse FFT, folded into a symmetric kernel and
// shaped by a Kaiser window. FFT set-ups and scratch come from the lent pools when
// there are pools, else from set-ups of its own, kept by size.
//
// Not thread-safe: one thread at a time. Adding sizes plans FFTs (not the audio
// thread); Design with prepared sizes allocates only without pools (its temporary
// buffers then come from the heap).
class Fir {
public:
    // AddRealSize for each size. The pools (optional, normally an element host's) are
    // lent together: with only one of them the filter uses set-ups of its own.
    explicit Fir(const std::vector<int>& realSizes = {}, ProcessingMemoryPool* memoryPool = nullptr,
                 ProcessingFFTPool* fftPool = nullptr);
    // A copy has the other's sizes and the other's pools.
    Fir(const Fir& other);
    // Keeps its own pools; ends with exactly the other's sizes.
    Fir& operator=(const Fir& other);
    ~Fir();

    // Prepares the transform of the smallest power of two not below n.
    void AddRealSize(int n);
    // AddRealSize (n) and AddRealSize (2n).
    void AddRealSizePair(int n);
    // With pools, the pool's set-up for the order of n; without, the set-up added for
    // exactly n, else null.
    IPP::FFTState_Float* GetFFT(int n);

    // magnitude (and phase in radians, optional): n / 2 + 1 values for a transform of n
    // points. kernel receives length values (at most n), or n values when length is 0:
    // then n - 1 taps centred on n / 2 - 1 and a final 0. The window is a Kaiser window
    // of shape beta over the taps, unnormalised. Without a set-up for n nothing is written.
    void Design(const float* magnitude, int n, float beta, float* kernel, const float* phase = nullptr, int length = 0);

    int GetLargestRealSize() const { return largestRealSize_; }

private:
    struct StateDeleter {
        void operator()(IPP::FFTState_Float* state) const;
    };
    using StatePtr = std::shared_ptr<IPP::FFTState_Float>;

    void GrowWorkBuffer(int bytes);
    void RemoveRealSize(int n);
    bool HasPools() const { return memoryPool_ && fftPool_; }

    ProcessingMemoryPool* memoryPool_ = nullptr;
    ProcessingFFTPool* fftPool_ = nullptr;
    uint8_t* work_ = nullptr;
    int workBytes_ = 0;
    // Sizes added, with their set-ups when there are no pools (null with pools).
    std::map<int, StatePtr> setups_;
    int32_t largestRealSize_ = 0;
};

// Folds an impulse response whose centre is time[0] (negative times at the end of the
// n-point buffer) into length taps. Odd length: exactly symmetric about (length - 1) / 2,
// each pair the mean of the two sides. Even length: the two halves without averaging.
// length must not exceed n. Any thread; real-time safe.
void MakeSymmetricKernel(const float* time, int n, float* kernel, int length);

} // namespace DSP
