#pragma once

#include "dsp/selection/PolygonBag.h"

#include <cstdint>
#include <memory>
#include <utility>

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

    // Time bounds in whole frames and the frequency range of the bag's outer loops.
    struct Bounds {
        value_range<int64_t> time {1, 0};
        value_range<double> frequency {1.0, 0.0};
    };

    Region() = default;
    explicit Region(float value) : value_(value) {}
    Region(const Math::PolygonBag& polygons, float value);
    // One rectangle, its loop counter-clockwise from the top-left corner.
    Region(double firstTime, double lastTime, double lowFrequency, double highFrequency, float value);

    // One rectangle from start to end (the last sample inside) and from low to
    // high, its loop running from (start, low) up; an empty region that keeps the
    // smoothing time when end < start or low > high.
    static std::unique_ptr<Region> MakeRectangle(uint64_t start, uint64_t end, float low, float high,
                                                 float smoothingTime);

    // The value is the smoothing time in milliseconds.
    float GetValue() const { return value_; }
    void SetValue(float value) { value_ = value; }
    float GetSmoothingTime() const { return value_; }
    void SetSmoothingTime(float milliseconds) { value_ = milliseconds; }
    const Math::PolygonBag& GetPolygonBag() const { return polygons_; }
    const std::vector<Math::PolygonBag::EdgeLoop>& GetEdgeLoops() const { return polygons_.GetEdgeLoops(); }
    const std::vector<Math::PolygonBag::Polygon>& GetPolygons() const { return polygons_.GetPolygons(); }
    bool IsEmpty() const { return polygons_.IsEmpty(); }
    bool HasPolygons() const { return !polygons_.IsEmpty(); }
    // Replaces the whole bag, its bounds with it.
    void SetPolygonBag(Math::PolygonBag polygons) { polygons_ = std::move(polygons); }

    // Time from the floor of the lowest to the ceiling of the highest x, and the y
    // range; both empty when the region holds no points.
    Bounds GetBounds() const;
    value_range<int64_t> GetTimeBounds() const;
    // The editor's forms of the bounds: whole samples from the floor of the
    // lowest x (not below 0) to the ceiling of the highest, and the y range in
    // float; (1, 0) and (1.0, 0.0) when there are no outer loops.
    void GetBounds(value_range<unsigned long long>& time, value_range<float>& frequency) const;
    value_range<unsigned long long> GetTimeRange() const;
    value_range<float> GetFreqRange() const;
    // Last minus first of the time bounds; 0 when empty.
    uint64_t GetTimeSpan() const;
    // Exactly one polygon with one loop, and that loop a rectangle.
    bool IsSingleRectangle() const;
    // Exactly one polygon and one loop, and that loop a rectangle.
    bool IsRectangle() const;
    bool IsNonEmpty() const { return HasPolygons(); }
    // IsRectangle, spanning 0 to sampleRate / 2 in frequency (same extent, same lower end).
    bool IsFullBandRectangle(float sampleRate) const;
    // Moves every point; empty bounds stay empty.
    void Offset(int64_t samples, float hz);
    bool Equals(const Region& other) const { return *this == other; }
    std::unique_ptr<Region> Clone() const { return std::make_unique<Region>(polygons_, value_); }
    // Prints the polygons and loops to standard output, coordinates in hexadecimal.
    void Dump() const;
    // Every point finite and every loop index of every polygon naming a loop.
    bool IsValid() const;
    // The same polygons over the same loops, and the same value.
    bool operator==(const Region& other) const;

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
