/*
 * Measures one level per channel, block by block, as a decaying peak or a smoothed RMS, and
 * publishes the first two channels. ProcessAudio brings the levels up to date and then offers
 * FillResult to the delegate, which calls it only when a result is due and one is free.
 */
#include "vesk/meter/SimpleLevelMeter.h"

#include <algorithm>
#include <cmath>

namespace DSP {

namespace {

const char* const kModeNames[] = {"Peak Detection", "RMS Detection"};
constexpr value_range<float> kRMSTimeRange {10.0f, 2000.0f};
constexpr float kSnapLevel = 1e-24f;
const float kSqrt2 = static_cast<float>(std::sqrt(2.0));

// The one-pole coefficient for a time constant of seconds at a rate of updates per second.
float OnePoleCoefficient(double seconds, double ratePerSecond)
{
    // Written as a negation so that NaN also gives 1, with which a level follows its input at
    // once.
    if (!(seconds > 0.0))
        return 1.0f;
    // For 0.025 s at 40 updates per second the product is 1, giving 1 - 1/e, about 0.63.
    return static_cast<float>(1.0 - std::exp(-1.0 / (seconds * ratePerSecond)));
}

} // namespace

SimpleLevelMeter::SimpleLevelMeter(ElementHost* host, float sampleRate, uint32_t channelFormat, const String& name)
    : ElementDispatcher(host, name, sampleRate, channelFormat, 0, 0, 1), levels_(GetChannelCount(), 0.0f)
{
    resultsDelegate_ = ResultsDelegate::Create(this, String("Results"), [](MeterResults::SimpleStereoLevelResult* r) {
        r->left = 0.0f;
        r->right = 0.0f;
    });
    AddBoolParam(kBypass, String("Bypass"), false, &bypass_, [this](bool on) { OnBypassChanged(on); });
    AddEnumParam(kDetectionMode, String("Detection Mode"), value_range<uint32_t> {0, 1}, kPeakDetection, kModeNames,
                 &detectionMode_);
    AddFloatParam(kRMSTimeMS, String("RMS Time MS"), kRMSTimeRange, 25.0f, &rmsTimeMs_,
                  [this](float ms) { OnRMSTimeChanged(ms); });
    FinishParamRegistration();
}

void SimpleLevelMeter::OnBypassChanged(bool bypass)
{
    if (bypass)
        OnReset();
}

void SimpleLevelMeter::OnRMSTimeChanged(float ms)
{
    // This per-sample coefficient serves the peak decay; the RMS branch works out its own per
    // block.
    peakCoefficient_ = OnePoleCoefficient(ms * 0.001, GetSampleRate());
}

void SimpleLevelMeter::OnReset()
{
    std::fill(levels_.begin(), levels_.end(), 0.0f);
}

void SimpleLevelMeter::ProcessAudio(uint32_t frames, float** channels)
{
    const auto fill = [this](MeterResults::SimpleStereoLevelResult& result) { FillResult(result); };
    if (bypass_) {
        std::fill(levels_.begin(), levels_.end(), 0.0f);
        // Zeros are still published, so watchers drop to silence instead of keeping the last
        // reading.
        resultsDelegate_->Update(fill);
        return;
    }
    // The RMS branch divides by the frame count.
    if (frames == 0)
        return;
    switch (detectionMode_) {
    case kRMSDetection: {
        // The level moves once per block: 480 frames at 48000 Hz make 100 updates per second, so
        // 25 ms gives k of about 0.33.
        const float blocksPerSecond = GetSampleRate() / static_cast<float>(frames);
        const float k = OnePoleCoefficient(rmsTimeMs_ * 0.001f, blocksPerSecond);
        for (size_t c = 0; c < levels_.size(); ++c) {
            double sum = 0.0;
            for (uint32_t i = 0; i < frames; ++i)
                sum += static_cast<double>(channels[c][i]) * channels[c][i];
            // Divided by the frame count, so the reading does not depend on the block length.
            const float e = static_cast<float>(std::sqrt(sum / frames));
            levels_[c] += (e - levels_[c]) * k;
        }
        break;
    }
    case kPeakDetection: {
        // Blocks mostly keep their length, so the decay is worked out again only on a change.
        if (frames != decayFrames_ || peakCoefficient_ != decayCoefficient_) {
            // Half the frame count as exponent doubles the time constant: at 25 ms a peak falls to
            // 1/e in 50 ms.
            decay_ = static_cast<float>(std::pow(1.0 - peakCoefficient_, frames * 0.5));
            decayFrames_ = frames;
            decayCoefficient_ = peakCoefficient_;
        }
        const float d = decay_;
        for (size_t c = 0; c < levels_.size(); ++c) {
            // The whole block's decay comes first, so a peak anywhere in the block counts in full.
            float level = levels_[c] * d;
            // Multiplying alone would drag a tiny level on for long; this ends the decay at exact
            // zero.
            if (level < kSnapLevel)
                level = 0.0f;
            for (uint32_t i = 0; i < frames; ++i)
                level = std::max(level, std::fabs(channels[c][i]));
            levels_[c] = level;
        }
        break;
    }
    default:
        return;
    }
    resultsDelegate_->Update(fill);
}

void SimpleLevelMeter::FillResult(MeterResults::SimpleStereoLevelResult& result) const
{
    float* payload[2] = {&result.left, &result.right};
    // With one channel, right keeps the 0 from the initializer.
    const size_t n = std::min<size_t>(levels_.size(), 2);
    for (size_t i = 0; i < n; ++i) {
        float value = levels_[i];
        if (detectionMode_ == kRMSDetection) {
            // A full-scale sine has an RMS of about 0.707 and so reads 1, as in peak mode.
            value *= kSqrt2;
            if (!std::isfinite(value))
                value = 0.0f;
        }
        *payload[i] = value;
    }
}

} // namespace DSP
