// Our converter (stereo, fixed output of 512 frames, the defaults) beside libsoxr at
// high quality and libsamplerate's best sinc, 44100 to 48000 Hz and back. The rate
// counted is frames per second per channel of output. Each also reports the SNR of
// one second of a 1, 10 and 20 kHz sine against the best-fitting sine (snr_1k ...).

#include "standalone/resampler/ResamplerEngine.h"

#include <benchmark/benchmark.h>
#include <samplerate.h>
#include <soxr.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

namespace {

// Frames per channel in one call; a stereo block is therefore 1024 samples.
constexpr unsigned kBlock = 512;
constexpr unsigned kChannels = 2;

std::vector<float> Sine(std::size_t frames)
{
    std::vector<float> x(frames * kChannels);
    // Samples are interleaved, and the integer division gives both channels of a frame the same
    // value: samples 6 and 7 both belong to frame 3.
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = 0.5f * static_cast<float>(std::sin(0.05 * static_cast<double>(i / kChannels)));
    return x;
}

// SNR in dB of y (at rate) against the best fit of a sine of hz plus an offset, over
// the middle half: the converter's delay and gain are taken out, what is left is error.
double SnrDb(const std::vector<float>& y, double hz, double rate)
{
    // For 48,000 samples this keeps 12,000 to 35,999, away from the converter's start and end.
    const std::size_t first = y.size() / 4, last = y.size() * 3 / 4;
    const double w = 2.0 * std::numbers::pi * hz / rate;
    // Sums for the least-squares fit of a sin + b cos + k: products of the three basis functions
    // with each other, then of each with the signal. A sine and a cosine together match any phase,
    // which is how the delay drops out.
    double ss = 0, sc = 0, s1 = 0, cc = 0, c1 = 0, n = 0, ys = 0, yc = 0, y1 = 0;
    for (std::size_t j = first; j < last; ++j) {
        const double s = std::sin(w * double(j)), c = std::cos(w * double(j)), v = y[j];
        ss += s * s, sc += s * c, s1 += s, cc += c * c, c1 += c, n += 1, ys += v * s, yc += v * c, y1 += v;
    }
    // Determinant of a 3 x 3 matrix given row by row, expanded along the first row.
    const auto det = [](double a, double b, double c, double d, double e, double f, double g, double h, double i) {
        return a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    };
    const double d = det(ss, sc, s1, sc, cc, c1, s1, c1, n);
    // Cramer's rule: each unknown is the determinant with its own column replaced by the signal
    // sums, over d. The tone must lie strictly between 0 and half the rate; at either end the sine
    // column is zero and so is d.
    const double a = det(ys, sc, s1, yc, cc, c1, y1, c1, n) / d;
    const double b = det(ss, ys, s1, sc, yc, c1, s1, y1, n) / d;
    const double k = det(ss, sc, ys, sc, cc, yc, s1, c1, y1) / d;
    double signal = 0, error = 0;
    for (std::size_t j = first; j < last; ++j) {
        const double fit = a * std::sin(w * double(j)) + b * std::cos(w * double(j)) + k;
        signal += fit * fit;
        error += (y[j] - fit) * (y[j] - fit);
    }
    // An exact fit would divide by zero, so it reports a fixed 400 dB. Otherwise, an error of
    // 1e-10 of the signal gives 100 dB.
    return error > 0 ? 10.0 * std::log10(signal / error) : 400.0;
}

// Converts one second of mono input at in to out with convert(input) and sets the SNR counters.
void CountSnr(benchmark::State& state, double in, double out,
              const std::function<std::vector<float>(const std::vector<float>&)>& convert)
{
    const char* names[] = {"snr_1k", "snr_10k", "snr_20k"};
    const double tones[] = {1000.0, 10000.0, 20000.0};
    for (int t = 0; t < 3; ++t) {
        // As many samples as the input rate, which is one second.
        std::vector<float> x(static_cast<std::size_t>(in));
        for (std::size_t i = 0; i < x.size(); ++i)
            x[i] = static_cast<float>(0.5 * std::sin(2.0 * std::numbers::pi * tones[t] / in * double(i)));
        // Conversion keeps the pitch in hertz but changes the samples per second, so the fit uses
        // the output rate.
        state.counters[names[t]] = SnrDb(convert(x), tones[t], out);
    }
}

void Ours(benchmark::State& state)
{
    const auto in = static_cast<unsigned>(state.range(0));
    const auto out = static_cast<unsigned>(state.range(1));
    KvResampler::ResamplerEngine* engine = nullptr;
    KvResampler::ResamplerEngine::Create(0, &engine, in, out, kChannels, KvResampler::FixedOutput, kBlock,
                                         KvResampler::GetDefaultFilterParams());
    // With the output fixed at 512 frames, the input taken can differ from call to call, so the
    // buffers are sized for the largest call.
    const std::size_t most = engine->GetMaxFramesPerCall();
    std::vector<float> inL(most, 0.25f), inR(most, -0.25f), outL(kBlock), outR(kBlock);
    for (std::size_t i = 0; i < most; ++i)
        inL[i] = inR[i] = 0.5f * static_cast<float>(std::sin(0.05 * static_cast<double>(i)));
    const float* inputs[kChannels] = {inL.data(), inR.data()};
    float* outputs[kChannels] = {outL.data(), outR.data()};
    for (auto _ : state) {
        engine->Process(inputs, outputs);
        benchmark::DoNotOptimize(outL.data());
    }
    // Items are frames times channels, 1024 per call; the peers count the same way.
    state.SetItemsProcessed(state.iterations() * kBlock * kChannels);
    KvResampler::ResamplerEngine::Destroy(engine);
    // The quality check runs after the timed loop and on a new mono engine, so it adds nothing to
    // the time and starts without history.
    CountSnr(state, in, out, [&](const std::vector<float>& x) {
        KvResampler::ResamplerEngine* mono = nullptr;
        KvResampler::ResamplerEngine::Create(0, &mono, in, out, 1, KvResampler::FixedOutput, kBlock,
                                             KvResampler::GetDefaultFilterParams());
        std::vector<float> y, block(kBlock);
        for (std::size_t read = 0;;) {
            // The engine says before each call how many frames it will take next, on average about
            // 470.4 for 44100 to 48000. When fewer are left, the loop stops and the rest goes
            // unconverted.
            const unsigned n = mono->GetFramesForCall(0);
            if (read + n > x.size())
                break;
            const float* source[1] = {x.data() + read};
            float* destination[1] = {block.data()};
            mono->Process(source, destination);
            y.insert(y.end(), block.begin(), block.end());
            read += n;
        }
        KvResampler::ResamplerEngine::Destroy(mono);
        return y;
    });
}
BENCHMARK(Ours)->Args({44100, 48000})->Args({48000, 44100});

void PeerSoxrHq(benchmark::State& state)
{
    const double in = static_cast<double>(state.range(0));
    const double out = static_cast<double>(state.range(1));
    soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    soxr_error_t error = nullptr;
    soxr_t soxr = soxr_create(in, out, kChannels, &error, &io, &quality, nullptr);
    // Enough input for one block, rounded up with a frame to spare: 512 * 44100 / 48000 = 470.4
    // gives 472, and the other way 557.3 gives 559.
    const std::size_t inFrames = static_cast<std::size_t>(std::ceil(kBlock * in / out)) + 1;
    const std::vector<float> input = Sine(inFrames);
    std::vector<float> output(kBlock * kChannels);
    std::size_t produced = 0;
    for (auto _ : state) {
        size_t used = 0, done = 0;
        soxr_process(soxr, input.data(), inFrames, &used, output.data(), kBlock, &done);
        // A call may deliver fewer than 512 frames, above all while the filter fills, so the rate
        // counts what came out. The same input is offered each time, whatever was consumed.
        produced += done;
        benchmark::DoNotOptimize(output.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(produced * kChannels));
    soxr_delete(soxr);
    CountSnr(state, in, out, [&](const std::vector<float>& x) {
        soxr_error_t failed = nullptr;
        // Without an I/O specification soxr takes interleaved 32-bit floats, which for one channel
        // is a plain array.
        soxr_t mono = soxr_create(in, out, 1, &failed, nullptr, &quality, nullptr);
        // Room for the expected length and 64 frames more; the vector is then cut to the frames
        // delivered, so no unwritten zeros reach the fit.
        std::vector<float> y(static_cast<std::size_t>(double(x.size()) * out / in) + 64);
        size_t used = 0, done = 0;
        soxr_process(mono, x.data(), x.size(), &used, y.data(), y.size(), &done);
        y.resize(done);
        soxr_delete(mono);
        return y;
    });
}
BENCHMARK(PeerSoxrHq)->Args({44100, 48000})->Args({48000, 44100});

void PeerSamplerateBest(benchmark::State& state)
{
    // libsamplerate's ratio is output over input, so the input needed is the block divided by it:
    // 512 / 1.0884 rounds up to 471, and one more makes 472.
    const double ratio = static_cast<double>(state.range(1)) / static_cast<double>(state.range(0));
    int error = 0;
    SRC_STATE* src = src_new(SRC_SINC_BEST_QUALITY, kChannels, &error);
    const long inFrames = static_cast<long>(std::ceil(kBlock / ratio)) + 1;
    const std::vector<float> input = Sine(static_cast<std::size_t>(inFrames));
    std::vector<float> output(kBlock * kChannels);
    std::size_t produced = 0;
    for (auto _ : state) {
        // Zeroing the structure leaves end_of_input at 0, so each call continues one stream whose
        // history is kept in src.
        SRC_DATA data {};
        data.data_in = input.data();
        data.input_frames = inFrames;
        data.data_out = output.data();
        data.output_frames = kBlock;
        data.src_ratio = ratio;
        src_process(src, &data);
        // Counts the frames really generated, since a call can give fewer than the block asked
        // for.
        produced += static_cast<std::size_t>(data.output_frames_gen);
        benchmark::DoNotOptimize(output.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(produced * kChannels));
    src_delete(src);
}
BENCHMARK(PeerSamplerateBest)->Args({44100, 48000})->Args({48000, 44100});

} // namespace

BENCHMARK_MAIN();
