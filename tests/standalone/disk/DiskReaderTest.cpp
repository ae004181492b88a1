/*
 * Checks how DiskReader accepts and refuses clips: which slot a clip gets, which error code and
 * message a refusal carries, and what lookups by id return afterwards. The fixture's AddRecording
 * and AddFile wrap the two ways of adding a clip and return the ClipLoadError. Its reader is
 * limited to two channels and works in a scratch folder.
 */
#include "standalone/disk/DiskReader.h"

#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

namespace {

struct ReaderFixture {
    ReaderFixture() : folder("diskreader"), reader(2, nullptr, position) {}

    Velmar::ClipLoadError AddRecording(uint32_t id, uint32_t channels, int32_t* slotOut = nullptr)
    {
        // The reader reports through this reference and the slot argument, not through a return
        // value. The slot starts at -1, which is no valid index.
        Velmar::ClipLoadError error;
        int32_t slot = -1;
        reader.AddRecordingClip(error, id, 0, channels, 44100.0f, uint64_t {100}, slot, nullptr, Temp(), nullptr);
        if (slotOut)
            *slotOut = slot;
        return error;
    }
    Velmar::ClipLoadError AddFile(uint32_t id, const std::string& name)
    {
        Velmar::ClipLoadError error;
        int32_t slot = -1;
        reader.AddClip(error, id, 0, String((folder.path / name).string().c_str()), nullptr, slot, nullptr, Temp());
        return error;
    }
    String Temp() const { return String(folder.path.string().c_str()); }

    ScratchFolder folder;
    Velmar::DiskReadPosition position;
    Velmar::DiskReader reader;
};

TEST(DiskReaderTest, SlotsRunOutAtTheHundredAndTwentyNinthClip)
{
    ReaderFixture f;
    // Distinct ids take up every slot. Id 500 is not among them, so its refusal can only come from
    // the lack of a slot, not from a duplicate.
    for (uint32_t id = 0; id < Velmar::DiskReader::kSlotCount; ++id)
        ASSERT_FALSE(f.AddRecording(id, 1).Failed());
    const Velmar::ClipLoadError error = f.AddRecording(500, 1);
    EXPECT_EQ(error.code, Velmar::ClipLoadError::MaxClip);
    EXPECT_STREQ(error.message.CStr(), "MaxClip");
    EXPECT_EQ(f.reader.FindClip(500), nullptr);
}

TEST(DiskReaderTest, ADuplicateIdLeavesItsSlotFree)
{
    ReaderFixture f;
    int32_t slot = -1;
    ASSERT_FALSE(f.AddRecording(10, 2, &slot).Failed());
    EXPECT_EQ(slot, 0);
    // The duplicate asks for one channel where the first clip has two, so the channel count of 2
    // below proves the first clip was kept. Id 11 then gets slot 1, which shows that the refused
    // add used up no slot.
    const Velmar::ClipLoadError error = f.AddRecording(10, 1, &slot);
    EXPECT_EQ(error.code, Velmar::ClipLoadError::ClipAlloc);
    EXPECT_STREQ(error.message.CStr(), "Clip alloc");
    EXPECT_EQ(f.reader.FindClip(10)->GetChannelCount(), 2);
    ASSERT_FALSE(f.AddRecording(11, 1, &slot).Failed());
    EXPECT_EQ(slot, 1);
}

TEST(DiskReaderTest, RefusedClipsReportCodeAndMessage)
{
    ReaderFixture f;
    std::vector<uint8_t> mp4(64, 0);
    // An MP4 file names its first box and brand at byte 4, after a four-byte size. The rest stays
    // zero, and that is enough for the compressed-file refusal.
    std::copy_n("ftypM4A ", 8, mp4.begin() + 4);
    f.folder.Put("song.m4a", mp4);
    struct Case {
        const char* name;
        Velmar::ClipLoadError error;
        int32_t code;
        const char* message;
    };
    // The adds run while this table is being built, in the order listed. The last two share code
    // 3, so only the message tells an unreadable file from a compressed one.
    const Case cases[] = {
        {"too many channels", f.AddRecording(1, 3), 2, "Invalid channel count"},
        {"missing file", f.AddFile(2, "absent.wav"), 3, "Invalid file"},
        {"compressed", f.AddFile(4, "song.m4a"), 3, "Compressed file (decompress before sending to DiskReader)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.error.code, c.code);
        EXPECT_STREQ(c.error.message.CStr(), c.message);
    }
    // A refusal leaves no entry behind, whichever of the two ways the clip came in.
    EXPECT_EQ(f.reader.FindClip(1), nullptr);
    EXPECT_FALSE(f.reader.GetClipTake(2).has_value());
}

TEST(DiskReaderTest, UnknownIdsAreIgnored)
{
    ReaderFixture f;
    // Calls for an id that was never added have to return without effect; the add that follows
    // shows the reader still works, with a new clip on take 0.
    f.reader.UpdateClip(99, 1, true);
    f.reader.ReportClipData(99, 0, true, 0, 10);
    EXPECT_EQ(f.reader.FindClipReader(99), nullptr);
    ASSERT_FALSE(f.AddRecording(3, 1).Failed());
    EXPECT_EQ(f.reader.GetClipTake(3), 0u);
}

} // namespace
