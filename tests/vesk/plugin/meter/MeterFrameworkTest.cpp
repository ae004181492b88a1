// Test labels: threaded
#include "MeterTestSupport.h"

#include "vesk/display/MeterUI.h"

#include "dsp/element/MeterSet.h"

#include "kvbase/util/PropertyHolder.h"
#include "kvbase/util/params/KeyValueCoding.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <map>
#include <thread>
#include <vector>

using MeterTest::Host;
using MeterTest::Source;
using MeterTest::ValueResult;

namespace {

// Records every batch it is handed.
class Watcher : public UI::MeterUI<ValueResult> {
public:
    using MeterUI::MeterUI;
    void OnManyResults(const Batch& results, checked_value<unsigned>) override { multiple.push_back(results.size()); }
    void OnResults(const Batch& results, checked_value<unsigned>) override
    {
        // The values are copied out because delivered results go back to the pool and are written
        // again.
        std::vector<float> values;
        for (const ValueResult* r : results)
            values.push_back(r->value);
        batches.push_back(values);
    }
    void OnDelegatesChanged(std::vector<Delegate*> delegates) override { changed.push_back(delegates.size()); }
    // Batch sizes seen by OnManyResults, values seen by OnResults, and the number of delegates at
    // each change, all in order of arrival.
    std::vector<size_t> multiple;
    std::vector<std::vector<float>> batches;
    std::vector<size_t> changed;
};

} // namespace

TEST(MeterFrameworkTest, PoolSizeComesFromTheResultsOwnSize)
{
    struct Case {
        uint32_t size;
        uint32_t count;
    };
    // Sizes 48 and 56 share the count 4096, so small results meet a ceiling; above that the count
    // falls as the size grows, to 31 for 16500 bytes and 7 for 65664.
    for (const Case c : {Case {48, 4096}, Case {56, 4096}, Case {65664, 7}, Case {16500, 31}}) {
        SCOPED_TRACE(c.size);
        EXPECT_EQ(DSP::Meter::PoolCountForResultSize(c.size), c.count);
        // The size is a static shared by all ValueResults, so it has to be set before the Source
        // creates the delegate whose pool is measured by it.
        ValueResult::size = c.size;
        Host host;
        Source source(host);
        EXPECT_EQ(source.delegate->GetManager().GetCount(), c.count);
    }
    // Later tests in this program count on 4096 results, so the default size is put back.
    ValueResult::size = 48;
}

TEST(MeterFrameworkTest, WithoutSubscriberNothingIsTakenAndNoShuttleExists)
{
    Host host;
    Source source(host);
    source.Step(1.0f);
    EXPECT_EQ(source.delegate->GetShuttle(), nullptr);
    EXPECT_TRUE(source.delegate->GetManager().GetFreeList().empty()); // never filled
    EXPECT_TRUE(source.delegate->GetManager().GetReadyList().empty());
    EXPECT_EQ(source.delegate->GetManager().GetResults(), nullptr) << "an unwatched meter holds no results";
    // The count follows from the result size alone and is known before any storage exists.
    EXPECT_EQ(source.delegate->GetManager().GetCount(), 4096u);
}

TEST(MeterFrameworkTest, TheFirstSubscriberMakesThePoolAndLaterOnesKeepIt)
{
    Host host;
    Source source(host);
    const ValueResult* results = nullptr;
    {
        // The inner scope ends this subscription, which leaves the meter unwatched for a moment
        // before the next watcher arrives.
        Watcher first(nullptr, source.delegate.get());
        results = source.delegate->GetManager().GetResults();
        ASSERT_NE(results, nullptr);
        EXPECT_EQ(source.delegate->GetManager().GetFreeList().size(), 4096u);
    }
    Watcher again(nullptr, source.delegate.get());
    // The same address shows that the pool outlived the gap without subscribers and was not
    // allocated again.
    EXPECT_EQ(source.delegate->GetManager().GetResults(), results);
    EXPECT_EQ(source.delegate->GetManager().GetFreeList().size(), 4096u);
    source.Step(1.0f);
    // The processing lock was free when the watcher subscribed, so publishing is already on and
    // the very first step fills a result.
    EXPECT_EQ(source.delegate->GetManager().GetReadyList().size(), 1u);
}

TEST(MeterFrameworkTest, BatchesArriveOldestFirstAndOnlyBatchesOfTwoCallMultiple)
{
    Host host;
    Source source(host);
    Watcher watcher(nullptr, source.delegate.get());
    EXPECT_EQ(source.delegate->GetManager().GetFreeList().size(), 4096u);
    source.Step(1.0f);
    source.Deliver();
    source.Step(2.0f);
    source.Step(3.0f);
    source.Deliver();
    source.Deliver(); // nothing new: no dispatch
    ASSERT_EQ(watcher.batches.size(), 2u);
    EXPECT_EQ(watcher.batches[0], std::vector<float> {1.0f});
    EXPECT_EQ(watcher.batches[1], (std::vector<float> {2.0f, 3.0f}));
    // The lone 1.0 went to OnResults only, while the pair {2, 3} went to both callbacks.
    EXPECT_EQ(watcher.multiple, std::vector<size_t> {2});
}

TEST(MeterFrameworkTest, TwoWatchersShareOneShuttleUntilTheLastLeaves)
{
    Host host;
    Source source(host);
    auto first = std::make_unique<Watcher>(nullptr, source.delegate.get());
    auto* shuttle = source.delegate->GetShuttle();
    Watcher second(nullptr, source.delegate.get());
    EXPECT_EQ(source.delegate->GetShuttle(), shuttle);
    EXPECT_EQ(source.delegate->GetSubscriberCount(), 2);
    // The count drops from two to one, so the shuttle stays and the value 5 still reaches the
    // second watcher.
    first.reset();
    source.Step(5.0f);
    source.Deliver();
    ASSERT_EQ(second.batches.size(), 1u);
    EXPECT_EQ(second.batches[0], std::vector<float> {5.0f});
    second.UnsubscribeAll();
    // The shuttle is gone as soon as the last watcher leaves, without waiting for a processing
    // step, and the value 6 reaches nobody.
    EXPECT_EQ(source.delegate->GetShuttle(), nullptr);
    source.Step(6.0f);
    source.Deliver();
    EXPECT_EQ(second.batches.size(), 1u);
}

TEST(MeterFrameworkTest, AStalledUIKeepsThePoolsWorthAndThenResumes)
{
    MeterTest::ValueResult::size = 65664; // a pool of 7
    Host host;
    Source source(host);
    Watcher watcher(nullptr, source.delegate.get());
    // Values 0 to 6 use up the seven results. Steps 7, 8 and 9 find none free and are dropped, so
    // a stalled UI keeps the oldest values, not the newest.
    for (int i = 0; i < 10; ++i)
        source.Step(float(i));
    source.Deliver();
    ASSERT_EQ(watcher.batches.size(), 1u);
    EXPECT_EQ(watcher.batches[0], (std::vector<float> {0, 1, 2, 3, 4, 5, 6}));
    source.Step(20.0f); // the delivered seven come back here
    source.Step(21.0f);
    source.Deliver();
    ASSERT_EQ(watcher.batches.size(), 2u);
    EXPECT_EQ(watcher.batches[1], (std::vector<float> {20.0f, 21.0f}));
    MeterTest::ValueResult::size = 48;
}

TEST(MeterFrameworkTest, AnInactiveElementRecyclesWithoutDelivering)
{
    Host host;
    Source source(host);
    Watcher watcher(nullptr, source.delegate.get());
    // Makes IsActive answer false for side 1, which stops the hand-over to watchers but not the
    // publishing.
    source.deliver = false;
    source.Step(1.0f);
    source.Deliver();
    source.Deliver(); // the undelivered result is back
    EXPECT_TRUE(watcher.batches.empty());
    // A full count means the result went back to the pool although no watcher saw it.
    EXPECT_EQ(source.delegate->GetManager().GetFreeList().size(), 4096u);
}

TEST(MeterFrameworkTest, ADestroyedDelegateLeavesTheOtherWatchedOnesWorking)
{
    Host host;
    Source a(host);
    Source b(host);
    Watcher watcher(nullptr, a.delegate.get());
    watcher.SetDelegate(b.delegate.get(), String(), false);
    ASSERT_EQ(watcher.GetDelegates().size(), 2u);
    a.DropDelegate();
    // The dying delegate takes itself off the watcher's list; the test never unsubscribes from it.
    EXPECT_EQ(watcher.GetDelegates(), std::vector<Source::Delegate*> {b.delegate.get()});
    b.Step(7.0f);
    b.Deliver();
    ASSERT_EQ(watcher.batches.size(), 1u);
    EXPECT_EQ(watcher.batches[0], std::vector<float> {7.0f});
    a.Step(1.0f); // the retired shuttle still circulating in a touches nothing
    a.Deliver();
}

// The editor subscribes and lets go under the UI lock, which is never held while waiting for
// the processing lock: with the audio side holding it, both return at once, and the meter
// publishes after its shuttle's first round.
TEST(MeterFrameworkTest, SubscribingNeverWaitsForTheProcessingLock)
{
    Host host;
    Source source(host);
    // The first promise tells this thread that the audio thread owns the lock, and the second
    // tells the audio thread to let it go.
    std::promise<void> held, release;
    std::atomic<bool> gaveUp {false};
    std::thread audio([&] {
        const Atomic::ScopedLock lock(host.GetProcessingLock());
        held.set_value();
        // Bounded, so that a subscription that waits fails instead of hanging.
        gaveUp = release.get_future().wait_for(std::chrono::seconds(60)) == std::future_status::timeout;
    });
    held.get_future().wait();
    {
        Watcher watcher(nullptr, source.delegate.get());
        watcher.UnsubscribeAll();
        watcher.SubscribeAll();
        // Still false, so constructing, unsubscribing and subscribing again all returned while the
        // other thread held the lock.
        EXPECT_FALSE(gaveUp.load());
        // With the lock taken, the subscription cannot switch publishing on itself and leaves that
        // to the shuttle's first round.
        EXPECT_FALSE(source.delegate->IsPublishing());
        release.set_value();
        // Joined before stepping, so the lock is certain to be free again.
        audio.join();

        source.Step(1.0f); // the shuttle's first processing step: nothing is published yet
        source.Deliver();  // its UI step refills the pool
        EXPECT_TRUE(source.delegate->IsPublishing());
        source.Step(2.0f);
        source.Deliver();
        ASSERT_FALSE(watcher.batches.empty());
        EXPECT_EQ(watcher.batches.back(), std::vector<float> {2.0f});
        EXPECT_EQ(source.delegate->GetSubscriberCount(), 1);
    }
    // This time the lock is free as the watcher goes, so publishing stops at once.
    EXPECT_FALSE(source.delegate->IsPublishing());
}

TEST(MeterFrameworkTest, ResubscribingStartsANewShuttleOnARefilledPool)
{
    Host host;
    Source source(host);
    Watcher watcher(nullptr, source.delegate.get());
    auto* first = source.delegate->GetShuttle();
    source.Step(1.0f);
    source.Step(2.0f); // two results wait in the ready list
    watcher.UnsubscribeAll();
    EXPECT_FALSE(source.delegate->IsPublishing());
    watcher.SubscribeAll();
    EXPECT_TRUE(source.delegate->IsPublishing());
    // The two unread results return to the free list instead of reaching the new subscription,
    // which makes the pool whole at 4096 again.
    EXPECT_EQ(source.delegate->GetManager().GetReadyList().size(), 0u);
    EXPECT_EQ(source.delegate->GetManager().GetFreeList().size(), 4096u);
    EXPECT_NE(source.delegate->GetShuttle(), nullptr);
    EXPECT_NE(source.delegate->GetShuttle(), first);
    source.Step(3.0f);
    source.Deliver();
    ASSERT_FALSE(watcher.batches.empty());
    // Only the newest batch is checked, so the test does not depend on how many batches came
    // before it.
    EXPECT_EQ(watcher.batches.back(), std::vector<float> {3.0f});
}

TEST(MeterFrameworkTest, TheKeyPathPropertyReplacesTheNamedDelegateOnlyWithOneOfItsType)
{
    Host host;
    // Both meters are called "Spectral" but only the second is registered in the set, so a path
    // can lead to the second alone.
    Source first(host, String("Spectral"));
    Source second(host, String("Spectral"));
    DSP::Meter::MeterSet meters;
    meters.RegisterMeters(second);

    Util::PropertyHolder properties;
    UI::PropertyHolderMeterOwner owner(properties, &meters);
    Watcher watcher(&owner, first.delegate.get(), std::make_shared<const String>("Spectral Data"));
    // The property's name is the watcher's own name, "Spectral Data", followed by " Result
    // Delegate".
    const String property("Spectral Data Result Delegate");
    const auto entry = properties.GetPropertyEntry(property).second;
    EXPECT_EQ(*entry.TypeName, String("KeyPath"));
    EXPECT_EQ(*entry.KeyPathTargetType, String(typeid(Source::Delegate*).name()));
    EXPECT_EQ(properties.GetProperty<String>(property).ValueOr(String()), String("Spectral"));

    // Another type at the end of the path changes nothing.
    properties.SetProperty(property, String("Source"));
    // "Source" leads to the element and not to a delegate of the right type, so the watcher keeps
    // its subscription and reports no change.
    EXPECT_EQ(watcher.GetDelegates(), std::vector<Source::Delegate*> {first.delegate.get()});
    EXPECT_TRUE(watcher.changed.empty());

    // The path names the element and then its meter. The subscription moves over as one
    // replacement, so the first delegate is left with no subscribers and a single change is
    // reported.
    properties.SetProperty(property, String("Source.Spectral"));
    EXPECT_EQ(watcher.GetDelegates(), std::vector<Source::Delegate*> {second.delegate.get()});
    EXPECT_EQ(first.delegate->GetSubscriberCount(), 0);
    EXPECT_EQ(second.delegate->GetSubscriberCount(), 1);
    EXPECT_EQ(watcher.changed, std::vector<size_t> {1});
}

// Stamps: the transport position when the host has one (plus the sub-block offset), else
// the host's own stream count, which already holds the offset; the element's frame offset
// always.
TEST(MeterFrameworkTest, StampsComeFromTheTransportOrTheStreamCount)
{
    struct Case {
        const char* name;
        checked_value<int64_t> transport;
        int64_t stream;
        uint32_t subBlock;
        uint32_t frameOffset;
        uint64_t expected;
    };
    // With a transport position the parts add up: 1000 + 256 + 3 = 1259, and the stream count 5 is
    // ignored. A position of zero counts as none, so 700 is taken as it stands, without the 256 it
    // already includes; 956 + 4 = 960 likewise.
    const Case cases[] = {
        {"transport", int64_t(1000), 5, 0, 0, 1000},
        {"transport, second half of a split block", int64_t(1000), 5, 256, 0, 1256},
        {"transport and element offset", int64_t(1000), 5, 256, 3, 1259},
        {"transport at zero falls back", int64_t(0), 700, 256, 0, 700},
        {"stopped, split block", {}, 956, 256, 0, 956},
        {"stopped with element offset", {}, 956, 256, 4, 960},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Host host;
        Source source(host);
        Watcher watcher(nullptr, source.delegate.get());
        DSP::HostTimeInfo info;
        info.samplePosition = c.transport;
        host.SetTimeInfo(info);
        host.streamPosition = c.stream;
        host.SetSubBlockOffset(c.subBlock);
        source.SetFrameOffset(c.frameOffset);
        auto& manager = source.delegate->GetManager();
        // Results are acquired by hand to control the publish offset. This needs the watcher
        // above, as the free list is empty until someone subscribes.
        ValueResult* result = manager.AcquireResult();
        manager.PublishResult(result, 0, false);
        EXPECT_TRUE(result->positionStamped);
        EXPECT_EQ(result->position, c.expected);
        ValueResult* withOffset = manager.AcquireResult();
        // The publish offset comes on top of the rest, so 1259 becomes 1269.
        manager.PublishResult(withOffset, 10, true);
        EXPECT_EQ(withOffset->position, c.expected + 10);
    }
}

TEST(MeterFrameworkTest, ThePublishDivisorTakesEveryNthUpdate)
{
    Host host;
    Source source(host);
    source.delegate->SetPublishDivisor(3);
    Watcher watcher(nullptr, source.delegate.get());
    for (int i = 1; i <= 7; ++i)
        source.Step(float(i));
    source.Deliver();
    ASSERT_EQ(watcher.batches.size(), 1u);
    // Of seven updates the third and sixth are taken; the seventh only begins the next group of
    // three.
    EXPECT_EQ(watcher.batches[0], (std::vector<float> {3.0f, 6.0f}));
}

// The audio thread publishes and runs the shuttle while the UI thread subscribes,
// services and unsubscribes: every delivered batch holds only values the audio thread
// wrote, and no result is lost for good (the pool is whole after the last unsubscription).
TEST(MeterFrameworkTest, SubscriptionsRaceAPublishingAudioThread)
{
    Host host;
    Source source(host);
    std::atomic<bool> stop {false};
    std::atomic<int> cycles {0};
    std::thread audio([&] {
        float v = 1.0f;
        while (!stop) {
            source.Step(v);
            // Values run from 1 to 1000 and start over. A fresh result holds 0 and the delegate's
            // initializer writes -1, so a result delivered without being written falls outside the
            // range.
            v = v >= 1000.0f ? 1.0f : v + 1.0f;
            if (++cycles % 8 == 0)
                std::this_thread::yield();
        }
    });
    int subscriptions = 0;
    size_t delivered = 0;
    bool onlyPublished = true;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Both minimums must be met, so the race has had many subscriptions and real deliveries; the
    // time limit ends the loop on a machine too slow to reach them.
    while ((subscriptions < 200 || delivered < 1000) && std::chrono::steady_clock::now() < giveUp) {
        Watcher watcher(nullptr, source.delegate.get());
        for (int i = 0; i < 5; ++i) {
            // Only the UI step runs here. Deliver would also process audio, which belongs to the
            // other thread in this test.
            source.ServiceUICommands();
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        for (const auto& batch : watcher.batches)
            for (float v : batch) {
                onlyPublished = onlyPublished && v >= 1.0f && v <= 1000.0f;
                ++delivered;
            }
        ++subscriptions;
    }
    stop = true;
    audio.join();
    EXPECT_TRUE(onlyPublished);
    EXPECT_GE(subscriptions, 200);
    EXPECT_GE(delivered, 1000u);
    EXPECT_EQ(source.delegate->GetSubscriberCount(), 0);
    // Whatever the last round left out, the next subscription starts on the whole pool.
    const Watcher again(nullptr, source.delegate.get());
    EXPECT_EQ(source.delegate->GetManager().GetFreeList().size(), 4096u);
}
