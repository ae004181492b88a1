/*
 * Runs samples through a cascade of recursive sections whose taps and delay elements lie in three
 * flat arrays, indexed per section. SetTaps fills the tap arrays, and the filtering calls read
 * them and update the delay line. Small second-order cascades go through FilterCascade, which
 * takes each sample through the whole cascade; other shapes go through FilterSection, one section
 * over the block at a time. Both paths store the delay elements in the same layout, so a signal
 * may be split into blocks and the next call carries on where the last one ended.
 */
#include "dsp/blocks/IIRState.h"

#include <algorithm>

namespace DSP {

template <typename Sample>
IIRState<Sample>::IIRState(uint32_t order, uint32_t sections, const double* taps)
    : order_(order), sections_(sections), b_(static_cast<size_t>(sections) * (order + 1)),
      a_(static_cast<size_t>(sections) * order), z_(static_cast<size_t>(sections) * order)
{
    SetTaps(taps);
}

template <typename Sample> void IIRState<Sample>::SetTaps(const double* taps)
{
    const uint32_t width = order_ + 1;
    for (uint32_t s = 0; s < sections_; ++s) {
        // For order 2 a section takes six doubles, b0 b1 b2 a0 a1 a2, so section 1 starts at taps
        // + 6.
        const double* section = taps + static_cast<size_t>(s) * 2 * width;
        const double a0 = section[width] != 0.0 ? section[width] : 1.0;
        for (uint32_t i = 0; i < width; ++i)
            b_[s * width + i] = static_cast<Sample>(section[i] / a0);
        // a0 is not stored, so a1 lands at index 0 of the section's part and a[k] in the
        // recursions is tap k + 1.
        for (uint32_t i = 1; i < width; ++i)
            a_[s * order_ + i - 1] = static_cast<Sample>(section[width + i] / a0);
    }
}

template <typename Sample> void IIRState<Sample>::ClearDelayLine()
{
    std::fill(z_.begin(), z_.end(), Sample(0));
}

namespace {

// A cascade of Sections second-order sections sample by sample, every section's taps and
// delay line in registers: the same arithmetic as section after section over the block,
// but the sections' recursions overlap instead of each waiting on its own.
template <uint32_t Sections, typename Sample, typename In, typename Out>
void FilterCascade(int n, const In* source, Out* destination, const Sample* b, const Sample* a, Sample* z)
{
    // Sections is a compile-time constant, which lets the inner loops unroll, and local copies
    // spare reloading the taps after each write to destination.
    Sample b0[Sections], b1[Sections], b2[Sections], a1[Sections], a2[Sections], z1[Sections], z2[Sections];
    for (uint32_t s = 0; s < Sections; ++s) {
        b0[s] = b[3 * s];
        b1[s] = b[3 * s + 1];
        b2[s] = b[3 * s + 2];
        a1[s] = a[2 * s];
        a2[s] = a[2 * s + 1];
        z1[s] = z[2 * s];
        z2[s] = z[2 * s + 1];
    }
    for (int i = 0; i < n; ++i) {
        auto x = static_cast<Sample>(source[i]);
        for (uint32_t s = 0; s < Sections; ++s) {
            const Sample y = b0[s] * x + z1[s];
            // z1 takes the old z2, so it must be updated before z2 is overwritten.
            z1[s] = b1[s] * x - a1[s] * y + z2[s];
            z2[s] = b2[s] * x - a2[s] * y;
            // This section's output feeds the next section within the same sample.
            x = y;
        }
        destination[i] = static_cast<Out>(x);
    }
    // Without this write-back the next block would start from stale delay elements.
    for (uint32_t s = 0; s < Sections; ++s) {
        z[2 * s] = z1[s];
        z[2 * s + 1] = z2[s];
    }
}

} // namespace

template <typename Sample> void IIRState<Sample>::Filter(int n, Sample* samples)
{
    if (n <= 0 || samples == nullptr)
        return;
    // One section, or more than four, takes the general loop below.
    if (order_ == 2) {
        switch (sections_) {
        case 2:
            FilterCascade<2>(n, samples, samples, b_.data(), a_.data(), z_.data());
            return;
        case 3:
            FilterCascade<3>(n, samples, samples, b_.data(), a_.data(), z_.data());
            return;
        case 4:
            FilterCascade<4>(n, samples, samples, b_.data(), a_.data(), z_.data());
            return;
        default:
            break;
        }
    }
    // Each section filters the whole block in place, so the next one reads its output.
    for (uint32_t s = 0; s < sections_; ++s)
        FilterSection(s, n, samples);
}

template <typename Sample> bool IIRState<Sample>::FilterFloats(int n, const float* source, float* destination)
{
    // The shape is tested before the arguments: false tells the caller to take another path, while
    // an empty block of a fitting shape counts as done.
    if (order_ != 2 || sections_ == 0 || sections_ > 4)
        return false;
    if (n <= 0 || source == nullptr || destination == nullptr)
        return true;
    switch (sections_) {
    case 1:
        FilterCascade<1>(n, source, destination, b_.data(), a_.data(), z_.data());
        break;
    case 2:
        FilterCascade<2>(n, source, destination, b_.data(), a_.data(), z_.data());
        break;
    case 3:
        FilterCascade<3>(n, source, destination, b_.data(), a_.data(), z_.data());
        break;
    default:
        FilterCascade<4>(n, source, destination, b_.data(), a_.data(), z_.data());
        break;
    }
    return true;
}

// A block of one, with the by-value parameter as its buffer.
template <typename Sample> Sample IIRState<Sample>::FilterSample(Sample x)
{
    Filter(1, &x);
    return x;
}

template <typename Sample> void IIRState<Sample>::FilterSection(uint32_t section, int n, Sample* samples)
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
        // Ascending k reads z[k + 1] before it is overwritten. For order 3, z[0] and z[1] each
        // take the old value of their right neighbour, and z[2], which has none, is set after the
        // loop.
        for (uint32_t k = 0; k + 1 < m; ++k)
            z[k] = b[k + 1] * x - a[k] * y + z[k + 1];
        z[m - 1] = b[m] * x - a[m - 1] * y;
        samples[i] = y;
    }
}

// The member definitions live in this file, so another Sample type needs a line here and its
// extern counterpart in the header.
template class IIRState<float>;
template class IIRState<double>;

} // namespace DSP
