#include "vesk/effects/NonHLVMaximizer.h"

#include "dsp/element/ElementHost.h"

#include "vesk/effects/SoftCurve.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numbers>
#include <type_traits>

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

// The largest envelope whose decayed value, envelope x decay in float, is not above 1e-9
// (infinity when none is): the product rounds monotonically, so an envelope above it is
// exactly one whose decayed value is. A search over the positive floats' bit patterns.
float DecayFloor(float decay)
{
    const auto above = [decay](uint32_t bits) { return std::bit_cast<float>(bits) * decay > 1e-9f; };
    uint32_t low = 0, high = std::bit_cast<uint32_t>(std::numeric_limits<float>::infinity());
    if (!above(high))
        return std::numeric_limits<float>::infinity();
    // above(high) holds and above(low) may: find the first pattern where it does.
    while (low < high) {
        const uint32_t middle = low + (high - low) / 2;
        if (above(middle))
            high = middle;
        else
            low = middle + 1;
    }
    return low == 0 ? -1.0f : std::bit_cast<float>(low - 1);
}

// One stream's update step for one sample: every divisor-th sample a result with the value.
template <typename T> void UpdateStream(Meter::MeterResultDelegate<T>& stream, float value, uint32_t offset) KV_REALTIME
{
    stream.Update(
        [&](T& result) {
            result.value = value;
            result.framesPerResult = stream.GetPublishDivisor();
        },
        offset);
}

} // namespace

namespace {

using Floats = float __attribute__((vector_size(16)));
using Words = int32_t __attribute__((vector_size(16)));
using Unsigned = uint32_t __attribute__((vector_size(16)));

// FalloffProcessor::Update on the first two lanes, the level's falloff and the gain's: the
// same numbers, one set of operations for both and no branch on the signal. The value jumps
// to x, snaps to the rest or glides; the first two are chosen while the glide is computed,
// so that the value waits on one choice after it.
[[gnu::always_inline]] inline Floats FallPair(Floats value, Floats x, Floats rest, Floats coefficient)
{
    // Away from rest: above the value where x is above rest, else below it; negating both
    // sides of the second (where x is not above rest, NaN included) makes it the first.
    const Words flip = ~(Words)(x > rest) & int32_t(0x80000000);
    const Words away = (Floats)((Words)x ^ flip) > (Floats)((Words)value ^ flip);
    const Floats distance = (Floats)((Words)(value - rest) & 0x7fffffff);
    const Words glides = ~away & (distance > 1e-4f);
    const Floats other = away ? x : rest;
    const Floats glided = value + coefficient * (x - value);
    return glides ? glided : other;
}

// A peak follower's updates over a block. While its hold outlasts the block (the level's
// follower jumps up only, the gain's down only) the value moves only by jumps, to the
// block's extreme when that goes past it, and the hold counts from the last jump, which is
// where the extreme first comes; otherwise frame by frame.
void FollowBlock(HoldReleaseFollower& follower, const float* x, uint32_t frames)
{
    const bool up = follower.noFallJump && !follower.noRiseJump && follower.value >= follower.rest;
    const bool down = follower.noRiseJump && !follower.noFallJump && follower.value <= follower.rest;
    if (follower.holdCount == 0 || int64_t(follower.holdCount) + frames > follower.holdLength || !(up || down)) {
        for (uint32_t i = 0; i < frames; ++i)
            follower.Update(x[i]);
        return;
    }
    // The extreme past the value, four frames at a time (NaN never jumps); the last jump is
    // then at the first frame equal to it, where the value takes that frame's sample.
    const float value = follower.value;
    const auto beyond = [up](auto a, auto b) { return up ? a > b : a < b; };
    Floats four = {value, value, value, value};
    uint32_t i = 0;
    for (; i + 4 <= frames; i += 4) {
        Floats v;
        __builtin_memcpy(&v, x + i, sizeof v);
        four = beyond(v, four) ? v : four;
    }
    float extreme = value;
    for (const float v : {four[0], four[1], four[2], four[3]})
        extreme = beyond(v, extreme) ? v : extreme;
    for (; i < frames; ++i)
        extreme = beyond(x[i], extreme) ? x[i] : extreme;
    if (!beyond(extreme, value)) {
        follower.holdCount += int(frames);
        return;
    }
    uint32_t first = 0;
    while (x[first] != extreme)
        ++first;
    follower.value = x[first];
    follower.holdCount = int(frames - first);
}

} // namespace

float NonHLVMaximizer::SoftGain(float ratio)
{
    // Zero, negative, subnormal, infinite and NaN ratios take the library's way.
    if (!SoftCurveTakes(ratio))
        return std::pow(ratio, float(kSoftExponent));
    float gain = 0.0f;
    PlainSoftCurve()(&ratio, &gain, 1);
    return gain;
}

NonHLVMaximizer::NonHLVMaximizer(ElementHost* host, float sampleRate, uint32_t channelFormat, bool zeroLatency)
    : ElementDispatcher(host, String("NonHLVMaximizer"), sampleRate, channelFormat, 0, 0, 1),
      profiler_(String("NonHLVMaximizer Element"), std::nullopt, sampleRate), zeroLatency_(zeroLatency),
      inputHistory_(sampleRate, 1000.0f, GetChannelCount()),
      lookAhead_(uint32_t(std::round(double(kLookAheadSeconds) * double(sampleRate)))), curve_(BestSoftCurve())
{
    const float one = 1.0f;
    float gain = 0.0f;
    curve_(&one, &gain, 1);
    curveKeepsOne_ = gain == 1.0f;
    levelFollower_.Init(sampleRate, 700.0f, 300.0f, 0.0f, true, false, 0.001f);
    gainFollower_.Init(sampleRate, 700.0f, 500.0f, 1.0f, false, true, 0.001f);
    const uint32_t channels = GetChannelCount();
    inputCopies_.assign(channels, nullptr);
    envelopes_.assign(channels, 0.0f);
    gains_.assign(channels, 1.0f);
    ringIndices_.assign(channels, 0);
    inputs_.assign(channels, 0.0f);

    makeup_ = SmoothedValue {1.0f, 1.0f, 1.0f, true};
    thresholdGain_ = SmoothedValue {1.0f, 1.0f, float(SmoothingCoefficient(0.05, sampleRate)), true};
    envelopeDecay_ = float(std::pow(0.03, 1.0 / (double(sampleRate) * 0.05)));
    decayFloor_ = DecayFloor(envelopeDecay_);
    SetWidePasses(true);

    // The input copies, or the soft passes' settings, ratios and meter feeds.
    host->ReserveScratch(std::max(channels, 5u) * GetMaxBlockSize() * uint32_t(sizeof(float)));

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
    gainFalloff_ = std::make_unique<FalloffProcessor>(FalloffProcessor {falloff, 1.0f, 1.0f});
    levelFalloff_ = std::make_unique<FalloffProcessor>(FalloffProcessor {falloff, 0.0f, 0.0f});
}

NonHLVMaximizer::~NonHLVMaximizer() = default;

void NonHLVMaximizer::SetWidePasses(bool on)
{
    __builtin_cpu_init();
    wide_ = on && __builtin_cpu_supports("avx2");
}

void NonHLVMaximizer::UpdateMakeupTarget()
{
    makeup_.SetTarget(float(DecibelsToGain(margin_ - threshold_)));
}

void NonHLVMaximizer::OnThresholdChanged(float dB)
{
    thresholdGain_.SetTarget(float(DecibelsToGain(dB)));
    UpdateMakeupTarget();
}

void NonHLVMaximizer::OnMarginChanged(float /*dB*/)
{
    UpdateMakeupTarget();
}
void NonHLVMaximizer::OnAttackChanged(float ms)
{
    attack_ = OnePoleCoefficient(ms, GetSampleRate());
}
void NonHLVMaximizer::OnReleaseChanged(float ms)
{
    release_ = OnePoleCoefficient(ms, GetSampleRate());
}

void NonHLVMaximizer::OnZeroLatencyChanged(bool /*on*/)
{
    GetElementHost()->NotifyLatencyChanged(0);
}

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
    inputHistory_.Clear();
    ringsBehind_ = false;
    quietFrames_ = 0;
    atRest_ = false;
    makeup_.Snap();
    thresholdGain_.Snap();
}

float NonHLVMaximizer::ComputeGain(uint32_t j, uint32_t last)
{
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

void NonHLVMaximizer::FeedMeterBlock(uint32_t frames, const float* level, const float* gain)
{
    for (uint32_t i = 0; i < frames; ++i)
        FeedMeters(level[i], gain[i], i, true);
}

bool NonHLVMaximizer::AnyStreamSubscribed() const
{
    return traceStream_->GetSubscriberCount() != 0 || levelStream_->GetSubscriberCount() != 0 ||
           levelPeakStream_->GetSubscriberCount() != 0 || gainStream_->GetSubscriberCount() != 0 ||
           gainPeakStream_->GetSubscriberCount() != 0;
}

void NonHLVMaximizer::ProcessSoft(uint32_t frames, float** channels, float* scratch, bool ballistics)
{
    if (wide_)
        ProcessSoftWide(frames, channels, scratch, ballistics);
    else
        SoftPasses(frames, channels, scratch, ballistics);
}

// The same passes with AVX2 encodings: three operands instead of copies, and blends of one
// instruction. Without FMA, so that every operation rounds as the plain build's.
[[gnu::target("avx2")]] void NonHLVMaximizer::ProcessSoftWide(uint32_t frames, float** channels, float* scratch,
                                                              bool ballistics)
{
    SoftPasses(frames, channels, scratch, ballistics);
}

[[gnu::always_inline]] inline void NonHLVMaximizer::SoftPasses(uint32_t frames, float** channels, float* scratch,
                                                               bool ballistics)
{
    float* level = scratch;
    float* gain0 = scratch + frames;
    float* threshold = scratch + 2 * std::size_t(frames);
    float* makeup = scratch + 3 * std::size_t(frames);
    float* work = scratch + 4 * std::size_t(frames);
    // A glide at its target steps to itself: the block takes the value as it is.
    for (auto [value, out] : {std::pair {&makeup_, makeup}, std::pair {&thresholdGain_, threshold}}) {
        if (value->current == value->target) {
            value->snap = false;
            std::fill_n(out, frames, value->current);
        } else {
            for (uint32_t i = 0; i < frames; ++i)
                out[i] = value->Step();
        }
    }
    const uint32_t channelCount = GetChannelCount();
    const uint32_t last = channelCount - 1;
    const uint32_t ringLength = uint32_t(audioRings_[0].size());
    const bool link = stereoLink_;
    const float attack = attack_, release = release_, decay = envelopeDecay_, decayFloor = decayFloor_;
    // The meters read the input before the first channel is written over; four frames at a
    // time, the larger of the two as std::max takes it (the first unless it is below). The
    // same pass counts the block's +0 frames, with the channels it does not read.
    const float* first = channels[0];
    const float* other = channels[link ? last : 0];
    Words bits = {};
    uint32_t at = 0;
    for (; at + 4 <= frames; at += 4) {
        Floats a, b;
        __builtin_memcpy(&a, first + at, sizeof a);
        __builtin_memcpy(&b, other + at, sizeof b);
        bits |= (Words)a | (Words)b;
        a = (Floats)((Words)a & 0x7fffffff);
        b = (Floats)((Words)b & 0x7fffffff);
        const Floats larger = a < b ? b : a;
        __builtin_memcpy(level + at, &larger, sizeof larger);
    }
    uint32_t quiet = uint32_t(bits[0] | bits[1] | bits[2] | bits[3]);
    for (; at < frames; ++at) {
        quiet |= std::bit_cast<uint32_t>(first[at]) | std::bit_cast<uint32_t>(other[at]);
        level[at] = std::max(std::fabs(first[at]), std::fabs(other[at]));
    }
    for (uint32_t c = 1; c < (link ? last : channelCount); ++c)
        for (uint32_t i = 0; i < frames; ++i)
            quiet |= std::bit_cast<uint32_t>(channels[c][i]);
    quietFrames_ = quiet != 0 ? 0 : std::min(ringLength, quietFrames_ + frames);
    for (uint32_t j = 0; j < channelCount; ++j) {
        if (!link || j == 0) {
            // The envelope without branches: a new peak is never below the decayed value,
            // so taking the larger of the two gives the peak as well. Whether the decayed
            // value stays above 1e-9 is read from the envelope before the product, so that
            // the next frame waits only on the product, a mask and the larger of two.
            float envelope = envelopes_[j];
            for (uint32_t i = 0; i < frames; ++i) {
                const float x = link ? level[i] : std::fabs(channels[j][i]);
                const float decayed = envelope > decayFloor ? envelope * decay : 0.0f;
                envelope = x > decayed ? x : decayed;
                work[i] = envelope;
            }
            envelopes_[j] = envelope;
            // The ratio to the threshold, 1 for a frame under it (the curve gives 1 there),
            // four frames at a time.
            Words over = {}, refused = {};
            uint32_t i = 0;
            for (; i + 4 <= frames; i += 4) {
                Floats e, t;
                __builtin_memcpy(&e, work + i, sizeof e);
                __builtin_memcpy(&t, threshold + i, sizeof t);
                const Words above = t <= e;
                const Floats ratio = above ? e / t : Floats {1.0f, 1.0f, 1.0f, 1.0f};
                over |= above;
                // What CurveTakes refuses: a biased exponent (with the sign) of 0 or 255 up.
                refused |= (Words)(((Unsigned)ratio >> 23) - 1u >= 254u);
                __builtin_memcpy(work + i, &ratio, sizeof ratio);
            }
            bool under = (over[0] | over[1] | over[2] | over[3]) == 0;
            bool odd = (refused[0] | refused[1] | refused[2] | refused[3]) != 0;
            for (; i < frames; ++i) {
                const bool above = threshold[i] <= work[i];
                work[i] = above ? work[i] / threshold[i] : 1.0f;
                under = under && !above;
                odd = odd || !SoftCurveTakes(work[i]);
            }
            // A block wholly under the threshold keeps its gains of 1 where the curve does.
            i = under && curveKeepsOne_ ? frames : 0;
            if (odd) { // an infinite envelope: the library's way for it, frame by frame
                for (; i < frames; ++i)
                    work[i] = SoftGain(work[i]);
            }
            curve_(work + i, work + i, frames - i);
            // Both glides computed, one taken: no branch on the signal. The first channel's
            // loop also moves the unpublished meters' falloffs, which wait on nothing else;
            // their peak followers then take the block at once.
            float g = gains_[j];
            const auto glide = [&](auto ballistics) {
                Floats falloffs = {levelFalloff_->value, gainFalloff_->value};
                const Floats rests = {levelFalloff_->rest, gainFalloff_->rest};
                const Floats steps = {levelFalloff_->coefficient, gainFalloff_->coefficient};
                for (uint32_t i = 0; i < frames; ++i) {
                    const float d = work[i];
                    const float attacked = g * attack + d * (1.0f - attack);
                    const float released = release * g + (1.0f - release);
                    g = d < g ? attacked : released;
                    if (j == 0)
                        gain0[i] = g;
                    work[i] = g * makeup[i];
                    if constexpr (decltype(ballistics)::value)
                        falloffs = FallPair(falloffs, Floats {level[i], g}, rests, steps);
                }
                if constexpr (decltype(ballistics)::value) {
                    levelFalloff_->value = falloffs[0];
                    gainFalloff_->value = falloffs[1];
                    FollowBlock(levelFollower_, level, frames);
                    FollowBlock(gainFollower_, gain0, frames);
                }
            };
            if (j == 0 && ballistics)
                glide(std::true_type {});
            else
                glide(std::false_type {});
            gains_[j] = g;
        } else {
            envelopes_[j] = envelopes_[0];
            gains_[j] = gains_[0];
        }
        // Linked channels after the first take its gains, still in work.
        std::vector<float>& ring = audioRings_[j];
        uint32_t index = ringIndices_[j];
        float* audio = channels[j];
        if (zeroLatency_) {
            // The ring only turns: the input history holds what it would take, and fills it
            // when the look-ahead is next wanted.
            index = uint32_t((uint64_t(index) + frames) % ringLength);
            ringsBehind_ = true;
            for (uint32_t i = 0; i < frames; ++i)
                audio[i] *= work[i];
        } else {
            for (uint32_t i = 0; i < frames; ++i) {
                ring[index] = audio[i];
                if (++index >= ringLength)
                    index = 0;
                audio[i] = ring[index] * work[i];
            }
        }
        ringIndices_[j] = index;
    }
}

void NonHLVMaximizer::FillRingsFromHistory()
{
    // The newest input sits just before the index, the oldest at it.
    const uint32_t ringLength = uint32_t(audioRings_[0].size());
    for (uint32_t j = 0; j < uint32_t(audioRings_.size()); ++j) {
        float* ring = audioRings_[j].data();
        const uint32_t index = ringIndices_[j];
        inputHistory_.CopyNewest(j, ringLength - index, ring + index, index);
        inputHistory_.CopyNewest(j, index, ring);
    }
    ringsBehind_ = false;
}

bool NonHLVMaximizer::SkipAtRest(uint32_t frames, float** channels, bool metering, bool publish)
{
    const uint32_t channelCount = GetChannelCount();
    const uint32_t ringLength = uint32_t(audioRings_[0].size());
    atRest_ = false;
    // What needs no sample first; a block that cannot be skipped has its +0 frames counted
    // by the soft passes, which read its samples anyway.
    if (!restSkipping_ || publish || quietFrames_ < ringLength || !curveKeepsOne_ || frames == 0)
        return false;
    const auto arrived = [](const SmoothedValue& value) { return value.current == value.target && !value.snap; };
    if (!arrived(makeup_) || !arrived(thresholdGain_) || !(makeup_.current > 0.0f))
        return false;
    // The release may round to a gain just under 1 that it then keeps; the curve gives 1.
    for (uint32_t j = 0; j < channelCount; ++j) {
        const float g = gains_[j];
        if (envelopes_[j] != 0.0f || !(g > 0.0f && g <= 1.0f) || release_ * g + (1.0f - release_) != g)
            return false;
    }
    uint32_t bits = 0;
    for (uint32_t c = 0; c < channelCount; ++c)
        for (uint32_t i = 0; i < frames; ++i)
            bits |= std::bit_cast<uint32_t>(channels[c][i]);
    quietFrames_ = bits != 0 ? 0 : std::min(ringLength, quietFrames_ + frames);
    if (bits != 0)
        return false;
    // The rings take the +0 inputs and give +0, the positive gain times the make-up keeps it +0.
    for (uint32_t j = 0; j < channelCount; ++j)
        ringIndices_[j] = uint32_t((uint64_t(ringIndices_[j]) + frames) % ringLength);
    if (metering)
        FeedSteadyMeters(frames, gains_[0]);
    return atRest_ = true;
}

void NonHLVMaximizer::FeedSteadyMeters(uint32_t frames, float gain)
{
    // Level 0 leaves the level meters that have come to rest where they are.
    if (levelFollower_.value != levelFollower_.rest || levelFollower_.holdCount != 0 ||
        levelFalloff_->value != levelFalloff_->rest) {
        HoldReleaseFollower follower = levelFollower_;
        FalloffProcessor falloff = *levelFalloff_;
        for (uint32_t i = 0; i < frames; ++i) {
            follower.Update(0.0f);
            falloff.Update(0.0f);
        }
        levelFollower_ = follower;
        *levelFalloff_ = falloff;
    }
    // The gain meters' hold and release go on around a gain just under 1.
    HoldReleaseFollower follower = gainFollower_;
    FalloffProcessor falloff = *gainFalloff_;
    for (uint32_t i = 0; i < frames; ++i) {
        follower.Update(gain);
        falloff.Update(gain);
    }
    gainFollower_ = follower;
    *gainFalloff_ = falloff;
}

void NonHLVMaximizer::ProcessAudio(uint32_t frames, float** channels)
{
    profiler_.StartBuffer(frames, true);
    ElementHost* host = GetElementHost();
    const uint32_t channelCount = GetChannelCount();
    const bool metering = host->IsEditorOpen();
    // Without a subscriber no stream takes a result, so the block skips their update steps; a
    // subscription made during the block counts from the next one.
    const bool publish = metering && AnyStreamSubscribed();
    if (ringsBehind_ && !(mode_ == kSoft && zeroLatency_))
        FillRingsFromHistory();
    inputHistory_.Append(frames, channels);
    if (mode_ == kSoft && channelCount > 0) {
        // Published meters take every frame's update step.
        if (SkipAtRest(frames, channels, metering, publish)) {
            profiler_.EndBuffer();
            return;
        }
        // One piece of scratch for the meter feeds and the passes' settings and gains.
        const uint32_t softBytes = 5 * frames * uint32_t(sizeof(float));
        auto* scratch = static_cast<float*>(host->AllocateScratch(softBytes));
        ProcessSoft(frames, channels, scratch, metering && !publish);
        if (publish)
            FeedMeterBlock(frames, scratch, scratch + frames);
        host->ReleaseScratch(scratch, softBytes);
        profiler_.EndBuffer();
        return;
    }
    quietFrames_ = 0; // "Hard" counts no quiet frames
    atRest_ = false;
    const uint32_t bytes = channelCount * frames * uint32_t(sizeof(float));
    auto* copies = static_cast<float*>(host->AllocateScratch(bytes));
    for (uint32_t c = 0; c < channelCount; ++c) {
        float* copy = copies + std::size_t(c) * frames;
        std::copy(channels[c], channels[c] + frames, copy);
        inputCopies_[c] = copy;
    }
    const uint32_t ringLength = uint32_t(audioRings_.empty() ? 1 : audioRings_[0].size());
    const uint32_t last = channelCount - 1;

    for (uint32_t i = 0; i < frames; ++i) {
        for (uint32_t c = 0; c < channelCount; ++c)
            inputs_[c] = inputCopies_[c][i];
        makeup_.Step();
        thresholdGain_.Step();
        for (uint32_t j = 0; j < channelCount; ++j) {
            const float g = ComputeGain(j, last);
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
