/*
 * Feeds byte strings and scratch files to CrashConfigFile and checks what its look-ups return. A
 * record is a key line, a decimal length line, that many bytes of value and a newline. Keys with
 * the server parameter prefix go to a table of their own, without the prefix, and the rest go to
 * the plain table. Load passes the bytes in, and Text turns each answer into an optional, so that
 * a missing value and an empty one compare as different.
 */
#include "crashreporter/CrashConfigFile.h"

#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using Crash::CrashConfigFile;
using namespace std::string_literals;

std::optional<std::string> Text(const String& s)
{
    if (s.IsNull())
        return std::nullopt;
    // Copies by length, so an empty String gives "" where a null one gave nullopt.
    return std::string(s.CStr(), s.Length());
}

bool Load(CrashConfigFile& file, const std::string& bytes)
{
    // The size is passed along because some inputs contain zero bytes and cannot be measured as C
    // strings.
    return file.LoadBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// In the row "zero byte ends the value", the length 5 takes in x, the zero byte, y, z and w. The
// value stops at the zero and reads "x", but all five bytes are consumed.
struct Case {
    const char* name;
    // Rows with a zero byte inside need the s suffix, since a plain literal would be cut at the
    // first one.
    std::string bytes;
    // False does not mean an empty table: records read before the bad one stay, as "length beyond
    // the bytes left" shows with A still "x".
    bool loads;
    const char* key;                  // a plain key looked up afterwards
    std::optional<std::string> value; // its value; nullopt = null
};

// What each shape of file leaves in the plain table, and whether the load reached the end.
const Case kCases[] = {
    {"empty file", "", true, "A", std::nullopt},
    {"only newlines", "\n\n\n", true, "A", std::nullopt},
    {"one record", "A\n3\nxyz\n", true, "A", "xyz"},
    {"no trailing newline", "A\n3\nxyz", true, "A", "xyz"},
    {"zero byte ends the value", "A\n5\nx\0yzw\n"s, true, "A", "x"},
    {"value starting with a zero byte is empty", "A\n2\n\0y\n"s, true, "A", ""},
    {"newline inside a value", "A\n3\na\nb\nB\n1\nc\n", true, "A", "a\nb"},
    {"a later record replaces", "A\n1\nx\nA\n1\ny\n", true, "A", "y"},
    {"length zero drops the record", "A\n0\nB\n1\nb\n", true, "A", std::nullopt},
    {"plus and blanks around the length", "A\n +2 \nxy\n", true, "A", "xy"},
    {"carriage returns stay in the key", "A\r\n1\nx\n", true, "A\r", "x"},
    {"key at the end without a length", "A\n1\nx\nB\n", true, "A", "x"},
    {"length beyond the bytes left", "A\n1\nx\nB\n9\nshort\n", false, "A", "x"},
    // A length that is no whole number reads as 0: the record goes, and reading goes on with
    // the next line as a key.
    {"minus sign", "A\n-1\nB\n1\nb\n", true, "B", "b"},
    {"trailing letter", "A\n2x\nB\n1\nb\n", true, "A", std::nullopt},
    {"a bad length's value read as the next key", "A\n2x\nvalue\n3\nabc\n", true, "value", "abc"},
    {"key longer than 256 bytes", std::string(257, 'k') + "\n1\nx\n", false, "A", std::nullopt},
    {"value longer than 64 KiB", "A\n65537\n" + std::string(65537, 'v') + "\n", false, "A", std::nullopt},
    {"value of 64 KiB", "A\n65536\n" + std::string(65536, 'v') + "\n", true, "A", std::string(65536, 'v')},
};

TEST(CrashConfigFileTest, RecordsReadAsTheirLengthsSay)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // A new object for each row, so no record carries over from the row before.
        CrashConfigFile file;
        EXPECT_EQ(Load(file, c.bytes), c.loads);
        EXPECT_EQ(Text(file.Get(String(c.key))), c.value);
    }
}

TEST(CrashConfigFileTest, ServerParametersLoseThePrefixAndStayOutOfThePlainTable)
{
    CrashConfigFile file;
    // Three records: one with the prefix and a value, one with the prefix and length 0, and one
    // whose prefix is in lower case.
    ASSERT_TRUE(Load(file, "BreakpadServerParameterPrefix_GitHead\n3\nabc\nBreakpadServerParameterPrefix_X\n0\n"
                           "breakpadserverparameterprefix_Y\n1\ny\n"));
    EXPECT_EQ(Text(file.GetServerParameter(String("GitHead"))), "abc");
    EXPECT_EQ(Text(file.Get(String("BreakpadServerParameterPrefix_GitHead"))), std::nullopt);
    // The prefix is case-sensitive; a null value is dropped.
    EXPECT_EQ(Text(file.Get(String("breakpadserverparameterprefix_Y"))), "y");
    // X is checked by walking the table, not by asking for it, because a look-up would itself
    // enter the name.
    std::vector<std::pair<std::string, std::optional<std::string>>> walked;
    file.ForEachServerParameter(
        [&](const String& name, const String& value) { walked.emplace_back(*Text(name), Text(value)); });
    EXPECT_EQ(walked, (decltype(walked) {{"GitHead", "abc"}}));
}

// The crash window's look-ups enter what they ask for: a reference number it asked for is sent
// as an empty field.
TEST(CrashConfigFileTest, ALookedUpServerParameterIsWalkedAsNull)
{
    CrashConfigFile file;
    ASSERT_TRUE(Load(file, "BreakpadServerParameterPrefix_GitHead\n1\ng\n"));
    // The answer is null, yet the call adds the name to the table that the walk below goes
    // through.
    EXPECT_TRUE(file.GetServerParameter(String("REFCON_ID")).IsNull());
    std::vector<std::string> names;
    file.ForEachServerParameter([&](const String& name, const String&) { names.push_back(*Text(name)); });
    EXPECT_EQ(names, (std::vector<std::string> {"GitHead", "REFCON_ID"}));
}

TEST(CrashConfigFileTest, DisplayNamesFallBack)
{
    // The display name wins when it has text, and its trailing blank is kept: "Vesk 2 " is 7
    // bytes. In the second row its single byte is a zero, so the value is empty and the plain
    // product name is used. With neither record the answer is null.
    struct Names {
        std::string bytes;
        std::optional<std::string> product;
    } const table[] = {
        {"BreakpadProductDisplay\n7\nVesk 2 \nBreakpadProduct\n5\nVesk2\n", "Vesk 2 "},
        {"BreakpadProductDisplay\n1\n\0\nBreakpadProduct\n5\nVesk2\n"s, "Vesk2"},
        {"BreakpadProduct\n5\nVesk2\n", "Vesk2"},
        {"", std::nullopt},
    };
    for (const Names& n : table) {
        SCOPED_TRACE(n.product.value_or("null"));
        CrashConfigFile file;
        ASSERT_TRUE(Load(file, n.bytes));
        EXPECT_EQ(Text(file.GetProductDisplayName()), n.product);
        // No row has a host program record, and the product name must not stand in for it.
        EXPECT_TRUE(file.GetHostProgramDisplayName().IsNull());
    }
}

TEST(CrashConfigFileTest, FilesOnDisk)
{
    ScratchFolder scratch("crash-config");
    scratch.Put("Config-abcdef", {'A', '\n', '1', '\n', 'x', '\n'});
    // One byte over the limit. Newlines alone would load as an empty configuration, so only the
    // size can make this fail.
    scratch.Put("big", std::vector<uint8_t>(CrashConfigFile::kMaxFileBytes + 1, '\n'));
    CrashConfigFile file;
    EXPECT_TRUE(file.Load(String((scratch.path / "Config-abcdef").string().c_str())));
    EXPECT_EQ(Text(file.Get(String("A"))), "x");
    // Refused before reading: larger than any configuration the writer makes.
    EXPECT_FALSE(CrashConfigFile().Load(String((scratch.path / "big").string().c_str())));
    EXPECT_FALSE(CrashConfigFile().Load(String((scratch.path / "missing").string().c_str())));
}

} // namespace
