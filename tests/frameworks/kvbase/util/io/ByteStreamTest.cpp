/*
 * Exercises the in-memory byte stream by writing values and comparing the raw bytes, or by reading
 * stored bytes back. Writing and reading share one position, so a test that reads its own output
 * first calls SetPosition(0). Byte order and the string length prefix are settings of the stream
 * and must be set before the values they affect. Errors are compared by exact message text, so a
 * change of wording breaks these tests.
 */
#include "kvbase/util/io/ByteStream.h"

#include "kvbase/util/Exception.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using Util::ByteStream;
using Util::DataStream;
using Util::Exception::DataStreamIO;
using Bytes = std::vector<uint8_t>;

// Demands a DataStreamIO with exactly this message. A normal return is recorded as a failure, and
// an exception of another type passes through to gtest. The checks don't abort, so the caller can
// go on to test what state the failed call left behind.
void ExpectStreamError(const std::function<void()>& call, const char* message)
{
    try {
        call();
        ADD_FAILURE() << "no DataStreamIO for " << message;
    } catch (const DataStreamIO& e) {
        EXPECT_EQ(e.Message(), message);
        // The exception must name the implementation file, so moving a throw into another source
        // file or a header fails here.
        EXPECT_TRUE(e.SourceFile().EndsWith(String("ByteStream.cpp"))) << e.SourceFile();
        EXPECT_TRUE(e.What().EndsWith(String("\nDataStreamIO\n")));
    }
}

// T selects the overload of the write operator, so the casts at the call sites decide how many
// bytes come out.
template <typename T> Bytes Encoded(T value, DataStream::ByteOrder order)
{
    ByteStream stream;
    stream.SetByteOrder(order);
    stream << value;
    return stream.GetBytes();
}

TEST(ByteStreamTest, ValueEncodingsByByteOrder)
{
    const auto little = DataStream::Native;
    const auto big = DataStream::BigEndian;
    const auto other = static_cast<DataStream::ByteOrder>(3); // behaves as big-endian
    for (auto order : {DataStream::Native, DataStream::LittleEndian}) {
        EXPECT_EQ(Encoded(uint32_t(0x01020304), order), (Bytes {4, 3, 2, 1}));
        // 1.0f has the bits 0x3F800000, so a float is stored lowest byte first just like an
        // integer of its size.
        EXPECT_EQ(Encoded(1.0f, order), (Bytes {0x00, 0x00, 0x80, 0x3F}));
    }
    EXPECT_EQ(Encoded(uint32_t(0x01020304), big), (Bytes {1, 2, 3, 4}));
    EXPECT_EQ(Encoded(uint32_t(0x01020304), other), (Bytes {1, 2, 3, 4}));
    EXPECT_EQ(Encoded(uint64_t(0x0102030405060708), big), (Bytes {1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(Encoded(uint64_t(0x0102030405060708), little), (Bytes {8, 7, 6, 5, 4, 3, 2, 1}));
    EXPECT_EQ(Encoded(1.0f, big), (Bytes {0x3F, 0x80, 0x00, 0x00}));
    EXPECT_EQ(Encoded(1.0, big), (Bytes {0x3F, 0xF0, 0, 0, 0, 0, 0, 0}));
    // In two's complement -2 is 0xFFFE in 16 bits; wider types only add leading 0xFF bytes.
    EXPECT_EQ(Encoded(int16_t(-2), big), (Bytes {0xFF, 0xFE}));
    EXPECT_EQ(Encoded(int32_t(-2), little), (Bytes {0xFE, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(Encoded(int64_t(-2), big), (Bytes {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE}));
    EXPECT_EQ(Encoded(uint16_t(0x0102), big), (Bytes {1, 2}));
    EXPECT_EQ(Encoded(char('a'), big), (Bytes {'a'}));
    EXPECT_EQ(Encoded(static_cast<signed char>(-1), big), (Bytes {0xFF}));
    EXPECT_EQ(Encoded(static_cast<unsigned char>(0x80), big), (Bytes {0x80}));
    EXPECT_EQ(Encoded(true, big), (Bytes {1}));
    EXPECT_EQ(Encoded(false, big), (Bytes {0}));
}

TEST(ByteStreamTest, EveryTypeRoundTripsInEveryOrder)
{
    // All exponent bits set with the quiet bit clear makes these signalling NaNs. Passing such a
    // value through a floating-point register can set the quiet bit on some hardware, turning
    // 0x7F800001 into 0x7FC00001, so they reveal any reading or writing that doesn't keep the
    // bits.
    const uint32_t signallingFloat = 0x7F800001u;
    const uint64_t signallingDouble = 0x7FF0000000000001ull;
    float nanFloat;
    double nanDouble;
    std::memcpy(&nanFloat, &signallingFloat, 4);
    std::memcpy(&nanDouble, &signallingDouble, 8);

    for (auto order : {DataStream::Native, DataStream::LittleEndian, DataStream::BigEndian}) {
        ByteStream stream;
        stream.SetByteOrder(order);
        stream << 3.25 << nanFloat << nanDouble << uint32_t(0xDEADBEEF) << int32_t(-7) << uint64_t(1) << int64_t(-9)
               << uint16_t(0xBEEF) << int16_t(-3) << static_cast<unsigned char>(200) << static_cast<signed char>(-100)
               << 'q' << true;
        // The sum is 52, the bare sizes of the values in the order written: no padding and no type
        // tags.
        EXPECT_EQ(stream.GetSize(), 8u + 4 + 8 + 4 + 4 + 8 + 8 + 2 + 2 + 1 + 1 + 1 + 1);
        stream.SetPosition(0);
        DataStream& in = stream;
        // The argument only selects the type to read; its value plays no part in the result.
        EXPECT_EQ(in.ReadValue(double()), 3.25);
        float f = 0;
        double d = 0;
        in >> f >> d;
        uint32_t fBits;
        uint64_t dBits;
        std::memcpy(&fBits, &f, 4);
        std::memcpy(&dBits, &d, 8);
        // NaN compares unequal even to itself, so only the bit patterns can be compared.
        EXPECT_EQ(fBits, signallingFloat);
        EXPECT_EQ(dBits, signallingDouble);
        EXPECT_EQ(in.ReadValue(uint32_t()), 0xDEADBEEF);
        EXPECT_EQ(in.ReadValue(int32_t()), -7);
        EXPECT_EQ(in.ReadValue(uint64_t()), 1u);
        EXPECT_EQ(in.ReadValue(int64_t()), -9);
        EXPECT_EQ(in.ReadValue(uint16_t()), 0xBEEF);
        EXPECT_EQ(in.ReadValue(int16_t()), -3);
        EXPECT_EQ(in.ReadValue(static_cast<unsigned char>(0)), 200);
        EXPECT_EQ(in.ReadValue(static_cast<signed char>(0)), -100);
        EXPECT_EQ(in.ReadValue(char()), 'q');
        EXPECT_TRUE(in.ReadValue(bool()));
        EXPECT_TRUE(in.AtEnd());
    }
}

TEST(ByteStreamTest, AnyNonZeroByteReadsAsTrue)
{
    const uint8_t stored[] = {0x7F, 0x00};
    ByteStream stream(stored, sizeof stored);
    bool a = false, b = true;
    stream >> a >> b;
    EXPECT_TRUE(a);
    EXPECT_FALSE(b);
}

TEST(ByteStreamTest, StringEncodings)
{
    struct Case {
        DataStream::ByteOrder order;
        bool prefix;
        Bytes expected;
    };
    // The count is a four-byte word in the stream's byte order and no terminator follows the text.
    // Without the prefix, nothing marks where the string ends.
    const Case cases[] = {
        {DataStream::Native, true, {3, 0, 0, 0, 'a', 'b', 'c'}},
        {DataStream::BigEndian, true, {0, 0, 0, 3, 'a', 'b', 'c'}},
        {DataStream::Native, false, {'a', 'b', 'c'}},
    };
    for (const auto& c : cases) {
        ByteStream stream;
        stream.SetByteOrder(c.order);
        stream.SetStringLengthPrefix(c.prefix);
        stream.WriteString(String("abc"));
        EXPECT_EQ(stream.GetBytes(), c.expected);
    }
    ByteStream empties;
    empties.WriteString(String()).WriteString(String(""));
    // A null and an empty string are both written as a zero count of four bytes, which makes eight
    // zeros. The difference is lost, and reading gives a null string for either.
    EXPECT_EQ(empties.GetBytes(), Bytes(8, 0));
    empties.SetPosition(0);
    String text("was here");
    empties.ReadString(text);
    EXPECT_TRUE(text.IsNull());
}

TEST(ByteStreamTest, ReadStringLimitsAndEmbeddedZeros)
{
    {
        const uint8_t stored[] = {3, 0, 0, 0, 'a', 0, 'b', 9};
        ByteStream stream(stored, sizeof stored);
        String text;
        stream.ReadString(text);
        EXPECT_EQ(text, "a");
        // The count of 3 covers 'a', 0 and 'b'. The text ends at the zero, but the position still
        // moves over all three bytes, 4 + 3 = 7, so the next read starts at the 9.
        EXPECT_EQ(stream.GetPosition(), 7u);
    }
    {
        Bytes stored(4 + 200000, 'x');
        // Little-endian 0x00030D40 is 200000, the longest string accepted; the first failing case
        // below is one more.
        stored[0] = 0x40, stored[1] = 0x0D, stored[2] = 0x03, stored[3] = 0; // 200000
        ByteStream stream(std::move(stored));
        String text;
        stream.ReadString(text);
        EXPECT_EQ(text.Length(), 200000u);
    }
    struct Case {
        Bytes stored;
        const char* message;
    };
    // The length limit is tested before the remaining bytes are: the first two rows hold nothing
    // after the count, yet they report an improbable length and not a short read.
    const Case cases[] = {
        {{0x41, 0x0D, 0x03, 0x00}, "Improbable string length 200001"},
        {{0xFF, 0xFF, 0xFF, 0xFF}, "Improbable string length 4294967295"},
        {{5, 0, 0, 0, 'a', 'b'}, "Can't read string of length 5"},
        {{5, 0}, "Can't extract 4 bytes at position 0, total size 2"},
    };
    for (const auto& c : cases) {
        ByteStream stream(c.stored.data(), c.stored.size());
        String text("old");
        ExpectStreamError([&] { stream.ReadString(text); }, c.message);
        // The two-byte row fails while reading the count itself, so no position after it exists to
        // check.
        if (c.stored.size() >= 4) {
            EXPECT_EQ(stream.GetPosition(), 4u) << c.message; // after the count word
        }
        // The old text is gone after every one of these failures, so a caller can't keep it as a
        // fallback.
        EXPECT_TRUE(text.IsNull()) << c.message;
    }
}

TEST(ByteStreamTest, ReadsPastTheEndFailAndKeepThePosition)
{
    ByteStream stream(Bytes(8, 1));
    stream.SetPosition(6);
    uint32_t value = 0;
    ExpectStreamError([&] { stream >> value; }, "Can't extract 4 bytes at position 6, total size 8");
    EXPECT_EQ(stream.GetPosition(), 6u);

    stream.SetPosition(4);
    Bytes ten(10, 7);
    // ReadBytes asks for as many bytes as the vector already holds. On failure it empties the
    // vector and leaves the position at 4.
    ExpectStreamError([&] { stream.ReadBytes(ten); }, "Can't read 10 bytes");
    EXPECT_TRUE(ten.empty());
    uint8_t buffer[10];
    ExpectStreamError([&] { stream.ReadBytesChecked(10, buffer); }, "Can't read 10 bytes");
    EXPECT_EQ(stream.GetPosition(), 4u);
    // A count of zero is accepted with a null pointer.
    stream.ReadBytesChecked(0, nullptr);
    Bytes four(4);
    stream.ReadBytes(four);
    EXPECT_EQ(four, Bytes(4, 1));
    EXPECT_TRUE(stream.AtEnd());
}

TEST(ByteStreamTest, BoundsChecksDoNotWrapAroundAt32Bits)
{
    ByteStream stream(Bytes(8, 1));
    // Seeking past the end is allowed. In 32 bits 4294967294 + 4 would wrap to 2 and seem to fit
    // into 8 bytes, so the bounds check must not add in that width.
    stream.SetPosition(0xFFFFFFFEu);
    uint32_t value = 0;
    ExpectStreamError([&] { stream >> value; }, "Can't extract 4 bytes at position 4294967294, total size 8");
    uint8_t buffer[8];
    ExpectStreamError([&] { stream.ReadBytesChecked(8, buffer); }, "Can't read 8 bytes");
    // Size minus position would be a huge unsigned number here; past the end the answer is 0.
    EXPECT_EQ(stream.GetRemaining(), 0u);
    EXPECT_TRUE(stream.AtEnd());

    // A write that would pass the last 32-bit position is refused rather than wrapped.
    ExpectStreamError([&] { stream << uint64_t(1); }, "Can't write 8 bytes at position 4294967294");
    EXPECT_EQ(stream.GetSize(), 8u);

    ExpectStreamError([&] { stream.SetPosition(uint64_t(1) << 32); }, "Can't seek to 4294967296");
    stream.SetPosition(4);
    // 4 plus the largest 64-bit number would wrap to 3, a valid position. The message shows the
    // target held at the maximum instead, and the failed skip leaves the position alone.
    ExpectStreamError([&] { stream.Skip(std::numeric_limits<uint64_t>::max()); }, "Can't seek to 18446744073709551615");
    EXPECT_EQ(stream.GetPosition(), 4u);
    stream.Skip(2);
    EXPECT_EQ(stream.GetPosition(), 6u);
}

TEST(ByteStreamTest, WritesGrowOrOverwrite)
{
    ByteStream grown;
    grown.SetPosition(10);
    EXPECT_EQ(grown.GetRemaining(), 0u);
    // Writing at 10 into an empty stream fills the gap with ten zeros before the two new bytes.
    grown << uint16_t(0x0102);
    Bytes expected(10, 0);
    expected.push_back(2);
    expected.push_back(1);
    EXPECT_EQ(grown.GetBytes(), expected);

    ByteStream overwritten(Bytes {9, 9, 9, 9, 9, 9, 9, 9});
    overwritten << uint32_t(0x01020304);
    EXPECT_EQ(overwritten.GetBytes(), (Bytes {4, 3, 2, 1, 9, 9, 9, 9}));
    EXPECT_EQ(overwritten.GetRemaining(), 4u);

    ByteStream raw;
    raw.WriteBytes(Bytes {1, 2}).WriteBytes(Bytes {});
    raw.WriteRawBytes(2, "ab");
    raw.WriteRawBytes(0, nullptr);
    EXPECT_EQ(raw.GetBytes(), (Bytes {1, 2, 'a', 'b'}));
}

TEST(ByteStreamTest, ConstructionAndClear)
{
    ByteStream fresh;
    EXPECT_TRUE(fresh.AtEnd());
    EXPECT_EQ(fresh.GetByteOrder(), DataStream::Native);
    EXPECT_TRUE(fresh.GetStringLengthPrefix());

    const char text[] = "wxyz";
    // Size and pointer are accepted in either order; the size_t casts keep the overload choice
    // clear.
    EXPECT_EQ(ByteStream(size_t(3), text).GetBytes(), (Bytes {'w', 'x', 'y'}));
    EXPECT_EQ(ByteStream(text, size_t(2)).GetBytes(), (Bytes {'w', 'x'}));

    Bytes owned(100, 5);
    const uint8_t* storage = owned.data();
    ByteStream taken(std::move(owned));
    // A moved vector hands over its buffer, so the same address proves that nothing was copied.
    EXPECT_EQ(taken.GetBytes().data(), storage); // no copy
    EXPECT_EQ(taken.GetSize(), 100u);

    ByteStream reserved(256);
    EXPECT_GE(reserved.GetBytes().capacity(), 256u);
    reserved.SetByteOrder(DataStream::BigEndian);
    reserved.SetStringLengthPrefix(false);
    reserved << uint64_t(1) << uint64_t(2);
    // Clear drops the bytes and the position but keeps the reserved capacity, the byte order and
    // the prefix setting.
    reserved.Clear();
    EXPECT_EQ(reserved.GetSize(), 0u);
    EXPECT_EQ(reserved.GetPosition(), 0u);
    EXPECT_GE(reserved.GetBytes().capacity(), 256u);
    EXPECT_EQ(reserved.GetByteOrder(), DataStream::BigEndian);
    EXPECT_FALSE(reserved.GetStringLengthPrefix());
}

} // namespace
