/*
 * Exercises a single-channel sample queue whose valid samples start at index 0 and whose fill says
 * how many there are. Append writes behind the fill, Consume moves the remainder to the front, and
 * Configure and SetBlockSize set the storage to tail plus block. The tests read the raw storage
 * too, past the fill, to pin down what resizing and consuming leave there.
 */
#include "dsp/blocks/DataTail1D.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace {

std::vector<float> Ramp(int first, int count)
{
    std::vector<float> v(static_cast<size_t>(count));
    std::iota(v.begin(), v.end(), float(first));
    return v;
}

// Does not look at the fill; first + count must stay within GetLength().
std::vector<float> Contents(const DSP::DataTail1D& tail, uint32_t first, uint32_t count)
{
    return std::vector<float>(tail.GetData() + first, tail.GetData() + first + count);
}

// The root-note detector's use: blocks in, analysed stretches out from the front.
TEST(DataTail1DTest, QueuesBlocksAndConsumesFromTheFront)
{
    DSP::DataTail1D tail(16);
    EXPECT_EQ(tail.GetFill(), 0u);
    EXPECT_EQ(Contents(tail, 0, 16), std::vector<float>(16, 0.0f));
    const std::vector<float> input = Ramp(1, 12);
    tail.Append(input.data(), 5);
    // The third argument is an offset into the source, so this takes input[5] to input[11] and
    // continues the first block.
    tail.Append(input.data(), 7, 5);
    tail.Append(input.data(), 0, 12);
    EXPECT_EQ(tail.GetFill(), 12u);
    EXPECT_EQ(Contents(tail, 0, 12), input);

    tail.Consume(4);
    EXPECT_EQ(tail.GetFill(), 8u);
    EXPECT_EQ(Contents(tail, 0, 8), Ramp(5, 8));
    // Samples past the valid ones stay where they were.
    EXPECT_EQ(tail.GetData()[8], 9.0f);

    // Asking for more than the fill just empties the queue. Nothing is left to move, so the old
    // samples stay in the storage.
    tail.Consume(100);
    EXPECT_EQ(tail.GetFill(), 0u);
    EXPECT_EQ(Contents(tail, 0, 8), Ramp(5, 8));
    tail.Consume(3);
    EXPECT_EQ(tail.GetFill(), 0u);
}

TEST(DataTail1DTest, ConfigureCountsTheTailAsValidSilence)
{
    DSP::DataTail1D tail;
    EXPECT_EQ(tail.GetLength(), 0u);
    tail.Configure(16, 4, true);
    EXPECT_EQ(tail.GetFill(), 4u);
    EXPECT_EQ(tail.GetLength(), 20u);
    EXPECT_EQ(Contents(tail, 0, 20), std::vector<float>(20, 0.0f));

    const std::vector<float> input = Ramp(1, 6);
    tail.Append(input.data(), 6);
    // The fill stays at 4 + 6 = 10, and the length becomes 32 + 4 = 36, leaving 26 zeros behind
    // the valid samples.
    tail.Configure(32, 4, false);
    EXPECT_EQ(tail.GetFill(), 10u);
    EXPECT_EQ(Contents(tail, 4, 6), input);
    EXPECT_EQ(Contents(tail, 10, 26), std::vector<float>(26, 0.0f));
}

struct BlockSizeCase {
    uint32_t tail;
    uint32_t newBlock;
    uint32_t length; // afterwards
};

class DataTail1DBlockSize : public ::testing::TestWithParam<BlockSizeCase> {};

// Whatever the fill was, the tail's samples stay and everything behind them is 0.
TEST_P(DataTail1DBlockSize, KeepsTheTailAndZeroesTheRest)
{
    const BlockSizeCase c = GetParam();
    DSP::DataTail1D tail;
    tail.Configure(8, c.tail, true);
    const std::vector<float> input = Ramp(1, 8);
    tail.Append(input.data(), 8);
    // Shifts the contents so the tail is not pure silence: with a tail of 4 the front becomes 0,
    // 0, 0, 1.
    tail.Consume(1);
    const std::vector<float> front = Contents(tail, 0, c.tail);

    tail.SetBlockSize(c.newBlock);
    EXPECT_EQ(tail.GetLength(), c.length);
    EXPECT_EQ(tail.GetFill(), c.tail);
    EXPECT_EQ(Contents(tail, 0, c.tail), front);
    EXPECT_EQ(Contents(tail, c.tail, c.length - c.tail), std::vector<float>(c.length - c.tail, 0.0f));
}

// A tail of 0 with a block of 0 still ends with a length of 1.
INSTANTIATE_TEST_SUITE_P(Cases, DataTail1DBlockSize,
                         ::testing::Values(BlockSizeCase {4, 12, 16}, BlockSizeCase {4, 2, 6}, BlockSizeCase {4, 0, 4},
                                           BlockSizeCase {0, 10, 10}, BlockSizeCase {0, 0, 1}));

// A slip past the storage loses samples instead of writing past it (ASan watches).
TEST(DataTail1DTest, AppendPastTheStorageIsClipped)
{
    DSP::DataTail1D tail(8);
    const std::vector<float> input = Ramp(1, 12);
    tail.Append(input.data(), 6);
    // Only two places are left after the first six samples, so 7 and 8 go in and 9 to 12 are
    // dropped.
    tail.Append(input.data(), 6, 6);
    EXPECT_EQ(tail.GetFill(), 8u);
    EXPECT_EQ(Contents(tail, 0, 8), Ramp(1, 8));
}

} // namespace
