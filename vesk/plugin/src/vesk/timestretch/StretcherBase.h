#pragma once

#include "vesk/timestretch/SimpleTransience.h"
#include "vesk/timestretch/StretchInput.h"
#include "vesk/timestretch/StretchOutput.h"
#include "vesk/timestretch/StretchTimeline.h"
#include "vesk/timestretch/TimeStretchRequest.h"

#include "dsp/blocks/DataTail.h"

#include <boost/noncopyable.hpp>

#include <cstdint>

namespace DSP {

// What the SOLA and the vocoder share: the position mapping, the input ring, the
// overlap-add output, the frame buffer, the end of the stream and the latency and
// input-requirement formulas over their frame size. Configuration allocates; the rest
// is real-time safe.
class StretcherBase : private boost::noncopyable {
public:
    virtual ~StretcherBase() = default;

    // Ratios outside the bounds are clamped; one that is not finite or not above 0 is
    // ignored (the mapping divides by it).
    void SetRatio(double ratio, double position = 0.0, bool hasPosition = false);

    bool IsFinished() const { return finished_; }
    double GetRatio() const { return timeline_.GetRatio(); }
    double GetInputPosition() const { return timeline_.GetInputPosition(); }
    int64_t GetOutputPosition() const { return timeline_.GetOutputPosition(); }
    int64_t GetOutputAnchor() const { return timeline_.GetOutputAnchor(); }
    // The input position the current mapping reads for outputPosition, unclamped.
    double InputFor(double outputPosition) const { return timeline_.InputFor(outputPosition); }
    int64_t GetConsumed() const { return consumed_; }

    static int PowerOfTwoAtLeast(double value);

protected:
    void ConfigureBase(int channels, double rate, bool detection, int block, double low, double high, int frameSize,
                       int hop);
    // The output starts again from its first position at ratio, output 0 reading
    // input inputAnchor: what was taken in stays, what was written is forgotten.
    void RestartOutput(double ratio, double inputAnchor);
    // Sizes the input ring for the given detector latency.
    void ConfigureInput(double detectorLatency);
    // Real-time safe: the shared running state of an alike-configured stretcher.
    void CopyBaseStateFrom(const StretcherBase& other);
    // The same for a RestartOutput that follows: the output it clears and the frame
    // buffer (every frame read whole before use) are left, of the input ring only the
    // frames a read can return are copied.
    void CopyBaseStateForRestartFrom(const StretcherBase& other);
    // trunc(2F + trunc((F / 2 + B) / low) + 1 + 0.05 rate high + detector latency).
    int64_t LatencyWith(double detectorLatency) const;
    int64_t RequiredWith(double detectorLatency) const;
    // Notes the end when fewer frames are offered than wanted, appends what is taken
    // and feeds it to detector (when given).
    void TakeInput(const TimeStretchRequest& request, int64_t latency, SimpleTransience* detector);
    // The input position mapped from the current output position, rounded half away
    // from zero, and the transient search half-width round(base / max(1, ratio^(1/4))).
    int64_t MappedInput() const;
    int64_t SearchWindow(double base) const;
    // Sets the finished flag once the output has reached the end.
    bool ReachedEnd();
    // Silence behind what was delivered; the block, or the end's offset in it.
    int64_t FinishCall(float* const* outputs, int delivered);

    int channels_ = 0;
    bool detection_ = false;
    bool finished_ = false;
    int block_ = 1;
    double rate_ = 0.0;
    double low_ = 1.0;
    double high_ = 1.0;
    int frameSize_ = 8;
    int hop_ = 4;
    // 2F + trunc((F / 2 + B) / low) + 1 + 0.05 rate high, fixed by the configuration.
    double latencyBase_ = 0.0;
    StretchTimeline timeline_;
    bool endKnown_ = false;
    int64_t endOutput_ = INT64_MAX;
    // The input position where the stream ends, once known.
    double endInput_ = 0.0;
    int64_t consumed_ = 0;
    int64_t delivered_ = 0;
    StretchInput input_;
    StretchOutput output_;
    DataTail frame_;

private:
    // The mapping, the end and the counts, which both state copies take whole.
    void CopyCountsFrom(const StretcherBase& other);
};

} // namespace DSP
