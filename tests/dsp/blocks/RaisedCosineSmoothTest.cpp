/*
 * Compares the smoother, for doubles and floats, with a plain weighted sum, and pins down its
 * weights, its edges and the inputs it must leave alone. Direct is the reference: it limits the
 * half width, mirrors indices at both ends and divides by the total weight.
 */
#include "dsp/blocks/RaisedCosineSmooth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

// The weighted window summed term by term.
std::vector<double> Direct(const std::vector<double>& x, int a)
{
    const int n = static_cast<int>(x.size());
    // Keeps the window shorter than the signal, so one reflection is enough: 9 samples with half
    // width 100 use 3. Three samples give 0, which means a plain copy.
    if (n > 2 && a >= n / 2)
        a = n / 2 - 1;
    if (n <= 2 || a <= 0)
        return x;
    std::vector<double> y(x.size());
    for (int k = 0; k < n; ++k) {
        double s = 0.0;
        for (int i = 0; i <= 2 * a; ++i) {
            int j = k - a + i;
            // The two ends mirror differently: index -1 reads x[1], so the first sample isn't
            // repeated, while index n reads x[n - 1], so the last one is.
            if (j < 0)
                j = -j;
            if (j >= n)
                j = 2 * n - 1 - j;
            // The weights add up to 2a + 1, hence the division below. For a = 1 they are 0.5, 2
            // and 0.5, or 1/6, 2/3 and 1/6 after it.
            s += (1.0 - std::cos(M_PI * (2 * i + 1) / (2 * a + 1))) * x[static_cast<std::size_t>(j)];
        }
        y[static_cast<std::size_t>(k)] = s / (2 * a + 1);
    }
    return y;
}

TEST(RaisedCosineSmoothTest, MatchesTheDirectSumForDoublesAndFloats)
{
    std::mt19937 rng(11);
    std::normal_distribution<double> noise;
    struct Case {
        int count;
        int halfWidth;
    };
    const Case cases[] = {{3, 5}, {4, 1}, {5, 2}, {17, 8}, {100, 8}, {1000, 40}, {20000, 4}, {9, 100}};
    for (const Case& c : cases) {
        std::vector<double> x(static_cast<std::size_t>(c.count));
        for (double& v : x)
            v = noise(rng);
        const std::vector<double> expected = Direct(x, c.halfWidth);
        std::vector<double> y(x.size());
        Math::RaisedCosineSmooth(x.data(), y.data(), c.count, c.halfWidth);
        std::vector<float> xf(x.begin(), x.end());
        std::vector<float> yf(x.size());
        Math::RaisedCosineSmooth(xf.data(), yf.data(), c.count, c.halfWidth);
        for (std::size_t k = 0; k < x.size(); ++k) {
            ASSERT_NEAR(y[k], expected[k], 1e-9) << c.count << " " << c.halfWidth << " at " << k;
            ASSERT_NEAR(yf[k], expected[k], 1e-4) << c.count << " " << c.halfWidth << " at " << k;
        }
    }
}

TEST(RaisedCosineSmoothTest, HalfWidthOneWeighsASixthTwoThirdsASixth)
{
    const std::vector<double> x {1.0, 4.0, 2.0, 8.0, 3.0};
    std::vector<double> y(5);
    Math::RaisedCosineSmooth(x.data(), y.data(), 5, 1);
    EXPECT_NEAR(y[0], (4 * x[0] + 2 * x[1]) / 6, 1e-12);
    EXPECT_NEAR(y[2], (x[1] + 4 * x[2] + x[3]) / 6, 1e-12);
    // The mirrored neighbour is x[4] itself, so its weight grows from 4 to 5.
    EXPECT_NEAR(y[4], (x[3] + 5 * x[4]) / 6, 1e-12);

    const std::vector<double> constant(50, 2.5);
    std::vector<double> out(50);
    Math::RaisedCosineSmooth(constant.data(), out.data(), 50, 8);
    for (double v : out)
        EXPECT_NEAR(v, 2.5, 1e-12);

    const std::vector<double> three {1.0, 7.0, -2.0};
    std::vector<double> same(3);
    // Each of these half widths ends up as 0 for three samples, so the output must be an exact
    // copy.
    for (int a : {0, 1, 2, 10}) {
        Math::RaisedCosineSmooth(three.data(), same.data(), 3, a);
        EXPECT_EQ(same, three) << a;
    }
}

} // namespace
