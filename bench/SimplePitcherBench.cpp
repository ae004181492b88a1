// The pitch shifter beside the peer stretcher's real-time mode (R2 and the finer R3)
// and SoundTouch, shifting a stereo tone-and-click signal at 44.1 kHz by 0.5, 2 and 4
// in 32-frame calls. Prints CPU per output sample per channel, the worst call's thread
// CPU time (the first call apart: ours primes there), the latencies, and ours as a
// share of R3's CPU. Goals: at most 0.25 x R3's CPU, no call above 0.726 ms.

#include "vesk/timestretch/SimplePitcher.h"

#include "support/MedianReporter.h"

#include <benchmark/benchmark.h>
#include <rubberband/RubberBandStretcher.h>
#include <soundtouch/SoundTouch.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>
#include <numbers>
#include <vector>

namespace {

// Four engines play one shared signal, and the figures are gathered in a map that the summary
// reads at the end. Ours and Peer build a new engine in each pass, pull 3000 blocks of 32 frames
// from it between ThreadMs readings and hand the totals to Record. Record folds the repetitions
// into gFigures, from which PrintSummary prints the table and the verdicts. Engine values and
// pitch indices serve at once as benchmark arguments, map keys and table subscripts, so their
// orders must agree.
constexpr double kRate = 44100.0;
constexpr int kBlock = 32;
constexpr int kCalls = 3000;
// The playing time of one block: 1000 x 32 / 44100 = 0.7256 ms. A longer call could not keep up
// with live output.
constexpr double kDeadlineMs = 1000.0 * kBlock / kRate;
constexpr double kPitches[] = {0.5, 2.0, 4.0};
enum Engine { kOurs, kR2, kR3, kSoundTouch };
const char* const kNames[] = {"ours", "R2", "R3", "SoundTouch"};

struct Figures {
    double nsPerSample = 1e300;
    double worstMs = 0.0;
    long latency = 0;
};
std::map<std::pair<int, int>, Figures> gFigures;

// CPU time of the calling thread alone: waiting and preemption do not count, nor does work handed
// to another thread.
double ThreadMs()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

const std::vector<std::vector<float>>& Signal()
{
    static const std::vector<std::vector<float>> s = [] {
        // Two input frames per output frame plus four seconds: 192000 + 176400 = 368400 samples.
        // The loops below advance their read position without looking at this size, so it has to
        // cover all that an engine consumes, start-up included.
        const size_t n = size_t(kCalls * kBlock * 2 + 4 * kRate);
        std::vector<std::vector<float>> x(2, std::vector<float>(n));
        for (size_t i = 0; i < n; ++i) {
            const double t = double(i) / kRate;
            // The two sines reach at most 0.3 together, so the 0.7 click every 11025 samples (a
            // quarter of a second) keeps the sum within 1.0.
            const float v = float(0.2 * std::sin(2 * std::numbers::pi * 220 * t) +
                                  0.1 * std::sin(2 * std::numbers::pi * 1375 * t)) +
                            (i % 11025 == 0 ? 0.7f : 0.0f);
            x[0][i] = v;
            x[1][i] = 0.8f * v;
        }
        return x;
    }();
    return s;
}

// Keeps the lowest mean and the highest worst call over the repetitions; the latency is the last
// one given. The mean divides by 3000 x 32 x 2 = 192000 samples, so a total of 96 ms gives 500 ns.
void Record(int engine, int pitch, double totalMs, double worstMs, long latency)
{
    Figures& f = gFigures[{engine, pitch}];
    f.nsPerSample = std::min(f.nsPerSample, totalMs * 1e6 / (double(kCalls) * kBlock * 2));
    f.worstMs = std::max(f.worstMs, worstMs);
    f.latency = latency;
}

void Ours(benchmark::State& state)
{
    const int p = int(state.range(0));
    const auto& x = Signal();
    std::vector<float> l(kBlock), r(kBlock);
    float* out[2] = {l.data(), r.data()};
    for (auto _ : state) {
        DSP::SimplePitcher pitcher;
        pitcher.Configure(2, float(kRate), true, kBlock, 1.0f, 1.0f, 0.25f, 4.0f, 0);
        pitcher.SetRatio(float(kPitches[p]));
        size_t read = 0;
        double total = 0.0, worst = 0.0;
        for (int call = 0; call < kCalls; ++call) {
            const double t0 = ThreadMs();
            // Asked anew before each call, since the need can change between calls; the asking is
            // part of the timed cost.
            const uint32_t need = pitcher.GetRequiredInput(kBlock);
            const float* in[2] = {x[0].data() + read, x[1].data() + read};
            pitcher.Process(in, out, kBlock, need, need, 0, 0, false);
            read += need;
            const double ms = ThreadMs() - t0;
            total += ms;
            if (call > 0)
                worst = std::max(worst, ms);
        }
        benchmark::DoNotOptimize(l.data());
        Record(kOurs, p, total, worst,
               pitcher.GetStretcher().GetDelay() + pitcher.GetResampler().GetLargestLookAhead());
    }
}

void Peer(benchmark::State& state)
{
    const int engine = int(state.range(0));
    const int p = int(state.range(1));
    const auto& x = Signal();
    std::vector<float> l(kBlock), r(kBlock);
    float* out[2] = {l.data(), r.data()};
    std::vector<float> interleaved(size_t(kBlock) * 2 * 64);
    for (auto _ : state) {
        using RB = RubberBand::RubberBandStretcher;
        std::unique_ptr<RB> rb;
        soundtouch::SoundTouch st;
        long latency = 0;
        if (engine == kSoundTouch) {
            st.setSampleRate(unsigned(kRate));
            st.setChannels(2);
            st.setPitch(kPitches[p]);
            latency = st.getSetting(SETTING_INITIAL_LATENCY);
        } else {
            RB::Options options = RB::OptionProcessRealTime | (engine == kR3 ? RB::OptionEngineFiner : 0);
            rb = std::make_unique<RB>(size_t(kRate), 2, options, 1.0, kPitches[p]);
            latency = long(rb->getStartDelay());
        }
        size_t read = 0;
        double total = 0.0, worst = 0.0;
        for (int call = 0; call < kCalls; ++call) {
            const double t0 = ThreadMs();
            if (engine == kSoundTouch) {
                // Input goes in 32 frames at a time until a full block is waiting, so one call may
                // feed several times and another not at all. The interleaving counts towards the
                // measured time.
                while (st.numSamples() < unsigned(kBlock)) {
                    for (int i = 0; i < kBlock; ++i) {
                        interleaved[size_t(2 * i)] = x[0][read + size_t(i)];
                        interleaved[size_t(2 * i + 1)] = x[1][read + size_t(i)];
                    }
                    st.putSamples(interleaved.data(), kBlock);
                    read += kBlock;
                }
                st.receiveSamples(interleaved.data(), kBlock);
            } else {
                while (rb->available() < kBlock) {
                    // At least one frame: a request for 0 while less than a block is available
                    // would leave the loop without progress.
                    const size_t need = std::max<size_t>(rb->getSamplesRequired(), 1);
                    const float* in[2] = {x[0].data() + read, x[1].data() + read};
                    rb->process(in, need, false);
                    read += need;
                }
                rb->retrieve(out, kBlock);
            }
            const double ms = ThreadMs() - t0;
            total += ms;
            if (call > 0)
                worst = std::max(worst, ms);
        }
        benchmark::DoNotOptimize(l.data());
        Record(engine, p, total, worst, latency);
    }
}

// One iteration already holds all 3000 calls, so the three repetitions give Record three complete
// runs.
BENCHMARK(Ours)->DenseRange(0, 2)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);
BENCHMARK(Peer)
    ->ArgsProduct({{kR2, kR3, kSoundTouch}, {0, 1, 2}})
    ->Iterations(1)
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond);

void PrintSummary()
{
    std::printf("\n%-6s %-11s %14s %12s %9s\n", "pitch", "engine", "ns/sample/ch", "worst call", "latency");
    for (int p = 0; p < 3; ++p) {
        for (int e = 0; e < 4; ++e) {
            const Figures& f = gFigures[{e, p}];
            std::printf("%-6.2f %-11s %14.1f %9.3f ms %9ld\n", kPitches[p], kNames[e], f.nsPerSample, f.worstMs,
                        f.latency);
        }
        const Figures& o = gFigures[{kOurs, p}];
        const Figures& r3 = gFigures[{kR3, p}];
        std::printf("pitch %.2f: CPU %.3f x R3 [%s]; worst call %.3f ms [%s]\n", kPitches[p],
                    o.nsPerSample / r3.nsPerSample, o.nsPerSample <= 0.25 * r3.nsPerSample ? "met" : "NOT met",
                    o.worstMs, o.worstMs <= kDeadlineMs ? "met" : "NOT met");
    }
}

} // namespace

int main(int argc, char** argv)
{
    // The reporter goes unused because the summary works from gFigures, and so from the best runs,
    // not from medians.
    return Bench::RunWithSummary(argc, argv, [](const Bench::MedianReporter&) { PrintSummary(); });
}
