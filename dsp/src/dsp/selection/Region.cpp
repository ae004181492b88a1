/*
 * Builds rectangular regions and answers questions about the polygon bag that a region owns. The
 * bounds queries read the limits the bag reports and come in two forms: GetTimeRange and
 * GetFreqRange clamp time at zero and narrow frequency to float, while GetTimeBounds and the
 * Bounds form keep negative time and double precision. IsFullBand and ComputeSpanFactor go polygon
 * by polygon through the outer loop index, which IsValid checks against the number of loops.
 * Offset is the one method here that changes an existing region, and it does so by replacing the
 * bag.
 */
#include "dsp/selection/Region.h"

#include "kvbase/util/vecmath/MathUtil.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace DSP {

namespace {

// Whole frames of a stored coordinate, saturating: regions come from outside data.
int64_t ToFrames(double x)
{
    // Just under 2^63 (about 9.223e18), because casting a double outside the int64_t range is
    // undefined behaviour.
    constexpr double kLimit = 9.2e18;
    // NaN must go first: it fails both limit comparisons and would otherwise reach the cast.
    if (std::isnan(x))
        return 0;
    if (x <= -kLimit)
        return -static_cast<int64_t>(kLimit);
    if (x >= kLimit)
        return static_cast<int64_t>(kLimit);
    return static_cast<int64_t>(x);
}

} // namespace

Region::Region(const Math::PolygonBag& polygons, float value) : polygons_(polygons), value_(value)
{
}

Region::Region(double firstTime, double lastTime, double lowFrequency, double highFrequency, float value)
    : value_(value)
{
    // The first corner is repeated to close the loop. The walk starts at the high-frequency
    // corner, whereas MakeRectangle starts at the low one, so the same rectangle built both ways
    // can compare unequal under operator==.
    const Math::PolygonBag::Loop loop {{firstTime, highFrequency},
                                       {firstTime, lowFrequency},
                                       {lastTime, lowFrequency},
                                       {lastTime, highFrequency},
                                       {firstTime, highFrequency}};
    polygons_.AddPolygon(loop);
}

std::unique_ptr<Region> Region::MakeRectangle(uint64_t start, uint64_t end, float low, float high, float smoothingTime)
{
    auto region = std::make_unique<Region>(smoothingTime);
    // Equal ends pass and give a flat rectangle. A NaN frequency fails the comparison and leaves
    // the region empty.
    if (low <= high && end >= start) {
        const double x0 = double(start);
        const double x1 = double(end);
        const double y0 = low;
        const double y1 = high;
        region->polygons_.AddPolygon(Math::PolygonBag::Loop {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}, {x0, y0}});
    }
    return region;
}

void Region::GetBounds(value_range<unsigned long long>& time, value_range<float>& frequency) const
{
    time = GetTimeRange();
    frequency = GetFreqRange();
}

value_range<unsigned long long> Region::GetTimeRange() const
{
    const value_range<double>& x = polygons_.GetBoundsX();
    if (x.IsEmpty())
        return {1, 0};
    // Rounds outward so that partly covered samples count: x from -3.5 to 20.2 gives 0 to 21. The
    // lower end is clamped because the result is unsigned.
    return {Math::RoundToUInt64(std::max(std::floor(x.first), 0.0)), Math::RoundToUInt64(std::ceil(x.last))};
}

value_range<float> Region::GetFreqRange() const
{
    const value_range<double>& y = polygons_.GetBoundsY();
    return {float(y.first), float(y.last)};
}

bool Region::IsRectangle() const
{
    return polygons_.GetPolygonCount() == 1 && polygons_.GetEdgeLoops().size() == 1 && polygons_.IsRectangle(0);
}

bool Region::IsFullBandRectangle(float sampleRate) const
{
    if (!IsRectangle())
        return false;
    const value_range<float> y = GetFreqRange();
    const float half = sampleRate * 0.5f;
    // The comparison is exact, with no tolerance: at 48000 the range must be 0 to 24000.
    return std::max(0.0f, y.last - y.first) == std::max(0.0f, half) &&
           std::min(y.first, y.last) == std::min(0.0f, half);
}

void Region::Offset(int64_t samples, float hz)
{
    // Rebuilding the bag moves the bounds with the points; empty ones stay empty.
    std::vector<Math::PolygonBag::Loop> loops = polygons_.GetEdgeLoops();
    const double dx = double(samples);
    const double dy = hz;
    for (auto& loop : loops)
        for (auto& point : loop) {
            point.x += dx;
            point.y += dy;
        }
    // Polygons refer to loops by index, so the polygon table carries over unchanged as long as the
    // loops keep their order and number.
    polygons_ = Math::PolygonBag(polygons_.GetPolygons(), std::move(loops));
}

void Region::Dump() const
{
    std::printf("PolyRegion: ");
    const auto& polygons = polygons_.GetPolygons();
    for (size_t i = 0; i < polygons.size(); ++i) {
        std::printf("\tPoly %d edgeloops: %d", int(i), int(polygons[i].outer));
        for (uint32_t hole : polygons[i].inner)
            std::printf(",%d", int(hole));
        std::printf("\n");
    }
    const auto& loops = polygons_.GetEdgeLoops();
    for (size_t i = 0; i < loops.size(); ++i) {
        std::printf("\t edge loop %d vertices: ", int(i));
        // Hexadecimal floats show the exact bits, so coordinates that differ only in the last
        // place can be told apart.
        for (size_t p = 0; p < loops[i].size(); ++p)
            std::printf(p == 0 ? "%a,%a" : " %a,%a", loops[i][p].x, loops[i][p].y);
        std::printf("\n");
    }
    std::fflush(stdout);
}

Region::Bounds Region::GetBounds() const
{
    Bounds bounds;
    bounds.time = GetTimeBounds();
    // With empty time bounds the frequency keeps its empty default, so both are empty together.
    if (!bounds.time.IsEmpty())
        bounds.frequency = polygons_.GetBoundsY();
    return bounds;
}

value_range<int64_t> Region::GetTimeBounds() const
{
    const value_range<double>& x = polygons_.GetBoundsX();
    if (x.IsEmpty() || polygons_.GetBoundsY().IsEmpty())
        return {1, 0};
    return {ToFrames(std::floor(x.first)), ToFrames(std::ceil(x.last))};
}

uint64_t Region::GetTimeSpan() const
{
    const value_range<int64_t> time = GetTimeBounds();
    if (time.IsEmpty())
        return 0;
    // Subtracting as unsigned avoids signed overflow: saturated bounds of -9.2e18 and 9.2e18 lie
    // 1.84e19 apart, which fits only in uint64_t.
    return static_cast<uint64_t>(time.last) - static_cast<uint64_t>(time.first);
}

bool Region::IsSingleRectangle() const
{
    // Unlike IsRectangle, this does not look at how many loops the bag holds, so a loop that no
    // polygon uses does not matter.
    return polygons_.GetPolygonCount() == 1 && polygons_.IsRectangle(0);
}

bool Region::IsValid() const
{
    const auto& loops = polygons_.GetEdgeLoops();
    for (const auto& loop : loops)
        for (const auto& point : loop)
            if (!std::isfinite(point.x) || !std::isfinite(point.y))
                return false;
    for (const auto& polygon : polygons_.GetPolygons()) {
        if (polygon.outer >= loops.size())
            return false;
        for (uint32_t inner : polygon.inner)
            if (inner >= loops.size())
                return false;
    }
    return true;
}

bool Region::operator==(const Region& other) const
{
    // Loops compare point by point in stored order, and a NaN value makes a region unequal even to
    // itself.
    return value_ == other.value_ && polygons_.GetPolygons() == other.polygons_.GetPolygons() &&
           polygons_.GetEdgeLoops() == other.polygons_.GetEdgeLoops();
}

bool Region::IsFullBand(float sampleRate) const
{
    // Halved in float, then widened, so the exact comparison below is against the float result.
    const double half = static_cast<double>(sampleRate * 0.5f);
    const uint32_t count = polygons_.GetPolygonCount();
    for (uint32_t i = 0; i < count; ++i) {
        if (!polygons_.IsRectangle(i))
            return false;
        const value_range<double> y = polygons_.GetLoopBoundsY(polygons_.GetPolygons()[i].outer);
        if (Math::Extent(y) != half || y.first != 0.0)
            return false;
    }
    return true;
}

float Region::ComputeSpanFactor(float sampleRate) const
{
    // Both demands start at 1, so large polygons have no effect and a region without polygons
    // yields 0.05.
    double c = 1.0;
    double b = 1.0;
    for (const Math::PolygonBag::Polygon& polygon : polygons_.GetPolygons()) {
        const double xExtent = Math::Extent(polygons_.GetLoopBoundsX(polygon.outer));
        const double yExtent = Math::Extent(polygons_.GetLoopBoundsY(polygon.outer));
        // A polygon flat on one axis asks for the finest resolution on it (the clamp below);
        // one without any extent, or with a non-finite one, asks for nothing.
        if (!std::isfinite(xExtent) || !std::isfinite(yExtent) || (!(xExtent > 0.0) && !(yExtent > 0.0)))
            continue;
        const double timeRatio = static_cast<double>(sampleRate) * 0.8 / xExtent;
        const double bandRatio = 32.0 / (yExtent * 0.05);
        if (std::isinf(timeRatio) && std::isinf(bandRatio))
            continue; // extents too small to tell apart from a point
        // The shortest polygon sets c and the narrowest sets b, possibly two different ones. At
        // 48000, one polygon of 4800 frames by 100 Hz gives c = 8 and b = 6.4, hence 0.8 * 0.05 =
        // 0.04.
        c = std::max(c, timeRatio);
        b = std::max(b, bandRatio);
    }
    // Polygons flat in time and others flat in frequency: the two infinite demands weigh the same.
    const double ratio = std::isinf(b) && std::isinf(c) ? 1.0 : b / c;
    const float factor = static_cast<float>(ratio * 0.05);
    if (factor < 0.001f)
        return 0.001f;
    if (factor > 2.0f)
        return 2.0f;
    return factor;
}

} // namespace DSP
