// Full batches from two inputs reach the transform's queue without growing it.
#include "standalone/bridge/Wrapper.h"

#include "standalone/engine/ElementPlugin.h"
#include "zoriduz/audio/ElementHostImpl.h"

#include "support/RealTimeProbe.h"

#include <gtest/gtest.h>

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
            events[i] = {0x000040D0u, 0};
        pending -= n;
        return n;
    }
    std::array<int, 2> left{};
};

TEST(WrapperRealTimeTest, FullBatchesFromTwoInputsAllocateNothing)
{
    Velmar::ElementHostImpl host;
    auto synth = std::make_shared<DSP::VeskTransform>(nullptr, nullptr, &host, 0);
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
        EXPECT_EQ(midi->left, (std::array<int, 2>{0, 0}));
    }
    EXPECT_EQ(allocations, 0);
}

} // namespace
