/*
 * Checks the filter types of VeskFilter by measurement. A quiet impulse goes through a fresh
 * filter, the recorded samples are evaluated at chosen frequencies, and the complex result is
 * compared with a transfer function written out here, or levels are compared between bands where
 * no closed form is given. The later tests feed noise or a sine instead, to pin down state keeping
 * and modulation inputs, often by comparing two runs sample for sample. Processing happens in
 * place in blocks of 32, so the signal lengths given to the helpers must be multiples of 32.
 */
#include "vesk/filter/VeskFilter.h"

#include "dsp/blocks/SvfBandBank.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <vector>

namespace {

using Complex = std::complex<double>;
using DSP::Filter::VeskFilter;

constexpr double kRate = 44100.0;
constexpr double kPi = std::numbers::pi;

// Impulse response at -60 dBFS (small enough for the non-linear models to act linearly),
// scaled back to a unit impulse.
std::vector<double> ImpulseResponse(uint32_t type, float cutoff, float resonance, size_t n = 16384)
{
    VeskFilter filter(float(kRate), 1);
    filter.SetType(type);
    filter.SetCutoff(cutoff);
    filter.SetResonance(resonance);
    std::vector<float> x(n, 0.0f);
    x[0] = 0.001f;
    float* channels[] = {x.data()};
    // Process overwrites the samples and the pointer moves on by 32 each pass, so an n that is not
    // a multiple of 32 would run past the vector. The default 16384 gives 512 blocks.
    for (size_t done = 0; done < n; done += 32)
        filter.Process(32, channels), channels[0] += 32;
    std::vector<double> h(n);
    for (size_t i = 0; i < n; ++i)
        h[i] = x[i] * 1000.0;
    return h;
}

Complex Response(const std::vector<double>& h, double hz)
{
    // Evaluates the z-transform of h on the unit circle, the sum of h[i] e^(-jwi). Only recorded
    // samples count, so the response must have died away by the end of h to match a closed form.
    const double w = 2.0 * kPi * hz / kRate;
    Complex sum = 0.0;
    for (size_t i = 0; i < h.size(); ++i)
        sum += h[i] * std::polar(1.0, -w * double(i));
    return sum;
}

// H(z) = D + C (zI - A)^-1 B of a two-state recursion.
struct StateSpace {
    double a[2][2], b[2], c[2], d;
    Complex At(double hz) const
    {
        // Solves (zI - A) v = B with the 2x2 inverse written out: swap the diagonal, negate the
        // rest, divide by the determinant. The output is then D + C v.
        const Complex z = std::polar(1.0, 2.0 * kPi * hz / kRate);
        const Complex m00 = z - a[0][0], m01 = -a[0][1], m10 = -a[1][0], m11 = z - a[1][1];
        const Complex det = m00 * m11 - m01 * m10;
        const Complex v0 = (m11 * b[0] - m01 * b[1]) / det, v1 = (-m10 * b[0] + m00 * b[1]) / det;
        return d + c[0] * v0 + c[1] * v1;
    }
};

// The two-pole low-pass: v = (x - s1 - k s2) a + s2, y = a v + s1, s1' = y, s2' = v.
StateSpace TwoPole(double a, double k)
{
    // Putting v into y gives y = a*a x + (1 - a*a) s1 + (a - a*a k) s2. Because s1' = y, the first
    // row of A equals C and the first entry of B equals D. The second row is v itself: -a s1 + (1
    // - a k) s2 + a x.
    return {{{1 - a * a, a - a * a * k}, {-a, 1 - a * k}}, {a * a, a}, {1 - a * a, a - a * a * k}, a * a};
}

// The Chamberlin filter: low' = low + f band, high = q x - low' - q band, band' = band + f high.
StateSpace Chamberlin(double f, double q, bool bandpass)
{
    // With low' put into high, high = q x - low - (f + q) band, so band' = -f low + (1 - f (f +
    // q)) band + f q x. That is the second row of A.
    const double a11 = 1 - f * (f + q);
    // The band-pass output is band' and the high-pass output is high, both divided by q. This
    // cancels the q on the input, which leaves direct terms of f and 1.
    if (bandpass)
        return {{{1, f}, {-f, a11}}, {0, f * q}, {-f / q, a11 / q}, f};
    return {{{1, f}, {-f, a11}}, {0, f * q}, {-1 / q, -(f + q) / q}, 1};
}

// All probes stay below the Nyquist frequency of 22050 Hz.
const std::vector<double> kProbe = {60, 200, 700, 1000, 1400, 3000, 9000, 18000};

TEST(VeskFilterTest, TwoPoleMatchesItsTransferFunction)
{
    struct Case {
        float cutoff, resonance;
        double a, k;
    };
    // The inner cast rounds to single precision before widening again, so the expected coefficient
    // has a float's rounding. 1000 Hz gives 1000 x 6.33 / 44100 = 0.1435; 20000 Hz would give 2.87
    // and is held at 0.5.
    const auto a = [](double c) { return double(float(std::clamp(c * 6.329999923706055 / kRate, 0.0, 0.5))); };
    const auto k = [](double r) { return double(float(1.0 - 0.99 * r)); };
    // At 20000 Hz the coefficient is held at 0.5; resonance 1 leaves a feedback factor of 0.01.
    for (const Case& c :
         {Case {1000, 0.0f, a(1000), k(0)}, Case {500, 0.7f, a(500), k(0.7)}, Case {20000, 1.0f, 0.5, 0.01}}) {
        const std::vector<double> h = ImpulseResponse(VeskFilter::WarmSynthLP, c.cutoff, c.resonance);
        // The bound is on the complex difference, so a phase error fails just as a level error
        // does.
        for (double hz : kProbe)
            EXPECT_LT(std::abs(Response(h, hz) - TwoPole(c.a, c.k).At(hz)), 1e-4) << c.cutoff << " at " << hz;
    }
}

TEST(VeskFilterTest, ChamberlinMatchesItsTransferFunction)
{
    for (uint32_t type : {uint32_t(VeskFilter::RezBP), uint32_t(VeskFilter::RezHP)})
        for (float cutoff : {300.0f, 2000.0f})
            for (float r : {0.0f, 0.8f}) {
                // At 2000 Hz f is 2 sin(0.1425) = 0.284, far from the 1.55 cap, which neither
                // cutoff reaches. A higher resonance means a smaller q: 0.49 at r = 0 and 0.162 at
                // r = 0.8.
                const double f = std::min(2.0 * std::sin(kPi * cutoff / kRate), 1.55), q = 0.49 - 0.41 * r;
                const StateSpace expected = Chamberlin(f, q, type == VeskFilter::RezBP);
                const std::vector<double> h = ImpulseResponse(type, cutoff, r);
                for (double hz : kProbe)
                    EXPECT_LT(std::abs(Response(h, hz) - expected.At(hz)), 1e-4)
                        << type << " " << cutoff << " " << r << " at " << hz;
            }
}

// Sections in series, each (s + 1) / (s^2 + s / Q + 1) with s = (z - 1) / ((z + 1) tan(pi f / fs)).
Complex FormantExpected(double hz, const std::vector<std::pair<double, double>>& bands, double gain)
{
    // On the unit circle s is j tan(pi hz / fs) / tan(pi f / fs), which is exactly j at hz = f. A
    // section's magnitude there is Q times the square root of 2, and at 0 Hz it is 1, so the chain
    // starts from the plain gain. At the Nyquist frequency z + 1 is zero, so hz must stay below
    // it.
    const Complex z = std::polar(1.0, 2.0 * kPi * hz / kRate);
    Complex h = gain;
    for (const auto& [f, bw] : bands) {
        // Q comes from the bank's own conversion, so this test relies on BandwidthToQ and does not
        // check it independently.
        const double q = DSP::SvfBandBank::BandwidthToQ(f, bw, 2.0 * kPi / kRate);
        const Complex s = (z - 1.0) / ((z + 1.0) * std::tan(kPi * f / kRate));
        h *= (s + 1.0) / (s * s + s / q + 1.0);
    }
    return h;
}

TEST(VeskFilterTest, FormantsMatchTheirTransferFunctions)
{
    struct Case {
        uint32_t type;
        float cutoff, resonance;
        std::vector<std::pair<double, double>> vowel; // the three tuned sections before widening
    };
    // Cutoff selects a vowel position of 9 (cutoff - 20) / 19980: 20 Hz is column 0, 10010 Hz is
    // 4.5 and 20000 Hz is column 9. Between columns the expected values are the midpoint of the
    // neighbours.
    const std::vector<Case> cases = {
        {VeskFilter::Formant, 20.0f, 0.0f, {{310, 45}, {2020, 200}, {2960, 400}}}, // column 0
        {VeskFilter::Formant, 20.0f, 1.0f, {{310, 45}, {2020, 200}, {2960, 400}}},
        {VeskFilter::Formant, 10010.0f, 0.5f, {{570, 85}, {1045, 85}, {2435, 75}}},       // halfway 4 .. 5
        {VeskFilter::FormantBright, 20000.0f, 0.3f, {{550, 80}, {960, 50}, {2400, 130}}}, // column 9
    };
    for (const Case& c : cases) {
        std::vector<std::pair<double, double>> bands;
        // Resonance narrows the tuned sections: the factor is 2 at resonance 0, 1.25 at 0.5 and 1
        // at 1. The 45 Hz bandwidth is thus tested as 90 Hz in the first case and as 45 Hz in the
        // second.
        const double widen = (1.0 - c.resonance) * (1.0 - c.resonance) + 1.0;
        for (const auto& [f, bw] : c.vowel)
            bands.push_back({f, bw * widen});
        double gain = std::exp(-2.07232666015625);
        if (c.type == VeskFilter::FormantBright) {
            gain = std::exp(-3.4538776874542236);
            // The bright type adds seven fixed sections, ten in all. They are appended after the
            // widening, so resonance does not alter them.
            const double f[7] = {3500, 4500, 5500, 6500, 7500, 8500, 9500},
                         bw[7] = {175, 281, 458, 722, 1250, 2125, 4750};
            for (int i = 0; i < 7; ++i)
                bands.push_back({f[i], bw[i]});
        }
        // Twice the default length, because narrow sections ring for longer and whatever is cut
        // off would count as error.
        const std::vector<double> h = ImpulseResponse(c.type, c.cutoff, c.resonance, 32768);
        // The tolerance is relative where the expected magnitude exceeds 1 and an absolute 2e-4
        // below that, so deep valleys do not demand needless precision.
        for (double hz : {100.0, 310.0, 570.0, 1045.0, 2020.0, 2435.0, 5000.0, 12000.0})
            EXPECT_LT(std::abs(Response(h, hz) - FormantExpected(hz, bands, gain)),
                      2e-4 * std::max(1.0, std::abs(FormantExpected(hz, bands, gain))))
                << c.type << " " << c.cutoff << " at " << hz;
    }
    // The two gains are -18 dB and -30 dB, written as natural exponents in the code above.
    EXPECT_NEAR(std::exp(-2.07232666015625), 0.1258925, 1e-6);
    EXPECT_NEAR(std::exp(-3.4538776874542236), 0.0316228, 1e-6);
}

// The shape decides both the excitation settings and the checks a type gets. Peak is judged like
// Bandpass, while Formant has its own frequency window.
enum class Shape { Lowpass, Highpass, Bandpass, Peak, Formant };

struct TypeCase {
    uint32_t type;
    Shape shape;
};

// A type missing from this table is skipped by the three tests that loop over it, so a new type
// needs an entry here.
const TypeCase kTypes[] = {
    {VeskFilter::NewYorkLP, Shape::Lowpass},     {VeskFilter::TokyoLP, Shape::Lowpass},
    {VeskFilter::WarmSynthLP, Shape::Lowpass},   {VeskFilter::RetroLP, Shape::Lowpass},
    {VeskFilter::SaturatedLP, Shape::Lowpass},   {VeskFilter::NewYorkBP, Shape::Bandpass},
    {VeskFilter::RetroBP, Shape::Bandpass},      {VeskFilter::RezBP, Shape::Bandpass},
    {VeskFilter::SaturatedBP, Shape::Bandpass},  {VeskFilter::Formant, Shape::Formant},
    {VeskFilter::FormantBright, Shape::Formant}, {VeskFilter::ScreamingPeak, Shape::Peak},
    {VeskFilter::NewYorkHP, Shape::Highpass},    {VeskFilter::TokyoHP, Shape::Highpass},
    {VeskFilter::RetroHP, Shape::Highpass},      {VeskFilter::RezHP, Shape::Highpass},
    {VeskFilter::SaturatedHP, Shape::Highpass},
};

// The largest magnitude on a fine grid over [low, high] Hz.
double PeakBetween(const std::vector<double>& h, double low, double high)
{
    double peak = 0.0;
    // Steps of 1 percent make the grid even in pitch: 500 to 2000 Hz takes about 140 points, each
    // a full pass over h. The start must be above zero, or the loop would never advance.
    for (double hz = low; hz <= high; hz *= 1.01)
        peak = std::max(peak, std::abs(Response(h, hz)));
    return peak;
}

TEST(VeskFilterTest, EveryTypePassesItsBandAndFallsBeyondTheCutoff)
{
    const float cutoff = 1000.0f;
    for (const TypeCase& t : kTypes) {
        // Without resonance: the ladders lose pass-band level as their feedback grows.
        const std::vector<double> h = ImpulseResponse(
            t.type, cutoff, t.shape == Shape::Bandpass || t.shape == Shape::Peak ? 0.3f : 0.0f);
        // 62.5 Hz and 16000 Hz lie four octaves below and above the cutoff.
        const double low = std::abs(Response(h, 62.5)), at = std::abs(Response(h, cutoff)),
                     high = std::abs(Response(h, 16000.0));
        const char* name = VeskFilter::kTypeNames[t.type];
        switch (t.shape) {
        case Shape::Lowpass:
            EXPECT_GT(low, 0.7) << name;
            EXPECT_LT(low, 1.4) << name;
            // An ideal single pole falls to 1/16 = 0.0625 over four octaves, so a bound of 0.05
            // asks for a steeper slope than that.
            EXPECT_LT(high, 0.05 * low) << name;
            break;
        case Shape::Highpass:
            EXPECT_GT(high, 0.7) << name;
            EXPECT_LT(high, 1.4) << name;
            // "Retro HP" is the input less the ladder's low-pass: one pole's fall near DC.
            EXPECT_LT(low, (t.type == VeskFilter::RetroHP ? 0.25 : 0.05) * high) << name;
            break;
        case Shape::Bandpass:
        case Shape::Peak:
            // Only ratios are checked here, because the level at the centre depends on the model
            // and its resonance.
            EXPECT_GT(at, 3.0 * low) << name;
            EXPECT_GT(at, 3.0 * high) << name;
            break;
        case Shape::Formant: {
            // Cutoff 1000 Hz is vowel position 0.44: the first formant near 350 Hz.
            const double f1 = 310.0 + 90.0 * 9.0 * 980.0 / 19980.0;
            // The reference at 20 Hz lies far below the formants, where the sections pass close to
            // unity and little more than the overall gain remains.
            EXPECT_GT(PeakBetween(h, 0.9 * f1, 1.1 * f1), 3.0 * std::abs(Response(h, 20.0))) << name;
            break;
        }
        }
    }
}

TEST(VeskFilterTest, PeakGrowsWithResonance)
{
    const float cutoff = 1000.0f;
    for (const TypeCase& t : kTypes) {
        const double f1 = 310.0 + 90.0 * 9.0 * 980.0 / 19980.0;
        // The search covers an octave either side of the cutoff, since a model's peak need not sit
        // exactly on it. Formant types are searched within 10 percent of the first formant, so
        // that a neighbouring formant cannot supply the maximum.
        const double low = t.shape == Shape::Formant ? 0.9 * f1 : 0.5 * cutoff;
        const double high = t.shape == Shape::Formant ? 1.1 * f1 : 2.0 * cutoff;
        const double gentle = PeakBetween(ImpulseResponse(t.type, cutoff, 0.1f), low, high);
        const double sharp = PeakBetween(ImpulseResponse(t.type, cutoff, 0.9f), low, high);
        EXPECT_GT(sharp, 1.3 * gentle) << VeskFilter::kTypeNames[t.type];
    }
}

TEST(VeskFilterTest, EveryTypeStaysFiniteOnFullScaleNoiseAtFullResonance)
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    // The filter is handed this shared buffer, and the loop rewrites its values before each
    // Process call.
    auto sweep = std::make_shared<Instrument::PatchableBuffer<float>>(32);
    for (const TypeCase& t : kTypes) {
        VeskFilter filter(48000.0f, 2);
        filter.SetType(t.type);
        filter.SetResonance(1.0f);
        std::vector<float> left(32), right(32);
        float* channels[] = {left.data(), right.data()};
        double worst = 0.0;
        // Three stages of 1000 blocks: a cutoff signal, then the setting at 20000 Hz, then at 20
        // Hz. The filter is not reset in between, so each stage starts from the state the last one
        // left.
        for (int block = 0; block < 3000; ++block) {
            for (int i = 0; i < 32; ++i) {
                left[size_t(i)] = noise(rng);
                // The sign flips every 32 samples, which makes a full-scale square wave of 48000 /
                // 64 = 750 Hz.
                right[size_t(i)] = block % 2 ? 1.0f : -1.0f;
                // Rises exponentially from 20 Hz to just under 20 x 1100 = 22000 Hz over 24000
                // samples, then jumps back to 20 Hz. The first 1000 blocks hold 32000 samples, so
                // that jump happens while the signal is connected.
                sweep->values[size_t(i)] = 20.0f * std::pow(1100.0f, float((block * 32 + i) % 24000) / 24000.0f);
            }
            filter.SetCutoffInput(block < 1000 ? sweep : nullptr);
            filter.SetCutoff(block < 2000 ? 20000.0f : 20.0f);
            filter.Process(32, channels);
            for (float v : left)
                worst = std::max(worst, double(std::fabs(v)));
            for (float v : right)
                worst = std::max(worst, double(std::fabs(v)));
        }
        EXPECT_TRUE(std::isfinite(worst)) << VeskFilter::kTypeNames[t.type];
        EXPECT_LT(worst, 1e4) << VeskFilter::kTypeNames[t.type];
    }
}

TEST(VeskFilterTest, SettingsOutsideTheirRangesChangeNothing)
{
    VeskFilter filter(44100.0f, 1);
    EXPECT_EQ(filter.GetType(), uint32_t(VeskFilter::WarmSynthLP));
    filter.SetType(17);
    filter.SetCutoff(10.0f);
    filter.SetCutoff(20001.0f);
    filter.SetResonance(1.5f);
    filter.SetResonance(-0.1f);
    EXPECT_EQ(filter.GetType(), uint32_t(VeskFilter::WarmSynthLP));
    EXPECT_EQ(filter.GetCutoff(), 20000.0f);
    EXPECT_EQ(filter.GetResonance(), 0.0f);
    struct Case {
        uint32_t type;
        int family;
    };
    // The family follows neither shape nor model name: New York LP and BP differ, while New York
    // BP and Retro LP share family 2.
    for (const Case& c : {Case {VeskFilter::NewYorkLP, 0}, Case {VeskFilter::NewYorkHP, 1},
                          Case {VeskFilter::NewYorkBP, 2}, Case {VeskFilter::RetroLP, 2}}) {
        filter.SetType(c.type);
        EXPECT_EQ(filter.GetFamily(), c.family) << c.type;
    }
}

// Filters x in blocks of 32 through a filter with the given type per block.
std::vector<float> Filtered(VeskFilter& filter, const std::vector<float>& x, const std::vector<uint32_t>& typePerBlock)
{
    // Works on a copy, so the same x can be fed to several filters. typePerBlock needs one entry
    // for each 32 samples, and the filter keeps its state between calls.
    std::vector<float> y = x;
    for (size_t b = 0; b * 32 < y.size(); ++b) {
        filter.SetType(typePerBlock[b]);
        float* channels[] = {y.data() + b * 32};
        filter.Process(32, channels);
    }
    return y;
}

TEST(VeskFilterTest, TypesKeepTheirOwnStateAndNewYorkSharesOne)
{
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
    std::vector<float> x(96);
    for (float& v : x)
        v = noise(rng);
    const auto block = [&](size_t b) {
        return std::vector<float>(x.begin() + long(b * 32), x.begin() + long(b * 32 + 32));
    };

    // Retro LP resumes where it stopped after a block of another type.
    VeskFilter a(44100.0f, 1), b(44100.0f, 1);
    a.SetResonance(0.6f);
    b.SetResonance(0.6f);
    // Filter a runs another type during the middle block, and filter b is never given that block.
    // If Retro LP's state stands still meanwhile, a's samples 64 to 95 equal b's samples 32 to 63
    // exactly.
    const std::vector<float> ya = Filtered(a, x, {VeskFilter::RetroLP, VeskFilter::WarmSynthLP, VeskFilter::RetroLP});
    std::vector<float> xb = block(0);
    const std::vector<float> third = block(2);
    xb.insert(xb.end(), third.begin(), third.end());
    const std::vector<float> yb = Filtered(b, xb, {VeskFilter::RetroLP, VeskFilter::RetroLP});
    EXPECT_EQ(std::vector<float>(ya.begin() + 64, ya.end()), std::vector<float>(yb.begin() + 32, yb.end()));

    // The New York outputs read one ladder whose state does not depend on the output taken.
    DSP::Filter::OversampledLadder lp(44100.0), bp(44100.0);
    // Both ladders get the same input, cutoff and feedback and differ only in the last argument,
    // the output taken. Equal states afterwards mean that switching outputs cannot disturb the
    // ladder.
    for (float v : x) {
        lp.Process(v, 800.0, 2.0, 0);
        bp.Process(v, 800.0, 2.0, 2);
    }
    EXPECT_EQ(std::vector<double>(lp.s, lp.s + 4), std::vector<double>(bp.s, bp.s + 4));
    VeskFilter c(44100.0f, 1);

    // Reset brings every block back to its first state.
    c.Reset();
    VeskFilter fresh(44100.0f, 1);
    EXPECT_EQ(Filtered(c, x, {1, 1, 1}), Filtered(fresh, x, {1, 1, 1}));
}

TEST(VeskFilterTest, CutoffSignalIsScaledAndResonanceSignalReplacesTheSetting)
{
    std::vector<float> x(32);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = float(std::sin(0.3 * double(i)));
    auto cutoff = std::make_shared<Instrument::PatchableBuffer<float>>(32);
    auto resonance = std::make_shared<Instrument::PatchableBuffer<float>>(32);
    std::fill(cutoff->values.begin(), cutoff->values.end(), 100.0f);
    std::fill(resonance->values.begin(), resonance->values.end(), 0.5f);
    VeskFilter modulated(44100.0f, 1), fixed(44100.0f, 1), invalid(44100.0f, 1);
    modulated.SetCutoffInput(cutoff);
    modulated.SetResonanceInput(resonance);
    modulated.SetCutoffScale(2.0f);
    fixed.SetCutoff(200.0f);
    fixed.SetResonance(0.5f);
    // The signal of 100 times the scale of 2 must act exactly like a setting of 200 Hz, and the
    // resonance signal exactly like a setting of 0.5.
    EXPECT_EQ(Filtered(modulated, x, {VeskFilter::RetroLP}), Filtered(fixed, x, {VeskFilter::RetroLP}));
    // Buffers marked invalid must be ignored although they are connected and filled, so the filter
    // falls back to its own settings and matches one without inputs.
    cutoff->valid = false;
    resonance->valid = false;
    invalid.SetCutoffInput(cutoff);
    invalid.SetResonanceInput(resonance);
    invalid.SetCutoff(300.0f);
    VeskFilter plain(44100.0f, 1);
    plain.SetCutoff(300.0f);
    EXPECT_EQ(Filtered(invalid, x, {VeskFilter::RezBP}), Filtered(plain, x, {VeskFilter::RezBP}));
}

} // namespace
