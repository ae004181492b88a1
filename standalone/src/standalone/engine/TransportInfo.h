#pragma once

#include "kvbase/util/CheckedValue.h"

#include <cstdint>

namespace Velmar {

// The engine's transport at the start of a block; each value may be unknown.
struct TransportInfo {
    checked_value<int32_t> playing; // 0 or 1
    checked_value<uint64_t> position;
    checked_value<float> tempo;
};

} // namespace Velmar
