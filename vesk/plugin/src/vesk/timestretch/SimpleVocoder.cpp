#include "vesk/timestretch/SimpleVocoder.h"

#include "vesk/timestretch/InlineMath.h"
#include "vesk/timestretch/PolarSpectrum.h"
#include "vesk/timestretch/StateCopy.h"

#include <immintrin.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

namespace DSP {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr float kResetStrength = 0.2f;
// The outside detector hears the whole band: an onset it is this sure of is taken also
// when the low band's own detector misses it under a loud tone (a click's low part would
// otherwise be smeared across the frame, heard before and after the click).
constexpr float kSureOutside = 0.7f;
// Bins this far below the frame's loudest are rounding noise to the FFT: their order
// changes with the plan, so they make no peaks and no region boundaries.
constexpr float kPeakFloor = 3e-3f;

float Wrap(double x)
{
    return float(x - RoundToInteger(x / kTwoPi) * kTwoPi);
}

// Wrap of two values side by side, each lane the float Wrap gives (widened again): the
// same division, rounding and product, so the same bits, at half the division latency.
__m128d WrapPair(__m128d x)
{
    const __m128d sign = _mm_set1_pd(-0.0);
    const __m128d shift = _mm_set1_pd(0x1p52);
    const __m128d q = _mm_div_pd(x, _mm_set1_pd(kTwoPi));
    const __m128d magnitude = _mm_andnot_pd(sign, q);
    const __m128d whole = _mm_or_pd(_mm_sub_pd(_mm_add_pd(magnitude, shift), shift), _mm_and_pd(sign, q));
    const __m128d wrapped = _mm_sub_pd(x, _mm_mul_pd(whole, _mm_set1_pd(kTwoPi)));
    return _mm_cvtps_pd(_mm_cvtpd_ps(wrapped));
}

// Synthesis phases Wrap(locked[m] + phases[m]) of bins [from, to), four at a time with
// the lanes of WrapPair (a division, rounding and product each, no fused steps); returns
// the bin it stopped at.
[[gnu::target("avx2")]] int WrapRunFour(const double* locked, const float* phases, int from, int to, float* out)
{
    const __m256d sign = _mm256_set1_pd(-0.0);
    const __m256d shift = _mm256_set1_pd(0x1p52);
    const __m256d twoPi = _mm256_set1_pd(kTwoPi);
    int m = from;
    for (; m + 4 <= to; m += 4) {
        const __m256d x = _mm256_add_pd(_mm256_loadu_pd(locked + m), _mm256_cvtps_pd(_mm_loadu_ps(phases + m)));
        const __m256d q = _mm256_div_pd(x, twoPi);
        const __m256d magnitude = _mm256_andnot_pd(sign, q);
        const __m256d whole = _mm256_or_pd(_mm256_sub_pd(_mm256_add_pd(magnitude, shift), shift),
                                           _mm256_and_pd(sign, q));
        _mm_storeu_ps(out + m, _mm256_cvtpd_ps(_mm256_sub_pd(x, _mm256_mul_pd(whole, twoPi))));
    }
    return m;
}

// Wrap of four values, each lane the float Wrap gives (widened again), as WrapPair.
[[gnu::target("avx2")]] inline __m256d WrapFour(__m256d x)
{
    const __m256d sign = _mm256_set1_pd(-0.0);
    const __m256d shift = _mm256_set1_pd(0x1p52);
    const __m256d twoPi = _mm256_set1_pd(kTwoPi);
    const __m256d q = _mm256_div_pd(x, twoPi);
    const __m256d magnitude = _mm256_andnot_pd(sign, q);
    const __m256d whole = _mm256_or_pd(_mm256_sub_pd(_mm256_add_pd(magnitude, shift), shift), _mm256_and_pd(sign, q));
    return _mm256_cvtps_pd(_mm256_cvtpd_ps(_mm256_sub_pd(x, _mm256_mul_pd(whole, twoPi))));
}

// Two channels' synthesis phases pulled towards their common rotation, four bins at a
// time, each lane the steps LinkPhases takes for one bin (channel 0's terms before
// channel 1's); bins of weight 0 keep their phases. Returns the bin it stopped at.
[[gnu::target("avx2")]] int LinkTwoChannelsFour(float* synthesis0, const float* phases0, float* synthesis1,
                                                const float* phases1, const float* weights, int from, int to)
{
    const __m256d twoPi = _mm256_set1_pd(kTwoPi), two = _mm256_set1_pd(2.0);
    int m = from;
    for (; m + 4 <= to; m += 4) {
        const __m128 weight = _mm_loadu_ps(weights + m);
        const __m128 s0f = _mm_loadu_ps(synthesis0 + m), s1f = _mm_loadu_ps(synthesis1 + m);
        const __m256d s0 = _mm256_cvtps_pd(s0f), s1 = _mm256_cvtps_pd(s1f);
        const __m256d p0 = _mm256_cvtps_pd(_mm_loadu_ps(phases0 + m)), p1 = _mm256_cvtps_pd(_mm_loadu_ps(phases1 + m));
        const __m256d r0 = WrapFour(_mm256_sub_pd(s0, p0)), r1 = WrapFour(_mm256_sub_pd(s1, p1));
        const __m256d plain = _mm256_div_pd(_mm256_add_pd(r0, r1), two);
        // std::min(r0, r1) and std::max(r0, r1), NaNs and signs of zero alike.
        const __m256d lifted = _mm256_div_pd(
            _mm256_add_pd(_mm256_add_pd(_mm256_min_pd(r1, r0), twoPi), _mm256_max_pd(r1, r0)), two);
        const __m256d l0 = WrapFour(_mm256_sub_pd(r0, lifted)), l1 = WrapFour(_mm256_sub_pd(r1, lifted));
        const __m256d q0 = WrapFour(_mm256_sub_pd(r0, plain)), q1 = WrapFour(_mm256_sub_pd(r1, plain));
        const __m256d spreadLifted = _mm256_add_pd(_mm256_mul_pd(l0, l0), _mm256_mul_pd(l1, l1));
        const __m256d spreadPlain = _mm256_add_pd(_mm256_mul_pd(q0, q0), _mm256_mul_pd(q1, q1));
        const __m256d u = WrapFour(
            _mm256_blendv_pd(plain, lifted, _mm256_cmp_pd(spreadLifted, spreadPlain, _CMP_LT_OQ)));
        const __m256d w = _mm256_cvtps_pd(weight);
        const __m256d pull0 = WrapFour(_mm256_sub_pd(_mm256_add_pd(p0, u), s0));
        const __m256d pull1 = WrapFour(_mm256_sub_pd(_mm256_add_pd(p1, u), s1));
        const __m256d step0 = _mm256_cvtps_pd(_mm256_cvtpd_ps(_mm256_mul_pd(w, pull0)));
        const __m256d step1 = _mm256_cvtps_pd(_mm256_cvtpd_ps(_mm256_mul_pd(w, pull1)));
        const __m128 moved0 = _mm256_cvtpd_ps(WrapFour(_mm256_add_pd(s0, step0)));
        const __m128 moved1 = _mm256_cvtpd_ps(WrapFour(_mm256_add_pd(s1, step1)));
        const __m128 linked = _mm_cmpgt_ps(weight, _mm_setzero_ps());
        _mm_storeu_ps(synthesis0 + m, _mm_blendv_ps(s0f, moved0, linked));
        _mm_storeu_ps(synthesis1 + m, _mm_blendv_ps(s1f, moved1, linked));
    }
    return m;
}

// out[j] = a[j] x b[j], eight at a time where AVX2 is there (the same products).
[[gnu::target("avx2")]] int MultiplyEight(const float* a, const float* b, int n, float* out)
{
    int j = 0;
    for (; j + 8 <= n; j += 8)
        _mm256_storeu_ps(out + j, _mm256_mul_ps(_mm256_loadu_ps(a + j), _mm256_loadu_ps(b + j)));
    return j;
}

// out[j] += a[j] x b[j], as MultiplyEight (the product rounded before the add).
[[gnu::target("avx2")]] int AddProductEight(const float* a, const float* b, int n, float* out)
{
    int j = 0;
    for (; j + 8 <= n; j += 8)
        _mm256_storeu_ps(out + j, _mm256_add_ps(_mm256_loadu_ps(out + j),
                                                _mm256_mul_ps(_mm256_loadu_ps(a + j), _mm256_loadu_ps(b + j))));
    return j;
}

inline __m128d Pair(double a, double b)
{
    return _mm_set_pd(b, a);
}
inline double Low(__m128d v)
{
    return _mm_cvtsd_f64(v);
}
inline double High(__m128d v)
{
    return _mm_cvtsd_f64(_mm_unpackhi_pd(v, v));
}

} // namespace

SimpleTransience::Transient SimpleVocoder::CombineTransients(const SimpleTransience::Transient& own,
                                                             const SimpleTransience::Transient& outside)
{
    const float a = own.strength, l = outside.strength;
    if ((a >= 0.2f && l >= 0.3f) || (a >= 0.1f && l >= 0.5f) || l >= kSureOutside)
        return {outside.position, std::max(a, l)};
    return own;
}

SimpleVocoder::SimpleVocoder() = default;
SimpleVocoder::~SimpleVocoder() = default;

int SimpleVocoder::Configure(int channels, double rate, bool detection, int block, double low, double high,
                             const SimpleTransience* outside, double scale, double offset)
{
    const int n = PowerOfTwoAtLeast(0.07 * rate), bins = n / 2 + 1;
    ConfigureBase(channels, rate, detection, block, low, high, n, n / 8);
    searchBase_ = (n / 2) * 3 / 5;
    analysis_.resize(size_t(n));
    synthesis_.resize(size_t(n));
    for (int i = 0; i < n; ++i)
        analysis_[size_t(i)] = float(0.5 - 0.5 * std::cos(kTwoPi * (i + 0.5) / n));
    double q = 0.0;
    for (int k = 0; k < n; k += hop_)
        q += double(analysis_[size_t(k)]) * analysis_[size_t(k)];
    for (int i = 0; i < n; ++i)
        synthesis_[size_t(i)] = float(analysis_[size_t(i)] / q);
    fft_.SetSize(n);
    buffer_.assign(size_t(n + 2), 0.0f);
    locked_.assign(size_t(bins), 0.0);
    peakPhases_.assign(size_t(bins), 0.0f);
    weights_.assign(size_t(bins), 0.0f);
    rotations_.assign(size_t(channels_), 0.0f);
    for (FrameData* data : {&current_, &previous_}) {
        data->assign(size_t(channels_), ChannelFrame {});
        for (ChannelFrame& f : *data) {
            f.magnitudes.resize(size_t(bins));
            f.phases.resize(size_t(bins));
            f.synthesis.resize(size_t(bins));
            f.peaks.resize(size_t(bins));
            f.fractions.resize(size_t(bins));
            f.binToPeak.resize(size_t(bins));
            f.regionStart.resize(size_t(bins));
            f.regionEnd.resize(size_t(bins));
        }
    }
    ClearFrames();

    ownDetector_.Configure(channels_, rate, int(2.0 * n / low_ + 2.0 * block_ + 0.5 * rate));
    outside_ = outside;
    outsideScale_ = scale;
    outsideOffset_ = offset;
    ConfigureInput(ownDetector_.GetLatency());
    previousFrame_ = 0;
    lastReset_ = false;
    return hop_ - n / 2;
}

// Both frame records as before the first frame: silent, one peak, no phases.
void SimpleVocoder::ClearFrames()
{
    for (FrameData* data : {&current_, &previous_})
        for (ChannelFrame& f : *data) {
            std::fill(f.magnitudes.begin(), f.magnitudes.end(), 1e-12f);
            std::fill(f.phases.begin(), f.phases.end(), 0.0f);
            std::fill(f.synthesis.begin(), f.synthesis.end(), 0.0f);
            std::fill(f.peaks.begin(), f.peaks.end(), 0);
            std::fill(f.fractions.begin(), f.fractions.end(), 0.0f);
            std::fill(f.binToPeak.begin(), f.binToPeak.end(), 0);
            std::fill(f.regionStart.begin(), f.regionStart.end(), 0);
            std::fill(f.regionEnd.begin(), f.regionEnd.end(), 0);
            FindPeaks(f.magnitudes.data(), int(f.magnitudes.size()), f);
        }
}

void SimpleVocoder::Restart(double ratio, double inputAnchor)
{
    RestartOutput(ratio, inputAnchor);
    ClearFrames();
    previousFrame_ = 0;
    lastReset_ = false;
}

int64_t SimpleVocoder::GetLatency() const
{
    return LatencyWith(ownDetector_.GetLatency());
}

int64_t SimpleVocoder::GetRequiredInput() const
{
    return RequiredWith(ownDetector_.GetLatency());
}

namespace {

void CopyFrames(SimpleVocoder::FrameData& to, const SimpleVocoder::FrameData& from)
{
    for (size_t c = 0; c < to.size() && c < from.size(); ++c) {
        SimpleVocoder::ChannelFrame& t = to[c];
        const SimpleVocoder::ChannelFrame& f = from[c];
        CopyValues(t.magnitudes, f.magnitudes);
        CopyValues(t.phases, f.phases);
        CopyValues(t.synthesis, f.synthesis);
        t.peakCount = f.peakCount;
        CopyValues(t.peaks, f.peaks);
        CopyValues(t.fractions, f.fractions);
        CopyValues(t.binToPeak, f.binToPeak);
        CopyValues(t.regionStart, f.regionStart);
        CopyValues(t.regionEnd, f.regionEnd);
    }
}

} // namespace

void SimpleVocoder::CopyStateFrom(const SimpleVocoder& other)
{
    if (this == &other)
        return;
    CopyBaseStateFrom(other);
    searchBase_ = other.searchBase_;
    previousFrame_ = other.previousFrame_;
    lastReset_ = other.lastReset_;
    CopyValues(buffer_, other.buffer_);
    CopyValues(rotations_, other.rotations_);
    CopyFrames(current_, other.current_);
    CopyFrames(previous_, other.previous_);
    ownDetector_.CopyStateFrom(other.ownDetector_);
}

void SimpleVocoder::RestartFrom(const SimpleVocoder& other, double ratio, double inputAnchor)
{
    if (this == &other) {
        Restart(ratio, inputAnchor);
        return;
    }
    // The frame records are cleared by the restart, the FFT buffer written whole by
    // every frame before it is read.
    CopyBaseStateForRestartFrom(other);
    searchBase_ = other.searchBase_;
    CopyValues(rotations_, other.rotations_);
    ownDetector_.CopyStateFrom(other.ownDetector_);
    Restart(ratio, inputAnchor);
}

int64_t SimpleVocoder::Process(const TimeStretchRequest& request)
{
    TakeInput(request, GetLatency(), detection_ ? &ownDetector_ : nullptr);

    const int half = frameSize_ / 2;
    int delivered = output_.Deliver(request.outputs, 0, block_);
    while (delivered < block_) {
        const int64_t position = timeline_.GetOutputPosition();
        if (ReachedEnd())
            break;
        const int64_t w = MappedInput();
        const int64_t window = SearchWindow(searchBase_);
        int64_t chosen = w;
        bool reset = false;
        if (detection_) {
            SimpleTransience::Transient own = ownDetector_.FindTransient(w - window, w + window);
            if (outside_) {
                SimpleTransience::Transient other = outside_->FindTransient(
                    std::llround((w - window) * outsideScale_ - outsideOffset_),
                    std::llround((w + window) * outsideScale_ - outsideOffset_));
                other.position = std::llround((double(other.position) + outsideOffset_) / outsideScale_);
                own = CombineTransients(own, other);
            }
            if (own.strength >= kResetStrength) {
                chosen = own.position + (position - std::llround(timeline_.OutputFor(double(own.position))));
                reset = std::llabs(chosen - own.position) < window;
            }
        }
        for (int i = 0; i < markerCount_; ++i) {
            StretchMarker& m = markers_[i];
            if (m.inputValid && double(m.inputPosition) < timeline_.GetInputPosition()) {
                m.outputPosition = std::llround(timeline_.OutputFor(double(m.inputPosition)));
                m.outputValid = true;
            }
        }
        if (!endKnown_ && chosen + half > input_.GetWritten())
            break; // waits for input
        input_.Read(frame_.GetChannels(), chosen - half, frameSize_);
        ProcessFrame(reset, chosen - previousFrame_);
        previousFrame_ = chosen;
        lastReset_ = reset;
        output_.EndFrame(position >= half);
        timeline_.Advance(hop_);
        delivered += output_.Deliver(request.outputs, delivered, block_);
    }
    return FinishCall(request.outputs, delivered);
}

void SimpleVocoder::FindPeaks(const float* magnitudes, int bins, ChannelFrame& f)
{
    // Four lanes of maxima, each as the one-at-a-time loop keeps its running value (a NaN
    // bin is passed over), then the lanes'.
    int i = 0;
    __m128 lanes = _mm_setzero_ps();
    for (; i + 4 <= bins; i += 4)
        lanes = _mm_max_ps(_mm_loadu_ps(magnitudes + i), lanes);
    alignas(16) float lane[4];
    _mm_store_ps(lane, lanes);
    float loudest = std::max(std::max(lane[0], lane[1]), std::max(lane[2], lane[3]));
    for (; i < bins; ++i)
        loudest = std::max(loudest, magnitudes[i]);
    const float floor = kPeakFloor * loudest;
    const auto m = [magnitudes, floor](int i) { return std::max(magnitudes[i], floor); };
    f.peakCount = 0;
    const auto take = [&f, &m](int i) {
        const float denominator = 2.0f * (2.0f * m(i) - m(i - 1) - m(i + 1));
        float fraction = denominator != 0.0f ? float(i) + (m(i + 1) - m(i - 1)) / denominator : float(i);
        fraction = std::clamp(fraction, float(i) - 0.7f, float(i) + 0.7f);
        f.peaks[size_t(f.peakCount)] = i;
        f.fractions[size_t(f.peakCount)] = fraction;
        ++f.peakCount;
    };
    // Bins not below the one before and above the one after, four at a time by a mask
    // (max(floor, x) is std::max(x, floor), a NaN bin included).
    const __m128 least = _mm_set1_ps(floor);
    i = 1;
    for (; i + 5 <= bins; i += 4) {
        const __m128 left = _mm_max_ps(least, _mm_loadu_ps(magnitudes + i - 1));
        const __m128 centre = _mm_max_ps(least, _mm_loadu_ps(magnitudes + i));
        const __m128 right = _mm_max_ps(least, _mm_loadu_ps(magnitudes + i + 1));
        for (int mask = _mm_movemask_ps(_mm_and_ps(_mm_cmpge_ps(centre, left), _mm_cmpgt_ps(centre, right))); mask != 0;
             mask &= mask - 1)
            take(i + std::countr_zero(unsigned(mask)));
    }
    for (; i <= bins - 2; ++i)
        if (m(i) >= m(i - 1) && m(i) > m(i + 1))
            take(i);
    if (f.peakCount == 0) {
        f.peaks[0] = bins / 2;
        f.fractions[0] = float(bins / 2);
        f.peakCount = 1;
    }
    // Region boundaries sit at the quietest bin between neighbouring peaks.
    const auto quietest = [&m](int from, int to) {
        int best = from;
        for (int i = from + 1; i <= to; ++i)
            if (m(i) < m(best))
                best = i;
        return best;
    };
    int start = quietest(0, f.peaks[0]);
    for (int j = 0; j < f.peakCount; ++j) {
        const int end = j + 1 < f.peakCount ? quietest(f.peaks[size_t(j)], f.peaks[size_t(j + 1)]) : bins;
        f.regionStart[size_t(j)] = start;
        f.regionEnd[size_t(j)] = std::max(end, f.peaks[size_t(j)] + 1);
        start = f.regionEnd[size_t(j)];
    }
    // Every bin, also those before the first region, belongs to a peak. (The bounds in
    // locals: the stores could otherwise alias them.)
    int* const binToPeak = f.binToPeak.data();
    for (int j = 0; j < f.peakCount; ++j) {
        const int from = j == 0 ? 0 : f.regionStart[size_t(j)];
        const int to = std::min(f.regionEnd[size_t(j)], bins);
        if (from < to)
            std::fill(binToPeak + from, binToPeak + to, j);
    }
}

void SimpleVocoder::ProcessFrame(bool reset, int64_t advance)
{
    const int n = frameSize_, half = n / 2, bins = half + 1;
    float* buffer = buffer_.data();
    const bool wide = __builtin_cpu_supports("avx2");
    for (int c = 0; c < channels_; ++c) {
        const float* frame = frame_.GetChannel(c);
        // Zero phase: the frame's centre goes to index 0 (two runs, no division per sample).
        const float* window = analysis_.data();
        const int first = wide ? MultiplyEight(frame + half, window + half, half, buffer) : 0;
        for (int j = first; j < half; ++j)
            buffer[j] = frame[j + half] * window[j + half];
        const int second = wide ? half + MultiplyEight(frame, window, n - half, buffer + half) : half;
        for (int j = second; j < n; ++j)
            buffer[j] = frame[j - half] * window[j - half];
        fft_.Forward(buffer, buffer);
        ChannelFrame& f = current_[size_t(c)];
        ToPolar(buffer, bins, 1e-12f, f.magnitudes.data(), f.phases.data());
        FindPeaks(f.magnitudes.data(), bins, f);

        const ChannelFrame& p = previous_[size_t(c)];
        const double scale = advance != 0 ? double(hop_) / double(advance) : 0.0;
        // Each region's bins keep their phase offset from the peak's: the peaks first, then
        // the regions' bins in one run (they follow each other from the first region's
        // start), then the peaks' own bins put back.
        double* locked = locked_.data();
        float* peaks = peakPhases_.data();
        for (int j = 0; j < f.peakCount; ++j) {
            const int k = f.peaks[size_t(j)];
            const int pj = p.binToPeak[size_t(k)];
            const int pk = p.peaks[size_t(pj)];
            const double expected = (double(p.fractions[size_t(pj)]) + f.fractions[size_t(j)]) * std::numbers::pi *
                                    double(advance) / n;
            const double deviation = Wrap(f.phases[size_t(k)] - p.phases[size_t(pk)] - expected) + expected;
            const float peak = Wrap(deviation * scale + p.synthesis[size_t(pk)]);
            peaks[j] = peak;
            std::fill(locked + f.regionStart[size_t(j)], locked + f.regionEnd[size_t(j)],
                      double(peak) - f.phases[size_t(k)]);
        }
        const int to = f.regionEnd[size_t(f.peakCount - 1)];
        int m = f.regionStart[0];
        if (wide)
            m = WrapRunFour(locked, f.phases.data(), m, to, f.synthesis.data());
        for (; m + 2 <= to; m += 2) {
            const __m128d wrapped = WrapPair(
                _mm_add_pd(_mm_loadu_pd(locked + m), Pair(f.phases[size_t(m)], f.phases[size_t(m + 1)])));
            f.synthesis[size_t(m)] = float(Low(wrapped));
            f.synthesis[size_t(m + 1)] = float(High(wrapped));
        }
        for (; m < to; ++m)
            f.synthesis[size_t(m)] = Wrap(locked[m] + f.phases[size_t(m)]);
        for (int j = 0; j < f.peakCount; ++j)
            f.synthesis[size_t(f.peaks[size_t(j)])] = peaks[j];
    }

    if (channels_ >= 2) {
        const ChannelFrame& f0 = current_[0];
        const ChannelFrame& f1 = current_[1];
        // Two channels: each region's weight on its bins (0 where they stay apart), then
        // the bins in one run.
        const bool run = wide && channels_ == 2;
        float* weights = weights_.data();
        for (int j = 0; j < f0.peakCount; ++j) {
            const int k = f0.peaks[size_t(j)];
            const float m0 = f0.magnitudes[size_t(k)], m1 = f1.magnitudes[size_t(k)];
            float g = std::fabs(m0 - m1) / (m0 + m1 + 1e-6f) * 0.99999905f;
            g = g <= 0.0f ? 0.0f : g >= 0.7f ? 1.0f : g / 0.7f;
            const float x = std::sqrt(1.0f - g);
            if (run)
                std::fill(weights + f0.regionStart[size_t(j)], weights + f0.regionEnd[size_t(j)], x > 0.01f ? x : 0.0f);
            else if (x > 0.01f)
                for (int m = f0.regionStart[size_t(j)]; m < f0.regionEnd[size_t(j)]; ++m)
                    LinkPhases(m, x);
        }
        if (run) {
            ChannelFrame& g0 = current_[0];
            ChannelFrame& g1 = current_[1];
            const int to = f0.regionEnd[size_t(f0.peakCount - 1)];
            int m = LinkTwoChannelsFour(g0.synthesis.data(), g0.phases.data(), g1.synthesis.data(), g1.phases.data(),
                                        weights, f0.regionStart[0], to);
            for (; m < to; ++m)
                if (weights[m] > 0.0f)
                    LinkPhases(m, weights[m]);
        }
    }

    for (int c = 0; c < channels_; ++c) {
        ChannelFrame& f = current_[size_t(c)];
        if (reset)
            f.synthesis = f.phases;
        ToCartesian(f.magnitudes.data(), f.synthesis.data(), bins, buffer);
        buffer[1] = 0.0f;
        buffer[2 * half + 1] = 0.0f;
        fft_.Inverse(buffer, buffer);
        float* a = output_.GetAccumulator(c);
        const float* window = synthesis_.data();
        const int first = wide ? AddProductEight(buffer + half, window, half, a) : 0;
        for (int j = first; j < half; ++j)
            a[j] += buffer[j + half] * window[j];
        const int second = wide ? half + AddProductEight(buffer, window + half, n - half, a + half) : half;
        for (int j = second; j < n; ++j)
            a[j] += buffer[j - half] * window[j];
    }
    std::swap(current_, previous_);
}

// The common rotation of the channels' phases at a bin is their circular mean; each
// channel moves towards it by the weight.
void SimpleVocoder::LinkPhases(int bin, float weight)
{
    const size_t k = size_t(bin);
    if (channels_ == 2) {
        // Both channels in the lanes of a pair; the sums and products as one at a time.
        ChannelFrame& f0 = current_[0];
        ChannelFrame& f1 = current_[1];
        const __m128d synthesis = Pair(f0.synthesis[k], f1.synthesis[k]);
        const __m128d phases = Pair(f0.phases[k], f1.phases[k]);
        const __m128d rotations = WrapPair(_mm_sub_pd(synthesis, phases));
        const double r0 = Low(rotations), r1 = High(rotations);
        const double plain = (r0 + r1) / 2;
        const double lifted = (std::min(r0, r1) + kTwoPi + std::max(r0, r1)) / 2;
        const __m128d fromLifted = WrapPair(_mm_sub_pd(rotations, _mm_set1_pd(lifted)));
        const __m128d fromPlain = WrapPair(_mm_sub_pd(rotations, _mm_set1_pd(plain)));
        const double spreadLifted = Low(fromLifted) * Low(fromLifted) + High(fromLifted) * High(fromLifted);
        const double spreadPlain = Low(fromPlain) * Low(fromPlain) + High(fromPlain) * High(fromPlain);
        const double u = Wrap(spreadLifted < spreadPlain ? lifted : plain);
        // weight x the float Wrap is exact in double before it is rounded to float.
        const __m128d pull = WrapPair(_mm_sub_pd(_mm_add_pd(phases, _mm_set1_pd(u)), synthesis));
        const __m128d step = _mm_cvtps_pd(_mm_cvtpd_ps(_mm_mul_pd(_mm_set1_pd(double(weight)), pull)));
        const __m128d moved = WrapPair(_mm_add_pd(synthesis, step));
        f0.synthesis[k] = float(Low(moved));
        f1.synthesis[k] = float(High(moved));
        return;
    }
    for (int c = 0; c < channels_; ++c)
        rotations_[size_t(c)] = Wrap(double(current_[size_t(c)].synthesis[k]) - current_[size_t(c)].phases[k]);
    double s = 0.0, co = 0.0;
    for (int c = 0; c < channels_; ++c) {
        s += std::sin(rotations_[size_t(c)]);
        co += std::cos(rotations_[size_t(c)]);
    }
    const double u = Wrap(std::atan2(s, co));
    for (int c = 0; c < channels_; ++c) {
        ChannelFrame& f = current_[size_t(c)];
        const double from = f.synthesis[k];
        f.synthesis[k] = Wrap(from + weight * Wrap(double(f.phases[k]) + u - from));
    }
}

} // namespace DSP
