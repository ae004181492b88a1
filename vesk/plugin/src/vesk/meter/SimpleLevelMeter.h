#pragma once

#include "vesk/meter/MeterResultDelegate.h"
#include "vesk/meter/SimpleStereoLevelResult.h"

#include "dsp/element/ElementDispatcher.h"

#include "kvbase/util/threads/RealTime.h"

#include <memory>
#include <vector>

namespace DSP {

// Measures each channel's level, as a decaying peak or as smoothed block RMS, and
// publishes one reading per processing call under the meter name "Results". The
// audio passes unchanged. Built for one or two channels.
class SimpleLevelMeter : public ElementDispatcher {
public:
    using ResultsDelegate = Meter::MeterResultDelegate<MeterResults::SimpleStereoLevelResult>;

    enum Param : uint32_t { kBypass = 0, kDetectionMode = 1, kRMSTimeMS = 2 };
    enum Mode : uint32_t { kPeakDetection = 0, kRMSDetection = 1 };

    // While the element set is being built.
    SimpleLevelMeter(ElementHost* host, float sampleRate, uint32_t channelFormat, const String& name);

    // Writes the current levels into a result's payload. Audio thread; real-time safe.
    void FillResult(MeterResults::SimpleStereoLevelResult& result) const KV_REALTIME;

    // Shared with the view that shows the levels. Any thread.
    const std::shared_ptr<ResultsDelegate>& GetResultsDelegate() const { return resultsDelegate_; }
    // Any thread.
    float GetPeakCoefficient() const { return peakCoefficient_; }

protected:
    // Audio thread, under the processing lock; real-time safe.
    void ProcessAudio(uint32_t frames, float** channels) KV_REALTIME override;
    void OnReset() override;

private:
    void OnBypassChanged(bool bypass);
    void OnRMSTimeChanged(float ms);

    uint32_t detectionMode_ = kPeakDetection;
    float rmsTimeMs_ = 25.0f;
    float peakCoefficient_ = 1.0f;
    std::vector<float> levels_;
    // The peak decay for the last block length and coefficient.
    uint32_t decayFrames_ = 0;
    float decayCoefficient_ = -1.0f;
    float decay_ = 1.0f;
    bool bypass_ = false;
    std::shared_ptr<ResultsDelegate> resultsDelegate_;
};

} // namespace DSP
