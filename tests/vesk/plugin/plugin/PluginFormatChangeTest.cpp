// A rate change that runs out of memory part-way: the allocator of this program fails the
// n-th allocation of the calling thread once it is armed.
#include "support/ReplacedAllocator.h"
#include "vesk/plugin/plugin/PluginHostFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <new>

namespace {

thread_local bool tArmed = false;
thread_local long tCount = 0;
thread_local long tFailAt = -1;

void* Allocate(std::size_t size, std::size_t alignment)
{
    if (tArmed && ++tCount == tFailAt)
        throw std::bad_alloc();
    return ReplacedAllocator::SystemBlock(size, alignment);
}

// Counts the calling thread's allocations while it lives; fails the failAt-th when given.
struct Armed {
    explicit Armed(long failAt = -1)
    {
        tCount = 0;
        tFailAt = failAt;
        tArmed = true;
    }
    ~Armed() { tArmed = false; }
    long Count() const { return tCount; }
};

class PluginFormatChangeTest : public ::testing::Test, public PluginHostFixture {
protected:
    int32_t ChangeRate(float rate)
    {
        KvFormatRecord format {rate, 1};
        return Call(17, 1, slot, &format);
    }
    bool BlockIsClean()
    {
        if (Block(512) != kPluginOk)
            return false;
        for (size_t i = 0; i < 512; ++i)
            if (!std::isfinite(left[i]) || !std::isfinite(right[i]))
                return false;
        return true;
    }
};

TEST_F(PluginFormatChangeTest, AChangeThatRunsOutOfMemoryLeavesTheInstanceWholeAtItsOldRate)
{
    ASSERT_EQ(Create(44100.0f), kPluginOk);
    ASSERT_GT(ChangeFloatParameters(), 0);
    ASSERT_EQ(Midi({0x903C6400u}, {0}), kPluginOk);
    ASSERT_TRUE(BlockIsClean());
    const std::vector<uint8_t> before = Save();
    long total = 0;
    {
        const Armed counting;
        ASSERT_EQ(ChangeRate(48000.0f), kPluginOk);
        total = counting.Count();
    }
    ASSERT_EQ(ChangeRate(44100.0f), kPluginOk);
    ASSERT_EQ(Save(), before);
    ASSERT_GT(total, 100);
    // From the state save through the new elements to the restore into them.
    for (const double where : {0.0, 0.001, 0.05, 0.3, 0.6, 0.9, 0.99}) {
        const long failAt = std::max(1L, static_cast<long>(where * double(total)));
        int32_t status = kPluginOk;
        {
            const Armed failing(failAt);
            status = ChangeRate(48000.0f);
        }
        EXPECT_EQ(status, kPluginUnsupported) << "allocation " << failAt << " of " << total;
        EXPECT_EQ(Instance().GetSampleRate(), 44100.0f) << failAt;
        EXPECT_TRUE(BlockIsClean()) << failAt;
        EXPECT_EQ(Save(), before) << failAt;
    }
    // And the instance still changes its rate once memory is there.
    EXPECT_EQ(ChangeRate(48000.0f), kPluginOk);
    EXPECT_EQ(Instance().GetSampleRate(), 48000.0f);
    EXPECT_TRUE(BlockIsClean());
    EXPECT_EQ(Save(), before);
}

} // namespace

namespace ReplacedAllocator {

void* Allocate(std::size_t size, std::size_t alignment)
{
    return ::Allocate(size, alignment);
}
void Free(void* block) noexcept
{
    std::free(block);
}

} // namespace ReplacedAllocator
