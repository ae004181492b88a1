#include "vesk/effects/NonHLVMaximizer.h"

#include "dsp/element/ElementHost.h"

#include <algorithm>
#include <cmath>

namespace DSP::Shared::NonHLVMaximizer {

namespace {

constexpr const char* kModeNames[] = {"Soft", "Hard"};
constexpr float kLookAheadSeconds = 0.004535f;
// 20:1 above the threshold.
constexpr double kSoftExponent = 0.05 - 1.0;

float OnePoleCoefficient(float ms, float sampleRate)
{
    if (!(ms > 0.0f))
        return 0.0f;
    return float(std::exp(-1000.0 / double(ms) / (double(sampleRate) * 0.5)));
}

// One stream's update step for one sample: every divisor-th sample a result with the value.
template <typename T>
void UpdateStream(Meter::MeterResultDelegate<T>& stream, float value, uint32_t offset) KV_REALTIME
{
    stream.Update(
        [&](T& result) {
            result.value = value;
            result.framesPerResult = stream.GetPublishDivisor();
        },
        offset);
}

} // namespace

NonHLVMaximizer::NonHLVMaximizer(ElementHost* host, float sampleRate, uint32_t channelFormat, bool zeroLatency)
    : ElementDispatcher(host, String("NonHLVMaximizer"), sampleRate, channelFormat, 0, 0, 1),
      profiler_(String("NonHLVMaximizer Element"), 2, sampleRate),
      zeroLatency_(zeroLatency),
      lookAhead_(uint32_t(std::round(double(kLookAheadSeconds) * double(sampleRate))))
{
    levelFollower_.Init(sampleRate, 700.0f, 300.0f, 0.0f, true, false, 0.001f);
    gainFollower_.Init(sampleRate, 700.0f, 500.0f, 1.0f, false, true, 0.001f);
    const uint32_t channels = GetChannelCount();
    inputCopies_.assign(channels, nullptr);
    envelopes_.assign(channels, 0.0f);
    gains_.assign(channels, 1.0f);
    ringIndices_.assign(channels, 0);
    inputs_.assign(channels, 0.0f);

    makeup_ = SmoothedValue{1.0f, 1.0f, 1.0f, true};
    thresholdGain_ = SmoothedValue{1.0f, 1.0f, float(SmoothingCoefficient(0.05, sampleRate)), true};
    envelopeDecay_ = float(std::pow(0.03, 1.0 / (double(sampleRate) * 0.05)));

    host->ReserveScratch(channels * GetMaxBlockSize() * uint32_t(sizeof(float)));

    const uint32_t ringLength = std::max<uint32_t>(lookAhead_, 1);
    audioRings_.assign(channels, std::vector<float>(ringLength, 0.0f));
    gainRings_.assign(channels, std::vector<float>(ringLength, 1.0f));
    hardAttack_ = OnePoleCoefficient(float(lookAhead_) * 1000.0f / sampleRate, sampleRate);

    RegisterFloatParam(kThreshold, String("Threshold"), {-20.0f, 0.0f}, 0.0f, &threshold_,
                       &NonHLVMaximizer::OnThresholdChanged, nullptr)
        .SetHostKind(12);
    RegisterFloatParam(kMargin, String("Margin"), {-20.0f, 0.0f}, 0.0f, &margin_, &NonHLVMaximizer::OnMarginChanged,
                       nullptr)
        .SetHostKind(7);
    RegisterFloatParam(kAttack, String("Attack"), {10.0f, 500.0f}, 100.0f, &attackMs_,
                       &NonHLVMaximizer::OnAttackChanged, nullptr);
    RegisterFloatParam(kRelease, String("Release"), {10.0f, 500.0f}, 100.0f, &releaseMs_,
                       &NonHLVMaximizer::OnReleaseChanged, nullptr)
        .SetHostKind(20);
    RegisterBoolParam(kStereoLink, String("Stereo Link"), true, &stereoLink_, nullptr, nullptr);
    RegisterBoolParam(kZeroLatency, String("Zero Latency"), zeroLatency, &zeroLatency_,
                      &NonHLVMaximizer::OnZeroLatencyChanged, nullptr)
        .StoreInConfig();
    RegisterEnumParam(kMode, String("Mode"), {0, 1}, kHard, kModeNames, &mode_, &NonHLVMaximizer::OnModeChanged,
                      nullptr);
    RegisterFloatParam(kMakeupSmoothing, String("Makeup Gain Smoothing Time"), {0.0f, 1.0f}, 0.0f, &makeupSmoothing_,
                       &NonHLVMaximizer::OnMakeupSmoothingChanged, nullptr);
    FinishParamRegistration();

    traceStream_ = Meter::MeterResultDelegate<Meter::TraceResult>::Create(this, String(kTraceStream));
    traceStream_->SetPublishDivisor(50);
    levelStream_ = Meter::MeterResultDelegate<Meter::SingleValueResult>::Create(this, String(kLevelStream));
    levelPeakStream_ = Meter::MeterResultDelegate<Meter::SingleValueResult>::Create(this, String(kLevelPeakStream));
    gainStream_ = Meter::MeterResultDelegate<Meter::SingleValueResult>::Create(this, String(kGainStream));
    gainPeakStream_ = Meter::MeterResultDelegate<Meter::SingleValueResult>::Create(this, String(kGainPeakStream));

    const float falloff = float(SmoothingCoefficient(0.3, sampleRate));
    gainFalloff_ = std::make_unique<FalloffProcessor>(FalloffProcessor{falloff, 1.0f, 1.0f});
    levelFalloff_ = std::make_unique<FalloffProcessor>(FalloffProcessor{falloff, 0.0f, 0.0f});
}

NonHLVMaximizer::~NonHLVMaximizer() = default;

void NonHLVMaximizer::UpdateMakeupTarget() { makeup_.SetTarget(float(DecibelsToGain(margin_ - threshold_))); }

void NonHLVMaximizer::OnThresholdChanged(float dB)
{
    thresholdGain_.SetTarget(float(DecibelsToGain(dB)));
    UpdateMakeupTarget();
}

void NonHLVMaximizer::OnMarginChanged(float /*dB*/) { UpdateMakeupTarget(); }
void NonHLVMaximizer::OnAttackChanged(float ms) { attack_ = OnePoleCoefficient(ms, GetSampleRate()); }
void NonHLVMaximizer::OnReleaseChanged(float ms) { release_ = OnePoleCoefficient(ms, GetSampleRate()); }

void NonHLVMaximizer::OnZeroLatencyChanged(bool /*on*/) { GetElementHost()->NotifyLatencyChanged(0); }

void NonHLVMaximizer::OnModeChanged(uint32_t /*mode*/)
{
    MarkNotClean();
    Reset();
    GetElementHost()->NotifyLatencyChanged(0);
}

void NonHLVMaximizer::OnMakeupSmoothingChanged(float seconds)
{
    makeup_.coefficient = float(SmoothingCoefficient(seconds, GetSampleRate()));
}

int32_t NonHLVMaximizer::OnGetLatency(int32_t side)
{
    if (!IsActive(side) || GetBoolParamValue(side, kZeroLatency) || lookAhead_ == 0)
        return 0;
    return int32_t(lookAhead_) - 1;
}

void NonHLVMaximizer::OnReset()
{
    std::fill(gains_.begin(), gains_.end(), 1.0f);
    std::fill(envelopes_.begin(), envelopes_.end(), 0.0f);
    std::fill(ringIndices_.begin(), ringIndices_.end(), 0u);
    for (auto& ring : audioRings_)
        std::fill(ring.begin(), ring.end(), 0.0f);
    for (auto& ring : gainRings_)
        std::fill(ring.begin(), ring.end(), 1.0f);
    levelFollower_.Reset();
    gainFollower_.Reset();
    makeup_.Snap();
    thresholdGain_.Snap();
}

float NonHLVMaximizer::ComputeGain(uint32_t j)
{
    const uint32_t last = GetChannelCount() - 1;
    if (stereoLink_ && j > 0) {
        envelopes_[j] = envelopes_[0];
        gains_[j] = gains_[0];
        return gains_[0] * makeup_.current;
    }
    float x = std::fabs(inputs_[j]);
    if (stereoLink_)
        x = std::max(x, std::fabs(inputs_[last]));

    float& envelope = envelopes_[j];
    if (x >= envelope) {
        envelope = x;
    } else {
        envelope *= envelopeDecay_;
        if (!(envelope > 1e-9f))
            envelope = 0.0f;
        if (x > envelope)
            envelope = x;
    }

    const float t = thresholdGain_.current;
    const bool hard = mode_ == kHard;
    float d = 1.0f;
    if (t <= envelope) {
        if (hard) {
            d = t / envelope;
            for (float& entry : gainRings_[j])
                entry = std::min(entry, d);
        } else {
            // Single precision: the gain is a float, and the double power was most of
            // the block's cost.
            d = std::pow(envelope / t, float(kSoftExponent));
        }
    }
    // The look-ahead entry is taken every frame, also once the envelope has fallen
    // below the threshold: it still holds what the delayed peak needs.
    if (hard && !zeroLatency_) {
        float& entry = gainRings_[j][ringIndices_[j]];
        d = entry;
        entry = 1.0f;
    }

    float& g = gains_[j];
    if (d < g) {
        const float c = hard ? hardAttack_ : attack_;
        g = g * c + d * (1.0f - c);
    } else {
        g = release_ * g + (1.0f - release_);
    }
    if (hard && g > d)
        g = d;
    return g * makeup_.current;
}

void NonHLVMaximizer::FeedMeters(float level, float gain, uint32_t offset, bool publish)
{
    levelFollower_.Update(level);
    gainFollower_.Update(gain);
    const float levelFalloff = levelFalloff_->Update(level);
    const float gainFalloff = gainFalloff_->Update(gain);
    if (!publish)
        return;
    UpdateStream(*levelStream_, levelFalloff, offset);
    UpdateStream(*levelPeakStream_, levelFollower_.value, offset);
    UpdateStream(*gainStream_, gainFalloff, offset);
    UpdateStream(*gainPeakStream_, gainFollower_.value, offset);
    UpdateStream(*traceStream_, gain, offset);
}

bool NonHLVMaximizer::AnyStreamSubscribed() const
{
    return traceStream_->GetSubscriberCount() != 0 || levelStream_->GetSubscriberCount() != 0 ||
           levelPeakStream_->GetSubscriberCount() != 0 || gainStream_->GetSubscriberCount() != 0 ||
           gainPeakStream_->GetSubscriberCount() != 0;
}

void NonHLVMaximizer::ProcessAudio(uint32_t frames, float** channels)
{
    profiler_.StartBuffer(frames, true);
    ElementHost* host = GetElementHost();
    const uint32_t channelCount = GetChannelCount();
    const uint32_t bytes = channelCount * frames * uint32_t(sizeof(float));
    auto* copies = static_cast<float*>(host->AllocateScratch(bytes));
    for (uint32_t c = 0; c < channelCount; ++c) {
        float* copy = copies + std::size_t(c) * frames;
        std::copy(channels[c], channels[c] + frames, copy);
        inputCopies_[c] = copy;
    }
    const bool metering = host->IsEditorOpen();
    // Without a subscriber no stream takes a result, so the block skips their update steps; a
    // subscription made during the block counts from the next one.
    const bool publish = metering && AnyStreamSubscribed();
    const uint32_t ringLength = uint32_t(audioRings_.empty() ? 1 : audioRings_[0].size());
    const uint32_t last = channelCount - 1;

    for (uint32_t i = 0; i < frames; ++i) {
        for (uint32_t c = 0; c < channelCount; ++c)
            inputs_[c] = inputCopies_[c][i];
        makeup_.Step();
        thresholdGain_.Step();
        for (uint32_t j = 0; j < channelCount; ++j) {
            const float g = ComputeGain(j);
            std::vector<float>& ring = audioRings_[j];
            uint32_t& index = ringIndices_[j];
            ring[index] = inputs_[j];
            if (++index >= ringLength)
                index = 0;
            channels[j][i] = (zeroLatency_ ? inputs_[j] : ring[index]) * g;
            if (j == 0 && metering) {
                float level = std::fabs(inputCopies_[0][i]);
                if (stereoLink_)
                    level = std::max(level, std::fabs(inputCopies_[last][i]));
                FeedMeters(level, gains_[0], i, publish);
            }
        }
    }

    host->ReleaseScratch(copies, bytes);
    profiler_.EndBuffer();
}

} // namespace DSP::Shared::NonHLVMaximizer
