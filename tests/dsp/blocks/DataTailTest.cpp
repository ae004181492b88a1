/*
 * Checks a multi-channel float buffer in its two uses, as a linear queue with optional history in
 * front and as a ring. Frames supplies ramps in which every value tells its channel and frame, so
 * a wrong offset or channel is visible in the numbers. Linear tests append behind the fill and
 * then drop frames from the front; ring tests treat the fill as the write position, which wraps at
 * the length. Copying is tested for both, as is what lies in the storage beyond the valid frames.
 */
#include "dsp/blocks/DataTail.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Per-channel ramps: channel c, frame i holds 1000 c + first + i.
struct Frames {
    Frames(int channels, int count, int first = 0)
        : data(static_cast<size_t>(channels), std::vector<float>(static_cast<size_t>(count)))
    {
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < count; ++i)
                data[size_t(c)][size_t(i)] = float(1000 * c + first + i);
        // The pointers refer to the vectors in data, so those must not be resized afterwards, and
        // a copied Frames would still point at the original's samples.
        for (auto& channel : data)
            pointers.push_back(channel.data());
    }
    const float* const* Sources() const { return pointers.data(); }
    float* const* Destinations() { return pointers.data(); }

    std::vector<std::vector<float>> data;
    std::vector<float*> pointers;
};

// Reads the storage directly and ignores the fill; the span must lie within GetLength().
std::vector<float> ChannelFrames(const DSP::DataTail& tail, int channel, uint32_t first, uint32_t count)
{
    const float* p = tail.GetChannel(channel);
    return std::vector<float>(p + first, p + first + count);
}

std::vector<float> Ramp(int first, int count)
{
    std::vector<float> v;
    for (int i = 0; i < count; ++i)
        v.push_back(float(first + i));
    return v;
}

TEST(DataTailTest, HistoryIsValidSilenceAndAdvanceKeepsTheNewestHistory)
{
    DSP::DataTail tail;
    tail.Configure(2, 44100, 64, 10, true);
    EXPECT_EQ(tail.GetFill(), 10u);
    EXPECT_EQ(tail.GetRate(), 44100);
    Frames input(2, 64);
    tail.Append(input.Sources(), 64);
    EXPECT_EQ(tail.GetFill(), 74u);
    EXPECT_EQ(ChannelFrames(tail, 0, 0, 10), std::vector<float>(10, 0.0f));
    EXPECT_EQ(tail.GetChannel(0)[10], 0.0f);
    EXPECT_EQ(tail.GetChannel(1)[10], 1000.0f);
    EXPECT_EQ(tail.GetChannel(1)[73], 1063.0f);

    // Of the 74 valid frames the last 10 remain. They are input frames 54 to 63, moved to the
    // front as history for the next block.
    tail.Advance(64);
    EXPECT_EQ(tail.GetFill(), 10u);
    EXPECT_EQ(ChannelFrames(tail, 0, 0, 10), Ramp(54, 10));
    EXPECT_EQ(ChannelFrames(tail, 1, 0, 10), Ramp(1054, 10));
}

// The delay-line use: append a block, read the first n frames, advance by n.
TEST(DataTailTest, DelaysBlocksOfChangingSizeByTheHistory)
{
    const uint32_t delay = 7;
    DSP::DataTail line;
    line.Configure(1, 48000, 16, delay, true);
    std::vector<float> output;
    int next = 1;
    // The sizes go up to the configured block of 16 and also below the delay of 7, where a block's
    // output comes entirely from history.
    for (int n : {16, 3, 1, 16, 9, 5}) {
        Frames block(1, n, next);
        next += n;
        line.Append(block.Sources(), uint32_t(n));
        const std::vector<float> delayed = ChannelFrames(line, 0, 0, uint32_t(n));
        output.insert(output.end(), delayed.begin(), delayed.end());
        // Must follow the read, since it discards the n frames just copied out. The fill returns
        // to 7, which keeps the delay constant whatever n was.
        line.Advance(uint32_t(n));
        EXPECT_EQ(line.GetFill(), delay);
    }
    // Output frame 7 is the first to hold input, namely the value 1.
    for (size_t i = 0; i < output.size(); ++i)
        EXPECT_EQ(output[i], i < delay ? 0.0f : float(i - delay + 1)) << i;
}

TEST(DataTailTest, PopCopiesOutAndDropsAtMostTheFill)
{
    DSP::DataTail tail(2, 8);
    Frames input(2, 3, 1);
    tail.Append(input.Sources(), 3);
    Frames out(2, 6, -100);
    // Writes from destination frame 1, so frame 0 keeps its marker (-100, or 900 in channel 1).
    // Only 3 of the 5 frames are valid; the other two come out as 0.
    tail.Pop(out.Destinations(), 5, 1);
    EXPECT_EQ(tail.GetFill(), 0u);
    EXPECT_EQ(out.data[0], (std::vector<float> {-100, 1, 2, 3, 0, 0}));
    EXPECT_EQ(out.data[1], (std::vector<float> {900, 1001, 1002, 1003, 0, 0}));

    Frames more(2, 6, 10);
    tail.Append(more.Sources(), 6);
    Frames two(2, 2);
    tail.Pop(two.Destinations(), 2);
    EXPECT_EQ(two.data[0], (std::vector<float> {10, 11}));
    EXPECT_EQ(tail.GetFill(), 4u);
    EXPECT_EQ(ChannelFrames(tail, 0, 0, 4), Ramp(12, 4));

    tail.Consume(3);
    EXPECT_EQ(tail.GetFill(), 1u);
    EXPECT_EQ(tail.GetChannel(1)[0], 1015.0f);
    tail.Consume(10);
    EXPECT_EQ(tail.GetFill(), 0u);
}

TEST(DataTailTest, SetBlockKeepsTheHistoryAndClearsTheRest)
{
    DSP::DataTail tail;
    tail.Configure(2, 44100, 4, 3, true);
    Frames input(2, 7, 1);
    tail.Fill(0.0f);
    // Empties the fill of its 3 history frames, so that the 7 appended ones start at frame 0 and
    // fit the storage of 4 + 3 exactly.
    tail.Consume(3);
    tail.Append(input.Sources(), 7);
    tail.SetBlock(10);
    EXPECT_EQ(tail.GetBlock(), 10u);
    EXPECT_EQ(tail.GetFill(), 3u);
    EXPECT_EQ(ChannelFrames(tail, 0, 0, 13), (std::vector<float> {1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(ChannelFrames(tail, 1, 0, 3), (std::vector<float> {1001, 1002, 1003}));

    DSP::DataTail plain(1, 5);
    plain.SetBlock(0);
    EXPECT_EQ(plain.GetBlock(), 1u) << "a buffer must keep some storage";
    EXPECT_EQ(plain.GetFill(), 0u);
    EXPECT_NE(plain.GetChannel(0), nullptr);
}

TEST(DataTailTest, ConfigureWithoutClearKeepsFramesAndGrowsWithZeros)
{
    DSP::DataTail tail;
    tail.Configure(1, 0, 4, 0, true);
    Frames input(1, 4, 1);
    tail.Append(input.Sources(), 4);
    // Shrinking to 2 frames loses the values 3 and 4. Growing again brings zeros in their place,
    // while the fill still says 4.
    tail.Configure(1, 0, 2, 0, false);
    tail.Configure(2, 0, 8, 0, false);
    EXPECT_EQ(tail.GetFill(), 4u);
    EXPECT_EQ(ChannelFrames(tail, 0, 0, 8), (std::vector<float> {1, 2, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(ChannelFrames(tail, 1, 0, 8), std::vector<float>(8, 0.0f));

    // Unlike SetBlock(0), which keeps one frame, Configure accepts a size of zero and then has no
    // channel pointer to give.
    tail.Configure(1, 0, 0, 0, true);
    EXPECT_EQ(tail.GetChannel(0), nullptr) << "no storage, no pointer";
}

TEST(DataTailTest, CopiesTakeTheValidFramesOrEverything)
{
    DSP::DataTail source;
    source.Configure(2, 96000, 6, 0, true);
    // Marks the storage with 5 without counting it as valid, so the checks below can tell a copy
    // of the valid frames from a copy of everything.
    source.Fill(5.0f);
    Frames input(2, 3, 1);
    source.Append(input.Sources(), 3);

    const DSP::DataTail copy(source);
    EXPECT_EQ(copy.GetFill(), 3u);
    EXPECT_EQ(copy.GetRate(), 96000);
    EXPECT_EQ(ChannelFrames(copy, 1, 0, 6), (std::vector<float> {1001, 1002, 1003, 0, 0, 0}));

    // Starts with another channel count and length to show that assignment takes over the source's
    // shape.
    DSP::DataTail assigned(3, 40);
    assigned = source;
    EXPECT_EQ(assigned.GetChannelCount(), 2);
    EXPECT_EQ(assigned.GetLength(), 6u);
    EXPECT_EQ(ChannelFrames(assigned, 0, 0, 3), (std::vector<float> {1, 2, 3}));
    const DSP::DataTail& itself = assigned; // through a reference, so clang does not warn
    assigned = itself;
    EXPECT_EQ(ChannelFrames(assigned, 0, 0, 3), (std::vector<float> {1, 2, 3}));

    DSP::DataTail whole;
    // Takes the frames behind the fill as well, hence the three 5s that the copy constructor left
    // as zeros.
    whole.CopyFrom(source);
    EXPECT_EQ(whole.GetFill(), 3u);
    EXPECT_EQ(ChannelFrames(whole, 0, 0, 6), (std::vector<float> {1, 2, 3, 5, 5, 5}));
    EXPECT_NE(whole.GetChannel(0), source.GetChannel(0));
}

TEST(DataTailTest, SpanCopyTakesOnlyItsFramesWrappingAtTheLength)
{
    DSP::DataTailCirc source(2, 8);
    Frames ten(2, 10, 1);
    // Ten frames into a ring of 8 leave 3 to 10, laid out from frame 0.
    source.Write(ten.Sources(), 10);
    DSP::DataTailCirc copy(2, 8);
    copy.Fill(-1.0f);

    // Frames 6, 7, 0 and 1 of the ring: the span wraps.
    copy.CopyStateFrom(source, 6, 4);
    // The fill is taken from the source even though only four of its frames are copied.
    EXPECT_EQ(copy.GetFill(), source.GetFill());
    EXPECT_EQ(ChannelFrames(copy, 0, 0, 8), (std::vector<float> {3, 4, -1, -1, -1, -1, 9, 10}));
    EXPECT_EQ(ChannelFrames(copy, 1, 0, 8), (std::vector<float> {1003, 1004, -1, -1, -1, -1, 1009, 1010}));

    // A start past the length wraps; a count past it takes the whole ring once.
    copy.Fill(-1.0f);
    copy.CopyStateFrom(source, 8 + 2, 1);
    EXPECT_EQ(ChannelFrames(copy, 0, 0, 4), (std::vector<float> {-1, -1, 5, -1}));
    copy.CopyStateFrom(source, 3, 100);
    EXPECT_EQ(ChannelFrames(copy, 1, 0, 8), ChannelFrames(source, 1, 0, 8));
}

TEST(DataTailTest, ReadOffsetViewsPointIntoEveryChannel)
{
    DSP::DataTail tail(2, 8);
    Frames input(2, 8);
    tail.Append(input.Sources(), 8);
    // Each view starts 5 frames into its channel, so index 2 of the second view is frame 7.
    float* const* views = tail.SetReadOffset(5);
    EXPECT_EQ(views[0][0], 5.0f);
    EXPECT_EQ(views[1][2], 1007.0f);
}

TEST(DataTailTest, RingKeepsTheNewestFramesAndWraps)
{
    DSP::DataTailCirc ring(1, 8);
    Frames ten(1, 10);
    ring.Write(ten.Sources(), 10);
    EXPECT_EQ(ring.GetFill(), 8u);
    EXPECT_EQ(ChannelFrames(ring, 0, 0, 8), Ramp(2, 8));

    Frames three(1, 3, 20);
    // After the oversized write the fill is 8, the ring's end, so these three frames go to 0 to 2.
    ring.Write(three.Sources(), 3);
    EXPECT_EQ(ring.GetFill(), 3u);
    Frames five(1, 5, 30);
    // The last argument skips one source frame: 31 to 34 are written and 30 is left out.
    ring.Write(five.Sources(), 4, 1);
    EXPECT_EQ(ring.GetFill(), 7u);
    Frames wrap(1, 4, 40);
    // Starts at frame 7, so 40 goes there and 41 to 43 wrap to the front.
    ring.Write(wrap.Sources(), 4);
    EXPECT_EQ(ring.GetFill(), 3u);
    EXPECT_EQ(ChannelFrames(ring, 0, 0, 8), (std::vector<float> {41, 42, 43, 31, 32, 33, 34, 40}));
}

TEST(DataTailTest, RingReadsBehindTheWritePosition)
{
    DSP::DataTailCirc ring(2, 8);
    Frames six(2, 6);
    ring.Write(six.Sources(), 6);
    Frames out(2, 3, -1);
    // The offset counts from the write position: 6 - 3 = 3, so frames 3, 4 and 5 are read.
    ring.Read(out.Destinations(), 3, -3);
    EXPECT_EQ(out.data[0], Ramp(3, 3));
    EXPECT_EQ(out.data[1], Ramp(1003, 3));

    // Wrapping read of the last 8 frames after 11 were written; only channel 1.
    Frames next(2, 5, 6);
    // Frames 6 and 7 take the last places and 8, 9 and 10 wrap to 0 to 2, leaving the write
    // position at 3.
    ring.Write(next.Sources(), 5);
    Frames last(2, 9, -1);
    ring.Read(last.Destinations(), 8, -8, 1, 1);
    EXPECT_EQ(last.data[1], (std::vector<float> {1000 - 1, 1003, 1004, 1005, 1006, 1007, 1008, 1009, 1010}));
    EXPECT_EQ(last.data[0], Ramp(-1, 9)) << "other channels stay untouched";

    // Offsets beyond a whole ring wrap as often as needed.
    Frames far(2, 2, -1);
    // 3 - 19 = -16, which wraps to frame 0 and finds 8 and 9. The offset of 9 below gives 12,
    // which wraps to frame 4.
    ring.Read(far.Destinations(), 2, -3 - 16);
    EXPECT_EQ(far.data[0], (std::vector<float> {8, 9}));
    ring.Read(far.Destinations(), 2, 8 + 1);
    EXPECT_EQ(far.data[0], (std::vector<float> {4, 5}));
}

} // namespace
