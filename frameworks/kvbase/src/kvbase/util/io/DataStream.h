#pragma once

#include "kvbase/util/text/String.h"

#include <cstdint>
#include <vector>

namespace Util {

// The binary stream interface: typed values in a chosen byte order, texts with
// a 4-byte length word, raw byte runs. The widths are a stored format and are
// the same on every build, so values are taken only as fixed-width types (the
// format's "long" is 4 bytes: pass int32_t / uint32_t). Every failure throws
// Util::Exception::DataStreamIO. A stream belongs to one thread at a time;
// byte-stream reads and writes are real-time safe while the vector does not grow,
// file-stream operations are not.
class DataStream {
public:
    enum ByteOrder : int32_t {
        Native = 0, // as the values lie in memory (little-endian here)
        LittleEndian = 1,
        BigEndian = 2, // any other non-zero value behaves the same
    };

    // The longest text a stream reads.
    static constexpr uint32_t kMaxStringLength = 200000;

    DataStream() = default;
    DataStream(const DataStream&) = delete;
    DataStream& operator=(const DataStream&) = delete;
    virtual ~DataStream() = default;

    virtual ByteOrder GetByteOrder() const = 0;
    virtual void SetByteOrder(ByteOrder order) = 0;
    // When off, WriteString leaves out the length word; reading always expects it.
    virtual bool GetStringLengthPrefix() const = 0;
    virtual void SetStringLengthPrefix(bool on) = 0;

    // Fills the whole vector.
    virtual DataStream& ReadBytes(std::vector<uint8_t>& bytes) = 0;
    // A length word then the bytes; an empty text comes back null.
    virtual DataStream& ReadString(String& text) = 0;

    virtual DataStream& operator>>(double& value) = 0;
    virtual DataStream& operator>>(float& value) = 0;
    virtual DataStream& operator>>(uint32_t& value) = 0;
    virtual DataStream& operator>>(int32_t& value) = 0;
    virtual DataStream& operator>>(uint64_t& value) = 0;
    virtual DataStream& operator>>(int64_t& value) = 0;
    virtual DataStream& operator>>(uint16_t& value) = 0;
    virtual DataStream& operator>>(int16_t& value) = 0;
    virtual DataStream& operator>>(unsigned char& value) = 0;
    virtual DataStream& operator>>(signed char& value) = 0;
    virtual DataStream& operator>>(char& value) = 0;
    virtual DataStream& operator>>(bool& value) = 0;

    // One value of the argument's type (the argument only picks the overload).
    virtual double ReadValue(double);
    virtual float ReadValue(float);
    virtual uint32_t ReadValue(uint32_t);
    virtual int32_t ReadValue(int32_t);
    virtual uint64_t ReadValue(uint64_t);
    virtual int64_t ReadValue(int64_t);
    virtual uint16_t ReadValue(uint16_t);
    virtual int16_t ReadValue(int16_t);
    virtual unsigned char ReadValue(unsigned char);
    virtual signed char ReadValue(signed char);
    virtual char ReadValue(char);
    virtual bool ReadValue(bool);

    virtual void ReadBytesChecked(uint32_t count, void* destination) = 0;

    virtual DataStream& WriteBytes(const std::vector<uint8_t>& bytes) = 0;
    virtual DataStream& WriteString(const String& text) = 0;

    virtual DataStream& operator<<(double value) = 0;
    virtual DataStream& operator<<(float value) = 0;
    virtual DataStream& operator<<(uint32_t value) = 0;
    virtual DataStream& operator<<(int32_t value) = 0;
    virtual DataStream& operator<<(uint64_t value) = 0;
    virtual DataStream& operator<<(int64_t value) = 0;
    virtual DataStream& operator<<(uint16_t value) = 0;
    virtual DataStream& operator<<(int16_t value) = 0;
    virtual DataStream& operator<<(unsigned char value) = 0;
    virtual DataStream& operator<<(signed char value) = 0;
    virtual DataStream& operator<<(char value) = 0;
    virtual DataStream& operator<<(bool value) = 0;

    virtual void WriteRawBytes(uint32_t count, const void* source) = 0;

    virtual bool AtEnd() const = 0;
    virtual uint64_t GetPosition() const = 0;
    virtual uint64_t GetSize() const = 0;
    // Size minus position; 0 when the position lies beyond the end.
    virtual uint64_t GetRemaining() const;
    virtual void SetPosition(uint64_t position) = 0;
    virtual void Skip(uint64_t count);

    // Whether values of 2, 4 or 8 bytes are byte-reversed in this order.
    static bool Reverses(ByteOrder order);

protected:
    static void Reverse(void* value, std::size_t width);
};

} // namespace Util
