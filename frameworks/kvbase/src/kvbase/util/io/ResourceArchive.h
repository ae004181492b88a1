#pragma once

#include "kvbase/util/text/String.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>

// The directory of the embedded resource archive: entries of a name with its
// terminating 0 byte, a 32-bit offset and a 32-bit size (little-endian, not
// aligned), ended by an empty name. Offsets count from the archive's first byte.
namespace Util::ResourceArchive {

// (offset, size) of one entry.
using Entry = std::pair<uint32_t, uint32_t>;
// Ordered by String::operator<, so names match exactly and case-sensitively.
using Table = std::map<String, Entry>;

// Reads the directory of an archive of size bytes into table. False, with the
// table empty, when the directory runs past the end or an entry's data lies
// outside the archive. Stateless; any thread; not real-time safe.
bool ParseDirectory(const uint8_t* data, size_t size, Table& table);

} // namespace Util::ResourceArchive
