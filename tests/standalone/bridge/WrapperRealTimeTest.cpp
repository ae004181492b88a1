// Test labels: realtime
// The standalone's synthesizer on the audio side: full batches from two inputs reach
// the transform's queue without growing it, and a block waits on no lock but the
// processing lock.
#include "standalone/bridge/Wrapper.h"
#include "vesk/plugin/RootEditorObjects.h"

#include "standalone/engine/ElementPlugin.h"
#include "zoriduz/audio/ElementHostImpl.h"

#include "support/RealTimeProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace {

// Two inputs that deliver a set number of channel-pressure messages, from memory
// that reading never frees.
class BurstBackend final : public Platform::Midi::Backend {
public:
    bool Initialize() override { return true; }
    void Terminate() override {}
    int CountDevices() override { return 2; }
    bool GetDeviceInfo(int id, Platform::Midi::PortInfo& info) override
    {
        if (id < 0 || id > 1)
            return false;
        info = {true, "Burst", true, false};
        return true;
    }
    Platform::Midi::Stream* OpenInput(int id) override { return reinterpret_cast<Platform::Midi::Stream*>(&left[id]); }
    Platform::Midi::Stream* OpenOutput(int) override { return nullptr; }
    void Close(Platform::Midi::Stream*) override {}
    bool SetFilter(Platform::Midi::Stream*, uint32_t) override { return true; }
    int Read(Platform::Midi::Stream* stream, Platform::Midi::Event* events, int max) override
    {
        int& pending = *reinterpret_cast<int*>(stream);
        const int n = std::min(pending, max);
        for (int i = 0; i < n; ++i)
            events[i] = {word, 0};
        pending -= n;
        return n;
    }
    std::array<int, 2> left {};
    uint32_t word = 0x000040D0u; // channel pressure, status in the lowest byte
};

TEST(WrapperRealTimeTest, FullBatchesFromTwoInputsAllocateNothing)
{
    Velmar::ElementHostImpl host;
    auto synth = std::make_shared<DSP::VeskTransform>(nullptr, nullptr, &host, 0, checked_value<float> {},
                                                      checked_value<uint32_t> {}, UI::MakeEditorObjects);
    auto backend = std::make_unique<BurstBackend>();
    BurstBackend* midi = backend.get();
    auto* wrapper = new DSP::Wrapper::Wrapper(&host, 44100, 1, synth, std::move(backend));
    Velmar::ElementPlugin slot(wrapper, &host);
    ASSERT_EQ(wrapper->GetOpenedInputCount(), 2u);
    std::vector<float> l(64), r(64);
    float* channels[] = {l.data(), r.data()};
    slot.Process(64, 2, channels); // the first block sets up what a first block sets up
    int allocations = 0;
    for (int block = 0; block < 4; ++block) {
        midi->left = {1024, 1024};
        host.BeginProcessing();
        {
            RealTimeProbe::Scope scope;
            slot.Process(64, 2, channels);
            RealTimeProbe::tCounting = false;
            allocations += RealTimeProbe::gAllocations;
        }
        host.EndProcessing();
        EXPECT_EQ(midi->left, (std::array<int, 2> {0, 0}));
    }
    EXPECT_EQ(allocations, 0);
}

// Notes and the pressure arriving: each block, from the engine's chain call down through the
// wrapper and the transform, waits on no lock but the processing lock. The host's pool
// allocator, whose offset each element marks and rewinds, is only ever tried, and nobody else
// is inside it while a block runs.
TEST(WrapperRealTimeTest, ProcessMainBusWaitsOnNoLockButTheProcessingLock)
{
    Velmar::ElementHostImpl host;
    auto synth = std::make_shared<DSP::VeskTransform>(nullptr, nullptr, &host, 0, checked_value<float> {},
                                                      checked_value<uint32_t> {}, UI::MakeEditorObjects);
    auto backend = std::make_unique<BurstBackend>();
    BurstBackend* midi = backend.get();
    auto* wrapper = new DSP::Wrapper::Wrapper(&host, 44100, 1, synth, std::move(backend));
    Velmar::ElementPlugin slot(wrapper, &host);
    std::vector<float> l(64), r(64);
    float* channels[] = {l.data(), r.data()};
    slot.Process(64, 2, channels);

    const std::vector<RealTimeProbe::AllowedLock> allowed = {
        {RealTimeProbe::MutexOf(host.GetProcessingLock()),
         "the processing lock: the design's one wait, the UI side holds it only briefly"}};
    int processingEntries = 0;
    for (int block = 0; block < 200; ++block) {
        // Note-ons for 60 to 67 first, then the pressure on every block.
        midi->word = block < 8 ? 0x00643C90u + (uint32_t(block) << 8) : 0x000040D0u + (uint32_t(block % 100) << 8);
        midi->left = {1, 1};
        host.BeginProcessing(); // as the engine renders: inside the processing lock
        const RealTimeProbe::Counts counts = RealTimeProbe::CountDuring([&] { slot.Process(64, 2, channels); });
        host.EndProcessing();
        ASSERT_EQ(RealTimeProbe::UnlistedLocks(counts.locked, allowed), "") << "block " << block;
        ASSERT_EQ(counts.busyTries, 0) << "block " << block;
        processingEntries += int(std::count(counts.locked.begin(), counts.locked.end(), allowed[0].mutex));
    }
    EXPECT_GE(processingEntries, 200) << "every block takes the processing lock";
}

} // namespace
