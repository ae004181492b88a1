// Test labels: realtime
// A sample loaded, a selection's sample handed over and every voice killed from the editor
// while the audio thread runs the synth element's blocks: the audio side allocates nothing
// and waits on no lock but the processing lock (and the host pools' few-instruction ones).
#include "ControllerFixture.h"

#include "vesk/controllers/SynthController.h"
#include "vesk/plugin/synth/pools/SampleTestSupport.h"
#include "vesk/synth/pools/Sample.h"

#include "dsp/selection/Region.h"

#include <chrono>
#include <thread>
#include <vector>

// Replaces the allocator for this program; after the standard headers it leans on.
#include "support/HostAudioSide.h"

namespace {

class PoolSamplesRealTime : public ControllerTest::Fixture {};

TEST_F(PoolSamplesRealTime, LoadHandOverAndKillAllVoicesLeaveTheAudioSideAlone)
{
    Build();
    FileTestSupport::ScratchFolder folder;
    SampleTest::Channels sine(1, std::vector<float>(22050));
    for (size_t i = 0; i < sine[0].size(); ++i)
        sine[0][i] = 0.5f * float(std::sin(0.06 * double(i)));
    const String path = SampleTest::WriteWav(folder, "s.wav", sine, 44100);

    DSP::Vesk::VeskElement& element = Element();
    std::vector<float> left(32), right(32);
    float* channels[] = {left.data(), right.data()};
    const auto block = [&] {
        DSP::ReferenceElementHost::ProcessCall call(host);
        element.ProcessMainBus(32, channels);
    };
    bool handedOver = false;
    const auto report = TestSupport::RunBlocksWhileEditing(host, block, [&] {
        Controller().GetSynthController(0, true)->LoadSampleFile(path, 0);
        const auto loaded = element.GetPoolSample(0);
        Controller().ApplySelectionToPool(DSP::Region::MakeRectangle(1000, 20000, 50.0f, 5000.0f, 1.0f), 0);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (element.GetPoolSample(0) == loaded && std::chrono::steady_clock::now() < deadline) {
            Controller().PollExtraction();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        handedOver = element.GetPoolSample(0) != loaded;
        Controller().KillAllVoices();
    });

    EXPECT_TRUE(handedOver);
    TestSupport::ExpectAudioSideAlone(report);
}

} // namespace
