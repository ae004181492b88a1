/*
 * The constructor samples a raised-cosine curve once; the two apply operations multiply audio in
 * place by a stretch of it, read from the front for a fade-in and from the back for a fade-out.
 */
#include "vesk/synth/pools/XFadeTable.h"

#include <cmath>

namespace DSP::Vesk {

namespace {

// The exponent is the single-precision 0.7, used in double precision.
const double kExponent = static_cast<double>(0.7f);

} // namespace

XFadeTable::XFadeTable(uint32_t size) : values_(size)
{
    for (uint32_t i = 0; i < size; ++i) {
        const double angle = (i + 0.5) * M_PI / size;
        values_[i] = static_cast<float>(std::pow(0.5 - 0.5 * std::cos(angle), kExponent));
    }
}

bool XFadeTable::Fits(uint64_t count, uint64_t offset) const
{
    const uint64_t end = count + offset;
    // The first test catches a sum that wrapped around; with 4 values, count 3 and offset 2 end at
    // 5 and are refused.
    return end >= count && end <= UINT32_MAX && end <= values_.size();
}

void XFadeTable::ApplyFadeIn(uint64_t count, uint64_t offset, float* samples) const
{
    if (!Fits(count, offset))
        return;
    for (uint64_t i = 0; i < count; ++i)
        samples[i] *= values_[offset + i];
}

void XFadeTable::ApplyFadeOut(uint64_t count, uint64_t offset, float* samples) const
{
    if (!Fits(count, offset))
        return;
    const uint64_t last = values_.size() - 1;
    for (uint64_t i = 0; i < count; ++i)
        samples[i] *= values_[last - offset - i];
}

} // namespace DSP::Vesk
