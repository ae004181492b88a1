#include "vesk/display/PictureHandOver.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace {

using UI::DIBits;

std::vector<uint32_t> Row(const DIBits& picture, int y)
{
    std::vector<uint32_t> row;
    for (int x = 0; x < picture.Width(); ++x)
        row.push_back(picture.At(x, y));
    return row;
}

// The shown picture changes only at a publish, and only in the columns drawn since the last
// one; the copy carries over while the shown picture stays the same and starts afresh from a
// new one.
TEST(PictureHandOverTest, OnlyTheDrawnColumnsReachTheShownPictureAtAPublish)
{
    std::mutex lock;
    UI::PictureHandOver handOver(lock);
    const auto shown = DIBits::Create(4, 2, 0xFF000001u, true);
    const auto work = handOver.Begin(shown);
    ASSERT_TRUE(work);
    ASSERT_NE(work, shown);
    EXPECT_EQ(Row(*work, 1), Row(*shown, 1));

    for (int y = 0; y < 2; ++y) {
        work->At(1, y) = 0xFF0000AAu;
        work->At(2, y) = 0xFF0000BBu; // drawn but not touched: stays the run's own
    }
    handOver.Touch(1, 1);
    EXPECT_EQ(Row(*shown, 0), (std::vector<uint32_t>(4, 0xFF000001u)));
    handOver.Publish();
    for (int y = 0; y < 2; ++y)
        EXPECT_EQ(Row(*shown, y), (std::vector<uint32_t> {0xFF000001u, 0xFF0000AAu, 0xFF000001u, 0xFF000001u}));

    // The same picture again: the same copy, with what the last run drew.
    EXPECT_EQ(handOver.Begin(shown), work);
    handOver.Touch(-5, 100); // cut to the picture
    handOver.Publish();
    EXPECT_EQ(Row(*shown, 1), Row(*work, 1));

    // A new picture (a resize) is copied, not drawn over with the old copy.
    const auto resized = DIBits::Create(3, 2, 0xFF000002u, true);
    const auto next = handOver.Begin(resized);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->Width(), 3);
    EXPECT_EQ(Row(*next, 0), (std::vector<uint32_t>(3, 0xFF000002u)));
    handOver.TouchAll();
    handOver.Publish();
    EXPECT_EQ(Row(*resized, 0), (std::vector<uint32_t>(3, 0xFF000002u)));

    // Nothing can be drawn into an empty picture: it is its own copy.
    const auto empty = DIBits::Create(-1, -1, 0, false);
    EXPECT_EQ(handOver.Begin(empty), empty);
}

} // namespace
