// Test labels: threaded
#include "kvbase/util/threads/CommandPipe.h"

#include "kvbase/util/threads/WaitCondition.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using Atomic::Command;
using Atomic::CommandPipe;

// What the commands of one test did, in order.
struct Journal {
    // Entries have the form tag:event, so one string comparison checks both what happened and in
    // which order.
    std::vector<std::string> events;
    int deleted = 0;
    std::string Joined() const
    {
        std::string all;
        for (const std::string& e : events)
            all += (all.empty() ? "" : " ") + e;
        return all;
    }
};

// Answers its high and low steps from scripts (true = stay alive; a missing
// entry is false); "throw" entries are given as 2.
class ScriptedCommand : public Command {
public:
    // The journal is held by reference and written to by the destructor, so it must outlive the
    // command and the pipe that may delete it.
    ScriptedCommand(Journal& journal, std::string tag, std::deque<int> high, std::deque<int> low)
        : journal_(journal), tag_(std::move(tag)), high_(std::move(high)), low_(std::move(low))
    {
    }
    // Recording the deletion lets the tests see when and how often it happens, without touching
    // the freed command.
    ~ScriptedCommand() override
    {
        journal_.events.push_back(tag_ + ":deleted");
        ++journal_.deleted;
    }
    void OnPostedByLow() override { journal_.events.push_back(tag_ + ":postedByLow"); }
    void OnPostedByHigh() override { journal_.events.push_back(tag_ + ":postedByHigh"); }
    bool ExecuteHigh() override { return Step("high", high_); }
    bool ExecuteLow() override { return Step("low", low_); }

    // Owner() as seen during the latest step; null until a step has run.
    void* seenOwner = nullptr;

private:
    // Logs the step before consulting the script, so a step that throws still shows up in the
    // journal. Each call uses up one entry: with {1, 0} the first call returns true, and the
    // second returns false, as do all later ones.
    bool Step(const char* side, std::deque<int>& script)
    {
        journal_.events.push_back(tag_ + ":" + side);
        seenOwner = Owner();
        int answer = 0;
        if (!script.empty()) {
            answer = script.front();
            script.pop_front();
        }
        if (answer == 2)
            throw std::runtime_error("command failed");
        return answer == 1;
    }

    Journal& journal_;
    std::string tag_;
    std::deque<int> high_;
    std::deque<int> low_;
};

constexpr int kThrow = 2;

// A pipe whose high side is the test thread, cycling under the processing lock.
struct PipeFixture : ::testing::Test {
    // The pipes get a pointer to this lock. Being a fixture member, it outlives the pipes, which
    // are locals of the tests.
    Atomic::CriticalSection processing {"Test Processing CritSec"};
    int owner = 0;
    Journal journal;

    // Returns a raw pointer whose ownership passes to the pipe on posting; no test deletes a
    // command itself. With the low script left out, a low step would answer false.
    ScriptedCommand* Make(const std::string& tag, std::deque<int> high, std::deque<int> low = {})
    {
        return new ScriptedCommand(journal, tag, std::move(high), std::move(low));
    }
    // One high-side cycle: Suspend runs the waiting high steps on the calling thread and hands the
    // commands to the low side, where they are finished or deleted by ProcessLow.
    void Cycle(CommandPipe& pipe)
    {
        Atomic::ScopedLock guard(processing);
        pipe.Suspend();
    }
};

using CommandPipeTest = PipeFixture;

TEST_F(CommandPipeTest, CommandRunsHighThenLowAndIsDeletedOnTheLowSide)
{
    CommandPipe pipe("Test Pipe", &owner, CommandPipe::kDefaultCapacity, {}, &processing, nullptr, nullptr);
    // The high step answers true, so the command goes on to its low step; that one answers false,
    // so the same ProcessLow deletes it.
    ScriptedCommand* command = Make("a", {1}, {0});
    pipe.PostToHigh(command);
    pipe.ProcessLow(); // no hold limit: held until the first Resume, so nothing runs here
    EXPECT_EQ(journal.Joined(), "a:postedByLow");

    Cycle(pipe);
    EXPECT_EQ(command->seenOwner, &owner);
    pipe.ProcessLow();
    EXPECT_EQ(journal.Joined(), "a:postedByLow a:high a:low a:deleted");
}

TEST_F(CommandPipeTest, LiveCommandsCirculateUntilOneSideLetsThemDie)
{
    struct Case {
        std::deque<int> high;
        std::deque<int> low;
        int highRuns;
        int lowRuns;
    };
    // The second row runs high, low, high, low, high. The third high step answers false, so the
    // command returns to the low side just to be deleted, which leaves two low runs.
    const Case cases[] = {
        {{1, 1, 1}, {1, 1, 0}, 3, 3}, // dies on the low side
        {{1, 1, 0}, {1, 1, 1}, 3, 2}, // dies on the high side: its low step is skipped
        {{0}, {1}, 1, 0},
    };
    for (const Case& c : cases) {
        // The deleted count must return to 0 here, or the loop below would stop before its first
        // cycle.
        journal = {};
        CommandPipe pipe("Test Pipe", &owner, 1024, {}, &processing, nullptr, nullptr);
        pipe.PostToHigh(Make("c", c.high, c.low));
        // The bound of ten cycles ends the test even if a command never dies; the deleted count
        // then shows the failure.
        for (int cycle = 0; cycle < 10 && journal.deleted == 0; ++cycle) {
            Cycle(pipe);
            pipe.ProcessLow();
        }
        int highRuns = 0, lowRuns = 0;
        for (const std::string& e : journal.events) {
            highRuns += e == "c:high";
            lowRuns += e == "c:low";
        }
        EXPECT_EQ(highRuns, c.highRuns);
        EXPECT_EQ(lowRuns, c.lowRuns);
        EXPECT_EQ(journal.deleted, 1);
    }
}

TEST_F(CommandPipeTest, CommandPostedByTheHighSideStartsAtTheReturnStep)
{
    CommandPipe pipe("Test Pipe", &owner, 1024, {}, &processing, nullptr, nullptr);
    // The low step comes first for a command posted by the high side. It answers true, the high
    // step then answers false, and the deletion still waits for the next ProcessLow.
    ScriptedCommand* command = Make("h", {0}, {1});
    {
        // PostToLow is the high side's call, so it is made under the processing lock, as Suspend
        // is in Cycle.
        Atomic::ScopedLock guard(processing);
        pipe.PostToLow(command);
    }
    pipe.ProcessLow();
    EXPECT_EQ(command->seenOwner, &owner);
    Cycle(pipe);
    pipe.ProcessLow();
    EXPECT_EQ(journal.Joined(), "h:postedByHigh h:low h:high h:deleted");
}

TEST_F(CommandPipeTest, CommandsRunInPostOrder)
{
    CommandPipe pipe("Test Pipe", &owner, 4, {}, &processing, nullptr, nullptr);
    for (const char* tag : {"1", "2", "3", "4", "5", "6"}) // more than the queues hold at first
        pipe.PostToHigh(Make(tag, {0}));
    // Drops the six postedByLow entries, leaving just the steps and deletions to compare.
    journal.events.clear();
    Cycle(pipe);
    pipe.ProcessLow();
    EXPECT_EQ(journal.Joined(), "1:high 2:high 3:high 4:high 5:high 6:high "
                                "1:deleted 2:deleted 3:deleted 4:deleted 5:deleted 6:deleted");
}

// A throwing step must not lose or leak the command, nor stop the others.
TEST_F(CommandPipeTest, ThrowingCommandIsTakenAsDeadAndDeleted)
{
    // The ids are preset to values that differ from each other, so the checks at the end can tell
    // that each mark got its own old value back, even though steps threw.
    CommandPipe::ThreadMark lowMark, highMark;
    lowMark.threadId = 11;
    highMark.threadId = 22;
    CommandPipe pipe("Test Pipe", &owner, 1024, {}, &processing, &lowMark, &highMark);
    // x fails in its high step, so its low step is skipped although the script would have kept it
    // alive. y passes the high step and fails in the low one. z takes the normal path between and
    // after them.
    pipe.PostToHigh(Make("x", {kThrow}, {1}));
    pipe.PostToHigh(Make("y", {1}, {kThrow}));
    pipe.PostToHigh(Make("z", {1}, {0}));
    journal.events.clear();
    EXPECT_NO_THROW(Cycle(pipe));
    EXPECT_NO_THROW(pipe.ProcessLow());
    EXPECT_EQ(journal.Joined(), "x:high y:high z:high x:deleted y:low y:deleted z:low z:deleted");
    EXPECT_EQ(highMark.threadId, 22u);
    EXPECT_FALSE(highMark.active);
    EXPECT_EQ(lowMark.threadId, 11u);
    EXPECT_FALSE(lowMark.active);
}

TEST_F(CommandPipeTest, ThreadMarksShowTheActingThreadOnlyWhileCommandsRun)
{
    // Copies what the marks hold during each step. The checks sit inside ExecuteLow because the
    // command is deleted as soon as that returns false, so the test could not read the fields
    // afterwards.
    struct MarkReader : Command {
        CommandPipe::ThreadMark* high;
        CommandPipe::ThreadMark* low;
        uint32_t highSeen = 0, lowSeen = 0;
        bool highActive = false, lowActive = false;
        bool* done;
        bool ExecuteHigh() override
        {
            highSeen = high->threadId;
            highActive = high->active;
            return true;
        }
        bool ExecuteLow() override
        {
            lowSeen = low->threadId;
            lowActive = low->active;
            *done = true;
            EXPECT_EQ(highSeen, static_cast<uint32_t>(gettid()));
            EXPECT_TRUE(highActive);
            EXPECT_EQ(lowSeen, static_cast<uint32_t>(gettid()));
            EXPECT_TRUE(lowActive);
            return false;
        }
    };
    CommandPipe::ThreadMark lowMark, highMark;
    CommandPipe pipe("Test Pipe", &owner, 1024, {}, &processing, &lowMark, &highMark);
    // Lives outside the command, so it can still be read after the deletion. Without it, a low
    // step that never ran would leave the checks inside it unnoticed.
    bool done = false;
    auto* reader = new MarkReader;
    reader->high = &highMark;
    reader->low = &lowMark;
    reader->done = &done;
    pipe.PostToHigh(reader);
    Cycle(pipe);
    pipe.ProcessLow();
    EXPECT_TRUE(done);
    EXPECT_FALSE(highMark.active);
    EXPECT_FALSE(lowMark.active);
}

// The audio thread names itself once per cycle for both pipes: the high steps see
// the id it gave, and the mark holds its old value again afterwards.
TEST_F(CommandPipeTest, SuspendWithAGivenIdMarksTheHighStepsWithIt)
{
    // Unlike the reader above, this one is read from outside. That works because a command that
    // dies in its high step stays allocated until the next ProcessLow.
    struct HighReader : Command {
        CommandPipe::ThreadMark* high = nullptr;
        uint32_t seen = 0;
        bool active = false;
        bool ExecuteHigh() override
        {
            seen = high->threadId;
            active = high->active;
            return false;
        }
    };
    CommandPipe::ThreadMark lowMark, highMark;
    // A value other than 4242, so that restoring the mark can be told from leaving it as it was
    // during the cycle.
    highMark.threadId = 7;
    CommandPipe pipe("Test Pipe", &owner, 1024, {}, &processing, &lowMark, &highMark);
    auto* reader = new HighReader;
    reader->high = &highMark;
    pipe.PostToHigh(reader);
    {
        Atomic::ScopedLock guard(processing);
        // The id is passed in rather than looked up, so the high step must see exactly this
        // number.
        pipe.Suspend(4242);
    }
    EXPECT_EQ(reader->seen, 4242u);
    EXPECT_TRUE(reader->active);
    EXPECT_EQ(highMark.threadId, 7u);
    EXPECT_FALSE(highMark.active);
    pipe.ProcessLow(); // deletes the reader
}

// Shows the order within one ProcessLow: commands that came back are dealt with first, then
// waiting high steps are run. So a is deleted before b runs, and b, dead after its high step, has
// to wait for the following ProcessLow.
TEST_F(CommandPipeTest, WithoutHoldLimitTheLowSideRunsHighStepsOnlyAfterResume)
{
    CommandPipe pipe("Test Pipe", &owner, 1024, {}, &processing, nullptr, nullptr);
    pipe.PostToHigh(Make("a", {0}));
    pipe.ProcessLow();
    EXPECT_EQ(journal.deleted, 0);

    pipe.Resume(); // the high side stops and drains what waits
    pipe.PostToHigh(Make("b", {0}));
    pipe.ProcessLow(); // deletes a, runs b itself
    pipe.ProcessLow(); // deletes b
    EXPECT_EQ(journal.Joined(), "a:postedByLow a:high b:postedByLow a:deleted b:high b:deleted");
}

TEST_F(CommandPipeTest, HoldLimitLetsTheLowSideRunHighStepsOnceTheHighSideIsQuiet)
{
    // In milliseconds. It must be long enough for the post and ProcessLow that follow the cycle to
    // fall within it, and short enough to sleep through.
    constexpr uint32_t kLimit = 150;
    CommandPipe pipe("Test Pipe", &owner, 1024, kLimit, &processing, nullptr, nullptr);

    // Not held at first: the low side runs the high step under a try-lock.
    pipe.PostToHigh(Make("a", {0}));
    // Runs the high step of a but does not delete it; that happens in the next ProcessLow, which
    // is why a:deleted comes after b:postedByLow.
    pipe.ProcessLow();
    EXPECT_EQ(journal.Joined(), "a:postedByLow a:high");

    // Within the limit of the last cycle, the command waits for the high side.
    Cycle(pipe);
    pipe.PostToHigh(Make("b", {0}));
    pipe.ProcessLow();
    EXPECT_EQ(journal.Joined(), "a:postedByLow a:high b:postedByLow a:deleted");

    // Past the limit it runs here, unless the lock is busy.
    std::this_thread::sleep_for(std::chrono::milliseconds(kLimit + 30));
    // The lock has to be held by another thread: it is recursive, so a try from the thread that
    // already holds it would succeed.
    std::atomic<bool> locked {false}, release {false};
    std::thread holder([&] {
        Atomic::ScopedLock guard(processing);
        locked = true;
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    // ProcessLow must not start before the holder has the lock, or it would take the lock itself
    // and run b.
    while (!locked)
        std::this_thread::yield();
    // Returns without waiting for the busy lock. If it blocked, the test would hang, since the
    // holder lets go only after this call.
    pipe.ProcessLow();
    EXPECT_EQ(journal.Joined(), "a:postedByLow a:high b:postedByLow a:deleted");
    release = true;
    holder.join();

    // The first call runs the high step of b, the second deletes it.
    pipe.ProcessLow();
    pipe.ProcessLow();
    EXPECT_EQ(journal.Joined(), "a:postedByLow a:high b:postedByLow a:deleted b:high b:deleted");
}

TEST(CommandPipeHoldTest, HoldExpiryCountsByUnsignedDifference)
{
    struct Case {
        uint32_t now;
        uint32_t stamp;
        uint32_t limit;
        bool expired;
    };
    // The time passed is now - stamp in 32-bit arithmetic, which stays right across a wrap of the
    // tick. 0xF0 - 0xFFFFFF00 is 0x1F0, or 496, still under 500; 0x1F4 - 0xFFFFFF00 is 0x2F4, or
    // 756. A limit of 0 has expired at once, as a difference of 0 already reaches it.
    const Case cases[] = {
        {1000, 600, 500, false},
        {1100, 600, 500, true}, // exactly at the limit
        {5000, 600, 500, true},
        {0xFFFFFF00u, 0xFFFFFE00u, 500, false}, // stamp + limit would wrap: not yet
        {0x000000F0u, 0xFFFFFF00u, 500, false}, // the tick wrapped: 496 ms since
        {0x000001F4u, 0xFFFFFF00u, 500, true},  // 756 ms since, across the wrap
        {600, 600, 0, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CommandPipe::HoldExpired(c.now, c.stamp, c.limit), c.expired) << c.now << " " << c.stamp;
}

TEST_F(CommandPipeTest, DestroyingThePipeDeletesQueuedCommandsUnrun)
{
    {
        CommandPipe pipe("Test Pipe", &owner, 1024, {}, &processing, nullptr, nullptr);
        pipe.PostToHigh(Make("up", {1}));
        pipe.PostToHigh(Make("back", {1}));
        Cycle(pipe); // both now wait on the low-priority queue
        // Posted after the cycle, so it still waits for its high step. The pipe is thus destroyed
        // with commands on both queues, and those on the low-priority queue are deleted first.
        pipe.PostToHigh(Make("waiting", {1}));
        journal.events.clear();
    }
    EXPECT_EQ(journal.Joined(), "up:deleted back:deleted waiting:deleted");
}

TEST_F(CommandPipeTest, PostsSignalTheOtherSidesWakeSignal)
{
    CommandPipe pipe("Test Pipe", &owner, 1024, {}, &processing, nullptr, nullptr);
    Util::WaitCondition highWake("High Wake"), lowWake("Low Wake");
    // Both halves of the pipe have their own SetWakeSignal, so the cast says which side's signal
    // is being set.
    static_cast<Atomic::CommandPipeHigh&>(pipe).SetWakeSignal(&highWake);
    static_cast<Atomic::CommandPipeLow&>(pipe).SetWakeSignal(&lowWake);

    // The finite timeout lets a missing signal end as a failed check instead of a hang. Each call
    // has a lock of its own, as the lock is needed just for the wait.
    auto waitFor = [](Util::WaitCondition& wake, std::atomic<bool>& waiting) {
        Atomic::CriticalSection lock("Waiter");
        Atomic::ScopedLock guard(lock);
        waiting = true;
        return wake.Wait(&lock, 10000u);
    };
    std::atomic<bool> highWaiting {false};
    bool highWoken = false;
    std::thread highSide([&] { highWoken = waitFor(highWake, highWaiting); });
    while (!highWaiting)
        std::this_thread::yield();
    // The flag is set shortly before Wait is entered, so this pause gives the thread time to get
    // there before the post signals it.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    pipe.PostToHigh(Make("a", {0}));
    highSide.join();
    EXPECT_TRUE(highWoken);

    std::atomic<bool> lowWaiting {false};
    bool lowWoken = false;
    std::thread lowSide([&] { lowWoken = waitFor(lowWake, lowWaiting); });
    while (!lowWaiting)
        std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The command dies in this cycle, yet the low side must be woken all the same, since that is
    // where it gets deleted.
    Cycle(pipe);
    lowSide.join();
    EXPECT_TRUE(lowWoken);
    pipe.ProcessLow();
}

// A freed command is recognisable in memory.
TEST(CommandTest, DestructorOverwritesTheGuardWord)
{
    // The command is built in a local buffer so that its bytes can still be examined after the
    // destructor; memory returned to the heap could not be read.
    alignas(Command) unsigned char storage[sizeof(Command)];
    Command* command = new (storage) Command;
    EXPECT_EQ(command->Guard(), Command::kLiveGuard);
    EXPECT_TRUE(command->IsAlive());
    EXPECT_EQ(command->Owner(), nullptr);
    // Searches for the guard word by value, so the test does not depend on the layout of Command.
    // An offset equal to the buffer size means not found. memcpy is used because the offsets tried
    // are mostly unaligned.
    size_t at = sizeof storage;
    for (size_t i = 0; i + 4 <= sizeof storage; ++i) {
        uint32_t word;
        std::memcpy(&word, storage + i, 4);
        if (word == Command::kLiveGuard)
            at = i;
    }
    ASSERT_LT(at, sizeof storage);
    // An object made by placement new is ended by calling its destructor; delete would try to free
    // the buffer.
    command->~Command();
    uint32_t word;
    std::memcpy(&word, storage + at, 4);
    EXPECT_EQ(word, Command::kFreedGuard);
}

// The high side cycling on its own thread while the low side posts, keeps
// commands circulating and deletes them: every command is deleted once.
TEST(CommandPipeStressTest, BothSidesAtOnce)
{
    // The two counters are plain ints: the pipe hands a command from one side to the other, so its
    // steps do not overlap. With highLeft 2 and lowLeft 3 it runs high, low, high, and is then
    // deleted.
    struct Counting : Command {
        std::atomic<int>* deleted;
        int highLeft;
        int lowLeft;
        ~Counting() override { ++*deleted; }
        bool ExecuteHigh() override { return --highLeft > 0; }
        bool ExecuteLow() override { return --lowLeft > 0; }
    };
    constexpr int kCommands = 3000;
    Atomic::CriticalSection processing("Stress Processing CritSec");
    std::atomic<int> deleted {0};
    std::atomic<bool> stop {false};
    {
        // The small capacity of 16 makes the queues grow under load, and the 5 ms hold limit is
        // shorter than the 6 ms sleep below, so the low side gets to run high steps too.
        CommandPipe pipe("Stress Pipe", nullptr, 16, 5u, &processing, nullptr, nullptr);
        std::thread high([&] {
            while (!stop) {
                {
                    Atomic::ScopedLock guard(processing);
                    pipe.Suspend();
                }
                if (std::rand() % 64 == 0) {
                    pipe.Resume();
                    std::this_thread::sleep_for(std::chrono::milliseconds(6)); // let the hold lapse
                }
            }
        });
        for (int i = 0; i < kCommands; ++i) {
            auto* command = new Counting;
            command->deleted = &deleted;
            // The remainders give 1 to 4 high steps and 1 to 3 low steps in changing combinations,
            // so some commands die on the high side and others on the low side.
            command->highLeft = 1 + i % 4;
            command->lowLeft = 1 + i % 3;
            pipe.PostToHigh(command);
            // Processing after one post in eight lets commands pile up between passes.
            if (i % 8 == 0)
                pipe.ProcessLow();
        }
        // The high thread has to keep cycling until the last deletion, so stop is set after this
        // loop. It is joined before the scope ends, because it uses the pipe.
        while (deleted < kCommands)
            pipe.ProcessLow();
        stop = true;
        high.join();
    }
    // Read after the pipe is gone, so a second deletion of some command, even by the pipe's
    // destructor, would push the count past 3000.
    EXPECT_EQ(deleted, kCommands);
}

} // namespace
