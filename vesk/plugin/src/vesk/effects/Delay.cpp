/*
 * Produces a two-line echo: the wet signal is read from one of three kinds of delay line,
 * diffused, filtered and limited, then fed back through own and cross gains into the next frame's
 * line input. ProcessAudio first tries ProcessSteadyDigital, a single pass for settled digital
 * blocks. Otherwise ProcessFrames fills the wet buffers through SkipAtRest or RenderWet, then
 * applies the hold loop, levels, pan and mix. RenderWet works in runs where the delay leaves room
 * and frame by frame where it does not. Parameter callbacks prepare the gains, coefficients and
 * delay targets that these paths read.
 */
#include "vesk/effects/Delay.h"

#include "dsp/blocks/FilterDesign.h"
#include "dsp/element/ElementHost.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>

namespace DSP::Delay {

namespace {

constexpr const char* kModeNames[] = {"Digital", "Analog", "Reverse"};
constexpr const char* kShapeNames[] = {"None", "Tape", "Tube", "Tape/Tube", "Analog", "Lo-fi"};
// Slightly unequal, so that the four allpasses in a row do not share one delay: 10 ms becomes 9.7,
// 10.1, 9.9 and 11 ms.
constexpr float kDiffusionScale[] = {0.97f, 1.01f, 0.99f, 1.1f};
constexpr float kMaxDiffusionMs = 20.0f;

struct FloatRow {
    const char* id;
    value_range<float> range;
    float defaultValue;
};

// Row i is registered as parameter i and stored in floats_[i], and OnParamChanged switches on the
// same index, so the rows must stay in the order of the parameter enumeration.
constexpr FloatRow kFloatRows[Delay::kBypass] = {
    {"Delay Time L", {1.0f, 4000.0f}, 400.0f},
    {"Delay Time R", {1.0f, 4000.0f}, 400.0f},
    {"Delay Time Locked", {1.0f, 4000.0f}, 400.0f},
    {"Feedback Percent L", {0.0f, 200.0f}, 15.0f},
    {"Feedback Percent R", {0.0f, 200.0f}, 15.0f},
    {"Feedback Percent Locked", {0.0f, 200.0f}, 15.0f},
    {"Delay Level L", {-18.0f, 0.0f}, 0.0f},
    {"Delay Level R", {-18.0f, 0.0f}, 0.0f},
    {"Delay Level Locked", {-18.0f, 0.0f}, 0.0f},
    {"Pan L", {-100.0f, 100.0f}, -100.0f},
    {"Pan R", {-100.0f, 100.0f}, 100.0f},
    {"CrossMix", {0.0f, 100.0f}, 0.0f},
    {"Distortion", {0.0f, 1.0f}, 1.0f},
    {"Low Cutoff", {20.0f, 20000.0f}, 20.0f},
    {"Low Q", {0.2f, 4.0f}, 0.2f},
    {"High Cutoff", {20.0f, 20000.0f}, 20000.0f},
    {"High Q", {0.2f, 4.0f}, 0.2f},
    {"Diffusion Time", {0.5f, 20.0f}, 10.0f},
    {"Diffusion Amount", {0.0f, 0.99f}, 0.0f},
    {"Reverse XFade Length", {0.0f, 100.0f}, 100.0f},
    {"Mix", {0.0f, 100.0f}, 100.0f},
    {"Output Gain", {-18.0f, 6.0f}, 0.0f},
};

// Indexed from kBypass on, in the order of the boolean parameters.
constexpr const char* kBoolIds[] = {"Bypass", "Invert", "Lock", "Enable Distortion Filter", "Hold"};

uint32_t Round(float x)
{
    // The clamp comes before the cast because a negative float has no defined unsigned value. With
    // 0 as the first argument, a NaN also ends up as 0.
    return uint32_t(std::max(0.0f, std::round(x)));
}

// Six values a section: three feed-forward, then the leading feedback coefficient, then the other
// two feedback ones. With both 1s set, output equals input.
void Identity(double* c)
{
    std::fill(c, c + 6, 0.0);
    c[0] = 1.0;
    c[3] = 1.0;
}

float Flush(float x, float floor)
{
    // A result below the floor is +0 even for a negative x or -0, which the bitwise silence test
    // depends on.
    return std::fabs(x) < floor ? 0.0f : x;
}

// At their targets, Step returns the value and changes nothing but the snap flag,
// which every Step clears alike.
bool Settled(const std::array<SmoothedValue, 2>& pair)
{
    return pair[0].current == pair[0].target && pair[1].current == pair[1].target;
}

// Every sample +0, bit for bit (not -0).
bool AllPositiveZero(const float* x, uint32_t count)
{
    // Gathers the bits of the whole run without an early exit, so one set bit anywhere, even the
    // sign of a -0, shows in the result.
    uint32_t bits = 0;
    for (uint32_t i = 0; i < count; ++i)
        bits |= std::bit_cast<uint32_t>(x[i]);
    return bits == 0;
}

} // namespace

// Direct form II, so two stored values serve both halves of the filter. c[3] is not read: the
// coefficients must already be divided by the leading feedback one.
double Delay::Biquad::Process(double x)
{
    const double w = x - c[4] * w1 - c[5] * w2;
    const double y = c[0] * w + c[1] * w1 + c[2] * w2;
    w2 = w1;
    w1 = w;
    return y;
}

// The lines and allpasses are sized here for the longest settings, so later parameter changes only
// move within them. The longest allpass is 1.1 * 20 = 22 ms.
Delay::Channel::Channel(float sampleRate, uint32_t maxDelay, uint32_t fractionalSize, uint32_t maxFade)
    : digital(maxDelay, kCrossfadeLength), analog(fractionalSize), reverse(maxDelay, maxFade),
      smooth(sampleRate, 2, nullptr, 2),
      allpasses {PlateReverb::AllpassLattice(sampleRate, 0.0f, kDiffusionScale[0] * kMaxDiffusionMs),
                 PlateReverb::AllpassLattice(sampleRate, 0.0f, kDiffusionScale[1] * kMaxDiffusionMs),
                 PlateReverb::AllpassLattice(sampleRate, 0.0f, kDiffusionScale[2] * kMaxDiffusionMs),
                 PlateReverb::AllpassLattice(sampleRate, 0.0f, kDiffusionScale[3] * kMaxDiffusionMs)}
{
}

Delay::Delay(ElementHost* host, float sampleRate, uint32_t channelFormat)
    : ElementDispatcher(host, String("Delay"), sampleRate, channelFormat, 0, 0, 1), sampleRate_(sampleRate),
      channelCount_(std::clamp<uint32_t>(GetChannelCount(), 1, 2)),
      holdLength_(std::max<uint32_t>(Round(0.2f * sampleRate), 1))
{
    // Four seconds matches the 4000 ms upper end of the delay time parameters.
    const uint32_t maxDelay = Round(4.0f * sampleRate);
    // The analog line has 10 ms and three samples beyond the longest delay, 192483 samples at 48
    // kHz.
    const uint32_t fractionalSize = maxDelay + Round(0.01f * sampleRate) + 3;
    const uint32_t maxFade = Round(0.1f * sampleRate);
    // A time constant of a quarter second, so an analog delay change slides over 12000 samples at
    // 48 kHz, far slower than the 50 ms used for the gains.
    const double glideCoefficient = 1.0 - std::exp(-1.0 / (0.25 * double(sampleRate)));

    // Both channels are built even for a mono format, because feedback, hold, pan and mix index
    // two of them without asking.
    for (uint32_t c = 0; c < 2; ++c) {
        channels_.push_back(std::make_unique<Channel>(sampleRate, maxDelay, fractionalSize, maxFade));
        channels_.back()->glide.coefficient = glideCoefficient;
        channels_.back()->hold.assign(holdLength_, 0.0f);
    }
    // The two wet buffers, one frame longer each: the steady digital block keeps its feedback there.
    host->ReserveScratch(WetBytes(GetMaxBlockSize()));
    quietWrites_ = fractionalSize; // the lines start at +0

    for (uint32_t index = 0; index < kBypass; ++index)
        RegisterFloatParam(index, String(kFloatRows[index].id), kFloatRows[index].range, kFloatRows[index].defaultValue,
                           &floats_[index], [this, index](float) { OnParamChanged(index); }, {});
    for (uint32_t index = kBypass; index < kDelayMode; ++index) {
        BoolNotifier notifier;
        // The other switches need no work on a change: the processing code reads their stored
        // values directly.
        if (index == kBypass || index == kLock)
            notifier = [this, index](bool) { OnParamChanged(index); };
        RegisterBoolParam(index, String(kBoolIds[index - kBypass]), false, &bools_[index - kBypass], notifier, {});
    }
    RegisterEnumParam(kDelayMode, String("Delay Mode"), {kDigital, kReverse}, kAnalog, kModeNames, &mode_, {}, {});
    RegisterEnumParam(kDistortionMode, String("Distortion Mode"), {kShapeNone, kShapeLoFi}, kShapeAnalog, kShapeNames,
                      &shape_, [this](uint32_t) { UpdateShaperFilter(); }, {});
    FinishParamRegistration();

    // Sets the gain glides only; the delay glides got their slower coefficient when the channels
    // were built.
    const float coefficient = float(SmoothingCoefficient(0.05, sampleRate));
    for (auto* group : {&own_, &cross_, &level_})
        for (SmoothedValue& smoother : *group)
            smoother.coefficient = coefficient;
}

Delay::~Delay() = default;

uint32_t Delay::GetFractionalLineSize() const
{
    return channels_[0]->analog.GetSize();
}

uint32_t Delay::RoundSamples(float ms) const
{
    return Round(ms * 0.001f * sampleRate_);
}

void Delay::OnParamChanged(uint32_t index)
{
    switch (index) {
    case kDelayTimeL:
    case kDelayTimeR:
        // The parameter index doubles as the channel number here, which holds because the left and
        // right delay times are parameters 0 and 1.
        ApplyDelayTime(index, floats_[index]);
        break;
    case kDelayTimeLocked:
        ApplyDelayTime(0, floats_[index]);
        ApplyDelayTime(1, floats_[index]);
        break;
    case kFeedbackPercentL:
    case kFeedbackPercentR:
    case kFeedbackPercentLocked:
    case kCrossMix:
        UpdateFeedbackGains();
        break;
    case kDelayLevelL:
    case kDelayLevelR:
        UpdateLevel(index - kDelayLevelL, floats_[index]);
        break;
    case kDelayLevelLocked:
        UpdateLevel(0, floats_[index]);
        UpdateLevel(1, floats_[index]);
        break;
    case kPanL:
    case kPanR: {
        Channel& ch = *channels_[index - kPanL];
        // The two shares of a line sum to 1: pan -100 gives 1 and 0, pan 0 gives 0.5 and 0.5, pan
        // 50 gives 0.25 and 0.75.
        ch.toLeft = 0.5f - floats_[index] * 0.005f;
        ch.toRight = 0.5f + floats_[index] * 0.005f;
        break;
    }
    case kDistortion:
        UpdateDistortionAmount();
        break;
    case kLowCutoff:
    case kLowQ:
        UpdateFilters(true);
        break;
    case kHighCutoff:
    case kHighQ:
        UpdateFilters(false);
        break;
    case kDiffusionTime:
        for (auto& ch : channels_)
            for (uint32_t i = 0; i < 4; ++i)
                ch->allpasses[i].SetDelayMs(kDiffusionScale[i] * floats_[kDiffusionTime]);
        break;
    case kDiffusionAmount:
        for (auto& ch : channels_)
            for (auto& allpass : ch->allpasses)
                allpass.gain = floats_[kDiffusionAmount];
        break;
    case kReverseXFadeLength:
        for (auto& ch : channels_)
            ch->reverse.SetFadeLength(RoundSamples(floats_[kReverseXFadeLength]));
        break;
    case kMix:
    case kOutputGain:
        UpdateMix();
        break;
    case kBypass:
        // ProcessAudio returns at once while bypassed, which would leave the old echoes waiting in
        // the lines, so going into bypass resets the effect.
        if (bools_[0])
            Reset();
        break;
    case kLock:
        OnLockChanged();
        break;
    default:
        break;
    }
}

// All three kinds of line follow a change whatever the mode, so a later mode switch finds its
// delay already set. The digital and reverse lines take whole samples, the analog glide keeps the
// fraction: 400.01 ms at 48 kHz is 19200 for the first two and about 19200.48 for the glide.
void Delay::ApplyDelayTime(uint32_t channel, float ms)
{
    Channel& ch = *channels_[channel];
    const uint32_t n = RoundSamples(ms);
    ch.digital.SetDelay(n);
    ch.reverse.SetTargetLength(n);
    ch.glide.SetTarget(double(ms) / 1000.0 * double(sampleRate_));
    // Outside the analog mode the glide waits at its target, so switching starts there.
    if (mode_ != kAnalog)
        ch.glide.Snap();
}

void Delay::UpdateFeedbackGains()
{
    // The cross mix divides the feedback between the line itself and the other one without
    // changing the sum: 50 percent feedback at a cross mix of 40 gives 0.3 own and 0.2 cross.
    const float x = floats_[kCrossMix] / 100.0f;
    const bool lock = bools_[kLock - kBypass];
    for (uint32_t k = 0; k < 2; ++k) {
        const float f = (lock ? floats_[kFeedbackPercentLocked] : floats_[kFeedbackPercentL + k]) / 100.0f;
        own_[k].SetTarget(f * (1.0f - x));
        cross_[k].SetTarget(f * x);
    }
}

void Delay::UpdateLevel(uint32_t channel, float dB)
{
    level_[channel].SetTarget(float(DecibelsToGain(dB)));
}

void Delay::UpdateDistortionAmount()
{
    const float d = floats_[kDistortion];
    tapeDrive_ = 1.14f * d + 0.1f;
    // Dividing by this maps an input of 1 to exactly 1 at any drive; at full distortion the drive
    // is 1.24 and the divisor about 0.93.
    tapeNormaliser_ = std::sin(tapeDrive_ * std::numbers::pi_v<float> / 2.0f);
    analogExponent_ = 6.5f * d + 1.0f;
    // No distortion keeps 16 bits and full distortion 6, for masks of 0xFFFF0000 and 0xFC000000.
    // The shift is done in 64 bits and the cast drops what spills over the top.
    const int bits = std::clamp(int(std::round(16.0f - 10.0f * d)), 6, 24);
    loFiMask_ = uint32_t(0xFFFFFFFFull << (32 - bits));
}

// Redesigns one of two biquad sections and keeps the other: values 0 to 5 are the highpass, 6 to
// 11 the lowpass. Both channels get the same set, so channel 0's coefficients can stand for both.
void Delay::UpdateFilters(bool lowSection)
{
    std::array<double, 12> c {};
    const std::vector<double>& current = channels_[0]->smooth.GetCurrentCoefficients();
    if (current.size() >= c.size())
        std::copy(current.begin(), current.begin() + std::ptrdiff_t(c.size()), c.begin());
    else {
        Identity(c.data());
        Identity(c.data() + 6);
    }
    if (lowSection) {
        // The end of the cutoff range means off: exactly 20 Hz gives a section that passes its
        // input, whatever the Q. The lowpass treats 20000 Hz the same way.
        if (floats_[kLowCutoff] != 20.0f)
            DesignHighpassBiquad(c.data(), sampleRate_, floats_[kLowCutoff], floats_[kLowQ]);
        else
            Identity(c.data());
    } else {
        if (floats_[kHighCutoff] != 20000.0f)
            DesignLowpassBiquad(c.data() + 6, sampleRate_, floats_[kHighCutoff], floats_[kHighQ]);
        else
            Identity(c.data() + 6);
    }
    for (auto& ch : channels_)
        ch->smooth.SetCoefficients(c.data());
}

void Delay::UpdateMix()
{
    const float g = float(DecibelsToGain(floats_[kOutputGain]));
    // The output gain is folded into both shares, so the mixing loops need no separate stage. A
    // mix of 25 at 0 dB gives 0.25 wet and 0.75 dry.
    wetGain_ = floats_[kMix] / 100.0f * g;
    dryGain_ = (1.0f - floats_[kMix] / 100.0f) * g;
}

void Delay::UpdateShaperFilter()
{
    // Both tables are indexed by the shape value. Their first entry is a placeholder, since shape
    // none takes the identity branch, and a value past the last shape does too rather than reading
    // beyond the tables.
    static constexpr float kCutoffs[] = {0.0f, 5500.0f, 4000.0f, 4000.0f, 1500.0f, 1865.0f};
    static constexpr float kQs[] = {0.0f, 0.38f, 0.59f, 0.59f, 0.9f, 0.53f};
    std::array<double, 6> c {};
    if (shape_ == kShapeNone || shape_ > kShapeLoFi)
        Identity(c.data());
    else
        DesignLowpassBiquad(c.data(), sampleRate_, kCutoffs[shape_], kQs[shape_]);
    for (auto& ch : channels_)
        ch->shaperFilter.c = c;
}

// Moves each setting that has a locked twin to the set now in force. Feedback needs one call
// because UpdateFeedbackGains picks the set itself; pan has no locked version and stays.
void Delay::OnLockChanged()
{
    if (bools_[kLock - kBypass]) {
        ApplyDelayTime(0, floats_[kDelayTimeLocked]);
        ApplyDelayTime(1, floats_[kDelayTimeLocked]);
        UpdateFeedbackGains();
        UpdateLevel(0, floats_[kDelayLevelLocked]);
        UpdateLevel(1, floats_[kDelayLevelLocked]);
    } else {
        ApplyDelayTime(0, floats_[kDelayTimeL]);
        ApplyDelayTime(1, floats_[kDelayTimeR]);
        UpdateFeedbackGains();
        UpdateLevel(0, floats_[kDelayLevelL]);
        UpdateLevel(1, floats_[kDelayLevelR]);
    }
}

// Call once a frame for each channel, in order: the optional filter at the end keeps state between
// samples. Shape none returns before that filter, so the filter runs only behind an actual shape.
float Delay::Shape(uint32_t channel, float x)
{
    float y = x;
    switch (shape_) {
    case kShapeNone:
        return x;
    case kShapeTape:
        y = std::sin(x * (std::numbers::pi_v<float> / 2.0f) * tapeDrive_) / tapeNormaliser_;
        break;
    case kShapeTube:
        // Both halves equal x / (1 + |x|), so the output stays within -1 and 1: an input of 1
        // gives 0.5, an input of -3 gives -0.75.
        y = x > 0.0f ? 1.0f - 1.0f / (x + 1.0f) : 1.0f / (1.0f - x) - 1.0f;
        break;
    case kShapeTapeTube: {
        // The tape curve feeds the tube curve, so an input of 1 first stays 1 and then becomes
        // 0.5.
        const float t = std::sin(x * (std::numbers::pi_v<float> / 2.0f) * tapeDrive_) / tapeNormaliser_;
        y = t > 0.0f ? 1.0f - 1.0f / (t + 1.0f) : 1.0f / (1.0f - t) - 1.0f;
        break;
    }
    case kShapeAnalog: {
        const float m = std::fabs(x);
        // With the exponent as high as 7.5, 0.0001 is already down to 1e-30 after the inner power;
        // smaller inputs would run into the denormal range.
        if (m < 0.0001f) {
            y = 0.0f;
        } else {
            // The curve inverts the polarity.
            const float v = std::pow(std::atan(std::pow(m, analogExponent_)), 1.0f / analogExponent_);
            y = x >= 0.0f ? -v : v;
        }
        break;
    }
    case kShapeLoFi: {
        const float c = std::clamp(x, -1.0f, 1.0f);
        // The magnitude is cut as a 31-bit integer with the sign put back afterwards, so rounding
        // goes towards zero on both sides. With 6 bits the steps are 1/32: 0.52 becomes 0.5.
        const double scaled = std::trunc(double(std::fabs(c)) * 2147483648.0);
        // Full scale would be 2 to the 31st and land on the mask's top bit; the limit keeps it in
        // the 31 bits below, so 1.0 comes out as 0.96875 at 6 bits.
        const auto m = uint32_t(std::min(scaled, 2147483647.0)) & loFiMask_;
        const float v = float(double(m) * (1.0 / 2147483648.0));
        y = Flush(c < 0.0f ? -v : v, 1e-10f);
        break;
    }
    default:
        return x;
    }
    if (bools_[kEnableDistortionFilter - kBypass])
        y = Flush(float(channels_[channel]->shaperFilter.Process(y)), 1e-18f);
    return y;
}

// Passes values inside 0.95 unchanged and bends those beyond. At 1 the bend gives 0.95 + 0.05 / 2
// = 0.975, the value held from there on, so the curve has no jump: 0.975 in gives 0.97 out.
float Delay::SoftLimit(float d)
{
    constexpr float k = 1.0f - 0.95f;
    if (d >= 0.95f) {
        if (d > 1.0f)
            return 0.975f;
        const float t = d - 0.95f;
        return 0.95f + t / (1.0f + (t / k) * (t / k));
    }
    if (d <= -0.95f) {
        if (d < -1.0f)
            return -0.975f;
        const float t = -d - 0.95f;
        return -(0.95f + t / (1.0f + (t / k) * (t / k)));
    }
    return d;
}

bool Delay::LimiterOn(uint32_t channel) const
{
    // A filter section at its end of the cutoff range passes its input, so its Q counts only once
    // the cutoff has moved.
    return floats_[kFeedbackPercentL + channel] > 99.0f || (floats_[kLowCutoff] > 20.0f && floats_[kLowQ] > 1.2f) ||
           (floats_[kHighCutoff] < 20000.0f && floats_[kHighQ] > 1.2f);
}

template <uint32_t Mode> float Delay::LineInput(uint32_t channel, float input)
{
    // The feedback is what StepFeedback left after the previous frame, so this must run before
    // that call for the current one.
    float s = input + channels_[channel]->feedback;
    if (shape_ != kShapeNone)
        s = Shape(channel, s);
    if constexpr (Mode == kAnalog)
        s = std::clamp(s, -20.0f, 20.0f);
    return s;
}

// Completes a run whose outputs were already read: the digital and reverse lines take the inputs
// behind that earlier read. Each run needs exactly one write of the same length.
template <uint32_t Mode> void Delay::WriteLines(uint32_t count, const float (&line)[2][kRun])
{
    for (uint32_t c = 0; c < channelCount_; ++c) {
        if constexpr (Mode == kDigital)
            channels_[c]->digital.WriteBehind(count, line[c]);
        else if constexpr (Mode == kReverse)
            channels_[c]->reverse.WriteBehind(count, line[c]);
        else
            channels_[c]->analog.Write(count, line[c]);
        // Only the analog lines are watched.
        if constexpr (Mode == kAnalog)
            writesQuiet_ = writesQuiet_ && AllPositiveZero(line[c], count);
    }
}

// Call once a frame, after both channels' wet samples are final, since each feedback takes from
// both. Both channels are stepped even in mono, where the second wet buffer holds zeros.
void Delay::StepFeedback(const float* const* wet, uint32_t n)
{
    for (uint32_t k = 0; k < 2; ++k) {
        const float own = own_[k].Step();
        const float cross = cross_[k].Step();
        channels_[k]->feedback = Flush(wet[k][n] * own + wet[1 - k][n] * cross, 1e-10f);
    }
}

// One frame of one channel, for delays too short for a run: the line is written and read in one
// call. The later stages follow the same order as in RenderRun, so a block may switch between the
// two.
template <uint32_t Mode> float Delay::Render(uint32_t channel, float input, bool diffuse, bool limit)
{
    Channel& ch = *channels_[channel];
    const float s = LineInput<Mode>(channel, input);
    float d = 0.0f;
    if constexpr (Mode == kDigital)
        d = ch.digital.ProcessSample(s);
    else if constexpr (Mode == kReverse)
        d = ch.reverse.ProcessSample(s);
    else
        d = ch.analog.Process(s, ch.glide.Step());
    if (diffuse)
        for (auto& allpass : ch.allpasses)
            d = allpass.ProcessSample(d);
    d = float(ch.smooth.ProcessSample(d));
    if (limit)
        d = SoftLimit(d);
    return d;
}

// Finds how many frames can be read before any of them has to be written. The shortest answer over
// the channels wins, because the feedback crosses between them; an analog delay resting at 20
// samples allows 19, one below 2 allows none.
template <uint32_t Mode> uint32_t Delay::RunAhead(uint32_t count) const
{
    uint32_t ahead = std::min(count, kRun);
    for (uint32_t c = 0; c < channelCount_; ++c) {
        const Channel& ch = *channels_[c];
        if constexpr (Mode == kReverse) {
            ahead = ch.reverse.GetReadAhead(ahead);
        } else if constexpr (Mode == kDigital) {
            ahead = std::min(ahead, ch.digital.GetReadAhead());
        } else {
            // The glide never passes its target: no delay of the run is shorter than the
            // nearer of the two (less one for its rounding).
            const double nearest = std::min(ch.glide.current, ch.glide.target);
            ahead = std::min(ahead, nearest >= 2.0 ? uint32_t(nearest) - 1 : 0u);
        }
    }
    return ahead;
}

// Works stage by stage over a run instead of frame by frame: both channels are read and filtered
// first, then the line inputs are worked out from the finished wet samples and written. This holds
// only while count stays within what RunAhead returned.
template <uint32_t Mode>
void Delay::RenderRun(uint32_t at, uint32_t count, float* const* channels, float* const* wet, bool diffuse,
                      const bool* limit)
{
    const uint32_t channelCount = channelCount_;
    float line[2][kRun];
    for (uint32_t c = 0; c < 2; ++c) {
        float* out = wet[c] + at;
        if (c >= channelCount) {
            // The feedback and the final mix read both wet buffers, and scratch memory may hold
            // anything, so an unused channel is filled with zeros.
            std::fill_n(out, count, 0.0f);
            continue;
        }
        Channel& ch = *channels_[c];
        if constexpr (Mode == kDigital) {
            ch.digital.ReadAhead(count, out);
        } else if constexpr (Mode == kReverse) {
            ch.reverse.ReadAhead(count, out);
        } else if (ch.glide.current == ch.glide.target) {
            // A glide at its target would give the same delay for each frame, so one Step serves
            // the run.
            ch.analog.ReadSteady(count, ch.glide.Step(), out);
        } else {
            double delays[kRun];
            for (uint32_t i = 0; i < count; ++i)
                delays[i] = ch.glide.Step();
            ch.analog.Read(count, delays, out);
        }
        if (diffuse)
            for (uint32_t i = 0; i < count; ++i)
                for (auto& allpass : ch.allpasses)
                    out[i] = allpass.ProcessSample(out[i]);
    }
    // Filters that pass their input leave the run as it is and only take its last samples;
    // the others run, both channels' in one pass where they can.
    bool passed[2] = {false, false};
    for (uint32_t c = 0; c < channelCount; ++c)
        passed[c] = channels_[c]->smooth.PassSteadily(count, wet[c] + at);
    if (!passed[0] || (channelCount == 2 && !passed[1])) {
        double filtered[2][kRun];
        // Through a pointer to the run, so that the loop widens (an index at + i may wrap).
        for (uint32_t c = 0; c < channelCount; ++c) {
            const float* from = wet[c] + at;
            if (!passed[c])
                for (uint32_t i = 0; i < count; ++i)
                    filtered[c][i] = double(from[i]);
        }
        // The paired call needs both channels to be filtered; where one has already passed, the
        // other runs alone.
        if (channelCount == 2 && !passed[0] && !passed[1])
            SmoothIIRFilter::ProcessBlocks(count, channels_[0]->smooth, filtered[0], channels_[1]->smooth, filtered[1]);
        else
            for (uint32_t c = 0; c < channelCount; ++c)
                if (!passed[c])
                    channels_[c]->smooth.ProcessBlock(count, filtered[c]);
        for (uint32_t c = 0; c < channelCount; ++c) {
            float* out = wet[c] + at;
            if (!passed[c])
                for (uint32_t i = 0; i < count; ++i)
                    out[i] = float(filtered[c][i]);
        }
    }
    for (uint32_t c = 0; c < channelCount; ++c) {
        float* out = wet[c] + at;
        if (limit[c])
            for (uint32_t i = 0; i < count; ++i)
                out[i] = SoftLimit(out[i]);
    }
    // A shape has to run sample by sample because of its filter state, and a moving gain has a new
    // value each frame. Without either, an input depends only on the dry sample and the previous
    // wet frame.
    if (shape_ == kShapeNone && Settled(own_) && Settled(cross_)) {
        // Steady gains: the feedback of every frame at once, each input from the one before.
        if constexpr (Mode == kDigital) {
            // Straight into the ring, where WriteBehind would copy them.
            for (uint32_t c = 0; c < channelCount; ++c) {
                const float own = own_[c].current, cross = cross_[c].current;
                float* pieces[2];
                uint32_t lengths[2];
                // The span to fill may cross the ring's end, so it comes as up to two pieces.
                channels_[c]->digital.TakeBehind(count, pieces, lengths);
                // The run's first input has no wet frame before it in this run, so it takes the
                // feedback carried over from the last one.
                pieces[0][0] = channels[c][at] + channels_[c]->feedback;
                // Input i + 1 from the wet frame i.
                uint32_t i = 0;
                // For 8 frames in pieces of 5 and 3, the first pass writes inputs 1 to 4 from wet
                // frames 0 to 3, the second inputs 5 to 7 from wet frames 4 to 6.
                for (uint32_t p = 0; p < 2; ++p) {
                    const uint32_t skip = p == 0 ? 1 : 0;
                    const uint32_t n = lengths[p] - skip;
                    float* __restrict s = pieces[p] + skip;
                    const float* __restrict in = channels[c] + at + i + 1;
                    const float* __restrict mine = wet[c] + at + i;
                    const float* __restrict other = wet[1 - c] + at + i;
                    for (uint32_t j = 0; j < n; ++j)
                        s[j] = in[j] + Flush(mine[j] * own + other[j] * cross, 1e-10f);
                    i += n;
                }
            }
            // Leaves the last frame's feedback for the next run's first input. One call is enough
            // for the settled gains.
            StepFeedback(wet, at + count - 1);
            return;
        }
        for (uint32_t c = 0; c < channelCount; ++c) {
            const float* in = channels[c] + at;
            float* s = line[c];
            s[0] = in[0] + channels_[c]->feedback;
            const float own = own_[c].current, cross = cross_[c].current;
            const float* mine = wet[c] + at;
            const float* other = wet[1 - c] + at;
            for (uint32_t i = 1; i < count; ++i)
                s[i] = in[i] + Flush(mine[i - 1] * own + other[i - 1] * cross, 1e-10f);
            // The same bound as in LineInput, which this path does not go through.
            if constexpr (Mode == kAnalog)
                for (uint32_t i = 0; i < count; ++i)
                    s[i] = std::clamp(s[i], -20.0f, 20.0f);
        }
        StepFeedback(wet, at + count - 1);
        WriteLines<Mode>(count, line);
        return;
    }
    for (uint32_t i = 0; i < count; ++i) {
        // Both inputs are taken before the feedback moves on, so each frame uses the feedback of
        // the one before.
        for (uint32_t c = 0; c < channelCount; ++c)
            line[c][i] = LineInput<Mode>(c, channels[c][at + i]);
        StepFeedback(wet, at + i);
    }
    WriteLines<Mode>(count, line);
}

// Fills both wet buffers for the block and updates the quiet count. The limiter and diffusion
// choices are made once here and hold for the whole block.
template <uint32_t Mode> void Delay::RenderWet(uint32_t frames, float* const* channels, float* const* wet)
{
    const uint32_t count = channelCount_;
    const bool diffuse = floats_[kDiffusionAmount] != 0.0f;
    const bool limit[2] = {LimiterOn(0), LimiterOn(1)};
    writesQuiet_ = true;
    for (uint32_t n = 0; n < frames;) {
        // A run of one would gain nothing over the single-frame path. The length is asked for anew
        // each time, since a moving glide changes it.
        if (const uint32_t ahead = RunAhead<Mode>(frames - n); ahead >= 2) {
            RenderRun<Mode>(n, ahead, channels, wet, diffuse, limit);
            n += ahead;
            continue;
        }
        // The single-frame path does not look at what it writes, so it counts as not quiet.
        writesQuiet_ = false;
        for (uint32_t c = 0; c < 2; ++c)
            wet[c][n] = c < count ? Render<Mode>(c, channels[c][n], diffuse, limit[c]) : 0.0f;
        StepFeedback(wet, n);
        ++n;
    }
    // Only the analog lines are watched: the others leave them as they were.
    quietWrites_ = Mode == kAnalog && writesQuiet_ ? quietWrites_ + frames : 0;
}

// Takes everything that could make one silent block differ from the next. Values are stored as
// doubles in a fixed order and the unused tail is zeroed, so two captures can be compared byte by
// byte. The levels are left out because ProcessFrames steps them after this stage, skipped or not.
void Delay::CaptureRest(std::array<double, kRestValues>& out) const
{
    std::size_t n = 0;
    for (const float value : floats_)
        out[n++] = value;
    for (const bool value : bools_)
        out[n++] = value ? 1.0 : 0.0;
    out[n++] = double(mode_);
    out[n++] = double(shape_);
    for (const auto& chp : channels_) {
        const Channel& ch = *chp;
        out[n++] = ch.feedback;
        out[n++] = ch.glide.current;
        out[n++] = ch.glide.target;
        out[n++] = ch.glide.snap ? 1.0 : 0.0;
        out[n++] = ch.shaperFilter.w1;
        out[n++] = ch.shaperFilter.w2;
        out[n++] = ch.smooth.IsSilent() ? 1.0 : 0.0;
    }
    for (const auto* group : {&own_, &cross_})
        for (const SmoothedValue& value : *group) {
            out[n++] = value.current;
            out[n++] = value.target;
            out[n++] = value.snap ? 1.0 : 0.0;
        }
    std::fill(out.begin() + std::ptrdiff_t(n), out.end(), 0.0);
}

// Returns true when the wet buffers are filled, whether by skipping or by rendering, and false
// when the caller must render. A skip is earned: one block is rendered between two captures, and
// only if they match and the output is silent may the next block be skipped.
bool Delay::SkipAtRest(uint32_t frames, float* const* channels, float* const* wet)
{
    // Diffusion has to be off because the allpasses' contents are not part of the capture.
    bool candidate = restSkipping_ && frames > 0 && mode_ == kAnalog && floats_[kDiffusionAmount] == 0.0f;
    // Only the channels in use run their filters.
    for (uint32_t c = 0; candidate && c < channelCount_; ++c)
        candidate = quietWrites_ >= channels_[c]->analog.GetSize() && channels_[c]->smooth.IsSilent() &&
                    AllPositiveZero(channels[c], frames);
    if (!candidate)
        return atRest_ = false;
    if (atRest_) {
        // Nothing has moved since the block that was seen to change nothing.
        CaptureRest(probeState_);
        if (std::memcmp(probeState_.data(), restState_.data(), sizeof(double) * kRestValues) == 0) {
            // The lines would take +0 and give +0: where they are written makes no difference.
            std::fill_n(wet[0], frames, 0.0f);
            std::fill_n(wet[1], frames, 0.0f);
            quietWrites_ += frames;
            return true;
        }
        atRest_ = false;
    }
    // Taken before the render, so that the comparison shows whether this block changed anything.
    CaptureRest(restState_);
    RenderWet<kAnalog>(frames, channels, wet);
    CaptureRest(probeState_);
    atRest_ = std::memcmp(probeState_.data(), restState_.data(), sizeof(double) * kRestValues) == 0 &&
              AllPositiveZero(wet[0], frames) && AllPositiveZero(wet[1], frames) &&
              quietWrites_ >= channels_[0]->analog.GetSize();
    for (uint32_t c = 0; c < channelCount_; ++c)
        atRest_ = atRest_ && channels_[c]->smooth.IsSilent();
    return true;
}

void Delay::ProcessAudio(uint32_t frames, float** channels)
{
    if (bools_[kBypass - kBypass])
        return;
    ElementHost* host = GetElementHost();
    const uint32_t bytes = WetBytes(frames);
    auto* scratch = static_cast<float*>(host->AllocateScratch(bytes));
    // One allocation serves both channels; each part has a frame to spare, so the second starts at
    // frames + 1.
    float* wet[2] = {scratch, scratch + frames + 1};
    if (!ProcessSteadyDigital(frames, channels, wet))
        ProcessFrames(frames, channels, wet);
    // The release names the same size as the allocation, and both paths above return here.
    host->ReleaseScratch(scratch, bytes);
}

uint32_t Delay::WetBytes(uint32_t frames)
{
    // For 64 frames this is 2 * 65 * 4 = 520 bytes.
    return 2 * (frames + 1) * uint32_t(sizeof(float));
}

// Handles a whole block in one pass when no gain moves and no stage needs its own loop. A false
// return leaves the block to ProcessFrames, so audio, gains and cursors are touched only after the
// last check.
bool Delay::ProcessSteadyDigital(uint32_t frames, float** channels, float* const* wet)
{
    // The ways out are marked unlikely: guessed otherwise, the passes below count as cold
    // and their loops are left one sample wide.
    if (mode_ != kDigital || channelCount_ != 2 || frames < 2 || shape_ != kShapeNone ||
        floats_[kDiffusionAmount] != 0.0f || bools_[kHold - kBypass] || LimiterOn(0) || LimiterOn(1) ||
        !Settled(own_) || !Settled(cross_) || !Settled(level_)) [[unlikely]]
        return false;
    Channel& a = *channels_[0];
    Channel& b = *channels_[1];
    // The hold loop takes the block in one piece.
    if (a.holdCursor + frames > holdLength_ || b.holdCursor + frames > holdLength_) [[unlikely]]
        return false;
    // No input reaches the lines within the block.
    const float* wetA = a.digital.SteadyOutputs(frames);
    const float* wetB = b.digital.SteadyOutputs(frames);
    // A filter that passes moves its states by the samples alone: should the second not pass,
    // the full path's look at the first does the same again.
    if (!wetA || !wetB || !a.smooth.PassSteadily(frames, wetA) || !b.smooth.PassSteadily(frames, wetB)) [[unlikely]]
        return false;
    // The digital path leaves the analog lines unwatched, so any earlier proof of rest is dropped,
    // as RenderWet does with the count.
    atRest_ = false;
    quietWrites_ = 0;

    // Each line's input from the wet frame before it, as the steady runs write them.
    float* feedA = wet[0];
    float* feedB = wet[1];
    // Slot 0 carries the feedback from the last block and slot i + 1 belongs to wet frame i, which
    // is why the buffers are one frame longer than the block.
    feedA[0] = a.feedback;
    feedB[0] = b.feedback;
    // At rest, each gain steps to itself; once, as StepFeedback steps it for the last frame.
    const SteadyGains gains {own_[0].Step(), cross_[0].Step(), own_[1].Step(), cross_[1].Step()};
    const float sign = bools_[kInvert - kBypass] ? -1.0f : 1.0f;
    // The same gains as in the settled branch of ProcessFrames; the invert sign goes only into the
    // right output's shares.
    const SteadyMix mix {
        dryGain_,        wetGain_ * level_[0].Step(), wetGain_ * level_[1].Step(), a.toLeft, b.toLeft, a.toRight * sign,
        b.toRight * sign};
    const SteadySpans spans {wetA,
                             wetB,
                             feedA,
                             feedB,
                             a.digital.TakeSteadySpans(frames),
                             b.digital.TakeSteadySpans(frames),
                             a.hold.data() + a.holdCursor,
                             b.hold.data() + b.holdCursor,
                             channels[0],
                             channels[1]};
    steadyPasses_(frames, spans, gains, mix);
    // The extra slot at the end holds the feedback of the last frame, ready for the next block's
    // first input.
    a.feedback = feedA[frames];
    b.feedback = feedB[frames];
    for (Channel* ch : {&a, &b}) {
        ch->holdCursor += frames;
        // The check at the top lets the cursor reach the end exactly but not pass it, so setting
        // it to 0 is enough.
        if (ch->holdCursor >= holdLength_)
            ch->holdCursor = 0;
    }
    return true;
}

// Runs the general path in a fixed order: wet signal, hold loop, then levels, pan and mix. The
// hold loop therefore stores the sound before levels and pan, which still act on it while it
// repeats.
void Delay::ProcessFrames(uint32_t frames, float** channels, float* const* wet)
{
    const uint32_t count = channelCount_;

    if (!SkipAtRest(frames, channels, wet)) {
        switch (mode_) {
        case kDigital:
            RenderWet<kDigital>(frames, channels, wet);
            break;
        case kReverse:
            RenderWet<kReverse>(frames, channels, wet);
            break;
        default:
            RenderWet<kAnalog>(frames, channels, wet);
            break;
        }
    }

    const bool hold = bools_[kHold - kBypass];
    for (uint32_t c = 0; c < 2; ++c) {
        Channel& ch = *channels_[c];
        // The hold loop in at most two pieces either side of its end.
        for (uint32_t n = 0; n < frames;) {
            const uint32_t piece = std::min(frames - n, holdLength_ - ch.holdCursor);
            float* loop = ch.hold.data() + ch.holdCursor;
            // With hold off the loop records the latest wet sound; with hold on it replaces the
            // wet signal. The lines have already run either way, so echoes move on underneath and
            // return when hold is released.
            if (hold)
                std::copy_n(loop, piece, wet[c] + n);
            else
                std::copy_n(wet[c] + n, piece, loop);
            n += piece;
            ch.holdCursor += piece;
            if (ch.holdCursor >= holdLength_)
                ch.holdCursor = 0;
        }
    }

    const float sign = bools_[kInvert - kBypass] ? -1.0f : 1.0f;
    const float toLeft0 = channels_[0]->toLeft, toLeft1 = channels_[1]->toLeft;
    // Inverting flips both lines' shares in the right output and leaves the left and the dry
    // signal alone.
    const float toRight0 = channels_[0]->toRight * sign, toRight1 = channels_[1]->toRight * sign;
    const float dry = dryGain_;
    float* __restrict left = channels[0];
    // Mono has no right output: only the left shares are heard, and the loops for the right are
    // skipped.
    float* __restrict right = count > 1 ? channels[1] : nullptr;
    if (level_[0].current == level_[0].target && level_[1].current == level_[1].target) {
        // Steady levels: the wet gains, the dry gain and the mix in one pass, each product
        // as the passes one by one take it.
        const float gain0 = wetGain_ * level_[0].Step(), gain1 = wetGain_ * level_[1].Step();
        const float* __restrict wet0 = wet[0];
        const float* __restrict wet1 = wet[1];
        for (uint32_t n = 0; n < frames; ++n)
            left[n] = (left[n] * dry + (wet0[n] * gain0) * toLeft0) + (wet1[n] * gain1) * toLeft1;
        if (right)
            for (uint32_t n = 0; n < frames; ++n)
                right[n] = (right[n] * dry + (wet0[n] * gain0) * toRight0) + (wet1[n] * gain1) * toRight1;
        return;
    }
    for (uint32_t c = 0; c < 2; ++c) {
        float* __restrict out = wet[c];
        // A level still gliding has a new value each frame, so the gain goes into the wet buffers
        // before they are mixed.
        for (uint32_t n = 0; n < frames; ++n)
            out[n] *= wetGain_ * level_[c].Step();
    }
    for (uint32_t c = 0; c < count; ++c)
        for (uint32_t n = 0; n < frames; ++n)
            channels[c][n] *= dry;
    const float* __restrict wet0 = wet[0];
    const float* __restrict wet1 = wet[1];
    for (uint32_t n = 0; n < frames; ++n)
        left[n] = (left[n] + wet0[n] * toLeft0) + wet1[n] * toLeft1;
    if (right)
        for (uint32_t n = 0; n < frames; ++n)
            right[n] = (right[n] + wet0[n] * toRight0) + wet1[n] * toRight1;
}

// Empties the lines, filters and hold loops and ends the glides, so that nothing from before is
// heard and the next block starts at the current settings.
void Delay::OnReset()
{
    for (auto& chp : channels_) {
        Channel& ch = *chp;
        ch.digital.Clear();
        ch.analog.Clear();
        ch.feedback = 0.0f;
        ch.smooth.Reset();
        ch.reverse.Reset();
        for (auto& allpass : ch.allpasses)
            allpass.Reset();
        ch.glide.Snap();
        std::fill(ch.hold.begin(), ch.hold.end(), 0.0f);
        ch.holdCursor = 0;
        ch.shaperFilter.Reset();
    }
    for (auto* group : {&own_, &cross_, &level_})
        for (SmoothedValue& smoother : *group)
            smoother.Snap();
    // The analog lines were cleared to +0.
    quietWrites_ = channels_[0]->analog.GetSize();
    // The captured state no longer applies, so one silent block must be rendered and compared
    // before skipping can begin again.
    atRest_ = false;
}

} // namespace DSP::Delay
