/*
 * Stores a Region in a binary stream and rebuilds it from one. Both directions follow the same
 * layout: magic number, one extra byte, the region's value, the edge loops with their points, then
 * the polygons, which refer to loops by index. Write and Read must therefore change together.
 * Counts from the stream are tested against the bytes left before anything is sized by them, and
 * stream errors end as a false or null result rather than leaving as exceptions.
 */
#include "dsp/selection/Region.h"

#include "kvbase/util/Exception.h"
#include "kvbase/util/io/DataStream.h"

#include <bit>
#include <cstring>
#include <utility>
#include <vector>

namespace DSP {

namespace {

// Smallest stored sizes, used to bound counts read from outside data.
constexpr uint64_t kLoopHeaderBytes = 4;    // point count
constexpr uint64_t kPointBytes = 16;        // two doubles
constexpr uint64_t kPolygonHeaderBytes = 8; // outer index, inner count
constexpr uint64_t kIndexBytes = 4;

// A count whose items cannot fit in the bytes left is a cut-off or forged stream.
void CheckFits(Util::DataStream& stream, uint32_t count, uint64_t itemBytes)
{
    // The product is taken in 64 bits because 32 would wrap: 0x10000000 points of 16 bytes come to
    // exactly 2^32, which would read as 0 and pass.
    if (static_cast<uint64_t>(count) * itemBytes > stream.GetRemaining())
        KV_THROW(Util::Exception::DataStreamIO(String("Region stream count exceeds the data left")));
}

// A loop's points as the stream would write them one by one, in one piece:
// ten thousand separate writes cost more than the copy.
void WritePoints(Util::DataStream& stream, const Math::PolygonBag::Loop& loop, std::vector<uint8_t>& scratch)
{
    // Values are swapped by hand because the raw write below puts the bytes out as they are;
    // without this, Read would get reversed doubles from a stream of the other byte order.
    const bool swap = Util::DataStream::Reverses(stream.GetByteOrder());
    // The caller's buffer is reused from loop to loop; three points take 48 bytes.
    scratch.resize(loop.size() * kPointBytes);
    uint8_t* out = scratch.data();
    for (const auto& point : loop) {
        for (const double value : {point.x, point.y}) {
            uint64_t bits = std::bit_cast<uint64_t>(value);
            if (swap)
                bits = __builtin_bswap64(bits);
            std::memcpy(out, &bits, 8);
            out += 8;
        }
    }
    stream.WriteRawBytes(static_cast<uint32_t>(scratch.size()), scratch.data());
}

} // namespace

bool Region::Write(Util::DataStream& stream) const
{
    try {
        stream << kStreamMagic;
        stream << static_cast<unsigned char>(0);
        stream << value_;
        const auto& loops = polygons_.GetEdgeLoops();
        stream << static_cast<uint32_t>(loops.size());
        std::vector<uint8_t> scratch;
        for (const auto& loop : loops) {
            stream << static_cast<uint32_t>(loop.size());
            WritePoints(stream, loop, scratch);
        }
        const auto& polygons = polygons_.GetPolygons();
        stream << static_cast<uint32_t>(polygons.size());
        for (const auto& polygon : polygons) {
            stream << polygon.outer;
            stream << static_cast<uint32_t>(polygon.inner.size());
            for (uint32_t index : polygon.inner)
                stream << index;
        }
    } catch (const Util::Exception::DataStreamIO&) {
        return false;
    }
    return true;
}

std::unique_ptr<Region> Region::Read(Util::DataStream& stream)
{
    try {
        if (stream.ReadValue(uint32_t()) != kStreamMagic)
            return nullptr;
        // The byte after the magic is consumed only to keep the position right; its value is
        // ignored.
        stream.ReadValue(static_cast<unsigned char>(0));
        const float value = stream.ReadValue(float());

        const uint32_t loopCount = stream.ReadValue(uint32_t());
        // Each loop needs at least its 4-byte count, so 100 loops with fewer than 400 bytes left
        // are refused before the vector is allocated.
        CheckFits(stream, loopCount, kLoopHeaderBytes);
        std::vector<Math::PolygonBag::EdgeLoop> loops(loopCount);
        for (auto& loop : loops) {
            const uint32_t pointCount = stream.ReadValue(uint32_t());
            CheckFits(stream, pointCount, kPointBytes);
            loop.resize(pointCount);
            for (auto& point : loop) {
                point.x = stream.ReadValue(double());
                point.y = stream.ReadValue(double());
            }
        }

        const uint32_t polygonCount = stream.ReadValue(uint32_t());
        CheckFits(stream, polygonCount, kPolygonHeaderBytes);
        std::vector<Math::PolygonBag::Polygon> polygons(polygonCount);
        // A polygon may name only loops read above: with three loops the valid indices are 0 to 2,
        // and with none every polygon is refused.
        for (auto& polygon : polygons) {
            polygon.outer = stream.ReadValue(uint32_t());
            const uint32_t innerCount = stream.ReadValue(uint32_t());
            CheckFits(stream, innerCount, kIndexBytes);
            polygon.inner.resize(innerCount);
            for (uint32_t& index : polygon.inner)
                index = stream.ReadValue(uint32_t());
            // Everything downstream indexes the loops with these.
            if (polygon.outer >= loopCount)
                return nullptr;
            for (uint32_t index : polygon.inner) {
                if (index >= loopCount)
                    return nullptr;
            }
        }
        return std::make_unique<Region>(Math::PolygonBag(std::move(polygons), std::move(loops)), value);
    } catch (const Util::Exception::DataStreamIO&) {
        return nullptr;
    }
}

} // namespace DSP
