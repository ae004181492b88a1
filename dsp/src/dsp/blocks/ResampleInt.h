#pragma once

#include "dsp/blocks/RaiseKernels.h"

#include <boost/noncopyable.hpp>

#include <memory>
#include <vector>

namespace IPP {

// One channel of a polyphase multi-rate FIR: the input is raised by the up factor
// (zeros between samples), filtered with the taps, and every down-th sample kept.
// One iteration takes down input samples and gives up output samples. Phases are 0.
//
// Built on the configuration thread (allocates); Filter and the delay-line access are
// real-time safe.
class MRFImpl : private boost::noncopyable {
public:
    // maxInput: the most input samples one Filter call takes.
    MRFImpl(int upFactor, int downFactor, const float* taps, int tapCount, int maxInput);
    virtual ~MRFImpl();

    // iterations x down samples from input to iterations x up samples at output;
    // iterations x down must stay within maxInput. input and output may overlap only
    // when output starts at input and up <= down.
    void Filter(const float* input, float* output, int iterations);
    // Empty delay line.
    void Reset();

    int GetDelayLineLength() const { return delayLength_; }
    void GetDelayLine(float* values) const;
    void SetDelayLine(const float* values);
    // Real-time safe: the other's delay line into this one's, as far as both reach.
    void CopyStateFrom(const MRFImpl& other);

private:
    int up_;
    int down_;
    int tapCount_;
    int delayLength_;
    // Raising only (down 1): the taps by delay then phase, summed in single precision
    // with consecutive iterations in vector lanes (see RaiseKernels.h).
    RaiseKernel raise_ = nullptr;
    std::vector<float> raisedTaps_;
    // From start_, the delay line (delayLength - 1 newest inputs, oldest first) followed
    // by the input of the current call; room for more calls and a kernel's read-ahead.
    std::vector<float> line_;
    int start_ = 0;
    int inputCapacity_ = 0;
    std::vector<float> taps_;
};

} // namespace IPP

namespace DSP {

// Changes the rate of a multi-channel signal by integer factors with a Kaiser-windowed
// sinc low-pass (one MRFImpl per channel). Group delay: `GetDelay` output samples.
//
// SetRatio, SetChannels and assignment run on the configuration thread (they
// allocate); Process and ResetAll are real-time safe. One thread at a time.
class ResampleInt {
public:
    ResampleInt();
    ResampleInt(const ResampleInt&) = delete;
    // Takes over the other's configuration and delay lines.
    ResampleInt& operator=(const ResampleInt& other);
    virtual ~ResampleInt();

    // Rebuilds the filters when the channel count or block size (the most input
    // frames of one call) changes; resets every filter either way. callerValue is
    // only stored.
    void SetChannels(int channelCount, int blockSize, int callerValue);
    // Designs tapCount - 1 taps (the last tap is 0) with the cut-off at
    // pi / max(up, down), scaled to sum to up; nothing when all four are unchanged.
    void SetRatio(int upFactor, int downFactor, int tapCount, float beta);

    // Per channel: from source + offset into the destination (or, with no
    // destination, into the source itself, from its start). Iterations: frames / down
    // when up < 2, else frames; each takes down samples and writes up. Processing
    // thread; real-time safe.
    void Process(float* const* source, int frames, float* const* destination, int sourceOffset = 0);
    // Clears every delay line; real-time safe.
    void ResetAll();
    // Real-time safe, unlike assignment: the other's filter histories copied into
    // this one's, which must be set up alike (channels, block and ratio).
    void CopyStateFrom(const ResampleInt& other);

    const std::vector<float>& GetTaps() const { return taps_; }
    int GetDelay() const { return delay_; }
    int GetTapCount() const { return tapCount_; }
    int GetUpFactor() const { return upFactor_; }
    int GetDownFactor() const { return downFactor_; }
    float GetBeta() const { return beta_; }
    int GetChannelCount() const { return channelCount_; }
    int GetBlockSize() const { return blockSize_; }
    int GetCallerValue() const { return callerValue_; }

private:
    void Rebuild();

    std::vector<std::unique_ptr<IPP::MRFImpl>> filters_;
    std::vector<float> scratch_;
    std::vector<float> taps_;
    int tapCount_ = 2;
    int upFactor_ = 1;
    int downFactor_ = 1;
    float beta_ = 0.0f;
    int channelCount_ = 0;
    int blockSize_ = 0;
    int callerValue_ = 0;
    int delay_ = 0;
};

} // namespace DSP
