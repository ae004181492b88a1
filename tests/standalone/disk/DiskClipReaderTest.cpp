/*
 * Checks which frame ranges a DiskClipReader puts into its ClipBlockRing for a given play
 * position, loop, direction, flush or take. The fixture builds a silent clip in a scratch folder
 * and a reader that follows the fixture's DiskReadPosition. A test changes that position, calls
 * Fill and compares the blocks between the ring's read and write index. Full blocks span 200000
 * frames, and the ring is topped up with empty blocks when the clip has no more to give.
 */
#include "standalone/disk/DiskClipReader.h"

#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Velmar::ClipBlockRing;

// Both ends are inclusive: 0 to 199999 is 200000 frames.
struct Range {
    uint64_t first;
    uint64_t last;
    bool operator==(const Range&) const = default;
};

// A silent mono clip of the given length: the fill rules only look at ranges.
struct ClipFixture {
    explicit ClipFixture(uint64_t length, uint64_t start = 0) : folder("clipreader")
    {
        Velmar::Clip::Options options;
        options.number = 7u;
        options.tempFolder = String(folder.path.string().c_str());
        options.channels = 1;
        options.sampleRate = 44100.0f;
        options.frameCount = length;
        clip = std::make_unique<Velmar::Clip>(options);
        reader = std::make_unique<Velmar::DiskClipReader>(*clip, position, start);
    }

    // Every published block, read index to write index.
    std::vector<Range> Published()
    {
        std::vector<Range> out;
        ClipBlockRing& ring = reader->GetRing();
        // Walks the ring without moving its read index, so a test can look at the blocks
        // repeatedly and the reader still sees a full ring.
        for (uint32_t i = ring.read.load(); i != ring.write.load(); i = ClipBlockRing::Next(i))
            out.push_back({ring.blocks[i].first, ring.blocks[i].last});
        return out;
    }

    // Members are destroyed in reverse order, so the reader goes before the clip and position it
    // was built on, and the folder goes last.
    ScratchFolder folder;
    Velmar::DiskReadPosition position;
    std::unique_ptr<Velmar::Clip> clip;
    std::unique_ptr<Velmar::DiskClipReader> reader;
};

// A first frame above the last marks a block that holds no frames.
constexpr Range kEmpty {1, 0};

TEST(DiskClipReaderTest, FillsFromThePlayPosition)
{
    struct Case {
        const char* name;
        uint64_t length;
        uint64_t start;
        uint64_t play;
        std::vector<Range> expected;
    };
    // Ranges count from the clip's own first frame, not from the timeline. 450000 frames split
    // into 200000, 200000 and 50000, and three empty blocks complete the six. A play position
    // 44100 frames ahead of the clip already loads its start, while one 100000 frames ahead yields
    // only empty blocks.
    const std::vector<Case> cases = {
        {"450000 frames from the start",
         450000,
         0,
         0,
         {{0, 199999}, {200000, 399999}, {400000, 449999}, kEmpty, kEmpty, kEmpty}},
        {"from the middle of the clip", 450000, 0, 300000, {{300000, 449999}, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty}},
        {"past the clip's end", 1000, 0, 5000, {kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty}},
        {"100000 frames before the clip", 1000, 300000, 200000, {kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty}},
        {"44100 frames before the clip",
         1000,
         300000,
         300000 - 44100,
         {{0, 999}, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClipFixture fixture(c.length, c.start);
        fixture.position.play = c.play;
        fixture.reader->Fill();
        EXPECT_EQ(fixture.Published(), c.expected);
        EXPECT_TRUE(fixture.reader->GetRing().IsFull());
    }
}

TEST(DiskClipReaderTest, LoopEndInsideABlockSendsTheNextReadToTheLoopStart)
{
    ClipFixture fixture(450000);
    fixture.position.loopStart = 1000;
    fixture.position.loopEnd = 150000;
    fixture.reader->Fill();
    const std::vector<Range> published = fixture.Published();
    ASSERT_GE(published.size(), 2u);
    EXPECT_EQ(published[0], (Range {0, 199999}));
    // The block that crosses the loop end is not cut at 150000; only the next read jumps. It
    // starts at 1000 and again takes a full block, so it ends at 1000 + 200000 - 1 = 200999.
    EXPECT_EQ(published[1], (Range {1000, 200999}));
}

TEST(DiskClipReaderTest, FlushAndTakeDropFilledBlocks)
{
    ClipFixture fixture(450000);
    fixture.reader->Fill();
    fixture.position.play = 300000;
    // The first Fill left the ring full of blocks from frame 0. Without the flush request there
    // would be no room for blocks from the new position. Fill clears the flag once it has dropped
    // the old ones.
    fixture.reader->GetRing().flushRequest = true;
    fixture.reader->Fill();
    EXPECT_FALSE(fixture.reader->GetRing().flushRequest.load());
    ASSERT_FALSE(fixture.Published().empty());
    EXPECT_EQ(fixture.Published()[0], (Range {300000, 449999}));

    fixture.reader->SelectTake(5); // beyond the last: take 0
    EXPECT_EQ(fixture.reader->GetTake(), 0u);
    // Changing the take empties the ring at once, without another Fill, so no block of the former
    // take is left to play.
    EXPECT_TRUE(fixture.reader->GetRing().IsEmpty());
}

TEST(DiskClipReaderTest, AlternateDirectionReadsBehindThePlayPosition)
{
    ClipFixture fixture(1000000);
    fixture.position.play = 500000;
    fixture.position.alternate = true;
    fixture.reader->Fill();
    const std::vector<Range> published = fixture.Published();
    ASSERT_GE(published.size(), 3u);
    // The first block lies around the play position, 100000 frames to each side. The third
    // continues backwards and ends at 399999, right before the first one begins.
    EXPECT_EQ(published[0], (Range {400000, 599999}));
    // The forward position was pushed past filled blocks before this fill began.
    EXPECT_EQ(published[1], (Range {500000, 699999}));
    EXPECT_EQ(published[2], (Range {200000, 399999}));
}

} // namespace
