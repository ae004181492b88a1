/*
 * Checks a cascaded IIR filter against plain difference equations in double. Coefficients are laid
 * out per section as b0 .. bm, a0 .. am, and are divided by a0 when set, through the constructor
 * or SetCoefficients. Process and ProcessSample share one delay line, so any mix of block sizes
 * must continue the same signal until Reset or a coefficient change clears it. Invalid shapes get
 * no states and copy input to output. The remaining tests cover the work buffer, float mode and
 * exact agreement with a cascade written out by hand.
 */
#include "dsp/blocks/MultiChannelIIRFilter.h"

#include "dsp/blocks/FilterDesign.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

// Uniform noise between -1 and 1. The seed is fixed, so repeated runs of a test see the same
// samples.
std::vector<float> Noise(size_t n, unsigned seed = 1)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    std::vector<float> x(n);
    for (float& v : x)
        v = dist(rng);
    return x;
}

// y[n] = (sum b_k x[n-k] - sum_{k>0} a_k y[n-k]) / a0, in double, one section.
std::vector<double> DirectSection(const std::vector<double>& x, const double* c, int order)
{
    std::vector<double> y(x.size());
    for (size_t n = 0; n < x.size(); ++n) {
        // Samples before the start count as zero, which matches a filter with cleared states; the
        // n >= k tests below stand for that.
        double acc = 0.0;
        for (int k = 0; k <= order; ++k)
            if (n >= size_t(k))
                acc += c[k] * x[n - size_t(k)];
        // Feedback starts at k = 1, since a0 belongs to the output being computed and is divided
        // out at the end.
        for (int k = 1; k <= order; ++k)
            if (n >= size_t(k))
                acc -= c[order + 1 + k] * y[n - size_t(k)];
        // Dividing here lets this reference take coefficients that are not normalised, just as the
        // filter does.
        y[n] = acc / c[order + 1];
    }
    return y;
}

std::vector<double> DirectCascade(const std::vector<float>& input, const std::vector<double>& c, int order,
                                  int sections)
{
    std::vector<double> x(input.begin(), input.end());
    // A section takes 2 (order + 1) doubles, 6 for a biquad, so section s starts at 6 s. The
    // output of one is the input of the next, kept in double throughout.
    for (int s = 0; s < sections; ++s)
        x = DirectSection(x, c.data() + size_t(s) * 2 * size_t(order + 1), order);
    return x;
}

void ExpectClose(const std::vector<float>& actual, const std::vector<double>& expected, double tolerance)
{
    // An ASSERT leaves only this helper, not the test that called it; here it keeps the loop from
    // reading past the shorter array.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
        ASSERT_NEAR(actual[i], expected[i], tolerance * (1.0 + std::abs(expected[i]))) << "frame " << i;
}

// One filter layout for the comparison tests: coefficients holds sections times 2 (order + 1)
// values.
struct Shape {
    const char* name;
    uint32_t order, sections;
    std::vector<double> coefficients; // deliberately not normalised
};

std::vector<Shape> Shapes()
{
    std::vector<Shape> shapes;
    double lp[6], hp[6], one[4];
    DSP::DesignLowpassBiquad(lp, 48000, 2000, 0.9);
    DSP::DesignHighpassBiquad(hp, 48000, 150, 0.7071);
    DSP::DesignHighpassOnePole(one, 48000, 300, true);
    std::vector<double> biquad(lp, lp + 6);
    // Scaling all six values by 2.5 leaves the transfer function alone, so the output changes only
    // if the division by a0 is missing.
    for (double& v : biquad)
        v *= 2.5;
    std::vector<double> cascade(lp, lp + 6);
    // The low-pass comes first and the high-pass second, in the order in which the sections run.
    cascade.insert(cascade.end(), hp, hp + 6);
    shapes.push_back({"biquad", 2, 1, biquad});
    shapes.push_back({"two biquads", 2, 2, cascade});
    shapes.push_back({"one pole", 1, 1, std::vector<double>(one, one + 4)});
    // Third order: a one-pole low-pass times a biquad, a0 = 4.
    shapes.push_back({"third order", 3, 1, {0.04, 0.12, 0.12, 0.04, 4.0, -6.4, 4.24, -0.96}});
    return shapes;
}

TEST(MultiChannelIIRFilterTest, ProcessMatchesTheDifferenceEquation)
{
    const std::vector<float> input = Noise(1000);
    for (const Shape& shape : Shapes()) {
        // Built without coefficients here and given them afterwards; the next test passes them to
        // the constructor, so both ways are covered.
        DSP::MultiChannelIIRFilter filter(shape.order, nullptr, shape.sections, 1);
        filter.SetCoefficients(shape.coefficients.data(), false);
        std::vector<float> output(input.size());
        filter.Process(int(input.size()), input.data(), output.data());
        SCOPED_TRACE(shape.name);
        ExpectClose(output, DirectCascade(input, shape.coefficients, int(shape.order), int(shape.sections)), 1e-6);
    }
}

// 1000 frames go through the 256-double work buffer in four chunks; state carries
// over chunks and calls, in place or not, and sample by sample.
TEST(MultiChannelIIRFilterTest, ChunksCallsAndSamplesAgree)
{
    const std::vector<float> input = Noise(1000, 7);
    for (const Shape& shape : Shapes()) {
        SCOPED_TRACE(shape.name);
        DSP::MultiChannelIIRFilter whole(shape.order, shape.coefficients.data(), shape.sections, 1);
        DSP::MultiChannelIIRFilter pieces(shape.order, shape.coefficients.data(), shape.sections, 1);
        DSP::MultiChannelIIRFilter samples(shape.order, shape.coefficients.data(), shape.sections, 1);
        // The capacity is the same for all shapes, though 1000 frames exceed it and must be split
        // as 256, 256, 256 and 232.
        EXPECT_EQ(whole.GetWorkCapacity(), 256);

        // b starts as a copy of the input because the pieces are filtered in place.
        std::vector<float> a(input.size()), b = input, c(input.size());
        whole.Process(int(input.size()), input.data(), a.data());
        size_t done = 0;
        // The calls add up to 1000; 300 and 692 are longer than the buffer, while 7 and 1 are
        // shorter than a usual block.
        for (size_t n : {7u, 300u, 1u, 692u}) {
            pieces.Process(int(n), b.data() + done, b.data() + done);
            done += n;
        }
        for (size_t i = 0; i < input.size(); ++i)
            c[i] = samples.ProcessSample(input[i]);
        // Equal to the bit: splitting the signal must not change the arithmetic.
        EXPECT_EQ(a, b);
        EXPECT_EQ(a, c);
    }
}

TEST(MultiChannelIIRFilterTest, WithoutCoefficientsTheFilterIsTheIdentity)
{
    DSP::MultiChannelIIRFilter filter(2, nullptr, 3, 1);
    ASSERT_TRUE(filter.HasStates());
    // Three sections of b = 1, 0, 0 and a = 1, 0, 0. The default is stored as real coefficients,
    // so GetCoefficients returns 18 values even when none were given.
    EXPECT_EQ(filter.GetCoefficients(), (std::vector<double> {1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0}));
    const std::vector<float> input = Noise(300);
    std::vector<float> output(input.size());
    filter.Process(int(input.size()), input.data(), output.data());
    // Unit coefficients with zero states introduce no rounding, so the output can be compared
    // exactly.
    EXPECT_EQ(output, input);
    EXPECT_EQ(filter.ProcessSample(0.25f), 0.25f);
}

TEST(MultiChannelIIRFilterTest, SetCoefficientsNormalisesEachSectionByItsOwnA0)
{
    DSP::MultiChannelIIRFilter filter(2, nullptr, 3, 1);
    // Section one has a0 = 0 and is stored as given, without dividing. Section two is divided by
    // its 2, so 2, 4, 6 becomes 1, 2, 3, and section three by its 3.
    const std::vector<double> given = {1, 2, 3, 0, 5, 6, 2, 4, 6, 2, 1, 0.5, 3, 0, 0, 3, 0, 0};
    filter.SetCoefficients(given.data(), false);
    EXPECT_EQ(filter.GetCoefficients(),
              (std::vector<double> {1, 2, 3, 0, 5, 6, 1, 2, 3, 1, 0.5, 0.25, 1, 0, 0, 1, 0, 0}));
    // A coefficient change drops the state unless asked to keep it.
    double lp[6];
    DSP::DesignLowpassBiquad(lp, 48000, 500, 0.7071);
    DSP::MultiChannelIIRFilter held(2, lp, 1, 1), fresh(2, lp, 1, 1);
    const std::vector<float> input = Noise(64, 3);
    std::vector<float> scratch(input.size());
    held.Process(int(input.size()), input.data(), scratch.data());
    // The same coefficients again, so a difference from the fresh filter could come only from
    // state left by the 64 samples.
    held.SetCoefficients(lp, false);
    EXPECT_EQ(held.ProcessSample(1.0f), fresh.ProcessSample(1.0f));
}

// Switching coefficients with the state kept continues the delay line: the same as a
// direct TDF-II loop whose coefficients change at that frame.
TEST(MultiChannelIIRFilterTest, KeepStateCarriesTheDelayLineIntoNewCoefficients)
{
    double first[6], second[6];
    DSP::DesignLowpassBiquad(first, 48000, 800, 0.7071);
    DSP::DesignHighpassBiquad(second, 48000, 3000, 1.5);
    const std::vector<float> input = Noise(200, 5);
    DSP::MultiChannelIIRFilter filter(2, first, 1, 1);
    std::vector<float> output(input.size());
    // The first 100 frames leave a non-zero delay line, which the switch below must carry over.
    filter.Process(100, input.data(), output.data());
    filter.SetCoefficients(second, true);
    filter.Process(100, input.data() + 100, output.data() + 100);

    double z1 = 0, z2 = 0;
    for (size_t n = 0; n < input.size(); ++n) {
        const double* c = n < 100 ? first : second;
        // The designs already have a0 = 1, so the reference needs no division.
        const double x = input[n], y = c[0] * x + z1;
        // z1 must be updated before z2, because it takes the z2 of the previous frame.
        z1 = c[1] * x - c[4] * y + z2;
        z2 = c[2] * x - c[5] * y;
        ASSERT_NEAR(output[n], y, 1e-6) << n;
    }

    filter.Reset();
    DSP::MultiChannelIIRFilter fresh(2, second, 1, 1);
    // Reset clears the delay line but keeps the coefficients: the filter matches a new one built
    // from the second set.
    EXPECT_EQ(filter.ProcessSample(0.5f), fresh.ProcessSample(0.5f));
}

TEST(MultiChannelIIRFilterTest, RejectedShapesPassTheirInputThrough)
{
    // Twelve values are enough for the largest case here: two first-order sections need 8, one
    // biquad needs 6.
    const double c[12] = {0.5, 0.5, 1, 0.2, 0.5, 0.5, 1, 0.2, 0, 0, 0, 0};
    const struct {
        const char* name;
        uint32_t order, sections;
        int32_t channels;
    } cases[] = {{"order 0", 0, 1, 1},
                 {"no channels", 2, 1, 0},
                 {"two first-order sections", 1, 2, 1},
                 {"no sections", 2, 0, 1}};
    const std::vector<float> input = Noise(50);
    for (const auto& shape : cases) {
        SCOPED_TRACE(shape.name);
        DSP::MultiChannelIIRFilter filter(shape.order, c, shape.sections, shape.channels);
        EXPECT_FALSE(filter.HasStates());
        // Setting coefficients on a rejected shape must have no effect and must not bring the
        // filter to life.
        filter.SetCoefficients(c, false);
        // The 9s show that the out-of-place call really copies; returning early without writing
        // would pass in place but fail here.
        std::vector<float> inPlace = input, output(input.size(), 9.0f);
        filter.Process(int(input.size()), inPlace.data(), inPlace.data());
        filter.Process(int(input.size()), input.data(), output.data());
        EXPECT_EQ(inPlace, input);
        EXPECT_EQ(output, input);
        EXPECT_EQ(filter.ProcessSample(0.75f), 0.75f);
    }
}

// Shapes other than biquad cascades go through the work buffer in chunks (the cascades
// run straight from the floats).
TEST(MultiChannelIIRFilterTest, ReserveWorkSetsTheChunkBuffer)
{
    double lp[4];
    DSP::DesignHighpassOnePole(lp, 44100, 300, true);
    DSP::MultiChannelIIRFilter filter(1, lp, 1, 2);
    // Requests are capped at 256, while smaller ones, as below, shrink the buffer to exactly what
    // was asked for.
    filter.ReserveWork(1000);
    EXPECT_EQ(filter.GetWorkCapacity(), 256);
    filter.ReserveWork(40);
    EXPECT_EQ(filter.GetWorkCapacity(), 40);
    filter.ReserveWork(4);
    EXPECT_EQ(filter.GetWorkCapacity(), 4);
    // Below 16 the chunks are 16 frames; the result does not change.
    const std::vector<float> input = Noise(100);
    std::vector<float> output(input.size());
    // With 16 frames at a time, 100 frames take six full chunks and one of 4, so the state also
    // has to survive a short last chunk.
    filter.Process(int(input.size()), input.data(), output.data());
    std::vector<double> c(lp, lp + 4);
    ExpectClose(output, DirectCascade(input, c, 1, 1), 1e-6);
    // Process itself has replaced the buffer of 4, so the capacity can change outside ReserveWork.
    EXPECT_EQ(filter.GetWorkCapacity(), 16);
}

TEST(MultiChannelIIRFilterTest, SinglePrecisionModeFiltersInFloat)
{
    double lp[6];
    DSP::DesignLowpassBiquad(lp, 48000, 1000, 0.7071);
    // The last argument switches to single precision.
    DSP::MultiChannelIIRFilter filter(2, lp, 1, 1, 1);
    const std::vector<float> input = Noise(500, 11);
    std::vector<float> output(input.size());
    filter.Process(int(input.size()), input.data(), output.data());
    // Float states round at each step and the error is fed back, so the bound is a hundred times
    // wider than in the double tests.
    ExpectClose(output, DirectCascade(input, std::vector<double>(lp, lp + 6), 2, 1), 1e-4);
    filter.Reset();
    // From cleared states the first output for an input of 1 is b0 alone, rounded to float.
    EXPECT_EQ(filter.ProcessSample(1.0f), static_cast<float>(lp[0]));
}

// Cascades of two to four biquads (and one) run sample by sample, straight from the
// floats: the same samples as converting a chunk, running section after section over it
// in transposed direct form II, and converting back.
TEST(MultiChannelIIRFilterTest, CascadesGiveTheSamplesOfSectionAfterSection)
{
    double lp[6], hp[6];
    DSP::DesignLowpassBiquad(lp, 48000, 3000, 1.3);
    DSP::DesignHighpassBiquad(hp, 48000, 80, 0.6);
    const std::vector<float> input = Noise(3000, 9);
    for (uint32_t sections = 1; sections <= 4; ++sections) {
        std::vector<double> taps;
        for (uint32_t s = 0; s < sections; ++s)
            taps.insert(taps.end(), s % 2 ? hp : lp, (s % 2 ? hp : lp) + 6);
        DSP::MultiChannelIIRFilter filter(2, taps.data(), sections, 1);
        std::vector<float> output(input.size());
        // Six calls of 500 frames, so the state is carried over between blocks while the reference
        // runs the signal in one pass.
        for (size_t done = 0; done < input.size(); done += 500)
            filter.Process(500, input.data() + done, output.data() + done);

        std::vector<double> x(input.begin(), input.end());
        for (uint32_t s = 0; s < sections; ++s) {
            const double* t = taps.data() + 6 * s;
            // Normalised first, then applied: dividing the finished sum instead would round
            // differently and break the exact comparison.
            const double b0 = t[0] / t[3], b1 = t[1] / t[3], b2 = t[2] / t[3], a1 = t[4] / t[3], a2 = t[5] / t[3];
            // The states belong to one section and start from zero for the next.
            double z1 = 0.0, z2 = 0.0;
            for (double& v : x) {
                const double y = b0 * v + z1;
                z1 = b1 * v - a1 * y + z2;
                z2 = b2 * v - a2 * y;
                // Overwrites the sample in place, so the next pass over x filters this section's
                // output.
                v = y;
            }
        }
        // Rounding to float happens once, after the last section; rounding between sections would
        // give different samples.
        const std::vector<float> expected(x.begin(), x.end());
        EXPECT_EQ(output, expected) << sections;
    }
}

} // namespace
