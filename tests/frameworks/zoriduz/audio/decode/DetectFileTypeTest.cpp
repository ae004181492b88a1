/*
 * Checks file type detection on small files written to a scratch folder. The leading bytes are
 * judged first, and the extension counts only when they settle nothing and the caller allows it.
 * The case tables pair a name and contents with the expected type, where 0 means not recognised.
 * The second table runs the ordinary and the standalone detector over the same file to pin down
 * where they differ.
 */
#include "zoriduz/audio/decode/DetectFileType.h"

#include "zoriduz/audio/decode/FileType.h"

#include "frameworks/zoriduz/audio/SampleBytes.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using FileTestSupport::ScratchFolder;
using SampleBytes::Bytes;
using namespace Velmar::Decode;

// Builds the 12 bytes that detection looks at: a code, a little-endian size and a second code. The
// size of 100 does not match the file, and detection must not depend on it.
Bytes Header(const char* first, const char* second)
{
    return Bytes {}.Text(first).Le(100, 4).Text(second);
}

TEST(DetectFileTypeTest, HeaderThenExtension)
{
    struct Case {
        const char* name;
        Bytes bytes;
        bool useExtension;
        bool acceptAifc;
        int type; // 0: not recognised
    };
    // Be writes the highest byte first, so the 16 bytes stand in the file in the order they read
    // here; the fill brings the total to 24.
    const Bytes asf = Bytes {}.Be(0x3026B2758E66CF11ull, 8).Be(0xA6D900AA0062CE6Cull, 8).Fill(8, 0);
    // With the extension allowed, 11 zero bytes named .wav stay unknown while 12 zero bytes named
    // .bwf become Wav, so a file shorter than 12 bytes is refused before its name counts. An AIFC
    // header needs acceptAifc, but the .aif name still yields Aiff without it. RIFF with "AVI "
    // settles nothing, so the .wav name decides.
    const Case cases[] = {
        {"a.wav", Bytes {}.Fill(11, 0), true, false, 0},
        {"a.bin", Header("RIFF", "WAVE"), false, false, Wav},
        {"a.bin", Header("FORM", "AIFF"), false, false, Aiff},
        {"a.bin", Header("FORM", "AIFC"), false, false, 0},
        {"a.bin", Header("FORM", "AIFC"), false, true, Aiff},
        {"a.aif", Header("FORM", "AIFC"), true, false, Aiff},
        {"a.wav", Header("CAT ", "REX2"), true, false, Rex},
        {"a.wav", Header("RIFF", "AVI "), true, false, Wav},
        {"a.AIFF", Bytes {}.Fill(12, 0), true, false, Aiff},
        {"a.bwf", Bytes {}.Fill(12, 0), true, false, Wav},
        {"a.rcy", Bytes {}.Fill(12, 0), true, false, Rex},
        {"a.bwf", Bytes {}.Fill(12, 0), false, false, 0},
        {"a.bin", asf, false, false, WindowsMedia},
        {"a.bin", Bytes {}.Text("ID3").Fill(20, 0), false, false, WindowsMedia},
        {"a.bin", Bytes {}.Be(0xFFFB9064, 4).Fill(20, 0), false, false, WindowsMedia},
        {"a.bin", Bytes {}.Be(0xFFFBF064, 4).Fill(20, 0), false, false, 0}, // bad bitrate index
        {"a.mp3", Bytes {}.Fill(12, 0), true, false, WindowsMedia},
        {"a.wma", Bytes {}.Fill(12, 0), true, false, WindowsMedia},
        {"a.txt", Bytes {}.Fill(12, 0), true, false, 0},
        {"noextension", Bytes {}.Fill(12, 0), true, false, 0},
    };
    for (const Case& c : cases) {
        ScratchFolder folder;
        const String path = SampleBytes::Write(folder, c.name, c.bytes);
        // Both outputs start with values that no unrecognised file may keep, so the detector has
        // to write them on failure as well.
        bool media = true;
        int type = -1;
        EXPECT_EQ(DetectFileType(path, &media, &type, c.useExtension, c.acceptAifc), c.type != 0) << c.name;
        EXPECT_EQ(type, c.type) << c.name;
        EXPECT_EQ(media, c.type == WindowsMedia) << c.name;
    }
}

// FLAC, Ogg and the containers only a media framework opens (MP4) are the
// standalone program's alone: for the synthesizer's pools they are unknown, and
// "ftyp" is never Windows Media.
TEST(DetectFileTypeTest, StandaloneTypesOnlyForTheStandalone)
{
    struct Case {
        const char* name;
        Bytes bytes;
        int standalone; // 0: not recognised
        int elsewhere;
    };
    // The "ftyp" code sits behind a four-byte size, at offset 4. The same bytes named .wav show
    // the split: the standalone detector takes the header, while the other does not know it and
    // falls back to the name. With "ftxp" and .bin neither route gives a type.
    const Case cases[] = {
        {"a.flac", Header("fLaC", "xxxx"), Flac, 0},
        {"a.ogg", Header("OggS", "xxxx"), Ogg, 0},
        {"a.m4a", Bytes {}.Le(32, 4).Text("ftypM4A ").Fill(20, 0), MediaFoundation, 0},
        {"a.mp4", Bytes {}.Le(24, 4).Text("ftypisom").Fill(20, 0), MediaFoundation, 0},
        {"a.bin", Bytes {}.Le(32, 4).Text("ftxpM4A ").Fill(20, 0), 0, 0},
        {"a.wav", Bytes {}.Le(32, 4).Text("ftypM4A ").Fill(20, 0), MediaFoundation, Wav}, // header first
        {"a.mp3", Bytes {}.Text("ID3").Fill(20, 0), WindowsMedia, WindowsMedia},          // step 5 first
        {"a.bin", Header("RIFF", "WAVE"), Wav, Wav},
        {"a.bin", Header("CAT ", "REX2"), Rex, Rex},
    };
    for (const Case& c : cases) {
        ScratchFolder folder;
        const String path = SampleBytes::Write(folder, c.name, c.bytes);
        for (bool standalone : {true, false}) {
            bool media = true;
            int type = -1;
            const int expected = standalone ? c.standalone : c.elsewhere;
            const bool known = standalone ? DetectFileTypeStandalone(path, &media, &type, true, false)
                                          : DetectFileType(path, &media, &type, true, false);
            EXPECT_EQ(known, expected != 0) << c.name << " standalone " << standalone;
            EXPECT_EQ(type, expected) << c.name << " standalone " << standalone;
            // The media flag is set for recognised types other than Wav, Aiff and Rex, so it must
            // be false for an unknown file.
            EXPECT_EQ(media, expected != 0 && expected != Wav && expected != Aiff && expected != Rex)
                << c.name << " standalone " << standalone;
        }
    }
}

TEST(DetectFileTypeTest, MissingFolderAndFifoAreNotRecognised)
{
    ScratchFolder folder;
    ASSERT_EQ(::mkfifo(folder.Std("x.wav").c_str(), 0600), 0);
    // Two of these names end in .wav and the extension is allowed, yet the result must be 0: the
    // name alone is not enough when no regular file can be read. The FIFO has no writer, so a
    // waiting open would hang.
    for (const String& path : {folder.Str("missing.wav"), folder.Str(), folder.Str("x.wav")}) {
        int type = -1;
        EXPECT_FALSE(DetectFileType(path, nullptr, &type, true, true));
        EXPECT_EQ(type, 0);
    }
}

TEST(DetectFileTypeTest, ALongFileIsDetectedFromItsStart)
{
    ScratchFolder folder;
    Bytes big = Header("RIFF", "WAVE");
    // Adds 1 MiB of zeros behind the header. The file is named "a" and the extension is switched
    // off, so only the first bytes can give the answer.
    big.Fill(1 << 20, 0);
    int type = 0;
    EXPECT_TRUE(DetectFileType(SampleBytes::Write(folder, "a", big), nullptr, &type, false, false));
    EXPECT_EQ(type, Wav);
    // The same buffer with a stated length of 11 is refused, one byte short of the 12-byte header,
    // even though the missing byte is there in memory.
    EXPECT_FALSE(DetectFromHeader(big.data.data(), 11, nullptr, &type, false));
}

} // namespace
