/*
 * Shapes values with a symmetric Kaiser window and evaluates the Bessel function behind its
 * weights. Both public forms share one template and differ in sample type and Bessel routine;
 * weights are computed in double and summed while they are applied, so normalising needs just one
 * more pass.
 */
#include "dsp/blocks/KaiserWindow.h"

#include <algorithm>
#include <cmath>

namespace DSP {

namespace {

template <typename Sample, typename Bessel>
void ApplyKaiser(Sample* values, int count, double beta, KaiserNormalization mode, Bessel bessel)
{
    if (values == nullptr || count < 1)
        return;
    const double c = (count - 1) / 2.0;
    const double denominator = bessel(beta);
    double sum = 0.0;
    // Walks the first half and mirrors it. For count 5, c is 2 and i runs 0, 1, 2 with t = -1,
    // -0.5, 0; the middle point, i = 2, is not mirrored, or it would be weighted twice.
    for (int i = 0; i < (count + 1) / 2; ++i) {
        // A single point has no shape to follow (c would be 0).
        double w = 1.0;
        if (c > 0.0) {
            const double t = (i - c) / c;
            w = bessel(beta * std::sqrt(std::max(0.0, 1.0 - t * t))) / denominator;
        }
        const double weight = mode == KaiserNormalization::Rms ? w * w : w;
        values[i] *= static_cast<Sample>(w);
        sum += weight;
        if (i < count / 2) {
            values[count - 1 - i] *= static_cast<Sample>(w);
            sum += weight;
        }
    }
    if (mode == KaiserNormalization::None)
        return;
    double m = sum / count;
    if (mode == KaiserNormalization::Rms)
        m = std::sqrt(m);
    const Sample scale = static_cast<Sample>(1.0 / m);
    for (int i = 0; i < count; ++i)
        values[i] *= scale;
}

} // namespace

void ApplyKaiserWindow(float* values, int count, float beta, KaiserNormalization mode)
{
    ApplyKaiser(values, count, beta, mode, BesselI0);
}

void ApplyKaiserWindowDouble(double* values, int count, double beta, KaiserNormalization mode)
{
    ApplyKaiser(values, count, beta, mode, BesselI0Series);
}

double BesselI0(double x)
{
    if (x == 0.0)
        return 1.0;
    static constexpr double numerator[] = {
        2.10580722890567e-23, 3.80715242345326e-20, 4.794402575483e-17,  4.35125971262668e-14, 3.0093112711296e-11,
        1.60224679395361e-8,  6.54858370096785e-6,  0.00202591084143397, 0.463076284721,       75.4337328948189,
        8307.92541809429,     571661.130563785,     21641557.2361227,    356644482.244025,     1440482982.27235,
    };
    // The function is even, so both polynomials run in x squared, by Horner's rule.
    const double y = x * x;
    double n = 0.0;
    for (double coefficient : numerator)
        n = n * y + coefficient;
    const double d = ((y - 3076.46912682801) * y + 3476263.32405882) * y - 1440482982.27235;
    return -n / d;
}

double BesselI0Series(double x)
{
    // term holds h^k / k! and its square is the series term: x = 2 gives 1 + 1 + 0.25 + 0.0278 and
    // so on.
    const double h = x / 2.0;
    double sum = 1.0;
    double term = 1.0;
    for (int k = 1; k <= 49; ++k) {
        term = term * h / k;
        const double square = term * term;
        sum += square;
        if (square < 1e-10 * sum)
            break;
    }
    return sum;
}

} // namespace DSP
