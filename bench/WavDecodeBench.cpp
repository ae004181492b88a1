// Our WAV decoder beside libsndfile's sf_readf_float, decoding the same 60 s of
// stereo 24-bit audio to float in blocks. Throughput counts the file's sample bytes.

#include "zoriduz/audio/decode/wav/Decoder.h"

#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr int kChannels = 2;
constexpr sf_count_t kFrames = sf_count_t {60} * kRate;
// Three bytes per 24-bit sample: 2,646,000 frames of 2 channels come to 15,876,000 bytes a pass,
// whatever the block size.
constexpr int64_t kSampleBytes = kFrames * kChannels * 3;

// The test file, written once per run by the peer itself.
const std::string& TestFile()
{
    // Runs on the first call, and both benchmarks make theirs before the timed loop, so writing
    // the file is not timed. The process id keeps runs side by side from sharing a file.
    static const std::string path = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string p = std::string(tmp && *tmp ? tmp : "/tmp") + "/vesk-wav-bench-" + std::to_string(::getpid()) +
                        ".wav";
        SF_INFO info {};
        info.samplerate = kRate;
        info.channels = kChannels;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_24;
        SNDFILE* file = sf_open(p.c_str(), SFM_WRITE, &info);
        // The fixed seed repeats the same noise from run to run, and a range of ±0.9 stays below
        // full scale, so nothing clips on the way to 24 bits.
        std::mt19937 random(1);
        std::uniform_real_distribution<float> noise(-0.9f, 0.9f);
        std::vector<float> block(std::size_t {65536} * kChannels);
        for (sf_count_t done = 0; done < kFrames; done += 65536) {
            for (float& s : block)
                s = noise(random);
            // The last block is cut short: 40 full blocks make 2,621,440 frames, which leaves
            // 24,560.
            sf_writef_float(file, block.data(), std::min<sf_count_t>(65536, kFrames - done));
        }
        sf_close(file);
        std::atexit([] { std::remove(TestFile().c_str()); });
        return p;
    }();
    return path;
}

void OurDecoder(benchmark::State& state)
{
    const auto block = static_cast<uint32_t>(state.range(0));
    Velmar::Decode::Result result;
    Velmar::Decode::WAV::Decoder decoder(String(TestFile().c_str()), &result, {});
    if (!result.IsOk()) {
        state.SkipWithError(result.message.CStr());
        return;
    }
    std::vector<float> out(std::size_t {block} * kChannels);
    for (auto _ : state) {
        // A read names its start frame, so a new pass needs no rewind. With blocks of 4096 the
        // last one starts at 2,641,920 and asks for 4,080 frames.
        for (uint64_t frame = 0; frame < decoder.GetFrameCount(); frame += block) {
            const auto n = static_cast<uint32_t>(std::min<uint64_t>(block, decoder.GetFrameCount() - frame));
            decoder.ReadFloat(frame, n, out.data(), nullptr);
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetBytesProcessed(state.iterations() * kSampleBytes);
}
BENCHMARK(OurDecoder)->Arg(4096)->Arg(65536)->Unit(benchmark::kMillisecond);

void PeerDecoder(benchmark::State& state)
{
    const auto block = static_cast<sf_count_t>(state.range(0));
    SF_INFO info {};
    SNDFILE* file = sf_open(TestFile().c_str(), SFM_READ, &info);
    std::vector<float> out(static_cast<std::size_t>(block) * kChannels);
    for (auto _ : state) {
        // libsndfile keeps a read position. Without this rewind, passes after the first would
        // start at the end of the file and decode nothing.
        sf_seek(file, 0, SEEK_SET);
        // The count returned is in frames: the last block comes back short, and the call after it
        // returns 0 and ends the pass.
        while (sf_readf_float(file, out.data(), block) > 0)
            benchmark::DoNotOptimize(out.data());
    }
    sf_close(file);
    state.SetBytesProcessed(state.iterations() * kSampleBytes);
}
BENCHMARK(PeerDecoder)->Arg(4096)->Arg(65536)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
