// Test labels: threaded
// The UI thread copies and clears logs while the processing thread appends.

#include "dsp/element/BufferProfiler.h"

#include "dsp/element/BufferProfilerTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

TEST(BufferProfilerThreadTest, CopiesSeeOnlyWholeEntriesWhileBlocksAppendAndClear)
{
    auto registry = ProfilerTest::MakeRegistry(true);
    DSP::BufferProfiler p(String("Plugin"), std::nullopt, 48000.0f, std::nullopt, registry.get());
    std::atomic<bool> stop {false};
    std::thread audio([&] {
        uint32_t frames = 1;
        while (!stop.load()) {
            p.StartBuffer(frames, true);
            p.EndBuffer();
            frames = frames % 512 + 1;
        }
    });
    std::vector<DSP::BufferProfiler::Result> log;
    size_t copied = 0;
    for (int round = 0; round < 2000 && copied < 20000; ++round) {
        if (round % 50 == 0)
            registry->ClearLogs();
        p.CopyLog(log);
        for (const auto& r : log) {
            ASSERT_GE(r.samples, 1u);
            ASSERT_LE(r.samples, 512u);
            ASSERT_GE(r.elapsed, 0.0f);
        }
        copied += log.size();
    }
    // The audio side takes the last clear and appends again.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while ((p.CopyLog(log), log.empty()) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    stop = true;
    audio.join();
    p.CopyLog(log);
    EXPECT_FALSE(log.empty());
}

} // namespace
