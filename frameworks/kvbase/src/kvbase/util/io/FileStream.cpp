/*
 * Reads and writes typed values, byte blocks and strings on an owned File, turning its FileIO
 * errors into DataStreamIO with the attempted action in front. The numeric operators funnel into
 * Extract and Insert, which move the raw bytes of a value and reverse them when byteOrder_ asks
 * for it. Strings are a 32-bit count, sent through the same operators, followed by their
 * characters. Reads and writes share the file's single position, so values must be read back in
 * the order and with the types they were written.
 */
#include "kvbase/util/io/FileStream.h"

#include "kvbase/util/Exception.h"

namespace Util {

namespace {

using Exception::DataStreamIO;
using Exception::FileIO;

// A value as its String::Arg overload shows it.
String ValueText(double value)
{
    // Extract and Insert call ValueText for their error messages, so each type they are used with
    // needs an overload here.
    return String("%1").ArgDouble(value);
}
String ValueText(float value)
{
    return String("%1").ArgFloat(value);
}
String ValueText(uint32_t value)
{
    return String("%1").ArgUInt(value);
}
String ValueText(int32_t value)
{
    return String("%1").ArgInt(value);
}
String ValueText(uint64_t value)
{
    return String("%1").ArgUInt64(value);
}
String ValueText(int64_t value)
{
    return String("%1").ArgInt64(value);
}
String ValueText(uint16_t value)
{
    return String("%1").ArgUShort(value);
}
String ValueText(int16_t value)
{
    return String("%1").ArgShort(value);
}
String ValueText(unsigned char value)
{
    // Widened to a number, so a byte of 65 is reported as 65; the plain char overload below goes
    // through ArgChar instead.
    return String("%1").ArgUInt(value);
}
String ValueText(signed char value)
{
    return String("%1").ArgInt(value);
}
String ValueText(char value)
{
    return String("%1").ArgChar(value);
}

// The file error's text is joined rather than substituted, so a '%' in it stays as it is.
String WithFileError(const String& head, const FileIO& error)
{
    return head + ": " + error.What();
}

} // namespace

// If the open fails the constructor throws, so a FileStream that exists started out with an open
// file.
FileStream::FileStream(const String& path, uint32_t openFlags) : file_(path)
{
    try {
        file_.Open(openFlags);
    } catch (const FileIO& e) {
        KV_THROW(DataStreamIO(String("Can't open file: ") + e.What()));
    }
}

void FileStream::Close()
{
    try {
        file_.Close();
    } catch (const FileIO& e) {
        KV_THROW(DataStreamIO(String("Can't close file: ") + e.What()));
    }
}

// Reads the object's bytes straight into value and corrects their order afterwards. The definition
// can stay in this source file because the operators below are what instantiate it.
template <typename T> FileStream& FileStream::Extract(T& value)
{
    try {
        file_.Read(&value, sizeof(T));
    } catch (const FileIO& e) {
        // Whatever the destination holds now, part read or not.
        KV_THROW(DataStreamIO(WithFileError(String("Can't extract ") + ValueText(value), e)));
    }
    // Single bytes have no order, so they skip the test. The swap comes after the read: a uint16_t
    // stored as 12 34 and read in the opposite order ends up as 34 12 in memory.
    if (sizeof(T) > 1 && Reverses(byteOrder_))
        Reverse(&value, sizeof(T));
    return *this;
}

template <typename T> FileStream& FileStream::Insert(T value)
{
    // The swap works on a copy, so the error message below still shows the value the caller
    // passed.
    T stored = value;
    if (sizeof(T) > 1 && Reverses(byteOrder_))
        Reverse(&stored, sizeof(T));
    try {
        file_.Write(&stored, sizeof(T));
    } catch (const FileIO& e) {
        KV_THROW(DataStreamIO(WithFileError(String("Can't insert ") + ValueText(value), e)));
    }
    return *this;
}

// Virtual functions cannot be templates, so there is one override per type, each handing over to
// Extract.
FileStream& FileStream::operator>>(double& value)
{
    return Extract(value);
}
FileStream& FileStream::operator>>(float& value)
{
    return Extract(value);
}
FileStream& FileStream::operator>>(uint32_t& value)
{
    return Extract(value);
}
FileStream& FileStream::operator>>(int32_t& value)
{
    return Extract(value);
}
FileStream& FileStream::operator>>(uint64_t& value)
{
    return Extract(value);
}
FileStream& FileStream::operator>>(int64_t& value)
{
    return Extract(value);
}
FileStream& FileStream::operator>>(uint16_t& value)
{
    return Extract(value);
}
FileStream& FileStream::operator>>(int16_t& value)
{
    return Extract(value);
}
FileStream& FileStream::operator>>(unsigned char& value)
{
    return Extract(value);
}
FileStream& FileStream::operator>>(signed char& value)
{
    return Extract(value);
}
FileStream& FileStream::operator>>(char& value)
{
    return Extract(value);
}

FileStream& FileStream::operator>>(bool& value)
{
    // Read through a byte, since storing anything but 0 or 1 directly in a bool would be
    // undefined. The start value gives a failed read something defined to report, and the caller's
    // value changes only after success.
    unsigned char byte = value ? 1 : 0;
    Extract(byte);
    value = byte != 0;
    return *this;
}

// The writing counterparts go through Insert; the overload picks the stored width, so the
// argument's type decides how many bytes reach the file.
FileStream& FileStream::operator<<(double value)
{
    return Insert(value);
}
FileStream& FileStream::operator<<(float value)
{
    return Insert(value);
}
FileStream& FileStream::operator<<(uint32_t value)
{
    return Insert(value);
}
FileStream& FileStream::operator<<(int32_t value)
{
    return Insert(value);
}
FileStream& FileStream::operator<<(uint64_t value)
{
    return Insert(value);
}
FileStream& FileStream::operator<<(int64_t value)
{
    return Insert(value);
}
FileStream& FileStream::operator<<(uint16_t value)
{
    return Insert(value);
}
FileStream& FileStream::operator<<(int16_t value)
{
    return Insert(value);
}
FileStream& FileStream::operator<<(unsigned char value)
{
    return Insert(value);
}
FileStream& FileStream::operator<<(signed char value)
{
    return Insert(value);
}
FileStream& FileStream::operator<<(char value)
{
    return Insert(value);
}
FileStream& FileStream::operator<<(bool value)
{
    // Stored as exactly one byte, 0 or 1, to match the reading operator.
    return Insert(static_cast<unsigned char>(value ? 1 : 0));
}

// The vector's size on entry is the number of bytes wanted; nothing is resized, and byte order
// plays no part.
FileStream& FileStream::ReadBytes(std::vector<uint8_t>& bytes)
{
    if (bytes.empty())
        return *this;
    try {
        file_.Read(bytes.data(), bytes.size());
    } catch (const FileIO& e) {
        KV_THROW(DataStreamIO(WithFileError(String("Can't extract %1 bytes").ArgUInt64(bytes.size()), e)));
    }
    return *this;
}

void FileStream::ReadBytesChecked(uint32_t count, void* destination)
{
    if (count == 0)
        return;
    try {
        file_.Read(destination, count);
    } catch (const FileIO& e) {
        KV_THROW(DataStreamIO(WithFileError(String("Can't read %1 bytes").ArgUInt(count), e)));
    }
}

// Expects a count in front of the characters whatever the length prefix setting is, so text
// written with the prefix off needs another way of reading.
FileStream& FileStream::ReadString(String& text)
{
    uint32_t count = 0;
    *this >> count;
    // Checked before the buffer is allocated, so a damaged count cannot ask for gigabytes. The
    // four count bytes have been consumed by then.
    if (count > kMaxStringLength)
        KV_THROW(DataStreamIO(String("Improbable string length %1").ArgUInt(count)));
    if (count == 0) {
        text = String();
        return *this;
    }
    // The extra byte keeps the characters zero-terminated. Reading into a separate buffer leaves
    // the caller's text alone if the read fails.
    std::vector<char> buffer(std::size_t(count) + 1, '\0');
    try {
        file_.Read(buffer.data(), count);
    } catch (const FileIO& e) {
        KV_THROW(DataStreamIO(WithFileError(String("Can't extract string ") + text, e)));
    }
    text = String(buffer.data(), count);
    return *this;
}

// Writes no count, so the reader must know the size and set up its vector accordingly.
FileStream& FileStream::WriteBytes(const std::vector<uint8_t>& bytes)
{
    if (bytes.empty())
        return *this;
    try {
        file_.Write(bytes.data(), bytes.size());
    } catch (const FileIO& e) {
        KV_THROW(DataStreamIO(WithFileError(String("Can't insert %1 bytes").ArgUInt64(bytes.size()), e)));
    }
    return *this;
}

void FileStream::WriteRawBytes(uint32_t count, const void* source)
{
    if (count == 0)
        return;
    try {
        file_.Write(source, count);
    } catch (const FileIO& e) {
        KV_THROW(DataStreamIO(WithFileError(String("Can't write %1 bytes").ArgUInt(count), e)));
    }
}

// With the prefix on, "abc" takes 7 bytes: the count 3 as a uint32_t in the stream's byte order,
// then three characters. An empty text is just the 4 count bytes, or nothing with the prefix off.
// If the characters fail, the count may already have been written.
FileStream& FileStream::WriteString(const String& text)
{
    const uint32_t count = text.Length();
    if (stringLengthPrefix_)
        *this << count;
    if (count == 0)
        return *this;
    try {
        file_.Write(text.Data(), count);
    } catch (const FileIO& e) {
        KV_THROW(DataStreamIO(WithFileError(String("Can't insert ") + text, e)));
    }
    return *this;
}

uint64_t FileStream::GetPosition() const
{
    auto position = file_.Tell();
    // 0 can therefore mean either the start of the file or no known position.
    return position ? static_cast<uint64_t>(*position) : 0;
}

uint64_t FileStream::GetSize() const
{
    // Still answers after Close, because File::GetSize then looks the file up by its path.
    return file_.GetSize().ValueOr(0);
}

void FileStream::SetPosition(uint64_t position)
{
    try {
        // A position above the int64_t maximum turns negative in the cast; the seek then fails and
        // is reported below.
        file_.Seek(static_cast<int64_t>(position));
    } catch (const FileIO& e) {
        KV_THROW(DataStreamIO(WithFileError(String("Can't seek to %1").ArgUInt64(position), e)));
    }
}

} // namespace Util
