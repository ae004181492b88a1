/*
 * Exercises the edit list on its own, with no audio behind it: each version is a run of segments
 * that map its frames to a decoder, a data file, a temporary file or silence. The tests apply
 * edits and compare the resulting segments field by field. Readers walk a version piece by piece,
 * stay registered with the list and follow its edits and version changes. The list works under a
 * lock that the caller supplies.
 */
#include "zoriduz/audio/EditList.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Velmar::EditList;
using Segment = EditList::Segment;
using Segments = std::vector<Segment>;

constexpr int32_t kDecoder = EditList::FromDecoder;
constexpr int32_t kData = EditList::FromDataFile;
constexpr int32_t kTemp = EditList::FromTempFile;
constexpr int32_t kSilence = EditList::Silence;

// A stereo 1000-frame list, as a clip over a file builds it.
struct ListFixture : ::testing::Test {
    // Declared before the list because the list takes it on construction. Members are destroyed in
    // reverse order, so the lock also outlives the list.
    Atomic::CriticalSection lock {String("Velmar Clip test")};
    EditList list {lock, 2, 1000, 44100.0f, 16, false};

    // Returns a copy, so a result is not altered by later edits; at() throws for a version that
    // does not exist.
    Segments Of(int version) const { return list.GetVersions().at(version).segments; }
};

TEST_F(ListFixture, StartsAsOneDecoderSegment)
{
    EXPECT_EQ(list.GetVersionCount(), 1);
    EXPECT_EQ(Of(0), (Segments {{0, 1000, kDecoder, 0}}));
    EXPECT_EQ(list.GetVersionLength(0), 1000u);
    EXPECT_EQ(list.GetVersionSampleRate(0), 44100.0f);
    int bits = 0;
    bool isFloat = true;
    list.GetVersionFormat(0, &bits, &isFloat);
    EXPECT_EQ(bits, 16);
    EXPECT_FALSE(isFloat);
    // A missing version is no error: its bit depth and its length read as zero.
    list.GetVersionFormat(5, &bits, &isFloat);
    EXPECT_EQ(bits, 0);
    EXPECT_EQ(list.GetVersionLength(-1), 0u);

    Atomic::CriticalSection other {String("empty")};
    EditList empty(other, 1, 0, 8000.0f, 8, false);
    // Zero frames give a version with no segments, not one segment of length zero.
    EXPECT_TRUE(empty.GetVersions().at(0).segments.empty());
}

TEST_F(ListFixture, EditsSplitReplaceAndMerge)
{
    list.CopyVersion(1, 0);
    // An edit names the frame, the frames to remove, the byte offset of the new audio and the
    // frames to insert; the last argument makes it silence. Replacing frame 10 splits the decoder
    // segment, and its tail starts at source frame 11.
    list.ApplyEdit(1, {10, 1, 0, 1}, false);
    EXPECT_EQ(Of(1), (Segments {{0, 10, kDecoder, 0}, {10, 1, kTemp, 0}, {11, 989, kDecoder, 11}}));
    EXPECT_EQ(Of(0), (Segments {{0, 1000, kDecoder, 0}}));

    // The next frames appended right after the first insert extend its segment.
    list.ApplyEdit(1, {11, 1, 2 * 4, 1}, false);
    EXPECT_EQ(Of(1), (Segments {{0, 10, kDecoder, 0}, {10, 2, kTemp, 0}, {12, 988, kDecoder, 12}}));
    EXPECT_EQ(list.GetVersionLength(1), 1000u);

    // Silence never merges; inserting without removing moves what follows.
    list.ApplyEdit(1, {12, 0, 16, 3}, true);
    EXPECT_EQ(Of(1),
              (Segments {{0, 10, kDecoder, 0}, {10, 2, kTemp, 0}, {12, 3, kSilence, 16}, {15, 988, kDecoder, 12}}));
    EXPECT_EQ(list.GetVersionLength(1), 1003u);

    // Removing across segments without inserting.
    list.ApplyEdit(1, {5, 10, 0, 0}, false);
    EXPECT_EQ(Of(1), (Segments {{0, 5, kDecoder, 0}, {5, 988, kDecoder, 12}}));
    EXPECT_EQ(list.GetVersionLength(1), 993u);
}

TEST_F(ListFixture, EditsAtAndPastTheEnd)
{
    // 990 + 11 = 1001 exceeds the length by one, and the edit is dropped whole rather than
    // shortened.
    list.ApplyEdit(0, {990, 11, 0, 0}, false); // runs past the end: nothing changes
    EXPECT_EQ(Of(0), (Segments {{0, 1000, kDecoder, 0}}));
    list.ApplyEdit(3, {0, 0, 0, 5}, true); // no such version
    EXPECT_EQ(list.GetVersionCount(), 1);

    // A position equal to the length is allowed and appends.
    list.ApplyEdit(0, {1000, 0, 0, 5}, true);
    EXPECT_EQ(Of(0), (Segments {{0, 1000, kDecoder, 0}, {1000, 5, kSilence, 0}}));
    EXPECT_EQ(list.GetVersionLength(0), 1005u);
}

TEST_F(ListFixture, CopyVersionAddsEmptyVersionsUpToTheTarget)
{
    list.CopyVersion(3, 0);
    ASSERT_EQ(list.GetVersionCount(), 4);
    EXPECT_EQ(list.GetVersions()[2], EditList::Version {});
    EXPECT_EQ(list.GetVersions()[3], list.GetVersions()[0]);
    // The source is checked before the list grows, so no empty versions appear.
    list.CopyVersion(5, 9); // missing source: nothing
    EXPECT_EQ(list.GetVersionCount(), 4);
}

TEST_F(ListFixture, RebasePointsIntoTheTemporaryFile)
{
    list.SetVersions(
        {{1030, 44100.0f, 16, false, {{0, 10, kDecoder, 10}, {10, 20, kData, 64}, {30, 1000, kSilence, 0}}}}, {});
    // The first base is for decoder audio, the second for the data file. Decoder offsets count
    // frames and turn into bytes, 1000 + 10 * 8 = 1080, while data offsets are bytes already, 5000
    // + 64 = 5064.
    list.Rebase(1000, 5000);
    EXPECT_EQ(Of(0), (Segments {{0, 10, kTemp, 1080}, {10, 20, kTemp, 5064}, {30, 1000, kSilence, 0}}));
}

TEST_F(ListFixture, ReaderHandsOutPiecesSegmentBySegment)
{
    list.SetVersions({{30, 44100.0f, 16, false, {{0, 10, kDecoder, 100}, {10, 20, kTemp, 800}}}}, {});
    auto reader = list.CreateReader(0);
    reader->Seek(5);
    int kind = -1;
    uint64_t frame = 0, byte = 0;
    // A piece ends at its segment's border even when more was asked for: from frame 5 only five
    // frames remain, starting at source frame 100 + 5. Zero frames signal the end.
    EXPECT_EQ(reader->NextPiece(100, &kind, &frame, &byte), 5u);
    EXPECT_EQ(kind, kDecoder);
    EXPECT_EQ(frame, 105u);
    EXPECT_EQ(reader->NextPiece(100, &kind, &frame, &byte), 20u);
    EXPECT_EQ(kind, kTemp);
    EXPECT_EQ(byte, 800u);
    EXPECT_EQ(reader->NextPiece(100, &kind, &frame, &byte), 0u);

    reader->Seek(12);
    EXPECT_EQ(reader->NextPiece(3, &kind, &frame, &byte), 3u);
    // Frame 12 is two frames into the temporary segment, and each stereo float frame takes 8
    // bytes.
    EXPECT_EQ(byte, 800u + 2 * 8);
    EXPECT_EQ(reader->GetPosition(), 15u);
    EXPECT_EQ(reader->GetSampleRate(), 44100.0f);
}

TEST_F(ListFixture, ReadersFollowEditsAndVersionChanges)
{
    list.CopyVersion(1, 0);
    auto reader = list.CreateReader(1);
    reader->Seek(10);
    list.ApplyEdit(1, {10, 1, 0, 1}, false); // the reader's segment is looked up again
    int kind = -1;
    // Both offset outputs may be null when the caller needs only the kind.
    EXPECT_EQ(reader->NextPiece(100, &kind, nullptr, nullptr), 1u);
    EXPECT_EQ(kind, kTemp);

    // An unknown version falls back to version 0. Selecting a version also puts the reader back at
    // frame 0.
    reader->SelectVersion(7);
    EXPECT_EQ(reader->GetVersion(), 0);
    reader->SelectVersion({});
    EXPECT_EQ(reader->GetVersion(), 1);
    EXPECT_EQ(reader->GetPosition(), 0u);

    list.SetVersions({}, 0); // an empty list changes nothing
    EXPECT_EQ(list.GetVersionCount(), 2);
    // The versions are unchanged, yet the reader moves from version 1 to the 0 passed here.
    list.SetVersions(list.GetVersions(), 0);
    EXPECT_EQ(reader->GetVersion(), 0);

    // Unregistering twice is allowed.
    reader->Unregister();
    reader->Unregister();
    list.ApplyEdit(0, {0, 0, 0, 1}, true); // an unregistered reader is left alone
}

TEST(EditListTest, AReaderMayBeDeletedAfterItsList)
{
    Atomic::CriticalSection lock {String("x")};
    auto list = std::make_unique<EditList>(lock, 1, 10, 8000.0f, 8, false);
    auto reader = list->CreateReader(0);
    // The explicit resets matter: left to scope exit, the reader would be destroyed before its
    // list and this order would go untested.
    list.reset();
    reader.reset();
}

} // namespace
