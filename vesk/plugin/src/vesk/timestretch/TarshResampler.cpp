#include "vesk/timestretch/TarshResampler.h"

#include "dsp/blocks/KaiserWindow.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numbers>

namespace KvTarsh {

namespace {

// A cache line of taps.
constexpr size_t kTapsPerLine = 16;

typedef float Lanes __attribute__((vector_size(16)));

inline Lanes Load(const float* p)
{
    Lanes v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline float Sum(Lanes v)
{
    return (v[0] + v[2]) + (v[1] + v[3]);
}

// std::nearbyint for 0 <= x < 2^52 in any rounding mode, without the library call
// baseline x86-64 makes of it.
inline double NearbyIntNonNegative(double x)
{
    constexpr double kShift = 0x1p52;
    return (x + kShift) - kShift;
}

int64_t Wrap(int64_t index, int64_t n)
{
    const int64_t r = index % n;
    return r < 0 ? r + n : r;
}

// Sum of count products in the fixed lane order DotProduct promises; inlined into the
// per-frame loop, where a call costs as much as the taps.
[[gnu::always_inline]] inline float Dot(int count, const float* x, const float* h) KV_REALTIME
{
    int i = 0;
    if (count < 16) {
        Lanes s = {};
        for (; i + 4 <= count; i += 4)
            s += Load(x + i) * Load(h + i);
        float sum = Sum(s);
        for (; i < count; ++i)
            sum += x[i] * h[i];
        return sum;
    }
    Lanes s0 = {}, s1 = {}, s2 = {}, s3 = {};
    for (; i + 16 <= count; i += 16) {
        s0 += Load(x + i) * Load(h + i);
        s1 += Load(x + i + 4) * Load(h + i + 4);
        s2 += Load(x + i + 8) * Load(h + i + 8);
        s3 += Load(x + i + 12) * Load(h + i + 12);
    }
    if (i + 8 <= count) {
        s0 += Load(x + i) * Load(h + i);
        s1 += Load(x + i + 4) * Load(h + i + 4);
        i += 8;
    }
    if (i + 4 <= count) {
        s2 += Load(x + i) * Load(h + i);
        i += 4;
    }
    float sum = Sum((s0 + s2) + (s1 + s3));
    for (; i < count; ++i)
        sum += x[i] * h[i];
    return sum;
}

// Dot for the 16 taps most phases of the unstretched table have: the same sums in the
// same order, without the branches on the count. The accumulators start from the products
// rather than from +0, which only the sign of a zero result can tell; the last + 0 gives
// that back.
[[gnu::always_inline]] inline float Dot16(const float* x, const float* h) KV_REALTIME
{
    const Lanes s0 = Load(x) * Load(h);
    const Lanes s1 = Load(x + 4) * Load(h + 4);
    const Lanes s2 = Load(x + 8) * Load(h + 8);
    const Lanes s3 = Load(x + 12) * Load(h + 12);
    return Sum((s0 + s2) + (s1 + s3)) + 0.0f;
}

// Dot16 of four frames at once: each frame's four lanes, folded as Sum folds them, with the
// four folds side by side in one vector.
[[gnu::always_inline]] inline void Dot16x4(const float* const* x, const float* const* h, float* to) KV_REALTIME
{
    Lanes v[4];
    for (int f = 0; f < 4; ++f) {
        const Lanes s0 = Load(x[f]) * Load(h[f]);
        const Lanes s1 = Load(x[f] + 4) * Load(h[f] + 4);
        const Lanes s2 = Load(x[f] + 8) * Load(h[f] + 8);
        const Lanes s3 = Load(x[f] + 12) * Load(h[f] + 12);
        v[f] = (s0 + s2) + (s1 + s3);
    }
    const Lanes low01 = __builtin_shufflevector(v[0], v[1], 0, 4, 1, 5);
    const Lanes high01 = __builtin_shufflevector(v[0], v[1], 2, 6, 3, 7);
    const Lanes low23 = __builtin_shufflevector(v[2], v[3], 0, 4, 1, 5);
    const Lanes high23 = __builtin_shufflevector(v[2], v[3], 2, 6, 3, 7);
    const Lanes lane0 = __builtin_shufflevector(low01, low23, 0, 1, 4, 5);
    const Lanes lane1 = __builtin_shufflevector(low01, low23, 2, 3, 6, 7);
    const Lanes lane2 = __builtin_shufflevector(high01, high23, 0, 1, 4, 5);
    const Lanes lane3 = __builtin_shufflevector(high01, high23, 2, 3, 6, 7);
    const Lanes sums = ((lane0 + lane2) + (lane1 + lane3)) + Lanes {};
    std::memcpy(to, &sums, sizeof sums);
}

// The dot product of a phase with a window of the ring that may leave it at either
// end (or be longer than it): the window is taken in runs inside the ring.
float WrappedDot(int count, const float* h, const float* ring, int64_t n, int64_t start) KV_REALTIME
{
    if (start >= 0 && start + count <= n)
        return Dot(count, ring + start, h);
    float sum = 0.0f;
    int64_t index = Wrap(start, n);
    for (int done = 0; done < count;) {
        const int run = int(std::min<int64_t>(count - done, n - index));
        sum += Dot(run, ring + index, h + done);
        done += run;
        index = 0;
    }
    return sum;
}

} // namespace

Resampler::Resampler(int resolution, int maximumRatio)
    : resolution_(std::max(1, resolution)), maximumRatio_(std::max(1, maximumRatio)), runKernel_(BestRunKernel()),
      findTaps_(BestTapFinder())
{
    FindLeastRatios();
    FindOnePass();
}

Resampler::~Resampler() = default;

void Resampler::SetKernelWidth(float w)
{
    int L = int(2.0f * float(resolution_) * std::max(1.0f, w));
    if (L % 2 == 0)
        ++L;
    length_ = L;
    std::vector<double> kernel(size_t(L), 0.0);
    if (w == 0.0f) {
        const int from = (L - resolution_) / 2;
        for (int i = 0; i < resolution_; ++i)
            kernel[size_t(from + i)] = 1.0;
    } else {
        for (int i = 0; i < L; ++i) {
            const double x = double(i - L / 2) * std::numbers::pi / double(resolution_);
            kernel[size_t(i)] = x == 0.0 ? 1.0 : std::sin(x) / x;
        }
        DSP::ApplyKaiserWindowDouble(kernel.data(), L, 12.0, DSP::KaiserNormalization::None);
        double sum = 0.0;
        for (double v : kernel)
            sum += v;
        const double scale = double(resolution_) / sum;
        for (double& v : kernel)
            v *= scale;
    }
    prototype_.assign(kernel.begin(), kernel.end());
    largestLookAhead_ = 0;
    for (int i = 0; i < kTableCount; ++i) {
        const double f = double(i) / 5.0;
        BuildTable(tables_[size_t(i)], double(maximumRatio_ - 1) * f * f + 1.0);
    }
}

void Resampler::BuildTable(Table& table, double stretch)
{
    int P = resolution_;
    float gain = 1.0f;
    if (stretch > 1.0) {
        P = std::max(1, int(std::trunc(double(resolution_) / stretch + 0.5)));
        gain = float(P) / float(resolution_);
    }
    const int L = length_;
    table.phases = P;
    table.entries.assign(size_t(P) + 1, Phase {});
    table.centreWhole = (L / 2) / P;
    table.centreRest = (L / 2) % P;
    table.shortLength = L / P;
    table.lengthRest = L % P;
    table.stride = int((size_t(table.shortLength) + kTapsPerLine - 1) / kTapsPerLine * kTapsPerLine);
    // The lines first, phase by phase, then the phases too long for them in full.
    const size_t stride = size_t(table.stride);
    std::vector<float> coefficients(size_t(P + 1) * stride, 0.0f);
    for (int j = 0; j <= P; ++j) {
        const int c = L / 2 - j;
        const int d = c % P;
        Phase& phase = table.entries[size_t(j)];
        phase.offset = c / P;
        phase.length = (L - d) / P + 1;
        size_t at = size_t(j) * stride;
        if (size_t(phase.length) > stride) {
            at = coefficients.size();
            coefficients.resize(at + (size_t(phase.length) + kTapsPerLine - 1) / kTapsPerLine * kTapsPerLine, 0.0f);
        }
        phase.start = uint32_t(at);
        for (int k = 0; k < phase.length; ++k) {
            const int index = d + k * P;
            coefficients[at + size_t(k)] = index < L ? prototype_[size_t(index)] * gain : 0.0f;
        }
        largestLookAhead_ = std::max(largestLookAhead_, phase.length - phase.offset);
    }
    // Room for the line alignment and, past the last phase, the eight taps a masked tail reads.
    table.coefficients.assign(coefficients.size() + kTapsPerLine - 1 + 8, 0.0f);
    constexpr uintptr_t kLine = kTapsPerLine * sizeof(float);
    table.lead = ((kLine - reinterpret_cast<uintptr_t>(table.coefficients.data()) % kLine) % kLine) / sizeof(float);
    std::copy(coefficients.begin(), coefficients.end(), table.coefficients.begin() + std::ptrdiff_t(table.lead));
    table.starts.resize(table.entries.size());
    for (size_t j = 0; j < table.entries.size(); ++j)
        table.starts[j] = table.entries[j].start;
    table.layout = {double(P),          P,
                    table.centreWhole,  table.centreRest,
                    table.shortLength,  table.lengthRest,
                    table.stride,       table.coefficients.data() + table.lead,
                    table.starts.data()};
    table.onePass = HasAvx2() ? OnePassReaderAvx2(table.layout) : nullptr;
}

const float* Resampler::GetPhase(int table, int phase) const
{
    const Table& t = tables_[size_t(table)];
    return t.Taps(t.entries[size_t(phase)]);
}

int Resampler::TableForRatio(float ratio) const
{
    if (maximumRatio_ <= 1)
        return 0;
    const double r = std::max(double(ratio), 1.0);
    const double t = (r - 1.0) / double(maximumRatio_ - 1);
    // t >= 0 or not a number: rounded as nearbyint rounds it below 2^52, and left above 5
    // past it, without the library call.
    const double index = NearbyIntNonNegative(std::sqrt(t) * 5.0);
    if (!(index > 0.0))
        return 0;
    return index >= 5.0 ? 5 : int(index);
}

void Resampler::FindLeastRatios()
{
    // Every step of TableForRatio keeps the order of its input, so the table is a step
    // function of the ratio: the least float of each step, found by halving over the
    // ordered bit patterns of the floats from 1 to infinity, gives back exactly the
    // computed table, and a ratio past none of them (not a number too) reads table 0.
    leastRatios_.fill(std::numeric_limits<float>::quiet_NaN());
    if (maximumRatio_ <= 1)
        return;
    const uint32_t lowest = std::bit_cast<uint32_t>(1.0f);
    const uint32_t highest = std::bit_cast<uint32_t>(std::numeric_limits<float>::infinity());
    for (int k = 1; k < kTableCount; ++k) {
        uint32_t low = lowest, high = highest; // TableForRatio(high) >= k throughout
        while (low < high) {
            const uint32_t middle = low + (high - low) / 2;
            if (TableForRatio(std::bit_cast<float>(middle)) >= k)
                high = middle;
            else
                low = middle + 1;
        }
        leastRatios_[size_t(k - 1)] = std::bit_cast<float>(low);
    }
}

int Resampler::SelectTable(float ratio) const KV_REALTIME
{
    // Counted from the least ratio of each table: no division and no square root per call.
    int table = 0;
    for (const float least : leastRatios_)
        table += ratio >= least ? 1 : 0;
    return table;
}

void Resampler::Process(const float* const* input, int channels, int64_t ringLength, double start, float* const* output,
                        int64_t outputOffset, int frames, double step, float ratio, bool copy) KV_REALTIME
{
    if (frames <= 0 || ringLength <= 0 || channels <= 0)
        return;
    if (copy && step == 1.0) {
        const int64_t e = Wrap(int64_t(std::nearbyint(start)), ringLength);
        for (int c = 0; c < channels; ++c) {
            float* to = output[c] + outputOffset;
            if (e + frames <= ringLength) {
                std::memcpy(to, input[c] + e, size_t(frames) * sizeof(float));
                continue;
            }
            int64_t index = e;
            for (int i = 0; i < frames; ++i) {
                to[i] = input[c][index];
                if (++index == ringLength)
                    index = 0;
            }
        }
        return;
    }
    if (tables_[0].phases == 0) {
        for (int c = 0; c < channels; ++c)
            std::memset(output[c] + outputOffset, 0, size_t(frames) * sizeof(float));
        return;
    }
    const Table& table = tables_[size_t(SelectTable(ratio))];
    constexpr int kRun = kOnePassRun;
    double positions[kRun];
    double a = start;
    for (int done = 0; done < frames; done += kRun) {
        const int run = std::min(kRun, frames - done);
        if (onePass_ &&
            table.onePass(table.layout, a, step, run, ringLength, input, channels, output, outputOffset + done))
            continue;
        // Each position the previous one plus the step, as the frames have always advanced.
        for (int i = 0; i < run; ++i, a += step)
            positions[i] = a;
        ReadFound(table, input, channels, ringLength, positions, run, output, outputOffset + done);
    }
}

void Resampler::ReadFound(const Table& table, const float* const* input, int channels, int64_t ringLength,
                          const double* positions, int run, float* const* output,
                          int64_t outputOffset) const KV_REALTIME
{
    const TapLayout& layout = table.layout;
    // Taps are found for a run of frames first, then read per channel: the position
    // arithmetic of one frame no longer waits for the previous frame's products, and the
    // taps are on their way to the cache before the products need them.
    constexpr int kRun = kOnePassRun;
    int64_t firsts[kRun];
    int counts[kRun];
    const float* phases[kRun];
    const bool inside = findTaps_(layout, positions, run, ringLength, firsts, counts, phases);
    // Only a table whose longer phases outgrow the stride keeps them elsewhere.
    if (table.shortLength + 1 > table.stride) {
        // Few positions land on a long phase (in the unstretched table three phases of its
        // 1025): the counts are looked over first in one pass the compiler widens.
        int most = 0;
        for (int i = 0; i < run; ++i)
            most = std::max(most, counts[i]);
        if (most > table.stride)
            for (int i = 0; i < run; ++i)
                if (counts[i] > table.stride) {
                    phases[i] = layout.coefficients +
                                table.starts[size_t((phases[i] - layout.coefficients) / table.stride)];
                    __builtin_prefetch(phases[i]);
                }
    }
    for (int c = 0; c < channels; ++c) {
        const float* ring = input[c];
        float* to = output[c] + outputOffset;
        if (inside) {
            runKernel_(ring, firsts, counts, phases, run, to);
        } else {
            // A frame inside the ring reads through the run kernel even here: its value must
            // not depend on whether the host's block put a wrapping frame into its run.
            for (int i = 0; i < run; ++i) {
                if (firsts[i] >= 0 && firsts[i] + counts[i] <= ringLength)
                    runKernel_(ring, firsts + i, counts + i, phases + i, 1, to + i);
                else
                    to[i] = WrappedDot(counts[i], phases[i], ring, ringLength, firsts[i]);
            }
        }
    }
}

bool FindTapsScalar(const TapLayout& t, const double* positions, int run, int64_t ringLength, int64_t* firsts,
                    int* counts, const float** phases) KV_REALTIME
{
    bool inside = true;
    for (int i = 0; i < run; ++i) {
        const double a = positions[i];
        // floor, not trunc: the same for positions >= 0, and a negative one still
        // reads the taps around it. Positions stay far inside the int64 range.
        int64_t index = int64_t(a);
        index -= double(index) > a ? 1 : 0;
        const int j = int(NearbyIntNonNegative((a - double(index)) * t.phases));
        const bool early = j <= t.centreRest;
        const int d = early ? t.centreRest - j : t.phaseCount + t.centreRest - j;
        firsts[i] = index - (early ? t.centreWhole : t.centreWhole - 1);
        counts[i] = d <= t.lengthRest ? t.shortLength + 1 : t.shortLength;
        phases[i] = t.coefficients + size_t(j) * size_t(t.stride);
        __builtin_prefetch(phases[i]);
        inside = inside && firsts[i] >= 0 && firsts[i] + counts[i] <= ringLength;
    }
    return inside;
}

void ReadRunSse2(const float* ring, const int64_t* firsts, const int* counts, const float* const* phases, int run,
                 float* to) KV_REALTIME
{
    int i = 0;
    for (; i + 4 <= run; i += 4) {
        if (counts[i] == 16 && counts[i + 1] == 16 && counts[i + 2] == 16 && counts[i + 3] == 16) {
            const float* x[4] = {ring + firsts[i], ring + firsts[i + 1], ring + firsts[i + 2], ring + firsts[i + 3]};
            Dot16x4(x, phases + i, to + i);
            continue;
        }
        for (int f = i; f < i + 4; ++f)
            to[f] = Dot(counts[f], ring + firsts[f], phases[f]);
    }
    for (; i < run; ++i)
        to[i] = counts[i] == 16 ? Dot16(ring + firsts[i], phases[i]) : Dot(counts[i], ring + firsts[i], phases[i]);
}

float Resampler::DotProduct(int count, const float* x, const float* h) KV_REALTIME
{
    return Dot(count, x, h);
}

} // namespace KvTarsh
