// Test labels: threaded
#include "dsp/element/ElementImpl.h"

#include "dsp/element/ElementTestSupport.h"
#include "dsp/element/FunctionObjectCommand.h"
#include "support/Eventually.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

// Allocations made on a thread while it counts them (the drain must make none). ThreadSanitizer
// brings its own allocator, which cannot be replaced: there the count stays 0.
static thread_local bool countAllocations = false;
static thread_local int allocationsOnThisThread = 0;

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VESK_TEST_UNDER_TSAN 1
#endif
#endif
#if !defined(VESK_TEST_UNDER_TSAN) && !defined(__SANITIZE_THREAD__)
#include "support/ReplacedAllocator.h"

void* ReplacedAllocator::Allocate(std::size_t size, std::size_t alignment)
{
    if (countAllocations)
        ++allocationsOnThisThread;
    return SystemBlock(size, alignment);
}

void ReplacedAllocator::Free(void* block) noexcept
{
    std::free(block);
}
#endif

namespace {

using DSPTest::Journal;
using DSPTest::LoggedCommand;
using DSPTest::TestElement;

using Steps = std::vector<std::pair<int, char>>;

// One element on a host with a hand-moved clock; ProcessOnce is one (empty) process
// call, which also makes audio count as running for the next 2500 ms.
struct Mailbox : ::testing::Test {
    DSPTest::ManualClock clock;
    DSPTest::CountingHost host {clock.Function()};
    TestElement element {&host, "Vesk Element"};
    Journal journal;

    void ProcessOnce()
    {
        DSP::ReferenceElementHost::ProcessCall call(host);
        element.ProcessMainBus(0, nullptr);
    }
    void StartAudio() { ProcessOnce(); }
    void StopAudio() { clock.now += 2500; }
};

TEST_F(Mailbox, QueuedWhileAudioRunsUntilTheNextProcessCall)
{
    StartAudio();
    element.PostCommand(std::make_unique<LoggedCommand>(journal, 1));
    EXPECT_EQ(host.posted.load(), 1);
    EXPECT_TRUE(journal.steps.empty());
    element.ServiceUICommands(); // audio still runs: the UI service leaves it queued
    EXPECT_TRUE(journal.steps.empty());

    ProcessOnce();
    EXPECT_EQ(journal.steps, (Steps {{1, 'P'}}));
    element.ServiceUICommands(); // dead after its processing step: deleted without a UI step
    EXPECT_EQ(journal.steps, (Steps {{1, 'P'}, {1, 'D'}}));
    EXPECT_EQ(host.released.load(), 1);
}

TEST_F(Mailbox, QueuedCommandRunsAtTheUIServiceOnceAudioStops)
{
    StartAudio();
    element.PostCommand(std::make_unique<LoggedCommand>(journal, 1, 1, 1));
    clock.now += 2499;
    element.ServiceUICommands();
    EXPECT_TRUE(journal.steps.empty());
    clock.now += 1;
    element.ServiceUICommands();
    EXPECT_EQ(journal.steps, (Steps {{1, 'P'}, {1, 'D'}}));
}

TEST_F(Mailbox, DirectWhileStoppedAfterOlderCommandsOfElementAndChildren)
{
    TestElement child(&host, "EffectCanopy");
    element.AddChild(&child);
    StartAudio();
    child.PostCommand(std::make_unique<LoggedCommand>(journal, 1));
    element.PostCommand(std::make_unique<LoggedCommand>(journal, 2));
    StopAudio();
    // The circulating kind: alive after both steps once, so it goes back to the FIFO.
    element.PostCommand(std::make_unique<LoggedCommand>(journal, 3, 2, 2));
    EXPECT_EQ(journal.Order('P'), (std::vector<int> {1, 2, 3}));
    EXPECT_EQ(journal.Order('U'), std::vector<int> {3});
    EXPECT_TRUE(journal.Order('D').empty()); // the drained ones wait in the UI FIFO

    element.ServiceUICommands();
    // 2 and 1 die at their UI step; 3 runs its second round under the try-lock.
    EXPECT_EQ(journal.Order('P'), (std::vector<int> {1, 2, 3, 3}));
    EXPECT_EQ(journal.Order('D'), (std::vector<int> {2, 3, 1}));
    EXPECT_EQ(host.released.load(), 3);
}

TEST_F(Mailbox, DirectExecutionFinishesBeforePostCommandReturns)
{
    element.PostCommand(std::make_unique<LoggedCommand>(journal, 7, 1, 1));
    EXPECT_EQ(journal.steps, (Steps {{7, 'P'}, {7, 'D'}}));
    element.PostCommand(std::make_unique<LoggedCommand>(journal, 8, 5, 1)); // alive after P, dies in its UI step
    EXPECT_EQ(journal.steps, (Steps {{7, 'P'}, {7, 'D'}, {8, 'P'}, {8, 'U'}, {8, 'D'}}));
    EXPECT_EQ(host.posted.load(), 2);
    EXPECT_EQ(host.released.load(), 2);
}

TEST_F(Mailbox, WaitsWhileAnotherThreadHoldsTheProcessingLock)
{
    std::atomic<bool> held {false}, release {false};
    std::thread other([&] {
        Atomic::ScopedLock lock(host.GetProcessingLock());
        held = true;
        while (!release)
            std::this_thread::yield();
    });
    while (!held)
        std::this_thread::yield();
    element.PostCommand(std::make_unique<LoggedCommand>(journal, 1)); // the try-lock fails: queued
    element.ServiceUICommands();                                      // fails again: still queued
    EXPECT_TRUE(journal.steps.empty());
    release = true;
    other.join();
    element.ServiceUICommands();
    EXPECT_EQ(journal.steps, (Steps {{1, 'P'}, {1, 'D'}}));
}

TEST_F(Mailbox, PostingPastTheWayBacksRoomNeedsNoProcessingLock)
{
    // A host's activation holds the processing lock while it waits for the UI lock that a
    // UI-side poster holds: the poster growing the way back must not wait for the first.
    std::atomic<bool> posted {false};
    std::optional<Atomic::ScopedLock> lock(std::in_place, host.GetProcessingLock());
    std::thread poster([&] {
        for (int i = 0; i < 600; ++i)
            element.PostCommand(std::make_unique<LoggedCommand>(journal, i));
        posted = true;
    });
    const bool done = TestSupport::Eventually([&] { return posted.load(); });
    lock.reset();
    poster.join();
    ASSERT_TRUE(done);
    element.ServiceUICommands();
    std::vector<int> expected(600);
    for (int i = 0; i < 600; ++i)
        expected[i] = i;
    EXPECT_EQ(journal.Order('P'), expected);
    EXPECT_EQ(journal.Order('D'), expected);
}

TEST_F(Mailbox, SixHundredCommandsAreKeptAndRunInOrder)
{
    StartAudio();
    for (int i = 0; i < 600; ++i)
        element.PostCommand(std::make_unique<LoggedCommand>(journal, i));
    std::vector<int> expected(600);
    for (int i = 0; i < 600; ++i)
        expected[i] = i;
    // One process call takes them all through, past the 511 the first ring holds, and
    // the way back was grown by the poster: the drain allocates nothing.
    journal.steps.reserve(4096);
    allocationsOnThisThread = 0;
    countAllocations = true;
    ProcessOnce();
    countAllocations = false;
    EXPECT_EQ(allocationsOnThisThread, 0);
    EXPECT_EQ(journal.Order('P'), expected);
    element.ServiceUICommands();
    EXPECT_EQ(journal.Order('D'), expected);

    // A command posted once audio stops runs behind all of them before PostCommand returns.
    journal.steps.clear();
    for (int i = 0; i < 600; ++i)
        element.PostCommand(std::make_unique<LoggedCommand>(journal, i));
    StopAudio();
    element.PostCommand(std::make_unique<LoggedCommand>(journal, 600));
    expected.push_back(600);
    EXPECT_EQ(journal.Order('P'), expected);
    expected.pop_back();
    // Its UI step ran at once too; the drained ones wait for the UI service.
    EXPECT_EQ(journal.Order('D'), std::vector<int> {600});
    element.ServiceUICommands();
    std::vector<int> deleted {600};
    deleted.insert(deleted.end(), expected.begin(), expected.end());
    EXPECT_EQ(journal.Order('D'), deleted);

    // The same while stopped with the lock held elsewhere, drained by the UI service.
    journal.steps.clear();
    StopAudio();
    {
        std::atomic<bool> held {false}, release {false};
        std::thread other([&] {
            Atomic::ScopedLock lock(host.GetProcessingLock());
            held = true;
            while (!release)
                std::this_thread::yield();
        });
        while (!held)
            std::this_thread::yield();
        for (int i = 0; i < 600; ++i)
            element.PostCommand(std::make_unique<LoggedCommand>(journal, i));
        release = true;
        other.join();
    }
    element.ServiceUICommands();
    EXPECT_EQ(journal.Order('P'), expected);
}

TEST_F(Mailbox, CirculatingCommandLivesUntilCancelled)
{
    StartAudio();
    auto owned = std::make_unique<LoggedCommand>(journal, 1, 1000, 1000);
    LoggedCommand* monitor = owned.get();
    element.PostCommand(std::move(owned));
    for (int round = 0; round < 3; ++round) {
        ProcessOnce();
        element.ServiceUICommands();
    }
    EXPECT_EQ(journal.Order('P').size(), 3u);
    EXPECT_EQ(journal.Order('U').size(), 3u);
    ProcessOnce(); // now it sits in the UI FIFO
    monitor->Cancel();
    element.ServiceUICommands();
    EXPECT_EQ(journal.Order('U').size(), 3u); // no UI step once cancelled
    EXPECT_EQ(journal.Order('D'), std::vector<int> {1});
}

TEST_F(Mailbox, CancelledWhileQueuedStillRunsItsDueProcessingStep)
{
    StartAudio();
    auto owned = std::make_unique<LoggedCommand>(journal, 1, 1000, 1000);
    LoggedCommand* command = owned.get();
    element.PostCommand(std::move(owned));
    command->Cancel();
    ProcessOnce();
    element.ServiceUICommands();
    EXPECT_EQ(journal.steps, (Steps {{1, 'P'}, {1, 'D'}}));
}

TEST_F(Mailbox, SuspendStopsTheDrainAndLaterPostsWaitBehind)
{
    StartAudio();
    element.PostCommand(std::make_unique<LoggedCommand>(journal, 1));
    element.PostSuspend();
    element.PostCommand(std::make_unique<LoggedCommand>(journal, 2));
    ProcessOnce();
    EXPECT_TRUE(element.IsSuspended());
    EXPECT_EQ(journal.Order('P'), std::vector<int> {1});

    // Stopped while suspended: a new command must not overtake 2.
    StopAudio();
    element.PostCommand(std::make_unique<LoggedCommand>(journal, 3));
    EXPECT_EQ(journal.Order('P'), std::vector<int> {1});
    element.SetSuspended(false);
    element.ExecutePendingCommands();
    EXPECT_EQ(journal.Order('P'), (std::vector<int> {1, 2, 3}));
    element.ServiceUICommands();
    EXPECT_EQ(host.released.load(), 4);
}

TEST_F(Mailbox, FunctionObjectCommandRunsOnceOnTheProcessingSide)
{
    int runs = 0;
    element.PostCommand(std::make_unique<DSP::FunctionObjectCommand>([&] { ++runs; }));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(host.released.load(), 1);
    element.PostCommand(nullptr); // ignored
    EXPECT_EQ(host.posted.load(), 1);
}

TEST_F(Mailbox, CommandsAreDeletedOnTheUIThreadOnly)
{
    const auto uiThread = std::this_thread::get_id();
    host.SetForcedRunning(true);
    std::atomic<bool> stop {false};
    std::thread audio([&] {
        while (!stop) {
            DSP::ReferenceElementHost::ProcessCall call(host);
            element.ProcessMainBus(0, nullptr);
            std::this_thread::yield();
        }
    });
    int posted = 0;
    for (int round = 0; round < 200; ++round) {
        element.PostCommand(std::make_unique<LoggedCommand>(journal, posted++));       // one processing step
        element.PostCommand(std::make_unique<LoggedCommand>(journal, posted++, 3, 3)); // circulates a while
        element.ServiceUICommands();
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    // Let the audio side take everything through, then collect on this thread.
    for (int tries = 0; tries < 2000 && host.released.load() < posted; ++tries) {
        element.ServiceUICommands();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    stop = true;
    audio.join();
    host.SetForcedRunning(false);
    element.ServiceUICommands();
    EXPECT_EQ(host.released.load(), posted);
    ASSERT_EQ(journal.deletedOn.size(), size_t(posted));
    for (auto id : journal.deletedOn)
        ASSERT_EQ(id, uiThread);
    // Processing order within the element is posting order.
    std::vector<int> firstRuns;
    std::vector<bool> seen(posted, false);
    for (int id : journal.Order('P')) {
        if (!seen[id]) {
            seen[id] = true;
            firstRuns.push_back(id);
        }
    }
    for (size_t i = 0; i < firstRuns.size(); ++i)
        ASSERT_EQ(firstRuns[i], int(i));
}

// Records, in one shared log, when its drain and its UI service finish.
class HookLog : public TestElement {
public:
    HookLog(DSP::ElementHost* host, const char* name, int id, std::vector<std::pair<int, char>>& log)
        : TestElement(host, name), id_(id), log_(log)
    {
    }

protected:
    void OnCommandsExecuted() override { log_.emplace_back(id_, 'E'); }
    void OnUICommandsServiced() override { log_.emplace_back(id_, 'S'); }

private:
    int id_;
    std::vector<std::pair<int, char>>& log_;
};

TEST(ElementImplCommandsTest, ChildrenAreDrainedFirstAndServicedBeforeTheParentsHook)
{
    DSPTest::CountingHost host;
    host.SetForcedRunning(true);
    Journal journal;
    std::vector<std::pair<int, char>> hooks;
    HookLog parent(&host, "Vesk Element", 0, hooks);
    HookLog child(&host, "EffectCanopy", 1, hooks);
    parent.AddChild(&child);
    parent.PostCommand(std::make_unique<LoggedCommand>(journal, 10));
    child.PostCommand(std::make_unique<LoggedCommand>(journal, 11));

    parent.ProcessMainBus(0, nullptr);
    EXPECT_EQ(journal.Order('P'), (std::vector<int> {11, 10}));
    EXPECT_EQ(hooks, (Steps {{1, 'E'}, {0, 'E'}}));

    hooks.clear();
    parent.ServiceUICommands();
    // The parent's own UI FIFO first, then the child's whole service, then the parent's hook.
    EXPECT_EQ(journal.Order('D'), (std::vector<int> {10, 11}));
    EXPECT_EQ(hooks, (Steps {{1, 'S'}, {0, 'S'}}));
    EXPECT_EQ(host.released.load(), 2);
}

} // namespace
