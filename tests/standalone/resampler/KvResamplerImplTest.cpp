/*
 * Builds converters through the public factory and checks the figures they derive, the settings
 * they refuse and the audio they put out. Tests get an owned engine from the creation helper, and
 * cast it to the concrete class where a figure or the filter prototype is needed. The run helpers
 * then feed a long signal block by block, asking the engine before each call how many frames the
 * varying side takes. What comes out is compared with a direct sum over the engine's own
 * prototype, or with a fitted sine.
 */
#include "standalone/resampler/KvResamplerImpl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <vector>

namespace {

using namespace KvResampler;

// Create hands out a raw pointer that must go back through Destroy, so the plain delete of
// unique_ptr will not do. The deleter is not run for null, so a refused engine needs no special
// care.
struct EngineDeleter {
    void operator()(ResamplerEngine* e) const { ResamplerEngine::Destroy(e); }
};
using Engine = std::unique_ptr<ResamplerEngine, EngineDeleter>;

// A refused creation leaves the pointer null and the returned owner tests false, so a caller that
// expects success must check it before use.
Engine Make(unsigned in, unsigned out, unsigned channels, BufferingMode mode, unsigned block,
            const FilterParams& params = GetDefaultFilterParams())
{
    ResamplerEngine* engine = nullptr;
    ResamplerEngine::Create(0, &engine, in, out, channels, mode, block, params);
    return Engine(engine);
}

// The cast is unchecked: the engine must be non-null and really be a KvResamplerImpl.
KvResamplerImpl& Impl(const Engine& engine)
{
    return static_cast<KvResamplerImpl&>(*engine);
}

// Runs mono input through the engine in calls; answers the output.
std::vector<double> RunCalls(ResamplerEngine& engine, BufferingMode mode, unsigned block,
                             const std::vector<double>& input, int calls)
{
    std::vector<double> output;
    // Whichever side varies, the output fits: up to the engine's maximum with fixed input, exactly
    // block with fixed output.
    std::vector<double> out(engine.GetMaxFramesPerCall() + block);
    std::size_t read = 0;
    for (int call = 0; call < calls; ++call) {
        // This must be asked before the processing call, because it gives the count for the call
        // about to be made. It is the input count with fixed output and the output count with
        // fixed input.
        const unsigned varying = engine.GetFramesForCall(0);
        const unsigned in = mode == FixedOutput ? varying : block;
        const unsigned produced = mode == FixedOutput ? block : varying;
        // Stops before a call that would read past the input, so a large call count simply means
        // "until the input runs out".
        if (read + in > input.size())
            break;
        const double* inputs[1] = {input.data() + read};
        double* outputs[1] = {out.data()};
        engine.ProcessDouble(inputs, outputs);
        output.insert(output.end(), out.begin(), out.begin() + produced);
        read += in;
    }
    return output;
}

TEST(KvResamplerImplTest, FiguresForCdToDvdRates)
{
    const Engine up = Make(44100, 48000, 2, FixedOutput, 512);
    ASSERT_TRUE(up);
    // 48000 / 44100 reduced by their common divisor 300 is 160 / 147.
    EXPECT_EQ(Impl(up).GetOutputFactor(), 160u);
    EXPECT_EQ(Impl(up).GetInputFactor(), 147u);
    // The default half length of 60 gives 2 * 60 + 4 = 124 taps.
    EXPECT_EQ(Impl(up).GetTapsPerPhase(), 124u);
    EXPECT_EQ(Impl(up).GetPhaseCount(), 160u);
    EXPECT_FALSE(up->IsApproximate());
    EXPECT_EQ(up->GetMaxFramesPerCall(), 471u);
    unsigned total = 0;
    // 512 frames out need 512 * 147 / 160 = 470.4 in, so calls must mix 470 and 471. Over 160
    // calls the fractions cancel: 96 calls of 470 and 64 of 471 make 75264 = 147 * 512, and the
    // pattern starts again. The argument looks ahead by that many calls without processing
    // anything.
    for (unsigned i = 0; i < 160; ++i) {
        const unsigned n = up->GetFramesForCall(i);
        EXPECT_TRUE(n == 470 || n == 471) << i;
        EXPECT_EQ(up->GetFramesForCall(i + 160), n);
        total += n;
    }
    EXPECT_EQ(total, 147u * 512);

    const Engine down = Make(48000, 44100, 2, FixedOutput, 512);
    // Going down, the filter is longer than the 124 taps of the way up: stretched by 160 / 147 it
    // would be about 134.97, and 136 are expected.
    EXPECT_EQ(Impl(down).GetTapsPerPhase(), 136u);
    EXPECT_EQ(Impl(down).GetOutputFactor(), 147u);

    // A table limit below taps x phases stores fewer phases and rounds to them.
    FilterParams small = GetDefaultFilterParams();
    // The full table would take 124 * 160 = 19840 entries. At 10000, the smallest limit Create
    // accepts, no more than 80 phases of 124 taps fit.
    small.MaxTableSize = 10000;
    const Engine coarse = Make(44100, 48000, 1, FixedOutput, 512, small);
    EXPECT_TRUE(coarse->IsApproximate());
    EXPECT_LT(Impl(coarse).GetPhaseCount(), 160u);
}

TEST(KvResamplerImplTest, EqualRatesCopy)
{
    FilterParams params = GetDefaultFilterParams();
    // A very long filter makes the point: with equal rates it must add no latency and leave no
    // trace in the samples.
    params.HalfLength = 3000;
    for (BufferingMode mode : {FixedInput, FixedOutput}) {
        const Engine same = Make(48000, 48000, 1, mode, 64, params);
        EXPECT_EQ(same->GetLatency(), 0u);
        EXPECT_EQ(same->GetFramesForCall(0), 64u);
        std::vector<float> in(64), out(64);
        for (int i = 0; i < 64; ++i)
            in[i] = static_cast<float>(i) * 0.01f;
        const float* inputs[1] = {in.data()};
        float* outputs[1] = {out.data()};
        same->Process(inputs, outputs);
        // Compared exactly, not within a tolerance, since a copy may not change a single sample.
        EXPECT_EQ(out, in);
    }
}

TEST(KvResamplerImplTest, CreateRefusesWhatIsOutOfRange)
{
    // Comparisons with NaN are false, so a check written as "below the minimum or above the
    // maximum" would let it pass. That is why each float setting has a NaN case of its own.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        FilterParams params;
        unsigned in, out, channels, block;
    };
    const FilterParams d = GetDefaultFilterParams();
    // Changes a fresh copy of the defaults, so each case is out of range in one setting and a
    // refusal can have no other cause.
    const auto with = [&](auto change) {
        FilterParams p = d;
        change(p);
        return p;
    };
    const Case cases[] = {
        {"half length", with([](FilterParams& p) { p.HalfLength = 4001; }), 44100, 48000, 2, 512},
        {"table", with([](FilterParams& p) { p.MaxTableSize = 9999; }), 44100, 48000, 2, 512},
        {"big table", with([](FilterParams& p) { p.MaxTableSize = 2000001; }), 44100, 48000, 2, 512},
        {"bandwidth", with([](FilterParams& p) { p.Bandwidth = 2.5f; }), 44100, 48000, 2, 512},
        {"attenuation", with([](FilterParams& p) { p.StopbandAttenuation = 40.0f; }), 44100, 48000, 2, 512},
        {"phase", with([](FilterParams& p) { p.PhaseFactor = 1.5f; }), 44100, 48000, 2, 512},
        {"NaN bandwidth", with([&](FilterParams& p) { p.Bandwidth = nan; }), 44100, 48000, 2, 512},
        {"NaN attenuation", with([&](FilterParams& p) { p.StopbandAttenuation = nan; }), 44100, 48000, 2, 512},
        {"NaN phase", with([&](FilterParams& p) { p.PhaseFactor = nan; }), 44100, 48000, 2, 512},
        {"input rate 0", d, 0, 48000, 2, 512},
        {"output rate 0", d, 44100, 0, 2, 512},
        {"no channels", d, 44100, 48000, 0, 512},
        {"no block", d, 44100, 48000, 2, 0},
    };
    for (const Case& c : cases) {
        // Starts from a non-null value that is never dereferenced: Create has to write the null
        // itself, and leaving the pointer alone would fail the test.
        ResamplerEngine* engine = reinterpret_cast<ResamplerEngine*>(1);
        ResamplerEngine::Create(0, &engine, c.in, c.out, c.channels, FixedOutput, c.block, c.params);
        EXPECT_EQ(engine, nullptr) << c.what;
    }
    ResamplerEngine::Create(0, nullptr, 44100, 48000, 2, FixedOutput, 512, d); // no out pointer: nothing
    ResamplerEngine::Destroy(nullptr);
}

TEST(KvResamplerImplTest, QualityParameters)
{
    const FilterParams top = ComputeFilterParams(1.0f);
    EXPECT_EQ(top.HalfLength, 300u);
    EXPECT_EQ(top.StopbandAttenuation, 200.0f);
    // Quality is clamped to 0..1: 2.0 gives the half length of 1.0, and -1.0 below gives the
    // bottom of the scale.
    EXPECT_EQ(ComputeFilterParams(2.0f).HalfLength, 300u);
    const FilterParams bottom = ComputeFilterParams(-1.0f);
    EXPECT_EQ(bottom.HalfLength, 0u);
    EXPECT_EQ(bottom.StopbandAttenuation, 100.0f);
    EXPECT_EQ(ComputeFilterParams(0.25f).HalfLength, 38u); // 300 * 0.25 * 0.5 = 37.5, away from zero
    EXPECT_EQ(ComputeFilterParams(0.5f).MaxTableSize, 500000u);
}

TEST(KvResamplerImplTest, OutputIsTheDirectWindowedSincSum)
{
    // Every output is a windowed-sinc sum over the input at one phase of the prototype;
    // the alignment is found from a few outputs, then all must agree.
    for (BufferingMode mode : {FixedOutput, FixedInput}) {
        for (auto [in, out] : {std::pair {44100u, 48000u}, std::pair {48000u, 44100u}, std::pair {8000u, 11025u}}) {
            FilterParams params = GetDefaultFilterParams();
            // A short filter keeps the prototype small, and with it the search for the offset
            // below.
            params.HalfLength = 8;
            const Engine engine = Make(in, out, 1, mode, 64, params);
            const KvResamplerImpl& impl = Impl(engine);
            const std::vector<double>& h = impl.GetPrototype();
            const int64_t L = impl.GetOutputFactor(), M = impl.GetInputFactor();
            std::vector<double> x(4000);
            for (std::size_t i = 0; i < x.size(); ++i)
                x[i] = std::sin(0.37 * i) + 0.3 * std::cos(1.9 * i);
            const std::vector<double> y = RunCalls(*engine, mode, 64, x, 40);
            ASSERT_GT(y.size(), 200u);
            // The table runs through the prototype forwards: tap i of output t is h[j L - t M + offset].
            const auto direct = [&](int64_t t, int64_t offset) {
                double sum = 0.0;
                // The first input frame whose prototype index is not negative, by a division
                // rounded up. With L = 160, M = 147, t = 100 and offset 0 it is 14700 / 160
                // rounded up, 92, with index 92 * 160 - 14700 = 20. Each further frame moves the
                // index on by L, which stays within one phase.
                const int64_t first = std::max<int64_t>(0, (t * M - offset + L - 1) / L);
                for (int64_t j = first; j < static_cast<int64_t>(x.size()); ++j) {
                    const int64_t i = j * L - t * M + offset;
                    if (i >= static_cast<int64_t>(h.size()))
                        break;
                    if (i >= 0)
                        sum += x[j] * h[i];
                }
                return sum;
            };
            int64_t found = -1;
            // From offset 103 * M + h.size() on, even input frame 0 lies past the prototype's end
            // for all four probed outputs and the sums are empty, so a larger offset has nothing
            // new to try.
            const int64_t span = 104 * M + static_cast<int64_t>(h.size()) + 8 * L;
            for (int64_t offset = 0; offset < span && found < 0; ++offset) {
                bool all = true;
                // Four outputs in a row must agree, so that a chance match of one sum does not fix
                // the offset.
                for (int64_t t = 100; t < 104 && all; ++t)
                    all = std::abs(direct(t, offset) - y[t]) < 1e-9;
                if (all)
                    found = offset;
            }
            ASSERT_GE(found, 0) << in << " to " << out << " mode " << mode;
            // Starts at output 0, so the first outputs are checked too: there the sum has no
            // frames before the input, and the engine's history must count as silence.
            for (std::size_t t = 0; t < y.size(); t += 7)
                ASSERT_NEAR(y[t], direct(static_cast<int64_t>(t), found), 1e-12) << t;
        }
    }
}

// Least-squares fit of gain and phase of a sine at the given frequency (cycles per frame).
struct Fit {
    // Power of the fitted sine over the power of all that is left, so distortion, images and noise
    // all count against it.
    double snrDb;
    double delayFrames; // modulo the period
};

// Solves the two normal equations for y = a sin + b cos over [from, to). The delay is right only
// if the source sine started at phase zero on frame 0.
Fit FitSine(const std::vector<double>& y, std::size_t from, std::size_t to, double frequency, double amplitude)
{
    const double w = 2 * std::numbers::pi * frequency;
    double ss = 0, cc = 0, sc = 0, ys = 0, yc = 0;
    for (std::size_t n = from; n < to; ++n) {
        const double s = std::sin(w * n), c = std::cos(w * n);
        ss += s * s;
        cc += c * c;
        sc += s * c;
        ys += y[n] * s;
        yc += y[n] * c;
    }
    const double det = ss * cc - sc * sc;
    const double a = (ys * cc - yc * sc) / det;
    const double b = (yc * ss - ys * sc) / det;
    double signal = 0, noise = 0;
    for (std::size_t n = from; n < to; ++n) {
        const double fitted = a * std::sin(w * n) + b * std::cos(w * n);
        signal += fitted * fitted;
        noise += (y[n] - fitted) * (y[n] - fitted);
    }
    (void)amplitude;
    const double theta = std::atan2(b, a); // y = R sin(w n + theta) = R sin(w (n - D))
    const double period = 1.0 / frequency;
    // fmod keeps the sign, hence the shift below. With a period of 48 frames, theta = -pi/2 gives
    // 12, while theta = pi/2 gives -12, which becomes 36.
    double delay = std::fmod(-theta / w, period);
    if (delay < 0)
        delay += period;
    return {10 * std::log10(signal / noise), delay};
}

// Runs three channels of float input (x, -x, x / 2: the pair kernel and the single
// one) through the float interface in fixed-output calls; answers each channel's output.
std::vector<std::vector<double>> RunFloatCalls(ResamplerEngine& engine, unsigned block, const std::vector<double>& x)
{
    std::vector<std::vector<float>> in(3, std::vector<float>(x.size()));
    for (std::size_t i = 0; i < x.size(); ++i) {
        in[0][i] = static_cast<float>(x[i]);
        in[1][i] = static_cast<float>(-x[i]);
        in[2][i] = static_cast<float>(x[i] / 2);
    }
    std::vector<std::vector<float>> out(3, std::vector<float>(block));
    std::vector<std::vector<double>> y(3);
    // Ends only when the next call would need more input than is left.
    for (std::size_t read = 0;;) {
        const unsigned n = engine.GetFramesForCall(0);
        if (read + n > x.size())
            break;
        const float* inputs[3] = {in[0].data() + read, in[1].data() + read, in[2].data() + read};
        float* outputs[3] = {out[0].data(), out[1].data(), out[2].data()};
        engine.Process(inputs, outputs);
        for (int c = 0; c < 3; ++c)
            y[c].insert(y[c].end(), out[c].begin(), out[c].end());
        read += n;
    }
    return y;
}

TEST(KvResamplerImplTest, SineThroughBothDirectionsAtTheDefaults)
{
    // 120 dB up to 20 kHz through either interface; the float one sums in float and
    // stays within -120 dBFS of the double one.
    for (auto [in, out] : {std::pair {44100u, 48000u}, std::pair {48000u, 44100u}}) {
        for (double hz : {1000.0, 10000.0, 20000.0}) {
            const Engine engine = Make(in, out, 1, FixedOutput, 512);
            std::vector<double> x(static_cast<std::size_t>(in));
            for (std::size_t i = 0; i < x.size(); ++i)
                x[i] = 0.5 * std::sin(2 * std::numbers::pi * hz * i / in);
            // One second of input runs out long before 1000 calls: 44100 frames at 470.4 a call
            // last for 93.
            const std::vector<double> y = RunCalls(*engine, FixedOutput, 512, x, 1000);
            ASSERT_GT(y.size(), static_cast<std::size_t>(out) * 3 / 4);
            // Fits the middle half only, clear of the filter filling up at the start.
            const std::size_t from = y.size() / 4, to = 3 * y.size() / 4;
            const Fit fit = FitSine(y, from, to, hz / out, 0.5);
            EXPECT_GE(fit.snrDb, 120.0) << in << " to " << out << " at " << hz << " Hz";
            const double period = out / hz;
            // The delay is known only modulo the period, so the distance is taken around the
            // circle: 47.8 against 0.3 with a period of 48 is 47.5 one way and 0.5 the other.
            double gap = std::fmod(std::abs(fit.delayFrames - std::fmod(engine->GetLatency(), period)), period);
            gap = std::min(gap, period - gap);
            EXPECT_LE(gap, 1.0) << in << " to " << out << " at " << hz << " Hz: delay " << fit.delayFrames
                                << ", latency " << engine->GetLatency();

            const Engine floats = Make(in, out, 3, FixedOutput, 512);
            const std::vector<std::vector<double>> z = RunFloatCalls(*floats, 512, x);
            // Undoes the factors RunFloatCalls puts on its three channels, so each can be held
            // against the one double run.
            const double scale[3] = {1.0, -1.0, 0.5};
            for (int c = 0; c < 3; ++c) {
                ASSERT_EQ(z[c].size(), y.size());
                EXPECT_GE(FitSine(z[c], from, to, hz / out, 0.5).snrDb, 120.0)
                    << in << " to " << out << " at " << hz << " Hz, float channel " << c;
                double worst = 0.0;
                for (std::size_t i = 0; i < y.size(); ++i)
                    worst = std::max(worst, std::abs(z[c][i] - scale[c] * y[i]));
                EXPECT_LE(worst, 1e-6) << in << " to " << out << " at " << hz << " Hz, float channel " << c;
            }
        }
    }
}

TEST(KvResamplerImplTest, PhaseFactorShapesTheLength)
{
    FilterParams params = GetDefaultFilterParams();
    params.HalfLength = 8;
    const Engine linear = Make(8000, 12000, 1, FixedOutput, 64, params);
    const std::size_t n = Impl(linear).GetPrototype().size();
    params.PhaseFactor = 0.0f;
    const Engine minimum = Make(8000, 12000, 1, FixedOutput, 64, params);
    EXPECT_EQ(Impl(minimum).GetPrototype().size(), n);
    params.PhaseFactor = 0.25f;
    const Engine blend = Make(8000, 12000, 1, FixedOutput, 64, params);
    const std::size_t p = Impl(blend).GetPhaseCount();
    const std::size_t designed = p * 20; // F = 2 * 8 + 4
    // With 20 taps designed per phase this is 60p / 4p = 15, times 4p: 60p, or three times the
    // designed length, in whole groups of four taps per phase.
    EXPECT_EQ(Impl(blend).GetPrototype().size(), 3 * designed / (4 * p) * (4 * p));
    // Still a unity-gain low-pass: a constant passes.
    std::vector<double> ones(6000, 1.0);
    // 100 calls need about 4267 of the 6000 frames, so all of them run and the last output lies
    // well past the filter's start.
    const std::vector<double> y = RunCalls(*blend, FixedOutput, 64, ones, 100);
    EXPECT_NEAR(y.back(), 1.0, 1e-3);
    // The step at its narrowest (W = 2) is defined too.
    params.PhaseFactor = 1e-6f;
    // Checks only that an engine comes back for a factor just above zero.
    EXPECT_TRUE(Make(8000, 12000, 1, FixedOutput, 64, params));
}

} // namespace
