/*
 * Writes small WAV files through the encoder into a scratch folder and checks what lands on disk,
 * both as raw header bytes and as libsndfile reads them. The constructor reports through the ok
 * flag whether the format and path were accepted, Write takes interleaved float frames, and Finish
 * comes before a successful file is examined. Refused formats, a missing folder and a block too
 * big for the 32-bit sizes are covered as well.
 */
#include "standalone/encode/wav/Encoder.h"

#include "frameworks/kvbase/util/io/FileTestSupport.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

using FileTestSupport::ScratchFolder;
using Velmar::Encode::WAV::Encoder;

std::vector<uint8_t> Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The top byte is cast before its shift because a uint8_t promotes to int, and 128 or more shifted
// by 24 would not fit in one. Indexing is unchecked, so b must hold at least at + 4 bytes.
uint32_t Le32(const std::vector<uint8_t>& b, std::size_t at)
{
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

TEST(WavEncoderTest, HeaderFiguresAndSizes)
{
    ScratchFolder folder;
    bool ok = false;
    Encoder encoder({2, 2, 44100, false}, folder.Str("a.wav"), &ok);
    ASSERT_TRUE(ok);
    std::vector<float> block(2 * 250, 0.25f);
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(encoder.Write(250, block.data()));
    // An empty block succeeds even with a null pointer, and the sizes below show that it adds
    // nothing.
    EXPECT_TRUE(encoder.Write(0, nullptr));
    encoder.Finish();

    const std::vector<uint8_t> b = Bytes(folder.Std("a.wav"));
    // Four blocks of 250 frames at 4 bytes a frame make 4000 data bytes, and the 44-byte header
    // brings the file to 4044. The RIFF size leaves out its own first 8 bytes, hence 4036.
    ASSERT_EQ(b.size(), 4044u);
    EXPECT_EQ(std::memcmp(b.data(), "RIFF", 4), 0);
    EXPECT_EQ(Le32(b, 4), 4036u);
    EXPECT_EQ(Le32(b, 16), 16u);
    EXPECT_EQ(b[20] | b[21] << 8, 1);
    EXPECT_EQ(Le32(b, 24), 44100u);
    EXPECT_EQ(Le32(b, 28), 176400u);
    EXPECT_EQ(b[32] | b[33] << 8, 4);
    EXPECT_EQ(b[34] | b[35] << 8, 16);
    EXPECT_EQ(Le32(b, 40), 4000u);
}

TEST(WavEncoderTest, LibsndfileReadsTheSamplesBack)
{
    ScratchFolder folder;
    const std::vector<float> samples = {1.5f, -1.5f, 0.99999f, -0.00001f, 0.5f, -0.25f};
    for (bool isFloat : {false, true}) {
        const std::string path = folder.Std(isFloat ? "f.wav" : "i.wav");
        bool ok = false;
        {
            Encoder encoder({2, isFloat ? 4u : 2u, 48000, isFloat}, String(path.c_str()), &ok);
            ASSERT_TRUE(ok);
            ASSERT_TRUE(encoder.Write(3, samples.data()));
            encoder.Finish();
        }
        SF_INFO info {};
        SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
        ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
        EXPECT_EQ(info.frames, 3);
        EXPECT_EQ(info.channels, 2);
        EXPECT_EQ(info.samplerate, 48000);
        if (isFloat) {
            std::vector<float> back(6);
            sf_readf_float(file, back.data(), 3);
            // Compared bit for bit, so 1.5 and -1.5 must pass through the float format unclamped.
            for (std::size_t i = 0; i < back.size(); ++i)
                EXPECT_EQ(std::memcmp(&back[i], &samples[i], 4), 0) << i;
        } else {
            std::vector<short> back(6);
            sf_readf_short(file, back.data(), 3);
            // Values beyond full scale clamp instead of wrapping. -0.00001 is about a third of a
            // 16-bit step, so it must become 0 and not -1.
            EXPECT_EQ(back, (std::vector<short> {32767, -32768, 32767, 0, 16384, -8192}));
        }
        sf_close(file);
    }
}

TEST(WavEncoderTest, RefusedFormatsLeaveTwelveBytes)
{
    ScratchFolder folder;
    const Encoder::Format formats[] = {{2, 3, 44100, false}, {2, 4, 44100, false}, {1, 2, 44100, true}};
    for (const auto& format : formats) {
        // Starts true so that the false below can only come from the constructor.
        bool ok = true;
        {
            Encoder encoder(format, folder.Str("a.wav"), &ok);
        }
        EXPECT_FALSE(ok);
        EXPECT_EQ(std::filesystem::file_size(folder.Std("a.wav")), 12u);
    }
    bool ok = true;
    Encoder missing({2, 2, 44100, false}, folder.Str("no/such/folder/a.wav"), &ok);
    EXPECT_FALSE(ok);
}

TEST(WavEncoderTest, AWriteThatWouldPassFourGigabytesIsRefused)
{
    ScratchFolder folder;
    bool ok = false;
    Encoder encoder({2, 2, 44100, false}, folder.Str("a.wav"), &ok);
    ASSERT_TRUE(ok);
    const float one[2] = {0.5f, 0.5f};
    // This frame leaves 4 data bytes in the file. The next request is 2^30 - 8 frames of 4 bytes,
    // which would make the RIFF size 36 + 4 + 2^32 - 32, or 2^32 + 8.
    ASSERT_TRUE(encoder.Write(1, one));
    // A block that would take the RIFF size past 2^32 - 1 is refused before any sample is read.
    EXPECT_FALSE(encoder.Write((1u << 30) - 8, one));
    EXPECT_EQ(encoder.GetFramesWritten(), 1u);
    encoder.Finish();
    const std::vector<uint8_t> b = Bytes(folder.Std("a.wav"));
    EXPECT_EQ(b.size(), 48u);
    EXPECT_EQ(Le32(b, 40), 4u);
    EXPECT_EQ(Le32(b, 4), 40u);
}

} // namespace
