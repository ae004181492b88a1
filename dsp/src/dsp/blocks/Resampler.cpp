#include "dsp/blocks/Resampler.h"

#include "dsp/blocks/KaiserWindow.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>

namespace DSP {

namespace {

// Lengths that are multiples of 16 take the wide form, others the four-wide one.
float StraightDotProduct(int count, const float* a, const float* b) KV_REALTIME
{
    return count % 16 != 0 ? Resampler::DotProduct(count, a, b) : Resampler::LineDotProduct(count, a, b);
}

int FloorDiv(int a, int b)
{
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

} // namespace

Resampler::Resampler(int phaseCount) : phaseCount_(std::max(1, phaseCount)), phaseScale_(double(phaseCount_))
{
}

Resampler::~Resampler() = default;

void Resampler::Design(double zeroCrossings, double inputRate, double outputRate, bool direct)
{
    if (!(zeroCrossings > 0.0 && inputRate > 0.0 && outputRate > 0.0))
        return;
    const int P = phaseCount_;
    const double factor = std::max(1.0, inputRate / outputRate);
    const double wanted = std::round(double(P) * zeroCrossings * 2.0 * factor);
    // A kernel that cannot be indexed is refused rather than half built.
    if (!(wanted < double(INT_MAX / 2)))
        return;
    int n = int(wanted);
    if (n % 2 == 0)
        ++n;
    const int c = n / 2;

    std::vector<double> kernel(size_t(n), 0.0);
    const double u = std::numbers::pi / (double(P) * factor);
    if (direct) {
        for (int i = 0; i < n; ++i) {
            const double x = double(i - c) * u;
            kernel[size_t(i)] = i == c ? 1.0 : std::sin(x) / x;
        }
    } else {
        const double twoCos = 2.0 * std::cos(u);
        double previous = std::sin(double(-c - 1) * u);
        double current = std::sin(double(-c) * u);
        for (int i = 0; i < n / 2; ++i) {
            kernel[size_t(i)] = current / (double(i - c) * u);
            const double next = twoCos * current - previous;
            previous = current;
            current = next;
        }
        for (int i = 0; i < n / 2; ++i)
            kernel[size_t(n - 1 - i)] = kernel[size_t(i)];
        kernel[size_t(c)] = 1.0;
    }
    ApplyKaiserWindowDouble(kernel.data(), n, 12.0, KaiserNormalization::None);
    double sum = 0.0;
    for (double v : kernel)
        sum += v;
    const double scale = double(P) / sum;

    // The lines first, phase by phase, then the phases too long for them in full.
    const int shortLength = n / P;
    const int stride = (shortLength + kTapsPerLine - 1) / kTapsPerLine * kTapsPerLine;
    std::vector<float> pool(size_t(P + 1) * size_t(stride), 0.0f);
    // Only phases whose first tap is at kernel index n - shortLength x P or below are long.
    std::vector<float> tails(size_t(n - shortLength * P) + 1, 0.0f);
    std::vector<Phase> phases(size_t(P) + 1);
    std::vector<size_t> starts(size_t(P) + 1);
    std::vector<float> taps;
    for (int p = 0; p <= P; ++p) {
        const int s = c - p;
        const int offset = FloorDiv(s, P);
        const int r = s - offset * P;
        const int length = (n - r) / P + 1;
        taps.assign(static_cast<size_t>(length), 0.0f);
        for (int j = 0; j < length; ++j) {
            const long index = long(r) + long(j) * P;
            taps[size_t(j)] = index < n ? float(kernel[size_t(index)] * scale) : 0.0f;
        }
        const size_t line = size_t(p) * size_t(stride);
        std::copy(taps.begin(), taps.begin() + std::min(length, stride), pool.begin() + std::ptrdiff_t(line));
        starts[size_t(p)] = line;
        if (length > stride) {
            tails[size_t(r)] = taps[size_t(stride)];
            starts[size_t(p)] = pool.size();
            pool.insert(pool.end(), taps.begin(), taps.end());
            pool.resize((pool.size() + kTapsPerLine - 1) / kTapsPerLine * kTapsPerLine, 0.0f);
        }
        phases[size_t(p)].offset = offset;
        phases[size_t(p)].length = length;
    }
    // The pool's first line starts where the allocation meets a line boundary.
    pool_.assign(pool.size() + kTapsPerLine - 1, 0.0f);
    const uintptr_t line = kTapsPerLine * sizeof(float);
    const size_t lead = ((line - reinterpret_cast<uintptr_t>(pool_.data()) % line) % line) / sizeof(float);
    std::copy(pool.begin(), pool.end(), pool_.begin() + std::ptrdiff_t(lead));
    minOffset_ = 2147483647;
    maxLength_ = 0;
    for (int p = 0; p <= P; ++p) {
        phases[size_t(p)].taps = pool_.data() + lead + starts[size_t(p)];
        minOffset_ = std::min(minOffset_, phases[size_t(p)].offset);
        maxLength_ = std::max(maxLength_, phases[size_t(p)].length);
    }
    phases_ = std::move(phases);
    tails_ = std::move(tails);
    lines_ = pool_.data() + lead;
    stride_ = stride;
    secondLine_ = stride > kTapsPerLine ? kTapsPerLine : 0;
    centreWhole_ = FloorDiv(c, P);
    centreRest_ = c - centreWhole_ * P;
    shortLength_ = shortLength;
    lengthRest_ = n - shortLength * P;
    kernelLength_ = n;
}

float Resampler::ReadOther(const float* signal, int length, const Read& read) const KV_REALTIME
{
    if (read.length == 0 || length <= 0)
        return 0.0f;
    const long long start = read.start;
    const int lineTaps = std::min(read.length, stride_);
    if (start >= 0 && start + read.length <= length) {
        if (read.length == lineTaps)
            return StraightDotProduct(read.length, signal + start, read.taps);
        // One tap past a whole number of lines: the four-wide sum and then that tap, as
        // DotProduct takes it.
        const float sum = DotProduct(lineTaps, signal + start, read.taps);
        return sum + signal[start + lineTaps] * read.tail;
    }
    // Taken in runs that end at the ring's end, summed in tap order as one running sum.
    int i = int(((start % length) + length) % length);
    float sum = 0.0f;
    for (int k = 0; k < lineTaps;) {
        const int run = std::min(lineTaps - k, length - i);
        const float* x = signal + i;
        const float* h = read.taps + k;
        for (int m = 0; m < run; ++m)
            sum += x[m] * h[m];
        k += run;
        i += run;
        if (i == length)
            i = 0;
    }
    if (read.length > lineTaps)
        sum += signal[i] * read.tail;
    return sum;
}

int Resampler::GetMinimumDelay() const
{
    return phases_.empty() ? 0 : phases_[0].length / 2 + 2;
}

float Resampler::DotProduct(int count, const float* a, const float* b) KV_REALTIME
{
    // Lane k of the vector is partial sum k: the same additions as four scalars, four at once.
    Lanes s = {};
    int i = 0;
    for (; i + 4 <= count; i += 4)
        s += Load(a + i) * Load(b + i);
    float sum = (s[0] + s[2]) + (s[1] + s[3]);
    for (; i < count; ++i)
        sum += a[i] * b[i];
    return sum;
}

} // namespace DSP
