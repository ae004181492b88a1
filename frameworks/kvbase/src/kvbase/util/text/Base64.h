#pragma once

#include "kvbase/util/text/String.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Base64 with the standard alphabet and '=' padding, no line breaks.
// Stateless; any thread; not real-time safe (allocates).
namespace Util {

// 4 x ceil(n / 3) characters; a null String for no bytes.
String Base64Encode(const std::vector<uint8_t>& data);
String Base64Encode(size_t count, const void* data);

// Never fails: characters outside the alphabet are skipped and an incomplete
// final group is dropped.
void Base64Decode(const String& text, std::vector<uint8_t>& data);

} // namespace Util
