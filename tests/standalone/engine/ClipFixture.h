#pragma once

#include "standalone/engine/Engine.h"

#include "FakeAudioDevice.h"

#include "platform/midi/ScriptedMidi.h"

#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

namespace EngineTest {

// Sample n of the ramp a test clip holds.
inline float RampSample(uint64_t n)
{
    return static_cast<float>(n + 1) / 1024.0f;
}

// Adds a mono recording clip on track 0 and writes a ramp over its first
// frames through the disk writer, as the recorder would. Answers the slot.
inline int32_t AddRampClip(Velmar::Engine& engine, const ScratchFolder& folder, uint32_t clipId, uint64_t length,
                           uint32_t rampFrames)
{
    Velmar::ClipLoadError error;
    int32_t slot = -1;
    engine.GetDiskReader()->AddRecordingClip(error, clipId, 0, 1u, 44100.0f, length, slot, &engine,
                                             String(folder.path.string().c_str()), nullptr);
    EXPECT_FALSE(error.Failed()) << error.message.CStr();
    Velmar::RecordBlockRing& ring = engine.GetDiskWriter()->GetRing();
    Velmar::RecordBlockRing::Block& block = ring.blocks[ring.write.load()];
    for (uint32_t i = 0; i < rampFrames; ++i)
        block.samples[i] = RampSample(i);
    block.used = rampFrames;
    block.channels = 1;
    block.clipId = clipId;
    block.position = 0;
    block.takePosition = 0;
    ring.write = Velmar::RecordBlockRing::Next(ring.write.load());
    engine.GetDiskWriter()->WritePending();
    return slot;
}

// A two-channel engine on the fake device, with a scratch folder for clip files.
struct ClipEngineFixture : ::testing::Test {
    ScratchFolder folder {"engineclips"};
    Velmar::ElementHostImpl host;
    bool ok = false;
    Velmar::Engine engine {2, ok, &host, true, false, false, std::make_unique<Platform::Midi::ScriptedBackend>()};
    FakeDeviceScript script;
    FakeAudioDevice* device = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(ok);
        device = InstallFakeDevice(*engine.GetDevicePool(), script);
    }
};

} // namespace EngineTest
