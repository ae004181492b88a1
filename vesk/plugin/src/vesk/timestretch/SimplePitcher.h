#pragma once

#include "vesk/timestretch/SimpleTimer.h"
#include "vesk/timestretch/TarshResampler.h"

#include "dsp/blocks/DataTail.h"

#include "kvbase/util/threads/RealTime.h"

#include <boost/noncopyable.hpp>

#include <cstdint>
#include <memory>

namespace DSP {

// Real-time pitch shifting that keeps the duration: the input is stretched by time
// ratio x pitch ratio and the stretched signal read back faster (or slower) by the
// pitch ratio, so output and input run at the same rate.
//
// Configure allocates (on the UI side, before the pitcher reaches the audio thread).
// SetRatio, GetRequiredInput and Process run on the audio thread afterwards and are
// real-time safe. Requests stay within the configured block and ratio ranges; a
// larger request is cut to the block.
class SimplePitcher : private boost::noncopyable {
public:
    SimplePitcher();
    virtual ~SimplePitcher();

    void Configure(int channels, float sampleRate, bool active, int block, float minTimeRatio, float maxTimeRatio,
                   float minPitchRatio, float maxPitchRatio, int option);
    void SetRatio(float ratio) KV_REALTIME;
    // Audio thread, real-time safe: makes this pitcher continue exactly where other
    // is, copying its state into this pitcher's own buffers (nothing allocates).
    // False, with nothing changed, unless both were configured alike.
    bool CopyStateFrom(const SimplePitcher& other) KV_REALTIME;
    // Audio thread, real-time safe: the pitch ratio becomes ratio as though it had
    // been from the first input frame on. The stretch is made again from there, with
    // no stretcher delay, and the output goes on behind what was delivered: a pitcher
    // primed at one ratio (its state copied) so plays a note meant for another, its
    // transients in their place.
    void Restart(float ratio) KV_REALTIME;
    // Audio thread, real-time safe: CopyStateFrom(other), then Restart(ratio), with only
    // what the restart leaves to be read copied (a note starting from a prepared pitcher
    // so copies a part of its state). False, with nothing changed, as CopyStateFrom.
    bool RestartFrom(const SimplePitcher& other, float ratio) KV_REALTIME;
    // New input frames needed before Process can deliver outputFrames.
    uint32_t GetRequiredInput(uint32_t outputFrames) const KV_REALTIME;
    // Supplies inputFrames from inputs (validFrames of them real: fewer marks the
    // input's end) and writes up to outputFrames; returns the frames written. With
    // inputIsRing the source wraps from ringEnd to offset 0.
    uint32_t Process(const float* const* inputs, float* const* outputs, uint32_t outputFrames, uint32_t validFrames,
                     uint32_t inputFrames, uint32_t ringStart, uint32_t ringEnd, bool inputIsRing) KV_REALTIME;
    // Audio thread, real-time safe: before the first Process after a copy or a restart,
    // supplies frames from inputs + offset (all real) and lets the stretcher analyse what
    // of them its first block takes, ahead of it; that Process, given the frames after
    // these, then ends as one given all of them. Returns the frames supplied.
    uint32_t Feed(const float* const* inputs, uint32_t frames, uint32_t offset) KV_REALTIME;
    // Audio thread, real-time safe: with all of the next Process's input supplied (Feed),
    // runs up to hops of the stretcher blocks that Process for outputFrames would run,
    // ahead of it, which then runs only the rest: a caller so spreads a priming run over
    // its own calls. Returns the blocks run.
    uint32_t RunAhead(uint32_t outputFrames, int hops) KV_REALTIME;

    bool IsActive() const { return active_; }
    bool IsFinished() const { return finished_; }
    int GetHop() const { return hop_; }
    int GetBlock() const { return block_; }
    double GetPitchRatio() const { return pitchRatio_; }
    // The input ring's length: the owner's figure for the pitcher's delay.
    uint32_t GetInputRingLength() const { return input_.GetLength(); }
    uint32_t GetStretchedRingLength() const { return stretched_.GetLength(); }
    const SimpleTimerCopyable& GetStretcher() const { return stretcher_; }
    const KvTarsh::Resampler& GetResampler() const { return *resampler_; }
    uint64_t GetInputSupplied() const { return inputSupplied_; }
    uint64_t GetStretchedProduced() const { return stretchedProduced_; }
    uint64_t GetInputRequested() const { return inputRequested_; }
    uint64_t GetOutputProduced() const { return outputProduced_; }

private:
    double Unheard() const KV_REALTIME;
    // The stretched frames Process for outputFrames needs before it reads.
    double Need(uint32_t outputFrames) const KV_REALTIME;
    // Stretcher blocks, up to hops of them, until the stretched ring holds need frames.
    int StretchUntil(double need, int hops) KV_REALTIME;
    bool IsAlike(const SimplePitcher& other) const KV_REALTIME;
    void CopyCountsFrom(const SimplePitcher& other) KV_REALTIME;
    // Restart's part after the stretcher's: the stretched ring and the reader from 0.
    void RestartReader() KV_REALTIME;

    bool active_ = false;
    bool finished_ = false;
    int channels_ = 0;
    int block_ = 0;
    int hop_ = 0;
    int64_t queued_ = 0;
    int64_t inputEnd_ = 0;
    bool inputEndKnown_ = false;
    int64_t outputEnd_ = 0;
    bool outputEndKnown_ = false;
    float sampleRate_ = 0.0f;
    float inverseRate_ = 0.0f;
    float minTimeRatio_ = 1.0f, maxTimeRatio_ = 1.0f;
    float minPitchRatio_ = 1.0f, maxPitchRatio_ = 1.0f;
    double timeRatio_ = 1.0;
    double pitchRatio_ = 1.0;
    DataTailCirc input_;
    DataTailCirc stretched_;
    SimpleTimerCopyable stretcher_;
    // Band-limits reads up to the largest pitch ratio (at least 2).
    std::unique_ptr<KvTarsh::Resampler> resampler_;
    double readPosition_ = 0.0;
    uint64_t inputSupplied_ = 0;
    uint64_t stretchedProduced_ = 0;
    uint64_t inputRequested_ = 0;
    uint64_t outputProduced_ = 0;
};

} // namespace DSP
