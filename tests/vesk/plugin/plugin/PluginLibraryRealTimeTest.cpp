// Test labels: realtime slow
// Loads the plug-in library as a host does and proves its audio opcodes real-time safe.
#include "support/Eventually.h"
#include "support/RealTimeProbe.h"
#include "support/TestHive.h"

#include "plugincore/PluginRecords.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

namespace {

// Fifty editors in a plain build. Under a sanitizer an editor takes seconds to build beside the
// running blocks: three with the address sanitizer, ten with the real-time one, where the audio
// side's checks are made.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kEditorRounds = 3;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr int kEditorRounds = 3;
#elif __has_feature(realtime_sanitizer)
constexpr int kEditorRounds = 10;
#else
constexpr int kEditorRounds = 50;
#endif
#else
constexpr int kEditorRounds = 50;
#endif

int32_t QuietHost(int32_t, uint32_t, uint32_t, void*, void*)
{
    return 0;
}

class PluginLibraryRealTimeTest : public ::testing::Test, private TestHive::Private {
protected:
    void SetUp() override
    {
        // The editor opened here draws into memory.
        ::setenv("VESK_HEADLESS", "1", 1);
        // The FFT backend the library loads keeps process-wide plans that only process exit
        // releases: the code stays mapped after dlclose so they stay owned.
        library = dlopen(KV_PLUGIN_LIBRARY, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        ASSERT_NE(library, nullptr) << dlerror();
        entry = reinterpret_cast<PluginCoreCallbackFn>(dlsym(library, "PluginCoreCallback"));
        ASSERT_NE(entry, nullptr);
        KvCreationRecord record {};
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
        KvBlockRecord block {};
        block.frames = frames;
        block.channels = channels;
        block.transport = &transport;
        return entry(kPluginMagic, 22, 0, instance, &block);
    }

    int32_t Midi(uint32_t word, uint32_t offset)
    {
        events[0] = word;
        offsets[0] = offset;
        KvMIDIRecord midi {1, 0, events, offsets};
        return entry(kPluginMagic, 23, 0, instance, &midi);
    }

    void* library = nullptr;
    PluginCoreCallbackFn entry = nullptr;
    void* instance = nullptr;
    KvTransport transport {};
    std::vector<float> left, right;
    float* channels[2] = {};
    uint32_t events[1] = {};
    uint32_t offsets[1] = {};

    // The only locks a block may wait for, each with why it may. Opcode 3 takes the audio
    // side's lock and does nothing else, which shows which one it is.
    std::vector<RealTimeProbe::AllowedLock> AllowedLocks()
    {
        const RealTimeProbe::Counts lockOnly = RealTimeProbe::CountDuring(
            [&] { entry(kPluginMagic, 3, 0, instance, nullptr); });
        return {{lockOnly.locked.size() == 1 ? lockOnly.locked[0] : nullptr,
                 "the instance's processing lock: the design's one wait, the UI side holds it only briefly"}};
    }
};

TEST_F(PluginLibraryRealTimeTest, BlocksAndMidiAllocateNothingAndWaitOnlyForTheProcessingLock)
{
    transport.tempo = 120.0;
    transport.positionValid = 1;
    for (int warmUp = 0; warmUp < 2; ++warmUp) {
        ASSERT_EQ(Midi(0x903C6400u, 5), kPluginOk);
        ASSERT_EQ(Block(4096), kPluginOk);
    }
    const std::vector<RealTimeProbe::AllowedLock> allowed = AllowedLocks();
    ASSERT_NE(allowed[0].mutex, nullptr);

    const struct {
        const char* name;
        std::function<int32_t()> call;
    } calls[] = {{"note on", [&] { return Midi(0x903C6400u, 17); }}, {"block of 4096", [&] { return Block(4096); }},
                 {"block of 17", [&] { return Block(17); }},         {"note off", [&] { return Midi(0x803C0000u, 0); }},
                 {"block of 1", [&] { return Block(1); }},           {"block of 64", [&] { return Block(64); }}};
    for (const auto& c : calls) {
        int32_t status = -1;
        const RealTimeProbe::Counts counts = RealTimeProbe::CountDuring([&] { status = c.call(); });
        EXPECT_EQ(status, kPluginOk) << c.name;
        EXPECT_EQ(counts.allocations, 0) << c.name;
        ASSERT_FALSE(counts.locked.empty()) << c.name;
        EXPECT_EQ(counts.locked.front(), allowed[0].mutex) << c.name;
        EXPECT_EQ(RealTimeProbe::UnlistedLocks(counts.locked, allowed), "") << c.name;
        // The pools are only tried, and nobody else is inside one.
        EXPECT_EQ(counts.busyTries, 0) << c.name;
    }
}

// A host opens and closes the editor on its UI thread while its audio thread runs blocks: those
// blocks allocate nothing, wait for no lock but the processing lock, and the UI thread never
// holds a lock the blocks try (the pools') while one runs.
TEST_F(PluginLibraryRealTimeTest, EditorOpenedAndClosedFiftyTimesWhileBlocksRun)
{
    ASSERT_EQ(entry(kPluginMagic, 5, 0, instance, nullptr), kPluginOk);
    for (int warmUp = 0; warmUp < 4; ++warmUp) {
        ASSERT_EQ(Midi(0x903C6400u, 0), kPluginOk);
        ASSERT_EQ(Block(256), kPluginOk);
    }
    const std::vector<RealTimeProbe::AllowedLock> allowed = AllowedLocks();
    // A block whose cycles took nothing from a pool rewinds it without its lock, so the pools a
    // block tries are found in one that starts a note.
    const RealTimeProbe::Counts before = RealTimeProbe::CountDuring([&] {
        Midi(0x903C6400u, 0);
        Block(256);
    });
    ASSERT_EQ(before.allocations, 0);
    std::vector<const void*> tried = RealTimeProbe::TriedMutexes();
    std::erase(tried, allowed[0].mutex);
    ASSERT_FALSE(tried.empty()) << "a block uses the pools";

    std::atomic<bool> stop {false}, watching {false};
    std::atomic<int> blocks {0}, allocating {0}, unlisted {0}, busy {0}, failed {0};
    std::thread audio([&] {
        RealTimeProbe::Watch(tried);
        watching = true;
        std::vector<const void*> locked;
        locked.reserve(RealTimeProbe::kMaxRecorded);
        while (!stop.load()) {
            int32_t status = kPluginOk;
            int allocations = 0, busyTries = 0;
            {
                RealTimeProbe::Processing processing;
                RealTimeProbe::Scope scope;
                status = Block(256);
                RealTimeProbe::tCounting = false;
                allocations = RealTimeProbe::gAllocations;
                busyTries = RealTimeProbe::gBusyTries;
                locked.assign(RealTimeProbe::gLocked, RealTimeProbe::gLocked + RealTimeProbe::gLockedCount);
            }
            failed += status != kPluginOk;
            allocating += allocations != 0;
            busy += busyTries != 0;
            unlisted += !RealTimeProbe::UnlistedLocks(locked, allowed).empty();
            ++blocks;
        }
    });
    EXPECT_TRUE(TestSupport::Eventually([&] { return watching.load(); }));
    // The first block runs before the editor comes, so that the two overlap on a loaded machine.
    EXPECT_TRUE(TestSupport::Eventually([&] { return blocks.load() > 0; }));
    int opened = 0;
    for (int round = 0; round < kEditorRounds; ++round) {
        KvEditorRecord editor {};
        editor.frameWidth = 1080;
        editor.frameHeight = 630;
        opened += entry(kPluginMagic, 28, 1, instance, &editor) == kPluginOk;
        editor.subOperation = 1;
        entry(kPluginMagic, 28, 1, instance, &editor);
    }
    EXPECT_EQ(opened, kEditorRounds);
    const int during = blocks.load();
    // A few more blocks once the last editor is gone.
    EXPECT_TRUE(TestSupport::Eventually([&] { return blocks.load() >= during + 5; }));
    stop = true;
    audio.join();
    EXPECT_GT(blocks.load(), 5);
    EXPECT_EQ(failed.load(), 0);
    EXPECT_EQ(allocating.load(), 0) << "blocks that allocated";
    EXPECT_EQ(unlisted.load(), 0) << "blocks that waited for a lock off the list";
    EXPECT_EQ(busy.load(), 0) << "blocks that found a pool held elsewhere";
    EXPECT_EQ(RealTimeProbe::gForeignHolds.load(), 0) << "pool locks the UI side held while a block ran";
}

} // namespace
