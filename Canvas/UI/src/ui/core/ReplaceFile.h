#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace UI {

// Writes the bytes beside the target and renames them over it, so a failed write leaves the old
// file whole and no partial file behind. Calling thread.
bool ReplaceFile(const std::string& path, const void* data, size_t size);

} // namespace UI
