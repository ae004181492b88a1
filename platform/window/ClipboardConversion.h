#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// What the clipboard's standard formats become on a selection shared with other programs, and
// back. Everything read here comes from another client: sizes are bounded and every header is
// checked against the bytes that carry it.
namespace Platform::Window::ClipboardConversion {

// The most any one format may hold, whichever way it travels.
inline constexpr std::size_t kMaximumBytes = std::size_t {16} << 20;

inline constexpr unsigned kText = 1;         // 8-bit text with its terminator
inline constexpr unsigned kDib = 8;          // a packed device-independent bitmap
inline constexpr unsigned kUnicodeText = 13; // UTF-16 (little endian) with its terminator

// A packed bitmap from a bitmap file; none when it is not one this side reads (1 to 32 bits,
// uncompressed or with bit fields) or does not hold what its headers promise.
std::optional<std::vector<std::uint8_t>> DibFromBmp(std::span<const std::uint8_t> file);
// The bitmap file of a packed bitmap; none under the same rule.
std::optional<std::vector<std::uint8_t>> BmpFromDib(std::span<const std::uint8_t> dib);

// UTF-8 from another client, up to its first 0 byte: as our 8-bit text (which is UTF-8 here) or
// as UTF-16, malformed sequences each becoming U+FFFD. Both end with their terminator.
std::vector<std::uint8_t> TextFromUtf8(std::span<const std::uint8_t> utf8);
std::vector<std::uint8_t> UnicodeTextFromUtf8(std::span<const std::uint8_t> utf8);
// Back to UTF-8 without a terminator; unpaired surrogates become U+FFFD.
std::vector<std::uint8_t> Utf8FromText(std::span<const std::uint8_t> text);
std::vector<std::uint8_t> Utf8FromUnicodeText(std::span<const std::uint8_t> text);

} // namespace Platform::Window::ClipboardConversion
