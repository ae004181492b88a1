#pragma once

#include "kvbase/util/text/String.h"

#include <cstdint>
#include <vector>

namespace Crash {

// The crash server's id for an accepted report: the text after "CrashID=" up to the line feed
// that ends it, its carriage return dropped. The reply comes from the network, so an id is taken
// only when it is 1 to 128 printable ASCII characters; anything else is no id (null).
String ReadCrashId(const std::vector<uint8_t>& reply);

inline constexpr size_t kMaxCrashIdBytes = 128;
// Replies are read up to this size.
inline constexpr size_t kMaxReplyBytes = 64 * 1024;

} // namespace Crash
