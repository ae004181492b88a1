/*
 * Checks how a saved state is split into one part per element, and how a block of frames is cut
 * into sub-blocks. Chunk writes well-formed input, which the tests pass to StateChunk::Split
 * whole, damaged, or with the wrong part count. Split either fills the list with all parts or
 * refuses and leaves it empty.
 */
#include "plugincore/StateChunk.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Each part is a four-byte length in the machine's byte order followed by its bytes. An empty part
// still has its length, so {1, 2, 3}, {} and {9} make 7 + 4 + 5 = 16 bytes.
std::vector<uint8_t> Chunk(const std::vector<std::vector<uint8_t>>& parts)
{
    std::vector<uint8_t> out;
    for (const auto& part : parts) {
        const uint32_t n = static_cast<uint32_t>(part.size());
        const auto* bytes = reinterpret_cast<const uint8_t*>(&n);
        out.insert(out.end(), bytes, bytes + 4);
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

TEST(StateChunkTest, SplitsOnlyAWholeChunk)
{
    const std::vector<uint8_t> good = Chunk({{1, 2, 3}, {}, {9}});
    std::vector<StateChunk::Part> parts;
    ASSERT_TRUE(StateChunk::Split(good.data(), good.size(), 3, nullptr, parts));
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0].size, 3u);
    EXPECT_EQ(parts[0].data[2], 3);
    EXPECT_EQ(parts[1].size, 0u);
    EXPECT_EQ(parts[2].data[0], 9);

    std::vector<uint8_t> pastEnd = good;
    const uint32_t huge = 0xFFFFFFF0u; // would wrap a 32-bit sum
    std::memcpy(pastEnd.data(), &huge, 4);
    const std::vector<uint8_t> trailing = [&] {
        auto c = good;
        c.push_back(0);
        return c;
    }();
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        uint32_t count;
    } bad[] = {{"cut short", std::vector<uint8_t>(good.begin(), good.end() - 1), 3},
               {"trailing byte", trailing, 3},
               {"first length past the end", pastEnd, 3},
               {"fewer parts than elements", good, 4},
               {"more parts than elements", good, 2},
               {"length cut", {1, 0}, 1}};
    for (const auto& c : bad) {
        // Emptied first, so that parts left from an earlier split are not mistaken for output of
        // the refused one.
        parts.clear();
        EXPECT_FALSE(StateChunk::Split(c.bytes.data(), c.bytes.size(), c.count, nullptr, parts)) << c.name;
        EXPECT_TRUE(parts.empty()) << c.name;
    }
    // A null pointer is accepted only with nothing to read, as in the last check, where size and
    // count are both 0.
    EXPECT_FALSE(StateChunk::Split(nullptr, 8, 1, nullptr, parts));
    // The stated size is far beyond the 16 bytes really there, so the limit has to be tested
    // before any byte is read.
    EXPECT_FALSE(StateChunk::Split(good.data(), StateChunk::kMaxChunkBytes + 1, 3, nullptr, parts));
    EXPECT_TRUE(StateChunk::Split(nullptr, 0, 0, nullptr, parts));
}

// The check sees the parts in order and accepts the first. Refusing the second must also take back
// the first, so no half-split state can be loaded.
TEST(StateChunkTest, ACheckRefusingAnyPartRefusesTheChunk)
{
    const std::vector<uint8_t> good = Chunk({{1}, {2}});
    std::vector<StateChunk::Part> parts;
    std::vector<uint32_t> asked;
    EXPECT_FALSE(StateChunk::Split(
        good.data(), good.size(), 2,
        [&](uint32_t i, const StateChunk::Part& p) {
            asked.push_back(i);
            return p.data[0] == 1;
        },
        parts));
    EXPECT_EQ(asked, (std::vector<uint32_t> {0, 1}));
    EXPECT_TRUE(parts.empty());
}

// The first run only reaches the grid, later ones go up to 8192 and the last takes the rest: from
// 17, 15 frames lead to 32 and 85 remain of 100.
TEST(StateChunkTest, SubBlocksSitOnTheGrid)
{
    struct Case {
        uint64_t start;
        uint32_t frames;
        std::vector<uint32_t> runs;
    } cases[] = {
        {0, 20000, {8192, 8192, 3616}}, {0, 64, {64}}, {17, 100, {15, 85}}, {1, 1, {1}}, {31, 8300, {1, 8192, 107}},
        {8190, 8200, {2, 8192, 6}}};
    for (const Case& c : cases) {
        std::vector<uint32_t> runs;
        uint64_t position = c.start;
        // Ends only if each run has at least one frame and no more than left, which is unsigned
        // and would wrap.
        for (uint32_t left = c.frames; left > 0;) {
            const uint32_t n = NextSubBlockFrames(position, left, 8192);
            runs.push_back(n);
            position += n;
            left -= n;
        }
        EXPECT_EQ(runs, c.runs) << c.start << " " << c.frames;
    }
}

} // namespace
