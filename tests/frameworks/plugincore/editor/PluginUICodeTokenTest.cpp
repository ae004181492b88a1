// Test labels: threaded
#include "plugincore/editor/PluginUICodeToken.h"

#include "kvbase/util/threads/CriticalSection.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

// Host calls drop the hooks' hold only for the thread inside UI code: the host's own thread
// (starting processing while the UI thread draws, say) leaves the hold and its count alone, and
// the UI thread's later calls still pair up.
TEST(PluginUICodeTokenTest, OnlyTheThreadInsideUICodeDropsTheHoldForItsHostCalls)
{
    auto token = std::make_shared<PluginUICodeToken>(std::make_shared<Atomic::CriticalSection>(String("UI")), nullptr);
    std::atomic<int> enters {0}, leaves {0};
    token->SetHooks([&] { ++enters; }, [&] { ++leaves; });

    std::atomic<bool> inside {false}, otherDone {false};
    std::thread ui([&] {
        const UI::UICodeScope scope(token);
        inside = true;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!otherDone && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        // The UI thread's own host call drops the hold and takes it back.
        token->OnEnterHostCall();
        EXPECT_EQ(leaves.load(), 1);
        token->OnLeaveHostCall();
        EXPECT_EQ(enters.load(), 2);
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!inside && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_TRUE(inside.load());
    EXPECT_TRUE(token->IsInside());
    EXPECT_EQ(enters.load(), 1);
    // Another thread's host call, inside and out: neither hook runs on it.
    token->OnEnterHostCall();
    token->OnLeaveHostCall();
    token->OnLeaveHostCall();
    EXPECT_EQ(enters.load(), 1);
    EXPECT_EQ(leaves.load(), 0);
    otherDone = true;
    ui.join();
    EXPECT_FALSE(token->IsInside());
    EXPECT_EQ(leaves.load(), 2);
}

} // namespace
