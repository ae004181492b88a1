#include "vesk/plugin/plugin/PluginHostFixture.h"

#include <gtest/gtest.h>

namespace {

class PluginStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(a.Create(), kPluginOk);
        ASSERT_EQ(b.Create(), kPluginOk);
    }

    PluginHostFixture a;
    PluginHostFixture b;
};

TEST_F(PluginStateTest, ASavedStateLoadsIntoAFreshInstanceAndSavesIdentically)
{
    ASSERT_GT(a.ChangeFloatParameters(), 0);
    std::vector<uint8_t> chunk = a.Save();
    ASSERT_FALSE(chunk.empty());
    ASSERT_NE(chunk, b.Save());
    EXPECT_EQ(b.State(kStateCompare, &chunk).match, 0u);
    const KvStateRecord restore = b.State(kStateRestore, &chunk);
    EXPECT_EQ(b.lastStatus, kPluginOk);
    EXPECT_EQ(restore.failed, 0);
    EXPECT_EQ(b.Save(), chunk);

    const KvStateRecord compare = b.State(kStateCompare, &chunk, 0.0f);
    EXPECT_EQ(compare.failed, 0);
    EXPECT_EQ(compare.match, 1u);
}

TEST_F(PluginStateTest, TheStateSurvivesAFormatChange)
{
    ASSERT_GT(a.ChangeFloatParameters(), 0);
    const std::vector<uint8_t> before = a.Save();
    KvFormatRecord format{48000.0f, 1};
    ASSERT_EQ(PluginHostFixture::Call(17, 1, a.slot, &format), kPluginOk);
    EXPECT_EQ(a.Save(), before);
}

TEST_F(PluginStateTest, AWriteMustFillTheBufferExactly)
{
    const uint32_t size = a.State(kStateSize).size;
    for (uint32_t bytes : {size - 1, size + 1}) {
        std::vector<uint8_t> buffer(bytes);
        EXPECT_EQ(a.State(kStateWriteFull, &buffer).failed, 1) << bytes;
        EXPECT_EQ(a.State(kStateWrite, &buffer).failed, 1) << bytes;
    }
}

TEST_F(PluginStateTest, ABrokenChunkFailsAndChangesNothing)
{
    ASSERT_GT(a.ChangeFloatParameters(), 0);
    const std::vector<uint8_t> good = a.Save();
    const std::vector<uint8_t> current = b.Save();
    ASSERT_GE(good.size(), 8u);

    std::vector<uint8_t> truncated(good.begin(), good.end() - 1);
    std::vector<uint8_t> trailing = good;
    trailing.push_back(0);
    std::vector<uint8_t> firstPastEnd = good;
    const uint32_t huge = static_cast<uint32_t>(good.size());
    std::memcpy(firstPastEnd.data(), &huge, 4);
    std::vector<uint8_t> empty;
    const std::pair<const char*, std::vector<uint8_t>*> cases[] = {
        {"truncated", &truncated}, {"trailing byte", &trailing}, {"first length past the end", &firstPastEnd},
        {"empty", &empty}};
    for (const auto& [name, chunk] : cases) {
        std::vector<uint8_t> copy = *chunk;
        const KvStateRecord restore = b.State(kStateRestore, chunk);
        EXPECT_EQ(b.lastStatus, kPluginOk) << name;
        EXPECT_EQ(restore.failed, 1) << name;
        EXPECT_EQ(*chunk, copy) << name;
        EXPECT_EQ(b.Save(), current) << name;
        EXPECT_EQ(b.State(kStateCompare, chunk).failed, 1) << name;
    }
}

TEST_F(PluginStateTest, RecordErrors)
{
    KvStateRecord record{};
    record.subOperation = kStateRestore;
    record.size = 16;
    record.data = nullptr;
    EXPECT_EQ(PluginHostFixture::Call(31, 1, a.slot, &record), kPluginNoRecord);

    KvStateRecord unknown{};
    unknown.subOperation = 7;
    unknown.size = 99;
    EXPECT_EQ(PluginHostFixture::Call(31, 1, a.slot, &unknown), kPluginUnsupported);
    EXPECT_EQ(unknown.size, 99u);
    EXPECT_EQ(unknown.failed, 0);

    // The flag is the host's to clear.
    std::vector<uint8_t> tiny(3);
    KvStateRecord failing{};
    failing.subOperation = kStateRestore;
    failing.size = 3;
    failing.data = tiny.data();
    PluginHostFixture::Call(31, 1, a.slot, &failing);
    ASSERT_EQ(failing.failed, 1);
    std::vector<uint8_t> chunk = a.Save();
    failing.size = static_cast<uint32_t>(chunk.size());
    failing.data = chunk.data();
    PluginHostFixture::Call(31, 1, a.slot, &failing);
    EXPECT_EQ(failing.failed, 1);
}

TEST_F(PluginStateTest, TheMeasuredBytesAreTheOnesWritten)
{
    const uint32_t size = a.State(kStateSize).size;
    std::vector<uint8_t> first(size);
    ASSERT_EQ(a.State(kStateWriteFull, &first).failed, 0);
    std::vector<uint8_t> second(size);
    ASSERT_EQ(a.State(kStateWriteFull, &second).failed, 0);
    EXPECT_EQ(first, second);
}

} // namespace
