#pragma once

#include "dsp/blocks/AlignedFloats.h"
#include "dsp/blocks/AudioProcessor.h"
#include "dsp/blocks/DataTail.h"
#include "dsp/blocks/FFTImpl.h"

#include <memory>
#include <vector>

namespace DSP {

// Zero-latency convolution of blocks with a long kernel, in stages: this stage
// convolves the head of the kernel at the caller's block size B and hands the rest
// to a nested stage of block 2B, which may nest again up to blocks of 8192. The
// deepest stage's block work is spread over the blocks of a period so that no single
// call pays for all of it. Each channel c uses kernel min(c, outputs - 1).
//
// Bands filtering the same input may share the transformed input blocks: the keeper
// (SetKeepInputSpectra) is processed first, the sharers (SetSharedInput) after it.
//
// A convolver and its stages belong to the processing thread; nothing locks.
// Prepare, SetKernel, SetKeepInputSpectra and copying allocate and plan FFTs (not in
// the audio callback). Process and Reset are real-time safe while the block size
// stays the same; another block size rebuilds the convolver (silence afterwards).
class PartConv : public AudioProcessor {
public:
    // The largest block a stage may have.
    static constexpr int kStageLimit = 8192;

    PartConv();
    // Copies take over the kernels, the stages and the audio state; sharing is not
    // copied (the copy transforms its own input until SetSharedInput).
    PartConv(const PartConv& other);
    PartConv& operator=(const PartConv& other);
    ~PartConv() override;

    // channels, setting = the sample rate, maxBlock = the block size B.
    void Prepare(int32_t channels, int32_t rate, int32_t blockSize) override;
    // input and output: channels x frames; output null (or input) for in place.
    void Process(float* const* input, int32_t frames, float* const* output) override;
    void Reset() override;

    // kernels: outputs arrays of length taps. The same length and count swap the
    // kernels and keep the state; others rebuild the stages.
    void SetKernel(const float* const* kernels, int length, int outputs);
    // Keep the transformed input blocks of each call for sharers.
    void SetKeepInputSpectra(bool keep);
    // Use the kept input spectra of source (processed first on the same input) instead
    // of transforming the input; null to transform it again. Falls back to its own
    // transforms when the two convolvers' layouts differ.
    void SetSharedInput(const PartConv* source);

    int GetKernelLength() const { return kernelLength_; }
    int GetOutputs() const { return outputs_; }
    int GetOwnLength() const { return ownLength_; }
    int GetHeadMultiplier() const { return headMultiplier_; }
    bool IsPartitioned() const { return partitioned_; }
    int GetPartitionCount() const { return partitions_; }
    int GetFFTSize() const { return fftSize_; }
    int GetOverlapLength() const { return overlapLength_; }
    const PartConv* GetNestedStage() const { return nested_.get(); }
    // Blocks of the top level per block of the deepest stage (1 without nesting).
    int GetPeriod() const { return period_; }

private:
    void Free(bool keepKernels);
    void Build();
    void LoadKernel();
    void FindDeepestStage();
    void ResizeKeptSpectra();
    bool CanShareInputOf(const PartConv& source, int n) const;
    void RunSchedule();
    void SpreadStep(float* const* input, int n, float* const* output, int budget);
    void ProcessPartitioned(float* const* input, int n, float* const* output);
    void ProcessSingleBlock(float* const* input, int n, float* const* output);
    // The partitioned engine's overlap-add of one channel: time holds the transform
    // result of the newest block of n frames.
    void OverlapAdd(int channel, const float* time, int n, float* output);
    void WireNestedOutput();

    int KernelFor(int channel) const { return channel < outputs_ - 1 ? channel : outputs_ - 1; }
    float* PartitionSpectrum(int output, int partition)
    {
        return partitionSpectra_.Data() + (output * partitions_ + partition) * stride_;
    }
    float* DelaySlot(int channel, int slot) { return delayLines_.Data() + (channel * delayLength_ + slot) * stride_; }
    float* Overlap(int channel) { return overlaps_.Data() + channel * overlapLength_; }
    float* KeptSpectrum(int channel, int chunk)
    {
        return keptSpectra_.Data() + (channel * keptChunks_ + chunk) * stride_;
    }
    const float* KeptSpectrum(int channel, int chunk) const
    {
        return keptSpectra_.Data() + (channel * keptChunks_ + chunk) * stride_;
    }

    std::vector<AlignedFloats> kernels_;
    int ownLength_ = 1;
    int outputs_ = 1;
    int partitions_ = 1;
    int delayLength_ = 1;
    int partitionSize_ = 0;
    int fftSize_ = 0;
    int stride_ = 0;
    int writeIndex_ = 0;
    int overlapLength_ = 0;
    bool partitioned_ = false;
    std::unique_ptr<PartConv> nested_;
    int kernelLength_ = 1;
    int headMultiplier_ = 2;
    DataTail inputAccumulator_;
    DataTail nestedOutput_;

    IPP::FFTImpl<IPP::FFTState_Float, float> fft_;
    AlignedFloats time_;
    AlignedFloats spectrum_;

    AlignedFloats delayLines_;
    AlignedFloats overlaps_;
    AlignedFloats partitionSpectra_;
    std::vector<float*> pointers_;

    bool keepInputSpectra_ = false;
    AlignedFloats keptSpectra_;
    int keptChannels_ = 0;
    int keptChunks_ = 0;
    bool sharedInput_ = false;
    const PartConv* sharedSource_ = nullptr;

    bool topLevel_ = true;
    bool skipOnce_ = true;

    PartConv* deepest_ = nullptr;
    int deepestPartitions_ = 0;
    int period_ = 1;
    int blockCounter_ = 0;

    int progress_ = 1;
    AlignedFloats savedBlocks_;
    AlignedFloats accumulatedSpectra_;
    std::vector<float*> pendingOutput_;
};

} // namespace DSP
