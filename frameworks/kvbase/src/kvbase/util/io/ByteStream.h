#pragma once

#include "kvbase/util/io/DataStream.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Util {

// A stream over a growable byte vector. Positions are 32-bit: a stream never
// reaches 4 GiB, and a position that does not fit is refused. Writes at or past
// the end grow the vector (a gap is filled with zeros); writes inside it
// overwrite in place. Reads never allocate.
class ByteStream final : public DataStream {
public:
    // Empty, with capacity reserved in advance.
    explicit ByteStream(std::size_t reserve = 0);
    // A copy of count bytes.
    ByteStream(std::size_t count, const void* bytes);
    ByteStream(const void* bytes, std::size_t count);
    // Takes the vector over without copying.
    explicit ByteStream(std::vector<uint8_t>&& bytes);

    // Size and position 0; byte order, length switch and capacity stay.
    void Clear();
    const std::vector<uint8_t>& GetBytes() const { return bytes_; }

    ByteOrder GetByteOrder() const override { return byteOrder_; }
    void SetByteOrder(ByteOrder order) override { byteOrder_ = order; }
    bool GetStringLengthPrefix() const override { return stringLengthPrefix_; }
    void SetStringLengthPrefix(bool on) override { stringLengthPrefix_ = on; }

    ByteStream& ReadBytes(std::vector<uint8_t>& bytes) override;
    ByteStream& ReadString(String& text) override;

    ByteStream& operator>>(double& value) override;
    ByteStream& operator>>(float& value) override;
    ByteStream& operator>>(uint32_t& value) override;
    ByteStream& operator>>(int32_t& value) override;
    ByteStream& operator>>(uint64_t& value) override;
    ByteStream& operator>>(int64_t& value) override;
    ByteStream& operator>>(uint16_t& value) override;
    ByteStream& operator>>(int16_t& value) override;
    ByteStream& operator>>(unsigned char& value) override;
    ByteStream& operator>>(signed char& value) override;
    ByteStream& operator>>(char& value) override;
    ByteStream& operator>>(bool& value) override;

    void ReadBytesChecked(uint32_t count, void* destination) override;

    ByteStream& WriteBytes(const std::vector<uint8_t>& bytes) override;
    ByteStream& WriteString(const String& text) override;

    ByteStream& operator<<(double value) override;
    ByteStream& operator<<(float value) override;
    ByteStream& operator<<(uint32_t value) override;
    ByteStream& operator<<(int32_t value) override;
    ByteStream& operator<<(uint64_t value) override;
    ByteStream& operator<<(int64_t value) override;
    ByteStream& operator<<(uint16_t value) override;
    ByteStream& operator<<(int16_t value) override;
    ByteStream& operator<<(unsigned char value) override;
    ByteStream& operator<<(signed char value) override;
    ByteStream& operator<<(char value) override;
    ByteStream& operator<<(bool value) override;

    void WriteRawBytes(uint32_t count, const void* source) override;

    bool AtEnd() const override { return position_ >= bytes_.size(); }
    uint64_t GetPosition() const override { return position_; }
    uint64_t GetSize() const override { return bytes_.size(); }
    void SetPosition(uint64_t position) override;

private:
    template <typename T> ByteStream& Extract(T& value);
    template <typename T> ByteStream& Insert(T value);
    // Whether count bytes can be read at the position.
    bool Holds(std::size_t count) const;
    void Place(const void* source, std::size_t count);

    std::vector<uint8_t> bytes_;
    uint32_t position_ = 0;
    ByteOrder byteOrder_ = Native;
    bool stringLengthPrefix_ = true;
};

} // namespace Util
