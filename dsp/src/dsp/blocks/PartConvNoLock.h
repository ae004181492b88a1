#pragma once

#include "dsp/blocks/AlignedFloats.h"

#include "kvbase/util/vecmath/VecMathFFT.h"

#include <memory>

namespace Util {
class FFTPool;
}

namespace DSP {

class ProcessingMemoryPool;
class ProcessingFFTPool;

// Zero-latency convolution with uniform partitions of B = 2^order frames: the head
// partition is convolved at once for every chunk of input, the tail partitions once
// per completed block of B frames in the frequency domain (transforms of 2B points).
// Each of the C input channels is convolved with each of the O kernels.
//
// Built with an identity kernel, so it passes its input through until SetKernel.
// Nothing locks: one thread at a time may use a convolver. Construction, copying,
// SetKernel and destruction plan FFTs and allocate (not on the audio thread);
// Process, ProcessBlock and Reset are real-time safe.
class PartConvNoLock {
public:
    // kernelLength K (frames), channels C, outputs O. Partitions are uniform with the
    // smallest order (the largest is only stored). The memory pool and FFT pool of an
    // element host are optional; the FFT pool is used only with useHostPools set,
    // otherwise the convolver's own pool "PartConvNoLockLocalFFTPool".
    PartConvNoLock(int kernelLength, int channels, int outputs, int smallestOrder, int largestOrder,
                   ProcessingMemoryPool* memoryPool = nullptr, ProcessingFFTPool* fftPool = nullptr,
                   bool useHostPools = false);
    // Copies take over the layout, kernel spectra, audio state and positions; they use
    // the same host pools as the original and a local pool of their own.
    PartConvNoLock(const PartConvNoLock& other);
    PartConvNoLock& operator=(const PartConvNoLock& other);
    ~PartConvNoLock();

    // kernels: one array of length taps per output. A new length repartitions and
    // clears the state; the same length keeps it when keepState is set.
    // Not the audio thread (unless useHostPools with prepared host pools); allocates
    // when the length changes.
    void SetKernel(int length, const float* const* kernels, bool keepState, bool useHostPools);

    // in: C channels of n frames; out: C channels of output 0, overwritten (further
    // outputs are convolved but not written). in and out may be the same arrays. Any n.
    // Processing thread; real-time safe.
    void Process(int n, const float* const* in, float* const* out);
    // out[o][j]: output o of channel j; added to with accumulate, else overwritten.
    // Processing thread; real-time safe.
    void ProcessBlock(int n, const float* const* in, float* const* const* out, bool accumulate);
    // Silence in every buffer, positions to 0. Processing thread; real-time safe.
    void Reset();
    // Real-time safe. The other's running state (input ring, overlaps, spectral
    // delay line and positions) copied into this one's storage; the kernel stays.
    // Both must be built for the same layout.
    void CopyStateFrom(const PartConvNoLock& other);

    int GetKernelLength() const { return kernelLength_; }
    int GetChannels() const { return channels_; }
    int GetOutputs() const { return outputs_; }
    int GetPartitionOrder() const { return order_; }
    int GetPartitionSize() const { return blockSize_; }
    int GetPartitionCount() const { return partitions_; }

private:
    void Build();
    void Repartition();
    void LoadKernel(int length, const float* const* kernels, bool useHostPools);
    void ResolveSetup();
    // ProcessBlock, writing only outputs below written (all of them keep their state).
    void Run(int n, const float* const* in, float* const* const* out, int written, bool accumulate);
    uint8_t* WorkBuffer() const;

    float* KernelSpectrum(int output, int partition)
    {
        return kernelSpectra_.Data() + (output * partitions_ + partition) * stride_;
    }
    float* Ring(int channel) { return rings_.Data() + channel * blockSize_; }
    float* Overlap(int channel, int output)
    {
        return overlaps_.Data() + (channel * outputs_ + output) * 2 * blockSize_;
    }
    float* Accumulator(int channel, int output)
    {
        return accumulators_.Data() + (channel * outputs_ + output) * stride_;
    }
    float* DelaySlot(int channel, int slot) { return delayLines_.Data() + (channel * tailCount_ + slot) * stride_; }

    int kernelLength_ = 1;
    int channels_ = 0;
    int outputs_ = 1;
    int smallestOrder_ = 0;
    int largestOrder_ = 0;
    int order_ = 0;
    int blockSize_ = 1;
    int stride_ = 0; // floats per spectrum of 2B points
    ProcessingMemoryPool* memoryPool_ = nullptr;
    ProcessingFFTPool* fftPool_ = nullptr;
    bool useHostPools_ = false;
    std::unique_ptr<Util::FFTPool> localPool_;
    IPP::FFTState_Float* setup_ = nullptr;

    int partitions_ = 1; // P
    int tailCount_ = 0;  // P - 1
    AlignedFloats kernelSpectra_;
    AlignedFloats rings_;
    AlignedFloats overlaps_;
    AlignedFloats accumulators_;
    AlignedFloats delayLines_;
    int slot_ = 0;     // q
    int position_ = 0; // p
    AlignedFloats scratchTime_;
    AlignedFloats scratchSpectrum_;
};

} // namespace DSP
