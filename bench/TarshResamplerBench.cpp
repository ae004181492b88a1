// The pitch path's ring reader (1024 phases, maximum ratio 16, width 8) beside three
// variable-rate converters: libsoxr (variable-rate mode), libsamplerate (best sinc) and
// zita's VResampler, each reading one channel of a 1 kHz sine at 44.1 kHz by steps 1,
// 1.5, 2, 4 and 16 input frames per output frame. Prints ns per output frame per
// channel and the SNR: ours against the exact sine at every read position, the peers'
// against a sine fitted at the expected frequency (their delays differ, so a constant
// phase error does not count for them). Rounding to the nearest of 1024 phases bounds ours near
// -80 dB; the goal is ours at steps up to 2 within 1.5 x soxr's time.

#include "vesk/timestretch/TarshResampler.h"

#include "support/MedianReporter.h"

#include <benchmark/benchmark.h>
#include <samplerate.h>
#include <soxr.h>
#include <zita-resampler/vresampler.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <numbers>
#include <vector>

namespace {

constexpr double kRate = 44100.0;
constexpr double kTone = 1000.0;
constexpr double kSteps[] = {1.0, 1.5, 2.0, 4.0, 16.0};
constexpr int kOutput = 8192;
enum Engine { kOurs, kSoxr, kSamplerate, kZita };
const char* const kNames[] = {"ours", "soxr VR", "libsamplerate", "zita VResampler"};
std::map<std::pair<int, int>, double> gSnr;

const std::vector<float>& Input()
{
    static const std::vector<float> input = [] {
        std::vector<float> x(size_t(kOutput * 16 + 4096));
        for (size_t i = 0; i < x.size(); ++i)
            x[i] = 0.5f * float(std::sin(2.0 * std::numbers::pi * kTone * double(i) / kRate));
        return x;
    }();
    return input;
}

// Residual against the best sine of the expected frequency, skipping the start-up.
double FittedSnr(const std::vector<float>& y, size_t from, double step)
{
    const double w = 2.0 * std::numbers::pi * kTone * step / kRate;
    double ss = 0, sc = 0, cc = 0, ys = 0, yc = 0;
    for (size_t i = from; i < y.size(); ++i) {
        const double s = std::sin(w * double(i)), c = std::cos(w * double(i));
        ss += s * s, sc += s * c, cc += c * c, ys += y[i] * s, yc += y[i] * c;
    }
    const double det = ss * cc - sc * sc;
    const double a = (ys * cc - yc * sc) / det, b = (yc * ss - ys * sc) / det;
    double signal = 0, error = 0;
    for (size_t i = from; i < y.size(); ++i) {
        const double fit = a * std::sin(w * double(i)) + b * std::cos(w * double(i));
        signal += fit * fit;
        error += (y[i] - fit) * (y[i] - fit);
    }
    return 10.0 * std::log10(error / signal);
}

void Ours(benchmark::State& state)
{
    const double step = kSteps[state.range(0)];
    static KvTarsh::Resampler* resampler = [] {
        auto* r = new KvTarsh::Resampler(1024, 16);
        r->SetKernelWidth(8.0f);
        return r;
    }();
    const auto& x = Input();
    std::vector<float> y(kOutput);
    const float* in[1] = {x.data()};
    float* out[1] = {y.data()};
    for (auto _ : state) {
        // Offset by a fraction so that the copy path is not what is measured.
        resampler->Process(in, 1, int64_t(x.size()), 64.37, out, 0, kOutput, step, float(step), false);
        benchmark::DoNotOptimize(y.data());
    }
    // Ours against the exact sine at each read position: the phase rounding counts.
    double error = 0.0, signal = 0.0;
    for (int i = 0; i < kOutput; ++i) {
        const double exact = 0.5 * std::sin(2.0 * std::numbers::pi * kTone * (64.37 + i * step) / kRate);
        error += (y[size_t(i)] - exact) * (y[size_t(i)] - exact);
        signal += exact * exact;
    }
    gSnr[{kOurs, int(state.range(0))}] = 10.0 * std::log10(error / signal);
    state.SetItemsProcessed(state.iterations() * kOutput);
}

void Peer(benchmark::State& state)
{
    const int engine = int(state.range(0));
    const double step = kSteps[state.range(1)];
    const auto& x = Input();
    std::vector<float> y(kOutput);
    const size_t inputFrames = size_t(double(kOutput) * step) + 1024;
    for (auto _ : state) {
        state.PauseTiming();
        soxr_t soxr = nullptr;
        SRC_STATE* src = nullptr;
        VResampler zita;
        int error = 0;
        if (engine == kSoxr) {
            soxr_quality_spec_t q = soxr_quality_spec(SOXR_HQ, SOXR_VR);
            soxr = soxr_create(16.0, 1.0, 1, nullptr, nullptr, &q, nullptr);
            soxr_set_io_ratio(soxr, step, 0);
        } else if (engine == kSamplerate) {
            src = src_new(SRC_SINC_BEST_QUALITY, 1, &error);
        } else {
            zita.setup(1.0 / step, 1, 32);
        }
        state.ResumeTiming();
        if (engine == kSoxr) {
            size_t done = 0, read = 0;
            while (done < size_t(kOutput) && read < inputFrames) {
                size_t used = 0, made = 0;
                const size_t offer = std::min<size_t>(1024, inputFrames - read);
                soxr_process(soxr, x.data() + read, offer, &used, y.data() + done, size_t(kOutput) - done, &made);
                read += used;
                done += made;
            }
        } else if (engine == kSamplerate) {
            SRC_DATA data {};
            data.data_in = x.data();
            data.input_frames = long(inputFrames);
            data.data_out = y.data();
            data.output_frames = kOutput;
            data.src_ratio = 1.0 / step;
            src_process(src, &data);
        } else {
            zita.inp_count = unsigned(inputFrames);
            zita.inp_data = const_cast<float*>(x.data());
            zita.out_count = kOutput;
            zita.out_data = y.data();
            zita.process();
        }
        benchmark::DoNotOptimize(y.data());
        state.PauseTiming();
        if (soxr)
            soxr_delete(soxr);
        if (src)
            src_delete(src);
        state.ResumeTiming();
    }
    gSnr[{engine, int(state.range(1))}] = FittedSnr(y, 512, step);
    state.SetItemsProcessed(state.iterations() * kOutput);
}

BENCHMARK(Ours)->DenseRange(0, 4)->Repetitions(3)->ReportAggregatesOnly(false);
BENCHMARK(Peer)->ArgsProduct({{kSoxr, kSamplerate, kZita}, {0, 1, 2, 3, 4}})->Repetitions(3);

void PrintSummary(const Bench::MedianReporter& medians)
{
    std::printf("\n%-6s %-16s %14s %9s\n", "step", "engine", "ns/frame/ch", "SNR dB");
    for (int s = 0; s < 5; ++s) {
        double ours = 0.0, soxr = 0.0;
        for (int e = 0; e < 4; ++e) {
            const std::string args = e == kOurs ? std::to_string(s) : std::to_string(e) + "/" + std::to_string(s);
            const double ns = medians.Median(e == kOurs ? "Ours" : "Peer", args) / kOutput;
            if (e == kOurs)
                ours = ns;
            else if (e == kSoxr)
                soxr = ns;
            std::printf("%-6.1f %-16s %14.2f %9.1f\n", kSteps[s], kNames[e], ns, gSnr[{e, s}]);
        }
        if (kSteps[s] <= 2.0)
            std::printf("step %.1f: ours %.2f x soxr's time [%s]\n", kSteps[s], ours / soxr,
                        ours <= 1.5 * soxr ? "met" : "NOT met");
    }
}

} // namespace

int main(int argc, char** argv)
{
    return Bench::RunWithSummary(argc, argv, [](const Bench::MedianReporter& m) { PrintSummary(m); });
}
