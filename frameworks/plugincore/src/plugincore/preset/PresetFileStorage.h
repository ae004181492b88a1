#pragma once

#include "kvbase/util/text/String.h"

#include <cstdint>
#include <vector>

// The preset file's own disk access. Failures throw Util::Exception::FileIO
// with a message in the XML reader's words. Stateless; any thread; blocks.
namespace Preset::Storage {

// The whole file; refused without reading it when it is larger than maxBytes.
std::vector<char> ReadWhole(const String& path, uint64_t maxBytes);
// Writes a temporary file beside the target, syncs it and renames it over the
// target, so that the target is always either the old file or the new one.
void Replace(const String& path, const char* data, size_t size);

} // namespace Preset::Storage
