/*
 * Checks the plain functions behind picking a sample file: listing a folder, stepping through the
 * list, opening a file with its error messages, and carrying loop points over to a new clip. They
 * need no editor, so the tests call them directly on files in scratch folders or on values in
 * tables. The tables sit on both sides of the limits, so a bound moved by one fails a case.
 */
#include "vesk/controllers/PoolSampleFiles.h"

#include "vesk/plugin/synth/pools/SampleTestSupport.h"

#include "kvbase/util/io/Dir.h"
#include "zoriduz/audio/Clip.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Keeps what follows the last slash. Without a slash the search gives the largest size_t, and
// adding 1 wraps it to 0, so "kept" comes back whole.
std::vector<std::string> Names(const std::vector<String>& paths)
{
    std::vector<std::string> names;
    for (const String& path : paths) {
        const std::string text = path.CStr();
        names.push_back(text.substr(text.find_last_of('/') + 1));
    }
    return names;
}

TEST(PoolSampleFilesTest, AFolderListsItsSampleFilesByLoweredNameInExactCaseOnly)
{
    FileTestSupport::ScratchFolder folder;
    // Endings count in lower case only and must come last, so c.WAV and f.aiff.bak are left out
    // along with the text file.
    for (const char* name : {"b.wav", "A.aif", "c.WAV", "d.txt", "e.vess", "f.aiff.bak", "G.aiff"})
        std::ofstream(folder.Std(name)) << "x";
    // A folder with a sample's name, which must not be listed as a file.
    std::filesystem::create_directory(folder.Std("h.wav"));
    // The listing appends: an entry already there stays in front and takes no part in the sorting.
    std::vector<String> files {String("kept")};
    UI::ListSampleFilesInFolder(folder.Str(""), files);
    // Sorted by lowered name, so G.aiff comes last; plain byte order would put it before b.wav.
    EXPECT_EQ(Names(files), (std::vector<std::string> {"kept", "A.aif", "b.wav", "e.vess", "G.aiff"}));
    EXPECT_EQ(std::string(files[1].CStr()), folder.Std("A.aif"));

    std::vector<String> none;
    // A folder that does not exist adds nothing and is no error.
    UI::ListSampleFilesInFolder(folder.Str("missing"), none);
    EXPECT_TRUE(none.empty());
}

TEST(PoolSampleFilesTest, NamesThatLowerAlikeKeepTheFoldersOrder)
{
    // Every case of "abcde.wav": more names than a sort does by insertion alone, all of one key.
    FileTestSupport::ScratchFolder folder;
    for (int cases = 0; cases < 32; ++cases) {
        std::string name = "abcde.wav";
        for (int i = 0; i < 5; ++i)
            if (cases & (1 << i))
                name[i] = char(name[i] - 'a' + 'A');
        std::ofstream(folder.Std(name)) << "x";
    }
    std::vector<String> listed;
    // The directory's own order is the expected result, since equal keys must not trade places. A
    // sort that is not stable could mix them.
    Util::Dir::ListFiles(folder.Str(""), listed);
    std::vector<std::string> expected;
    for (const String& name : listed)
        expected.push_back(name.CStr());
    // A file system that ignores case would keep one file instead of 32, and the comparison would
    // then prove nothing.
    ASSERT_EQ(expected.size(), 32u);

    std::vector<String> files;
    UI::ListSampleFilesInFolder(folder.Str(""), files);
    EXPECT_EQ(Names(files), expected);
}

TEST(PoolSampleFilesTest, SteppingWrapsAndStartsFromAnEndForAFileNotListed)
{
    // Paths are matched in exact case, so /s/C.WAV is not in the list: stepping forwards then
    // starts at the first file and stepping backwards at the last.
    const std::vector<String> files {String("/s/a.wav"), String("/s/b.wav"), String("/s/c.wav")};
    const struct {
        const char* current;
        bool forwards;
        const char* expected;
    } cases[] = {
        {"/s/a.wav", true, "/s/b.wav"},  {"/s/c.wav", true, "/s/a.wav"},  {"/s/C.WAV", true, "/s/a.wav"},
        {"/s/b.wav", false, "/s/a.wav"}, {"/s/a.wav", false, "/s/c.wav"}, {"/s/C.WAV", false, "/s/c.wav"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.current) + (c.forwards ? " next" : " previous"));
        EXPECT_EQ(UI::StepSampleFile(files, String(c.current), c.forwards), String(c.expected));
    }
    const std::vector<String> one {String("/s/only.wav")};
    EXPECT_EQ(UI::StepSampleFile(one, String("/s/only.wav"), true), String("/s/only.wav"));
    EXPECT_EQ(UI::StepSampleFile(one, String("/s/only.wav"), false), String("/s/only.wav"));
    // An empty list has nothing to step to and gives an empty path.
    EXPECT_TRUE(UI::StepSampleFile({}, String("/s/a.wav"), true).IsEmpty());
}

TEST(PoolSampleFilesTest, OpeningChecksTypeRateAndLengthWithTheMessagesShown)
{
    FileTestSupport::ScratchFolder folder;
    const auto wav = [&](const std::string& name, uint32_t rate, size_t frames) {
        return SampleTest::WriteWav(folder, name, {std::vector<float>(frames, 0.25f)}, rate);
    };
    // A WAV whose header promises 1000 frames of data that never come.
    const auto headerOnly = [&] {
        std::ifstream in(wav("full.wav", 44100, 1000).CStr(), std::ios::binary);
        std::string bytes(std::istreambuf_iterator<char>(in), {});
        // A plain WAV header takes 44 bytes, so this keeps the header and drops all the audio
        // data.
        bytes.resize(44);
        std::ofstream(folder.Std("header.wav"), std::ios::binary) << bytes;
        return folder.Str("header.wav");
    };
    std::ofstream(folder.Std("notes.txt")) << "not a sample\n";
    // A WAV of no channels: its type is known, its clip cannot be made.
    const auto noChannels = [&] {
        std::ifstream in(wav("mono.wav", 44100, 1000).CStr(), std::ios::binary);
        std::string bytes(std::istreambuf_iterator<char>(in), {});
        // Byte 22 is the low byte of the channel count in a WAV header. A mono file has 1 there
        // and 0 in the high byte, so clearing it makes the count zero.
        bytes[22] = 0;
        std::ofstream(folder.Std("none.wav"), std::ios::binary) << bytes;
        return folder.Str("none.wav");
    };

    // Both ends of the rate range are allowed: 6000 and 192000 load, while 5999 and 192001 do not.
    // For length, 100 frames is the shortest that loads, and an empty file has a message of its
    // own. The 1-frame case also checks the singular "sample". The files are written while the
    // table is built, before the loop opens any.
    const struct {
        const char* what;
        String path;
        const char* caption; // empty: loads
        const char* text;
    } cases[] = {
        {"5999 Hz", wav("r5999.wav", 5999, 1000), "Invalid sampling rate",
         "This audio file has a sampling rate of 5999 Hz. Vesk only supports sampling rates between 6 kHz and 192 "
         "kHz."},
        {"6000 Hz", wav("r6000.wav", 6000, 1000), "", ""},
        {"192000 Hz", wav("r192000.wav", 192000, 1000), "", ""},
        {"192001 Hz", wav("r192001.wav", 192001, 1000), "Invalid sampling rate",
         "This audio file has a sampling rate of 192001 Hz. Vesk only supports sampling rates between 6 kHz and 192 "
         "kHz."},
        {"0 frames", wav("f0.wav", 44100, 0), "Empty File", "Vesk does not support empty files."},
        {"1 frame", wav("f1.wav", 44100, 1), "File Too Short",
         "This audio file contains 1 sample. Vesk only supports audio files that are at least 100 samples long."},
        {"99 frames", wav("f99.wav", 44100, 99), "File Too Short",
         "This audio file contains 99 samples. Vesk only supports audio files that are at least 100 samples long."},
        {"100 frames", wav("f100.wav", 44100, 100), "", ""},
        {"a text file", folder.Str("notes.txt"), "Invalid Audio File", "The selected file is not supported."},
        {"a missing file", folder.Str("missing.wav"), "Invalid Audio File", "The selected file is not supported."},
        // The reader keeps the frames that are there: none.
        {"a WAV of no channels", noChannels(), "File Read Error", "Vesk could not read the selected file."},
        {"a header-only WAV", headerOnly(), "Empty File", "Vesk does not support empty files."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const UI::SampleFileCheck check = UI::OpenSampleFile(c.path);
        EXPECT_EQ(std::string(check.caption.CStr()), c.caption);
        EXPECT_EQ(std::string(check.text.CStr()), c.text);
        // An empty caption has to come with a clip, and a caption with none, so a caller can go by
        // either.
        EXPECT_EQ(check.clip != nullptr, *c.caption == 0);
    }
}

TEST(PoolSampleFilesTest, LoopFramesFollowTheNewClipAndStayInsideIt)
{
    // Loop points scale with the length and are rounded: {3, 5} halved is 1.5 and 2.5, which
    // become 2 and 3, where rounding to even would give 2 twice. A reversed loop is only clamped:
    // {900, 10} on 500 frames becomes {499, 10}, not {450, 5}. The last frame is the length minus
    // one, so 900 on 100 frames becomes 99.
    const struct {
        const char* what;
        UI::LoopFrames loop;
        uint64_t oldLength, newLength;
        UI::LoopFrames expected;
    } cases[] = {
        {"an empty loop becomes the whole clip", {5, 5}, 1000, 400, {0, 399}},
        {"doubled", {1000, 2000}, 10000, 20000, {2000, 4000}},
        {"halves round away from zero", {3, 5}, 10, 5, {2, 3}},
        {"no old clip keeps them", {10, 90}, 0, 100, {10, 90}},
        {"no old clip, clamped to the last frame", {10, 900}, 0, 100, {10, 99}},
        {"reversed, kept but clamped", {900, 10}, 1000, 500, {499, 10}},
        {"an empty new clip leaves them", {10, 90}, 100, 0, {10, 90}},
        {"scaled to the very end", {0, 999}, 1000, 3000, {0, 2997}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The old length may be 0, which leaves the points unscaled and only clamped. With a new
        // length of 0 there is no last frame to clamp to, so they pass through unchanged.
        const UI::LoopFrames carried = UI::CarryLoopFrames(c.loop, c.oldLength, c.newLength);
        EXPECT_EQ(carried.start, c.expected.start);
        EXPECT_EQ(carried.end, c.expected.end);
    }
    // The ratio is new length over old, so 1000 to 2000 gives 2.
    EXPECT_DOUBLE_EQ(UI::ClipLengthRatio(1000, 2000), 2.0);
    // After an empty clip (or none) times stay as they are, never infinite.
    EXPECT_DOUBLE_EQ(UI::ClipLengthRatio(0, 2000), 1.0);
}

} // namespace
