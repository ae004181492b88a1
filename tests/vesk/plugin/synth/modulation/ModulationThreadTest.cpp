// Test labels: threaded
// The modulation graph edited on the UI thread while the audio thread runs chunks,
// for the thread sanitizer: slot changes, retired source lists and order commits
// cross between the two only through their queues and the command pipe.

#include "vesk/plugin/synth/modulation/ModulationTestSynth.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using ModulationTest::Synth;

TEST(ModulationThread, EditsFromAnotherThreadWhileChunksRun)
{
    Synth synth;
    std::atomic<bool> stop {false};
    std::atomic<uint32_t> chunks {0};
    std::thread audio([&] {
        for (uint32_t chunk = 0; !stop.load(); ++chunk) {
            synth.Chunk(chunk);
            chunks.store(chunk + 1);
        }
    });
    for (uint32_t step = 0; step < 800; ++step)
        synth.Edit(step);
    // Let the audio side take up the last edits before stopping it.
    const uint32_t seen = chunks.load();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (chunks.load() < seen + 4 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    stop.store(true);
    audio.join();
    EXPECT_GE(chunks.load(), seen + 4);
    // Step 799 left the graph disconnected and committed (799 % 8 == 7 after a 6).
    synth.Chunk(0);
    EXPECT_TRUE(synth.live->empty());
    synth.pipe.ProcessLow();
}

} // namespace
