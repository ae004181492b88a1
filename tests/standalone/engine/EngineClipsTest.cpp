// Clip slots through the engine: recording armed slots into their clips and
// playing clips from the disk reader's rings, on a fake device with the disk
// thread running.
#include "standalone/engine/Engine.h"

#include "ClipFixture.h"

#include "support/RealTimeProbe.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace {

using Frames = std::vector<std::vector<float>>;

struct ClipEngine : EngineTest::ClipEngineFixture {
    void SetUp() override
    {
        ClipEngineFixture::SetUp();
        engine.SetInputChannelCount(2);
    }

    int32_t AddRecordingClip(uint32_t id, uint32_t channels, uint64_t length)
    {
        Velmar::ClipLoadError error;
        int32_t slot = -1;
        engine.GetDiskReader()->AddRecordingClip(error, id, 0, channels, 44100.0f, length, slot, &engine,
                                                 String(folder.path.string().c_str()), nullptr);
        EXPECT_FALSE(error.Failed()) << error.message.CStr();
        return slot;
    }

    void StartOrFail()
    {
        String error;
        ASSERT_TRUE(engine.Start(error)) << error;
    }

    std::vector<float> ReadBack(uint32_t id, uint32_t frames)
    {
        Velmar::Clip* clip = engine.GetDiskReader()->FindClip(id);
        auto reader = clip->CreateReader(0);
        std::vector<float> out(std::size_t{frames} * static_cast<std::size_t>(clip->GetChannelCount()));
        uint32_t got = 0;
        int error = 0;
        EXPECT_TRUE(clip->ReadInterleaved(reader.get(), frames, out.data(), &got, &error));
        EXPECT_EQ(got, frames);
        return out;
    }
};

// Without the engine at hand the slot travels through "Velmar::Engine-DiskReader";
// a stopped engine's service delivers it.
TEST_F(ClipEngine, ClipAddedThroughThePipeReachesAStoppedEngine)
{
    Velmar::ClipLoadError error;
    int32_t slot = -1;
    engine.GetDiskReader()->AddRecordingClip(error, 9, 3, 2u, 44100.0f, uint64_t{500}, slot, nullptr,
                                             String(folder.path.string().c_str()), nullptr);
    ASSERT_FALSE(error.Failed());
    EXPECT_FALSE(engine.GetClipSlot(static_cast<uint32_t>(slot)).used);
    engine.Service();
    const Velmar::ClipSlot& filled = engine.GetClipSlot(static_cast<uint32_t>(slot));
    EXPECT_TRUE(filled.used);
    EXPECT_EQ(filled.clipId, 9u);
    EXPECT_EQ(filled.length, 500u);
    EXPECT_EQ(engine.GetTrack(3).clipSlots, (std::vector<uint32_t>{static_cast<uint32_t>(slot)}));
}

TEST_F(ClipEngine, ClipRequestsStopTheEngineAndAnswerTheClip)
{
    folder.Put("noise.wav", std::vector<uint8_t>(64, 0x11));
    StartOrFail();
    Velmar::ClipLoadError error;
    Velmar::Clip* clip = reinterpret_cast<Velmar::Clip*>(1);
    int32_t slot = -1;
    engine.AddClip(&error, 5, 0, String((folder.path / "noise.wav").c_str()), &clip, &slot);
    EXPECT_EQ(engine.GetState(), Velmar::Stopped);
    EXPECT_EQ(error.code, Velmar::ClipLoadError::InvalidFile);
    EXPECT_EQ(clip, nullptr);

    engine.SetDefaultRecordPath(String(folder.path.c_str()));
    Velmar::ClipRequest request;
    Velmar::ClipLoadError recordError;
    request.error = &recordError;
    request.clipId = 6;
    request.track = 2u;
    request.channels = 1u;
    request.sampleRate = 44100.0f;
    request.length = uint64_t{10};
    request.clipOut = &clip;
    request.slotOut = &slot;
    engine.AddRecordingClip(request);
    ASSERT_FALSE(recordError.Failed()) << recordError.message.CStr();
    EXPECT_EQ(clip, engine.GetDiskReader()->FindClip(6));
    EXPECT_TRUE(engine.GetClipSlot(static_cast<uint32_t>(slot)).used);
    // The default record folder took the clip's temporary file.
    EXPECT_TRUE(clip->GetTempFile()->GetPath().StartsWith(String(folder.path.c_str())));
}

constexpr float kStep = 1.0f / 8388608.0f; // n / 2^23 is exact in floats

TEST_F(ClipEngine, RecordedInputIsOneUnbrokenRunOfTheCounter)
{
    const int32_t slot = AddRecordingClip(1, 2, 0);
    engine.SetClipSlotArmed(static_cast<uint32_t>(slot), true);
    engine.SetRecordArmed(true);
    engine.SetPlaying(true, false);
    StartOrFail();
    constexpr uint32_t kBlocks = 100;
    constexpr uint32_t kFrames = 500; // not a divisor of the writer's block
    device->RunBlocks(
        kBlocks, kFrames,
        [&](uint32_t block, Frames& in, Frames&) {
            for (auto& channel : in)
                for (uint32_t i = 0; i < kFrames; ++i)
                    channel[i] = static_cast<float>(block * kFrames + i) * kStep;
        },
        nullptr);
    engine.Stop();

    const uint32_t total = kBlocks * kFrames;
    Velmar::Clip* clip = engine.GetDiskReader()->FindClip(1);
    ASSERT_EQ(clip->GetVersionLength(0), total);
    const std::vector<float> samples = ReadBack(1, total);
    for (uint32_t n = 0; n < total; ++n) {
        ASSERT_EQ(samples[2 * n], static_cast<float>(n) * kStep) << n;
        ASSERT_EQ(samples[2 * n + 1], static_cast<float>(n) * kStep) << n;
    }
    // Every block that landed is reported to the UI.
    uint64_t last = 0;
    engine.GetDiskReader()->clipDataRecorded.connect([&](uint32_t, uint64_t, uint64_t l) { last = l; });
    engine.GetDiskReaderPipe()->ProcessLow();
    EXPECT_EQ(last, total - 1);
}

TEST_F(ClipEngine, PlayingClipReachesTheOutputsWithoutAllocating)
{
    const int32_t slot = AddRecordingClip(2, 1, 2000);
    ASSERT_EQ(slot, 0);
    // Put a short run of audio into the clip as the writer would.
    Velmar::RecordBlockRing& ring = engine.GetDiskWriter()->GetRing();
    Velmar::RecordBlockRing::Block& block = ring.blocks[0];
    std::fill_n(block.samples.begin(), 4, 0.5f);
    block.used = 4;
    block.channels = 1;
    block.clipId = 2;
    block.position = 10;
    ring.write = 1;
    engine.GetDiskWriter()->WritePending();
    engine.SetPlaying(true, false);
    StartOrFail();

    int allocations = 0;
    std::vector<const void*> locked;
    Frames first;
    device->RunBlocks(
        4, 512,
        [](uint32_t, Frames&, Frames&) {
            RealTimeProbe::gAllocations = 0;
            RealTimeProbe::gLockedCount = 0;
            RealTimeProbe::tCounting = true;
        },
        [&](uint32_t b, Frames&, Frames& out) {
            RealTimeProbe::tCounting = false;
            allocations += RealTimeProbe::gAllocations;
            for (const void* m : RealTimeProbe::LockedMutexes())
                locked.push_back(m);
            if (b == 0)
                first = out;
        });
    EXPECT_EQ(allocations, 0);
    EXPECT_TRUE(locked.empty());
    ASSERT_EQ(first.size(), 2u);
    for (uint32_t i = 0; i < 20; ++i) {
        const float expected = i >= 10 && i < 14 ? 0.5f : 0.0f;
        EXPECT_EQ(first[0][i], expected) << i; // a mono clip sounds in both outputs
        EXPECT_EQ(first[1][i], expected) << i;
    }
}

TEST_F(ClipEngine, RecordingWhileClipsPlayAllocatesNothing)
{
    AddRecordingClip(3, 2, 100000);
    const int32_t recording = AddRecordingClip(4, 2, 0);
    engine.SetClipSlotArmed(static_cast<uint32_t>(recording), true);
    engine.SetRecordArmed(true);
    engine.SetRecordingOutput(true, String((folder.path / "out.wav").c_str()));
    engine.SetPlaying(true, false);
    StartOrFail();
    int allocations = 0;
    std::vector<const void*> locked;
    device->RunBlocks(
        60, 512,
        [](uint32_t, Frames&, Frames&) {
            RealTimeProbe::gAllocations = 0;
            RealTimeProbe::gLockedCount = 0;
            RealTimeProbe::tCounting = true;
        },
        [&](uint32_t, Frames&, Frames&) {
            RealTimeProbe::tCounting = false;
            allocations += RealTimeProbe::gAllocations;
            for (const void* m : RealTimeProbe::LockedMutexes())
                locked.push_back(m);
        });
    EXPECT_EQ(allocations, 0);
    EXPECT_TRUE(locked.empty()) << locked.size();
    engine.Stop();
    EXPECT_EQ(engine.GetDiskReader()->FindClip(4)->GetVersionLength(0), 60u * 512u);
    // The output file was encoded off the device thread: 44-byte header, 16-bit stereo.
    EXPECT_EQ(std::filesystem::file_size(folder.path / "out.wav"), 44u + 60u * 512u * 4u);
    EXPECT_EQ(engine.GetOutputRecordDroppedBlocks(), 0u);
}

} // namespace
