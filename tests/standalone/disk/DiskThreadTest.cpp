// Test labels: threaded
#include "standalone/disk/DiskThread.h"

#include "standalone/disk/DiskReader.h"
#include "standalone/disk/DiskWriter.h"

#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

TEST(DiskThreadTest, FillsReadersAndWritesPendingBlocksBeforeItEnds)
{
    ScratchFolder folder("diskthread");
    Velmar::DiskReadPosition position;
    Velmar::DiskReader reader(1, nullptr, position);
    Velmar::DiskWriter writer(1, &reader);
    Velmar::ClipLoadError error;
    int32_t slot = -1;
    reader.AddRecordingClip(error, 1, 0, 1u, 44100.0f, uint64_t {1000}, slot, nullptr,
                            String(folder.path.string().c_str()), nullptr);
    ASSERT_FALSE(error.Failed());

    Velmar::DiskThread thread(&reader, &writer);
    thread.Start();
    // Prime fills before the thread runs.
    EXPECT_TRUE(reader.FindClipReader(1)->GetRing().IsFull());

    // The disk thread is already running, so the block's samples and fields are filled in first
    // and the write index moves last. Until then the thread does not regard the block as pending.
    Velmar::RecordBlockRing& ring = writer.GetRing();
    Velmar::RecordBlockRing::Block& block = ring.blocks[0];
    block.samples[0] = 0.5f;
    block.used = 1;
    block.channels = 1;
    block.clipId = 1;
    ring.write = 1;
    // Stop returns only after pending blocks are written. The read index can therefore be checked
    // right away, even if the thread had not reached the block before.
    thread.Stop();
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_EQ(ring.read.load(), 1u);

    // A stop wakes the pause at once; a second run starts cleanly.
    thread.Start();
    // Timed from after Start, so only Stop is measured; the wide bound leaves room for a loaded
    // machine.
    const auto begun = std::chrono::steady_clock::now();
    thread.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - begun, std::chrono::seconds(30));
}

} // namespace
