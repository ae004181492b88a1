#include "kvbase/util/io/ResourceArchive.h"

#include <cstring>

namespace Util::ResourceArchive {

namespace {

uint32_t ReadUInt32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

} // namespace

bool ParseDirectory(const uint8_t* data, size_t size, Table& table)
{
    table.clear();
    if (!data)
        return false;
    size_t position = 0;
    while (true) {
        if (position >= size) {
            table.clear();
            return false;
        }
        if (data[position] == 0)
            return true;
        const void* terminator = std::memchr(data + position, 0, size - position);
        if (!terminator) {
            table.clear();
            return false;
        }
        const size_t nameEnd = size_t(static_cast<const uint8_t*>(terminator) - data);
        if (size - (nameEnd + 1) < 8) {
            table.clear();
            return false;
        }
        const uint32_t offset = ReadUInt32(data + nameEnd + 1);
        const uint32_t length = ReadUInt32(data + nameEnd + 5);
        if (uint64_t(offset) + length > size) {
            table.clear();
            return false;
        }
        table[String(reinterpret_cast<const char*>(data + position))] = Entry(offset, length);
        position = nameEnd + 9;
    }
}

} // namespace Util::ResourceArchive
