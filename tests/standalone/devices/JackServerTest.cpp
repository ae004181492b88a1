// Test labels: jack slow
// The test support's server: programs that start together queue for its slot,
// and the start is timed only once the slot is theirs.
#include "standalone/devices/JackServer.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

TEST(JackServerTest, AQueueForTheSlotLongerThanTheStartBoundStillStartsTheServer)
{
    constexpr auto kBound = std::chrono::seconds(15);
    // Other programs' servers hold every slot, for longer than the start may take.
    std::vector<int> held;
    for (int slot = 1; slot <= TestSupport::JackServer::kSlots; ++slot) {
        const int fd = open(TestSupport::JackServer::SlotLock(slot).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(flock(fd, LOCK_EX), 0);
        held.push_back(fd);
    }
    std::atomic<bool> constructed {false};
    bool ready = false;
    std::thread waiter([&] {
        TestSupport::JackServer server(256, 48000, false, kBound);
        constructed = true;
        ready = server.Ready();
    });
    std::this_thread::sleep_for(kBound + std::chrono::seconds(1));
    EXPECT_FALSE(constructed.load()) << "the server did not wait for the slot";
    for (const int fd : held) {
        flock(fd, LOCK_UN);
        close(fd);
    }
    waiter.join();
    EXPECT_TRUE(ready);
}
