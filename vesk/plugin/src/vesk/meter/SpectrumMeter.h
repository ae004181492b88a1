#pragma once

#include "vesk/meter/MeterResultDelegate.h"
#include "vesk/meter/SpectrumMeterResult.h"

#include "dsp/element/ElementDispatcher.h"

#include "kvbase/util/CheckedValue.h"
#include "kvbase/util/threads/RealTime.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace DSP::Meter::SpectrumMeter {

// Measures the spectrum of the audio passing through (unchanged) for the spectrum
// display: an optional pre-delay, up to four analysis signals (mid, side, left,
// right), overlapping windowed FFT frames reduced to linear bins or to fixed band
// sets, averaged over time and published as SpectrumMeterResult. Only signals a
// display listens to are analysed. Every buffer is reserved for the largest
// configuration at construction and every FFT size is planned there, so
// reconfiguring on the audio thread does not allocate.
class Spectrum : public ElementDispatcher {
public:
    using ResultsDelegate = MeterResultDelegate<SpectrumMeterResult>;

    enum Param : uint32_t {
        kFill,
        kShowPeakHold,
        kFlipChannelPhase,
        kSpectrumType,
        kAverageWindow,
        kWindowSize,
        kOverlap,
        kWindowType,
        kPeakHoldTime,
        kPreDelay,
        kDisplayMode,
    };
    enum SpectrumType : uint32_t { kLinear, kThirdOctave, kCritical, kFullOctave };
    enum WindowType : uint32_t { kHamming, kBlackman, kBartlett, kKaiser, kHann };
    enum Analyzer : uint32_t { kMid, kSide, kLeft, kRight };
    static constexpr uint32_t kRealTime = 0;
    static constexpr uint32_t kInfinite = 5;

    // mode 0: four analyzers; 1: the mid analyzer only. While the element set is
    // being built (plans the FFTs).
    Spectrum(ElementHost* host, float sampleRate, uint32_t channelFormat, uint32_t mode = 0,
             checked_value<String> meterName = {});
    ~Spectrum() override;

    // UI thread; real-time safe.
    void AddAnalyzerListener(uint32_t index);
    void RemoveAnalyzerListener(uint32_t index);
    // Set by the display. UI thread.
    void SetEnabled(bool enabled) { enabled_.store(enabled, std::memory_order_relaxed); }
    bool IsEnabled() const { return enabled_.load(std::memory_order_relaxed); }

    // The hop for the side's window size and overlap (0 processing, 1 UI).
    uint32_t ComputeHopSize(int32_t side) const;
    // The result initializer: sizes the sequences of the analyzers in use.
    void SizeResult(SpectrumMeterResult* result) const;

    const std::shared_ptr<ResultsDelegate>& GetResultsDelegate() const { return resultsDelegate_; }
    // The band edges in Hz of a band type (one more than its drawn bands); empty for kLinear.
    static std::span<const float> BandEdges(uint32_t type);
    // The FFT size the analysis runs at. Processing side.
    uint32_t GetEffectiveFFTSize() const;
    // Inspection of one analyzer's state. Processing side.
    uint32_t GetValueCount(uint32_t analyzer) const { return analyzers_[analyzer].valueCount; }
    uint32_t GetOverlapSamples(uint32_t analyzer) const { return analyzers_[analyzer].overlapSamples; }
    uint32_t GetFill(uint32_t analyzer) const { return analyzers_[analyzer].fill; }
    // Displays listening to the analyzer; only those with listeners are analysed.
    int32_t GetListenerCount(uint32_t analyzer) const
    {
        return analyzers_[analyzer].listeners.load(std::memory_order_relaxed);
    }
    size_t GetHistorySlots(uint32_t analyzer) const { return analyzers_[analyzer].rows.size(); }
    const std::vector<float>& GetValues(uint32_t analyzer) const { return analyzers_[analyzer].values; }

protected:
    // Audio thread, under the processing lock; real-time safe.
    void ProcessAudio(uint32_t frames, float** channels) KV_REALTIME override;
    void OnReset() override;

private:
    struct PreDelayLine {
        std::vector<float> ring;
        uint32_t position = 0;
    };

    struct ChannelAnalyzer {
        std::atomic<int32_t> listeners {0};
        std::vector<float> input;
        std::vector<float> output;
        std::vector<float> values;
        std::vector<float> history;
        std::vector<float> accumulator;
        std::vector<float*> rows;
        std::vector<float> window;
        uint32_t windowType = 5;
        uint32_t ringIndex = 0;
        uint32_t ringFill = 0;
        uint32_t valueCount = 0;
        uint32_t overlapSamples = 0;
        uint32_t fill = 0;
        uint32_t framesInGroup = 0;
        bool newData = false;
        bool clearRequest = false;
        float frameTotal = 0.0f;
        float fallRate = 120.0f;
        std::vector<float> bandSums;
        std::vector<uint32_t> bandCounts;
    };

    uint32_t AnalyzersInUse() const { return mode_ == 0 ? 4u : 1u; }
    void OnAnalysisChanged(uint32_t);
    void OnPreDelayChanged(float frames);
    void ConfigureFFTSize();
    void ConfigureOverlap();
    void ConfigureAveraging();

    void Analyze(ChannelAnalyzer& a) KV_REALTIME;
    void ApplyWindow(ChannelAnalyzer& a) KV_REALTIME;
    void ComputeLinearSpectrum(ChannelAnalyzer& a) KV_REALTIME;
    void ComputeBandSpectrum(ChannelAnalyzer& a, const float* edges, uint32_t bands) KV_REALTIME;
    // The averaging rule for output value i of a frame, and its bookkeeping after the frame.
    void Fold(ChannelAnalyzer& a, uint32_t i, float x) KV_REALTIME;
    void EndFrame(ChannelAnalyzer& a) KV_REALTIME;
    uint32_t FramesPerGroup() const;
    bool IsGroupEnd(const ChannelAnalyzer& a) const { return a.framesInGroup + 1 == FramesPerGroup(); }
    void Publish() KV_REALTIME;

    uint32_t mode_;
    std::atomic<bool> enabled_ {false};
    bool showPeakHold_ = false;
    bool flipChannelPhase_ = false;
    bool fill_ = false;
    uint32_t spectrumType_ = kLinear;
    uint32_t averageWindow_ = kRealTime;
    uint32_t windowSize_ = 3;
    uint32_t overlap_ = 1;
    uint32_t windowType_ = kHann;
    uint32_t peakHoldTime_ = 2;
    uint32_t displayMode_ = 0;
    float preDelay_ = 0.0f;
    std::vector<PreDelayLine> preDelayLines_;
    std::vector<std::vector<float>> delayed_;
    uint32_t effectiveSizeIndex_ = 3;
    std::array<ChannelAnalyzer, 4> analyzers_;
    float inverseChannelCount_ = 1.0f;
    std::shared_ptr<ResultsDelegate> resultsDelegate_;
    int8_t timeGuard_ = 0;
    int8_t spectrumGuard_ = 0;
};

} // namespace DSP::Meter::SpectrumMeter
