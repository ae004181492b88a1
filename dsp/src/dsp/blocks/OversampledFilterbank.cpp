/*
 * Cuts each channel into overlapping windowed frames, transforms them to spectra, and turns
 * spectra back into a signal by overlap-add. SetFormat supplies channels and rate, Configure or
 * SetSizes the frame sizes; whichever comes second triggers Rebuild, which sizes the per-channel
 * memories. Analyze keeps the latest input samples in history_ for frames that reach back before
 * the block, and Synthesize keeps in accumulator_ the frame tails that reach past it. Both use
 * time_ and fft_ as shared working space, so they must not run at the same time on one object.
 */
#include "dsp/blocks/OversampledFilterbank.h"

#include "dsp/blocks/KaiserWindow.h"
#include "dsp/blocks/WindowFunctions.h"

#include "kvbase/util/vecmath/VecMath.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace DSP {

namespace {

// out[i] = a[i] x b[i] for i in [from, to), eight at a time where AVX2 is there (the same
// products); returns the index it stopped at.
[[gnu::target("avx2")]] int MultiplyEight(const float* a, const float* b, int from, int to, float* out)
{
    // Loads and stores are unaligned because callers pass pointers shifted by any offset. Fewer
    // than eight leftovers stay for the caller's scalar loop, which starts at the returned index.
    int i = from;
    for (; i + 8 <= to; i += 8)
        _mm256_storeu_ps(out + i, _mm256_mul_ps(_mm256_loadu_ps(a + i), _mm256_loadu_ps(b + i)));
    return i;
}

} // namespace

OversampledFilterbank::OversampledFilterbank() = default;
OversampledFilterbank::~OversampledFilterbank() = default;

// A new rate moves the band edges but not the FFT size; Configure has to run again for that to
// follow.
void OversampledFilterbank::SetFormat(int channels, int rate, float value)
{
    channels_ = std::max(0, channels);
    rate_ = rate;
    value_ = value;
    // "Has sizes": also a filterbank without overlap (history 0) must follow a new
    // channel count.
    if (fftSize_ > 0)
        Rebuild();
    Reset();
}

int OversampledFilterbank::FFTSizeFor(float rate, float windowSeconds)
{
    // At 48000 with a window of 0.02 s the target is 672, so n doubles from 8 up to 1024. The cap
    // at 2^26 ends the loop for huge targets.
    const float target = 0.7f * windowSeconds * rate;
    int n = 8;
    while (float(n) < target && n < (1 << 26))
        n *= 2;
    return n;
}

int OversampledFilterbank::HopSizeFor(float rate, float windowSeconds, int overlap)
{
    return FFTSizeFor(rate, windowSeconds) / std::max(1, overlap);
}

int OversampledFilterbank::LatencyFor(float rate, float windowSeconds, int overlap, int frameLength)
{
    const int n = FFTSizeFor(rate, windowSeconds);
    return (frameLength == -1 ? n : frameLength) - n / std::max(1, overlap);
}

void OversampledFilterbank::Configure(float windowSeconds, int overlap, float windowKind, int frameLength)
{
    const int n = FFTSizeFor(float(rate_), windowSeconds);
    SetSizes(n, n / std::max(1, overlap), windowKind, frameLength);
}

// frameLength -1 makes the frame as long as the FFT. A frame must not be longer than that, since
// time_ holds fftSize_ values.
void OversampledFilterbank::SetSizes(int fftSize, int hop, float windowKind, int frameLength)
{
    frameLength_ = frameLength == -1 ? fftSize : frameLength;
    hop_ = std::max(1, hop);
    fft_.SetSize(fftSize);
    fftSize_ = fft_.GetSize();
    // The overlap between neighbouring frames: 1024 with a hop of 256 keeps 768 samples, and a hop
    // as long as the frame keeps none. Rebuild reads this, so it is set first.
    historyLength_ = std::max(0, frameLength_ - hop_);
    time_.Resize(fftSize_);
    analysis_.Resize(frameLength_);
    synthesis_.Resize(frameLength_);
    if (channels_ > 0)
        Rebuild();
    ComputeWindows(windowKind);
    // Analyze ends a frame at the end of its hop while Synthesize starts it at the hop's
    // beginning, which delays the signal by this much.
    latency_ = frameLength_ - hop_;
}

// A kind of 0 or more is the parameter of a KBD window, -1 is Hann and -2 Blackman, each used on
// both sides; other negative values pair a sinc-weighted Hann for analysis with a Kaiser window
// for synthesis.
void OversampledFilterbank::ComputeWindows(float kind)
{
    const int l = frameLength_;
    float* a = analysis_.Data();
    float* s = synthesis_.Data();
    if (l <= 0)
        return;
    const double half = l / 2.0;
    if (kind >= 0.0f) {
        std::vector<double> kbd(size_t(l), 0.0);
        MakeKBDWindow(kbd.data(), l, double(kind));
        for (int i = 0; i < l; ++i)
            a[i] = s[i] = float(kbd[size_t(i)]);
    } else if (kind == -1.0f) {
        MakeHannWindow(a, l);
        Util::VecMath::Copy(l, a, s);
    } else if (kind == -2.0f) {
        MakeBlackmanWindow(a, l);
        Util::VecMath::Copy(l, a, s);
    } else {
        MakeHannWindow(a, l);
        for (int i = 0; i < l; ++i) {
            const double x = (i + 0.5) - (l - 1) / 2.0;
            const double t = 4.0 * std::numbers::pi * x / l;
            // For even l the centre gives t = 0 (l = 1024 at i = 511), where the quotient would be
            // 0 / 0; its limit is 1.
            a[i] *= float(t == 0.0 ? 1.0 : std::sin(t) / t);
        }
        Util::VecMath::Set(l, s, 1.0f);
        ApplyKaiserWindow(s, l, 14.0f, KaiserNormalization::Mean);
        // This moves gain from s to a without changing their product, since the scaling of a below
        // divides by the sum that includes it.
        Util::VecMath::MulConstInPlace(l, s, float(hop_ / half));
    }
    double sum = 0.0;
    for (int i = 0; i < l; ++i)
        sum += double(a[i]) * double(s[i]);
    // Scales a so that the products sum to l / 2; the last line then brings that sum to the hop,
    // which makes the average gain of the overlapped frames 1. With l = 1024 and a hop of 256 the
    // sum becomes 512, then 256.
    if (sum != 0.0)
        Util::VecMath::MulConstInPlace(l, a, float(half / sum));
    Util::VecMath::MulConstInPlace(l, s, float(hop_ / half));
}

// Carries over just the two overlap memories; sizes, windows and band edges stay this object's
// own.
void OversampledFilterbank::CopyStateFrom(const OversampledFilterbank& other)
{
    if (this == &other)
        return;
    history_.CopyStateFrom(other.history_);
    accumulator_.CopyStateFrom(other.accumulator_);
}

void OversampledFilterbank::Rebuild()
{
    history_.Configure(channels_, rate_, uint32_t(historyLength_), 0, true);
    accumulator_.Configure(channels_, rate_, uint32_t(historyLength_), 0, true);
    const int bins = fftSize_ / 2 + 1;
    lowerEdges_.Resize(bins);
    upperEdges_.Resize(bins);
    // Bins are width apart and each reaches half a width to both sides, cut off at 0 and at half
    // the rate. With 48000 and 1024 the width is 46.875, so bin 1 spans 23.4375 to 70.3125.
    const double width = double(rate_) / fftSize_;
    for (int i = 0; i < bins; ++i) {
        lowerEdges_[i] = i == 0 ? 0.0f : float((i - 0.5) * width);
        upperEdges_[i] = i == bins - 1 ? float(rate_ / 2.0) : float((i + 0.5) * width);
    }
}

void OversampledFilterbank::Reset()
{
    if (historyLength_ <= 0)
        return;
    history_.Fill(0.0f);
    accumulator_.Fill(0.0f);
}

int32_t OversampledFilterbank::GetAlignedFrameStride() const
{
    // 16 floats: a cache line, and the widest alignment a transform asks for.
    constexpr int32_t kAlignFloats = 16;
    // Rounds up to a multiple of 16: 1024 needs 1026 floats and gets 1040.
    return (fftSize_ + 2 + kAlignFloats - 1) / kAlignFloats * kAlignFloats;
}

void OversampledFilterbank::Analyze(const float* const* input, int n, float* const* spectra, int inputOffset,
                                    int spectraOffset, int frameStride)
{
    const int l = frameLength_, h = hop_, hl = historyLength_;
    if (fftSize_ <= 0 || n <= 0)
        return;
    // Tightly packed spectra take two floats for each of the fftSize_ / 2 + 1 bins.
    const int stride = frameStride > 0 ? frameStride : fftSize_ + 2;
    // Whole hops only: samples left over enter the history but end no frame in this call.
    const int frames = n / h;
    const int channels = std::min(channels_, history_.GetChannelCount());
    float* time = time_.Data();
    const float* window = analysis_.Data();
    const bool wide = __builtin_cpu_supports("avx2");
    for (int c = 0; c < channels; ++c) {
        const float* in = input[c] + inputOffset;
        float* history = history_.GetChannel(c);
        for (int e = 0; e < frames; ++e) {
            const int start = h * (e + 1) - l; // relative to the block start
            // With l = 1024 and h = 256, frame 0 starts at -768 and takes 768 samples from the
            // history and 256 from the block; frame 3 starts at 0 and needs no history.
            const int fromHistory = std::clamp(-start, 0, l);
            for (int i = wide ? MultiplyEight(history + hl + start, window, 0, fromHistory, time) : 0; i < fromHistory;
                 ++i)
                time[i] = history[hl + start + i] * window[i];
            for (int i = wide ? MultiplyEight(in + start, window, fromHistory, l, time) : fromHistory; i < l; ++i)
                time[i] = in[start + i] * window[i];
            // A frame shorter than the FFT is padded with zeros.
            Util::VecMath::Zero(fftSize_ - l, time + l);
            fft_.Forward(time, spectra[c] + spectraOffset + e * stride);
        }
        if (hl <= 0)
            continue;
        // Done after the frames, which still need the old history. A short block shifts it left
        // and appends itself; a longer one replaces it with its last hl samples.
        if (n < hl) {
            Util::VecMath::Move(hl - n, history + n, history);
            Util::VecMath::Copy(n, in, history + hl - n);
        } else {
            Util::VecMath::Copy(hl, in + n - hl, history);
        }
    }
}

void OversampledFilterbank::Synthesize(float* const* output, int n, const float* const* spectra, int outputOffset,
                                       int spectraOffset, int frameStride)
{
    const int l = frameLength_, h = hop_, hl = historyLength_;
    if (fftSize_ <= 0 || n <= 0)
        return;
    const int stride = frameStride > 0 ? frameStride : fftSize_ + 2;
    const int frames = n / h;
    const int channels = std::min(channels_, accumulator_.GetChannelCount());
    float* time = time_.Data();
    const float* window = synthesis_.Data();
    for (int c = 0; c < channels; ++c) {
        float* out = output[c] + outputOffset;
        float* acc = accumulator_.GetChannel(c);
        // Tails of earlier frames come out first, and the accumulator is then shifted by n, so
        // that index 0 is the first sample after this block before new tails are added.
        const int carried = std::min(n, hl);
        Util::VecMath::Copy(carried, acc, out);
        Util::VecMath::Zero(n - carried, out + carried);
        if (n < hl) {
            Util::VecMath::Move(hl - n, acc + n, acc);
            Util::VecMath::Zero(n, acc + hl - n);
        } else {
            Util::VecMath::Zero(hl, acc);
        }
        for (int e = 0; e < frames; ++e) {
            fft_.Inverse(spectra[c] + spectraOffset + e * stride, time);
            // Windowed and added in one pass; each product is rounded before the
            // add either way, so this sums exactly as a separate multiply would.
            const int left = n - e * h;
            // The part of a frame past the block's end goes to the accumulator. left is at least
            // one hop, so that part never exceeds hl: with n = 256 and l = 1024, 256 samples go
            // out and 768 are kept.
            const int inBlock = std::min(l, left);
            Util::VecMath::AddProduct(inBlock, time, window, out + e * h);
            if (l > left)
                Util::VecMath::AddProduct(l - left, time + left, window + left, acc);
        }
    }
}

} // namespace DSP
