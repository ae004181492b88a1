/*
 * Checks a per-channel ring of samples against a simple reference. The same blocks go into the
 * history and into two deques, and after each block the ring must return what the deques hold. The
 * checks then read older stretches, ask for more than is stored, and clear the ring.
 */
#include "vesk/meter/SampleHistory.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

namespace {

using DSP::SampleHistory;

TEST(SampleHistoryTest, LengthIsTheRoundedUpSampleCount)
{
    // The length is rate times milliseconds over 1000, rounded up: 44100 Hz for 1000 ms is 44100,
    // and 1000 Hz for 10.5 ms is 10.5, so 11.
    EXPECT_EQ(SampleHistory(44100.0f, 1000.0f, 2).GetLength(), 44100u);
    EXPECT_EQ(SampleHistory(1000.0f, 10.5f, 1).GetLength(), 11u);
    EXPECT_EQ(SampleHistory(1000.0f, 0.0f, 1).GetLength(), 1u) << "never an empty ring";
}

// Blocks shorter than the ring, wrapping across its end, and longer than the whole ring: the
// history always holds the newest samples of each channel, oldest first.
TEST(SampleHistoryTest, KeepsTheNewestSamplesOfEveryChannel)
{
    SampleHistory history(1000.0f, 10.0f, 2);
    // Ten zeros stand for a ring that starts silent. Each push below is paired with a pop, so the
    // model keeps exactly ten samples.
    std::deque<float> expected[2] = {std::deque<float>(10, 0.0f), std::deque<float>(10, 0.0f)};
    float next = 1.0f;
    // After 3 frames the 9 cross the end of the ten-sample ring; 0 must change nothing, 10
    // replaces everything and 25 keeps its last ten.
    for (const uint32_t frames : {3u, 9u, 0u, 10u, 25u, 1u, 7u}) {
        std::vector<float> left(frames), right(frames);
        for (uint32_t i = 0; i < frames; ++i) {
            left[i] = next;
            right[i] = -next;
            next += 1.0f;
        }
        const float* channels[] = {left.data(), right.data()};
        history.Append(frames, channels);
        for (int c = 0; c < 2; ++c) {
            for (uint32_t i = 0; i < frames; ++i) {
                expected[c].push_back(c == 0 ? left[i] : right[i]);
                expected[c].pop_front();
            }
            std::vector<float> newest(10);
            history.CopyNewest(uint32_t(c), 10, newest.data());
            EXPECT_EQ(newest, std::vector<float>(expected[c].begin(), expected[c].end())) << "after " << frames;
        }
    }
    std::vector<float> last(3);
    history.CopyNewest(0, 3, last.data());
    EXPECT_EQ(last, std::vector<float>(expected[0].end() - 3, expected[0].end()));
    // The stretch before the newest ones, across the ring's end, and one that asks past the start.
    std::vector<float> before(4);
    // The last argument skips the newest samples: skipping 5 and reading 4 gives the ninth to the
    // sixth newest.
    history.CopyNewest(1, 4, before.data(), 5);
    EXPECT_EQ(before, std::vector<float>(expected[1].end() - 9, expected[1].end() - 5));
    std::vector<float> clipped(10, 7.0f);
    history.CopyNewest(0, 10, clipped.data(), 4);
    EXPECT_EQ(std::vector<float>(clipped.begin(), clipped.begin() + 6),
              std::vector<float>(expected[0].begin(), expected[0].end() - 4));
    EXPECT_EQ(clipped[6], 7.0f) << "only the six the ring holds are written";

    history.Clear();
    std::vector<float> cleared(10, 1.0f);
    history.CopyNewest(1, 10, cleared.data());
    EXPECT_EQ(cleared, std::vector<float>(10, 0.0f));
}

} // namespace
