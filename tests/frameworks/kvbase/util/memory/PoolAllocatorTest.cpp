#include "kvbase/util/memory/PoolAllocator.h"

#include "frameworks/kvbase/util/vecmath/AlignedBlockCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

namespace {

bool Inside(const void* p, const void* start, size_t bytes)
{
    const auto* b = static_cast<const uint8_t*>(start);
    const auto* q = static_cast<const uint8_t*>(p);
    return q >= b && q < b + bytes;
}

TEST(PoolAllocatorTest, PacksTheBlockThenFallsBackToTheHeap)
{
    Util::PoolAllocator pool("Test", 1000);
    auto* first = static_cast<uint8_t*>(pool.Allocate(600));
    auto* second = static_cast<uint8_t*>(pool.Allocate(300));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(second, first + 600);
    void* heap = pool.Allocate(200);
    ASSERT_NE(heap, nullptr);
    EXPECT_FALSE(Inside(heap, first, 1000));
    std::memset(heap, 0xAB, 200);
    EXPECT_EQ(pool.GetMark(), 900);

    pool.Release(second, 300); // does nothing
    EXPECT_EQ(pool.GetMark(), 900);

    pool.Rewind(0);
    EXPECT_EQ(pool.GetMark(), 0);
    EXPECT_EQ(pool.Allocate(1000), first);
}

TEST(PoolAllocatorTest, RewindFreesTheHeapBlocksOfItsCycle)
{
    const int before = AlignedBlockCounter::Live();
    Util::PoolAllocator pool("Test", 64);
    const int withBlock = AlignedBlockCounter::Live();
    EXPECT_EQ(withBlock, before + 1);

    for (int cycle = 0; cycle < 3; ++cycle) {
        const int32_t mark = pool.GetMark();
        pool.Allocate(48);
        pool.Allocate(100); // heap
        pool.Allocate(30);  // heap: only 16 bytes left
        EXPECT_EQ(AlignedBlockCounter::Live(), withBlock + 2);
        pool.Rewind(mark);
        EXPECT_EQ(AlignedBlockCounter::Live(), withBlock) << "cycle " << cycle;
    }
}

// The element host's allocator has no block at all: every request is a heap block
// taken at offset 0, and marks nest at that same offset.
TEST(PoolAllocatorTest, NestedMarksAtTheSameOffsetFreeOnlyTheInnerCycle)
{
    const int before = AlignedBlockCounter::Live();
    Util::PoolAllocator pool("ElementHost PoolAllocator", 0);
    const int32_t outer = pool.GetMark();
    auto* outerBlock = static_cast<uint8_t*>(pool.Allocate(128));
    const int32_t inner = pool.GetMark();
    pool.Allocate(64);
    pool.Allocate(64);
    EXPECT_EQ(outer, inner);
    EXPECT_EQ(AlignedBlockCounter::Live(), before + 3);

    pool.Rewind(inner);
    EXPECT_EQ(AlignedBlockCounter::Live(), before + 1);
    std::memset(outerBlock, 1, 128); // still the outer cycle's

    pool.Rewind(outer);
    EXPECT_EQ(AlignedBlockCounter::Live(), before);
}

// Most cycles take nothing. Their rewinds must still close their own mark, or the
// outer rewind would meet a stale inner record at the same offset and keep the outer
// cycle's heap blocks.
TEST(PoolAllocatorTest, EmptyInnerCyclesLeaveTheOuterCycleToItsOwnRewind)
{
    const int before = AlignedBlockCounter::Live();
    Util::PoolAllocator pool("ElementHost PoolAllocator", 0);
    const int32_t outer = pool.GetMark();
    pool.Allocate(128);
    for (int cycle = 0; cycle < 3; ++cycle) {
        const int32_t inner = pool.GetMark();
        EXPECT_EQ(inner, outer);
        pool.Rewind(inner);
        EXPECT_EQ(AlignedBlockCounter::Live(), before + 1) << "cycle " << cycle;
    }
    pool.Rewind(outer);
    EXPECT_EQ(AlignedBlockCounter::Live(), before);
}

TEST(PoolAllocatorTest, RewindToAnUnrecordedMarkFreesWhatLiesAbove)
{
    const int before = AlignedBlockCounter::Live();
    {
        Util::PoolAllocator pool("Test", 100);
        pool.Allocate(80);
        pool.Allocate(50); // heap, taken at offset 80
        pool.Rewind(0);
        EXPECT_EQ(AlignedBlockCounter::Live(), before + 1);
        EXPECT_EQ(pool.GetMark(), 0);
        // A heap block still held when the pool goes is freed with it.
        pool.Allocate(500);
    }
    EXPECT_EQ(AlignedBlockCounter::Live(), before);
}

TEST(PoolAllocatorTest, ThreadsSharingThePoolGetDisjointMemory)
{
    constexpr int kThreads = 4, kEach = 200, kBytes = 16;
    Util::PoolAllocator pool("Shared", kThreads * kEach * kBytes);
    std::vector<std::vector<uint8_t*>> got(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i)
                got[size_t(t)].push_back(static_cast<uint8_t*>(pool.Allocate(kBytes)));
        });
    for (auto& t : threads)
        t.join();
    std::vector<uint8_t*> all;
    for (auto& g : got)
        all.insert(all.end(), g.begin(), g.end());
    std::sort(all.begin(), all.end());
    for (size_t i = 1; i < all.size(); ++i)
        ASSERT_EQ(all[i], all[i - 1] + kBytes);
    EXPECT_EQ(pool.GetMark(), kThreads * kEach * kBytes);
}

} // namespace
