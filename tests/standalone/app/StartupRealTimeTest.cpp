// Test labels: realtime jack editor
// The standalone program end to end on a dummy JACK server with a note held over a loaded tone:
// after its first second, the server's process callback of the program, counted from its entry to
// its return while the UI thread ticks, services and draws, allocates nothing and waits for no lock
// but the processing lock and the host pools' few-instruction ones.
#include "HeldNote.h"
#include "StartupRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dsp/element/ElementImpl.h"

#include "standalone/devices/CountedJackProcess.h"
#include "support/HostAudioSide.h"

namespace {

TEST_F(StartupRun, TheJackCallbackOfTheWholeProgramAllocatesNothingAfterTheFirstSecond)
{
    TestSupport::JackServer server;
    ASSERT_TRUE(server.Ready()) << "jackd did not come up";
    FileTestSupport::ScratchFolder samples;
    bool loaded = false;
    options.midi = HeldNote::Midi;
    // The locks the synthesizer's host lets the audio side wait for, found before the device opens.
    bool lockFound = false;
    options.editor = [&lockFound, load = HeldNote::LoadingEditor(HeldNote::WriteTone(samples), loaded)](
                         UI::Frame* frame, DSP::DSPSet* set, Util::ConfigFile* settings) {
        for (const auto& [name, element] : set->GetElements())
            if (auto* impl = dynamic_cast<DSP::ElementImpl*>(element.get()); impl != nullptr && !lockFound) {
                const TestSupport::AudioSideLocks allowed(*impl->GetElementHost());
                lockFound = allowed.Found();
                CountedJackProcess::gAllowed = allowed.All();
            }
        return load(frame, set, settings);
    };

    // 48000 / 256 cycles a second. Cycles count only while counting is on, so the first second
    // is counted too, then its counts are dropped.
    constexpr int kFirstSecond = 188, kCounted = 400;
    int countedFrom = -1, measuredFrom = -1;
    bool counted = false;
    const auto started = std::chrono::steady_clock::now();
    options.started = [&](UI::MainAppWindow& window) {
        window.Tick.connect([&] {
            const int cycles = CountedJackProcess::gCycles.load();
            if (countedFrom < 0 && CountedJackProcess::gProcess != nullptr) {
                CountedJackProcess::gCounting = true;
                countedFrom = cycles;
            } else if (countedFrom >= 0 && measuredFrom < 0 && cycles - countedFrom >= kFirstSecond) {
                CountedJackProcess::gAllocations = 0;
                CountedJackProcess::gBlockingLocks = 0;
                measuredFrom = cycles;
            }
            if (measuredFrom >= 0 && cycles - measuredFrom >= kCounted) {
                CountedJackProcess::gCounting = false;
                counted = true;
                ChooseExit(window);
            } else if (std::chrono::steady_clock::now() - started > std::chrono::seconds(120)) {
                CountedJackProcess::gCounting = false;
                ChooseExit(window);
            }
        });
    };
    EXPECT_EQ(Standalone::RunApplication(options), 0);
    ASSERT_TRUE(boxes.empty()) << boxes.front();
    ASSERT_TRUE(loaded) << "the pool did not take the tone";
    ASSERT_TRUE(lockFound) << "the probe missed the processing lock";
    ASSERT_TRUE(counted) << "the server ran too few cycles";
    EXPECT_EQ(CountedJackProcess::gAllocations.load(), 0);
    EXPECT_EQ(CountedJackProcess::gBlockingLocks.load(), 0);
}

} // namespace
