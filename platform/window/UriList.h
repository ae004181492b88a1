#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Files another program drops on our windows arrive as a text/uri-list: one URI a line, CR LF
// between them, '#' lines comments. Only local file URIs are taken (file:/path, file:///path,
// file://localhost/path), percent-decoded into absolute paths.
namespace Platform::Window {

inline constexpr size_t kMaximumDroppedPaths = 100000;
inline constexpr size_t kMaximumDroppedPathBytes = 4096;
inline constexpr size_t kMaximumDropDataBytes = size_t {16} << 20;

// The paths in order. Lines that are not local file URIs, hold a bad escape, decode to a NUL or
// to a path longer than kMaximumDroppedPathBytes are left out; a list over kMaximumDropDataBytes
// or with more than kMaximumDroppedPaths paths gives none at all.
std::vector<std::string> ParseUriList(std::string_view list);

} // namespace Platform::Window
