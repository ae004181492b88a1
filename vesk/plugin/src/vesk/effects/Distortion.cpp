/*
 * Drives each block through a pre-gain, one of six shapers, a post-gain, a DC blocker and a tone
 * control, in place. The constructor allocates the buffers and fills the curve tables; after that
 * the parameter callbacks only set gain targets, the reducer's period and the tone value.
 * ProcessAudio first asks SkipAtRest, which uses a one-sample probe to find out whether silence
 * still changes anything, and otherwise hands the block to Run. That shortcut rests on
 * CaptureState, so any new state that a silent sample can move, or that alters its result, must be
 * captured there too.
 */
#include "vesk/effects/Distortion.h"

#include "dsp/element/ElementHost.h"

#include <cmath>
#include <initializer_list>
#include <utility>

namespace DSP::Distortion {

namespace {

constexpr const char* kTypeNames[] = {"Tube", "Saturate", "Clipping", "Asymmetrical", "Scream", "Aliasing"};

// dB at Amount 0 and 100: pre-gain, then post-gain.
struct GainRow {
    float preLo, preHi, postLo, postHi;
};
// Rows follow the order of the Type enum, which indexes them. Tube at Amount 50 gives 10 + 0.5 *
// 40 = 30 dB before the shaper and -4 - 0.5 * 8 = -8 dB after it. The last row stays at 0 dB,
// because Aliasing uses Amount through the reducer's period instead.
constexpr GainRow kGains[] = {
    {10.0f, 50.0f, -4.0f, -12.0f}, {0.0f, 40.0f, 0.0f, -8.0f}, {0.0f, 40.0f, 0.0f, -9.0f},
    {0.0f, 40.0f, -3.5f, 9.5f},    {0.0f, 40.0f, -2.0f, 3.0f}, {0.0f, 0.0f, 0.0f, 0.0f},
};

constexpr double kCurveScale = 3.0518509475997192e-5; // 1 / 32767

using Breakpoints = std::initializer_list<std::pair<int, double>>;

// Joins the breakpoints with straight lines, both ends included. Points must ascend and run from 0
// to 860, or some entries are never written. In the first column of curve A, index 62 lies halfway
// between 0 and 124 and gets (-2230.215 + 22816.811) / 2 = 10293.298.
void FillColumn(std::array<float, Distortion::kCurvePoints>& column, Breakpoints points)
{
    auto previous = *points.begin();
    for (const auto& point : points) {
        for (int i = previous.first; i <= point.first; ++i) {
            const double span = point.first - previous.first;
            // The first point is compared with itself, so the span is 0 and this guard avoids
            // dividing by it.
            const double f = span > 0.0 ? (i - previous.first) / span : 0.0;
            column[std::size_t(i)] = float(previous.second + f * (point.second - previous.second));
        }
        previous = point;
    }
}

// Inline in the channel loop, which the compiler then runs four samples at a time.
inline float Tube(float x)
{
    const float a = std::fabs(x);
    const float s = x < 0.0f ? -1.0f : 1.0f;
    // The ratio works on the magnitude and the sign is put back, so the curve is odd. An input of
    // 1 gives about 0.785, and large inputs level off near 1.12179 / 0.71396, about 1.57.
    return s * a * (1.0002563f + 1.4081533f * a + 1.1217906f * a * a) /
           (1.0f + 1.4209188f * a + 1.361056f * a * a + 0.7139608f * a * a * a);
}

float UnitPosition(float value)
{
    return (value - 0.0f) / (100.0f - 0.0f);
}

} // namespace

Distortion::Distortion(ElementHost* host, float sampleRate, uint32_t channelFormat)
    : ElementDispatcher(host, String("Distortion"), sampleRate, channelFormat, 0, 0, 1)
{
    const uint32_t channels = GetChannelCount();
    toneControls_.resize(channels);
    reducer_ = std::make_unique<SampleRateReducer>(channels);
    dcBlocker_ = std::make_unique<DCBlocker>(sampleRate, channels, 0, 5.0f, nullptr);
    preGain_ = GainRamp {};
    postGain_ = GainRamp {};
    for (auto& tone : toneControls_) {
        tone = std::make_shared<Filter::ToneControl>(sampleRate);
        // These raw pointers give ProcessChannels a plain array; toneControls_ owns the objects,
        // so replacing one there means refreshing its pointer here.
        toneChannels_.push_back(tone.get());
    }

    // Each column starts at -2230.215, which scales to -0.0680628, the negative of kCurveOffset.
    // Change one and the other must follow, or zero input gains a constant offset.
    FillColumn(curveA_[0], {{0, -2230.215}, {124, 22816.811}, {860, 20243.486}});
    FillColumn(curveA_[1],
               {{0, -2230.215}, {44, 7033.754}, {80, 10979.519}, {111, 13552.843}, {158, 15096.838}, {860, 11837.293}});
    FillColumn(curveB_[0], {{0, -2230.215}, {150, 27791.904}, {860, 27620.352}});
    FillColumn(curveB_[1], {{0, -2230.215}, {860, 10464.854}});

    RegisterFloatParam(0, String("Amount"), {0.0f, 100.0f}, 0.0f, &amount_, &Distortion::OnAmountChanged, nullptr);
    RegisterFloatParam(1, String("Tone"), {0.0f, 100.0f}, 50.0f, &tone_, &Distortion::OnToneChanged, nullptr);
    RegisterEnumParam(2, String("Type"), {0, 5}, 0, kTypeNames, &type_, &Distortion::OnTypeChanged, nullptr);
    FinishParamRegistration();

    host->ReserveScratch(8 * GetMaxBlockSize());
    preGain_.coefficient = postGain_.coefficient = float(SmoothingCoefficient(0.05, sampleRate));
    // Eight covers three values for each of the two gains, plus tone and type; each channel adds
    // four for its tone control and its DC filter's delay line. CaptureState writes through a bare
    // pointer, so this count must match it exactly.
    std::size_t stateSize = 8;
    for (uint32_t c = 0; c < channels; ++c)
        stateSize += 4 + dcBlocker_->GetFilter(c).GetDelayLineLength();
    restState_.assign(stateSize, 0.0);
    probeState_.assign(stateSize, 0.0);
    afterFirst_.assign(channels, nullptr);
}

Distortion::~Distortion() = default;

void Distortion::OnAmountChanged(float amount)
{
    // The period follows Amount whatever the type, so a switch to Aliasing finds it up to date and
    // OnTypeChanged has only the gains to set.
    const value_range<uint32_t> range = SampleRateReducer::GetPeriodRange();
    const double v = double(range.first) + double(UnitPosition(amount)) * double(range.last - range.first);
    double n = std::round(v);
    n = n < range.first ? range.first : (n > range.last ? range.last : n);
    reducer_->SetPeriod(uint32_t(n));
    UpdateGains();
}

void Distortion::OnToneChanged(float tone)
{
    toneValue_ = tone;
}

void Distortion::OnTypeChanged(uint32_t /*type*/)
{
    UpdateGains();
}

void Distortion::UpdateGains()
{
    // A type past the last row would read beyond kGains.
    if (type_ > kAliasing)
        return;
    const GainRow& row = kGains[type_];
    const float t = UnitPosition(amount_);
    // Amount moves linearly in dB, so equal steps multiply the gain by equal factors.
    preGain_.SetTarget(float(DecibelsToGain(row.preLo + t * (row.preHi - row.preLo))));
    postGain_.SetTarget(float(DecibelsToGain(row.postLo + t * (row.postHi - row.postLo))));
}

float Distortion::ShapeTube(float x)
{
    return Tube(x);
}

float Distortion::ShapeSaturate(float x)
{
    // Below 0.99 the signal passes untouched. Above it, tanh squeezes the excess into the last
    // 0.01, meeting the straight part with the same value and slope: 1.0 becomes 0.99 + 0.01 *
    // tanh(1), about 0.9976, and the output never exceeds 1 beyond rounding.
    if (x > -0.99f && x < 0.99f)
        return x;
    const float a = std::fabs(x);
    const float s = x < 0.0f ? -1.0f : 1.0f;
    return s * (0.99f + 0.01f * std::tanh((a - 0.99f) / 0.01f));
}

float Distortion::ShapeClipping(float x)
{
    // Tiny inputs give exact zero instead of going through the ratio below, which maps 1.0 to
    // about 0.974.
    if (x > -0.001f && x < 0.001f)
        return 0.0f;
    const double a = std::fabs(double(x));
    const double s = x < 0.0f ? -1.0 : 1.0;
    const double p = 1.0019832965021993 +
                     a * (-1.3833119578177586 +
                          a * (1.1618347886407245 + a * (-1.3261159232251056 + a * 0.9168845964064644)));
    const double q = 1.0 + a * (-1.2971652673587155 +
                                a * (0.5095674435237996 +
                                     a * (0.4824763100199537 + a * (-1.1884567077852513 + a * 0.8746582703646579))));
    return float(s * a * p / q);
}

float Distortion::ShapeCurve(const Curve& curve, float x)
{
    const auto& column = curve[x < 0.0f ? 1 : 0];
    // Magnitudes 0 to 1 spread over entries 0 to 860, and louder input holds the last entry, which
    // also keeps i + 1 in range. No sign is put back, so a negative input can give a positive
    // result: -0.5 on curve B lands on entry 430, about 4117.3, or 0.1257 before the offset.
    const double position = double(std::fabs(x)) * 860.0;
    double v;
    if (position >= 860.0) {
        v = column[860];
    } else {
        const auto i = std::size_t(position);
        const double f = position - double(i);
        v = (1.0 - f) * column[i] + f * column[i + 1];
    }
    return float(v * kCurveScale);
}

void Distortion::Shape(uint32_t frames, float** channels)
{
    const uint32_t channelCount = GetChannelCount();
    // A non-finite sample would index the curves out of range and stick in the filters.
    for (uint32_t c = 0; c < channelCount; ++c) {
        for (uint32_t i = 0; i < frames; ++i) {
            if (!std::isfinite(channels[c][i]))
                channels[c][i] = 0.0f;
        }
    }
    // The reducer takes all channels in one call, so this type leaves before the loop over
    // channels.
    if (type_ == kAliasing) {
        reducer_->Process(frames, channels);
        return;
    }
    for (uint32_t c = 0; c < channelCount; ++c) {
        float* samples = channels[c];
        switch (type_) {
        case kTube:
            for (uint32_t i = 0; i < frames; ++i)
                samples[i] = Tube(samples[i]);
            break;
        case kSaturate:
            for (uint32_t i = 0; i < frames; ++i)
                samples[i] = ShapeSaturate(samples[i]);
            break;
        case kClipping:
            for (uint32_t i = 0; i < frames; ++i)
                samples[i] = ShapeClipping(samples[i]);
            break;
        case kAsymmetrical:
        case kScream: {
            const Curve& curve = type_ == kAsymmetrical ? curveA_ : curveB_;
            for (uint32_t i = 0; i < frames; ++i)
                samples[i] = ShapeCurve(curve, samples[i]);
            for (uint32_t i = 0; i < frames; ++i)
                samples[i] += kCurveOffset;
            break;
        }
        default:
            break;
        }
    }
}

void Distortion::CaptureState(double* out) const
{
    // A double holds every float exactly, so comparing two captures misses no change in the gains,
    // however small.
    for (const GainRamp* gain : {&preGain_, &postGain_}) {
        *out++ = gain->current;
        *out++ = gain->target;
        *out++ = gain->snap ? 1.0 : 0.0;
    }
    *out++ = toneValue_;
    *out++ = double(type_);
    for (uint32_t c = 0; c < GetChannelCount(); ++c) {
        toneControls_[c]->ReadState(out);
        out += 4;
        const MultiChannelIIRFilter& filter = dcBlocker_->GetFilter(c);
        filter.ReadDelayLine(out);
        out += filter.GetDelayLineLength();
    }
}

bool Distortion::SkipAtRest(uint32_t frames, float** channels)
{
    // An empty block proves nothing, so the rest flag keeps its value; Run then returns at once.
    if (frames == 0)
        return false;
    // The reducer's hold counter moves on through silence: never a fixed point.
    if (!restSkipping_ || type_ == kAliasing)
        return atRest_ = false;
    const uint32_t channelCount = GetChannelCount();
    // Negative zero counts as silence here, while a NaN compares unequal and sends the block down
    // the full path.
    for (uint32_t c = 0; c < channelCount; ++c)
        for (uint32_t i = 0; i < frames; ++i)
            if (channels[c][i] != 0.0f)
                return atRest_ = false;
    if (atRest_) {
        // Nothing has moved the state since (a parameter, a reset): the block is silence.
        CaptureState(probeState_.data());
        // Parameter callbacks don't clear atRest_; a changed gain target, tone or type shows up in
        // this comparison instead. On a match the block is left as it is, already all zeros.
        if (probeState_ == restState_)
            return true;
        atRest_ = false;
    }
    // One sample through the full path: if it leaves every state as it found it and puts
    // out silence, every further silent sample does the same.
    CaptureState(restState_.data());
    Run(1, channels);
    CaptureState(probeState_.data());
    bool silent = true;
    for (uint32_t c = 0; c < channelCount; ++c)
        silent = silent && channels[c][0] == 0.0f;
    atRest_ = silent && probeState_ == restState_;
    if (atRest_)
        return true;
    // The probe has already processed sample 0 in place and advanced the filters, so the rest must
    // start at sample 1 or that sample would be heard twice. With one frame, Run gets 0 and does
    // nothing.
    for (uint32_t c = 0; c < channelCount; ++c)
        afterFirst_[c] = channels[c] + 1;
    Run(frames - 1, afterFirst_.data());
    return true;
}

void Distortion::ProcessAudio(uint32_t frames, float** channels)
{
    if (!SkipAtRest(frames, channels))
        Run(frames, channels);
}

void Distortion::Run(uint32_t frames, float** channels)
{
    if (frames == 0)
        return;
    const uint32_t channelCount = GetChannelCount();
    // The order matters: the pre-gain sets how hard the shaper is driven, and the DC blocker must
    // follow the shaper because the uneven curves add an offset of their own.
    preGain_.ApplyGain(channelCount, frames, channels, channels);
    Shape(frames, channels);
    postGain_.ApplyGain(channelCount, frames, channels, channels);
    dcBlocker_->Process(frames, channels);
    Filter::ToneControl::ProcessChannels(toneChannels_.data(), channelCount, frames, channels, toneValue_);
}

void Distortion::OnReset()
{
    for (auto& tone : toneControls_)
        tone->Reset();
    reducer_->Reset();
    dcBlocker_->Reset();
    preGain_.Snap();
    postGain_.Snap();
    // Forces the next silent block to probe again before it may be skipped.
    atRest_ = false;
}

} // namespace DSP::Distortion
