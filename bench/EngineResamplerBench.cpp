// The engine's resamplers beside libsoxr (HQ) and libsamplerate (SINC_BEST, SINC_MEDIUM,
// SINC_FASTEST) on one channel: DSP::Resampler at 44.1 to 48 kHz as its users build it
// (256 phases, direct design: the clip reader; 8192 phases: the chorus), DSP::ResampleInt
// x2 and x4 (32 taps, beta 9: the sample playback), and a bench-only variant of the
// Resampler that interpolates linearly between neighbouring phases. Prints ns per
// output sample and channel, the SNR against the analytic sine at 1, 10 and 20 kHz, and
// the time over soxr HQ's at the same ratio. The rate-conversion goal is at most 1.5 x
// soxr HQ's time at 120 dB or more; rounding the phase alone bounds a tone's SNR near
// 20 log10(2 sqrt(3) P / w), so the nearest-phase kernels cannot reach it.

#include "dsp/blocks/ResampleInt.h"
#include "dsp/blocks/Resampler.h"

#include "support/MedianReporter.h"

#include <benchmark/benchmark.h>
#include <samplerate.h>
#include <soxr.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr double kInRate = 44100.0;

// One streaming converter of one channel at a fixed ratio.
class Converter {
public:
    virtual ~Converter() = default;
    // Converts n input samples, replacing out.
    virtual void Run(const float* in, size_t n, std::vector<float>& out) = 0;
};

// Reads the block at every output position; the block is taken as a ring, as the
// chorus and the clip reader take theirs.
class PhaseConverter : public Converter {
public:
    PhaseConverter(int phases, bool direct, bool lerp, double outRate)
        : resampler_(phases), lerp_(lerp), step_(kInRate / outRate)
    {
        if (direct)
            resampler_.Design(8.0, kInRate, outRate, true);
        else
            resampler_.Design(8.0, 1.0, 1.0, false);
    }
    void Run(const float* in, size_t n, std::vector<float>& out) override
    {
        out.resize(size_t(double(n) / step_));
        for (size_t j = 0; j < out.size(); ++j)
            out[j] = lerp_ ? Lerp(in, int(n), double(j) * step_)
                           : resampler_.Interpolate(in, int(n), double(j) * step_);
    }

private:
    // Both neighbouring phases, weighted by where the position falls between them.
    float Lerp(const float* in, int n, double x) const
    {
        const int p = resampler_.GetPhaseCount();
        const double whole = std::floor(x);
        const double f = (x - whole) * p;
        const int k = std::min(int(f), p - 1);
        const double a = f - k;
        const auto& e0 = resampler_.GetPhase(k);
        const auto& e1 = resampler_.GetPhase(k + 1);
        const long s0 = long(whole) - e0.offset, s1 = long(whole) - e1.offset;
        if (s0 < 0 || s1 < 0 || s0 + e0.length > n || s1 + e1.length > n)
            return resampler_.Interpolate(in, n, x);
        const float y0 = DSP::Resampler::DotProduct(e0.length, in + s0, e0.taps);
        const float y1 = DSP::Resampler::DotProduct(e1.length, in + s1, e1.taps);
        return float((1.0 - a) * y0 + a * y1);
    }

    DSP::Resampler resampler_;
    bool lerp_;
    double step_;
};

class IntegerConverter : public Converter {
public:
    IntegerConverter(int up, size_t maxBlock) : up_(up)
    {
        resampler_.SetRatio(up, 1, 32, 9.0f);
        resampler_.SetChannels(1, int(maxBlock), 0);
    }
    void Run(const float* in, size_t n, std::vector<float>& out) override
    {
        out.resize(n * size_t(up_));
        float* source[1] = {const_cast<float*>(in)};
        float* destination[1] = {out.data()};
        resampler_.Process(source, int(n), destination);
    }

private:
    DSP::ResampleInt resampler_;
    int up_;
};

class SoxrConverter : public Converter {
public:
    explicit SoxrConverter(double outRate) : ratio_(outRate / kInRate)
    {
        const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
        soxr_error_t error = nullptr;
        soxr_ = soxr_create(kInRate, outRate, 1, &error, nullptr, &quality, nullptr);
    }
    ~SoxrConverter() override { soxr_delete(soxr_); }
    void Run(const float* in, size_t n, std::vector<float>& out) override
    {
        out.resize(size_t(double(n) * ratio_) + 64);
        size_t done = 0, written = 0;
        soxr_process(soxr_, in, n, &done, out.data(), out.size(), &written);
        out.resize(written);
    }

private:
    double ratio_;
    soxr_t soxr_ = nullptr;
};

class SrcConverter : public Converter {
public:
    SrcConverter(int type, double outRate) : ratio_(outRate / kInRate)
    {
        int error = 0;
        src_ = src_new(type, 1, &error);
    }
    ~SrcConverter() override { src_delete(src_); }
    void Run(const float* in, size_t n, std::vector<float>& out) override
    {
        out.resize(size_t(double(n) * ratio_) + 64);
        SRC_DATA data {};
        data.data_in = in;
        data.data_out = out.data();
        data.input_frames = long(n);
        data.output_frames = long(out.size());
        data.src_ratio = ratio_;
        src_process(src_, &data);
        out.resize(size_t(data.output_frames_gen));
    }

private:
    double ratio_;
    SRC_STATE* src_ = nullptr;
};

using Factory = std::unique_ptr<Converter> (*)(double outRate, size_t maxBlock);

template <int Phases, bool Direct, bool Lerp> std::unique_ptr<Converter> MakePhase(double outRate, size_t)
{
    return std::make_unique<PhaseConverter>(Phases, Direct, Lerp, outRate);
}

template <int Up> std::unique_ptr<Converter> MakeInteger(double, size_t maxBlock)
{
    return std::make_unique<IntegerConverter>(Up, maxBlock);
}

std::unique_ptr<Converter> MakeSoxr(double outRate, size_t)
{
    return std::make_unique<SoxrConverter>(outRate);
}

template <int Type> std::unique_ptr<Converter> MakeSrc(double outRate, size_t)
{
    return std::make_unique<SrcConverter>(Type, outRate);
}

struct Kind {
    const char* name;
    double outRate;
    Factory make;
};

const Kind kKinds[] = {
    {"Resampler P256 direct", 48000.0, MakePhase<256, true, false>},
    {"Resampler P8192", 48000.0, MakePhase<8192, false, false>},
    {"P256 direct, phases interpolated", 48000.0, MakePhase<256, true, true>},
    {"P8192, phases interpolated", 48000.0, MakePhase<8192, false, true>},
    {"soxr HQ", 48000.0, MakeSoxr},
    {"SINC_BEST", 48000.0, MakeSrc<SRC_SINC_BEST_QUALITY>},
    {"SINC_MEDIUM", 48000.0, MakeSrc<SRC_SINC_MEDIUM_QUALITY>},
    {"SINC_FASTEST", 48000.0, MakeSrc<SRC_SINC_FASTEST>},
    {"ResampleInt x2", 88200.0, MakeInteger<2>},
    {"soxr HQ", 88200.0, MakeSoxr},
    {"SINC_BEST", 88200.0, MakeSrc<SRC_SINC_BEST_QUALITY>},
    {"SINC_FASTEST", 88200.0, MakeSrc<SRC_SINC_FASTEST>},
    {"ResampleInt x4", 176400.0, MakeInteger<4>},
    {"soxr HQ", 176400.0, MakeSoxr},
    {"SINC_BEST", 176400.0, MakeSrc<SRC_SINC_BEST_QUALITY>},
    {"SINC_FASTEST", 176400.0, MakeSrc<SRC_SINC_FASTEST>},
};

std::vector<float> Sine(double hz, size_t n, double amplitude)
{
    std::vector<float> x(n);
    for (size_t i = 0; i < n; ++i)
        x[i] = float(amplitude * std::sin(2.0 * std::numbers::pi * hz / kInRate * double(i)));
    return x;
}

// SNR of y against the best-fitting sine of hz (and offset) at rate over the middle
// half: every converter's own delay and gain are taken out, what is left is error.
double SnrDb(const std::vector<float>& y, double hz, double rate)
{
    const size_t first = y.size() / 4, last = y.size() * 3 / 4;
    double ss = 0, sc = 0, s1 = 0, cc = 0, c1 = 0, n = 0, ys = 0, yc = 0, y1 = 0;
    const double w = 2.0 * std::numbers::pi * hz / rate;
    for (size_t j = first; j < last; ++j) {
        const double s = std::sin(w * double(j)), c = std::cos(w * double(j)), v = y[j];
        ss += s * s, sc += s * c, s1 += s, cc += c * c, c1 += c, n += 1, ys += v * s, yc += v * c, y1 += v;
    }
    // Solve the 3 x 3 normal equations by Cramer's rule.
    auto det = [](double a, double b, double c, double d, double e, double f, double g, double h, double i) {
        return a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    };
    const double d = det(ss, sc, s1, sc, cc, c1, s1, c1, n);
    const double a = det(ys, sc, s1, yc, cc, c1, y1, c1, n) / d;
    const double b = det(ss, ys, s1, sc, yc, c1, s1, y1, n) / d;
    const double k = det(ss, sc, ys, sc, cc, yc, s1, c1, y1) / d;
    double signal = 0, error = 0;
    for (size_t j = first; j < last; ++j) {
        const double fit = a * std::sin(w * double(j)) + b * std::cos(w * double(j)) + k;
        signal += fit * fit;
        error += (y[j] - fit) * (y[j] - fit);
    }
    return error > 0 ? 10.0 * std::log10(signal / error) : 400.0;
}

constexpr size_t kBlock = 4410; // 0.1 s per call

void Convert(benchmark::State& state, const Kind* kind)
{
    auto converter = kind->make(kind->outRate, kBlock);
    const std::vector<float> x = Sine(997.0, kBlock, 0.5);
    std::vector<float> y;
    size_t produced = 0;
    for (auto _ : state) {
        converter->Run(x.data(), x.size(), y);
        produced += y.size();
        benchmark::DoNotOptimize(y.data());
        benchmark::ClobberMemory();
    }
    state.counters["ns_per_output"] = benchmark::Counter(double(produced),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

std::string Key(const Kind& kind)
{
    return std::string(kind.name) + " @" + std::to_string(int(kind.outRate));
}

void PrintSummary(const Bench::MedianReporter& r)
{
    std::printf("\nResamplers, one channel from 44.1 kHz, median CPU ns per output sample\n");
    std::printf("%-34s %8s %10s %10s %10s %10s %10s\n", "converter", "to Hz", "ns/sample", "vs soxr", "SNR 1k",
                "SNR 10k", "SNR 20k");
    for (const Kind& kind : kKinds) {
        const double total = r.Median(Key(kind), "");
        if (total == 0)
            continue; // filtered out
        double soxr = 0;
        for (const Kind& other : kKinds)
            if (std::string(other.name) == "soxr HQ" && other.outRate == kind.outRate)
                soxr = r.Median(Key(other), "");
        // The medians are per 0.1 s call; per output sample:
        const double outputs = double(kBlock) * kind.outRate / kInRate;
        const double perSample = total / outputs;
        double snr[3];
        const double tones[3] = {1000.0, 10000.0, 20000.0};
        for (int t = 0; t < 3; ++t) {
            auto converter = kind.make(kind.outRate, size_t(kInRate));
            std::vector<float> y;
            const std::vector<float> x = Sine(tones[t], size_t(kInRate), 0.5);
            converter->Run(x.data(), x.size(), y);
            snr[t] = SnrDb(y, tones[t], kind.outRate);
        }
        std::printf("%-34s %8d %10.2f %10.2f %10.1f %10.1f %10.1f\n", kind.name, int(kind.outRate), perSample,
                    soxr > 0 ? total / soxr : 0.0, snr[0], snr[1], snr[2]);
    }
    std::printf("goal for rate conversion: at most 1.5 x soxr HQ's time at 120 dB or more\n");
}

} // namespace

int main(int argc, char** argv)
{
    for (const Kind& kind : kKinds)
        benchmark::RegisterBenchmark(Key(kind).c_str(), Convert, &kind)
            ->Repetitions(5)
            ->ReportAggregatesOnly(true)
            ->MinTime(0.1)
            ->Unit(benchmark::kNanosecond);
    return Bench::RunWithSummary(argc, argv, PrintSummary);
}
