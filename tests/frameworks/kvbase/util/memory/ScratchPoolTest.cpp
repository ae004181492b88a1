#include "kvbase/util/memory/ScratchPool.h"

#include "frameworks/kvbase/util/vecmath/AlignedBlockCounter.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(ScratchPoolTest, ReleasesUndoAllocationsInReverseOrder)
{
    Util::ScratchPool pool("Test", 1000);
    auto* a = static_cast<uint8_t*>(pool.Allocate(100));
    auto* b = static_cast<uint8_t*>(pool.Allocate(200));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(b, a + 100);
    EXPECT_EQ(pool.GetRunningOffset(), 300);
    pool.Release(b, 200);
    EXPECT_EQ(pool.GetRunningOffset(), 100);
    // More than is out: the offset stays.
    pool.Release(a, 500);
    EXPECT_EQ(pool.GetRunningOffset(), 100);
    pool.Release(a, 100);
    EXPECT_EQ(pool.GetRunningOffset(), 0);
    EXPECT_EQ(pool.Allocate(1000), a);
}

// A fallback that failed hands out null; its release must not take block memory
// that is still out back into the pool.
TEST(ScratchPoolTest, ReleasingNullLeavesTheOffset)
{
    Util::ScratchPool pool("Test", 100);
    auto* a = static_cast<uint8_t*>(pool.Allocate(60));
    ASSERT_NE(a, nullptr);
    pool.Release(nullptr, 40);
    EXPECT_EQ(pool.GetRunningOffset(), 60);
    EXPECT_EQ(pool.Allocate(40), a + 60);
}

TEST(ScratchPoolTest, HeapFallbackBlocksAreFreedOnRelease)
{
    const int before = AlignedBlockCounter::Live();
    Util::ScratchPool pool("PluginMemoryPool", 0); // until something reserves, all comes from the heap
    void* p = pool.Allocate(256);
    ASSERT_NE(p, nullptr);
    std::memset(p, 0, 256);
    EXPECT_EQ(AlignedBlockCounter::Live(), before + 1);
    EXPECT_EQ(pool.GetRunningOffset(), 0);
    pool.Release(p, 256);
    EXPECT_EQ(AlignedBlockCounter::Live(), before);
    EXPECT_EQ(pool.GetRunningOffset(), 0);
}

TEST(ScratchPoolTest, ReserveGrowsAtOnceWhenEmptyAndKeepsTheContent)
{
    Util::ScratchPool pool("Test", 16);
    auto* a = static_cast<uint8_t*>(pool.Allocate(16));
    for (int i = 0; i < 16; ++i)
        a[i] = uint8_t(i);
    pool.Release(a, 16);
    pool.Reserve(64);
    EXPECT_EQ(pool.GetBlockSize(), 64u);
    auto* c = static_cast<uint8_t*>(pool.Allocate(64));
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(c[i], uint8_t(i));
    pool.Reserve(32); // never shrinks
    EXPECT_EQ(pool.GetBlockSize(), 64u);
}

// Growing moves the block; memory handed out must stay where it is until it comes back.
TEST(ScratchPoolTest, ReserveWaitsWhileBlockMemoryIsOut)
{
    Util::ScratchPool pool("Test", 100);
    auto* a = static_cast<uint8_t*>(pool.Allocate(60));
    pool.Reserve(1000);
    EXPECT_EQ(pool.GetBlockSize(), 100u);
    std::memset(a, 7, 60); // still valid

    void* b = pool.Allocate(100); // does not fit the 40 bytes left
    pool.Release(b, 100);
    pool.Release(a, 60);
    EXPECT_EQ(pool.GetRunningOffset(), 0);

    // Nothing is out now: the next cycle gets the grown block.
    const int before = AlignedBlockCounter::Live();
    void* big = pool.Allocate(900);
    EXPECT_EQ(pool.GetBlockSize(), 1000u);
    EXPECT_EQ(pool.GetRunningOffset(), 900);
    EXPECT_EQ(AlignedBlockCounter::Live(), before); // the old block went, no heap fallback
    pool.Release(big, 900);
}

} // namespace
