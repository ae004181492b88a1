// Test labels: realtime
// Publishing, the shuttle's processing step and the level meter's processing
// neither allocate nor wait on any lock but the processing lock, while the UI
// thread subscribes, services and unsubscribes in a loop.

#include "MeterTestSupport.h"

#include "vesk/display/MeterUI.h"
#include "vesk/meter/SimpleLevelMeter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

// Replaces the allocator for this program; after the standard headers it leans on.
#include "support/HostAudioSide.h"

namespace {

using MeterResults::SimpleStereoLevelResult;

// Adds to a counter owned by the test, because the watchers are destroyed every round. It is
// atomic since the UI thread adds to it while the audio loop reads it.
class Counting : public UI::MeterUI<SimpleStereoLevelResult> {
public:
    Counting(DSP::SimpleLevelMeter::ResultsDelegate* d, std::atomic<int>& delivered)
        : MeterUI(nullptr, d), delivered_(delivered)
    {
    }
    void OnResults(const Batch& results, checked_value<unsigned>) override { delivered_ += int(results.size()); }

private:
    std::atomic<int>& delivered_;
};

} // namespace

TEST(MeterRealTimeTest, PublishingAllocatesNothingWhileTheUISubscribesAndUnsubscribes)
{
    MeterTest::Host host;
    DSP::SimpleLevelMeter meter(&host, 48000.0f, 1, String("Level Meter"));
    const TestSupport::AudioSideLocks allowed(host);
    // Without the host's own locks identified, the check for foreign locks below would mean
    // nothing.
    ASSERT_TRUE(allowed.Found());

    std::atomic<bool> stop {false};
    std::atomic<int> delivered {0};
    std::atomic<int> subscriptions {0};
    std::thread ui([&] {
        while (!stop) {
            {
                Counting watcher(meter.GetResultsDelegate().get(), delivered);
                Counting second(meter.GetResultsDelegate().get(), delivered);
                ++subscriptions;
                // Up to 20 services with 100 microseconds between them keep each subscription
                // alive for about 2 ms, long enough for results to arrive, yet short enough for
                // many rounds.
                for (int i = 0; i < 20 && !stop; ++i) {
                    meter.ServiceUICommands();
                    std::this_thread::sleep_for(std::chrono::microseconds(100));
                }
            }
            meter.ServiceUICommands();
        }
    });

    std::vector<float> left(32, 0.5f), right(32, -0.25f);
    float* channels[] = {left.data(), right.data()};
    int failures = 0;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (int cycle = 0; failures == 0; ++cycle) {
        // Stops only after more than 2000 cycles that also overlapped with 50 subscriptions and
        // 1000 delivered results.
        if (cycle > 2000 && subscriptions >= 50 && delivered >= 1000)
            break;
        // The clock is read on every 64th cycle only.
        if (cycle % 64 == 0 && std::chrono::steady_clock::now() > giveUp)
            break;
        int allocations = 0;
        std::vector<const void*> locked;
        {
            // Opened before the probe's scope, so entering the processing call is not counted
            // against the meter.
            DSP::ReferenceElementHost::ProcessCall call(host);
            RealTimeProbe::Scope scope;
            meter.ProcessMainBus(32, channels);
            // Counting ends before the results are gathered, as filling the vector of mutexes may
            // itself allocate.
            RealTimeProbe::tCounting = false;
            allocations = RealTimeProbe::gAllocations;
            locked = RealTimeProbe::LockedMutexes();
        }
        if (cycle < 10)
            continue; // warm-up: the UI FIFO may still grow to its working size
        EXPECT_EQ(allocations, 0) << "cycle " << cycle;
        bool foreign = false;
        // One mutex outside the allowed set is enough to mark the cycle, and the first bad cycle
        // ends the loop.
        for (const void* mutex : locked)
            foreign = foreign || !allowed.Allows(mutex);
        EXPECT_FALSE(foreign) << "cycle " << cycle << ": a lock shared with the UI side";
        if (allocations != 0 || foreign)
            ++failures;
        if (cycle % 16 == 0)
            std::this_thread::yield();
    }
    stop = true;
    ui.join();
    // If the loop ran out of time, these minimums fail the test instead of letting it pass with
    // hardly any overlap.
    EXPECT_GE(subscriptions.load(), 50);
    EXPECT_GE(delivered.load(), 1000);
    host.SetForcedRunning(false);
    meter.ServiceUICommands();
}
