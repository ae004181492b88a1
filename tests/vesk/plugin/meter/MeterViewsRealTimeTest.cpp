// Test labels: realtime
// The level view and the spectrum display subscribing and leaving while the audio thread runs
// blocks of both meters: the blocks allocate nothing at any point.

#include "MeterTestSupport.h"

#include "vesk/display/SpectrumUI.h"
#include "vesk/display/StereoLevelMeterView.h"
#include "vesk/meter/SimpleLevelMeter.h"
#include "vesk/meter/SpectrumMeter.h"

#include "support/RealTimeProbe.h"
#include "ui/core/Canvas.h"
#include "ui/core/DIBits.h"
#include "ui/core/Frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

TEST(MeterViewsRealTime, BlocksAllocateNothingWhileBothViewsComeAndGo)
{
    MeterTest::Host host;
    DSP::SimpleLevelMeter level(&host, 44100.0f, 1, String("Level Meter"));
    DSP::Meter::SpectrumMeter::Spectrum spectrum(&host, 44100.0f, 1);
    UI::Canvas canvas {"Meters"};
    UI::Frame frame {&canvas};
    const auto image = UI::DIBits::Create(15, 48, 0xFF000000u, true);

    std::atomic<bool> stop {false};
    std::atomic<int> blocks {0};
    std::atomic<int> allocations {0};
    std::thread audio([&] {
        std::vector<float> l(256), r(256);
        float* channels[] = {l.data(), r.data()};
        uint64_t phase = 0;
        while (!stop) {
            for (size_t i = 0; i < l.size(); ++i)
                r[i] = l[i] = 0.5f * std::sin(0.1f * float(phase++));
            int counted = 0;
            {
                DSP::ReferenceElementHost::ProcessCall call(host);
                RealTimeProbe::Scope scope;
                level.ProcessMainBus(256, channels);
                spectrum.ProcessMainBus(256, channels);
                RealTimeProbe::tCounting = false;
                counted = RealTimeProbe::gAllocations;
            }
            // The first blocks size the spectrum meter's own buffers and the FIFOs' working sets.
            if (++blocks > 16)
                allocations += counted;
            std::this_thread::yield();
        }
    });

    // Edits start once blocks run, so that the two overlap however the machine is loaded.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (blocks < 32 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    int delivered = 0;
    for (int round = 0; round < 20 && std::chrono::steady_clock::now() < deadline; ++round) {
        {
            UI::StereoLevelMeterView levelView(&frame, nullptr, "Level Meter", level.GetResultsDelegate().get(), image,
                                               image);
            UI::SpectrumUI spectrumView(&frame, nullptr, "Spectrum UI", 44100.0f, &spectrum, nullptr, nullptr);
            // At least eight blocks with the views subscribed, and on until a result reaches one of
            // them: on a loaded machine the blocks may outrun the first subscription's hand-over.
            const int start = blocks;
            const auto roundEnd = std::min(deadline, std::chrono::steady_clock::now() + std::chrono::seconds(5));
            bool got = false;
            while ((blocks < start + 8 || !got) && std::chrono::steady_clock::now() < roundEnd) {
                level.ServiceUICommands();
                spectrum.ServiceUICommands();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                got = spectrumView.GetValueCount() != 0 || levelView.GetLevelIndex()[0] != 0;
            }
            delivered += got;
        }
        level.ServiceUICommands();
        spectrum.ServiceUICommands();
    }
    stop = true;
    audio.join();
    EXPECT_EQ(allocations.load(), 0);
    EXPECT_GT(delivered, 0);
}
