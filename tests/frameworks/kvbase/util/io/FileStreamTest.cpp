/*
 * Checks FileStream as a DataStream over a file: the bytes it writes, the values it reads back,
 * its position and its errors. One test sends the same writes through a ByteStream and a
 * FileStream and compares the results, so the memory stream serves as the reference. Errors go
 * through ExpectStreamError, which expects a DataStreamIO that wraps the text of a file error.
 * Several tests rely on the position or the contents left by an earlier step, so their steps
 * cannot be reordered.
 */
#include "kvbase/util/io/FileStream.h"

#include "kvbase/util/Exception.h"
#include "kvbase/util/io/ByteStream.h"

#include "FileTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using FileTestSupport::ReadFileBytes;
using FileTestSupport::ScratchFolder;
using FileTestSupport::WriteFileBytes;
using Util::ByteStream;
using Util::DataStream;
using Util::File;
using Util::FileStream;
using Util::Exception::DataStreamIO;
using Bytes = std::vector<uint8_t>;

// The stream error's message: its own head, then the file error's full text.
void ExpectStreamError(const std::function<void()>& call, const char* head, const char* fileMessage)
{
    try {
        call();
        ADD_FAILURE() << "no DataStreamIO for " << head;
    } catch (const DataStreamIO& e) {
        // For a failed read of one char the message begins with "Can't extract k: Base:", then a
        // new line, a tab and "Attempt to read 1 bytes, only read 0 bytes".
        const String expectedStart = String(head) + ": Base:\n\t" + fileMessage + "\n\t";
        EXPECT_TRUE(e.Message().StartsWith(expectedStart)) << e.Message();
        EXPECT_TRUE(e.Message().IndexOfString("\nFileIO:\n")) << e.Message();
        // The outer error must come from FileStream.cpp, which shows that the file error was
        // caught and wrapped there.
        EXPECT_TRUE(e.SourceFile().EndsWith(String("FileStream.cpp")));
    }
}

// The same writes through the interface, so both streams can be compared.
void WriteSample(DataStream& out)
{
    // The bytes within each hexadecimal value differ, so a wrong byte order changes the output:
    // 0x0102 is 01 02 in big-endian order and 02 01 in little-endian order. The negative values
    // check that signs survive.
    out << 2.5 << 1.0f << uint32_t(0x01020304) << int32_t(-5) << uint64_t(0x0102030405060708) << int64_t(-6)
        << uint16_t(0x0102) << int16_t(-7) << static_cast<unsigned char>(1) << static_cast<signed char>(-2) << 'c'
        << true;
    out.WriteString(String("abc")).WriteString(String());
    // Neither this call nor WriteRawBytes stores a count, so a reader has to know the sizes 2 and
    // 3 beforehand.
    out.WriteBytes(Bytes {9, 8});
    out.WriteRawBytes(3, "xyz");
}

TEST(FileStreamTest, WritesTheSameBytesAsAByteStream)
{
    ScratchFolder scratch;
    // Both rounds use the same path; OpenWrite truncates, so nothing of the first round is left in
    // the second.
    for (auto order : {DataStream::Native, DataStream::BigEndian}) {
        const std::string path = scratch.Std("sample.bin");
        ByteStream memory;
        memory.SetByteOrder(order);
        WriteSample(memory);
        {
            FileStream file(String(path.c_str()), File::OpenWrite);
            file.SetByteOrder(order);
            WriteSample(file);
            EXPECT_EQ(file.GetPosition(), memory.GetSize());
            // Closing comes before the file is read from disk, because buffered writes may not
            // have reached it until then.
            file.Close();
        }
        const std::string onDisk = ReadFileBytes(path);
        EXPECT_EQ(Bytes(onDisk.begin(), onDisk.end()), memory.GetBytes()) << "order " << order;

        FileStream in(String(path.c_str()), File::OpenRead);
        // The file does not record its byte order, so the reader has to set the one used for
        // writing.
        in.SetByteOrder(order);
        EXPECT_EQ(in.GetSize(), memory.GetSize());
        // The argument's type selects what is read. The calls must follow the order of
        // WriteSample, since nothing in the bytes marks where one value ends.
        EXPECT_EQ(in.ReadValue(double()), 2.5);
        EXPECT_EQ(in.ReadValue(float()), 1.0f);
        EXPECT_EQ(in.ReadValue(uint32_t()), 0x01020304u);
        EXPECT_EQ(in.ReadValue(int32_t()), -5);
        EXPECT_EQ(in.ReadValue(uint64_t()), 0x0102030405060708u);
        EXPECT_EQ(in.ReadValue(int64_t()), -6);
        EXPECT_EQ(in.ReadValue(uint16_t()), 0x0102);
        EXPECT_EQ(in.ReadValue(int16_t()), -7);
        EXPECT_EQ(in.ReadValue(static_cast<unsigned char>(0)), 1);
        EXPECT_EQ(in.ReadValue(static_cast<signed char>(0)), -2);
        EXPECT_EQ(in.ReadValue(char()), 'c');
        EXPECT_TRUE(in.ReadValue(bool()));
        // The second string starts as "x", so finding it null afterwards proves that ReadString
        // replaced it.
        String text, empty("x");
        in.ReadString(text).ReadString(empty);
        EXPECT_EQ(text, "abc");
        EXPECT_TRUE(empty.IsNull());
        // The size of the vector sets how many bytes are read.
        Bytes two(2);
        in.ReadBytes(two);
        EXPECT_EQ(two, (Bytes {9, 8}));
        char raw[3];
        in.ReadBytesChecked(3, raw);
        EXPECT_EQ(std::string(raw, 3), "xyz");
        EXPECT_EQ(in.GetRemaining(), 0u);
    }
}

TEST(FileStreamTest, AtEndOnlyAfterAReadTriesToPassTheEnd)
{
    ScratchFolder scratch;
    WriteFileBytes(scratch.Std("four.bin"), std::string("\x01\x02\x03\x04", 4));
    FileStream in(scratch.Str("four.bin"), File::OpenRead);
    uint32_t value = 0;
    in >> value;
    // The stream was left in native order, so on a little-endian machine the bytes 01 02 03 04
    // give 0x04030201.
    EXPECT_EQ(value, 0x04030201u);
    // All four bytes are consumed, yet the end is reported only once a read has failed to get its
    // bytes.
    EXPECT_FALSE(in.AtEnd());
    // The failed read stores nothing here, so the message shows the old value k.
    char c = 'k';
    ExpectStreamError([&] { in >> c; }, "Can't extract k", "Attempt to read 1 bytes, only read 0 bytes");
    EXPECT_TRUE(in.AtEnd());
}

TEST(FileStreamTest, FailedExtractionShowsWhatTheDestinationHolds)
{
    ScratchFolder scratch;
    WriteFileBytes(scratch.Std("two.bin"), std::string("\x01\x02", 2));
    FileStream in(scratch.Str("two.bin"), File::OpenRead);
    // Has to start at zero, because the partial read fills only the two low bytes: 01 02 becomes
    // 0x0201, which is 513.
    uint32_t value = 0;
    ExpectStreamError([&] { in >> value; }, "Can't extract 513", "Attempt to read 4 bytes, only read 2 bytes");
    EXPECT_EQ(value, 513u);
    EXPECT_EQ(in.GetPosition(), 2u); // the stream stays usable where the file left it
    // The failed read does not block the stream: going back to offset 1 gives the second byte, 2.
    in.SetPosition(1);
    unsigned char byte = 0;
    in >> byte;
    EXPECT_EQ(byte, 2);
}

TEST(FileStreamTest, ReadStringFailures)
{
    ScratchFolder scratch;
    // The four bytes are a little-endian length: 0x00030D41 is 200001. ReadString refuses it from
    // the prefix alone, so this message carries no file error.
    WriteFileBytes(scratch.Std("long.bin"), std::string("\x41\x0D\x03\x00", 4));
    FileStream improbable(scratch.Str("long.bin"), File::OpenRead);
    String text("keep");
    try {
        improbable.ReadString(text);
        ADD_FAILURE();
    } catch (const DataStreamIO& e) {
        EXPECT_EQ(e.Message(), "Improbable string length 200001");
    }

    // The literal is split because "ab" would otherwise be read as more hexadecimal digits of the
    // last escape. The count of 6 is passed because the data holds zero bytes. The prefix promises
    // 5 bytes of text and only 2 follow.
    WriteFileBytes(scratch.Std("short.bin"), std::string("\x05\x00\x00\x00"
                                                         "ab",
                                                         6));
    FileStream shortText(scratch.Str("short.bin"), File::OpenRead);
    ExpectStreamError([&] { shortText.ReadString(text); }, "Can't extract string keep",
                      "Attempt to read 5 bytes, only read 2 bytes");
    // A failed ReadString leaves the caller's text as it was.
    EXPECT_EQ(text, "keep");

    WriteFileBytes(scratch.Std("zero.bin"), std::string("\x03\x00\x00\x00"
                                                        "a\0b",
                                                        7));
    FileStream zero(scratch.Str("zero.bin"), File::OpenRead);
    zero.ReadString(text);
    // The text ends at the zero byte inside it, but all three bytes are consumed, so the position
    // is 4 + 3 = 7.
    EXPECT_EQ(text, "a");
    EXPECT_EQ(zero.GetPosition(), 7u);
}

TEST(FileStreamTest, ErrorsAfterClose)
{
    ScratchFolder scratch;
    FileStream stream(scratch.Str("closed.bin"), File::OpenReadWrite | File::OpenTruncate);
    stream.Close();
    // A second Close does nothing.
    stream.Close();
    struct Case {
        std::function<void()> call;
        const char* head;
        const char* fileMessage;
    };
    Bytes ten(10);
    char buffer[4];
    String text;
    // The head shows the value being moved: 0.5 appears as 0.500000, true as 1, and an unsigned
    // char as the number 200 while a char stays a character. The cases share one stream and run in
    // this order.
    const Case cases[] = {
        {[&] { stream << int32_t(-7); }, "Can't insert -7", "Attempt to write 4 bytes when not open"},
        {[&] { stream << 'x'; }, "Can't insert x", "Attempt to write 1 bytes when not open"},
        {[&] { stream << true; }, "Can't insert 1", "Attempt to write 1 bytes when not open"},
        {[&] { stream << 0.5; }, "Can't insert 0.500000", "Attempt to write 8 bytes when not open"},
        {[&] { stream << static_cast<unsigned char>(200); }, "Can't insert 200",
         "Attempt to write 1 bytes when not open"},
        {[&] { stream.WriteBytes(Bytes(3)); }, "Can't insert 3 bytes", "Attempt to write 3 bytes when not open"},
        {[&] { stream.WriteRawBytes(3, "abc"); }, "Can't write 3 bytes", "Attempt to write 3 bytes when not open"},
        {[&] {
             // With the length prefix off, the text itself is the first write, so the message
             // names it and counts its 4 characters. The "%1" in it must come through unchanged.
             stream.SetStringLengthPrefix(false);
             stream.WriteString(String("ab%1"));
         },
         "Can't insert ab%1", "Attempt to write 4 bytes when not open"},
        {[&] { stream.ReadBytes(ten); }, "Can't extract 10 bytes", "Attempt to read 10 bytes when not open"},
        {[&] { stream.ReadBytesChecked(4, buffer); }, "Can't read 4 bytes", "Attempt to read 4 bytes when not open"},
        {[&] { stream.ReadString(text); }, "Can't extract 0", "Attempt to read 4 bytes when not open"},
        {[&] { stream.SetPosition(uint64_t(1) << 63); }, "Can't seek to 9223372036854775808",
         "Attempt to seek to 9223372036854775808 when not open"},
    };
    for (const auto& c : cases)
        ExpectStreamError(c.call, c.head, c.fileMessage);
    // After Close the position and the size read as 0 instead of throwing.
    EXPECT_EQ(stream.GetPosition(), 0u);
    EXPECT_EQ(stream.GetSize(), 0u);
    EXPECT_FALSE(stream.AtEnd());
}

TEST(FileStreamTest, OpenFailureLeavesNoStream)
{
    ScratchFolder scratch;
    // The constructor opens the file, so a failed open leaves it as an exception.
    ExpectStreamError([&] { FileStream(scratch.Str("missing.bin"), File::OpenRead); }, "Can't open file",
                      "Error opening file");
}

TEST(FileStreamTest, SeekFailureAndSkip)
{
    ScratchFolder scratch;
    WriteFileBytes(scratch.Std("ten.bin"), std::string(10, 'x'));
    FileStream stream(scratch.Str("ten.bin"), File::OpenRead);
    // 2 to the power of 63 is one more than a signed 64-bit offset can hold, so the seek fails
    // even on an open file.
    ExpectStreamError([&] { stream.SetPosition(uint64_t(1) << 63); }, "Can't seek to 9223372036854775808",
                      "Seek to 9223372036854775808 failed");
    stream.SetPosition(2);
    stream.Skip(5);
    EXPECT_EQ(stream.GetPosition(), 7u);
    EXPECT_EQ(stream.GetRemaining(), 3u);
    // Going past the end is allowed. The remainder must then be 0, since 10 - 20 in unsigned
    // arithmetic would wrap to a huge number.
    stream.SetPosition(20);
    EXPECT_EQ(stream.GetRemaining(), 0u);
}

} // namespace
