#pragma once

#include "kvbase/util/text/String.h"

#include <cstdint>
#include <vector>

namespace Crash {

// The crash server's id for an accepted report: the text after "CrashID=" up to the line feed
// that ends it, its carriage return dropped; null when the reply has no such line.
String ReadCrashId(const std::vector<uint8_t>& reply);

// Replies are read up to this size.
inline constexpr size_t kMaxReplyBytes = 64 * 1024;

} // namespace Crash
