/*
 * Checks that OutputRecorder turns pushed audio into WAV files and stops by itself when the disk
 * refuses. Push only queues blocks in a ring; Service, called here on the same thread, writes them
 * out, and a Service after SetRecording(false) leaves a finished file. The files are judged by
 * reading them with libsndfile. The last test runs the recorder next to a DiskWriter on one tiny
 * disk, so both meet the lack of space.
 */
#include "standalone/disk/OutputRecorder.h"

#include "standalone/disk/DiskReader.h"
#include "standalone/disk/DiskWriter.h"

#include "SmallDisk.h"

#include "support/ScratchFolder.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cerrno>
#include <filesystem>

namespace {

struct Stereo {
    explicit Stereo(uint32_t frames, float value = 0.25f) : left(frames, value), right(frames, -value) {}
    float* const* Pointers() { return pointers; }
    std::vector<float> left;
    std::vector<float> right;
    // Points into the two vectors, so it has to be declared after them. A copied Stereo would
    // still point at the original's samples.
    float* pointers[2] = {left.data(), right.data()};
};

// Frames and channels as libsndfile reads the finished file.
struct WavInfo {
    // Tells a file that could not be opened from one that opened with zero frames.
    bool opened = false;
    sf_count_t frames = 0;
    int channels = 0;
    int rate = 0;
};

WavInfo ReadWav(const std::filesystem::path& path)
{
    // libsndfile expects a zeroed SF_INFO when opening for reading and fills it in on success, so
    // its values remain usable after the close.
    SF_INFO info {};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file)
        return {};
    sf_close(file);
    return {true, info.frames, info.channels, info.samplerate};
}

TEST(OutputRecorderTest, RecordsBlocksAndStartsAFreshFileWhenTheFormatChanges)
{
    ScratchFolder folder("outputrecorder");
    Velmar::OutputRecorder recorder(2);
    const auto first = folder.path / "first.wav";
    recorder.SetRecording(true, String(first.c_str()));
    Stereo block(5000); // more than one ring block
    recorder.Push(5000, 2, 44100, block.Pointers());
    recorder.Push(5000, 2, 44100, block.Pointers());
    recorder.Service();
    const auto second = folder.path / "second.wav";
    recorder.SetRecording(true, String(second.c_str()));
    recorder.Push(100, 1, 48000, block.Pointers());
    recorder.SetRecording(false, {});
    // Recording is already off here, yet the block queued before that must still be written and
    // the file completed: switching off does not discard what the ring holds.
    recorder.Service();
    recorder.Push(100, 2, 48000, block.Pointers()); // off: ignored

    const WavInfo a = ReadWav(first);
    ASSERT_TRUE(a.opened);
    EXPECT_EQ(a.frames, 10000);
    EXPECT_EQ(a.channels, 2);
    EXPECT_EQ(a.rate, 44100);
    const WavInfo b = ReadWav(second);
    ASSERT_TRUE(b.opened);
    EXPECT_EQ(b.frames, 100);
    EXPECT_EQ(b.channels, 1);
    EXPECT_EQ(b.rate, 48000);
    EXPECT_EQ(recorder.GetLastError(), 0);
}

TEST(OutputRecorderTest, FullRingDropsWholeBlocksAndCountsThem)
{
    ScratchFolder folder("outputrecorderfull");
    Velmar::OutputRecorder recorder(2);
    recorder.SetRecording(true, String((folder.path / "out.wav").c_str()));
    Stereo block(Velmar::OutputRecorder::kBlockFrames);
    // Nothing is serviced in between, so only kBlocks - 1 blocks fit. Of kBlocks + 9 pushes that
    // leaves 10 dropped, and the file below holds exactly the blocks that fitted.
    for (uint32_t i = 0; i < Velmar::OutputRecorder::kBlocks + 9; ++i)
        recorder.Push(Velmar::OutputRecorder::kBlockFrames, 2, 44100, block.Pointers());
    EXPECT_EQ(recorder.GetDroppedBlocks(), 10u); // the ring keeps one slot free
    recorder.SetRecording(false, {});
    recorder.Service();
    EXPECT_EQ(ReadWav(folder.path / "out.wav").frames,
              sf_count_t {Velmar::OutputRecorder::kBlocks - 1} * Velmar::OutputRecorder::kBlockFrames);
}

TEST(OutputRecorderTest, FileThatCannotBeCreatedEndsRecordingWithTheError)
{
    Velmar::OutputRecorder recorder(2);
    recorder.SetRecording(true, String("/nonexistent-folder/out.wav"));
    Stereo block(64);
    recorder.Push(64, 2, 44100, block.Pointers());
    recorder.Service();
    // The failure shows up as state, not as a return value: recording is switched off and the
    // error number is kept.
    EXPECT_FALSE(recorder.IsRecording());
    EXPECT_EQ(recorder.GetLastError(), ENOENT);
}

TEST(OutputRecorderTest, FullDiskEndsBothRecordingsCleanly)
{
    // Declared first so that it is destroyed last: the reader, writer and recorder are gone before
    // the disk is unmounted.
    SmallDisk disk;
    if (!disk.mounted)
        GTEST_SKIP() << "needs root for a private tmpfs";
    const String folder(disk.folder.path.c_str());

    Velmar::DiskReadPosition position;
    Velmar::DiskReader reader(2, nullptr, position);
    std::vector<Velmar::DiskWriterError> failures;
    reader.clipRecordFailed.connect([&](uint32_t, Velmar::DiskWriterError e) { failures.push_back(e); });
    Velmar::ClipLoadError error;
    int32_t slot = -1;
    // The clip starts with length 0, so whatever length it has later comes from blocks that were
    // written.
    reader.AddRecordingClip(error, 1, 0, 2u, 44100.0f, uint64_t {0}, slot, nullptr, folder, nullptr);
    ASSERT_FALSE(error.Failed()) << error.message.CStr();
    Velmar::DiskWriter writer(2, &reader);
    Velmar::OutputRecorder recorder(2);
    recorder.SetRecording(true, String((disk.folder.path / "out.wav").c_str()));

    // 64 KiB blocks into the clip, 16 KiB blocks into the WAV, until both are refused.
    constexpr uint32_t kFrames = Velmar::RecordBlockRing::kBlockFrames;
    Stereo output(Velmar::OutputRecorder::kBlockFrames);
    uint32_t pushed = 0;
    // 24 rounds of 64 and 16 KiB ask for 1920 KiB in total, well above the 1 MiB disk, so both
    // recordings run out of space before the loop ends.
    for (uint32_t b = 0; b < 24; ++b) {
        Velmar::RecordBlockRing& ring = writer.GetRing();
        Velmar::RecordBlockRing::Block& block = ring.blocks[ring.write.load()];
        // Both channels carry the frame's own index divided by 2 to the 23rd, a value a float
        // holds exactly at these sizes. Reading back can thus compare for equality and spot a lost
        // or shifted frame.
        for (uint32_t i = 0; i < kFrames * 2; ++i)
            block.samples[i] = static_cast<float>(b * kFrames + i / 2) / 8388608.0f;
        block.used = kFrames * 2;
        block.channels = 2;
        block.clipId = 1;
        block.position = uint64_t {b} * kFrames;
        block.continuation = true;
        ring.write = Velmar::RecordBlockRing::Next(ring.write.load());
        writer.WritePending();
        recorder.Push(Velmar::OutputRecorder::kBlockFrames, 2, 44100, output.Pointers());
        recorder.Service();
        ++pushed;
    }
    reader.GetUIPipe()->ProcessLow();
    // Code 8 is what ENOSPC maps to. It appears once because the later blocks are marked as
    // continuing the failed one and are dropped silently.
    EXPECT_EQ(failures, (std::vector<Velmar::DiskWriterError> {8}));

    // The clip reads back to its last whole block.
    Velmar::Clip* clip = reader.FindClip(1);
    const uint64_t length = clip->GetVersionLength(0);
    ASSERT_GT(length, 0u);
    // A block the disk cut short must not count towards the length, so it stays a multiple of the
    // block size and below what was pushed.
    EXPECT_EQ(length % kFrames, 0u);
    EXPECT_LT(length, uint64_t {pushed} * kFrames);
    auto editReader = clip->CreateReader(0);
    std::vector<float> samples(length * 2);
    uint32_t got = 0;
    int readError = 0;
    ASSERT_TRUE(
        clip->ReadInterleaved(editReader.get(), static_cast<uint32_t>(length), samples.data(), &got, &readError));
    ASSERT_EQ(got, length);
    for (uint64_t n = 0; n < length; ++n)
        ASSERT_EQ(samples[2 * n], static_cast<float>(n) / 8388608.0f) << n;

    EXPECT_FALSE(recorder.IsRecording());
    // The recorder keeps the plain error number, unlike the clip writer with its mapped code.
    EXPECT_EQ(recorder.GetLastError(), ENOSPC);
    const WavInfo wav = ReadWav(disk.folder.path / "out.wav");
    ASSERT_TRUE(wav.opened);
    EXPECT_GT(wav.frames, 0);
    EXPECT_EQ(wav.frames % Velmar::OutputRecorder::kBlockFrames, 0);
    // No part of the refused block stays behind the data the header names.
    EXPECT_EQ(std::filesystem::file_size(disk.folder.path / "out.wav"), 44u + static_cast<uint64_t>(wav.frames) * 4u);
}

} // namespace
