/*
 * Checks DSP::Region, a set of polygons over time in samples (x) and frequency (y) with one float
 * attached, which GetValue and GetSmoothingTime both report. The stream tests write a region, read
 * it back, then cut or patch the bytes and expect Read to return null. The remaining tests compare
 * bounds, shape queries, validity, equality, editing and the text dump with hand-worked values.
 * Most are tables of cases whose label is printed on failure, so a new rule usually needs just one
 * more row.
 */
#include "dsp/selection/Region.h"

#include "kvbase/util/io/ByteStream.h"
#include "kvbase/util/io/FileStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

using Bag = Math::PolygonBag;

// Corners may be passed in falling order, as in Rect(3, 24000, 4, 0); the loop then runs the other
// way round but covers the same area.
Bag::EdgeLoop Rect(double x0, double y0, double x1, double y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
}

// The default value serves tests whose outcome does not depend on it. Both vectors are taken by
// value and moved on into the bag.
DSP::Region MakeRegion(std::vector<Bag::Polygon> polygons, std::vector<Bag::EdgeLoop> loops, float value = 0.25f)
{
    return DSP::Region(Bag(std::move(polygons), std::move(loops)), value);
}

TEST(RegionTest, EmptyRegionStreamIs17Bytes)
{
    Util::ByteStream stream;
    stream.SetByteOrder(Util::DataStream::LittleEndian);
    ASSERT_TRUE(DSP::Region(Bag(), 1.0f).Write(stream));
    // Four bytes of magic 0x00A7EA00 with the lowest byte first, one reserved byte, 1.0f as 00 00
    // 80 3F, then two zero counts for loops and polygons: 4 + 1 + 4 + 4 + 4 = 17.
    const std::vector<uint8_t> expected {0x00, 0xEA, 0xA7, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3F,
                                         0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    EXPECT_EQ(stream.GetBytes(), expected);
}

TEST(RegionTest, StreamRoundTripsInEveryByteOrder)
{
    // Covers the odd loops as well: a single point used as a hole and an empty loop used as an
    // outer one. Since 0.1 has no exact binary form, the exact comparison below also shows that
    // coordinates keep full double precision.
    const DSP::Region region = MakeRegion({{0, {1, 2}}, {3, {}}},
                                          {Rect(0, 0, 1, 2), Rect(0.1, 0.1, 0.2, 0.2), {{0.5, 0.5}}, {}}, -3.5f);
    for (auto order : {Util::DataStream::Native, Util::DataStream::LittleEndian, Util::DataStream::BigEndian}) {
        Util::ByteStream stream;
        stream.SetByteOrder(order);
        ASSERT_TRUE(region.Write(stream));
        // Read starts at the current position, which writing left at the end.
        stream.SetPosition(0);
        std::unique_ptr<DSP::Region> read = DSP::Region::Read(stream);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->GetValue(), -3.5f);
        EXPECT_EQ(read->GetEdgeLoops(), region.GetEdgeLoops());
        EXPECT_EQ(read->GetPolygons(), region.GetPolygons());
        // Bounds are not part of the stream, so they have to be rebuilt on reading. Here 0..2
        // comes from the first loop, as the other outer loop is empty.
        EXPECT_EQ(read->GetPolygonBag().GetBoundsY(), (value_range<double> {0.0, 2.0}));
        EXPECT_TRUE(stream.AtEnd());
    }
}

TEST(RegionTest, WriteReportsAFailingStream)
{
    // A file opened for reading refuses every write.
    const char* tmp = std::getenv("VESK_TEST_TMP");
    const std::string path = std::string(tmp ? tmp : "/tmp") + "/RegionTest-readonly.bin";
    // Creates the file first, because opening for reading needs one that exists.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(file);
    std::fclose(file);
    Util::FileStream stream(String(path.c_str()), Util::File::OpenRead);
    const DSP::Region region = MakeRegion({{0, {}}}, {Rect(0, 0, 1, 1)});
    EXPECT_FALSE(region.Write(stream));
    stream.Close();
    std::remove(path.c_str());
}

TEST(RegionTest, ReadRefusesAnotherMagicAfterFourBytes)
{
    Util::ByteStream stream;
    // Differs from the real magic in its lowest byte alone. The zeros behind it supply enough data
    // for further reads, so a position of 4 shows that Read stopped at the magic.
    stream << uint32_t(0x00A7EA01) << uint32_t(0) << uint32_t(0) << uint32_t(0);
    stream.SetPosition(0);
    EXPECT_FALSE(DSP::Region::Read(stream));
    EXPECT_EQ(stream.GetPosition(), 4u);
}

// A valid stream of one polygon with one hole, for cutting and forging.
std::vector<uint8_t> ValidStream()
{
    Util::ByteStream stream;
    stream.SetByteOrder(Util::DataStream::LittleEndian);
    // EXPECT instead of ASSERT, since the ASSERT macros return without a value and cannot be used
    // in a function that returns one.
    EXPECT_TRUE(MakeRegion({{0, {1}}}, {Rect(0, 0, 1, 1), Rect(0.2, 0.2, 0.4, 0.4)}).Write(stream));
    return stream.GetBytes();
}

std::unique_ptr<DSP::Region> ReadBytes(const std::vector<uint8_t>& bytes)
{
    Util::ByteStream stream(bytes.size(), bytes.data());
    // Has to match the order used by ValidStream, or even the intact bytes would fail at the
    // magic.
    stream.SetByteOrder(Util::DataStream::LittleEndian);
    return DSP::Region::Read(stream);
}

// Copies with memcpy because offsets such as 13 are not aligned for a 32-bit access. The value
// goes in with the host's byte order while the stream is read as little-endian, so the two agree
// on a little-endian host. The caller keeps offset + 4 within the vector.
void Patch32(std::vector<uint8_t>& bytes, std::size_t offset, uint32_t value)
{
    std::memcpy(bytes.data() + offset, &value, 4);
}

TEST(RegionTest, ReadRefusesEveryCutOffStream)
{
    const std::vector<uint8_t> bytes = ValidStream();
    // The whole stream has to be readable first; otherwise the refusals below would prove nothing
    // about the cut.
    ASSERT_TRUE(ReadBytes(bytes));
    for (std::size_t size = 0; size < bytes.size(); ++size)
        EXPECT_FALSE(ReadBytes(std::vector<uint8_t>(bytes.begin(), bytes.begin() + size))) << size;
}

TEST(RegionTest, ReadRefusesForgedCountsAndIndexes)
{
    // Layout: magic 0, reserved 4, value 5, loop count 9, loop 0 points at 13 (5 points), loop 1 at 97,
    // polygon count at 181, outer index 185, inner count 189, inner index 193.
    struct Case {
        const char* what;
        std::size_t offset;
        uint32_t value;
    };
    // Some counts are chosen to wrap in 32 bits: 0x10000000 points of 16 bytes, or 0x40000000
    // indexes of 4 bytes, both come to exactly 2^32. With one loop more, the polygon count 1 at
    // 181 is taken for a point count, and the 12 bytes left after it cannot hold a 16-byte point.
    // Index 2 is the first one past the two loops, and 0xFFFFFFFF becomes 0 if one is added to it.
    const Case cases[] = {
        {"huge loop count", 9, 0xFFFFFFFFu},    {"loop count one more", 9, 3},
        {"huge point count", 13, 0x10000000u},  {"huge polygon count", 181, 0xFFFFFFFFu},
        {"outer index past the loops", 185, 2}, {"huge inner count", 189, 0x40000000u},
        {"inner index past the loops", 193, 2}, {"inner index wrapping", 193, 0xFFFFFFFFu},
    };
    const std::vector<uint8_t> valid = ValidStream();
    // Pins the layout the offsets depend on. If the format changed, the patches would land in
    // other fields and the cases could pass for the wrong reason.
    ASSERT_EQ(valid.size(), 197u);
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = valid;
        Patch32(bytes, c.offset, c.value);
        EXPECT_FALSE(ReadBytes(bytes)) << c.what;
    }
}

TEST(RegionTest, IsFullBand)
{
    const float rate = 48000.0f;
    const Bag::EdgeLoop triangle {{0, 0}, {1, 24000}, {2, 0}, {0, 0}};
    struct Case {
        const char* what;
        DSP::Region region;
        bool fullBand;
    };
    // Each polygon must be a rectangle from 0 to 24000 without holes. The triangle has those same
    // bounds and is still refused, so comparing bounds is not enough. A region without polygons
    // counts as full band, unlike in IsFullBandRectangle.
    const Case cases[] = {
        {"no polygons", MakeRegion({}, {}), true},
        {"0 to half the rate", MakeRegion({{0, {}}}, {Rect(0, 0, 1, 24000)}), true},
        {"two full-band rectangles", MakeRegion({{0, {}}, {1, {}}}, {Rect(0, 0, 1, 24000), Rect(3, 24000, 4, 0)}),
         true},
        {"from 1 Hz", MakeRegion({{0, {}}}, {Rect(0, 1, 1, 24000)}), false},
        {"short of the top", MakeRegion({{0, {}}}, {Rect(0, 0, 1, 23999)}), false},
        {"a triangle", MakeRegion({{0, {}}}, {triangle}), false},
        {"with a hole", MakeRegion({{0, {1}}}, {Rect(0, 0, 1, 24000), Rect(0.2, 10, 0.4, 20)}), false},
        {"one of two partial", MakeRegion({{0, {}}, {1, {}}}, {Rect(0, 0, 1, 24000), Rect(3, 0, 4, 100)}), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.region.IsFullBand(rate), c.fullBand) << c.what;
}

// Worked rows at 48000 Hz: a band 100 high gives b = 32 / 5 = 6.4, and a width of 100000 leaves c
// at 1, so the factor is 0.32. A width of 3840 gives c = 38400 / 3840 = 10 with b at 1, so 0.005.
// A height of 1 gives b = 640 and thus 32, cut to 2. With nothing left to measure, b and c stay 1
// and the factor is 0.05, the value expected wherever the sole polygon is skipped.
TEST(RegionTest, ComputeSpanFactor)
{
    const float rate = 48000.0f;
    struct Case {
        const char* what;
        DSP::Region region;
        float factor;
    };
    // factor = b * 0.05 / c with c = max(1, rate * 0.8 / width), b = max(1, 32 / (height * 0.05)).
    const Case cases[] = {
        {"no polygons", MakeRegion({}, {}), 0.05f},
        {"wide and tall", MakeRegion({{0, {}}}, {Rect(0, 0, 100000, 24000)}), 0.05f},
        {"narrow band", MakeRegion({{0, {}}}, {Rect(0, 0, 100000, 100)}), float(32.0 / 5.0 * 0.05)},
        {"short in time", MakeRegion({{0, {}}}, {Rect(0, 0, 3840, 24000)}), float(0.05 / 10.0)},
        {"clamped to 2", MakeRegion({{0, {}}}, {Rect(0, 0, 100000, 1)}), 2.0f},
        {"clamped to 0.001", MakeRegion({{0, {}}}, {Rect(0, 0, 1, 24000)}), 0.001f},
        {"a point is skipped", MakeRegion({{0, {}}}, {{{5, 5}, {5, 5}}}), 0.05f},
        // Flat on one axis is the finest resolution on that axis, not nothing.
        {"flat in time takes the lower clamp", MakeRegion({{0, {}}}, {Rect(3, 0, 3, 100)}), 0.001f},
        {"flat in frequency takes the upper clamp", MakeRegion({{0, {}}}, {Rect(0, 7, 1000, 7)}), 2.0f},
        {"flat in time beside a normal polygon",
         MakeRegion({{0, {}}, {1, {}}}, {Rect(3, 0, 3, 100), Rect(0, 0, 100000, 100)}), 0.001f},
        {"flat in time and flat in frequency weigh the same",
         MakeRegion({{0, {}}, {1, {}}}, {Rect(3, 0, 3, 100), Rect(0, 7, 1000, 7)}), 0.05f},
        {"a zero-size polygon beside a normal one is skipped",
         MakeRegion({{0, {}}, {1, {}}}, {{{5, 5}, {5, 5}}, Rect(0, 0, 100000, 100)}), float(32.0 / 5.0 * 0.05)},
        {"an empty outer loop is skipped", MakeRegion({{0, {}}}, {{}}), 0.05f},
        {"extents too small for a finite ratio are skipped", MakeRegion({{0, {}}}, {Rect(0, 0, 1e-320, 1e-320)}),
         0.05f},
        {"non-finite extents are skipped",
         MakeRegion({{0, {}}}, {Rect(0, 0, std::numeric_limits<double>::infinity(), 100)}), 0.05f},
    };
    for (const Case& c : cases) {
        const float factor = c.region.ComputeSpanFactor(rate);
        // Zero or infinite extents can lead to 0 / 0 or infinity / infinity, so NaN gets its own
        // check and a clearer failure.
        EXPECT_FALSE(std::isnan(factor)) << c.what;
        // Compares within a few units in the last place, because the expected values are rounded
        // from double arithmetic.
        EXPECT_FLOAT_EQ(factor, c.factor) << c.what;
    }
}

} // namespace

namespace {

TEST(RegionTest, BoundsAndShape)
{
    struct Case {
        const char* what;
        DSP::Region region;
        // Signed here, so times before zero can be held; the two-argument GetBounds tested further
        // down fills an unsigned range.
        value_range<int64_t> time;
        value_range<double> frequency;
        uint64_t span;
        bool single;
    };
    // Time bounds round outwards, the start down and the end up: 10.25..19.5 becomes 10..20. The
    // span is last minus first, 10 in that row and not 11, and it is 0 for the empty range {1, 0}.
    // An outer loop without points gives the same answers as a region without polygons.
    const Case cases[] = {
        {"empty", DSP::Region(0.5f), {1, 0}, {1.0, 0.0}, 0, false},
        {"a rectangle", DSP::Region(10.0, 20.0, 100.0, 200.0, 0.5f), {10, 20}, {100.0, 200.0}, 10, true},
        {"fractional times widen to whole frames",
         DSP::Region(10.25, 19.5, 0.0, 50.0, 0.5f),
         {10, 20},
         {0.0, 50.0},
         10,
         true},
        {"a triangle", MakeRegion({{0, {}}}, {{{0, 0}, {4, 0}, {2, 9}, {0, 0}}}), {0, 4}, {0.0, 9.0}, 4, false},
        {"two rectangles",
         MakeRegion({{0, {}}, {1, {}}}, {Rect(0, 0, 1, 1), Rect(5, 5, 6, 6)}),
         {0, 6},
         {0.0, 6.0},
         6,
         false},
        {"an empty outer loop", MakeRegion({{0, {}}}, {{}}), {1, 0}, {1.0, 0.0}, 0, false},
    };
    for (const Case& c : cases) {
        const DSP::Region::Bounds bounds = c.region.GetBounds();
        EXPECT_EQ(bounds.time, c.time) << c.what;
        EXPECT_EQ(c.region.GetTimeBounds(), c.time) << c.what;
        EXPECT_EQ(bounds.frequency, c.frequency) << c.what;
        EXPECT_EQ(c.region.GetTimeSpan(), c.span) << c.what;
        EXPECT_EQ(c.region.IsSingleRectangle(), c.single) << c.what;
    }
    // The arguments are start, end, low and high. This constructor begins its loop at start and
    // high, whereas MakeRectangle begins at start and low; loops are compared point by point, so
    // the order is part of the expectation.
    EXPECT_EQ(DSP::Region(10.0, 20.0, 100.0, 200.0, 0.5f).GetEdgeLoops()[0],
              (Bag::EdgeLoop {{10, 200}, {10, 100}, {20, 100}, {20, 200}, {10, 200}}));
    EXPECT_EQ(DSP::Region(0.5f).GetValue(), 0.5f);
    EXPECT_FALSE(DSP::Region(0.5f).HasPolygons());
}

TEST(RegionTest, SetPolygonBagReplacesTheBounds)
{
    DSP::Region region(0.0, 10.0, 0.0, 10.0, 1.0f);
    // Lies wholly outside the old 0..10, so bounds that were merged instead of replaced would
    // start at 0.
    region.SetPolygonBag(Bag({{0, {}}}, {Rect(100, 5, 300, 6)}));
    EXPECT_EQ(region.GetTimeBounds(), (value_range<int64_t> {100, 300}));
    EXPECT_TRUE(region.HasPolygons());
    EXPECT_EQ(region.GetValue(), 1.0f);
    // Stored selections may hold any double: huge times saturate instead of overflowing.
    region.SetPolygonBag(Bag({{0, {}}}, {Rect(-1e30, 5, 1e30, 6)}));
    EXPECT_LT(region.GetTimeBounds().first, 0);
    EXPECT_GT(region.GetTimeBounds().last, 0);
}

} // namespace

TEST(RegionTest, ValidityAndEquality)
{
    const double nan = std::nan("");
    struct Case {
        const char* what;
        DSP::Region region;
        bool valid;
    };
    // Valid means that coordinates are finite and that outer and hole indexes are below the loop
    // count. The bounds cannot stand in for this check, because NaN coordinates are skipped when
    // they are computed.
    const Case cases[] = {
        {"empty", DSP::Region(0.5f), true},
        {"a rectangle", DSP::Region(10.0, 20.0, 100.0, 200.0, 0.5f), true},
        {"a NaN time", MakeRegion({{0, {}}}, {{{0, 0}, {nan, 0}, {2, 9}, {0, 0}}}), false},
        {"an infinite frequency", MakeRegion({{0, {}}}, {{{0, 0}, {4, 0}, {2, HUGE_VAL}, {0, 0}}}), false},
        {"an outer loop past the last", MakeRegion({{1, {}}}, {Rect(0, 0, 1, 1)}), false},
        {"a hole past the last", MakeRegion({{0, {3}}}, {Rect(0, 0, 1, 1)}), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.region.IsValid(), c.valid) << c.what;

    const DSP::Region a(10.0, 20.0, 100.0, 200.0, 0.5f);
    // Equality covers the attached value as well as the points; the rows that follow change the
    // value alone, one end time alone, and then drop the polygon.
    EXPECT_TRUE(a == DSP::Region(10.0, 20.0, 100.0, 200.0, 0.5f));
    EXPECT_FALSE(a == DSP::Region(10.0, 20.0, 100.0, 200.0, 0.25f));
    EXPECT_FALSE(a == DSP::Region(10.0, 21.0, 100.0, 200.0, 0.5f));
    EXPECT_FALSE(a == DSP::Region(0.5f));
}

namespace {

TEST(RegionTest, EditorRectanglesAndTheirBounds)
{
    struct Case {
        const char* what;
        std::unique_ptr<DSP::Region> region;
        value_range<unsigned long long> time;
        value_range<float> frequency;
        bool rectangle;
    };
    // Equal start and end is still a range, while a reversed time or frequency yields an empty
    // region instead of a null pointer. For -10.4..99.2 the end rounds up to 100 and the start is
    // held at 0, as the range is unsigned. In the last row no polygon names the second loop: it
    // leaves the bounds at 0..9, yet its presence makes IsRectangle false.
    Case cases[] = {
        {"a rectangle",
         DSP::Region::MakeRectangle(1000, 2000, 50.0f, 800.0f, 7.0f),
         {1000, 2000},
         {50.0f, 800.0f},
         true},
        {"one sample wide", DSP::Region::MakeRectangle(5, 5, 0.0f, 10.0f, 7.0f), {5, 5}, {0.0f, 10.0f}, true},
        {"end before start", DSP::Region::MakeRectangle(2000, 1000, 50.0f, 800.0f, 7.0f), {1, 0}, {1.0f, 0.0f}, false},
        {"low above high", DSP::Region::MakeRectangle(1000, 2000, 800.0f, 50.0f, 7.0f), {1, 0}, {1.0f, 0.0f}, false},
        {"x from -10.4 to 99.2",
         std::make_unique<DSP::Region>(Bag({{0, {}}}, {Rect(-10.4, 1, 99.2, 2)}), 7.0f),
         {0, 100},
         {1.0f, 2.0f},
         true},
        {"two loops, one polygon",
         std::make_unique<DSP::Region>(Bag({{0, {}}}, {Rect(0, 0, 9, 9), Rect(20, 0, 30, 9)}), 7.0f),
         {0, 9},
         {0.0f, 9.0f},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts from a non-empty range so that a call which left its outputs untouched for an
        // empty region would show up as 7..7.
        value_range<unsigned long long> time {7, 7};
        value_range<float> frequency {7.0f, 7.0f};
        c.region->GetBounds(time, frequency);
        EXPECT_EQ(time, c.time);
        EXPECT_EQ(frequency, c.frequency);
        EXPECT_EQ(c.region->IsRectangle(), c.rectangle);
        EXPECT_EQ(c.region->IsNonEmpty(), !c.time.IsEmpty());
        EXPECT_EQ(c.region->GetSmoothingTime(), 7.0f) << "kept also when the rectangle is refused";
    }
    // Runs from start and low up to high first, then across to the end time.
    EXPECT_EQ(cases[0].region->GetEdgeLoops()[0],
              (Bag::EdgeLoop {{1000, 50}, {1000, 800}, {2000, 800}, {2000, 50}, {1000, 50}}));
}

TEST(RegionTest, FullBandRectangleComparesExtentAndLowerEnd)
{
    // Half of 44100 is 22050. The raised rectangle, 10 to 22060, has exactly that extent, so the
    // extent alone would accept it; the lower end must be 0 as well. An empty region is refused
    // here.
    const struct {
        const char* what;
        std::unique_ptr<DSP::Region> region;
        bool fullBand;
    } cases[] = {
        {"0 to half the rate", DSP::Region::MakeRectangle(0, 99, 0.0f, 22050.0f, 0.0f), true},
        {"short of the top", DSP::Region::MakeRectangle(0, 99, 0.0f, 22000.0f, 0.0f), false},
        {"same extent, raised", DSP::Region::MakeRectangle(0, 99, 10.0f, 22060.0f, 0.0f), false},
        {"empty", DSP::Region::MakeRectangle(9, 0, 0.0f, 22050.0f, 0.0f), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.region->IsFullBandRectangle(44100.0f), c.fullBand) << c.what;
}

TEST(RegionTest, OffsetMovesPointsAndNonEmptyBoundsOnly)
{
    auto region = DSP::Region::MakeRectangle(100, 200, 50.0f, 60.0f, 3.0f);
    // Times 100..200 move to -50..50 and frequencies 50..60 to 75..85. The points keep their
    // negative times; the clamp applies to the unsigned time range alone.
    region->Offset(-150, 25.0f);
    EXPECT_EQ(region->GetPolygonBag().GetBoundsX(), (value_range<double> {-50.0, 50.0}));
    EXPECT_EQ(region->GetPolygonBag().GetBoundsY(), (value_range<double> {75.0, 85.0}));
    EXPECT_EQ(region->GetTimeRange(), (value_range<unsigned long long> {0, 50})) << "clamped at sample 0";

    DSP::Region empty(3.0f);
    // There are no points to move, and shifting must not turn the empty ranges into real ones.
    empty.Offset(1000, 1000.0f);
    EXPECT_TRUE(empty.GetPolygonBag().GetBoundsX().IsEmpty());
    EXPECT_TRUE(empty.GetPolygonBag().GetBoundsY().IsEmpty());
}

TEST(RegionTest, CloneCopiesShapeBoundsAndSmoothing)
{
    const DSP::Region original(Bag({{0, {1}}}, {Rect(0, 0, 100, 100), Rect(10, 10, 20, 20)}), 12.5f);
    const auto clone = original.Clone();
    EXPECT_TRUE(clone->Equals(original));
    EXPECT_EQ(clone->GetPolygonBag().GetBoundsX(), original.GetPolygonBag().GetBoundsX());
    // NaN compares unequal to itself, so from here on even comparing the clone with itself fails.
    // The original keeps its 12.5.
    clone->SetSmoothingTime(std::nanf(""));
    EXPECT_FALSE(clone->Equals(*clone)) << "a NaN smoothing time never equals";
}

TEST(RegionTest, DumpPrintsPolygonsThenLoopsInHex)
{
    const DSP::Region region(Bag({{0, {1, 2}}}, {{{1.0, 2.0}, {0.5, 0.0}}, {{3.0, 4.0}}, {}}), 0.0f);
    ::testing::internal::CaptureStdout();
    // The polygon line lists the outer index first and then the holes. Hex floats show a double
    // without rounding: 0x1.8p+1 is 1.5 * 2 = 3. A loop without points still gets its line, ending
    // in the space after the colon.
    region.Dump();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "PolyRegion: \tPoly 0 edgeloops: 0,1,2\n"
                                                        "\t edge loop 0 vertices: 0x1p+0,0x1p+1 0x1p-1,0x0p+0\n"
                                                        "\t edge loop 1 vertices: 0x1.8p+1,0x1p+2\n"
                                                        "\t edge loop 2 vertices: \n");
}

} // namespace
