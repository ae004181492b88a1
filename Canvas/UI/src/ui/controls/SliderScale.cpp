/*
 * Converts between integer positions and float values along linear, logarithmic, root, ratio and
 * mirrored curves. The public functions check or fold the type number, then ToValue or ToPosition
 * of Scale picks the curve for signed or unsigned positions. The ratio and mirrored curves split
 * the travel at a point and run a simpler curve on each side, turning the lower side round with
 * Mirror. Nothing is stored between calls, and a change to one direction of a curve needs the
 * matching change in its inverse.
 */
#include "ui/controls/SliderScale.h"

#include <cmath>
#include <limits>

namespace UI {

float ScaleLog10(float x)
{
    // Keeps the result finite around zero, where the logarithm would go to minus infinity. Larger
    // negative inputs still give NaN.
    if (x > -1e-36f && x < 1e-36f)
        return -1e35f;
    return static_cast<float>(std::log10(static_cast<double>(x)));
}

namespace {

float Pow10(float e)
{
    return static_cast<float>(std::pow(10.0, static_cast<double>(e)));
}

// The whole mapping over one position type; positions are worked in 64 bits so that the
// mirrored halves (m + q - p) never overflow.
template <typename P> class Scale {
public:
    using Range = value_range<P>;
    using Values = value_range<float>;

    // rnd(x): half away from zero, then truncated; saturates to P, and NaN gives the first position.
    static P Round(float x, P first)
    {
        // NaN must be caught before the limit tests below, because it fails both comparisons and
        // would reach the integer cast.
        if (std::isnan(x))
            return first;
        // 2.5 becomes 3 and -2.5 becomes -3.
        const double r = x < 0 ? std::trunc(static_cast<double>(x) - 0.5) : std::trunc(static_cast<double>(x) + 0.5);
        // The limits are compared in double because casting an out-of-range floating value to an
        // integer type is undefined. An unsigned result of -3 becomes 0.
        const double lowest = static_cast<double>(std::numeric_limits<P>::lowest());
        const double highest = static_cast<double>(std::numeric_limits<P>::max());
        if (r <= lowest)
            return std::numeric_limits<P>::lowest();
        if (r >= highest)
            return std::numeric_limits<P>::max();
        return static_cast<P>(r);
    }

    static P Clamp(P p, Range r)
    {
        if (p < r.first)
            return r.first;
        if (p > r.last)
            return r.last;
        return p;
    }
    // NaN passes through unchanged, since both comparisons are false. The linear, log and root
    // inverses then end at the first position through Round.
    static float Clamp(float v, Values r)
    {
        if (v < r.first)
            return r.first;
        if (v > r.last)
            return r.last;
        return v;
    }
    // The share of the travel covered by p: 25 in 0..100 gives 0.25. The subtraction is done in 64
    // bits because a full signed range does not fit in 32. The range must not be a single
    // position, which the callers test before dividing here.
    static float T(P p, Range r)
    {
        return static_cast<float>(static_cast<int64_t>(p) - static_cast<int64_t>(r.first)) /
               static_cast<float>(static_cast<int64_t>(r.last) - static_cast<int64_t>(r.first));
    }
    static float Span(Range r)
    {
        return static_cast<float>(static_cast<int64_t>(r.last) - static_cast<int64_t>(r.first));
    }
    // A float holds every integer only up to 16777216, so beyond that neighbouring positions can
    // become the same number.
    static float F(P p) { return static_cast<float>(p); }
    // m + q - p, inside [m, q] whenever p is.
    static P Mirror(P m, P q, P p)
    {
        // Reverses a stretch of travel: in 0..50, 20 becomes 30 and the ends change places.
        // Applying it twice gives p back.
        return static_cast<P>(static_cast<int64_t>(m) + static_cast<int64_t>(q) - static_cast<int64_t>(p));
    }

    static float LinearToValue(P p, Range r, Values v)
    {
        p = Clamp(p, r);
        // A single position has no share of travel to compute, so it stands for the first value.
        // Otherwise position 25 in 0..100 over values -1..1 gives -1 + 0.25 * 2 = -0.5.
        if (r.first == r.last)
            return v.first;
        return v.first + T(p, r) * (v.last - v.first);
    }
    static P LinearToPosition(float x, Range r, Values v)
    {
        x = Clamp(x, v);
        // An empty value range would divide by zero below.
        if (v.first == v.last)
            return r.first;
        return Round(F(r.first) + (x - v.first) / (v.last - v.first) * Span(r), r.first);
    }

    // A logarithm needs a positive range, so one starting at or below zero is moved up until its
    // start is a tenth of its span. Both 0..100 and -50..50 become 10..110, which gives all such
    // ranges the same curve. LogToValue and LogToPosition must use the same shift to stay inverse
    // to each other.
    static Values Shifted(Values v)
    {
        if (v.first <= 0) {
            const float s = (v.last - v.first) / 10 - v.first;
            return {v.first + s, v.last + s};
        }
        return v;
    }
    static float LogToValue(P p, Range r, Values v)
    {
        const Values w = Shifted(v);
        p = Clamp(p, r);
        // The exponent is interpolated, not the value. Halfway along 0..100 (shifted to 10..110)
        // it is about 1.52, so u is about 33.2 and the value returned is about 23.2. A positive
        // range such as 1..1000 is not shifted and gives about 31.6 halfway.
        const float e = r.first == r.last ? ScaleLog10(w.first)
                                          : ScaleLog10(w.first) + T(p, r) * (ScaleLog10(w.last) - ScaleLog10(w.first));
        if (w.first == w.last)
            return v.first;
        const float u = Pow10(e);
        return v.first + (u - w.first) / (w.last - w.first) * (v.last - v.first);
    }
    static P LogToPosition(float x, Range r, Values v)
    {
        const Values w = Shifted(v);
        x = Clamp(x, v);
        // x is carried into the shifted range by its share of the value range before the logarithm
        // is taken. For 0..100, 23.2 becomes 33.2, whose logarithm lies halfway between those of
        // 10 and 110.
        const float s = v.first == v.last ? w.first : w.first + (x - v.first) / (v.last - v.first) * (w.last - w.first);
        const float lw0 = ScaleLog10(w.first);
        const float lw1 = ScaleLog10(w.last);
        // Equal logarithms leave nothing to divide by, so every value maps to the first position.
        if (lw1 == lw0)
            return r.first;
        return Round(F(r.first) + (ScaleLog10(s) - lw0) / (lw1 - lw0) * Span(r), r.first);
    }

    static float Inner(bool log, P p, Range r, Values v) { return log ? LogToValue(p, r, v) : LinearToValue(p, r, v); }
    static P InnerInverse(bool log, float x, Range r, Values v)
    {
        return log ? LogToPosition(x, r, v) : LinearToPosition(x, r, v);
    }
    // The position where the ratio scales place 1.0: 50 percent of 0..1000 is 500. Both directions
    // take it from here, so they split the travel at the same rounded position.
    static P RatioPoint(float ratioPercent, Range r)
    {
        return Round(F(r.first) + ratioPercent / 100 * Span(r), r.first);
    }
    static float RatioToValue(bool log, P p, float ratioPercent, Range r, Values v)
    {
        p = Clamp(p, r);
        const P q = RatioPoint(ratioPercent, r);
        if (p == q)
            return 1.0f;
        if (p > q)
            return Inner(log, p, {q, r.last}, {1.0f, v.last});
        // Below the split the reciprocal is mapped, so the distance from 1.0 grows towards the
        // start. With values 0.25..4 on 0..100 split at 50, linear position 75 gives 2.5, and
        // position 25 gives 1 / 2.5 = 0.4.
        return 1.0f / Inner(log, Mirror(r.first, q, p), {r.first, q}, {1.0f, 1.0f / v.first});
    }
    static P RatioToPosition(bool log, float x, float ratioPercent, Range r, Values v)
    {
        x = Clamp(x, v);
        // Zero and negative values have no usable reciprocal for the lower half, so they go to the
        // start of the travel.
        if (x <= 0)
            return r.first;
        const P q = RatioPoint(ratioPercent, r);
        if (x == 1.0f)
            return q;
        if (x > 1.0f)
            return InnerInverse(log, x, {q, r.last}, {1.0f, v.last});
        return Mirror(r.first, q, InnerInverse(log, 1.0f / x, {r.first, q}, {1.0f, 1.0f / v.first}));
    }

    static float Exponent(int k) { return k == 2 ? 0.5f : k == 3 ? 1.0f / 3.0f : 0.25f; }
    static float Root(float x, int k)
    {
        // A fractional power of a negative number is NaN, so the root is taken of the magnitude
        // and the sign put back: -8 with k = 3 gives -2.
        const float magnitude = static_cast<float>(
            std::pow(std::fabs(static_cast<double>(x)), static_cast<double>(Exponent(k))));
        return x >= 0 ? magnitude : -magnitude;
    }
    static float RootToValue(int k, P p, Range r, Values v)
    {
        p = Clamp(p, r);
        const float a = Root(v.first, k);
        // Positions are spaced evenly in root space and raised to the power k afterwards. For k =
        // 2 and values 0..100, halfway is root 5 and value 25.
        const float x = r.first == r.last ? a : a + T(p, r) * (Root(v.last, k) - a);
        const float magnitude = static_cast<float>(std::pow(std::fabs(static_cast<double>(x)), static_cast<double>(k)));
        // An even power loses the sign, so it is restored here. For k = 2 and values -100..100, a
        // quarter of the travel is root -5 and gives -25.
        return x >= 0 ? magnitude : -magnitude;
    }
    static P RootToPosition(int k, float x, Range r, Values v)
    {
        x = Clamp(x, v);
        const float a = Root(v.first, k);
        const float b = Root(v.last, k);
        if (a == b)
            return r.first;
        return Round(F(r.first) + (Root(x, k) - a) / (b - a) * Span(r), r.first);
    }

    static bool MirroredValid(Values v) { return v.first <= 0 && 0 <= v.last; }
    static P ZeroPoint(Range r, Values v)
    {
        // Zero at an end of the value range sits at that end of the travel. These exits also keep
        // zero out of the logarithms below.
        if (v.last == 0)
            return r.last;
        if (v.first == 0)
            return r.first;
        float zc = F(r.first);
        const float sum = ScaleLog10(v.last) + ScaleLog10(-v.first);
        // The travel is divided by the logarithms of the two limits. For values -10..1000 they are
        // 1 and 3, so on 0..100 the zero lies at 25.
        if (sum != 0)
            zc = F(r.first) + ScaleLog10(-v.first) / sum * Span(r);
        return Round(zc, r.first);
    }
    static float MirroredToValue(P p, Range r, Values v)
    {
        if (!MirroredValid(v))
            return 0.0f;
        p = Clamp(p, r);
        // The ends are answered directly, so they return the exact limits without the rounding of
        // a logarithm and power.
        if (p == r.first)
            return v.first;
        if (p == r.last)
            return v.last;
        const P z = ZeroPoint(r, v);
        if (p == z)
            return 0.0f;
        if (p > z)
            return LogToValue(p, {z, r.last}, {0.0f, v.last});
        // The negative side is a positive log curve over the magnitudes, mirrored so that they
        // grow away from the zero point. With zero at 25 on 0..100, position 5 is read as 20 and
        // the result negated.
        return -LogToValue(Mirror(r.first, z, p), {r.first, z}, {0.0f, -v.first});
    }
    static P MirroredToPosition(float x, Range r, Values v)
    {
        if (!MirroredValid(v))
            return 0;
        x = Clamp(x, v);
        const P z = ZeroPoint(r, v);
        if (x == 0)
            return z;
        if (x > 0)
            return LogToPosition(x, {z, r.last}, {0.0f, v.last});
        // The magnitude is located as if it grew upwards from the first position, then mirrored so
        // that larger magnitudes lie further below the zero point.
        return Mirror(r.first, z, LogToPosition(-x, {r.first, z}, {0.0f, -v.first}));
    }

    static float ToValue(int type, P p, float ratioPercent, Range r, Values v)
    {
        // The ratio types differ only in the log flag, and types 4 to 6 pass the powers 2 to 4.
        // The default serves type 7, as the public functions have already rejected or folded other
        // numbers. A new type must be added to both switches and to the checks below.
        switch (type) {
        case 0:
            return LinearToValue(p, r, v);
        case 1:
            return LogToValue(p, r, v);
        case 2:
            return RatioToValue(false, p, ratioPercent, r, v);
        case 3:
            return RatioToValue(true, p, ratioPercent, r, v);
        case 4:
            return RootToValue(2, p, r, v);
        case 5:
            return RootToValue(3, p, r, v);
        case 6:
            return RootToValue(4, p, r, v);
        default:
            return MirroredToValue(p, r, v);
        }
    }
    static P ToPosition(int type, float x, float ratioPercent, Range r, Values v)
    {
        switch (type) {
        case 0:
            return LinearToPosition(x, r, v);
        case 1:
            return LogToPosition(x, r, v);
        case 2:
            return RatioToPosition(false, x, ratioPercent, r, v);
        case 3:
            return RatioToPosition(true, x, ratioPercent, r, v);
        case 4:
            return RootToPosition(2, x, r, v);
        case 5:
            return RootToPosition(3, x, r, v);
        case 6:
            return RootToPosition(4, x, r, v);
        default:
            return MirroredToPosition(x, r, v);
        }
    }
};

using Signed = Scale<int32_t>;
using Unsigned = Scale<uint32_t>;

bool SignedSupports(int type)
{
    return type >= 0 && type <= 7 && type != 2 && type != 4;
}
// Unknown types (negative ones too) fall to the mirrored log, as every type from 7 on does.
int UnsignedType(int type)
{
    return type >= 0 && type <= 6 ? type : 7;
}

} // namespace

float ScalePositionToValue(int type, int32_t position, float ratioPercent, value_range<int32_t> positions,
                           value_range<float> values)
{
    return SignedSupports(type) ? Signed::ToValue(type, position, ratioPercent, positions, values) : 0.0f;
}

int32_t ScaleValueToPosition(int type, float value, float ratioPercent, value_range<int32_t> positions,
                             value_range<float> values)
{
    return SignedSupports(type) ? Signed::ToPosition(type, value, ratioPercent, positions, values) : 0;
}

float ScaleUnsignedPositionToValue(int type, uint32_t position, float ratioPercent, value_range<uint32_t> positions,
                                   value_range<float> values)
{
    return Unsigned::ToValue(UnsignedType(type), position, ratioPercent, positions, values);
}

uint32_t ScaleValueToUnsignedPosition(int type, float value, float ratioPercent, value_range<uint32_t> positions,
                                      value_range<float> values)
{
    return Unsigned::ToPosition(UnsignedType(type), value, ratioPercent, positions, values);
}

// These linear forms skip the type dispatch and give the same results as type 0 of the general
// functions.
float LinearPositionToValue(int32_t position, value_range<int32_t> positions, value_range<float> values)
{
    return Signed::LinearToValue(position, positions, values);
}
float LinearPositionToValue(uint32_t position, value_range<uint32_t> positions, value_range<float> values)
{
    return Unsigned::LinearToValue(position, positions, values);
}
int32_t LinearValueToPosition(float value, value_range<int32_t> positions, value_range<float> values)
{
    return Signed::LinearToPosition(value, positions, values);
}
uint32_t LinearValueToPosition(float value, value_range<uint32_t> positions, value_range<float> values)
{
    return Unsigned::LinearToPosition(value, positions, values);
}

} // namespace UI
