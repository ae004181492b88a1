#pragma once

#include "dsp/blocks/AudioProcessor.h"
#include "dsp/blocks/DataTail.h"

#include <memory>
#include <vector>

namespace DSP {

class Fir;
class PartConv;
class PartConvNoLock;

// Splits a signal into bands that add up exactly to the input delayed by the
// latency: every band but the last is a linear-phase FIR band-pass (designed in log
// frequency), the last is the delayed input minus all the others.
//
// Usable after Prepare and Configure. Prepare and Configure allocate and plan FFTs
// (not in the audio callback); Process, SplitBands, SplitBandsTo and Reset run on the
// processing thread and are real-time safe while the block stays within the prepared
// one (a larger block grows the buffers first). Nothing locks.
class Crossover : public AudioProcessor {
public:
    // Band filters: 0 uniform partitioned convolution (PartConvNoLock), 1 nested stages
    // (PartConv).
    enum Engine { kEnginePartConvNoLock = 0, kEnginePartConv = 1 };

    Crossover();
    // Copies take over the configuration, the band convolvers (as copies), the
    // kernels and the buffers.
    Crossover(const Crossover& other);
    Crossover& operator=(const Crossover& other);
    ~Crossover() override;

    // Set right after construction; configuring decides which convolvers exist.
    void SetEngine(int engine);
    int GetEngine() const { return engine_; }

    // setting = the sample rate.
    void Prepare(int32_t channels, int32_t rate, int32_t maxBlock) override;
    // bandCount bands split at the bandCount - 1 ascending frequencies (Hz); n is the
    // kernel FFT length (a power of two), steepness at most 1 (1: brick wall in log
    // frequency), beta the Kaiser shape of the kernels. Without force, the same
    // geometry keeps the convolvers' state and only swaps the kernels.
    void Configure(int bandCount, int n, const float* frequencies, float rate, float steepness, float beta, bool force);

    // Every output channel receives the bands one after another (band b at frame
    // b x frames); with no output, or output == input, the input buffers receive them
    // (and must hold bandCount x frames).
    void Process(float* const* input, int32_t frames, float* const* output) override;
    // outputs: bandCount x channels pointers, band-major; frames written from offset.
    void SplitBands(float* const* input, int frames, float* const* outputs, int offset);
    // bands: bandCount buffers; band b goes into bands[b]'s channels from frame start.
    void SplitBandsTo(float* const* input, int frames, DataTail* bands, int start);
    void Reset() override;
    // Real-time safe. The other's running state (convolver states, input copy,
    // delay) copied into this one's storage; both configured alike. False, with
    // nothing copied, for another engine or band count, or for the staged engine,
    // whose convolvers keep no copyable state here.
    bool CopyStateFrom(const Crossover& other);

    int32_t GetLatency() const { return latency_; }
    int GetBandCount() const { return bandCount_; }
    // Designed kernel of band b < bandCount - 1 (kernel-length values), else null.
    const float* GetBandKernel(int band) const;
    int GetKernelLength() const { return kernelLength_; }

private:
    void ResizeBands(int bandCount);
    void SizePointers();
    void DesignBandMagnitude(int band, int n, const std::vector<double>& logFrequencies, double rate, double w,
                             bool firstAtZero, float* magnitude) const;
    // bandOutputs[b]: channel pointers of band b.
    void Split(float* const* input, int frames, float* const* const* bandOutputs, bool inPlace);
    void PassThrough(float* const* input, int frames, float* const* const* bandOutputs);

    int32_t latency_ = 0;
    int bandCount_ = 1;
    int engine_ = kEnginePartConvNoLock;
    int kernelLength_ = 0;
    std::vector<std::shared_ptr<PartConvNoLock>> uniformConvolvers_;
    std::vector<std::shared_ptr<PartConv>> stagedConvolvers_;
    std::vector<std::vector<float>> kernels_;
    std::shared_ptr<Fir> fir_;
    DataTail inputCopy_;
    DataTail delay_;
    std::vector<float*> channelPointers_;     // bandCount x channels
    std::vector<float* const*> bandPointers_; // bandCount
};

} // namespace DSP
