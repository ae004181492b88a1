#include "vesk/timestretch/SimpleSOLA.h"

#include "vesk/timestretch/StateCopy.h"

#include "kvbase/util/vecmath/VecMath.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace DSP {

namespace {

constexpr float kTransientStrength = 0.1f;
// Mean square of a band too quiet to align by (-90 dBFS).
constexpr double kQuietBand = 1e-9;
// The least correlation, over the geometric mean of the two bands' mean squares, that
// aligns a frame: bands alike enough to align reach several hundredths and more (about 1
// for the same material), unlike ones stay near a thousandth.
constexpr double kAlike = 0.02;

// Adds the squares (in double) of a[i] to sumA and of b[i] to sumB for i in [0, n), each in
// its order: the products four at a time where AVX2 is there (no fused steps), the sums
// one by one. Returns the index it stopped at.
[[gnu::target("avx2")]] int AddSquaresFour(const float* a, const float* b, int n, double& sumA, double& sumB)
{
    double x = sumA, y = sumB;
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m256d p = _mm256_cvtps_pd(_mm_loadu_ps(a + i)), q = _mm256_cvtps_pd(_mm_loadu_ps(b + i));
        alignas(32) double pp[4], qq[4];
        _mm256_store_pd(pp, _mm256_mul_pd(p, p));
        _mm256_store_pd(qq, _mm256_mul_pd(q, q));
        for (int l = 0; l < 4; ++l) {
            x += pp[l];
            y += qq[l];
        }
    }
    sumA = x;
    sumB = y;
    return i;
}

// Adds x[i] y[i] to xy, x[i]^2 to xx and y[i]^2 to yy (in double) for i in [0, n), as
// AddSquaresFour does. Returns the index it stopped at.
[[gnu::target("avx2")]] int AddProductsFour(const float* x, const float* y, int n, double& xy, double& xx, double& yy)
{
    double p = xy, q = xx, r = yy;
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m256d a = _mm256_cvtps_pd(_mm_loadu_ps(x + i)), b = _mm256_cvtps_pd(_mm_loadu_ps(y + i));
        alignas(32) double ab[4], aa[4], bb[4];
        _mm256_store_pd(ab, _mm256_mul_pd(a, b));
        _mm256_store_pd(aa, _mm256_mul_pd(a, a));
        _mm256_store_pd(bb, _mm256_mul_pd(b, b));
        for (int l = 0; l < 4; ++l) {
            p += ab[l];
            q += aa[l];
            r += bb[l];
        }
    }
    xy = p;
    xx = q;
    yy = r;
    return i;
}

} // namespace

SimpleSOLA::SimpleSOLA() = default;
SimpleSOLA::~SimpleSOLA() = default;

int SimpleSOLA::Configure(int channels, double rate, bool detection, int block, double low, double high,
                          SimpleTransience* detector)
{
    const int frameSize = PowerOfTwoAtLeast(0.0175 * rate);
    ConfigureBase(channels, rate, detection, block, low, high, frameSize, frameSize / 2);
    const double inverseLow = 1.0 / low_;
    crossfade_ = frameSize_ / 8;
    fadeOut_.resize(size_t(crossfade_));
    fadeIn_.resize(size_t(crossfade_));
    gain_.resize(size_t(crossfade_));
    for (int i = 0; i < crossfade_; ++i) {
        const double l = 0.5 + 0.5 * std::cos(std::numbers::pi * (i + 0.5) / crossfade_);
        fadeOut_[size_t(i)] = float(std::pow(l, 0.7));
        fadeIn_[size_t(i)] = float(std::pow(1.0 - l, 0.7));
    }
    const int half = frameSize_ / 2;
    correlator_.Init(half, -1, true);
    searchBase_ = 0.8 * half;
    monoFrame_.assign(size_t(half), 0.0f);
    monoAccumulator_.assign(size_t(half), 0.0f);
    correlation_.assign(size_t(half), 0.0f);

    const double blockInput = block_ * (detection ? inverseLow : 1.0);
    if (detector) {
        detector_ = detector;
    } else {
        ownDetector_.Configure(channels_, rate, int(3.0 * frameSize_ * inverseLow + blockInput + rate));
        detector_ = &ownDetector_;
    }
    ConfigureInput(detector_->GetLatency());
    lastLag_ = 0;
    anchored_ = false;
    anchor_ = 0;
    return hop_ - frameSize_ / 2;
}

int64_t SimpleSOLA::GetLatency() const
{
    return LatencyWith(detector_->GetLatency());
}

int64_t SimpleSOLA::GetRequiredInput() const
{
    return RequiredWith(detector_->GetLatency());
}

void SimpleSOLA::CopyWorkingStateFrom(const SimpleSOLA& other)
{
    searchBase_ = other.searchBase_;
    CopyValues(gain_, other.gain_);
    CopyValues(monoFrame_, other.monoFrame_);
    CopyValues(monoAccumulator_, other.monoAccumulator_);
    CopyValues(correlation_, other.correlation_);
    ownDetector_.CopyStateFrom(other.ownDetector_);
}

void SimpleSOLA::CopyStateFrom(const SimpleSOLA& other)
{
    if (this == &other)
        return;
    CopyBaseStateFrom(other);
    CopyWorkingStateFrom(other);
    lastLag_ = other.lastLag_;
    anchored_ = other.anchored_;
    anchor_ = other.anchor_;
}

void SimpleSOLA::RestartFrom(const SimpleSOLA& other, double ratio, double inputAnchor)
{
    if (this == &other) {
        Restart(ratio, inputAnchor);
        return;
    }
    CopyBaseStateForRestartFrom(other);
    CopyWorkingStateFrom(other);
    Restart(ratio, inputAnchor);
}

void SimpleSOLA::Restart(double ratio, double inputAnchor)
{
    RestartOutput(ratio, inputAnchor);
    lastLag_ = 0;
    anchored_ = false;
    anchor_ = 0;
}

int64_t SimpleSOLA::Process(const TimeStretchRequest& request)
{
    TakeInput(request, GetLatency(), detection_ && detector_ == &ownDetector_ ? &ownDetector_ : nullptr);

    const int half = frameSize_ / 2;
    int delivered = output_.Deliver(request.outputs, 0, block_);
    while (delivered < block_) {
        const int64_t position = timeline_.GetOutputPosition();
        if (ReachedEnd())
            break;
        const int64_t w = MappedInput();
        // Below a ratio of about 0.6 the input advances more per frame than the
        // search window spans: widened to half the advance, no transient falls
        // between two frames' windows.
        const int64_t window = std::max<int64_t>(SearchWindow(searchBase_),
                                                 int64_t(std::ceil(hop_ / (2.0 * timeline_.GetRatio()))));
        int64_t chosen = w;
        bool transient = false;
        if (detection_) {
            // Over the whole frame: a transient the frame holds but is not placed by
            // would be heard twice, where the ratio puts it and at its image (ahead of
            // an anchored frame at high ratios, or behind it once the mapping has
            // fallen back behind the transient's own timeline).
            const int64_t span = std::max<int64_t>(window, half);
            const SimpleTransience::Transient t = detector_->FindTransient(w - span, w + span);
            const int64_t since = anchored_ ? position - std::llround(timeline_.OutputFor(double(anchor_))) : 0;
            const int64_t reach = half + detector_->GetFFTSize();
            const bool continued = anchored_ && since > 0 && since <= reach;
            if (continued) {
                // The frame after an anchored one goes on at the transient's speed (and
                // without a search) unless the transient, or where it may really lie up
                // to a detector frame later, is well inside the anchored frame's part:
                // otherwise it could be cut between the two frames. Going on needlessly
                // costs nothing, the part already written is not written again.
                chosen = anchor_ + since;
                transient = true;
            } else if (t.strength >= kTransientStrength) {
                chosen = t.position + (position - std::llround(timeline_.OutputFor(double(t.position))));
                transient = std::llabs(chosen - t.position) < window;
                anchor_ = t.position;
            }
            anchored_ = transient && !continued;
        }
        input_.Read(frame_.GetChannels(), chosen - half, frameSize_);
        OverlapAdd(transient);
        output_.EndFrame(position >= half);
        timeline_.Advance(hop_);
        delivered += output_.Deliver(request.outputs, delivered, block_);
    }
    return FinishCall(request.outputs, delivered);
}

void SimpleSOLA::OverlapAdd(bool transient)
{
    const int half = frameSize_ / 2;
    const int b = frameSize_ / 4 - crossfade_ / 2;
    const int c = b / 2;
    const float* f0 = frame_.GetChannel(0);
    const float* a0 = output_.GetAccumulator(0);
    if (channels_ >= 2) {
        Util::VecMath::Add(half, f0, frame_.GetChannel(1), monoFrame_.data());
        Util::VecMath::Add(half, a0, output_.GetAccumulator(1), monoAccumulator_.data());
    } else {
        Util::VecMath::Copy(half, f0, monoFrame_.data());
        Util::VecMath::Copy(half, a0, monoAccumulator_.data());
    }
    int lag = 0;
    // Whether the search found the frame alike the output (a transient frame is placed by
    // its own timeline and weighed as ever).
    bool alike = transient;
    if (!transient) {
        const int maxLag = c - 1;
        // A band this quiet holds little but the rounding of what came before it (the FFTs'
        // among it, which differ between plans): its correlation would pick a lag at random.
        // Both sums in one loop, each in its own order: two chains of additions side by side.
        double frameSum = 0.0, accumulatorSum = 0.0;
        int from = 0;
        if (__builtin_cpu_supports("avx2"))
            from = AddSquaresFour(monoFrame_.data(), monoAccumulator_.data(), half, frameSum, accumulatorSum);
        for (int i = from; i < half; ++i) {
            const double x = monoFrame_[size_t(i)], y = monoAccumulator_[size_t(i)];
            frameSum += x * x;
            accumulatorSum += y * y;
        }
        const double frameLevel = frameSum / half, accumulatorLevel = accumulatorSum / half;
        if (std::min(frameLevel, accumulatorLevel) >= kQuietBand) {
            correlator_.CrossCorrelate(monoFrame_.data(), monoAccumulator_.data(), correlation_.data(), maxLag, half,
                                       true, false);
            // Nothing alike, or so little that the peaks are the bands' rounding, which FFT
            // plans move by a few hundred-thousandths of the two levels' geometric mean (a
            // faint band's alignment would then place a loud frame at random): keep the
            // nominal place.
            float best = float(kAlike * std::sqrt(frameLevel * accumulatorLevel));
            for (int i = 0; i <= 2 * maxLag; ++i)
                if (correlation_[size_t(i)] > best) {
                    best = correlation_[size_t(i)];
                    lag = i - maxLag;
                    alike = true;
                }
        }
    }
    lastLag_ = lag;
    // Frame sample j matches accumulator sample j - lag.
    const int e = b - lag;
    const int rest = std::min(frameSize_ - crossfade_ - b, frameSize_ - crossfade_ - e);

    // The curves keep the power of unlike material; where the two agree their sum
    // (above 1 mid-fade) is taken back by the agreement, so a join of alike
    // material stays level.
    double ab = 0.0, aa = 0.0, bb = 0.0;
    int from = 0;
    if (__builtin_cpu_supports("avx2"))
        from = AddProductsFour(monoAccumulator_.data() + e, monoFrame_.data() + b, crossfade_, ab, aa, bb);
    for (int i = from; i < crossfade_; ++i) {
        const double x = monoAccumulator_[size_t(e + i)], y = monoFrame_[size_t(b + i)];
        ab += x * y;
        aa += x * x;
        bb += y * y;
    }
    // Unlike material is not weighed: the agreement of a faint band with a loud frame
    // follows the faint band's rounding, and would scale the loud frame by it.
    const float agreement = alike && aa > 0.0 && bb > 0.0 ? float(std::clamp(ab / std::sqrt(aa * bb), 0.0, 1.0)) : 0.0f;
    for (int i = 0; i < crossfade_; ++i)
        gain_[size_t(i)] = 1.0f / (1.0f + agreement * (fadeOut_[size_t(i)] + fadeIn_[size_t(i)] - 1.0f));
    for (int ch = 0; ch < channels_; ++ch) {
        float* a = output_.GetAccumulator(ch);
        const float* f = frame_.GetChannel(ch);
        for (int i = 0; i < crossfade_; ++i)
            a[e + i] = (a[e + i] * fadeOut_[size_t(i)] + f[b + i] * fadeIn_[size_t(i)]) * gain_[size_t(i)];
        Util::VecMath::Copy(rest, f + b + crossfade_, a + e + crossfade_);
    }
}

} // namespace DSP
