/*
 * Builds clips over small files in a scratch folder and checks what their readers return against
 * samples known in advance. A clip joins a source (a decoded file, a raw data file or none) with
 * an edit list and a temporary file of float frames. New audio is appended to the temporary file
 * first and then placed by an edit that names its byte offset. Consolidation copies the source
 * into that file so that the source can be closed, and adopting or switching replaces the file
 * itself. Construction reports failure through a status object, so the tests look at it before
 * they use the clip.
 */
#include "zoriduz/audio/Clip.h"

#include "zoriduz/audio/decode/FileType.h"
#include "zoriduz/audio/decode/wav/Decoder.h"

#include "frameworks/zoriduz/audio/SampleBytes.h"
#include "support/TextForm.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using FileTestSupport::ScratchFolder;
using SampleBytes::Bytes;
using Velmar::Clip;
using Velmar::EditList;

// A stereo 16-bit WAV whose frame i holds (i, -i) modulo 2^15.
Bytes StereoRamp(int frames)
{
    Bytes data;
    // The cast wraps the negative right sample into two's complement: frame 1 is stored as 0x0001
    // and 0xFFFF.
    for (int i = 0; i < frames; ++i)
        data.Le(static_cast<uint16_t>(i % 32768), 2).Le(static_cast<uint16_t>(-(i % 32768)), 2);
    return SampleBytes::Riff(
        Bytes {}.RiffChunk("fmt ", SampleBytes::WavFormat(1, 2, 44100, 16)).RiffChunk("data", data));
}

// The left sample that StereoRamp yields for a frame once read as float. Dividing a 16-bit value
// by 2^15 is exact in float, so the tests may compare with plain equality.
float Left(int frame)
{
    return static_cast<float>(frame % 32768) / 32768.0f;
}

// The existence check comes first because a directory_iterator throws on a missing folder; a
// missing folder counts as empty.
std::vector<std::filesystem::path> FilesIn(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> files;
    if (std::filesystem::exists(folder))
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            files.push_back(entry.path());
    return files;
}

struct ClipFixture : ::testing::Test {
    ScratchFolder folder;
    Util::OperationStatus status {String("Creating Velmar clip")};

    // Temporary files go one level below the folder the caller names, in a subfolder carrying the
    // effective user id.
    std::filesystem::path TempFolder() const
    {
        return folder.Get() / "temp" / ("Velmar-" + std::to_string(::geteuid()));
    }

    // Writes the bytes to the scratch folder and opens them as WAV, with "vess" as an additional
    // chunk code. A clip comes back even when opening failed, so callers have to check status. The
    // parent temp folder is created here, but the per-user one below it is left to the clip.
    std::unique_ptr<Clip> MakeClip(const Bytes& wav, checked_value<uint32_t> number = {}, const char* name = "a.wav")
    {
        std::filesystem::create_directories(folder.Get() / "temp");
        return std::make_unique<Clip>(&status, number, SampleBytes::Write(folder, name, wav), folder.Str("temp"),
                                      Velmar::Decode::Wav, 0, std::vector<uint32_t> {Velmar::Decode::FourCC("vess")});
    }

    // Reads from the start of a version through a fresh reader, so earlier reads have no
    // influence. The buffer is cut to the frames delivered: asking for 10000 frames of a
    // 9950-frame stereo version gives 19900 floats.
    static std::vector<float> ReadVersion(Clip& clip, int version, uint32_t frames, uint32_t* got = nullptr)
    {
        auto reader = clip.CreateReader(version);
        std::vector<float> out(std::size_t {frames} * clip.GetChannelCount());
        uint32_t read = 0;
        int error = 0;
        EXPECT_TRUE(clip.ReadInterleaved(reader.get(), frames, out.data(), &read, &error)) << error;
        if (got)
            *got = read;
        out.resize(std::size_t {read} * clip.GetChannelCount());
        return out;
    }
};

TEST_F(ClipFixture, AWavClipReadsLikeItsDecoder)
{
    auto clip = MakeClip(StereoRamp(300));
    ASSERT_FALSE(status.failed) << status.message.CStr();
    EXPECT_EQ(clip->GetVersionCount(), 1);
    EXPECT_EQ(clip->GetVersionLength(0), 300u);
    EXPECT_EQ(clip->GetSourceKind(), Velmar::Decode::Decoder::Wav);
    EXPECT_EQ(clip->GetSampleRate(), 44100.0f);

    // A second decoder on the same file supplies the expected values, independent of the clip's
    // edit list.
    Velmar::Decode::WAV::Decoder decoder(folder.Str("a.wav"), nullptr, {});
    std::vector<double> expected(200);
    ASSERT_TRUE(decoder.ReadDouble(0, 100, expected.data(), nullptr));
    auto reader = clip->CreateReader(0);
    std::vector<double> got(200);
    uint32_t read = 0;
    ASSERT_TRUE(clip->ReadInterleaved(reader.get(), 100, got.data(), &read, nullptr));
    EXPECT_EQ(read, 100u);
    EXPECT_EQ(got, expected);

    // Past the end: a success with the frames there are.
    std::vector<float> rest(2 * 500);
    // The reader carries on at frame 100, where the first read stopped, so 300 - 100 = 200 frames
    // answer a request for 500.
    ASSERT_TRUE(clip->ReadInterleaved(reader.get(), 500, rest.data(), &read, nullptr));
    EXPECT_EQ(read, 200u);
    EXPECT_EQ(rest[0], Left(100));
}

TEST_F(ClipFixture, RefusedSourcesAreRecorded)
{
    // The constructor does not throw for these types; it records the refusal in the status.
    for (int32_t type : {Velmar::Decode::WindowsMedia, Velmar::Decode::Rex}) {
        Util::OperationStatus s(String("Creating Velmar clip"));
        Clip clip(&s, {}, SampleBytes::Write(folder, "a.wma", Bytes {}.Fill(100, 0)), folder.Str(), type, 0, {});
        EXPECT_TRUE(s.failed);
        EXPECT_EQ(s.message, "Decode error: Unsupported file format");
    }
    Util::OperationStatus bad(String("Creating Velmar clip"));
    // A well-formed RIFF start with the wrong form name, WAVX in place of WAVE.
    Clip broken(&bad, {}, SampleBytes::Write(folder, "b.wav", Bytes {}.Text("RIFF").Le(4, 4).Text("WAVX")),
                folder.Str(), Velmar::Decode::Wav, 0, {});
    EXPECT_EQ(bad.message, "Decode error: Invalid RIFF header");

    // Neither a path nor a file-less format: nothing is built and nothing recorded.
    Util::OperationStatus none(String("Creating Velmar clip"));
    Clip::Options options;
    options.status = &none;
    options.channels = 2;
    Clip empty(options);
    EXPECT_FALSE(none.failed);
    EXPECT_EQ(empty.GetEditList(), nullptr);
    EXPECT_EQ(empty.GetTempFile(), nullptr);
    EXPECT_EQ(empty.GetSourceKind(), 2);
    float out[2];
    // Starts at 7 so that the check below proves a failing read resets the count to zero.
    uint32_t read = 7;
    EXPECT_FALSE(empty.ReadInterleaved(nullptr, 1, out, &read, nullptr));
    EXPECT_EQ(read, 0u);
}

TEST_F(ClipFixture, TemporaryFilesArePrivateAndOwnedByTheirClip)
{
    // Number, thread and process are the same for both clips, so only the hexadecimal run in the
    // name can keep the two files apart.
    auto first = MakeClip(StereoRamp(10), 7u);
    auto second = MakeClip(StereoRamp(10), 7u);
    ASSERT_FALSE(status.failed) << status.message.CStr();
    // The paths are copied into strings of their own because they are used after the clips are
    // gone.
    const std::string a = first->GetTempFile()->GetPath().CStr();
    const std::string b = second->GetTempFile()->GetPath().CStr();
    EXPECT_NE(a, b);
    const std::string fileName = std::filesystem::path(a).filename().string();
    TestSupport::TextForm name(fileName);
    EXPECT_TRUE(name.Take("KvVelmar.7." + std::to_string(::gettid()) + "." + std::to_string(::getpid())) &&
                name.TakeRun(TestSupport::TextForm::IsHexDigit) > 0 && name.Take(".tmp") && name.AtEnd())
        << a;

    // lstat describes the entry itself, so a link in the folder's place would not pass on the mode
    // of its target.
    struct stat info {};
    ASSERT_EQ(::lstat(TempFolder().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // Destroying a clip removes its own file and no other; the keep flag set further down turns
    // that off.
    second.reset();
    EXPECT_TRUE(std::filesystem::exists(a));
    EXPECT_FALSE(std::filesystem::exists(b));
    first->SetKeepTempFile(true);
    first.reset();
    EXPECT_TRUE(std::filesystem::exists(a));
}

// A caller that names no folder gets the system's ($TMPDIR), never the current one.
TEST_F(ClipFixture, WithoutAFolderTheTemporaryFileGoesToTMPDIR)
{
    std::filesystem::create_directories(folder.Get() / "temp");
    // The variable has to be set before the clip is built, since the options below leave the
    // temporary folder unset.
    const FileTestSupport::ScopedEnv tmp("TMPDIR", folder.Std("temp"));
    Velmar::Clip::Options options;
    options.status = &status;
    options.path = SampleBytes::Write(folder, "a.wav", StereoRamp(10));
    options.fileType = Velmar::Decode::Wav;
    Clip clip(options);
    ASSERT_FALSE(status.failed) << status.message.CStr();
    EXPECT_EQ(std::filesystem::path(clip.GetTempFile()->GetPath().CStr()).parent_path(), TempFolder());
}

TEST_F(ClipFixture, ALinkedTemporaryFolderIsRefused)
{
    // The link sits exactly where the per-user folder belongs and leads to a real, writable
    // folder, so only a check on the link itself can make the clip fail.
    std::filesystem::create_directories(folder.Get() / "temp" / "elsewhere");
    std::filesystem::create_directory_symlink(folder.Get() / "temp" / "elsewhere", TempFolder());
    auto clip = MakeClip(StereoRamp(10));
    EXPECT_TRUE(status.failed);
    EXPECT_EQ(status.message, "Opening temp file");
    // Nothing was created through the link before the refusal.
    EXPECT_TRUE(FilesIn(folder.Get() / "temp" / "elsewhere").empty());
}

TEST_F(ClipFixture, ConsolidationCopiesTheSourceAndKeepsTheSound)
{
    struct Counting : Clip::Progress {
        int calls = 0;
        std::vector<float> fractions;
        void SetProgress(float fraction) override
        {
            ++calls;
            fractions.push_back(fraction);
        }
        bool IsCancelled() override { return false; }
    };
    auto clip = MakeClip(StereoRamp(10000));
    clip->GetEditList()->CopyVersion(1, 0);
    // Takes 50 frames out at frame 100, leaving version 1 with 9950. Both versions draw on the
    // same source, so the copy has to serve both.
    clip->GetEditList()->ApplyEdit(1, {100, 50, 0, 0}, false);
    const std::vector<float> before0 = ReadVersion(*clip, 0, 10000);
    const std::vector<float> before1 = ReadVersion(*clip, 1, 10000);

    Counting progress;
    // Starts as true, so a consolidation that runs to its end must clear it.
    bool cancelled = true;
    ASSERT_TRUE(clip->Consolidate(&progress, &cancelled, nullptr));
    EXPECT_FALSE(cancelled);
    // 10000 frames of two 4-byte floats. Version 1 adds nothing, as its segments point into the
    // same copied audio.
    EXPECT_EQ(clip->GetTempFile()->GetSize(), 80000u);
    EXPECT_EQ(progress.calls, 2);
    EXPECT_EQ(progress.fractions.front(), 0.0f);
    EXPECT_TRUE(clip->IsConsolidated());
    for (const auto& version : clip->GetEditList()->GetVersions())
        for (const auto& s : version.segments)
            EXPECT_EQ(s.kind, EditList::FromTempFile);

    // The sample file is no longer needed.
    clip->CloseSources();
    EXPECT_FALSE(clip->IsSourceOpen());
    // With the source closed, these samples can come only from the temporary file.
    EXPECT_EQ(ReadVersion(*clip, 0, 10000), before0);
    EXPECT_EQ(ReadVersion(*clip, 1, 10000), before1);
    // Consolidating again succeeds without a source and appends nothing, as the unchanged size
    // shows.
    EXPECT_TRUE(clip->Consolidate(nullptr, nullptr, nullptr));
    EXPECT_EQ(clip->GetTempFile()->GetSize(), 80000u);
}

TEST_F(ClipFixture, CancelledConsolidationLeavesTheEditListAlone)
{
    struct Cancel : Clip::Progress {
        void SetProgress(float) override {}
        bool IsCancelled() override { return true; }
    } cancel;
    auto clip = MakeClip(StereoRamp(100));
    bool cancelled = false;
    // A cancelled run returns false like a failure; the flag is what tells the caller that it was
    // cancelled.
    EXPECT_FALSE(clip->Consolidate(&cancel, &cancelled, nullptr));
    EXPECT_TRUE(cancelled);
    EXPECT_FALSE(clip->IsConsolidated());
    // Segments still point at the decoder, so the clip stays readable as before.
    EXPECT_EQ(clip->GetEditList()->GetVersions()[0].segments[0].kind, EditList::FromDecoder);
}

TEST_F(ClipFixture, EditsReadNewAudioFromTheTemporaryFile)
{
    auto clip = MakeClip(StereoRamp(100));
    const float inserted[4] = {0.25f, -0.25f, 0.5f, -0.5f};
    uint64_t at = 0;
    // The append comes before the edit because it supplies the byte offset the edit refers to.
    // Four floats make two stereo frames.
    ASSERT_TRUE(clip->GetTempFile()->Append(sizeof inserted, inserted, &at, nullptr));
    clip->GetEditList()->CopyVersion(1, 0);
    clip->GetEditList()->ApplyEdit(1, {10, 0, at, 2}, false);
    // Three frames of silence at the front push everything back by three: the insert moves from
    // frame 10 to 13, and file frame 9 to 12. The length becomes 100 + 2 + 3 = 105.
    clip->GetEditList()->ApplyEdit(1, {0, 0, 0, 3}, true);
    uint32_t got = 0;
    std::vector<double> out(2 * 200);
    auto reader = clip->CreateReader(1);
    ASSERT_TRUE(clip->ReadInterleaved(reader.get(), 200, out.data(), &got, nullptr));
    ASSERT_EQ(got, 105u);
    EXPECT_EQ(out[0], 0.0);                               // silence
    EXPECT_EQ(out[2 * 3], 0.0);                           // frame 0 of the file
    EXPECT_EQ(out[2 * 12], static_cast<double>(Left(9))); // the last frame before the insert
    EXPECT_EQ(out[2 * 13], 0.25);
    EXPECT_EQ(out[2 * 14 + 1], -0.5);
    EXPECT_EQ(out[2 * 15], static_cast<double>(Left(10)));
}

TEST_F(ClipFixture, AReplacedFrameKeepsItsNeighboursAndTheFile)
{
    auto clip = MakeClip(StereoRamp(100));
    // Takes the whole source file as bytes, to show at the end that replacing frames never wrote
    // to it.
    const auto bytes = [this] {
        std::ifstream in(folder.Std("a.wav"), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    const std::string before = bytes();
    const float frame[2] = {0.75f, -0.125f};
    ASSERT_TRUE(clip->ReplaceFrame(40, frame, nullptr));
    // The frame now lies in the temporary file instead of the source, so the edit has to work on a
    // segment that is one frame long.
    ASSERT_TRUE(clip->ReplaceFrame(40, frame, nullptr)) << "again over its own edit";
    ASSERT_TRUE(clip->ReplaceFrame(99, frame, nullptr)) << "the last frame";
    EXPECT_FALSE(clip->ReplaceFrame(100, frame, nullptr)) << "past the end";
    uint32_t got = 0;
    const std::vector<float> out = ReadVersion(*clip, 0, 100, &got);
    ASSERT_EQ(got, 100u);
    EXPECT_EQ(out[2 * 39], Left(39));
    EXPECT_EQ(out[2 * 40], 0.75f);
    EXPECT_EQ(out[2 * 40 + 1], -0.125f);
    EXPECT_EQ(out[2 * 41], Left(41));
    EXPECT_EQ(out[2 * 99 + 1], -0.125f);
    // Three successful calls of 8 bytes each. The refused one past the end left nothing behind,
    // and the repeated one appended again instead of overwriting.
    EXPECT_EQ(clip->GetTempFile()->GetSize(), 3 * sizeof frame) << "one whole frame a write";
    EXPECT_EQ(bytes(), before);
}

TEST_F(ClipFixture, AdoptAndSwitchTemporaryFiles)
{
    auto clip = MakeClip(StereoRamp(100));
    // Kept as text because adopting another file below deletes this one.
    const std::string oldPath = clip->GetTempFile()->GetPath().CStr();
    const std::string shortFile = folder.Std("short.tmp");
    std::vector<float> frames(2 * 10, 0.5f);
    SampleBytes::Write(folder, "short.tmp", Bytes {}.Fill(8 * 10 - 1, 0));
    SampleBytes::Write(
        folder, "full.tmp",
        Bytes {}.Raw(std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(frames.data()),
                                          reinterpret_cast<const uint8_t*>(frames.data() + frames.size()))));
    // A segment reads as start frame, length, kind and offset; for a temporary file the offset
    // counts bytes.
    const std::vector<EditList::Version> versions = {{10, 44100.0f, 16, false, {{0, 10, EditList::FromTempFile, 0}}}};

    // Ten stereo frames need 80 bytes; 79 are too few (the check counts both channels).
    EXPECT_FALSE(clip->AdoptTempFile(folder.Str("short.tmp"), versions, 0));
    EXPECT_EQ(std::string(clip->GetTempFile()->GetPath().CStr()), oldPath);
    // Offset plus length must not wrap: UINT64_MAX - 2 plus the 8 bytes of one frame comes to 5 in
    // 64 bits, which would seem to fit in 79 bytes.
    EXPECT_FALSE(clip->AdoptTempFile(folder.Str("short.tmp"),
                                     {{1, 0.0f, 0, false, {{0, 1, EditList::FromTempFile, UINT64_MAX - 2}}}}, 0));

    // Adoption brings its own versions along, so afterwards the clip has 10 frames rather than
    // 100. The file it replaces is deleted.
    ASSERT_TRUE(clip->AdoptTempFile(folder.Str("full.tmp"), versions, 0));
    EXPECT_FALSE(std::filesystem::exists(oldPath));
    EXPECT_EQ(ReadVersion(*clip, 0, 10), frames);

    // Switching needs a file of the same size; the old one stays on disk.
    EXPECT_FALSE(clip->SwitchTempFile(folder.Str("short.tmp")));
    std::filesystem::copy_file(folder.Std("full.tmp"), folder.Std("copy.tmp"));
    // Switching keeps the edit list, so the new file must hold the same audio at the same offsets;
    // the call itself is given no versions.
    ASSERT_TRUE(clip->SwitchTempFile(folder.Str("copy.tmp")));
    EXPECT_TRUE(std::filesystem::exists(folder.Std("full.tmp")));
    EXPECT_EQ(ReadVersion(*clip, 0, 10), frames);
}

TEST_F(ClipFixture, ReopenKeepsTheExtraChunkCodes)
{
    // The audio sits in a "vess" chunk and there is no "data" chunk, so the file has frames only
    // for a decoder that was given the extra code.
    const Bytes vess = SampleBytes::Riff(Bytes {}
                                             .RiffChunk("fmt ", SampleBytes::WavFormat(1, 1, 44100, 16))
                                             .RiffChunk("vess", Bytes {}.Le(0x4000, 2).Le(0x2000, 2)));
    auto clip = MakeClip(vess, {}, "a.vess");
    ASSERT_EQ(clip->GetFrameCount(), 2u);
    std::filesystem::rename(folder.Std("a.vess"), folder.Std("moved.vess"));
    clip->CloseSources();
    EXPECT_FALSE(clip->Reopen(String(), Velmar::Decode::Wav).IsOk());
    // Reopen is passed no chunk codes. Finding the two frames again shows that the clip kept those
    // from its construction.
    EXPECT_TRUE(clip->Reopen(folder.Str("moved.vess"), Velmar::Decode::Wav).IsOk());
    EXPECT_EQ(clip->GetFrameCount(), 2u);
    EXPECT_EQ(clip->Reopen(folder.Str("moved.vess"), Velmar::Decode::Rex).message, "Unsupported file format");
    // The refused reopen just above leaves the open source usable. 0x4000 is 16384 / 32768 = 0.5,
    // and 0x2000 is half of that.
    EXPECT_EQ(ReadVersion(*clip, 0, 2), (std::vector<float> {0.5f, 0.25f}));
}

TEST_F(ClipFixture, FilelessClipsAndDataFiles)
{
    std::vector<float> data = {0.1f, 0.2f, 0.3f, 0.4f};
    SampleBytes::Write(folder, "data.raw",
                       Bytes {}.Raw(std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(data.data()),
                                                         reinterpret_cast<const uint8_t*>(data.data() + data.size()))));
    // No path is set, so the channel count and sample rate have to come from the options instead
    // of a file header.
    Clip::Options options;
    options.status = &status;
    options.channels = 2;
    options.sampleRate = 48000.0f;
    options.frameCount = 0;
    options.dataPath = folder.Str("data.raw");
    options.tempFolder = folder.Str();
    options.number = 3u;
    Clip clip(options);
    ASSERT_FALSE(status.failed) << status.message.CStr();
    EXPECT_EQ(clip.GetSourceKind(), 3);
    EXPECT_EQ(clip.GetVersionLength(0), 0u);
    // The clip starts with no frames, so the data file is heard only once a segment refers to it.
    clip.GetEditList()->SetVersions({{2, 48000.0f, 32, true, {{0, 2, EditList::FromDataFile, 0}}}}, 0);
    EXPECT_EQ(ReadVersion(clip, 0, 2), data);

    ASSERT_TRUE(clip.Consolidate(nullptr, nullptr, nullptr));
    // Two stereo float frames take 16 bytes, and they are stored twice.
    EXPECT_EQ(clip.GetTempFile()->GetSize(), 32u); // version 0 as audio, then the data file
    EXPECT_EQ(ReadVersion(clip, 0, 2), data);

    // An empty path is accepted, while a path to a missing file fails.
    EXPECT_TRUE(clip.UseDataFile(String(), nullptr));
    EXPECT_FALSE(clip.UseDataFile(folder.Str("missing.raw"), nullptr));

    Velmar::RealtimeBufferHolder* buffers = clip.GetRealtimeBuffers();
    ASSERT_NE(buffers, nullptr);
    // The second call returns the same holder, so callers share one set of buffers per clip.
    EXPECT_EQ(buffers, clip.GetRealtimeBuffers());
    EXPECT_EQ(buffers->set.name, "Clip 3 Realtime Process Buffers");
    // The channels of a buffer lie 100000 elements apart in one block of memory.
    EXPECT_EQ(buffers->set.buffers[4]->channels[1] - buffers->set.buffers[4]->channels[0], 100000);
    EXPECT_EQ(buffers->set.buffers[0]->first, 1);
    // A clip over a sample file has no such buffers, so callers have to expect null.
    EXPECT_EQ(MakeClip(StereoRamp(2))->GetRealtimeBuffers(), nullptr);
}

} // namespace
