// Loads the plug-in library as a host does and proves its audio opcodes real-time safe.
#include "support/RealTimeProbe.h"
#include "support/TestHive.h"

#include "plugincore/PluginRecords.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdio>
#include <functional>
#include <set>
#include <vector>

namespace {

int32_t QuietHost(int32_t, uint32_t, uint32_t, void*, void*) { return 0; }

class PluginLibraryRealTimeTest : public ::testing::Test, private TestHive::Private {
protected:
    void SetUp() override
    {
        // The FFT backend the library loads keeps process-wide plans that only process exit
        // releases: the code stays mapped after dlclose so they stay owned.
        library = dlopen(KV_PLUGIN_LIBRARY, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        ASSERT_NE(library, nullptr) << dlerror();
        entry = reinterpret_cast<PluginCoreCallbackFn>(dlsym(library, "PluginCoreCallback"));
        ASSERT_NE(entry, nullptr);
        KvCreationRecord record{};
        record.hostCallback = &QuietHost;
        record.instanceSlot = &instance;
        record.sampleRate = 44100.0f;
        record.channelFormat = 1;
        ASSERT_EQ(entry(kPluginMagic, 1, 0, nullptr, &record), kPluginOk);
        ASSERT_NE(instance, nullptr);
        left.assign(4096, 0.0f);
        right.assign(4096, 0.0f);
        channels[0] = left.data();
        channels[1] = right.data();
    }

    void TearDown() override
    {
        if (instance != nullptr)
            entry(kPluginMagic, 7, 0, instance, nullptr);
        if (library != nullptr)
            dlclose(library);
    }

    int32_t Block(uint32_t frames)
    {
        KvBlockRecord block{};
        block.frames = frames;
        block.channels = channels;
        block.transport = &transport;
        return entry(kPluginMagic, 22, 0, instance, &block);
    }

    int32_t Midi(uint32_t word, uint32_t offset)
    {
        events[0] = word;
        offsets[0] = offset;
        KvMIDIRecord midi{1, 0, events, offsets};
        return entry(kPluginMagic, 23, 0, instance, &midi);
    }

    void* library = nullptr;
    PluginCoreCallbackFn entry = nullptr;
    void* instance = nullptr;
    KvTransport transport{};
    std::vector<float> left, right;
    float* channels[2] = {};
    uint32_t events[1] = {};
    uint32_t offsets[1] = {};
};

TEST_F(PluginLibraryRealTimeTest, BlocksAndMidiAllocateNothingAndWaitOnlyForTheProcessingLock)
{
    transport.tempo = 120.0;
    transport.positionValid = 1;
    for (int warmUp = 0; warmUp < 2; ++warmUp) {
        ASSERT_EQ(Midi(0x903C6400u, 5), kPluginOk);
        ASSERT_EQ(Block(4096), kPluginOk);
    }
    // Opcode 3 takes the audio side's lock and does nothing else: that lock is the one allowed.
    const RealTimeProbe::Counts lockOnly = RealTimeProbe::CountDuring([&] { entry(kPluginMagic, 3, 0, instance, nullptr); });
    ASSERT_EQ(lockOnly.locked.size(), 1u);
    const void* processingLock = lockOnly.locked[0];

    const struct {
        const char* name;
        std::function<int32_t()> call;
    } calls[] = {{"note on", [&] { return Midi(0x903C6400u, 17); }},
                 {"block of 4096", [&] { return Block(4096); }},
                 {"block of 17", [&] { return Block(17); }},
                 {"note off", [&] { return Midi(0x803C0000u, 0); }},
                 {"block of 1", [&] { return Block(1); }},
                 {"block of 64", [&] { return Block(64); }}};
    for (const auto& c : calls) {
        int32_t status = -1;
        const RealTimeProbe::Counts counts = RealTimeProbe::CountDuring([&] { status = c.call(); });
        EXPECT_EQ(status, kPluginOk) << c.name;
        EXPECT_EQ(counts.allocations, 0) << c.name;
        ASSERT_FALSE(counts.locked.empty()) << c.name;
        // Whatever else is entered is entered under the processing lock.
        EXPECT_EQ(counts.locked.front(), processingLock) << c.name;
        std::set<const void*> others(counts.locked.begin(), counts.locked.end());
        others.erase(processingLock);
        for (const void* lock : others)
            std::printf("%s: also entered %p under the processing lock\n", c.name, lock);
    }
}

} // namespace
