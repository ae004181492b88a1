#pragma once

#include <array>
#include <cstdint>

namespace DSP::Vesk {

// Constant-power pan law over 256 entries: entry 0 hard left (1, 0), the last
// hard right (0, 1). Immutable once built; Lookup runs on the audio thread and
// is real-time safe.
class PanTable {
public:
    static constexpr uint32_t kSize = 256;

    PanTable();
    virtual ~PanTable() = default;

    // Fills frames gains of each side for the pan (-1..1, clamped) at *pan,
    // interpolated between the two nearest entries.
    virtual void Lookup(uint32_t frames, const float* pan, float* left, float* right) const;

private:
    std::array<float, kSize> left_ {};
    std::array<float, kSize> right_ {};
};

} // namespace DSP::Vesk
