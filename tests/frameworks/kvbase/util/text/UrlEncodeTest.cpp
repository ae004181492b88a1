/*
 * Checks that UrlEncode keeps ASCII letters and digits, turns a space into "+" and writes other
 * bytes as "%" with two lower-case hex digits.
 */
#include "kvbase/util/text/UrlEncode.h"

#include <gtest/gtest.h>

namespace Util {
namespace {

TEST(UrlEncodeTest, KeepsLettersAndDigitsAndEscapesTheRest)
{
    // Bytes above 0x7f must be taken as unsigned: 0xff gives "%ff", and a two-byte UTF-8 character
    // gives two escapes.
    const std::pair<std::string, const char*> cases[] = {
        {"", ""},
        {"A-Z_0.9", "A%2dZ%5f0%2e9"},
        {"a b/\xc3\xa9", "a+b%2f%c3%a9"},
        {"a\r\nb\tc d", "a%0d%0ab%09c+d"},
        {"\v\f", "%0b%0c"},
        {std::string("\x01\x7f\xff", 3), "%01%7f%ff"},
        {"AZaz09", "AZaz09"},
        {"100%", "100%25"},
    };
    for (const auto& [text, encoded] : cases) {
        const String result = UrlEncode(String(text.c_str(), unsigned(text.size())));
        EXPECT_EQ(std::string(result.IsEmpty() ? "" : result.CStr()), encoded) << encoded;
    }
}

} // namespace
} // namespace Util
