#pragma once

#include "kvbase/util/text/String.h"

#include <array>
#include <cstdint>

namespace Util {

// 16 bytes of a sequential (time-based) unique identifier in the memory order
// of its structured form: the first three fields little-endian.
using Uuid = std::array<uint8_t, 16>;

// Any thread; not real-time safe.
Uuid CreateUuid();

// The bytes in memory order as lower-case hex, grouped 4-2-2-2-6 with "-"
// (36 characters). As the first three fields lie little-endian, this is not the
// usual text of the same identifier. Stateless; any thread.
String UuidToString(const Uuid& bytes);

} // namespace Util
