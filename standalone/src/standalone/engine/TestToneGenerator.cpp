/*
 * Synthesises test signals block by block: sines, noise or a two-part sample resampled to the
 * device rate. Render interpolates gain and sine step from the values saved by the previous block,
 * so a new setting glides in over one block; Restart drops that memory. New samples reset
 * bufferRate_, which makes the next Render convert both parts into buffer_ before playing them.
 */
#include "standalone/engine/TestToneGenerator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Velmar {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr float kFadeSeconds = 0.005f;
constexpr uint32_t kSourceRate = 44100;

float GainOf(float levelDb)
{
    // The factor is ln(10) / 20, so -12 dB gives exp(-1.38) = 0.25; below -400 dB the gain is
    // exactly zero.
    return levelDb < -400.0f ? 0.0f : std::exp(levelDb * 0.115129255f);
}

double RoundAway(double x)
{
    return x < 0 ? -std::floor(-x + 0.5) : std::floor(x + 0.5);
}

} // namespace

// gain_ reads level_, which is declared earlier and so already holds -12 dB. The converter gets
// its real rates in PrepareSampleBuffer.
TestToneGenerator::TestToneGenerator()
    : gain_(GainOf(level_)),
      converter_(1000, 1000, 1, KvResampler::FixedInput, 16, KvResampler::GetDefaultFilterParams())
{
    for (auto& channel : buffer_)
        channel.assign(16, 0.0f);
}

void TestToneGenerator::SetSamples(uint32_t lengthA, const int16_t* sampleA, uint32_t lengthB, const int16_t* sampleB)
{
    lengthA_ = lengthA;
    sampleA_ = sampleA;
    lengthB_ = lengthB;
    sampleB_ = sampleB;
    bufferRate_ = 0.0f;
}

void TestToneGenerator::SetSignal(uint32_t kind, float levelDb, float frequency)
{
    kind_ = kind;
    level_ = levelDb;
    frequency_ = frequency;
    gain_ = GainOf(levelDb);
}

void TestToneGenerator::Restart()
{
    // The next block then takes its own gain and step as the old ones and starts without a glide.
    firstBlock_ = true;
    phase_ = 0.0;
    playPosition_ = 0;
    pink_.fill(0.0f);
}

float TestToneGenerator::KindFrequency() const
{
    switch (kind_) {
    case SineMiddleC:
        return 261.625f;
    case Sine440:
        return 440.0f;
    case Sine1000:
        return 1000.0f;
    case Sine2000:
        return 2000.0f;
    case SineFree:
        return frequency_;
    default:
        return 0.0f;
    }
}

void TestToneGenerator::PrepareSampleBuffer(float sampleRate)
{
    // The shorter part is padded with silence to the length of the longer, so both fit one
    // two-channel conversion.
    const uint32_t length = std::max(lengthA_, lengthB_);
    std::vector<float> a(length, 0.0f), b(length, 0.0f);
    for (uint32_t i = 0; i < lengthA_; ++i)
        a[i] = sampleA_[i] * (1.0f / 32768.0f);
    for (uint32_t i = 0; i < lengthB_; ++i)
        b[i] = sampleB_[i] * (1.0f / 32768.0f);
    const auto rate = static_cast<uint32_t>(RoundAway(sampleRate));
    // 1000 source frames at 48000 Hz give 1088.4, rounded to 1088, plus one: 1089, the most the
    // converter can return.
    const auto frames = static_cast<std::size_t>(RoundAway(static_cast<double>(length) * rate / kSourceRate)) + 1;
    for (auto& channel : buffer_)
        channel.assign(frames, 0.0f);
    KvResampler::FilterParams params = KvResampler::GetDefaultFilterParams();
    params.HalfLength = 4;
    converter_.Configure(params); // stored for SetFormat, which builds the real filter
    converter_.SetFormat(kSourceRate, rate, 2, true, length);
    // The converter produces at most its announced count, which fits the buffer.
    std::vector<float> out0(converter_.GetMaxFramesPerCall()), out1(converter_.GetMaxFramesPerCall());
    const float* in[2] = {a.data(), b.data()};
    float* out[2] = {out0.data(), out1.data()};
    const uint32_t produced = converter_.GetFramesForCall(0);
    converter_.Process(in, out);
    const std::size_t copied = std::min<std::size_t>(produced, frames);
    std::copy_n(out0.begin(), copied, buffer_[0].begin());
    std::copy_n(out1.begin(), copied, buffer_[1].begin());
    // Kept as the rounded rate, the same value Render compares; a fractional sample rate would
    // otherwise trigger a conversion on every block.
    bufferRate_ = static_cast<float>(rate);
}

void TestToneGenerator::Render(float sampleRate, uint32_t channels, uint32_t frames, float* const* output, bool fadeIn,
                               bool fadeOut)
{
    if (frames == 0)
        return;
    const bool haveSamples = sampleA_ && sampleB_ && std::max(lengthA_, lengthB_) > 0;
    if (haveSamples && bufferRate_ != static_cast<float>(RoundAway(sampleRate)))
        PrepareSampleBuffer(sampleRate);
    const bool bufferReady = haveSamples && bufferRate_ == static_cast<float>(RoundAway(sampleRate));

    const float frequency = KindFrequency();
    const double newStep = kTwoPi * frequency / sampleRate;
    const double oldStep = firstBlock_ ? newStep : kTwoPi * previousFrequency_ / sampleRate;
    const float newGain = gain_;
    const float oldGain = firstBlock_ ? newGain : previousGain_;
    // At or above half the sample rate a sine would alias, so it is muted while its phase runs on.
    const bool audible = frequency < sampleRate * 0.5f;
    const std::size_t length = buffer_[0].size();

    for (uint32_t i = 0; i < frames; ++i) {
        // Taken at the middle of each frame: a block of 4 uses 0.125, 0.375, 0.625 and 0.875.
        const float r = (static_cast<float>(i) + 0.5f) / static_cast<float>(frames);
        const float g = oldGain + (newGain - oldGain) * r;
        switch (kind_) {
        case SineMiddleC:
        case Sine440:
        case Sine1000:
        case Sine2000:
        case SineFree: {
            const float value = audible ? g * static_cast<float>(std::sin(phase_)) : 0.0f;
            for (uint32_t c = 0; c < channels; ++c)
                output[c][i] = value;
            phase_ += oldStep + (newStep - oldStep) * r;
            break;
        }
        case PinkNoise: {
            const float w = static_cast<float>(random_.Next()) / 32767.0f - 0.5f;
            auto& b = pink_;
            // Six one-pole filters of one white input, summed, tilt it towards pink; b[6] adds the
            // previous frame's input, so it is updated after the sum.
            b[0] = 0.99886f * b[0] + 0.0555179f * w;
            b[1] = 0.99332f * b[1] + 0.0750759f * w;
            b[2] = 0.969f * b[2] + 0.153852f * w;
            b[3] = 0.8665f * b[3] + 0.3104856f * w;
            b[4] = 0.55f * b[4] + 0.5329522f * w;
            b[5] = -0.7616f * b[5] - 0.016898f * w;
            const float pink = b[0] + b[1] + b[2] + b[3] + b[4] + b[5] + b[6] + 0.5362f * w;
            b[6] = 0.115926f * w;
            for (uint32_t c = 0; c < channels; ++c)
                output[c][i] = pink * g * 0.25f;
            break;
        }
        case WhiteNoise:
            for (uint32_t c = 0; c < channels; ++c) {
                // Two draws per channel: their difference centres on zero, and each channel gets
                // its own noise.
                const auto first = static_cast<float>(random_.Next());
                const auto second = static_cast<float>(random_.Next());
                output[c][i] = g * (first - second) / 32767.0f;
            }
            break;
        case Samples:
            if (!bufferReady) {
                for (uint32_t c = 0; c < channels; ++c)
                    output[c][i] = 0.0f;
            } else {
                // The parts take turns: with length 1000, positions 0 to 999 play the first on
                // channel 0 and 1000 to 1999 the second on channel 1, or on channel 0 in mono.
                const std::size_t x = playPosition_ % (2 * length);
                if (x < length && channels > 0)
                    output[0][i] = g * buffer_[0][x];
                else if (x >= length && channels > 0)
                    output[channels > 1 ? 1 : 0][i] = g * buffer_[1][x - length];
            }
            break;
        case SampleBuffer:
            for (uint32_t c = 0; c < channels; ++c)
                output[c][i] = bufferReady && c < 2 ? g * buffer_[c][playPosition_ % length] : 0.0f;
            break;
        default:
            for (uint32_t c = 0; c < channels; ++c)
                output[c][i] = 0.0f;
            break;
        }
        ++playPosition_;
    }
    previousGain_ = newGain;
    firstBlock_ = false;
    previousFrequency_ = frequency;
    // Whole turns are dropped so the phase stays small and keeps its precision.
    phase_ = std::fmod(phase_, kTwoPi);

    // 240 frames at 48000 Hz, but no more than the block, so a fade finishes within the call.
    const auto fade = static_cast<uint32_t>(std::min<double>(std::lround(sampleRate * kFadeSeconds), frames));
    if (fade == 0)
        return;
    const double pi = std::numbers::pi;
    for (uint32_t c = 0; c < channels; ++c) {
        if (fadeIn)
            for (uint32_t i = 0; i < fade; ++i)
                output[c][i] *= static_cast<float>(0.5 - 0.5 * std::cos(pi * (i + 0.5) / fade));
        // The fade-out starts at the block's first frame; the min holds the cosine at pi
        // afterwards, so in a 512-frame block at 48000 Hz frames 240 and later are silent.
        if (fadeOut)
            for (uint32_t i = 0; i < frames; ++i)
                output[c][i] *= static_cast<float>(0.5 + 0.5 * std::cos(std::min(pi, pi * (i + 0.5) / fade)));
    }
}

} // namespace Velmar
