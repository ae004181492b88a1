#pragma once

#include <optional>
#include <string>

// Conversions between 8-bit text in a code page and UTF-16. Each answers
// nothing when the input cannot be converted exactly (invalid or cut-off
// sequences, unpaired surrogates, characters the code page lacks). Any thread.
namespace Platform::Os {

std::optional<std::u16string> Utf8ToUtf16(const std::string& text);
std::optional<std::string> Utf16ToUtf8(const std::u16string& text);

// The "system ANSI code page" is the charset of the environment's locale (UTF-8 on most systems),
// read once. Any thread.
std::string AnsiCharset();
std::optional<std::u16string> AnsiToUtf16(const std::string& text);
std::optional<std::string> Utf16ToAnsi(const std::u16string& text);

// Japanese code page 932.
std::optional<std::u16string> Cp932ToUtf16(const std::string& text);
std::optional<std::string> Utf16ToCp932(const std::u16string& text);

} // namespace Platform::Os
