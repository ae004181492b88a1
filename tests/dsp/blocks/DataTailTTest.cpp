/*
 * Runs the multi-channel buffer template through construction, reconfiguring, block changes,
 * copying and ring writes. Storage per channel is tail frames followed by block frames, and the
 * fill marks both the end of the valid frames and the place where the next Append writes. Most
 * behaviour is checked for float, double and unsigned int; the ring cases use double so that the
 * second channel can hold negated values.
 */
#include "dsp/blocks/DataTailT.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace {

using DSP::DataTailT;

template <typename T> class DataTailTTyped : public ::testing::Test {
};
using Types = ::testing::Types<float, double, unsigned int>;
TYPED_TEST_SUITE(DataTailTTyped, Types);

TYPED_TEST(DataTailTTyped, ConstructedZeroedWithoutHistory)
{
    DataTailT<TypeParam> tail(2, 8);
    EXPECT_EQ(tail.GetChannelCount(), 2);
    EXPECT_EQ(tail.GetLength(), 8);
    EXPECT_EQ(tail.GetFill(), 0);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(tail.GetChannel(c)[i], TypeParam(0));
}

TYPED_TEST(DataTailTTyped, ConfigureKeepsOrClearsContents)
{
    DataTailT<TypeParam> tail;
    // The arguments are channels, tag, block, tail and clear. Clearing leaves the 4 tail frames
    // counted as valid zeros, so the next Append starts at frame 4.
    tail.Configure(1, 7, 16, 4, true);
    EXPECT_EQ(tail.GetFill(), 4);
    EXPECT_EQ(tail.GetLength(), 20);
    EXPECT_EQ(tail.GetTag(), 7);
    const TypeParam values[3] = {1, 2, 3};
    const TypeParam* sources[1] = {values};
    tail.Append(sources, 3);
    EXPECT_EQ(tail.GetFill(), 7);
    EXPECT_EQ(tail.GetChannel(0)[4], TypeParam(1));
    // Growing without clear keeps contents and fill; new elements are 0.
    tail.Configure(1, 7, 20, 4, false);
    EXPECT_EQ(tail.GetFill(), 7);
    EXPECT_EQ(tail.GetChannel(0)[6], TypeParam(3));
    EXPECT_EQ(tail.GetChannel(0)[23], TypeParam(0));
    // Same sizes as before, so only the clear flag can account for the fill dropping to 4 and the
    // values vanishing.
    tail.Configure(1, 7, 20, 4, true);
    EXPECT_EQ(tail.GetFill(), 4);
    EXPECT_EQ(tail.GetChannel(0)[6], TypeParam(0));
}

TYPED_TEST(DataTailTTyped, SetBlockFramesKeepsHistoryOnly)
{
    DataTailT<TypeParam> tail;
    tail.Configure(2, 0, 6, 3, true);
    std::vector<TypeParam> a(6), b(6);
    std::iota(a.begin(), a.end(), TypeParam(1));
    std::iota(b.begin(), b.end(), TypeParam(11));
    const TypeParam* sources[2] = {a.data(), b.data()};
    // Drops the 3 frames of silence from the fill, so the ramp starts at frame 0 and its first 3
    // values sit where the history is kept.
    tail.SetFill(0);
    tail.Append(sources, 6);
    tail.SetBlockFrames(10);
    EXPECT_EQ(tail.GetLength(), 13);
    EXPECT_EQ(tail.GetFill(), 3);
    for (int i = 0; i < 13; ++i) {
        EXPECT_EQ(tail.GetChannel(0)[i], i < 3 ? TypeParam(i + 1) : TypeParam(0)) << i;
        EXPECT_EQ(tail.GetChannel(1)[i], i < 3 ? TypeParam(i + 11) : TypeParam(0)) << i;
    }
    // Without a tail, a block of 0 would leave a length of 0; one frame remains instead.
    DataTailT<TypeParam> bare(1, 5);
    bare.SetBlockFrames(0);
    EXPECT_EQ(bare.GetLength(), 1);
}

// A block that would leave no storage becomes one frame behind whatever history
// there is, never 1 - tail; the history survives in front of it.
struct BlockCase {
    int tail;
    int block;
    int blockAfter;
};

TYPED_TEST(DataTailTTyped, SetBlockFramesWithoutStorageGivesOneFrame)
{
    // The case {3, -3} would sum to a length of 0 and {3, -9} to a negative one. {2, 4, 4} is the
    // ordinary case, in which the block is taken as given.
    const BlockCase cases[] = {
        {0, 0, 1}, {0, -3, 1}, {1, -1, 1}, {3, -3, 1}, {3, -9, 1}, {5, -5, 1}, {2, 4, 4},
    };
    for (const BlockCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "tail " << c.tail << " block " << c.block);
        DataTailT<TypeParam> tail;
        tail.Configure(2, 3, 4, c.tail, true);
        std::vector<TypeParam> a(size_t(c.tail) + 4), b(size_t(c.tail) + 4);
        std::iota(a.begin(), a.end(), TypeParam(1));
        std::iota(b.begin(), b.end(), TypeParam(21));
        const TypeParam* sources[2] = {a.data(), b.data()};
        tail.SetFill(0);
        // Fills tail and block completely, so that any block frame not cleared by SetBlockFrames
        // shows as a non-zero value.
        tail.Append(sources, c.tail + 4);
        tail.SetBlockFrames(c.block);
        EXPECT_EQ(tail.GetBlockFrames(), c.blockAfter);
        EXPECT_EQ(tail.GetTailFrames(), c.tail);
        EXPECT_EQ(tail.GetLength(), c.tail + c.blockAfter);
        EXPECT_EQ(tail.GetFill(), c.tail);
        // The tag set by Configure must survive the block change.
        EXPECT_EQ(tail.GetTag(), 3);
        for (int i = 0; i < tail.GetLength(); ++i) {
            EXPECT_EQ(tail.GetChannel(0)[i], i < c.tail ? TypeParam(i + 1) : TypeParam(0)) << i;
            EXPECT_EQ(tail.GetChannel(1)[i], i < c.tail ? TypeParam(i + 21) : TypeParam(0)) << i;
        }
    }
}

TYPED_TEST(DataTailTTyped, CopiesOwnTheirStorage)
{
    DataTailT<TypeParam> tail(1, 4);
    const TypeParam values[2] = {5, 6};
    const TypeParam* sources[1] = {values};
    tail.Append(sources, 2);
    DataTailT<TypeParam> copy(tail);
    EXPECT_EQ(copy.GetFill(), 2);
    EXPECT_EQ(copy.GetChannel(0)[1], TypeParam(6));
    EXPECT_NE(copy.GetChannel(0), tail.GetChannel(0));
    // Writes through the copy to frames 2 and 3; shared storage would change frame 2 of the
    // original from 0 to 5.
    copy.Append(sources, 2);
    EXPECT_EQ(tail.GetFill(), 2);
    EXPECT_EQ(tail.GetChannel(0)[2], TypeParam(0));
    DataTailT<TypeParam> assigned;
    assigned = copy;
    const DataTailT<TypeParam>& same = assigned;
    assigned = same; // self-assignment changes nothing
    EXPECT_EQ(assigned.GetFill(), 4);
    EXPECT_EQ(assigned.GetChannel(0)[3], TypeParam(6));
}

// One ring write: the fill before it, the number of frames written, and the expected fill and
// contents afterwards.
struct RingCase {
    int fill;
    int count;
    int fillAfter;
    std::vector<double> ring; // contents after writing 1, 2, 3, ... into zeros
};

class DataTailTCircular : public ::testing::TestWithParam<RingCase> {};

TEST_P(DataTailTCircular, WrapsAtTheRingEnd)
{
    const RingCase c = GetParam();
    DataTailT<double> tail;
    tail.Configure(2, 0, 6, 2, true); // a ring of 8
    tail.SetFill(c.fill);
    std::vector<double> a(size_t(c.count)), b(size_t(c.count));
    std::iota(a.begin(), a.end(), 1.0);
    // Negated values reveal a mix-up of channels. Untouched frames still match, because -0.0
    // compares equal to 0.0.
    for (size_t i = 0; i < b.size(); ++i)
        b[i] = -a[i];
    const double* sources[2] = {a.data(), b.data()};
    tail.AppendCircular(sources, c.count);
    EXPECT_EQ(tail.GetFill(), c.fillAfter);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(tail.GetChannel(0)[i], c.ring[size_t(i)]) << i;
        EXPECT_EQ(tail.GetChannel(1)[i], -c.ring[size_t(i)]) << i;
    }
}

// From fill 6, five frames put 1 and 2 at 6 and 7, then 3, 4 and 5 at 0 to 2, giving fill 3. A
// write ending exactly at the ring's end leaves the fill at 8, not 0, and the next write then
// starts at frame 0.
INSTANTIATE_TEST_SUITE_P(Cases, DataTailTCircular,
                         ::testing::Values(RingCase {6, 5, 3, {3, 4, 5, 0, 0, 0, 1, 2}},
                                           RingCase {5, 3, 8, {0, 0, 0, 0, 0, 1, 2, 3}},
                                           RingCase {8, 2, 2, {1, 2, 0, 0, 0, 0, 0, 0}},
                                           RingCase {0, 8, 8, {1, 2, 3, 4, 5, 6, 7, 8}}));

} // namespace
