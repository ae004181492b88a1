/*
 * Feeds hand-built directory bytes to ParseDirectory and checks the resulting table of names with
 * their offsets and sizes. DirectoryEntry makes the bytes of one entry, Join strings entries and
 * padding together, and a single 0 byte, an empty name, ends the directory. Success fills the
 * table; a directory that does not fit its blob gives false and an empty table.
 */
#include "kvbase/util/io/ResourceArchive.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Util::ResourceArchive {
namespace {

// Directory bytes built by hand: name, 0, offset and size little-endian.
std::vector<uint8_t> DirectoryEntry(const std::string& name, uint32_t offset, uint32_t size)
{
    std::vector<uint8_t> bytes(name.begin(), name.end());
    bytes.push_back(0);
    for (uint32_t v : {offset, size}) {
        // Lowest byte first, whatever the byte order of the machine: 40 becomes 40, 0, 0, 0.
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(v >> (8 * i)));
    }
    return bytes;
}

std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST(ResourceArchiveTest, ParsesUnalignedEntriesUpToTheEmptyName)
{
    // "b" lies after "a" at an odd position; the reader relies only on offsets and sizes.
    auto bytes = Join({DirectoryEntry("a", 40, 2), DirectoryEntry("dir/b", 33, 3), {0}, std::vector<uint8_t>(20, 0)});
    // The directory takes 10 + 14 + 1 = 25 bytes. The data ranges, 33 to 36 and 40 to 42, lie
    // behind it and inside the 64 bytes.
    bytes.resize(64, 0);
    Table table;
    ASSERT_TRUE(ParseDirectory(bytes.data(), bytes.size(), table));
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[String("a")], (Entry {40, 2}));
    EXPECT_EQ(table[String("dir/b")], (Entry {33, 3}));
}

TEST(ResourceArchiveTest, AnEmptyDirectoryIsValid)
{
    // The first 0 byte is already the empty name that ends the list.
    const uint8_t bytes[32] = {};
    Table table;
    EXPECT_TRUE(ParseDirectory(bytes, sizeof bytes, table));
    EXPECT_TRUE(table.empty());
}

TEST(ResourceArchiveTest, RejectsDirectoriesThatDoNotFitTheBlob)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    const std::vector<uint8_t> good = DirectoryEntry("a", 16, 4);
    // The wrapping case adds up to 0x10 in 32-bit arithmetic, which would seem to fit the 30
    // bytes, so the sum has to be checked without overflow.
    const Case cases[] = {
        {"no bytes at all", {}},
        {"name without its 0 byte", {'a', 'b', 'c'}},
        {"offset and size cut short", {'a', 0, 16, 0, 0, 0, 4}},
        {"no terminating empty name", Join({good, std::vector<uint8_t>(2, 1)})},
        {"data past the end", Join({DirectoryEntry("a", 12, 100), {0}, std::vector<uint8_t>(19, 0)})},
        {"offset plus size wraps 32 bits",
         Join({DirectoryEntry("a", 0xFFFFFFF0u, 0x20u), {0}, std::vector<uint8_t>(19, 0)})},
    };
    for (const auto& c : cases) {
        // Starts with an old entry to show that a failed parse clears the table.
        Table table {{String("stale"), {0, 0}}};
        EXPECT_FALSE(ParseDirectory(c.bytes.data(), c.bytes.size(), table)) << c.what;
        EXPECT_TRUE(table.empty()) << c.what;
    }
    Table table;
    EXPECT_FALSE(ParseDirectory(nullptr, 10, table));
}

TEST(ResourceArchiveTest, DataReachingExactlyToTheEndFits)
{
    // The entry and the end byte take 11 bytes, so the data starts right behind them, and 11 + 21
    // = 32 is the size of the blob.
    auto bytes = Join({DirectoryEntry("a", 11, 21), {0}});
    bytes.resize(32, 0);
    Table table;
    EXPECT_TRUE(ParseDirectory(bytes.data(), bytes.size(), table));
}

} // namespace
} // namespace Util::ResourceArchive
