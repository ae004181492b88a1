/*
 * Checks the conversions between UTF-16 and three byte encodings: UTF-8, code page 932 and the
 * charset of the environment. Tables of matching bytes and units are run in both directions, and
 * input that is malformed or has no counterpart must give nullopt for the whole text, not a
 * partial or substituted result. The environment's charset is fixed once per process, so other
 * locales are tried in child processes that report through their exit code.
 */
#include "platform/os/CodePage.h"

#include "platform/os/TestLocales.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

using namespace std::string_literals;

namespace {

// One text in both encodings. The strings carry their own length, so a text with a NUL inside can
// be a case; its literals need the s suffix, or they would end at the NUL.
struct Exact {
    std::string bytes;
    std::u16string units;
};

// Both directions must give exactly these bytes and units.
const Exact kUtf8Pairs[] = {
    {"", u""},
    {"a\0b"s, u"a\0b"s},
    {"\x7F", u"\x7F"},
    {"\xC2\x80", u"\x0080"},
    {"\xC3\xA9", u"\x00E9"},
    {"\xDF\xBF", u"\x07FF"},
    {"\xE0\xA0\x80", u"\x0800"},
    {"\xE2\x82\xAC", u"\x20AC"},
    {"\xED\x9F\xBF", u"\xD7FF"},
    {"\xEE\x80\x80", u"\xE000"},
    {"\xEF\xBF\xBF", u"\xFFFF"},
    {"\xF0\x90\x80\x80", u"\xD800\xDC00"},
    {"\xF0\x9F\x98\x80", u"\xD83D\xDE00"},
    {"\xF4\x8F\xBF\xBF", u"\xDBFF\xDFFF"},
    {"x\xE6\x97\xA5y", u"x\x65E5y"},
};

// The pairs sit on the edges where the encoded length changes: U+007F and U+0080, U+07FF and
// U+0800, U+FFFF and U+10000, then the last code point U+10FFFF. U+D7FF and U+E000 enclose the
// surrogates. For U+1F600, subtracting 0x10000 leaves 0xF600; its upper ten bits, 0x3D, give D83D
// and its lower ten, 0x200, give DE00.
TEST(Utf8, ConvertsBothWaysExactly)
{
    for (const Exact& pair : kUtf8Pairs) {
        EXPECT_EQ(Platform::Os::Utf8ToUtf16(pair.bytes), pair.units) << testing::PrintToString(pair.bytes);
        EXPECT_EQ(Platform::Os::Utf16ToUtf8(pair.units), pair.bytes) << testing::PrintToString(pair.bytes);
    }
}

TEST(Utf8, RejectsMalformedBytes)
{
    // One bad sequence spoils the whole text: "a\xBF" gives nothing, not "a". As an example of the
    // range check, F4 90 80 80 would decode to 0x110000, one past the last code point.
    const std::string malformed[] = {
        "\x80",             // continuation without lead
        "a\xBF",            //
        "\xC0\x80",         // overlong 0
        "\xC1\xBF",         // overlong 0x7F
        "\xE0\x9F\xBF",     // overlong 0x7FF
        "\xF0\x8F\xBF\xBF", // overlong 0xFFFF
        "\xED\xA0\x80",     // encoded high surrogate
        "\xED\xBF\xBF",     // encoded low surrogate
        "\xF4\x90\x80\x80", // above U+10FFFF
        "\xF5\x80\x80\x80", //
        "\xFF",             //
        "\xC3",             // cut off
        "\xE2\x82",         //
        "\xF0\x9F\x98",     //
        "\xC3\x41",         // lead followed by ASCII
        "\xE2\x28\xA1",     //
    };
    for (const std::string& bytes : malformed)
        EXPECT_EQ(Platform::Os::Utf8ToUtf16(bytes), std::nullopt) << testing::PrintToString(bytes);
}

TEST(Utf8, RejectsUnpairedSurrogates)
{
    // A high surrogate alone, a low one alone, a high one at the end, a high one before a letter,
    // and a pair in the wrong order. The fourth is written as two literals because "a" is a hex
    // digit and would otherwise be read as part of the escape.
    const std::u16string unpaired[] = {u"\xD800"s, u"\xDC00"s, u"a\xD83D"s,
                                       u"\xD83D"
                                       u"a"s,
                                       u"\xDE00\xD83D"s};
    for (const std::u16string& units : unpaired)
        EXPECT_EQ(Platform::Os::Utf16ToUtf8(units), std::nullopt);
}

TEST(Cp932, ConvertsJapaneseTextBothWays)
{
    // Trail bytes can have ASCII values, such as 0x41 after 0x83 or 0x5B after 0x81, so decoding
    // must go by lead bytes. 0xB1 is a complete character in a single byte.
    const Exact pairs[] = {
        {"abc", u"abc"},
        {"\x93\xFA\x96\x7B", u"\x65E5\x672C"}, // 日本
        {"\x82\xA0\x83\x41", u"\x3042\x30A2"}, // あア
        {"\xB1", u"\xFF71"},                   // half-width ｱ
        {"\x81\x5B", u"\x30FC"},               // ー
        {"\x87\x40", u"\x2460"},               // ① (NEC row 13)
    };
    for (const Exact& pair : pairs) {
        EXPECT_EQ(Platform::Os::Cp932ToUtf16(pair.bytes), pair.units) << testing::PrintToString(pair.bytes);
        EXPECT_EQ(Platform::Os::Utf16ToCp932(pair.units), pair.bytes) << testing::PrintToString(pair.bytes);
    }
}

TEST(Cp932, RejectsWhatTheCodePageCannotHold)
{
    EXPECT_EQ(Platform::Os::Cp932ToUtf16("\x93"), std::nullopt);     // lead byte cut off
    EXPECT_EQ(Platform::Os::Cp932ToUtf16("\x82\x20"), std::nullopt); // bad trail byte
    EXPECT_EQ(Platform::Os::Utf16ToCp932(u"\x00E9"), std::nullopt);  // é
    // A well-formed pair that the code page has no character for; the next case is refused for
    // being malformed instead.
    EXPECT_EQ(Platform::Os::Utf16ToCp932(u"\xD83D\xDE00"), std::nullopt);
    EXPECT_EQ(Platform::Os::Utf16ToCp932(u"\xD800"s), std::nullopt);
}

TEST(Ansi, UsesTheEnvironmentsCharset)
{
    const std::string charset = Platform::Os::AnsiCharset();
    ASSERT_FALSE(charset.empty());
    // ASCII must convert under whatever charset the machine runs with; the stricter checks below
    // apply to UTF-8 alone.
    EXPECT_EQ(Platform::Os::AnsiToUtf16("plain"), u"plain");
    EXPECT_EQ(Platform::Os::Utf16ToAnsi(u"plain"), "plain");
    if (charset == "UTF-8") {
        EXPECT_EQ(Platform::Os::AnsiToUtf16("\xE2\x82\xAC"), u"\x20AC");
        EXPECT_EQ(Platform::Os::AnsiToUtf16("\xC3"), std::nullopt);
        EXPECT_EQ(Platform::Os::Utf16ToAnsi(u"\xD800"s), std::nullopt);
    }
}

// The charset is read once per process, so each case runs in a fresh child.
TEST(Ansi, FollowsANonUtf8Locale)
{
    const auto locales = TestLocales::Build("de_DE", "ISO-8859-1");
    if (!locales)
        GTEST_SKIP() << "localedef is not available";
    // The threadsafe style starts the test binary anew and runs this test again up to the
    // EXPECT_EXIT, so the child has not read its charset yet. Build is then called again there and
    // returns at once, because the locale already exists.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The variables are set inside the child, so the parent keeps its environment. All checks are
    // folded into the exit code, the one result the parent looks at.
    EXPECT_EXIT(
        {
            setenv("LOCPATH", locales->c_str(), 1);
            setenv("LC_ALL", "de_DE.ISO-8859-1", 1);
            const bool ok = Platform::Os::AnsiCharset() == "ISO-8859-1" &&
                            Platform::Os::AnsiToUtf16("caf\xE9") == u"caf\x00E9" &&
                            Platform::Os::Utf16ToAnsi(u"caf\x00E9") == "caf\xE9" &&
                            !Platform::Os::Utf16ToAnsi(u"\x20AC") // € is not in Latin-1
                            && !Platform::Os::Utf16ToAnsi(u"\xDC00"s);
            std::exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    // Under the C locale bytes and units beyond ASCII must be refused, not passed through as if
    // they were Latin-1.
    EXPECT_EXIT(
        {
            setenv("LC_ALL", "C", 1);
            const bool ok = Platform::Os::AnsiToUtf16("abc") == u"abc" && !Platform::Os::AnsiToUtf16("caf\xE9") &&
                            !Platform::Os::Utf16ToAnsi(u"caf\x00E9");
            std::exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
