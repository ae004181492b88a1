#pragma once

#include <cstddef>
#include <cstdint>

namespace Util {

// CRC-16/ARC: reflected polynomial 0xA001, initial value 0, no final XOR; "123456789" gives 0xBB3D.
// The table is a compile-time constant, so every thread may call these at any time; real-time safe.
class Crc16 {
public:
    // CRC of length bytes; 0 for a null pointer.
    static uint16_t Compute(const void* data, size_t length);

    // Feed more input into a running value (start from 0).
    static void UpdateByte(uint16_t& value, uint8_t byte);
    static void Update(uint16_t& value, const void* data, size_t length);
};

} // namespace Util
