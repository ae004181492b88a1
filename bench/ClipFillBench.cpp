// The disk thread's fill of 200000-frame clip blocks from a cached WAV beside
// libsndfile's sf_readf_float of the same frames. One iteration: one block.

#include "standalone/disk/DiskClipReader.h"

#include "zoriduz/audio/decode/DetectFileType.h"

#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr int kChannels = 2;
constexpr sf_count_t kBlock = 200000;
// Six blocks, so the read position in both benchmarks runs 0, 200000, up to 1000000 and then
// returns to 0.
constexpr sf_count_t kFrames = kBlock * 6;

const std::string& TestFile()
{
    // Written once, on the first call, and shared by both benchmarks. They call this before their
    // timed loops, so writing the file is not measured. The process id in the name keeps
    // concurrent runs apart.
    static const std::string path = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string p = std::string(tmp && *tmp ? tmp : "/tmp") + "/vesk-clipfill-bench-" + std::to_string(::getpid()) +
                        ".wav";
        SF_INFO info {};
        info.samplerate = kRate;
        info.channels = kChannels;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE* file = sf_open(p.c_str(), SFM_WRITE, &info);
        std::vector<float> block(std::size_t {kBlock} * kChannels);
        // A ramp from -0.5 to 0.4995 that repeats every 2000 interleaved samples, so it stays
        // inside the 16-bit format's range without clipping.
        for (std::size_t i = 0; i < block.size(); ++i)
            block[i] = static_cast<float>(i % 2000) / 2000.0f - 0.5f;
        for (sf_count_t done = 0; done < kFrames; done += kBlock)
            sf_writef_float(file, block.data(), kBlock);
        sf_close(file);
        std::atexit([] { std::remove(TestFile().c_str()); });
        return p;
    }();
    return path;
}

void ClipReaderFill(benchmark::State& state)
{
    int type = 0;
    bool media = false;
    // The detected type goes into the clip's options below; when detection fails, the benchmark
    // reports an error instead of a time.
    if (!Velmar::Decode::DetectFileType(String(TestFile().c_str()), &media, &type, true, true)) {
        state.SkipWithError("no file type");
        return;
    }
    Velmar::Clip::Options options;
    options.number = 1u;
    options.path = String(TestFile().c_str());
    options.fileType = type;
    options.makeTempFile = false;
    Velmar::Clip clip(options);
    Velmar::DiskReadPosition position;
    Velmar::DiskClipReader reader(clip, position);
    Velmar::ClipBlockRing& ring = reader.GetRing();
    uint64_t play = 0;
    for (auto _ : state) {
        // Free one block and move on, so each fill reads exactly one block.
        ring.read.store(Velmar::ClipBlockRing::Next(ring.read.load()));
        position.play = play;
        reader.Fill();
        // Wraps at the end of the file: 1000000 + 200000 gives 1200000, which becomes 0.
        play = (play + kBlock) % kFrames;
    }
    // Items are frames, not samples, in both benchmarks, so their items per second compare
    // directly.
    state.SetItemsProcessed(state.iterations() * kBlock);
}

void SndfileRead(benchmark::State& state)
{
    SF_INFO info {};
    SNDFILE* file = sf_open(TestFile().c_str(), SFM_READ, &info);
    // Allocated once outside the loop; sf_readf_float counts frames, so the buffer needs 200000 *
    // 2 floats.
    std::vector<float> block(std::size_t {kBlock} * kChannels);
    sf_count_t at = 0;
    for (auto _ : state) {
        // Reading moves the file position on by itself, but after the sixth block it has to go
        // back to the start. The seek is part of the measured time.
        sf_seek(file, at, SEEK_SET);
        benchmark::DoNotOptimize(sf_readf_float(file, block.data(), kBlock));
        at = (at + kBlock) % kFrames;
    }
    sf_close(file);
    state.SetItemsProcessed(state.iterations() * kBlock);
}

} // namespace

BENCHMARK(ClipReaderFill)->Unit(benchmark::kMillisecond);
BENCHMARK(SndfileRead)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
