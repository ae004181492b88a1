/*
 * Drives the playhead table through its cycle of push, update and read: Push queues a timed
 * position for one cell, Update moves the entries whose time has passed into the cell's latest
 * value, and GetLatest and CountActiveVoices show only what Update has moved. The tests pass
 * made-up tick counts to Update, apart from the last, which uses the platform clock. They pin the
 * queue's order and limit, the 32-bit tick wrap and what ClearSlot drops.
 */
#include "vesk/synth/voices/PlayheadTable.h"

#include "platform/os/Clock.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

PlayheadTable::PushRecord At(uint32_t tick, uint32_t delay, int64_t position)
{
    return {tick, delay, position, true};
}

TEST(PlayheadTableTest, AFullRingKeepsTheFirst255Entries)
{
    PlayheadTable table;
    // No Update runs between the pushes, so entries 0 to 254 fill the ring and 255 to 299 are
    // dropped: the newest are lost, not the oldest.
    for (int64_t i = 0; i < 300; ++i)
        table.Push(3, 2, At(static_cast<uint32_t>(i), 1, i));

    table.Update(2); // only the first entry is due
    EXPECT_EQ(table.GetLatest(3, 2).position, 0);
    table.Update(100000);
    EXPECT_EQ(table.GetLatest(3, 2).position, 254);

    // Drained, the ring takes entries again.
    table.Push(3, 2, At(100000, 0, 7));
    table.Update(100001);
    EXPECT_EQ(table.GetLatest(3, 2).position, 7);
}

TEST(PlayheadTableTest, AnEntryIsShownOnTheFirstUpdateAfterItsDueTime)
{
    // Start ticks on both sides of the 32-bit wrap: the due time, the tick
    // before it and the tick after it may each wrap on their own.
    for (uint32_t tick : {1000u, 0xFFFFFFF0u, 0xFFFFFFCEu, 0xFFFFFFCDu, 0x7FFFFFF0u}) {
        // 0xFFFFFFCE + 50 wraps to 0, so the due time itself is the first wrapped tick; 0xFFFFFFCD
        // + 50 is 0xFFFFFFFF, so only the tick after it wraps.
        SCOPED_TRACE(tick);
        PlayheadTable table;
        table.Push(0, 0, At(tick, 50, 42));
        for (uint32_t now : {tick, tick + 25, tick + 50}) {
            table.Update(now);
            EXPECT_FALSE(table.GetLatest(0, 0).valid) << now;
        }
        table.Update(tick + 51);
        EXPECT_TRUE(table.GetLatest(0, 0).valid);
        EXPECT_EQ(table.GetLatest(0, 0).position, 42);
    }
}

TEST(PlayheadTableTest, UpdateStopsAtTheFirstEntryNotYetDue)
{
    PlayheadTable table;
    table.Push(1, 1, At(0xFFFFFFFEu, 0, 1));
    table.Push(1, 1, At(0xFFFFFFFFu, 10, 2)); // due at 9, after the wrap
    table.Push(1, 1, At(0xFFFFFFFFu, 0, 3));  // due earlier but queued later
    // The third entry's due time has passed too, but it waits behind the second, due at 9.
    table.Update(0);
    EXPECT_EQ(table.GetLatest(1, 1).position, 1);
    table.Update(10);
    EXPECT_EQ(table.GetLatest(1, 1).position, 3);
}

TEST(PlayheadTableTest, AnEntryWithoutPositionInvalidatesItsCell)
{
    PlayheadTable table;
    table.Push(5, 0, At(0, 0, 10));
    table.Push(5, 1, At(0, 0, 20));
    table.Push(6, 3, At(0, 0, 30));
    table.Update(1);
    EXPECT_EQ(table.CountActiveVoices(), 2u);

    // The position 99 must not show: an invalid entry reads back as position 0.
    table.Push(5, 0, {1, 0, 99, false});
    table.Update(2);
    EXPECT_FALSE(table.GetLatest(5, 0).valid);
    EXPECT_EQ(table.GetLatest(5, 0).position, 0);
    EXPECT_EQ(table.CountActiveVoices(), 2u); // pool 1 still plays

    table.Push(5, 1, {2, 0, 0, false});
    table.Update(3);
    EXPECT_EQ(table.CountActiveVoices(), 1u);
}

TEST(PlayheadTableTest, ClearSlotDropsPendingAndLatest)
{
    PlayheadTable table;
    table.Push(31, 3, At(0, 0, 5));
    table.Update(1);
    // Due at 1, this entry would show at Update(100) if ClearSlot left it queued.
    table.Push(31, 3, At(1, 0, 6));
    table.ClearSlot(31, 3);
    EXPECT_FALSE(table.GetLatest(31, 3).valid);
    table.Update(100);
    EXPECT_FALSE(table.GetLatest(31, 3).valid);
    EXPECT_EQ(table.CountActiveVoices(), 0u);

    // Snapshots clear a silent cell again and again; the voice that starts there still shows.
    table.ClearSlot(31, 3);
    table.ClearSlot(31, 3);
    table.Push(31, 3, At(200, 0, 7));
    table.Update(201);
    EXPECT_EQ(table.GetLatest(31, 3).position, 7);
    table.ClearSlot(31, 3);
    table.Push(31, 3, At(300, 0, 8));
    table.ClearSlot(31, 3);
    table.Update(301);
    EXPECT_FALSE(table.GetLatest(31, 3).valid) << "an entry pushed before the clear";
}

TEST(PlayheadTableTest, CellsOutsideTheGridAreIgnored)
{
    PlayheadTable table;
    table.Push(0, 0, At(0, 0, 1));
    table.Update(1);
    table.Push(32, 0, At(1, 0, 2));
    table.Push(0, 4, At(1, 0, 3));
    table.ClearSlot(32, 0);
    table.ClearSlot(0, 4);
    table.Update(100);
    EXPECT_EQ(table.GetLatest(0, 0).position, 1);
    EXPECT_EQ(table.CountActiveVoices(), 1u);
}

TEST(PlayheadTableTest, UpdateReadsThePlatformClock)
{
    PlayheadTable table;
    // Update may read the same millisecond as this, so the first entry is dated one tick back to
    // be already past due.
    const uint32_t now = Platform::Os::TickCountMs();
    table.Push(2, 0, At(now - 1, 0, 11));
    table.Push(2, 1, At(now, 3600 * 1000, 12)); // an hour ahead
    table.Update();
    EXPECT_TRUE(table.GetLatest(2, 0).valid);
    EXPECT_FALSE(table.GetLatest(2, 1).valid);
}

} // namespace
