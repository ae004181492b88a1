#include "platform/os/Uuid.h"

#include <uuid/uuid.h>

#include <algorithm>

namespace Platform::Os {

std::array<uint8_t, 16> CreateSequentialUuid()
{
    uuid_t id;
    uuid_generate_time(id);
    std::array<uint8_t, 16> bytes;
    std::copy(id, id + 16, bytes.begin());
    // libuuid writes the fields big-endian; the structured form keeps its first
    // three fields in the processor's (little-endian) order.
    std::reverse(bytes.begin(), bytes.begin() + 4);
    std::reverse(bytes.begin() + 4, bytes.begin() + 6);
    std::reverse(bytes.begin() + 6, bytes.begin() + 8);
    return bytes;
}

} // namespace Platform::Os
