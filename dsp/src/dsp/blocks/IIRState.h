#pragma once

#include <cstdint>
#include <vector>

namespace DSP {

// The signal-processing kit's IIR filter state: either one section of any order or
// a cascade of second-order sections, each section's taps b0 .. bm, a0 .. am,
// run in transposed direct form II in the precision of Sample (float or double).
// Taps are normalised by each section's a0 when loaded; a section whose a0 is 0
// runs as if it were 1. Sized at construction; loading taps, clearing and filtering
// allocate nothing and are real-time safe. One thread at a time.
template <typename Sample> class IIRState {
public:
    // sections x 2 (order + 1) taps; order must not be 0.
    IIRState(uint32_t order, uint32_t sections, const double* taps);

    // New taps; the delay line stays.
    void SetTaps(const double* taps);
    void ClearDelayLine();

    // In place.
    void Filter(int n, Sample* samples);
    // Floats in and out, each sample in Sample between: the same as converting, Filter
    // and converting back, without the passes. Second-order sections, up to four, only:
    // false, and nothing done, for other shapes. source may be destination.
    bool FilterFloats(int n, const float* source, float* destination);
    Sample FilterSample(Sample x);

    const std::vector<Sample>& GetDelayLine() const { return z_; }

private:
    void FilterSection(uint32_t section, int n, Sample* samples);

    uint32_t order_;
    uint32_t sections_;
    // Per section: b0 .. bm, then a1 .. am (a0 divided out).
    std::vector<Sample> b_;
    std::vector<Sample> a_;
    // Per section: m delay elements.
    std::vector<Sample> z_;
};

extern template class IIRState<float>;
extern template class IIRState<double>;

} // namespace DSP
