#include "dsp/blocks/IIRState.h"

#include <algorithm>

namespace DSP {

template <typename Sample>
IIRState<Sample>::IIRState(uint32_t order, uint32_t sections, const double* taps)
    : order_(order),
      sections_(sections),
      b_(static_cast<size_t>(sections) * (order + 1)),
      a_(static_cast<size_t>(sections) * order),
      z_(static_cast<size_t>(sections) * order)
{
    SetTaps(taps);
}

template <typename Sample>
void IIRState<Sample>::SetTaps(const double* taps)
{
    const uint32_t width = order_ + 1;
    for (uint32_t s = 0; s < sections_; ++s) {
        const double* section = taps + static_cast<size_t>(s) * 2 * width;
        const double a0 = section[width] != 0.0 ? section[width] : 1.0;
        for (uint32_t i = 0; i < width; ++i)
            b_[s * width + i] = static_cast<Sample>(section[i] / a0);
        for (uint32_t i = 1; i < width; ++i)
            a_[s * order_ + i - 1] = static_cast<Sample>(section[width + i] / a0);
    }
}

template <typename Sample>
void IIRState<Sample>::ClearDelayLine()
{
    std::fill(z_.begin(), z_.end(), Sample(0));
}

template <typename Sample>
void IIRState<Sample>::Filter(int n, Sample* samples)
{
    if (n <= 0 || samples == nullptr)
        return;
    for (uint32_t s = 0; s < sections_; ++s)
        FilterSection(s, n, samples);
}

template <typename Sample>
Sample IIRState<Sample>::FilterSample(Sample x)
{
    Filter(1, &x);
    return x;
}

template <typename Sample>
void IIRState<Sample>::FilterSection(uint32_t section, int n, Sample* samples)
{
    const Sample* b = b_.data() + static_cast<size_t>(section) * (order_ + 1);
    const Sample* a = a_.data() + static_cast<size_t>(section) * order_;
    Sample* z = z_.data() + static_cast<size_t>(section) * order_;
    // The common orders keep their delay line in registers.
    if (order_ == 2) {
        const Sample b0 = b[0], b1 = b[1], b2 = b[2], a1 = a[0], a2 = a[1];
        Sample z1 = z[0], z2 = z[1];
        for (int i = 0; i < n; ++i) {
            const Sample x = samples[i];
            const Sample y = b0 * x + z1;
            z1 = b1 * x - a1 * y + z2;
            z2 = b2 * x - a2 * y;
            samples[i] = y;
        }
        z[0] = z1;
        z[1] = z2;
        return;
    }
    if (order_ == 1) {
        const Sample b0 = b[0], b1 = b[1], a1 = a[0];
        Sample z1 = z[0];
        for (int i = 0; i < n; ++i) {
            const Sample x = samples[i];
            const Sample y = b0 * x + z1;
            z1 = b1 * x - a1 * y;
            samples[i] = y;
        }
        z[0] = z1;
        return;
    }
    const uint32_t m = order_;
    for (int i = 0; i < n; ++i) {
        const Sample x = samples[i];
        const Sample y = b[0] * x + z[0];
        for (uint32_t k = 0; k + 1 < m; ++k)
            z[k] = b[k + 1] * x - a[k] * y + z[k + 1];
        z[m - 1] = b[m] * x - a[m - 1] * y;
        samples[i] = y;
    }
}

template class IIRState<float>;
template class IIRState<double>;

} // namespace DSP
