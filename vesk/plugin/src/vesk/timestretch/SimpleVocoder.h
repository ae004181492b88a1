#pragma once

#include "vesk/timestretch/SimpleTransience.h"
#include "vesk/timestretch/StretchMarker.h"
#include "vesk/timestretch/StretcherBase.h"

#include "dsp/blocks/FFTImpl.h"

#include <cstdint>
#include <vector>

namespace DSP {

// Phase vocoder with a fixed output hop h = N / 8: each analysis frame is read where
// the ratio puts it, spectral peaks advance their phases by their measured
// frequencies and the bins around each peak follow their peak (identity phase
// locking); channels stay phase-coherent where their spectra agree, and phases are
// reset at transients (its own detector's, or an outside one's when that is sure).
//
// Configure allocates and plans the FFT (configuration thread). SetRatio,
// GetRequiredInput and Process are real-time safe.
class SimpleVocoder : public StretcherBase {
public:
    struct ChannelFrame {
        std::vector<float> magnitudes, phases, synthesis;
        int peakCount = 0;
        std::vector<int> peaks;
        std::vector<float> fractions;
        std::vector<int> binToPeak;
        std::vector<int> regionStart, regionEnd; // end exclusive
    };
    using FrameData = std::vector<ChannelFrame>;

    SimpleVocoder();
    ~SimpleVocoder() override;

    // outside: a detector on another timeline, whose positions are ours x scale -
    // offset. Returns the initial output offset h - N / 2.
    int Configure(int channels, double rate, bool detection, int block, double low, double high,
                  const SimpleTransience* outside = nullptr, double scale = 1.0, double offset = 0.0);
    int64_t GetLatency() const;
    int64_t GetRequiredInput() const;
    int64_t Process(const TimeStretchRequest& request);
    // Real-time safe: the other's running state (frames, phases, rings) copied into
    // this one's storage; both configured alike. Markers and the outside detector
    // stay this one's.
    void CopyStateFrom(const SimpleVocoder& other);
    // Real-time safe: the output starts again from its first frame at ratio, output 0
    // reading input position inputAnchor, with no phases carried over; the input taken
    // so far stays.
    void Restart(double ratio, double inputAnchor);
    // Real-time safe: CopyStateFrom(other), then Restart(ratio, inputAnchor), with only
    // what the restart leaves to be read copied (no frames or phases, no output).
    void RestartFrom(const SimpleVocoder& other, double ratio, double inputAnchor);
    // Markers whose input lies behind the current position get their output position.
    void SetMarkers(StretchMarker* markers, int count)
    {
        markers_ = markers;
        markerCount_ = count;
    }

    // The outside transient (on our timeline) wins when both are fairly sure, when it is
    // sure and ours is at least hinted, or when it is very sure alone; frames re-anchor
    // from a strength of 0.2.
    static SimpleTransience::Transient CombineTransients(const SimpleTransience::Transient& own,
                                                         const SimpleTransience::Transient& outside);
    // Peaks and regions of one channel's magnitudes (bins = N / 2 + 1 values).
    static void FindPeaks(const float* magnitudes, int bins, ChannelFrame& frame);

    int GetFFTSize() const { return frameSize_; }
    int GetHop() const { return hop_; }
    int GetSearchBase() const { return searchBase_; }
    SimpleTransience& GetOwnDetector() { return ownDetector_; }
    const FrameData& GetCurrentFrame() const { return previous_; } // after the swap
    bool LastFrameWasReset() const { return lastReset_; }
    int64_t GetLastFramePosition() const { return previousFrame_; }

private:
    void ClearFrames();
    void ProcessFrame(bool reset, int64_t advance);
    void LinkPhases(int bin, float weight);

    int searchBase_ = 0;
    int64_t previousFrame_ = 0;
    bool lastReset_ = false;
    std::vector<float> analysis_;
    std::vector<float> synthesis_;
    FFTImpl<float> fft_;
    std::vector<float> buffer_; // N + 2
    std::vector<float> rotations_;
    // A frame's scratch, written whole before it is read: each region bin's phase offset
    // from its peak, the peaks' synthesis phases and, of two channels, each region bin's
    // pull towards their common rotation.
    std::vector<double> locked_;
    std::vector<float> peakPhases_;
    std::vector<float> weights_;
    FrameData current_;
    FrameData previous_;
    SimpleTransience ownDetector_;
    const SimpleTransience* outside_ = nullptr;
    double outsideScale_ = 1.0;
    double outsideOffset_ = 0.0;
    StretchMarker* markers_ = nullptr;
    int markerCount_ = 0;
};

class SimpleVocoderCopyable : public SimpleVocoder {
public:
    ~SimpleVocoderCopyable() override = default;
};

} // namespace DSP
