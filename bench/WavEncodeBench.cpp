// Our WAV encoder beside libsndfile's sf_writef_float: 10 minutes of stereo float
// written as 16-bit PCM in 512-frame blocks. Throughput counts the float input.

#include "standalone/encode/wav/Encoder.h"

#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr int kChannels = 2;
constexpr int kBlock = 512;
constexpr int64_t kFrames = int64_t {600} * kRate;

// An empty TMPDIR counts as unset. The name keeps the two encoders' files apart, the process id
// those of runs side by side.
std::string TempPath(const char* name)
{
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp && *tmp ? tmp : "/tmp") + "/vesk-" + name + "-" + std::to_string(::getpid()) + ".wav";
}

// One block of 1024 interleaved values, made on the first call and handed to both encoders again
// and again. Its peak of 0.8 leaves room below full scale, so 16-bit conversion does not clip.
const std::vector<float>& Block()
{
    static const std::vector<float> block = [] {
        std::vector<float> b(kBlock * kChannels);
        for (std::size_t i = 0; i < b.size(); ++i)
            b[i] = 0.8f * static_cast<float>(std::sin(0.01 * static_cast<double>(i)));
        return b;
    }();
    return block;
}

void OurEncoder(benchmark::State& state)
{
    const std::string path = TempPath("ours");
    for (auto _ : state) {
        bool ok = false;
        Velmar::Encode::WAV::Encoder encoder({kChannels, 2, kRate, false}, String(path.c_str()), &ok);
        // 26,460,000 frames are not a multiple of 512, and the last block is written whole: 51,680
        // writes, 26,460,160 frames. PeerEncoder's loop does the same, so the two stay comparable.
        for (int64_t done = 0; done < kFrames; done += kBlock)
            encoder.Write(kBlock, Block().data());
        // Inside the timed loop, as sf_close is for the peer, so both pay for opening and
        // completing a file.
        encoder.Finish();
    }
    std::remove(path.c_str());
    // Four bytes per float: 211,680,000 bytes an iteration.
    state.SetBytesProcessed(state.iterations() * kFrames * kChannels * 4);
}
BENCHMARK(OurEncoder)->Unit(benchmark::kMillisecond);

void PeerEncoder(benchmark::State& state)
{
    const std::string path = TempPath("peer");
    for (auto _ : state) {
        SF_INFO info {};
        info.samplerate = kRate;
        info.channels = kChannels;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        // Opening for writing truncates, so an iteration starts an empty file although the path
        // stays the same.
        SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
        for (int64_t done = 0; done < kFrames; done += kBlock)
            sf_writef_float(file, Block().data(), kBlock);
        sf_close(file);
    }
    std::remove(path.c_str());
    state.SetBytesProcessed(state.iterations() * kFrames * kChannels * 4);
}
BENCHMARK(PeerEncoder)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
