#pragma once

#include <cstdint>
#include <vector>

namespace DSP::Vesk {

// The fade-in curve of a pool's loop cross-fade, N entries:
// (0.5 - 0.5 cos((i + 0.5) pi / N))^0.7. Read backwards it is the matching
// fade-out (a^(1/0.7) + b^(1/0.7) = 1 at every position). Immutable once built;
// shared by shared pointer; the apply operations run on the audio thread and
// are real-time safe.
class XFadeTable {
public:
    // Allocates: not on the audio thread.
    explicit XFadeTable(uint32_t size);
    virtual ~XFadeTable() = default;

    // samples[i] *= values[offset + i]; nothing when count + offset passes the end.
    void ApplyFadeIn(uint64_t count, uint64_t offset, float* samples) const;
    // samples[i] *= values[N - 1 - offset - i]; the same bounds.
    void ApplyFadeOut(uint64_t count, uint64_t offset, float* samples) const;
    uint32_t Size() const { return static_cast<uint32_t>(values_.size()); }
    float Value(uint32_t i) const { return values_[i]; }

private:
    bool Fits(uint64_t count, uint64_t offset) const;

    std::vector<float> values_;
};

} // namespace DSP::Vesk
