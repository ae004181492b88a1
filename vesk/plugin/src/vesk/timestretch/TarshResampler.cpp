#include "vesk/timestretch/TarshResampler.h"

#include "dsp/KaiserWindow.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace KvTarsh {

namespace {

typedef float Lanes __attribute__((vector_size(16)));

inline Lanes Load(const float* p)
{
    Lanes v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline float Sum(Lanes v) { return (v[0] + v[2]) + (v[1] + v[3]); }

int64_t Wrap(int64_t index, int64_t n)
{
    const int64_t r = index % n;
    return r < 0 ? r + n : r;
}

// The dot product of a phase with a window of the ring that may leave it at either
// end (or be longer than it): the window is taken in runs inside the ring.
float WrappedDot(int count, const float* h, const float* ring, int64_t n, int64_t start) KV_REALTIME
{
    if (start >= 0 && start + count <= n)
        return Resampler::DotProduct(count, ring + start, h);
    float sum = 0.0f;
    int64_t index = Wrap(start, n);
    for (int done = 0; done < count;) {
        const int run = int(std::min<int64_t>(count - done, n - index));
        sum += Resampler::DotProduct(run, ring + index, h + done);
        done += run;
        index = 0;
    }
    return sum;
}

} // namespace

Resampler::Resampler(int resolution, int maximumRatio)
    : resolution_(std::max(1, resolution)), maximumRatio_(std::max(1, maximumRatio))
{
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
    table.offsets.assign(size_t(P) + 1, 0);
    table.lengths.assign(size_t(P) + 1, 0);
    table.starts.assign(size_t(P) + 1, 0);
    table.coefficients.clear();
    for (int j = 0; j <= P; ++j) {
        const int c = L / 2 - j;
        const int d = c % P;
        table.offsets[size_t(j)] = c / P;
        const int size = (L - d) / P + 1;
        table.lengths[size_t(j)] = size;
        table.starts[size_t(j)] = table.coefficients.size();
        for (int k = 0; k < size; ++k) {
            const int index = d + k * P;
            table.coefficients.push_back(index < L ? prototype_[size_t(index)] * gain : 0.0f);
        }
        largestLookAhead_ = std::max(largestLookAhead_, size - table.offsets[size_t(j)]);
    }
}

const float* Resampler::GetPhase(int table, int phase) const
{
    const Table& t = tables_[size_t(table)];
    return t.coefficients.data() + t.starts[size_t(phase)];
}

int Resampler::SelectTable(float ratio) const KV_REALTIME
{
    if (maximumRatio_ <= 1)
        return 0;
    const double r = std::max(double(ratio), 1.0);
    const double t = (r - 1.0) / double(maximumRatio_ - 1);
    const double index = std::nearbyint(std::sqrt(t) * 5.0);
    if (!(index > 0.0))
        return 0;
    return index >= 5.0 ? 5 : int(index);
}

void Resampler::Process(const float* const* input, int channels, int64_t ringLength, double start,
                        float* const* output, int64_t outputOffset, int frames, double step, float ratio,
                        bool copy) KV_REALTIME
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
    const double P = double(table.phases);
    double a = start;
    for (int i = 0; i < frames; ++i, a += step) {
        // floor, not trunc: the same for positions >= 0, and a negative one still reads
        // the taps around it.
        const double whole = std::floor(a);
        const int phase = int(std::nearbyint((a - whole) * P));
        const int64_t first = int64_t(whole) - table.offsets[size_t(phase)];
        const int count = table.lengths[size_t(phase)];
        const float* h = table.coefficients.data() + table.starts[size_t(phase)];
        for (int c = 0; c < channels; ++c)
            output[c][outputOffset + i] = WrappedDot(count, h, input[c], ringLength, first);
    }
}

float Resampler::DotProduct(int count, const float* x, const float* h) KV_REALTIME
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

} // namespace KvTarsh
