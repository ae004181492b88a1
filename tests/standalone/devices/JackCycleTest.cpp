// Test labels: jack slow
#include "platform/audio/JackClient.h"

#include "standalone/devices/JackServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// The first cycle takes its time; the test deactivates the client while it runs.
class SlowFirstCycle : public Platform::Audio::JackEvents {
public:
    void Process(uint32_t) override
    {
        if (entered_.fetch_add(1) != 0)
            return;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1)); // a cancellation point each time
        finished_ = true;
    }
    void Xrun() override {}
    void FormatChanged() override {}
    void Shutdown() override {}

    std::atomic<int> entered_ {0};
    std::atomic<bool> finished_ {false};
};

// Deactivating cancels the server's process thread; a cycle in progress still runs to its end,
// else whatever it holds (the device's gate, a lock) would stay held for good.
TEST(JackCycleTest, DeactivatingWaitsForTheCycleInProgress)
{
    TestSupport::JackServer server;
    ASSERT_TRUE(server.Ready()) << "jackd did not come up";
    SlowFirstCycle events;
    auto client = Platform::Audio::OpenJackClient(server.Name(), "vesk-cycle");
    ASSERT_TRUE(client);
    ASSERT_TRUE(client->RegisterPorts(0, 1));
    ASSERT_TRUE(client->SetEvents(&events));
    ASSERT_TRUE(client->Activate());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (events.entered_.load() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_GT(events.entered_.load(), 0) << "no cycle came";
    client->Deactivate();
    EXPECT_TRUE(events.finished_.load());
}

} // namespace
