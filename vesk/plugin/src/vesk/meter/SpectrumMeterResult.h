#pragma once

#include "vesk/meter/ResultBase.h"

#include <vector>

namespace DSP::Meter::SpectrumMeter {

// One published set of spectra: linear magnitudes per bin or band for the mid,
// side, left and right signals.
class SpectrumMeterResult : public ResultBase {
public:
    uint32_t GetSize() const override
    {
        const size_t values = mid.size() + side.size() + left.size() + right.size() + unused.size();
        return static_cast<uint32_t>(4 * values + 112);
    }

    std::vector<float> mid;
    std::vector<float> side;
    std::vector<float> left;
    std::vector<float> right;
    std::vector<float> unused;
    uint32_t valueCount = 0;
    uint32_t counter = 0;
    uint32_t fftSize = 0;
};

} // namespace DSP::Meter::SpectrumMeter
