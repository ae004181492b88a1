#include "kvbase/util/Crc16.h"

#include <array>

namespace Util {

namespace {

// Built from the eight single-bit entries, each the previous one shifted left and XORed with
// 0x4003; entry i is the XOR of the single-bit entries of the bits set in i.
constexpr std::array<uint16_t, 256> BuildTable()
{
    std::array<uint16_t, 8> bitEntries {};
    uint16_t entry = 0xC0C1;
    for (int bit = 0; bit < 8; ++bit) {
        bitEntries[bit] = entry;
        entry = uint16_t((entry << 1) ^ 0x4003);
    }
    std::array<uint16_t, 256> table {};
    for (unsigned i = 0; i < 256; ++i) {
        uint16_t value = 0;
        for (int bit = 0; bit < 8; ++bit) {
            if (i & (1u << bit))
                value ^= bitEntries[bit];
        }
        table[i] = value;
    }
    return table;
}

constexpr std::array<uint16_t, 256> kTable = BuildTable();

static_assert(kTable[1] == 0xC0C1 && kTable[128] == 0xA001 && kTable[255] == 0x4040);

} // namespace

void Crc16::UpdateByte(uint16_t& value, uint8_t byte)
{
    value = uint16_t((value >> 8) ^ kTable[(value ^ byte) & 0xFF]);
}

void Crc16::Update(uint16_t& value, const void* data, size_t length)
{
    if (!data)
        return;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < length; ++i)
        UpdateByte(value, bytes[i]);
}

uint16_t Crc16::Compute(const void* data, size_t length)
{
    uint16_t value = 0;
    Update(value, data, length);
    return value;
}

} // namespace Util
