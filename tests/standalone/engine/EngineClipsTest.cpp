// Clip slots through the engine: recording armed slots into their clips and
// playing clips from the disk reader's rings, on a fake device with the disk
// thread running.
#include "standalone/engine/Engine.h"

#include "../disk/SmallDisk.h"
#include "ClipFixture.h"
#include "TestPlugin.h"

#include "support/RealTimeProbe.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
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

    // Services the reader's UI pipe until done holds, for at most 30 s.
    bool WaitFor(const std::function<bool()>& done)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until)
                return false;
            engine.GetDiskReaderPipe()->ProcessLow();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }

    uint64_t Position()
    {
        uint64_t position = 0;
        EXPECT_TRUE(engine.GetPlayPosition(position));
        return position;
    }

    std::vector<float> ReadBack(uint32_t id, uint32_t frames)
    {
        Velmar::Clip* clip = engine.GetDiskReader()->FindClip(id);
        auto reader = clip->CreateReader(0);
        std::vector<float> out(std::size_t {frames} * static_cast<std::size_t>(clip->GetChannelCount()));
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
    engine.GetDiskReader()->AddRecordingClip(error, 9, 3, 2u, 44100.0f, uint64_t {500}, slot, nullptr,
                                             String(folder.path.string().c_str()), nullptr);
    ASSERT_FALSE(error.Failed());
    EXPECT_FALSE(engine.GetClipSlot(static_cast<uint32_t>(slot)).used);
    engine.Service();
    const Velmar::ClipSlot& filled = engine.GetClipSlot(static_cast<uint32_t>(slot));
    EXPECT_TRUE(filled.used);
    EXPECT_EQ(filled.clipId, 9u);
    EXPECT_EQ(filled.length, 500u);
    EXPECT_EQ(engine.GetTrack(3).clipSlots, (std::vector<uint32_t> {static_cast<uint32_t>(slot)}));
}

TEST_F(ClipEngine, ClipRequestsStopTheEngineAndAnswerTheClip)
{
    folder.Put("noise.wav", std::vector<uint8_t>(64, 0x11));
    StartOrFail();
    // The UI reaches these through the engine's interface.
    Velmar::EngineUI& ui = engine;
    Velmar::ClipLoadError error;
    Velmar::Clip* clip = reinterpret_cast<Velmar::Clip*>(1);
    int32_t slot = -1;
    ui.AddClip(&error, 5, 0, String((folder.path / "noise.wav").c_str()), &clip, &slot);
    EXPECT_EQ(engine.GetState(), Velmar::Stopped);
    EXPECT_EQ(error.code, Velmar::ClipLoadError::InvalidFile);
    EXPECT_EQ(clip, nullptr);

    ui.SetDefaultRecordPath(String(folder.path.c_str()));
    EXPECT_TRUE(ui.GetDefaultRecordPath() == folder.path.c_str());
    Velmar::ClipRequest request;
    Velmar::ClipLoadError recordError;
    request.error = &recordError;
    request.clipId = 6;
    request.track = 2u;
    request.channels = 1u;
    request.sampleRate = 44100.0f;
    request.length = uint64_t {10};
    request.clipOut = &clip;
    request.slotOut = &slot;
    ui.AddRecordingClip(request);
    ASSERT_FALSE(recordError.Failed()) << recordError.message.CStr();
    EXPECT_EQ(clip, engine.GetDiskReader()->FindClip(6));
    EXPECT_TRUE(engine.GetClipSlot(static_cast<uint32_t>(slot)).used);
    // The default record folder took the clip's temporary file.
    EXPECT_TRUE(clip->GetTempFile()->GetPath().StartsWith(String(folder.path.c_str())));
}

constexpr float kStep = 1.0f / 8388608.0f; // n / 2^23 is exact in floats

// Both inputs carry the timeline frame counter.
void FeedCounter(uint32_t block, uint32_t frames, Frames& in)
{
    for (auto& channel : in)
        for (uint32_t i = 0; i < frames; ++i)
            channel[i] = static_cast<float>(block * frames + i) * kStep;
}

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
        kBlocks, kFrames, [&](uint32_t block, Frames& in, Frames&) { FeedCounter(block, kFrames, in); }, nullptr);
    engine.Stop();

    const uint32_t total = kBlocks * kFrames;
    Velmar::Clip* clip = engine.GetDiskReader()->FindClip(1);
    ASSERT_EQ(clip->GetVersionLength(0), total);
    const std::vector<float> samples = ReadBack(1, total);
    for (uint32_t n = 0; n < total; ++n) {
        ASSERT_EQ(samples[2 * n], static_cast<float>(n) * kStep) << n;
        ASSERT_EQ(samples[2 * n + 1], static_cast<float>(n) * kStep) << n;
    }
    // Every block that landed is reported to the UI, which holds only the interface.
    Velmar::EngineUI& ui = engine;
    uint32_t clipId = 0;
    uint64_t last = 0;
    ui.clipDataRecorded.connect([&](uint32_t id, uint64_t, uint64_t l) {
        clipId = id;
        last = l;
    });
    ui.GetDiskReaderPipe()->ProcessLow();
    EXPECT_EQ(clipId, 1u);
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

// Inside the punch range the armed slot records and the track hears the input;
// outside it nothing is written, and the take ends with the block that punched out.
TEST_F(ClipEngine, PunchRangeRecordsOnlyInsideIt)
{
    const int32_t slot = AddRecordingClip(1, 2, 0);
    engine.SetClipSlotArmed(static_cast<uint32_t>(slot), true);
    engine.SetRecordArmed(true);
    engine.RequestPunch(300, 799);
    engine.RequestPlaying(true);
    StartOrFail();
    constexpr uint32_t kFrames = 256;
    std::vector<float> second;
    device->RunBlocks(
        6, kFrames, [&](uint32_t block, Frames& in, Frames&) { FeedCounter(block, kFrames, in); },
        [&](uint32_t block, Frames&, Frames& out) {
            if (block == 1)
                second = out[0];
        });
    for (uint32_t i = 0; i < kFrames; ++i) // frames 256 to 511
        ASSERT_EQ(second[i], i + 256 < 300 ? 0.0f : static_cast<float>(i + 256) * kStep) << i;

    // Still playing: only the punch-out closed the writer's block.
    uint64_t last = 0;
    engine.GetDiskReader()->clipDataRecorded.connect([&](uint32_t, uint64_t, uint64_t l) { last = l; });
    ASSERT_TRUE(WaitFor([&] { return last == 799; })) << last;
    engine.Stop();
    ASSERT_EQ(engine.GetDiskReader()->FindClip(1)->GetVersionLength(0), 800u);
    const std::vector<float> samples = ReadBack(1, 800);
    for (uint32_t n = 0; n < 800; ++n)
        ASSERT_EQ(samples[2 * n + 1], n < 300 ? 0.0f : static_cast<float>(n) * kStep) << n;
}

// Which buffers the input chain (2) and the record chain (4) process. Chain 2
// always takes the input; chain 4 takes it while a slot holding a clip is armed
// (or, stopped, while record is armed), else it takes the outputs. A slot armed
// before any clip reached it records nothing and leaves chain 4 on the outputs.
// Arming a slot twice, or disarming one never armed, changes nothing.
struct InputChainCase {
    const char* name;
    bool playing;
    bool recordArmed;
    enum Arm { None, SlotWithClip, EmptySlot } arm;
    bool chainFourOnInput;
    bool rearmAndDisarmAnother = false;
};

class InputChains : public ClipEngine, public ::testing::WithParamInterface<InputChainCase> {};

TEST_P(InputChains, SeeTheInputOrTheOutputs)
{
    const InputChainCase& c = GetParam();
    constexpr float kInput = 0.25f;
    constexpr float kSynth = 0.125f;
    const int32_t slot = AddRecordingClip(1, 2, 0);
    if (c.arm != InputChainCase::None)
        engine.SetClipSlotArmed(c.arm == InputChainCase::SlotWithClip ? static_cast<uint32_t>(slot) : 100u, true);
    if (c.rearmAndDisarmAnother) {
        engine.SetClipSlotArmed(static_cast<uint32_t>(slot), true);
        engine.SetClipSlotArmed(101u, false);
        engine.SetClipSlotArmed(101u, false);
    }
    engine.SetRecordArmed(c.recordArmed);
    engine.SetPlaying(c.playing, false);

    auto* synth = new EngineTest::TestPlugin();
    synth->body = EngineTest::Writes(kSynth);
    auto* input = new EngineTest::TestPlugin(); // doubles what it gets
    std::vector<float> inputSaw;
    input->body = [&](uint32_t frames, uint32_t channels, float** buffers) {
        inputSaw.push_back(buffers[channels - 1][frames - 1]);
        for (uint32_t ch = 0; ch < channels; ++ch)
            for (uint32_t i = 0; i < frames; ++i)
                buffers[ch][i] *= 2.0f;
    };
    auto* record = new EngineTest::TestPlugin(); // adds 1
    std::vector<float> recordSaw;
    record->body = [&](uint32_t frames, uint32_t channels, float** buffers) {
        recordSaw.push_back(buffers[channels - 1][frames - 1]);
        for (uint32_t ch = 0; ch < channels; ++ch)
            for (uint32_t i = 0; i < frames; ++i)
                buffers[ch][i] += 1.0f;
    };
    engine.InsertChainPlugin(synth, 0, false, 0);
    engine.InsertChainPlugin(input, 0, false, 2);
    engine.InsertChainPlugin(record, 0, false, 4);
    StartOrFail();
    constexpr uint32_t kBlocks = 4;
    constexpr uint32_t kFrames = 256;
    device->RunBlocks(
        kBlocks, kFrames,
        [&](uint32_t, Frames& in, Frames&) {
            for (auto& channel : in)
                std::fill(channel.begin(), channel.end(), kInput);
        },
        nullptr);
    engine.Stop();

    EXPECT_EQ(inputSaw, std::vector<float>(kBlocks, kInput));
    EXPECT_EQ(recordSaw, std::vector<float>(kBlocks, c.chainFourOnInput ? 2.0f * kInput : kSynth));
    if (c.playing && c.arm == InputChainCase::SlotWithClip) {
        // The take holds the input after both chains.
        ASSERT_EQ(engine.GetDiskReader()->FindClip(1)->GetVersionLength(0), kBlocks * kFrames);
        const std::vector<float> samples = ReadBack(1, kBlocks * kFrames);
        for (std::size_t n = 0; n < samples.size(); ++n)
            ASSERT_EQ(samples[n], 2.0f * kInput + 1.0f) << n;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Transport, InputChains,
    ::testing::Values(InputChainCase {"PlayingNothingArmed", true, false, InputChainCase::None, false},
                      InputChainCase {"PlayingRecordArmedOnly", true, true, InputChainCase::None, false},
                      InputChainCase {"PlayingSlotArmed", true, true, InputChainCase::SlotWithClip, true},
                      InputChainCase {"PlayingEmptySlotArmed", true, true, InputChainCase::EmptySlot, false},
                      InputChainCase {"StoppedNothingArmed", false, false, InputChainCase::None, false},
                      InputChainCase {"StoppedRecordArmed", false, true, InputChainCase::None, true},
                      InputChainCase {"StoppedSlotArmed", false, false, InputChainCase::SlotWithClip, true},
                      InputChainCase {"StoppedEmptySlotArmed", false, false, InputChainCase::EmptySlot, false},
                      InputChainCase {"StoppedSlotRearmedOtherDisarmed", false, false, InputChainCase::SlotWithClip,
                                      true, true}),
    [](const ::testing::TestParamInfo<InputChainCase>& info) { return std::string(info.param.name); });

// A slot on its clip's realtime buffers plays their chunks, reports each chunk's
// first use, and holds the transport when they run short until they are full again.
TEST_F(ClipEngine, RealtimeBuffersPlayAndHoldTheTransportWhenShort)
{
    const int32_t slot = AddRecordingClip(7, 2, 100000);
    engine.SetClipSlotRealtime(static_cast<uint32_t>(slot), true);
    Velmar::RealtimeChunkRing* ring = engine.GetClipSlot(static_cast<uint32_t>(slot)).realtimeBuffers;
    ASSERT_NE(ring, nullptr);
    ASSERT_NE(ring->holder, nullptr);
    // What a producer does: the next chunk holds [first, last] of the clip; left is
    // n / 2^23 and right its negative.
    const auto produce = [&](int64_t first, int64_t last, int32_t tag) {
        const uint32_t write = ring->write.load();
        Velmar::RealtimeBuffer& chunk = ring->Chunk(write);
        ASSERT_EQ(chunk.channels.size(), 2u);
        for (int64_t n = first; n <= last; ++n) {
            chunk.channels[0][n - first] = static_cast<float>(n) * kStep;
            chunk.channels[1][n - first] = -static_cast<float>(n) * kStep;
        }
        chunk.first = first;
        chunk.second = last;
        chunk.third = 0;
        chunk.fourth = tag;
        ring->write.store(Velmar::RealtimeChunkRing::Next(write));
    };
    produce(0, 299, 7);
    produce(300, 599, 8);
    engine.SetPlaying(true, false);
    ring->refill = false;
    StartOrFail();

    int allocations = 0;
    std::size_t locks = 0;
    std::vector<Frames> outputs;
    const auto run = [&](uint32_t blocks) {
        device->RunBlocks(
            blocks, 512,
            [](uint32_t, Frames&, Frames&) {
                RealTimeProbe::gAllocations = 0;
                RealTimeProbe::gLockedCount = 0;
                RealTimeProbe::tCounting = true;
            },
            [&](uint32_t, Frames&, Frames& out) {
                RealTimeProbe::tCounting = false;
                allocations += RealTimeProbe::gAllocations;
                locks += RealTimeProbe::LockedMutexes().size();
                outputs.push_back(out);
            });
    };
    run(3);
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(locks, 0u);
    std::vector<Velmar::PlayHeadRecord> records;
    Velmar::PlayHeadRecord record;
    while (engine.GetPlayHeadHistory().Pop(record))
        records.push_back(record);
    ASSERT_EQ(records.size(), 3u);
    // Block 0 plays 0 to 511 across both chunks.
    for (uint32_t i = 0; i < 512; ++i) {
        ASSERT_EQ(outputs[0][0][i], static_cast<float>(i) * kStep) << i;
        ASSERT_EQ(outputs[0][1][i], -static_cast<float>(i) * kStep) << i;
    }
    EXPECT_EQ(records[0].clipEvents[0].valid, 1);
    EXPECT_EQ(records[0].clipEvents[0].offset, 0u);
    EXPECT_EQ(records[0].clipEvents[0].tag, 7u);
    EXPECT_EQ(records[0].clipEvents[1].offset, 300u);
    EXPECT_EQ(records[0].clipEvents[1].tag, 8u);
    EXPECT_EQ(records[0].clipEvents[2].valid, 0);
    EXPECT_EQ(records[0].waitingForReadAhead, 0);
    // Block 1 has 88 frames left, then waits at 600.
    EXPECT_EQ(outputs[1][0][87], 599.0f * kStep);
    EXPECT_EQ(outputs[1][0][88], 0.0f);
    EXPECT_EQ(records[1].clipEvents[0].valid, 0); // chunk 8 was already playing
    EXPECT_EQ(records[1].framesAdvanced, 88u);
    EXPECT_EQ(records[1].endPosition, 600u);
    EXPECT_EQ(records[1].waitingForReadAhead, 1);
    // Block 2: still short of a full ring, the transport stands.
    EXPECT_EQ(records[2].startPosition, 600u);
    EXPECT_EQ(records[2].endPosition, 600u);
    EXPECT_EQ(records[2].waitingForReadAhead, 1);

    for (int32_t c = 0; c < 4; ++c)
        produce(600 + c * 1000, 600 + c * 1000 + 999, 20 + c);
    ASSERT_TRUE(ring->IsFull());
    outputs.clear();
    run(1);
    EXPECT_EQ(outputs[0][0][0], 600.0f * kStep);
    EXPECT_EQ(outputs[0][1][511], -1111.0f * kStep);
    EXPECT_EQ(Position(), 1112u);
}

// A full disk under a running engine: the recording fails once with error 8 while
// the engine plays on; the clip keeps every whole block and the output WAV is finished.
TEST_F(ClipEngine, FullDiskEndsRecordingWhileTheEnginePlaysOn)
{
    SmallDisk disk;
    if (!disk.mounted)
        GTEST_SKIP() << "needs root for a private tmpfs";
    Velmar::ClipLoadError error;
    int32_t slot = -1;
    engine.GetDiskReader()->AddRecordingClip(error, 1, 0, 2u, 44100.0f, uint64_t {0}, slot, &engine,
                                             String(disk.folder.path.c_str()), nullptr);
    ASSERT_FALSE(error.Failed()) << error.message.CStr();
    std::vector<Velmar::DiskWriterError> failures;
    Velmar::EngineUI& ui = engine;
    ui.clipRecordFailed.connect([&](uint32_t, Velmar::DiskWriterError e) { failures.push_back(e); });
    const auto wav = disk.folder.path / "out.wav";
    engine.SetRecordingOutput(true, String(wav.c_str()));
    engine.SetPlaying(true, false);
    StartOrFail();
    constexpr uint32_t kFrames = 512;
    uint32_t block = 0;
    const auto play = [&](uint32_t blocks) {
        device->RunBlocks(
            blocks, kFrames, [&](uint32_t, Frames& in, Frames&) { FeedCounter(block++, kFrames, in); }, nullptr);
    };
    // The output file is under way before the clip fills the disk.
    play(20);
    ASSERT_TRUE(WaitFor([&] {
        std::error_code missing;
        const auto size = std::filesystem::file_size(wav, missing);
        return !missing && size > 44;
    }));
    const uint64_t recordFrom = uint64_t {block} * kFrames;
    engine.RequestSlotArmed(static_cast<uint32_t>(slot), true);
    engine.SetRecordArmed(true);
    // About 12 bytes a frame reach the disk: 1 MiB is full after some 90000 frames.
    play(300);
    ASSERT_TRUE(WaitFor([&] { return !failures.empty() && !engine.IsRecordingOutput(); }));
    play(100);
    EXPECT_EQ(engine.GetState(), Velmar::Running);
    EXPECT_EQ(Position(), uint64_t {block} * kFrames);
    engine.Stop();
    engine.GetDiskReaderPipe()->ProcessLow();
    EXPECT_EQ(failures, (std::vector<Velmar::DiskWriterError> {8}));
    EXPECT_EQ(engine.GetOutputRecordError(), ENOSPC);

    Velmar::Clip* clip = engine.GetDiskReader()->FindClip(1);
    const uint64_t length = clip->GetVersionLength(0);
    ASSERT_GT(length, 0u);
    ASSERT_GT(length, recordFrom);
    EXPECT_EQ((length - recordFrom) % Velmar::RecordBlockRing::kBlockFrames, 0u); // whole blocks
    EXPECT_LT(length, uint64_t {block} * kFrames);
    const std::vector<float> samples = ReadBack(1, static_cast<uint32_t>(length));
    for (uint32_t n = 0; n < length; ++n)
        ASSERT_EQ(samples[2 * n], n < recordFrom ? 0.0f : static_cast<float>(n) * kStep) << n;

    SF_INFO info {};
    SNDFILE* file = sf_open(wav.c_str(), SFM_READ, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    sf_close(file);
    EXPECT_GT(info.frames, 0);
    EXPECT_EQ(std::filesystem::file_size(wav), 44u + static_cast<uint64_t>(info.frames) * 4u);
}

} // namespace
