#include "zoriduz/audio/decode/DetectFileType.h"

#include "zoriduz/audio/decode/FileType.h"

#include "frameworks/zoriduz/audio/SampleBytes.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using FileTestSupport::ScratchFolder;
using SampleBytes::Bytes;
using namespace Velmar::Decode;

Bytes Header(const char* first, const char* second)
{
    return Bytes{}.Text(first).Le(100, 4).Text(second);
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
    const Bytes asf = Bytes{}.Be(0x3026B2758E66CF11ull, 8).Be(0xA6D900AA0062CE6Cull, 8).Fill(8, 0);
    const Case cases[] = {
        {"a.wav", Bytes{}.Fill(11, 0), true, false, 0},
        {"a.bin", Header("RIFF", "WAVE"), false, false, Wav},
        {"a.bin", Header("FORM", "AIFF"), false, false, Aiff},
        {"a.bin", Header("FORM", "AIFC"), false, false, 0},
        {"a.bin", Header("FORM", "AIFC"), false, true, Aiff},
        {"a.aif", Header("FORM", "AIFC"), true, false, Aiff},
        {"a.wav", Header("CAT ", "REX2"), true, false, Rex},
        {"a.wav", Header("RIFF", "AVI "), true, false, Wav},
        {"a.AIFF", Bytes{}.Fill(12, 0), true, false, Aiff},
        {"a.bwf", Bytes{}.Fill(12, 0), true, false, Wav},
        {"a.rcy", Bytes{}.Fill(12, 0), true, false, Rex},
        {"a.bwf", Bytes{}.Fill(12, 0), false, false, 0},
        {"a.flac", Header("fLaC", "xxxx"), true, false, 0},
        {"a.ogg", Header("OggS", "xxxx"), true, false, 0},
        {"a.bin", asf, false, false, WindowsMedia},
        {"a.bin", Bytes{}.Text("ID3").Fill(20, 0), false, false, WindowsMedia},
        {"a.bin", Bytes{}.Be(0xFFFB9064, 4).Fill(20, 0), false, false, WindowsMedia},
        {"a.bin", Bytes{}.Be(0xFFFBF064, 4).Fill(20, 0), false, false, 0}, // bad bitrate index
        {"a.m4a", Bytes{}.Le(32, 4).Text("ftypM4A ").Fill(20, 0), false, false, WindowsMedia},
        {"a.bin", Bytes{}.Le(32, 4).Text("ftxpM4A ").Fill(20, 0), false, false, 0},
        {"a.mp3", Bytes{}.Fill(12, 0), true, false, WindowsMedia},
        {"a.wma", Bytes{}.Fill(12, 0), true, false, WindowsMedia},
        {"a.txt", Bytes{}.Fill(12, 0), true, false, 0},
        {"noextension", Bytes{}.Fill(12, 0), true, false, 0},
    };
    for (const Case& c : cases) {
        ScratchFolder folder;
        const String path = SampleBytes::Write(folder, c.name, c.bytes);
        bool media = true;
        int type = -1;
        EXPECT_EQ(DetectFileType(path, &media, &type, c.useExtension, c.acceptAifc), c.type != 0) << c.name;
        EXPECT_EQ(type, c.type) << c.name;
        EXPECT_EQ(media, c.type == WindowsMedia) << c.name;
    }
}

TEST(DetectFileTypeTest, MissingFolderAndFifoAreNotRecognised)
{
    ScratchFolder folder;
    ASSERT_EQ(::mkfifo(folder.Std("x.wav").c_str(), 0600), 0);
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
    big.Fill(1 << 20, 0);
    int type = 0;
    EXPECT_TRUE(DetectFileType(SampleBytes::Write(folder, "a", big), nullptr, &type, false, false));
    EXPECT_EQ(type, Wav);
    EXPECT_FALSE(DetectFromHeader(big.data.data(), 11, nullptr, &type, false));
}

} // namespace
