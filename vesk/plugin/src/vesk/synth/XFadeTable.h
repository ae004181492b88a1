#pragma once

#include <cstdint>
#include <vector>

namespace DSP::Vesk {

// A cross-fade table of a fixed number of entries; every playback record starts
// with one. The synth engine fills in the curve.
class XFadeTable {
public:
    explicit XFadeTable(uint32_t entryCount) : entries_(entryCount, 0.0f) {}

    uint32_t GetEntryCount() const { return static_cast<uint32_t>(entries_.size()); }

private:
    std::vector<float> entries_;
};

} // namespace DSP::Vesk
