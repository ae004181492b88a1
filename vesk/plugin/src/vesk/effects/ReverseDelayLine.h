#pragma once

#include "kvbase/util/threads/RealTime.h"

#include <cstdint>
#include <vector>

namespace DSP::Delay {

// Plays the recent past of a mono stream backwards in chunks: one read head runs
// backwards through the ring while the input is written forwards; at the end of each
// chunk a head two chunk-and-fade lengths further on is faded in with a Hann
// crossfade. The chunk length glides one sample per sample towards its target.
// Lengths are clamped to the construction values, for which everything is allocated.
// Built on the configuration thread; the rest on the processing thread, real-time safe.
class ReverseDelayLine {
public:
    ReverseDelayLine(uint32_t maxChunkLength, uint32_t fadeLength);
    ReverseDelayLine(const ReverseDelayLine&) = delete;
    ReverseDelayLine& operator=(const ReverseDelayLine&) = delete;
    ReverseDelayLine(ReverseDelayLine&&) = default;
    ReverseDelayLine& operator=(ReverseDelayLine&&) = default;

    void SetTargetLength(uint32_t length) KV_REALTIME;
    void SetFadeLength(uint32_t length) KV_REALTIME;
    float ProcessSample(float x) KV_REALTIME;
    // How many of the next count samples can be read before any input of theirs is
    // written; those are read by ReadAhead, and their inputs follow by WriteBehind before
    // anything else touches the line: the same samples as ProcessSample on each.
    uint32_t GetReadAhead(uint32_t count) const KV_REALTIME;
    void ReadAhead(uint32_t count, float* output) KV_REALTIME;
    void WriteBehind(uint32_t count, const float* input) KV_REALTIME;
    void Reset() KV_REALTIME;

    uint32_t GetLength() const { return length_; }
    uint32_t GetTargetLength() const { return targetLength_; }
    uint32_t GetFadeLength() const { return fadeLength_; }
    bool IsCrossfading() const { return fadeCounter_ < fadeLength_; }

private:
    // Where the read index starts so that the first crossfade's incoming head is just
    // behind a write index of 0; kept so by fade changes until the first sample.
    static uint32_t StartOfRead(uint32_t size, uint32_t fadeLength, uint32_t length);
    void BuildFade();
    // ProcessSample's two halves, independent but for the ring's contents.
    void Write(float x) KV_REALTIME;
    float Read() KV_REALTIME;

    uint32_t maxChunk_;
    uint32_t maxFade_;
    std::vector<float> ring_;
    uint32_t read_;
    uint32_t write_ = 0;
    std::vector<float> fade_;
    uint32_t length_ = 0;
    uint32_t targetLength_;
    uint32_t fadeLength_;
    uint32_t fadeCounter_ = 0;
    bool startFadeIn_ = true;
    uint32_t startFadePosition_ = 0;
    // Whether a sample went through since construction or Reset.
    bool started_ = false;
};

} // namespace DSP::Delay
