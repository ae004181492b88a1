/*
 * Decodes a wavetable file into one sample that holds its waveforms end to end, and reads single
 * values from it. FromFileBytes checks the header and hands the decoded floats to SetSample, which
 * derives the waveform count. Read relies on that count and answers 0 until it is at least 1.
 */
#include "vesk/instrument/Wavetable.h"

#include <bit>
#include <cmath>
#include <vector>

namespace Instrument {

namespace {

uint32_t LittleEndian32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

} // namespace

Wavetable::Wavetable(uint32_t frameSize, float sampleRate)
    : interpolator_(std::make_shared<DSP::Resampler>(256)), frameSize_(frameSize), sampleRate_(sampleRate)
{
    interpolator_->Design(8.0, 1.0, 1.0, false);
}

std::shared_ptr<Wavetable> Wavetable::FromFileBytes(const uint8_t* bytes, std::size_t count, float sampleRate)
{
    if (count <= kHeaderBytes || LittleEndian32(bytes) != kMagic)
        return nullptr;
    const uint32_t frameSize = LittleEndian32(bytes + 8);
    // Without a frame size there are no waveforms to count.
    if (frameSize == 0)
        return nullptr;
    const std::size_t n = (count - kHeaderBytes) / 4;
    std::vector<float> values(n);
    for (std::size_t i = 0; i < n; ++i)
        values[i] = std::bit_cast<float>(LittleEndian32(bytes + kHeaderBytes + 4 * i));
    auto sample = std::make_shared<Sample>(n, 1, sampleRate);
    sample->SetInterleaved(values.data());
    auto wavetable = std::make_shared<Wavetable>(frameSize, sampleRate);
    wavetable->SetSample(std::move(sample), true);
    return wavetable;
}

void Wavetable::SetSample(std::shared_ptr<Sample> sample, bool loaded)
{
    sample_ = std::move(sample);
    // Rounds down, so a partial last waveform is not counted: 5000 samples at frame size 2048 give
    // 2. frameSize_ must not be 0 here.
    waveformCount_ = sample_ ? sample_->GetFrameCount() / frameSize_ : 0;
    if (sample_)
        interpolator_->Design(8.0, sample_->GetSampleRate(), sampleRate_, true);
    loaded_ = loaded;
}

float Wavetable::Read(double position, float morph, uint32_t channel) const KV_REALTIME
{
    // The negated comparison also refuses a NaN morph. The count is tested before sample_ is
    // dereferenced, because it is 0 when there is no sample.
    if (!(morph <= 1.0f) || !std::isfinite(position) || position >= double(frameSize_) || waveformCount_ == 0 ||
        channel >= sample_->GetChannelCount())
        return 0.0f;
    const float m = morph > 0.0f ? morph : 0.0f;
    // With 5 waveforms and morph 0.4, 1.6 rounds to index 2, which at frame size 2048 starts at
    // sample 4096.
    const uint64_t index = uint64_t(std::round(double(waveformCount_ - 1) * double(m)));
    const float* waveform = sample_->GetChannel(channel) + uint64_t(frameSize_) * index;
    return interpolator_->Interpolate(waveform, int(frameSize_), position);
}

} // namespace Instrument
