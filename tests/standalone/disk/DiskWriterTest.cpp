/*
 * Follows recorded audio from a RecordBlockRing block into the clip that the DiskReader holds
 * under the block's id. A test queues blocks with Push, WritePending drains them, and ReadBack
 * reads the clip to compare samples. Results come back as signals of the reader, which wait in its
 * UI pipe, so DeliverReports has to run before recorded or failures is checked. The error-number
 * mapping is tested separately, without a writer.
 */
#include "standalone/disk/DiskWriter.h"

#include "standalone/disk/DiskReader.h"

#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <vector>

namespace {

using Velmar::RecordBlockRing;

TEST(DiskWriterErrorTest, ErrorNumbersMapByName)
{
    // Numbers without a mapping of their own, such as EEXIST, give the unknown code 1. So does 0,
    // which means a mapped value cannot be used to tell success from failure.
    const std::vector<std::pair<int, Velmar::DiskWriterError>> table = {
        {EBADF, 2},  {EINVAL, 3}, {ESPIPE, 3}, {EOVERFLOW, 3}, {EACCES, 4}, {EPIPE, 4},  {EFBIG, 5}, {EINTR, 6},
        {ENOMEM, 7}, {ENOENT, 8}, {ENOSPC, 8}, {EIO, 9},       {ENXIO, 9},  {EAGAIN, 9}, {0, 1},     {EEXIST, 1},
    };
    for (const auto& [error, code] : table)
        EXPECT_EQ(Velmar::MapDiskWriterError(error), code) << error;
}

struct WriterFixture {
    WriterFixture() : folder("diskwriter"), reader(2, nullptr, position), writer(2, &reader)
    {
        reader.clipDataRecorded.connect([this](uint32_t, uint64_t first, uint64_t last) {
            recorded.push_back({first, last});
        });
        reader.clipRecordFailed.connect([this](uint32_t, Velmar::DiskWriterError e) { failures.push_back(e); });
    }

    void AddClip(uint32_t id, uint32_t channels, uint64_t length)
    {
        Velmar::ClipLoadError error;
        int32_t slot = -1;
        reader.AddRecordingClip(error, id, 0, channels, 44100.0f, length, slot, nullptr,
                                String(folder.path.string().c_str()), nullptr);
        ASSERT_FALSE(error.Failed()) << error.message.CStr();
    }

    // Queues one block as the audio thread would.
    void Push(uint32_t id, uint32_t channels, uint64_t position, uint64_t takePosition,
              const std::vector<float>& samples, bool continuation = true)
    {
        // There is no check for a full ring, so a test must queue fewer blocks than it holds
        // before calling WritePending.
        RecordBlockRing& ring = writer.GetRing();
        RecordBlockRing::Block& block = ring.blocks[ring.write.load()];
        std::copy(samples.begin(), samples.end(), block.samples.begin());
        // Counts samples across all channels, not frames: three stereo frames give 6.
        block.used = static_cast<uint32_t>(samples.size());
        block.channels = channels;
        block.clipId = id;
        block.position = position;
        block.takePosition = takePosition;
        block.continuation = continuation;
        block.take = 0;
        // Moved last, since this is what hands the block to the writer.
        ring.write = RecordBlockRing::Next(ring.write.load());
    }

    std::vector<float> ReadBack(uint32_t id, uint64_t from, uint32_t frames)
    {
        Velmar::Clip* clip = reader.FindClip(id);
        auto editReader = clip->CreateReader(0);
        editReader->Seek(from);
        // Prefilled with -9, a value the tests never record, so a sample the read skipped cannot
        // pass for silence.
        std::vector<float> out(std::size_t {frames} * static_cast<std::size_t>(clip->GetChannelCount()), -9.0f);
        uint32_t got = 0;
        int error = 0;
        EXPECT_TRUE(clip->ReadInterleaved(editReader.get(), frames, out.data(), &got, &error));
        EXPECT_EQ(got, frames);
        return out;
    }

    void DeliverReports() { reader.GetUIPipe()->ProcessLow(); }

    ScratchFolder folder;
    Velmar::DiskReadPosition position;
    Velmar::DiskReader reader;
    // Declared after the reader so that it is destroyed first: its destructor still writes pending
    // blocks into the reader's clips.
    Velmar::DiskWriter writer;
    std::vector<std::pair<uint64_t, uint64_t>> recorded;
    std::vector<Velmar::DiskWriterError> failures;
};

TEST(DiskWriterTest, ChannelsAreFittedToTheClip)
{
    WriterFixture f;
    f.AddClip(1, 2, 8);
    f.AddClip(2, 1, 8);
    // A mono block into a stereo clip: each sample is copied to both channels.
    f.Push(1, 1, 0, 0, {0.1f, 0.2f, 0.3f});
    // A stereo block into a mono clip: each frame's mean, so the file holds frames, not split channels.
    f.Push(2, 2, 0, 0, {0.2f, 0.4f, -1.0f, 1.0f, 0.5f, 0.5f});
    f.writer.WritePending();
    EXPECT_EQ(f.ReadBack(1, 0, 3), (std::vector<float> {0.1f, 0.1f, 0.2f, 0.2f, 0.3f, 0.3f}));
    const std::vector<float> mono = f.ReadBack(2, 0, 4);
    // The mean of 0.2 and 0.4; the next frame's -1.0 and 1.0 cancel to 0.
    EXPECT_FLOAT_EQ(mono[0], 0.3f);
    EXPECT_FLOAT_EQ(mono[1], 0.0f);
    EXPECT_FLOAT_EQ(mono[2], 0.5f);
    EXPECT_FLOAT_EQ(mono[3], 0.0f); // past the recording: the clip's silence
    f.DeliverReports();
    // Reports count frames with an inclusive end, so the 3 mono samples and the 6 stereo samples
    // both give 0 to 2.
    EXPECT_EQ(f.recorded, (std::vector<std::pair<uint64_t, uint64_t>> {{0, 2}, {0, 2}}));
}

TEST(DiskWriterTest, BlockBeforeTheTakeExtendsItAtTheFront)
{
    WriterFixture f;
    f.AddClip(1, 1, 2000);
    // The block starts at 9000, 1000 frames ahead of the take's start at 10000. The take grows at
    // the front from 2000 to 3000 frames and the block lands on its frame 0. The stretch between
    // the block's 4 frames and the old start reads as silence.
    f.Push(1, 1, 9000, 10000, std::vector<float>(4, 0.25f));
    f.writer.WritePending();
    Velmar::Clip* clip = f.reader.FindClip(1);
    EXPECT_EQ(clip->GetVersionLength(0), 3000u);
    EXPECT_EQ(f.ReadBack(1, 0, 5), (std::vector<float> {0.25f, 0.25f, 0.25f, 0.25f, 0.0f}));
    f.DeliverReports();
    EXPECT_EQ(f.recorded, (std::vector<std::pair<uint64_t, uint64_t>> {{0, 3}}));
}

TEST(DiskWriterTest, BlocksContinuingAFailedTakeAreDropped)
{
    WriterFixture f;
    f.AddClip(1, 2, 100);
    // Channels that cannot be fitted fail the block with the unknown code.
    f.Push(1, 3, 0, 0, std::vector<float>(6, 0.5f));
    // A block that continues a failed one is skipped without a report of its own, which is why a
    // single failure is expected for two lost blocks. A block with continuation off ends that
    // state. Its 4 stereo samples are 2 frames, so the report covers 4 to 5.
    f.Push(1, 2, 2, 0, std::vector<float>(4, 0.5f));        // continues: dropped
    f.Push(1, 2, 4, 0, std::vector<float>(4, 0.5f), false); // a fresh start: written
    f.writer.WritePending();
    f.DeliverReports();
    EXPECT_EQ(f.failures, (std::vector<Velmar::DiskWriterError> {1}));
    EXPECT_EQ(f.recorded, (std::vector<std::pair<uint64_t, uint64_t>> {{4, 5}}));
}

TEST(DiskWriterTest, PendingBlocksAreWrittenByTheDestructor)
{
    ScratchFolder folder("diskwriterend");
    Velmar::DiskReadPosition position;
    Velmar::DiskReader reader(1, nullptr, position);
    Velmar::ClipLoadError error;
    int32_t slot = -1;
    reader.AddRecordingClip(error, 4, 0, 1u, 44100.0f, uint64_t {10}, slot, nullptr,
                            String(folder.path.string().c_str()), nullptr);
    {
        // The scope ends without a WritePending call, so the block reaches the clip only if the
        // destructor drains the ring. The reader lives outside the scope because the clip is read
        // afterwards.
        Velmar::DiskWriter writer(1, &reader);
        RecordBlockRing::Block& block = writer.GetRing().blocks[0];
        block.samples[0] = 0.75f;
        block.used = 1;
        block.channels = 1;
        block.clipId = 4;
        writer.GetRing().write = 1;
    }
    Velmar::Clip* clip = reader.FindClip(4);
    auto editReader = clip->CreateReader(0);
    float sample = 0.0f;
    uint32_t got = 0;
    int e = 0;
    ASSERT_TRUE(clip->ReadInterleaved(editReader.get(), 1, &sample, &got, &e));
    EXPECT_EQ(sample, 0.75f);
}

} // namespace
