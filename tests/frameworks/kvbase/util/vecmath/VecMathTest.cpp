/*
 * Exercises the vector routines on small arrays whose results can be worked out by hand, or
 * against a plain scalar loop or std::complex. The in-place forms overwrite one of their operands,
 * so the arithmetic tests chain calls on one buffer and each expectation depends on the calls
 * before it. Comparisons are exact where no rounding is expected and use a tolerance where sums,
 * logarithms or trigonometry round. Memory and random states are created and released through the
 * library's own pairs of calls.
 */
#include "kvbase/util/vecmath/VecMath.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <complex>
#include <cstdint>
#include <limits>
#include <numbers>
#include <vector>

namespace VM = Util::VecMath;

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Computes each element from its index instead of adding step repeatedly, so no rounding builds
// up: Ramp(5, 100, 1) is exactly 100 to 104. n must not be negative, because it is cast to size_t
// for the allocation.
std::vector<float> Ramp(int n, float start, float step)
{
    std::vector<float> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        v[size_t(i)] = start + step * float(i);
    return v;
}

TEST(VecMathTest, EmptyCountsAndNullArraysDoNothing)
{
    // Every family must skip a count of 0 with null arrays, and a null array with a count.
    for (int n : {0, -3, 4}) {
        // The casts choose the overload, since a bare nullptr fits several element types. In the
        // round with n = 4 only a null check can prevent the access.
        VM::Copy(n, static_cast<const float*>(nullptr), nullptr);
        VM::Copy(n, static_cast<const uint8_t*>(nullptr), nullptr);
        VM::Move(n, static_cast<const double*>(nullptr), nullptr);
        VM::Set(n, static_cast<float*>(nullptr), 1.0f);
        VM::Zero(n, static_cast<int32_t*>(nullptr));
        VM::Convert(n, static_cast<const double*>(nullptr), static_cast<float*>(nullptr));
        VM::ConvertScaled(n, static_cast<const int16_t*>(nullptr), static_cast<float*>(nullptr), 15);
        VM::Interleave(2, n, nullptr, nullptr);
        VM::Deinterleave(2, n, static_cast<const double*>(nullptr), nullptr);
        VM::Add(n, nullptr, nullptr, nullptr);
        VM::MulInPlace(n, static_cast<const VM::ComplexFloat*>(nullptr), nullptr);
        VM::AddProduct(n, static_cast<const float*>(nullptr), nullptr, nullptr);
        VM::Clamp(n, nullptr, {0.0f, 1.0f});
        VM::Flip(n, nullptr);
        VM::CartToPolar(n, nullptr, nullptr, nullptr);
        VM::WindowHann(n, static_cast<double*>(nullptr));
        VM::WindowKaiser(n, nullptr, 2.0f);
    }
    // A given destination stays untouched when the source is missing.
    float d[4] = {1, 2, 3, 4};
    VM::Copy(4, static_cast<const float*>(nullptr), d);
    VM::AddInPlace(4, static_cast<const float*>(nullptr), d);
    EXPECT_EQ(d[0], 1.0f);
    EXPECT_EQ(d[3], 4.0f);
}

TEST(VecMathTest, ReductionsOfNothingAnswerZero)
{
    const float* none = nullptr;
    EXPECT_EQ(VM::Sum(0, none), 0.0f);
    EXPECT_EQ(VM::Max(0, none), 0.0f);
    EXPECT_EQ(VM::Max(0, static_cast<const double*>(nullptr)), 0.0);
    EXPECT_EQ(VM::Min(0, none), 0.0f);
    EXPECT_EQ(VM::NormL2(0, none), 0.0f);
    EXPECT_EQ(VM::DotProduct(0, none, none), 0.0f);
    // Starting both at 7 proves that MinMax writes 0 for an empty array instead of leaving its
    // outputs alone.
    float minimum = 7, maximum = 7;
    VM::MinMax(0, none, &minimum, &maximum);
    EXPECT_EQ(minimum, 0.0f);
    EXPECT_EQ(maximum, 0.0f);
    EXPECT_EQ(VM::MaxIndex(0, none, &maximum), 0);
    // Values below zero must not be hidden by a zero start.
    const float negatives[] = {-3, -1, -2};
    EXPECT_EQ(VM::Max(3, negatives), -1.0f);
}

// The reductions keep partial results in lanes; extremes and sums must survive
// every tail length.
TEST(VecMathTest, ReductionsAgreeWithAPlainLoopForEveryTailLength)
{
    // The lengths fall on both sides of 8 and 16, and 1027 leaves 3 elements over after whole
    // groups of 4, 8 or 16.
    for (int n : {1, 2, 7, 8, 9, 15, 16, 17, 100, 1027}) {
        SCOPED_TRACE(n);
        std::vector<float> a(static_cast<size_t>(n)), b(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            a[size_t(i)] = float(std::sin(i * 1.3)) * 10.0f;
            b[size_t(i)] = float(std::cos(i * 0.7));
        }
        // Put the extremes in the last element, where a tail loop must find them.
        a.back() = 50.0f;
        // One element has no neighbour, so there 50 is both minimum and maximum. For longer arrays
        // -50 is the minimum, because the sine values stay within 10 of zero.
        if (n > 1)
            a[size_t(n) - 2] = -50.0f;

        // The reference sums are kept in double so that their own rounding stays far below the
        // 1e-3 allowed to the float routines. Extremes are picked, not computed, and are therefore
        // compared exactly.
        double sum = 0, dot = 0, squares = 0;
        float lo = a[0], hi = a[0];
        for (int i = 0; i < n; ++i) {
            sum += a[size_t(i)];
            dot += double(a[size_t(i)]) * b[size_t(i)];
            squares += double(a[size_t(i)]) * a[size_t(i)];
            lo = std::min(lo, a[size_t(i)]);
            hi = std::max(hi, a[size_t(i)]);
        }
        EXPECT_NEAR(VM::Sum(n, a.data()), sum, 1e-3);
        EXPECT_NEAR(VM::DotProduct(n, a.data(), b.data()), dot, 1e-3);
        EXPECT_NEAR(VM::NormL2(n, a.data()), std::sqrt(squares), 1e-3);
        EXPECT_EQ(VM::Max(n, a.data()), hi);
        EXPECT_EQ(VM::Min(n, a.data()), lo);
        float minimum = 0, maximum = 0;
        VM::MinMax(n, a.data(), &minimum, &maximum);
        EXPECT_EQ(minimum, lo);
        EXPECT_EQ(maximum, hi);
        // Widening a float to double loses nothing, so the double form must find exactly the same
        // maximum.
        const std::vector<double> wide(a.begin(), a.end());
        EXPECT_EQ(VM::Max(n, wide.data()), double(hi));
    }
}

TEST(VecMathTest, MaxIndexGivesTheFirstLargest)
{
    const float values[] = {1, 5, 2};
    float maximum = 0;
    EXPECT_EQ(VM::MaxIndex(3, values, &maximum), 1);
    EXPECT_EQ(maximum, 5.0f);
    EXPECT_EQ(VM::MaxIndex(3, values), 1);
    // The largest value sits at indexes 1, 2 and 3; a search that also replaced its candidate on
    // equality would answer 3.
    const float ties[] = {-1, 4, 4, 4};
    EXPECT_EQ(VM::MaxIndex(4, ties), 1);
}

TEST(VecMathTest, ClampFamilies)
{
    float v[] = {-3, 0.5f, 2};
    VM::Clamp(3, v, {-1.0f, 1.0f});
    EXPECT_EQ(v[0], -1.0f);
    EXPECT_EQ(v[1], 0.5f);
    EXPECT_EQ(v[2], 1.0f);

    // ClampBelow raises what lies under the bound and ClampAbove lowers what lies over it: against
    // 0, {-2, 0, 3} becomes {0, 0, 3} and {-2, 0, 0}.
    float below[] = {-2, 0, 3};
    VM::ClampBelow(3, below, 0.0f);
    EXPECT_EQ(below[0], 0.0f);
    EXPECT_EQ(below[2], 3.0f);
    float above[] = {-2, 0, 3};
    VM::ClampAbove(3, above, 0.0f);
    EXPECT_EQ(above[0], -2.0f);
    EXPECT_EQ(above[2], 0.0f);

    float every[] = {1, 5, -2};
    const float other[] = {3, 4, -1};
    VM::MaxEvery(3, other, every);
    EXPECT_EQ(every[0], 3.0f);
    EXPECT_EQ(every[1], 5.0f);
    EXPECT_EQ(every[2], -1.0f);
    // every now holds {3, 5, -1} from MaxEvery, so against {3, 4, -1} only the middle value drops.
    VM::MinEvery(3, other, every);
    EXPECT_EQ(every[0], 3.0f);
    EXPECT_EQ(every[1], 4.0f);
    EXPECT_EQ(every[2], -1.0f);
}

TEST(VecMathTest, ConversionsScaleAndSaturate)
{
    const int16_t half16 = 16384;
    float f = 0;
    // The last argument is a power of two to divide by: 16384 / 2^15 = 0.5, and below 2^29 / 2^31
    // = 0.25.
    VM::ConvertScaled(1, &half16, &f, 15);
    EXPECT_EQ(f, 0.5f);
    const int32_t quarter32 = 1 << 29;
    double d = 0;
    VM::ConvertScaled(1, &quarter32, &d, 31);
    EXPECT_EQ(d, 0.25);
    // A scale beyond float's exponent range is clamped, not turned into 2^-1000 = 0.
    const int32_t big = 1 << 30;
    VM::ConvertScaled(1, &big, &f, 1000);
    // The scale of 1000 acts as 127, so 2^30 becomes 2^-97, which a float still holds as a normal
    // number.
    EXPECT_EQ(f, std::ldexp(1.0f, 30 - 127));
    // Negative scales multiply.
    const int16_t three = 3;
    // Dividing by 2^-2 is multiplying by 4, so 3 becomes 12.
    VM::ConvertScaled(1, &three, &f, -2);
    EXPECT_EQ(f, 12.0f);

    const double wide[] = {1e300, -1e300, 0.1, double(kNaN)};
    float narrow[4];
    VM::Convert(4, wide, narrow);
    // Doubles beyond float's range land on the largest finite float of the same sign, not on
    // infinity, while NaN passes through as NaN.
    EXPECT_EQ(narrow[0], FLT_MAX);
    EXPECT_EQ(narrow[1], -FLT_MAX);
    EXPECT_EQ(narrow[2], 0.1f);
    EXPECT_TRUE(std::isnan(narrow[3]));
    double back[3];
    VM::Convert(3, narrow, back);
    // Narrowing already rounded 0.1 to float, and widening cannot restore it, so the result equals
    // double(0.1f) and not 0.1.
    EXPECT_EQ(back[2], double(0.1f));
}

TEST(VecMathTest, CopyMoveSetZero)
{
    std::vector<float> v = Ramp(10, 0, 1);
    // Overlapping move to the right keeps every value.
    VM::Move(8, v.data(), v.data() + 2);
    // v began as 0 to 9. A simple forward copy would read elements it had already overwritten and
    // give 0, 1, 0, 1 and so on.
    for (int i = 2; i < 10; ++i)
        EXPECT_EQ(v[size_t(i)], float(i - 2));
    std::vector<int32_t> ints(5, 9);
    // Index 2 becoming 0 shows that the count is in elements, not bytes, and index 3 keeping 9
    // shows where it stops.
    VM::Zero(3, ints.data());
    EXPECT_EQ(ints[2], 0);
    EXPECT_EQ(ints[3], 9);
    VM::Set(5, ints.data(), -4);
    EXPECT_EQ(ints[4], -4);
    const int16_t shorts[] = {1, -2, 3};
    int16_t shortCopy[3] = {};
    VM::Copy(3, shorts, shortCopy);
    EXPECT_EQ(shortCopy[1], -2);
}

TEST(VecMathTest, InterleaveAndDeinterleaveAreFrameMajor)
{
    for (int channels : {1, 2, 3}) {
        SCOPED_TRACE(channels);
        const int frames = 5;
        std::vector<std::vector<float>> source;
        std::vector<const float*> sourcePointers;
        for (int c = 0; c < channels; ++c) {
            // Channel c holds c * 100 + f at frame f, so every value tells its own place: two
            // channels mix to 0, 100, 1, 101 and so on.
            source.push_back(Ramp(frames, float(c) * 100, 1));
            // Growing source moves the inner vectors, but a moved vector keeps its heap buffer, so
            // the pointers collected earlier stay valid.
            sourcePointers.push_back(source.back().data());
        }
        std::vector<float> mixed(size_t(channels * frames));
        VM::Interleave(channels, frames, sourcePointers.data(), mixed.data());
        for (int f = 0; f < frames; ++f)
            for (int c = 0; c < channels; ++c)
                ASSERT_EQ(mixed[size_t(f * channels + c)], float(c * 100 + f));

        // Deinterleave writes through an array of channel pointers, so each destination must
        // already have room for all frames.
        std::vector<std::vector<float>> split(static_cast<size_t>(channels),
                                              std::vector<float>(static_cast<size_t>(frames)));
        std::vector<float*> splitPointers;
        for (auto& s : split)
            splitPointers.push_back(s.data());
        VM::Deinterleave(channels, frames, mixed.data(), splitPointers.data());
        EXPECT_EQ(split, source);

        const std::vector<double> mixedWide(mixed.begin(), mixed.end());
        std::vector<std::vector<double>> splitWide(static_cast<size_t>(channels),
                                                   std::vector<double>(static_cast<size_t>(frames)));
        std::vector<double*> wide;
        for (auto& s : splitWide)
            wide.push_back(s.data());
        VM::Deinterleave(channels, frames, mixedWide.data(), wide.data());
        // The last frame of the last channel is the furthest element read; for three channels it
        // is 204.
        EXPECT_EQ(splitWide[size_t(channels) - 1][4], double((channels - 1) * 100 + 4));
    }
}

TEST(VecMathTest, RealArithmetic)
{
    const float a[] = {1, 2, 3}, b[] = {4, -5, 0.5f};
    float d[3];
    VM::Add(3, a, b, d);
    EXPECT_EQ(d[1], -3.0f);
    VM::Mul(3, a, b, d);
    EXPECT_EQ(d[1], -10.0f);
    // From here d[2] is followed down the chain: 3 x 2 = 6, and each later call works on what the
    // previous one left.
    VM::MulConst(3, a, d, 2.0f);
    EXPECT_EQ(d[2], 6.0f);
    VM::AddProductConst(3, a, d, 10.0f); // 6 + 30
    EXPECT_EQ(d[2], 36.0f);
    VM::AddProduct(3, a, b, d); // 36 + 1.5
    EXPECT_EQ(d[2], 37.5f);
    // The constant is the left operand: 40 - 37.5 = 2.5, not -2.5.
    VM::SubFromConst(3, d, 40.0f);
    EXPECT_EQ(d[2], 2.5f);
    VM::AddConst(3, d, 1.0f);
    VM::SubConst(3, d, 0.5f);
    EXPECT_EQ(d[2], 3.0f);
    VM::MulConstInPlace(3, d, -1.0f);
    EXPECT_EQ(d[2], -3.0f);
    VM::MulInPlace(3, a, d);
    EXPECT_EQ(d[2], -9.0f);

    double x[] = {1.5, 2}, y[] = {2, 4}, z[2];
    VM::Mul(2, x, y, z);
    VM::AddInPlace(2, x, z);
    VM::MulConstInPlace(2, z, 0.5);
    VM::MulInPlace(2, y, z);
    // The expression repeats the four calls in order: 1.5 x 2 = 3, plus 1.5 is 4.5, halved is
    // 2.25, times 2 is 4.5. The second element ends at 20 the same way.
    EXPECT_EQ(z[0], (1.5 * 2 + 1.5) * 0.5 * 2);
    EXPECT_EQ(z[1], (2.0 * 4 + 2) * 0.5 * 4);

    float e[] = {0, 1, -1};
    VM::Exp(3, e);
    EXPECT_NEAR(e[1], std::numbers::e_v<float>, 1e-6);
    // Ln works on the output of Exp in the same array, so e should return to about {0, 1, -1}.
    VM::Ln(3, e);
    EXPECT_NEAR(e[0], 0.0f, 1e-7);
    EXPECT_NEAR(e[2], -1.0f, 1e-6);
}

TEST(VecMathTest, FlipReversesOddAndEvenCounts)
{
    // An odd count has a middle element that must stay put and an even one has none; a single
    // element is nothing but the middle.
    for (int n : {1, 4, 5}) {
        std::vector<float> v = Ramp(n, 0, 1);
        VM::Flip(n, v.data());
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(v[size_t(i)], float(n - 1 - i)) << n;
    }
}

TEST(VecMathTest, ComplexProductsMatchStdComplex)
{
    const std::vector<VM::ComplexFloat> a = {{1, 2}, {-3, 0.5f}, {0, -1}}, b = {{4, -1}, {2, 2}, {-0.5f, 3}};
    // acc starts with non-zero values, so an AddProduct that overwrote instead of adding would be
    // caught.
    std::vector<VM::ComplexFloat> d(3), acc = {{1, 1}, {0, 0}, {-2, 5}};
    VM::Mul(3, a.data(), b.data(), d.data());
    VM::AddProduct(3, a.data(), b.data(), acc.data());
    for (size_t i = 0; i < 3; ++i) {
        // For the first pair (1 + 2i)(4 - i) = 6 + 7i, and acc goes from 1 + i to 7 + 8i.
        const std::complex<double> p = std::complex<double>(a[i].re, a[i].im) * std::complex<double>(b[i].re, b[i].im);
        EXPECT_FLOAT_EQ(d[i].re, float(p.real()));
        EXPECT_FLOAT_EQ(d[i].im, float(p.imag()));
        const std::complex<double> start[] = {{1, 1}, {0, 0}, {-2, 5}};
        EXPECT_FLOAT_EQ(acc[i].re, float(start[i].real() + p.real()));
        EXPECT_FLOAT_EQ(acc[i].im, float(start[i].imag() + p.imag()));
    }
    // In place: the destination is also the first factor.
    std::vector<VM::ComplexFloat> inPlace = a;
    // Each new part depends on both old parts, so the destination's re must not be overwritten
    // before im has been computed from it.
    VM::MulInPlace(3, b.data(), inPlace.data());
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(inPlace[i].re, d[i].re);
        EXPECT_FLOAT_EQ(inPlace[i].im, d[i].im);
    }
    float power[3];
    VM::PowerSpectrum(3, a.data(), power);
    // The power is re^2 + im^2 with no square root: 1 + 4 = 5, and 9 + 0.25 = 9.25 for the next.
    EXPECT_EQ(power[0], 5.0f);
    EXPECT_EQ(power[1], 9.25f);
}

TEST(VecMathTest, PolarFormsAndNonFiniteMagnitudes)
{
    const VM::ComplexFloat values[] = {{3, 4}, {kInf, 1}, {kNaN, 0}, {0, -2}, {3e30f, 4e30f}};
    float magnitudes[5], phases[5];
    VM::CartToPolar(5, values, magnitudes, phases);
    EXPECT_FLOAT_EQ(magnitudes[0], 5.0f);
    EXPECT_FLOAT_EQ(phases[0], std::atan2(4.0f, 3.0f));
    // Infinite and NaN magnitudes are replaced by 0, so one bad value does not spread into later
    // sums.
    EXPECT_EQ(magnitudes[1], 0.0f);
    EXPECT_EQ(magnitudes[2], 0.0f);
    EXPECT_FLOAT_EQ(phases[3], -std::numbers::pi_v<float> / 2);
    // Large but finite values keep their magnitude (their squares overflow a float).
    EXPECT_FLOAT_EQ(magnitudes[4], 5e30f);

    VM::ComplexFloat back[5];
    // Only the first value makes the round trip, because a magnitude replaced by 0 no longer holds
    // its input.
    VM::PolarToCart(1, magnitudes, phases, back);
    EXPECT_NEAR(back[0].re, 3.0f, 1e-5);
    EXPECT_NEAR(back[0].im, 4.0f, 1e-5);
}

TEST(VecMathTest, MallocAlignsTo64Bytes)
{
    // A count of zero or less gives null, so callers must not take null to mean only that memory
    // ran out.
    EXPECT_EQ(VM::Malloc(0), nullptr);
    EXPECT_EQ(VM::Malloc<float>(-1), nullptr);
    uint8_t* bytes = VM::Malloc(3);
    float* floats = VM::Malloc<float>(17);
    double* doubles = VM::Malloc<double>(5);
    for (const void* p :
         {static_cast<const void*>(bytes), static_cast<const void*>(floats), static_cast<const void*>(doubles)}) {
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 64, 0u);
    }
    floats[16] = 1.0f; // the whole count is usable
    doubles[4] = 1.0;
    VM::Free(bytes);
    VM::Free(floats);
    VM::Free(doubles);
    VM::Free(nullptr);
    EXPECT_EQ(VM::Init(), 0);
}

// One row pairs the float and double forms of a window with its expected values. The pointers take
// only a count and an array, so a window with a further parameter needs a wrapper.
struct WindowCase {
    const char* name;
    void (*apply)(int, float*);
    void (*applyDouble)(int, double*);
    std::vector<float> expected; // the window of 5 points
};

// Fixes the shape parameter so that the call fits WindowCase; with -0.16 the five points are 0,
// 0.34, 1, 0.34 and 0.
void Blackman(int n, float* b)
{
    VM::WindowBlackman(n, b, -0.16f);
}
void BlackmanDouble(int n, double* b)
{
    VM::WindowBlackman(n, b, -0.16);
}

TEST(VecMathTest, WindowsOfFivePointsAndTheirDoubleForms)
{
    // Each overloaded window name appears twice in its row, and the pointer type of the field
    // selects the float or the double form.
    const WindowCase cases[] = {
        {"Bartlett", VM::WindowBartlett, VM::WindowBartlett, {0, 0.5f, 1, 0.5f, 0}},
        {"Hann", VM::WindowHann, VM::WindowHann, {0, 0.5f, 1, 0.5f, 0}},
        {"Hamming", VM::WindowHamming, VM::WindowHamming, {0.08f, 0.54f, 1, 0.54f, 0.08f}},
        {"Blackman", Blackman, BlackmanDouble, {0, 0.34f, 1, 0.34f, 0}},
    };
    for (const WindowCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting from 2 instead of 1 shows that a window multiplies the data in place: the
        // Hamming ends become 2 x 0.08 = 0.16.
        std::vector<float> w(5, 2.0f);
        c.apply(5, w.data());
        for (size_t i = 0; i < 5; ++i)
            EXPECT_NEAR(w[i], 2.0f * c.expected[i], 1e-6) << i;

        // The double form computes at float precision: exactly what the float form gives.
        std::vector<double> wide(7);
        std::vector<float> narrow(7);
        for (size_t i = 0; i < 7; ++i) {
            wide[i] = 1.0 + 0.1 * double(i);
            narrow[i] = float(wide[i]);
        }
        c.applyDouble(7, wide.data());
        c.apply(7, narrow.data());
        for (size_t i = 0; i < 7; ++i)
            EXPECT_EQ(wide[i], double(narrow[i])) << i;

        // A window of one point is 1.
        float single = 3.0f;
        // With one point n - 1 is 0, so a formula dividing by it would give NaN instead of leaving
        // 3.
        c.apply(1, &single);
        EXPECT_EQ(single, 3.0f);
    }
}

TEST(VecMathTest, KaiserWindowIsSymmetricAndFollowsItsShape)
{
    std::vector<float> flat(9, 1.0f);
    // A shape of 0 makes beta 0, and I0(0) = 1, so every weight is 1 and the data stays as it was.
    VM::WindowKaiser(9, flat.data(), 0.0f);
    for (float v : flat)
        EXPECT_FLOAT_EQ(v, 1.0f);

    // alpha x (n - 1) / 2 = beta = 6: the ends are 1 / I0(6) = 1 / 67.2344070...
    std::vector<float> w(9, 1.0f);
    // Here 1.5 x 8 / 2 = 6. Beta grows with the length, so changing 9 also changes the expected
    // end value.
    VM::WindowKaiser(9, w.data(), 1.5f);
    EXPECT_FLOAT_EQ(w[4], 1.0f);
    EXPECT_NEAR(w[0], 1.0 / 67.23440697647797, 1e-7);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(w[i], w[8 - i]);
        EXPECT_LT(w[i], w[i + 1]);
    }
}

TEST(VecMathTest, UniformRandomStaysInItsRangeAndRepeatsFromTheSeed)
{
    VM::RandUniformState* first = nullptr;
    VM::RandUniformState* second = nullptr;
    VM::RandUniformState* other = nullptr;
    // RandUniformInit stores the new state through the pointer's address; each state needs its own
    // RandUniformFree.
    VM::RandUniformInit(&first, -1.0f, 3.0f, 42);
    VM::RandUniformInit(&second, -1.0f, 3.0f, 42);
    VM::RandUniformInit(&other, -1.0f, 3.0f, 43);
    ASSERT_NE(first, nullptr);
    std::vector<float> a(4000), b(4000), c(4000);
    VM::RandUniform(first, 4000, a.data());
    VM::RandUniform(second, 4000, b.data());
    VM::RandUniform(other, 4000, c.data());
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    double mean = 0;
    for (float v : a) {
        ASSERT_GE(v, -1.0f);
        ASSERT_LT(v, 3.0f);
        mean += v;
    }
    // The middle of -1 to 3 is 1. The mean of 4000 uniform draws over a width of 4 has a standard
    // error near 0.018, so 0.1 leaves wide room.
    EXPECT_NEAR(mean / 4000, 1.0, 0.1);
    // Continuing gives new values, not the start again.
    float next[4];
    VM::RandUniform(first, 4, next);
    EXPECT_NE(next[0], a[0]);
    VM::RandUniformFree(first);
    VM::RandUniformFree(second);
    VM::RandUniformFree(other);
    VM::RandUniformFree(nullptr);

    // A range that rounding could close still never yields its upper bound.
    VM::RandUniformState* narrow = nullptr;
    // No float lies between 1 and its upper neighbour, so 1 is the only permitted value and any
    // rounding up would be caught.
    VM::RandUniformInit(&narrow, 1.0f, std::nextafter(1.0f, 2.0f), 7);
    float values[256];
    VM::RandUniform(narrow, 256, values);
    for (float v : values)
        ASSERT_EQ(v, 1.0f);
    VM::RandUniformFree(narrow);
}

} // namespace
