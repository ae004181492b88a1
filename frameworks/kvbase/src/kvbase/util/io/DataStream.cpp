/*
 * Supplies the parts of a binary stream that need no knowledge of its storage, built on the
 * virtual operators and position calls of the concrete stream. By-value reads extract into a local
 * through one template, and skipping and the remaining size are worked out from position and size.
 * The byte-order helpers are static and keep no state.
 */
#include "kvbase/util/io/DataStream.h"

#include <algorithm>
#include <bit>
#include <limits>

namespace Util {

namespace {

// T selects the operator>> overload, so byte order and failures are handled there.
template <typename T> T ReadOne(DataStream& stream)
{
    T value {};
    stream >> value;
    return value;
}

} // namespace

double DataStream::ReadValue(double)
{
    return ReadOne<double>(*this);
}
float DataStream::ReadValue(float)
{
    return ReadOne<float>(*this);
}
uint32_t DataStream::ReadValue(uint32_t)
{
    return ReadOne<uint32_t>(*this);
}
int32_t DataStream::ReadValue(int32_t)
{
    return ReadOne<int32_t>(*this);
}
uint64_t DataStream::ReadValue(uint64_t)
{
    return ReadOne<uint64_t>(*this);
}
int64_t DataStream::ReadValue(int64_t)
{
    return ReadOne<int64_t>(*this);
}
uint16_t DataStream::ReadValue(uint16_t)
{
    return ReadOne<uint16_t>(*this);
}
int16_t DataStream::ReadValue(int16_t)
{
    return ReadOne<int16_t>(*this);
}
unsigned char DataStream::ReadValue(unsigned char)
{
    return ReadOne<unsigned char>(*this);
}
signed char DataStream::ReadValue(signed char)
{
    return ReadOne<signed char>(*this);
}
char DataStream::ReadValue(char)
{
    return ReadOne<char>(*this);
}
bool DataStream::ReadValue(bool)
{
    return ReadOne<bool>(*this);
}

uint64_t DataStream::GetRemaining() const
{
    uint64_t size = GetSize();
    uint64_t position = GetPosition();
    // The test comes first because an unsigned 10 - 12 would wrap to a huge number.
    return position >= size ? 0 : size - position;
}

void DataStream::Skip(uint64_t count)
{
    uint64_t position = GetPosition();
    // A skip past every position is refused by SetPosition rather than wrapping around.
    uint64_t target = count > std::numeric_limits<uint64_t>::max() - position ? std::numeric_limits<uint64_t>::max()
                                                                              : position + count;
    SetPosition(target);
}

bool DataStream::Reverses(ByteOrder order)
{
    if (order == Native)
        return false;
    // On a little-endian machine BigEndian compares true with false and reverses, while
    // LittleEndian compares false with false and does not.
    const bool big = order != LittleEndian;
    return big != (std::endian::native == std::endian::big);
}

// Works in place: 01 02 03 04 becomes 04 03 02 01.
void DataStream::Reverse(void* value, std::size_t width)
{
    auto* bytes = static_cast<unsigned char*>(value);
    std::reverse(bytes, bytes + width);
}

} // namespace Util
