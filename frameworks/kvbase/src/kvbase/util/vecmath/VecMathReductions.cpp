// Reductions of the vector-math family. Floating-point sums may not be reordered
// by the compiler, so the loops keep eight partial results of their own, which it
// can vectorise.
#include "kvbase/util/vecmath/VecMath.h"

#include <cmath>

namespace Util::VecMath {

namespace {

constexpr int kLanes = 8;

// Term maps an index to the value to add. Whole blocks of eight go to the lanes, the lanes are
// merged, then the tail is added: with n = 19, indices 0 to 15 use lanes and 16 to 18 go straight
// into total. The last bits may differ from a plain left-to-right sum.
template <typename Acc, typename Term> Acc LaneSum(int n, Term term)
{
    Acc lanes[kLanes] = {};
    int i = 0;
    for (; i + kLanes <= n; i += kLanes)
        for (int j = 0; j < kLanes; ++j)
            lanes[j] += term(i + j);
    Acc total = 0;
    for (int j = 0; j < kLanes; ++j)
        total += lanes[j];
    for (; i < n; ++i)
        total += term(i);
    return total;
}

// Needs n of at least 1, because every lane starts from s[0]; this also keeps the lanes valid when
// n is below eight and only the tail loop runs. A NaN in s[0] is never replaced, while later NaNs
// are skipped.
template <typename T, typename Better> T LaneBest(int n, const T* s, Better better)
{
    T lanes[kLanes];
    for (int j = 0; j < kLanes; ++j)
        lanes[j] = s[0];
    int i = 0;
    for (; i + kLanes <= n; i += kLanes)
        for (int j = 0; j < kLanes; ++j)
            lanes[j] = better(s[i + j], lanes[j]) ? s[i + j] : lanes[j];
    T best = lanes[0];
    for (int j = 1; j < kLanes; ++j)
        best = better(lanes[j], best) ? lanes[j] : best;
    for (; i < n; ++i)
        best = better(s[i], best) ? s[i] : best;
    return best;
}

} // namespace

float Sum(int n, const float* source)
{
    if (n <= 0 || !source)
        return 0.0f;
    return LaneSum<float>(n, [source](int i) { return source[i]; });
}

// Empty or null input gives 0, which a caller cannot tell from a real maximum of 0.
float Max(int n, const float* source)
{
    if (n <= 0 || !source)
        return 0.0f;
    return LaneBest(n, source, [](float a, float b) { return a > b; });
}

double Max(int n, const double* source)
{
    if (n <= 0 || !source)
        return 0.0;
    return LaneBest(n, source, [](double a, double b) { return a > b; });
}

float Min(int n, const float* source)
{
    if (n <= 0 || !source)
        return 0.0f;
    return LaneBest(n, source, [](float a, float b) { return a < b; });
}

void MinMax(int n, const float* source, float* minimum, float* maximum)
{
    // Either output may be null; each one wanted costs its own pass over the data.
    const bool empty = n <= 0 || !source;
    if (minimum)
        *minimum = empty ? 0.0f : Min(n, source);
    if (maximum)
        *maximum = empty ? 0.0f : Max(n, source);
}

int MaxIndex(int n, const float* source, float* maximum)
{
    if (n <= 0 || !source) {
        if (maximum)
            *maximum = 0.0f;
        // Index 0 is also the answer for empty input, so check n before using it to address an
        // element.
        return 0;
    }
    int index = 0;
    float best = source[0];
    for (int i = 1; i < n; ++i) {
        // The strict comparison keeps the first of equal maxima: {1, 3, 3} gives index 1.
        if (source[i] > best) {
            best = source[i];
            index = i;
        }
    }
    if (maximum)
        *maximum = best;
    return index;
}

float NormL2(int n, const float* source)
{
    if (n <= 0 || !source)
        return 0.0f;
    // Squares summed in double cannot overflow for finite floats.
    const double sum = LaneSum<double>(n, [source](int i) { return double(source[i]) * double(source[i]); });
    return float(std::sqrt(sum));
}

float DotProduct(int n, const float* a, const float* b)
{
    if (n <= 0 || !a || !b)
        return 0.0f;
    // Products and sum stay in float, unlike the double accumulation in NormL2.
    return LaneSum<float>(n, [a, b](int i) { return a[i] * b[i]; });
}

} // namespace Util::VecMath
