/*
 * Checks how a list of frequency spans turns into gains on an interleaved FFT spectrum. The fade
 * tests go through Gains, which masks a spectrum of ones so that what is left in a bin is the gain
 * itself, while Bin turns hertz into fractional bin positions for the expected edges. The last
 * test takes its spans from a polygon selection and its complement instead, masks the same noise
 * with both and adds the results. A width above zero gives soft edges and a width of 0 hard ones.
 */
#include "dsp/selection/PolygonBagColumnScanner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

using Bag = Math::PolygonBag;
using Span = Bag::Span;

constexpr float kRate = 44100.0f;
constexpr int kN = 2048;
constexpr int kBins = kN / 2 + 1;

// Gains of the mask: a spectrum of ones in both parts, masked.
std::vector<double> Gains(const std::vector<Span>& spans, float widthMels)
{
    // Real and imaginary parts alternate, so bin b sits at 2b and 2b + 1 and the buffer holds 2 *
    // 1025 = 2050 floats.
    std::vector<float> spectrum(2 * kBins, 1.0f);
    float* channels[] = {spectrum.data()};
    Bag::MaskSpectrum(Bag::Column {0.0, spans}, kRate, kN, 1, channels, widthMels);
    std::vector<double> gains(kBins);
    for (int b = 0; b < kBins; ++b) {
        // The mask may only scale a bin; unequal parts would mean that its phase had turned.
        EXPECT_EQ(spectrum[2 * b], spectrum[2 * b + 1]) << "bin " << b;
        gains[b] = spectrum[2 * b];
    }
    return gains;
}

double Bin(double hz)
{
    // 1000 Hz gives 1000 * 2048 / 44100 = 46.44. The scale has no offset, so a width in hertz
    // converts to a width in bins the same way.
    return hz * kN / kRate;
}

TEST(PolygonBagSpanMaskTest, OneSpanPassesInsideRemovesOutsideAndFadesInBetween)
{
    const float width = 150.0f;
    const std::vector<double> gains = Gains({{1000.0, 2000.0}}, width);
    const double lo = Bin(1000.0);
    const double hi = Bin(2000.0);
    for (int b = 0; b < kBins; ++b) {
        EXPECT_GE(gains[b], 0.0) << b;
        EXPECT_LE(gains[b], 1.0) << b;
    }
    // Fades reach a quarter of their width into the span.
    const double mel = [](double f) { return 1125.0 * std::log(1.0 + f / 700.0); }(1000.0);
    // The width is in mels, so its size in hertz depends on the edge: 1000 Hz is about 998.2 mel,
    // 848.2 mel is about 787.8 Hz, and the lower fade is therefore 212.2 Hz or 9.86 bins wide.
    const double fadeIn = 1000.0 - 700.0 * (std::exp((mel - width) / 1125.0) - 1.0);
    // The lower fade runs from bin 39.05 to 48.90, so bin 48 + 2 = 50 is past its end and bin 36 -
    // 1 = 35 lies before its start.
    EXPECT_EQ(gains[int(lo + Bin(fadeIn) / 4.0) + 2], 1.0);
    EXPECT_EQ(gains[int(hi) - 10], 1.0);
    EXPECT_EQ(gains[int(lo - Bin(fadeIn)) - 1], 0.0);
    EXPECT_EQ(gains[1], 0.0);
    EXPECT_EQ(gains[kBins - 2], 0.0);
    // Rising then falling, each monotonic.
    const int peak = int((lo + hi) / 2);
    for (int b = 1; b <= peak; ++b)
        EXPECT_GE(gains[b], gains[b - 1]) << b;
    for (int b = peak + 1; b < kBins; ++b)
        EXPECT_LE(gains[b], gains[b - 1]) << b;
    // A fourth power of a raised cosine: at the fade's middle the gain is 1/16.
    const double s1 = lo + Bin(fadeIn) / 4.0 - Bin(fadeIn);
    const double e1 = lo + Bin(fadeIn) / 4.0;
    // The middle falls at 43.98, between two bins, so the curve is evaluated at bin 44 rather than
    // compared with 1/16 itself.
    const int mid = int(std::ceil((s1 + e1) / 2));
    EXPECT_NEAR(gains[mid], std::pow(0.5 - 0.5 * std::cos(M_PI * (mid - s1) / (e1 - s1)), 4), 1e-6);
}

TEST(PolygonBagSpanMaskTest, CloseSpansOverlapTheirFadesInsteadOfZeroingTheGap)
{
    const std::vector<double> gains = Gains({{1000.0, 1500.0}, {1530.0, 2000.0}}, 150.0f);
    // The gap is 30 Hz, about 1.4 bins, far narrower than the fades; bins 67 to 73 cover it with
    // two more on either side.
    for (int b = int(Bin(1500.0)) - 2; b <= int(Bin(1530.0)) + 2; ++b)
        EXPECT_GT(gains[b], 0.0) << b;
}

TEST(PolygonBagSpanMaskTest, UnusableSpansAreSkippedAndNoIndexLeavesTheSpectrum)
{
    const double nan = std::nan("");
    struct Case {
        const char* what;
        std::vector<Span> spans;
        std::vector<Span> same;
    };
    // A span that sticks out past 0 or half the rate is cut to 0 or 22050 Hz, but one with a NaN
    // or infinite end is dropped whole, as is one that ends below its start.
    const Case cases[] = {
        {"no spans", {}, {}},
        {"above half the rate", {{1000, 2000}, {30000, 40000}}, {{1000, 2000}}},
        {"below 0", {{-500, -100}, {1000, 2000}}, {{1000, 2000}}},
        {"NaN and infinity", {{nan, 100}, {1000, 2000}, {3000, INFINITY}}, {{1000, 2000}}},
        {"empty", {{1000, 2000}, {5000, 4000}}, {{1000, 2000}}},
        {"reaching past both ends", {{-100, 1000}, {20000, 99999}}, {{0, 1000}, {20000, 22050}}},
    };
    for (const Case& c : cases) {
        // ASan catches a write past the N + 2 floats.
        EXPECT_EQ(Gains(c.spans, 100.0f), Gains(c.same, 100.0f)) << c.what;
    }
    // The first case above compares an empty list with itself, so the absolute result is pinned
    // here: no spans means silence, not a pass-through.
    const std::vector<double> none = Gains({}, 100.0f);
    EXPECT_EQ(none, std::vector<double>(kBins, 0.0));
}

TEST(PolygonBagSpanMaskTest, NoChannelsTouchNothing)
{
    std::vector<float> spectrum(2 * kBins, 1.0f);
    float* channels[] = {spectrum.data()};
    // An empty span list would zero a channel, so the surviving ones show that the channel count
    // of 0 was honoured.
    Bag::MaskSpectrum(Bag::Column {0.0, {}}, kRate, kN, 0, channels, 100.0f);
    EXPECT_EQ(spectrum, std::vector<float>(2 * kBins, 1.0f));
}

// With hard edges a selection and its complement (exclusive-or with the whole
// band) split every bin between them: the edge bins by the covered fraction.
TEST(PolygonBagSpanMaskTest, SelectionAndComplementSumToTheInputWithHardEdges)
{
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    const double hzPerBin = kRate / kN;
    for (double fraction : {0.0, 0.1, 0.25, 0.5, 0.6, 0.75, 0.99}) {
        // The fractions move the edges through a bin: 0.25 puts them at bins 40.25, 300.125 and
        // 500.25.
        const double lo = (40.0 + fraction) * hzPerBin;
        const double hi = (300.0 + fraction * 0.5) * hzPerBin;
        const double lo2 = (500.0 + fraction) * hzPerBin;
        const Bag selection({{0, {}}, {1, {}}}, {{{0, lo}, {100, lo}, {100, hi}, {0, hi}, {0, lo}},
                                                 {{0, lo2}, {100, lo2}, {100, kRate / 2}, {0, kRate / 2}, {0, lo2}}});
        Bag complement;
        // Flipping the whole band leaves 0 to lo and hi to lo2, the two spans asserted below; the
        // upper rectangle already ends at half the rate, so nothing remains above it.
        ASSERT_TRUE(selection.SimplifyAndApplyOperation({{{0, 0}, {100, 0}, {100, kRate / 2}, {0, kRate / 2}}},
                                                        Bag::SetOp::ExclusiveOr, complement));
        // Only the position is given here: 50 lies inside the rectangles, which run from 0 to 100,
        // and the calls below fill in the spans.
        std::vector<Bag::Column> kept {{50.0, {}}};
        std::vector<Bag::Column> removed {{50.0, {}}};
        selection.GetSpansAtColumns(kept);
        complement.GetSpansAtColumns(removed);
        ASSERT_EQ(removed[0].spans.size(), 2u);

        std::vector<float> input(2 * kBins);
        for (float& v : input)
            v = value(rng);
        std::vector<float> a = input;
        std::vector<float> b = input;
        float* pa[] = {a.data()};
        float* pb[] = {b.data()};
        Bag::MaskSpectrum(kept[0], kRate, kN, 1, pa, 0.0f);
        Bag::MaskSpectrum(removed[0], kRate, kN, 1, pb, 0.0f);
        // Leaves out bins 0 and 1024, the first and last pair of floats.
        for (int k = 2; k < 2 * kBins - 2; ++k)
            ASSERT_NEAR(a[k] + b[k], input[k], 1e-6) << "fraction " << fraction << " bin " << k / 2;
    }
}

} // namespace
