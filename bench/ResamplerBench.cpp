// Our converter (stereo, fixed output of 512 frames, the defaults) beside libsoxr at
// high quality and libsamplerate's best sinc, 44100 to 48000 Hz and back. The rate
// counted is frames per second per channel of output.

#include "standalone/resampler/ResamplerEngine.h"

#include <benchmark/benchmark.h>
#include <samplerate.h>
#include <soxr.h>

#include <cmath>
#include <vector>

namespace {

constexpr unsigned kBlock = 512;
constexpr unsigned kChannels = 2;

std::vector<float> Sine(std::size_t frames)
{
    std::vector<float> x(frames * kChannels);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = 0.5f * static_cast<float>(std::sin(0.05 * static_cast<double>(i / kChannels)));
    return x;
}

void Ours(benchmark::State& state)
{
    const auto in = static_cast<unsigned>(state.range(0));
    const auto out = static_cast<unsigned>(state.range(1));
    KvResampler::ResamplerEngine* engine = nullptr;
    KvResampler::ResamplerEngine::Create(0, &engine, in, out, kChannels, KvResampler::FixedOutput, kBlock,
                                         KvResampler::GetDefaultFilterParams());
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
    state.SetItemsProcessed(state.iterations() * kBlock * kChannels);
    KvResampler::ResamplerEngine::Destroy(engine);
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
    const std::size_t inFrames = static_cast<std::size_t>(std::ceil(kBlock * in / out)) + 1;
    const std::vector<float> input = Sine(inFrames);
    std::vector<float> output(kBlock * kChannels);
    std::size_t produced = 0;
    for (auto _ : state) {
        size_t used = 0, done = 0;
        soxr_process(soxr, input.data(), inFrames, &used, output.data(), kBlock, &done);
        produced += done;
        benchmark::DoNotOptimize(output.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(produced * kChannels));
    soxr_delete(soxr);
}
BENCHMARK(PeerSoxrHq)->Args({44100, 48000})->Args({48000, 44100});

void PeerSamplerateBest(benchmark::State& state)
{
    const double ratio = static_cast<double>(state.range(1)) / static_cast<double>(state.range(0));
    int error = 0;
    SRC_STATE* src = src_new(SRC_SINC_BEST_QUALITY, kChannels, &error);
    const long inFrames = static_cast<long>(std::ceil(kBlock / ratio)) + 1;
    const std::vector<float> input = Sine(static_cast<std::size_t>(inFrames));
    std::vector<float> output(kBlock * kChannels);
    std::size_t produced = 0;
    for (auto _ : state) {
        SRC_DATA data{};
        data.data_in = input.data();
        data.input_frames = inFrames;
        data.data_out = output.data();
        data.output_frames = kBlock;
        data.src_ratio = ratio;
        src_process(src, &data);
        produced += static_cast<std::size_t>(data.output_frames_gen);
        benchmark::DoNotOptimize(output.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(produced * kChannels));
    src_delete(src);
}
BENCHMARK(PeerSamplerateBest)->Args({44100, 48000})->Args({48000, 44100});

} // namespace

BENCHMARK_MAIN();
