#include "kvbase/util/io/ByteStream.h"

#include "kvbase/util/Exception.h"

#include <cstring>
#include <limits>

namespace Util {

namespace {

using Exception::DataStreamIO;

constexpr uint64_t kMaxPosition = std::numeric_limits<uint32_t>::max();

} // namespace

ByteStream::ByteStream(std::size_t reserve)
{
    if (reserve > 0)
        bytes_.reserve(reserve);
}

ByteStream::ByteStream(std::size_t count, const void* bytes)
{
    if (count > 0 && bytes) {
        const auto* first = static_cast<const uint8_t*>(bytes);
        bytes_.assign(first, first + count);
    }
}

ByteStream::ByteStream(const void* bytes, std::size_t count) : ByteStream(count, bytes)
{
}

ByteStream::ByteStream(std::vector<uint8_t>&& bytes) : bytes_(std::move(bytes))
{
}

void ByteStream::Clear()
{
    bytes_.clear();
    position_ = 0;
}

bool ByteStream::Holds(std::size_t count) const
{
    // Never position + count: that sum can wrap. Nothing is read beyond 32-bit positions.
    return position_ <= bytes_.size() && count <= bytes_.size() - position_ && count <= kMaxPosition - position_;
}

void ByteStream::Place(const void* source, std::size_t count)
{
    if (count == 0)
        return;
    if (count > kMaxPosition - position_)
        KV_THROW(DataStreamIO(String("Can't write %1 bytes at position %2").ArgUInt64(count).ArgUInt(position_)));
    std::size_t end = std::size_t(position_) + count;
    if (end > bytes_.size())
        bytes_.resize(end);
    std::memcpy(bytes_.data() + position_, source, count);
    position_ = static_cast<uint32_t>(end);
}

template <typename T> ByteStream& ByteStream::Extract(T& value)
{
    if (!Holds(sizeof(T)))
        KV_THROW(DataStreamIO(String("Can't extract %1 bytes at position %2, total size %3")
                                  .ArgUInt(sizeof(T))
                                  .ArgUInt(position_)
                                  .ArgUInt64(bytes_.size())));
    std::memcpy(&value, bytes_.data() + position_, sizeof(T));
    if (sizeof(T) > 1 && Reverses(byteOrder_))
        Reverse(&value, sizeof(T));
    position_ += sizeof(T);
    return *this;
}

template <typename T> ByteStream& ByteStream::Insert(T value)
{
    if (sizeof(T) > 1 && Reverses(byteOrder_))
        Reverse(&value, sizeof(T));
    Place(&value, sizeof(T));
    return *this;
}

ByteStream& ByteStream::operator>>(double& value)
{
    return Extract(value);
}
ByteStream& ByteStream::operator>>(float& value)
{
    return Extract(value);
}
ByteStream& ByteStream::operator>>(uint32_t& value)
{
    return Extract(value);
}
ByteStream& ByteStream::operator>>(int32_t& value)
{
    return Extract(value);
}
ByteStream& ByteStream::operator>>(uint64_t& value)
{
    return Extract(value);
}
ByteStream& ByteStream::operator>>(int64_t& value)
{
    return Extract(value);
}
ByteStream& ByteStream::operator>>(uint16_t& value)
{
    return Extract(value);
}
ByteStream& ByteStream::operator>>(int16_t& value)
{
    return Extract(value);
}
ByteStream& ByteStream::operator>>(unsigned char& value)
{
    return Extract(value);
}
ByteStream& ByteStream::operator>>(signed char& value)
{
    return Extract(value);
}
ByteStream& ByteStream::operator>>(char& value)
{
    return Extract(value);
}

ByteStream& ByteStream::operator>>(bool& value)
{
    uint8_t byte = 0;
    Extract(byte);
    value = byte != 0;
    return *this;
}

ByteStream& ByteStream::operator<<(double value)
{
    return Insert(value);
}
ByteStream& ByteStream::operator<<(float value)
{
    return Insert(value);
}
ByteStream& ByteStream::operator<<(uint32_t value)
{
    return Insert(value);
}
ByteStream& ByteStream::operator<<(int32_t value)
{
    return Insert(value);
}
ByteStream& ByteStream::operator<<(uint64_t value)
{
    return Insert(value);
}
ByteStream& ByteStream::operator<<(int64_t value)
{
    return Insert(value);
}
ByteStream& ByteStream::operator<<(uint16_t value)
{
    return Insert(value);
}
ByteStream& ByteStream::operator<<(int16_t value)
{
    return Insert(value);
}
ByteStream& ByteStream::operator<<(unsigned char value)
{
    return Insert(value);
}
ByteStream& ByteStream::operator<<(signed char value)
{
    return Insert(value);
}
ByteStream& ByteStream::operator<<(char value)
{
    return Insert(value);
}
ByteStream& ByteStream::operator<<(bool value)
{
    return Insert(uint8_t(value ? 1 : 0));
}

ByteStream& ByteStream::ReadBytes(std::vector<uint8_t>& bytes)
{
    if (bytes.empty())
        return *this;
    if (!Holds(bytes.size())) {
        std::size_t count = bytes.size();
        bytes.clear();
        KV_THROW(DataStreamIO(String("Can't read %1 bytes").ArgUInt64(count)));
    }
    std::memcpy(bytes.data(), bytes_.data() + position_, bytes.size());
    position_ += static_cast<uint32_t>(bytes.size());
    return *this;
}

void ByteStream::ReadBytesChecked(uint32_t count, void* destination)
{
    if (count == 0)
        return;
    if (!Holds(count))
        KV_THROW(DataStreamIO(String("Can't read %1 bytes").ArgUInt(count)));
    std::memcpy(destination, bytes_.data() + position_, count);
    position_ += count;
}

ByteStream& ByteStream::ReadString(String& text)
{
    text = String();
    uint32_t count = 0;
    *this >> count;
    if (count > kMaxStringLength)
        KV_THROW(DataStreamIO(String("Improbable string length %1").ArgUInt(count)));
    if (count == 0)
        return *this;
    if (!Holds(count))
        KV_THROW(DataStreamIO(String("Can't read string of length %1").ArgUInt(count)));
    // The text ends at its first zero byte; the position passes all count bytes.
    text = String(reinterpret_cast<const char*>(bytes_.data() + position_), count);
    position_ += count;
    return *this;
}

ByteStream& ByteStream::WriteBytes(const std::vector<uint8_t>& bytes)
{
    Place(bytes.data(), bytes.size());
    return *this;
}

void ByteStream::WriteRawBytes(uint32_t count, const void* source)
{
    Place(source, count);
}

ByteStream& ByteStream::WriteString(const String& text)
{
    const uint32_t count = text.Length();
    if (stringLengthPrefix_)
        *this << count;
    if (count > 0)
        Place(text.Data(), count);
    return *this;
}

void ByteStream::SetPosition(uint64_t position)
{
    if (position > kMaxPosition)
        KV_THROW(DataStreamIO(String("Can't seek to %1").ArgUInt64(position)));
    position_ = static_cast<uint32_t>(position);
}

} // namespace Util
