// Root notes of steady tones (with and without overtones) by our detector and by
// aubio's yinfft pitch tracker (median of its frame estimates), with each one's time
// for two seconds of audio at 44.1 kHz.

#include "vesk/synth/pools/RootNoteDetector.h"

#include "support/MedianReporter.h"

#include <aubio/aubio.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <numbers>
#include <vector>

namespace {

// Synthesises two-second tones, runs two pitch estimators over them in steps of 512 samples and
// leaves their results in one shared map, which the closing table reads. The benchmark argument
// selects the tone: tone % 8 picks the frequency and 8 or more adds overtones, so 10 is 261.6 Hz
// with overtones. A benchmark that was filtered out shows as 0 Hz, because the map inserts a zero
// for a missing key.
constexpr float kRate = 44100.0f;
constexpr double kTones[] = {55.0, 110.0, 261.6, 277.2, 440.0, 880.0, 1000.0, 1500.0};
std::map<std::pair<int, int>, double> gFound; // (engine, tone) -> Hz

// With overtones the amplitudes add up to at most 0.3 + 0.25 + 0.2 = 0.75, so the signal stays
// within full scale.
std::vector<float> Tone(double f, bool overtones)
{
    std::vector<float> x(size_t(2 * kRate));
    for (size_t i = 0; i < x.size(); ++i) {
        const double t = double(i) / kRate;
        double v = 0.3 * std::sin(2 * std::numbers::pi * f * t);
        if (overtones)
            v += 0.25 * std::sin(2 * std::numbers::pi * 2 * f * t) + 0.2 * std::sin(2 * std::numbers::pi * 3 * f * t);
        x[i] = float(v);
    }
    return x;
}

void Ours(benchmark::State& state)
{
    const int tone = int(state.range(0));
    const auto x = Tone(kTones[tone % 8], tone >= 8);
    for (auto _ : state) {
        // Built inside the timed loop so that no state carries over between passes; its set-up
        // counts in the time.
        DSP::Vesk::RootNoteDetector d;
        d.Init(kRate);
        // The 88,200 samples make 172 full blocks and a last one of 136, which the min() keeps
        // inside the buffer.
        for (size_t at = 0; at < x.size(); at += 512)
            d.Feed(x.data() + at, uint32_t(std::min<size_t>(512, x.size() - at)));
        gFound[{0, tone}] = d.GetRootFrequency();
    }
}

void Aubio(benchmark::State& state)
{
    const int tone = int(state.range(0));
    const auto x = Tone(kTones[tone % 8], tone >= 8);
    const uint_t window = 4096, hop = 512;
    for (auto _ : state) {
        aubio_pitch_t* pitch = new_aubio_pitch("yinfft", window, hop, uint_t(kRate));
        fvec_t* in = new_fvec(hop);
        fvec_t* out = new_fvec(1);
        std::vector<double> estimates;
        // Takes whole hops, so the last 136 samples are left out.
        for (size_t at = 0; at + hop <= x.size(); at += hop) {
            std::copy(x.begin() + long(at), x.begin() + long(at + hop), in->data);
            aubio_pitch_do(pitch, in, out);
            if (out->data[0] > 0)
                estimates.push_back(out->data[0]);
        }
        // With no estimates the middle is end() itself and nth_element does nothing; an even count
        // gives the upper of the two middle values.
        std::nth_element(estimates.begin(), estimates.begin() + long(estimates.size() / 2), estimates.end());
        gFound[{1, tone}] = estimates.empty() ? 0.0 : estimates[estimates.size() / 2];
        del_fvec(out);
        del_fvec(in);
        del_aubio_pitch(pitch);
    }
}

BENCHMARK(Ours)->DenseRange(0, 15)->Unit(benchmark::kMillisecond);
BENCHMARK(Aubio)->DenseRange(0, 15)->Unit(benchmark::kMillisecond);

void PrintSummary()
{
    std::printf("\n%-9s %-10s %10s %-8s %10s %-8s\n", "tone Hz", "overtones", "ours Hz", "name", "yinfft Hz", "name");
    for (int t = 0; t < 16; ++t) {
        const double ours = gFound[{0, t}], peer = gFound[{1, t}];
        std::printf("%-9.1f %-10s %10.2f %-8s %10.2f %-8s\n", kTones[t % 8], t >= 8 ? "yes" : "no", ours,
                    DSP::Vesk::RootNoteDetector::NoteNameForFrequency(ours).CStr(), peer,
                    DSP::Vesk::RootNoteDetector::NoteNameForFrequency(peer).CStr());
    }
}

} // namespace

int main(int argc, char** argv)
{
    return Bench::RunWithSummary(argc, argv, [](const Bench::MedianReporter&) { PrintSummary(); });
}
