#pragma once

#include "kvbase/util/vecmath/VecMathFFT.h"

#include <cstdint>

namespace DSP {

// Scratch memory for one processing step, handed out and given back like a stack.
class ProcessingMemoryPool {
public:
    virtual ~ProcessingMemoryPool() = default;

    // Grows the scratch block to at least bytes. Not the audio thread; not real-time safe.
    virtual void ReserveScratch(uint32_t bytes) = 0;
    // Memory valid until the matching ReleaseScratch; from the heap when it does not fit
    // the block. Any thread (normally the audio thread); real-time safe while it fits.
    virtual void* AllocateScratch(uint32_t bytes) = 0;
    // Gives back what AllocateScratch handed out, newest first, with the same byte count.
    // Any thread; real-time safe for block memory.
    virtual void ReleaseScratch(void* block, uint32_t bytes) = 0;
    // Any thread; real-time safe.
    virtual uint32_t GetScratchBytesInUse() = 0;
};

// Real FFT set-ups by order (2^order points), shared by every element of a host.
class ProcessingFFTPool {
public:
    virtual ~ProcessingFFTPool() = default;

    // Builds the set-up when missing; orders of 32 and more are ignored.
    // Not the audio thread; not real-time safe.
    virtual void PrepareFFT(uint32_t order) = 0;
    // The set-up, built on demand; null for orders of 32 and more. Any thread;
    // real-time safe once the order is prepared.
    virtual IPP::FFTState_Float* GetFFT(uint32_t order) = 0;
    // The one work buffer shared by every set-up (null while none is built): one
    // transform at a time. Any thread; real-time safe.
    virtual uint8_t* GetFFTWorkBuffer() = 0;
};

} // namespace DSP
