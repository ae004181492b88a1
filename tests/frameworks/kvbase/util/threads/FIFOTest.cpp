// Test labels: threaded
#include "kvbase/util/threads/FIFO.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

struct MidiEvent {
    uint32_t message;
    uint32_t sampleOffset;
};
// Two 32-bit fields without padding.
static_assert(sizeof(MidiEvent) == 8);

// A ring of 16 holds 15; the 16th push doubles it, wherever the oldest
// element sits in the ring, and order is kept.
TEST(FIFOTest, FullRingDoublesAndKeepsPushOrder)
{
    // Each push and pop pair moves the start of the ring one slot on and leaves it empty, so the
    // doubling is tried with the elements both in one run and wrapped round the end.
    for (int startOffset : {0, 5, 15}) {
        Util::FIFO<int> fifo("Test", 16, true);
        int ignored = 0;
        for (int i = 0; i < startOffset; ++i) {
            ASSERT_TRUE(fifo.Push(-1));
            ASSERT_TRUE(fifo.Pop(ignored));
        }
        for (int i = 0; i < 15; ++i)
            ASSERT_TRUE(fifo.Push(i));
        EXPECT_EQ(fifo.Capacity(), 16u) << startOffset;
        ASSERT_TRUE(fifo.Push(15));
        EXPECT_EQ(fifo.Capacity(), 32u) << startOffset;
        // A ring of 32 holds 31, so the push of 31 doubles it to 64, which has room for all 40.
        for (int i = 16; i < 40; ++i) // grows again at 32
            ASSERT_TRUE(fifo.Push(i));
        EXPECT_EQ(fifo.Capacity(), 64u);

        for (int i = 0; i < 40; ++i) {
            int out = -1;
            ASSERT_TRUE(fifo.Pop(out));
            EXPECT_EQ(out, i) << "start offset " << startOffset;
        }
        EXPECT_FALSE(fifo.Pop(ignored));
    }
}

TEST(FIFOTest, RingThatMayNotGrowRefusesWhenFull)
{
    // With one slot kept free, a capacity of 4 takes three elements. The refused push must leave
    // them as they were, and one pop makes room for exactly one more.
    Util::FIFO<int> fifo("Test", 4, false);
    EXPECT_TRUE(fifo.Push(1));
    EXPECT_TRUE(fifo.Push(2));
    EXPECT_TRUE(fifo.Push(3));
    EXPECT_FALSE(fifo.Push(4));
    EXPECT_EQ(fifo.Capacity(), 4u);
    int out = 0;
    ASSERT_TRUE(fifo.Pop(out));
    EXPECT_EQ(out, 1);
    EXPECT_TRUE(fifo.Push(4));
    for (int expected : {2, 3, 4}) {
        ASSERT_TRUE(fifo.Pop(out));
        EXPECT_EQ(out, expected);
    }
}

TEST(FIFOTest, PopOnEmptyLeavesTheOutElementUntouched)
{
    Util::FIFO<MidiEvent> fifo("MIDI event FIFO", 1024, true);
    // Filled with recognisable values, so that any write by a failing Pop would show, first on a
    // queue never used and then on one emptied again.
    MidiEvent out {0x90407F, 17};
    EXPECT_FALSE(fifo.Pop(out));
    EXPECT_EQ(out.message, 0x90407Fu);
    EXPECT_EQ(out.sampleOffset, 17u);

    ASSERT_TRUE(fifo.Push({0x803C00, 5}));
    ASSERT_TRUE(fifo.Pop(out));
    EXPECT_EQ(out.message, 0x803C00u);
    EXPECT_EQ(out.sampleOffset, 5u);
    EXPECT_FALSE(fifo.Pop(out));
    EXPECT_EQ(out.message, 0x803C00u);
}

TEST(FIFOTest, TinyCapacitiesStillWork)
{
    // By the rule of one free slot, 0 and 1 leave no room for an element and 2 has room for one,
    // so growth has to work from these sizes too.
    for (uint32_t capacity : {0u, 1u, 2u}) {
        Util::FIFO<int> fifo("Test", capacity, true);
        for (int i = 0; i < 5; ++i)
            ASSERT_TRUE(fifo.Push(i));
        for (int i = 0; i < 5; ++i) {
            int out = -1;
            ASSERT_TRUE(fifo.Pop(out));
            EXPECT_EQ(out, i) << capacity;
        }
    }
}

// One producer and one consumer at full speed, from a ring that must grow
// many times while the consumer is popping.
TEST(FIFOTest, ProducerAndConsumerSeeEveryElementInOrderAcrossGrowth)
{
    constexpr uint32_t kCount = 200000;
    Util::FIFO<uint32_t> fifo("Test", 2, true);
    std::thread producer([&] {
        for (uint32_t i = 0; i < kCount; ++i)
            fifo.Push(i);
    });
    uint32_t expected = 0;
    while (expected < kCount) {
        uint32_t out = 0;
        // A failed Pop does not mean the end: the ring may be empty for the moment or growing, so
        // the loop tries again until all have come.
        if (fifo.Pop(out)) {
            ASSERT_EQ(out, expected);
            ++expected;
        }
    }
    producer.join();
    EXPECT_GT(fifo.Capacity(), 2u);
}

TEST(FIFOTest, ManyPushersAndPoppersLoseAndDuplicateNothing)
{
    constexpr int kPushers = 4;
    constexpr int kPoppers = 3;
    constexpr uint32_t kEach = 20000;
    Util::FIFO<uint32_t> fifo("Test", 8, true);
    std::atomic<uint32_t> popped {0};
    // Each popper appends to its own vector, so these need no lock; the atomic count is what the
    // poppers share.
    std::vector<std::vector<uint32_t>> seen(kPoppers);
    std::vector<std::thread> threads;
    for (int p = 0; p < kPushers; ++p) {
        threads.emplace_back([&, p] {
            for (uint32_t i = 0; i < kEach; ++i)
                fifo.Push(static_cast<uint32_t>(p) * kEach + i);
        });
    }
    for (int c = 0; c < kPoppers; ++c) {
        threads.emplace_back([&, c] {
            // An empty queue cannot end the loop, since the pushers may just be behind; the total
            // popped does.
            while (popped < kPushers * kEach) {
                uint32_t out = 0;
                if (fifo.Pop(out)) {
                    seen[c].push_back(out);
                    ++popped;
                }
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    std::set<uint32_t> all;
    for (const auto& part : seen)
        all.insert(part.begin(), part.end());
    // The poppers stop on a count, which a duplicate could fill in for a lost element. The set
    // would then hold fewer than 80000 values.
    EXPECT_EQ(all.size(), static_cast<size_t>(kPushers * kEach));
}

// An element whose copy during growth can be held up, to catch a popper
// waiting for a growing pusher.
struct Stalling {
    // Static, because the test has to reach the flags while the copying goes on inside the queue.
    // They are read and written under this mutex.
    static std::mutex mutex;
    static std::condition_variable changed;
    static bool armed;
    static bool stalled;
    static bool released;

    int value = 0;

    Stalling() = default;
    Stalling(int v) : value(v) {}
    Stalling(const Stalling&) = default;
    // The first assignment after arming clears armed, so later ones pass freely, then reports
    // itself and waits. The wait gives up the mutex, which lets the test set released.
    Stalling& operator=(const Stalling& other)
    {
        std::unique_lock<std::mutex> guard(mutex);
        if (armed) {
            armed = false;
            stalled = true;
            changed.notify_all();
            changed.wait(guard, [] { return released; });
        }
        value = other.value;
        return *this;
    }
};
std::mutex Stalling::mutex;
std::condition_variable Stalling::changed;
bool Stalling::armed = false;
bool Stalling::stalled = false;
bool Stalling::released = false;

TEST(FIFOTest, PopNeverWaitsForAGrowingPusher)
{
    Util::FIFO<Stalling> fifo("Test", 4, true);
    // Three elements fill the ring of 4, so the next push has to grow it.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(fifo.Push(Stalling(i)));
    {
        std::lock_guard<std::mutex> guard(Stalling::mutex);
        Stalling::stalled = Stalling::released = false;
        Stalling::armed = true; // the next copy is the growth's first
    }
    std::thread pusher([&] { fifo.Push(Stalling(3)); });
    {
        std::unique_lock<std::mutex> guard(Stalling::mutex);
        // The flag is tested under the mutex, so a notification sent before this wait began is not
        // missed.
        Stalling::changed.wait(guard, [] { return Stalling::stalled; });
    }

    // The pusher is inside the growth, holding the read side.
    Stalling out(-1);
    // Fails although three elements are queued. The pusher is released further down, so a Pop that
    // waited would hang the test.
    EXPECT_FALSE(fifo.Pop(out));
    EXPECT_EQ(out.value, -1);

    {
        std::lock_guard<std::mutex> guard(Stalling::mutex);
        Stalling::released = true;
        Stalling::changed.notify_all();
    }
    pusher.join();
    // The failed Pop took nothing: all four elements come out in order, the delayed one last.
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(fifo.Pop(out));
        EXPECT_EQ(out.value, i);
    }
}

} // namespace
