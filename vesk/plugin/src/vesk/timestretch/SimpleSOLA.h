#pragma once

#include "vesk/timestretch/SimpleTransience.h"
#include "vesk/timestretch/StretcherBase.h"

#include "dsp/blocks/Correlator.h"

#include <cstdint>
#include <vector>

namespace DSP {

// Synchronous overlap-add stretcher: frames of F samples are cut from the input at
// the positions the ratio gives, aligned with the output written so far by a
// cross-correlation search and crossfaded in, one output hop of F / 2 per frame.
// Near a detected transient the input is read at the transient's own speed and the
// search is skipped, so attacks are neither smeared nor doubled.
//
// Configure allocates and plans (configuration thread). SetRatio, GetRequiredInput
// and Process run on the processing thread and are real-time safe.
class SimpleSOLA : public StretcherBase {
public:
    SimpleSOLA();
    ~SimpleSOLA() override;

    // Ratio bounds low <= high; an outside detector, when given, is consulted instead
    // of the own one (and fed by its owner). Returns the initial output offset, 0.
    int Configure(int channels, double rate, bool detection, int block, double low, double high,
                  SimpleTransience* detector = nullptr);
    // Also the most input one call takes.
    int64_t GetLatency() const;
    int64_t GetRequiredInput() const;
    // Writes exactly the block; returns it, or the end's offset in it once reached.
    int64_t Process(const TimeStretchRequest& request);
    // Real-time safe: the other's running state copied into this one's storage.
    // Both configured alike; the detector this one consults stays its own choice.
    void CopyStateFrom(const SimpleSOLA& other);
    // Real-time safe: the output starts again from its first frame at ratio, output 0
    // reading input position inputAnchor; the input taken so far stays.
    void Restart(double ratio, double inputAnchor);
    // Real-time safe: CopyStateFrom(other), then Restart(ratio, inputAnchor), with only
    // what the restart leaves to be read copied (the output and the frame it clears or
    // overwrites are not).
    void RestartFrom(const SimpleSOLA& other, double ratio, double inputAnchor);

    int GetFrameSize() const { return frameSize_; }
    int GetHop() const { return hop_; }
    int GetCrossfade() const { return crossfade_; }
    const SimpleTransience& GetDetector() const { return *detector_; }
    SimpleTransience& GetOwnDetector() { return ownDetector_; }
    const float* GetFadeIn() const { return fadeIn_.data(); }
    const float* GetFadeOut() const { return fadeOut_.data(); }
    // The lag the last frame was aligned by (0 for a transient frame).
    int GetLastLag() const { return lastLag_; }

private:
    void OverlapAdd(bool transient);
    // What both copies take: the gains, the mono frame and accumulator, the correlation
    // and the own detector.
    void CopyWorkingStateFrom(const SimpleSOLA& other);

    int crossfade_ = 1;
    double searchBase_ = 0.0;
    std::vector<float> fadeOut_;
    std::vector<float> fadeIn_;
    std::vector<float> gain_;
    std::vector<float> monoFrame_;
    std::vector<float> monoAccumulator_;
    std::vector<float> correlation_;
    Correlator correlator_;
    SimpleTransience ownDetector_;
    SimpleTransience* detector_ = &ownDetector_;
    int lastLag_ = 0;
    // The transient the last frame was anchored on, for the frame after it.
    bool anchored_ = false;
    int64_t anchor_ = 0;
};

class SimpleSOLACopyable : public SimpleSOLA {
public:
    ~SimpleSOLACopyable() override = default;
};

} // namespace DSP
