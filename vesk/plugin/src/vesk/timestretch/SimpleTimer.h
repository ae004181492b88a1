#pragma once

#include "vesk/timestretch/SimpleSOLA.h"
#include "vesk/timestretch/SimpleVocoder.h"
#include "vesk/timestretch/StretchMarker.h"
#include "vesk/timestretch/TimeStretchRequest.h"

#include "dsp/blocks/Crossover.h"
#include "dsp/blocks/DataTail.h"
#include "dsp/blocks/DataTailT.h"
#include "dsp/blocks/ResampleInt.h"

#include <boost/noncopyable.hpp>

#include <array>
#include <cstdint>
#include <vector>

namespace DSP {

// Real-time time stretching of a multi-channel stream without a change of pitch.
// A two-band crossover splits the input; the low band is decimated by D and
// stretched by the phase vocoder, then brought back to the full rate by the
// integer resampler; the high band is stretched by SOLA at the full rate; the
// bands are summed. Ratio r is output duration over input duration.
//
// Configure allocates and plans (configuration thread). SetRatio between calls,
// GetRequiredInput and Process run on the processing thread and are real-time safe:
// nothing allocates or locks there.
class SimpleTimer : private boost::noncopyable {
public:
    static constexpr int kMarkerCount = 16;

    SimpleTimer();
    virtual ~SimpleTimer();

    // block: output frames per call; low and high bound the ratio; an outside
    // detector replaces the SOLA's own.
    void Configure(int channels, double rate, bool flag, int block, double low, double high,
                   SimpleTransience* detector = nullptr);
    // Clamped to the bounds; a ratio that is not finite or not above 0 is ignored.
    void SetRatio(double ratio, bool skipBookkeeping = false);
    // As SetRatio, for a caller that still holds unheard output frames (delivered, not yet
    // played) and plays them, with all that follows, at a speed that follows the ratio: the
    // stretch turns at the frame being heard, not at the next one it makes, so the input after
    // the turn keeps its place in the caller's time. Turning ahead would move it by the
    // unheard frames times the change in the caller's speed, and the moves would add up.
    void SetRatioWhereHeard(double ratio, double unheard);
    // Input frames the next Process needs (a multiple of the chunk; 0 unconfigured).
    int64_t GetRequiredInput() const;
    // Consumes input, writes exactly the block; returns the SOLA's result (the block,
    // or the end's offset in it once the input has ended). Offering fewer frames than
    // required ends the input; later calls drain what remains.
    int64_t Process(const TimeStretchRequest& request);
    // Before the first Process only: splits up to the request's offered frames of what that
    // Process would take (whole chunks) into the bands ahead of it, which then takes only
    // the rest, so that a caller can spread the first block's analysis over its own calls.
    // Returns the frames taken.
    int64_t Feed(const TimeStretchRequest& request);
    // Real-time safe: the other's running state copied into this stretcher's own
    // storage, so it continues exactly where the other is. False, with nothing
    // copied, unless both are configured alike (channels, rate, block, bounds and
    // the detector's ownership).
    bool CopyStateFrom(const SimpleTimer& other);
    // Real-time safe: both bands start their output again at ratio, the first output
    // frame carrying input frame inputPosition with no delay, as if the stream had been
    // stretched at that ratio from there on; the input taken so far stays. So a
    // stretcher primed at one ratio (its state copied) plays a stream meant for another.
    void Restart(double ratio, int64_t inputPosition);
    // Real-time safe: CopyStateFrom(other), then Restart(ratio, inputPosition), with only
    // what the restart leaves to be read copied: of the bands the frames not yet taken by
    // the SOLA or the vocoder, none of the buffers every call writes before reading.
    bool RestartFrom(const SimpleTimer& other, double ratio, int64_t inputPosition);

    // Follows an input position onto the output timeline (index below kMarkerCount).
    void SetMarker(int index, int64_t inputPosition);
    const StretchMarker& GetMarker(int index) const { return markers_[size_t(index)]; }

    bool IsConfigured() const { return configured_; }
    bool IsFinished() const { return finished_; }
    double GetRatio() const { return ratio_; }
    int GetDecimation() const { return decimation_; }
    int GetChunk() const { return chunk_; }
    int GetBlock() const { return block_; }
    int GetResamplerHistory() const { return history_; }
    float GetSplitFrequency() const { return split_; }
    // Output frame m carries input frame m - GetDelay() at ratio 1.
    int GetDelay() const { return crossover_.GetLatency() - lead_; }
    int64_t GetLatency() const;
    const SimpleSOLA& GetSOLA() const { return sola_; }
    const SimpleVocoder& GetVocoder() const { return vocoder_; }

private:
    void Split(const float* const* inputs, int64_t offset, int frames);
    // The first frames of the request, chunk by chunk, through Split.
    void SplitRuns(const TimeStretchRequest& request, int64_t frames);
    void WriteBands(int frames);
    void RunVocoder(int64_t available);
    void ShiftVocoderOutput(int frames);
    bool IsAlike(const SimpleTimer& other) const;
    // What GetRequiredInput answers, worked out again by every call that moves the state
    // it depends on (the pitcher and Process both ask for it before each block).
    int64_t WorkOutRequired();
    // The running counts and positions both state copies take.
    void CopyCountsFrom(const SimpleTimer& other);
    // Restart, the bands' stretchers restarted from from's when given.
    void RestartBands(const SimpleTimer* from, double ratio, int64_t inputPosition);

    std::array<StretchMarker, kMarkerCount> markers_ {};
    std::array<StretchMarker, kMarkerCount> lowMarkers_ {};
    // Whether a marker was set since the configuration: until then no call need look at them.
    bool markersSet_ = false;
    bool configured_ = false;
    bool finished_ = false;
    bool first_ = true;
    // The next call starts the output: the low band's resampler history is primed.
    bool startOutput_ = true;
    int channels_ = 0;
    int block_ = 0;
    int chunk_ = 0;
    int lowChunk_ = 0;
    int decimation_ = 1;
    int history_ = 0;
    int lead_ = 0;
    float split_ = 0.0f;
    int64_t consumed_ = 0;
    // Output frames since the last Configure or Restart.
    int64_t delivered_ = 0;
    bool endKnown_ = false;
    int64_t endBand_ = 0;
    double rate_ = 0.0;
    double ratio_ = 1.0;
    int64_t required_ = 0;
    // round((0.07 / ratio + 0.3) rate) of WorkOutRequired, for the ratio it was last worked
    // out at (0 before the first).
    int64_t slack_ = 0;
    double slackRatio_ = 0.0;
    double low_ = 1.0, high_ = 1.0;
    int64_t bandWritten_ = 0;
    int bandCapacity_ = 0;
    DataTail bands_; // 2 x channels: low bands, then high bands
    DataTailT<float> crossoverInput_;
    DataTail scratch_; // 2 x channels x chunk
    DataTail vocoderInput_;
    DataTail vocoderOutput_;
    int vocoderFill_ = 0;
    DataTail solaOutput_;
    DataTail discard_;
    std::vector<float*> pointers_;
    std::vector<float*> inputPointers_;
    std::vector<const float*> highPointers_;
    std::vector<float*> vocoderPointers_;
    Crossover crossover_;
    SimpleVocoderCopyable vocoder_;
    SimpleSOLACopyable sola_;
    ResampleInt resampler_;
    SimpleTransience fullBand_;
    bool ownFullBand_ = false;
    int64_t inputAnchor_ = 0;
    double outputAnchor_ = 0.0;
    int64_t lastInput_ = 0;
};

class SimpleTimerCopyable : public SimpleTimer {
public:
    ~SimpleTimerCopyable() override = default;
};

} // namespace DSP
