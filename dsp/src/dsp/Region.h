#pragma once

#include "dsp/PolygonBag.h"

#include <cstdint>
#include <memory>

namespace Util {
class DataStream;
}

namespace DSP {

// A pool's spectral selection: polygons in the time-frequency plane and one
// float value that travels with every region rebuilt from this one. Regions are
// handed around as shared pointers to const; a changed selection is a new region.
// Any thread, one at a time; not real-time safe (streams allocate).
class Region {
public:
    static constexpr uint32_t kStreamMagic = 0x00A7EA00u;

    Region() = default;
    Region(const Math::PolygonBag& polygons, float value);

    float GetValue() const { return value_; }
    void SetValue(float value) { value_ = value; }
    const Math::PolygonBag& GetPolygonBag() const { return polygons_; }
    const std::vector<Math::PolygonBag::EdgeLoop>& GetEdgeLoops() const { return polygons_.GetEdgeLoops(); }
    const std::vector<Math::PolygonBag::Polygon>& GetPolygons() const { return polygons_.GetPolygons(); }
    bool IsEmpty() const { return polygons_.IsEmpty(); }

    // Writes the region stream in the stream's byte order; false when the stream
    // fails part way (what was written stays written).
    bool Write(Util::DataStream& stream) const;

    // Reads a region stream: null for another magic (after reading only the
    // magic), a stream that ends early, a count that cannot fit in what is left,
    // or a loop index past the last loop.
    static std::unique_ptr<Region> Read(Util::DataStream& stream);

    // Every polygon a hole-free axis-aligned rectangle spanning exactly
    // 0 to sampleRate / 2 in frequency; true without polygons.
    bool IsFullBand(float sampleRate) const;

    // The processing-resolution factor of region rendering, in [0.001, 2].
    float ComputeSpanFactor(float sampleRate) const;

private:
    Math::PolygonBag polygons_;
    float value_ = 0.0f;
};

} // namespace DSP
