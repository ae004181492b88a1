/*
 * Builds small WAV files byte by byte, writes each into a scratch folder and opens it with the
 * decoder under test. Opened ties the three together: the file, the Result filled while opening,
 * and the decoder that later reads go through. The tests cover refused headers, which chunks count
 * as sound and how they join, conversion of each sample format, and the limits of a read. Most
 * sample values are ramps, so a value read back tells which stored frame it came from.
 */
#include "zoriduz/audio/decode/wav/Decoder.h"

#include "frameworks/zoriduz/audio/SampleBytes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using FileTestSupport::ScratchFolder;
using SampleBytes::Bytes;
using SampleBytes::Riff;
using SampleBytes::WavFormat;
using namespace Velmar::Decode;

// The extra chunk code handed to the decoder when "vess" chunks are to count as sound next to
// "data".
const std::vector<uint32_t> kVess {FourCC("vess")};

// 16-bit mono frames 0, 1, 2, ... n-1 starting at first.
Bytes Ramp16(int first, int n)
{
    Bytes b;
    // Later tests rely on value and position matching: with first = 100, the frame at offset 3 of
    // the chunk holds 103.
    for (int i = 0; i < n; ++i)
        b.Le(static_cast<uint16_t>(first + i), 2);
    return b;
}

// Members are destroyed in reverse order, so the decoder goes before the folder its file was
// written to. Keep folder declared ahead of decoder.
struct Opened {
    ScratchFolder folder;
    Result result;
    std::unique_ptr<WAV::Decoder> decoder;

    // With the default empty list, no chunk codes beyond the decoder's own are passed.
    explicit Opened(const Bytes& bytes, std::vector<uint32_t> extra = {})
    {
        decoder = std::make_unique<WAV::Decoder>(SampleBytes::Write(folder, "a.wav", bytes), &result, extra);
    }
};

std::vector<float> ReadAll(WAV::Decoder& decoder)
{
    // Samples are interleaved, so the buffer needs frames times channels: 3 stereo frames take 6
    // floats.
    std::vector<float> out(decoder.GetFrameCount() * decoder.GetChannelCount());
    int error = 0;
    // EXPECT is needed here, as the ASSERT macros return without a value and do not compile in a
    // function that returns a vector.
    EXPECT_TRUE(decoder.ReadFloat(0, static_cast<uint32_t>(decoder.GetFrameCount()), out.data(), &error)) << error;
    return out;
}

TEST(WavDecoderTest, HeaderRefusals)
{
    const Bytes fmt16 = WavFormat(1, 2, 44100, 16);
    // Already a complete chunk with its id and size, which is why the cases append it with Raw
    // instead of wrapping it again.
    const Bytes data = Bytes {}.RiffChunk("data", Ramp16(0, 4));
    struct Case {
        const char* what;
        Bytes bytes;
        int32_t code;
        const char* message;
    };
    // Code 1 is expected only where the file ends inside the body of the format chunk ("fmt cut"
    // and "extension cut"); the other rows want 2. Offsets in the messages count from the start of
    // the file: 12 bytes of RIFF header and the 4-byte id give 16, the size field makes it 20, and
    // 16 format bytes plus the 2-byte extension size give 38. Tag 0xFFFD is reported as a signed
    // 16-bit number, hence -3. The GUID is printed in hex without leading zeros, so 0x0010 becomes
    // 10 and the bytes 00 to 07 become 01234567.
    const Case cases[] = {
        {"tiny", Bytes {}.Text("RIFF").Le(0, 4).Text("WAV"), 2,
         "File size too small to contain a valid RIFF header: 11 bytes"},
        {"not riff", Bytes {}.Text("RIFX").Le(4, 4).Text("WAVE"), 2, "Invalid RIFF header"},
        {"no fmt", Riff(Bytes {}.RiffChunk("junk", Bytes {}.Fill(6, 0))), 2, "Cannot find format chunk"},
        {"fmt size cut", Riff(Bytes {}.Text("fmt ").Le(1, 2)), 2, "Can't read format chunk size at 16"},
        {"short fmt", Riff(Bytes {}.RiffChunk("fmt ", Bytes {}.Fill(14, 0))), 2,
         "Format chunk is 14 bytes, expected at least 16 bytes"},
        {"fmt cut", Riff(Bytes {}.Text("fmt ").Le(16, 4).Fill(6, 0)), 1, "Can't read format chunk at 20"},
        {"bad tag", Riff(Bytes {}.RiffChunk("fmt ", WavFormat(0xFFFD, 1, 44100, 16)).Raw(data.data)), 2,
         "Bad wave format tag: -3"},
        {"no channels", Riff(Bytes {}.RiffChunk("fmt ", WavFormat(1, 0, 44100, 16)).Raw(data.data)), 2,
         "Invalid channel count: 0"},
        {"25 channels", Riff(Bytes {}.RiffChunk("fmt ", WavFormat(1, 25, 44100, 16)).Raw(data.data)), 2,
         "Invalid channel count: 25"},
        {"rate 0", Riff(Bytes {}.RiffChunk("fmt ", WavFormat(1, 1, 0, 16)).Raw(data.data)), 2,
         "Invalid sampling rate: 0"},
        {"rate 999", Riff(Bytes {}.RiffChunk("fmt ", WavFormat(1, 1, 999, 16)).Raw(data.data)), 2,
         "Invalid sampling rate: 999"},
        {"rate 1000001", Riff(Bytes {}.RiffChunk("fmt ", WavFormat(1, 1, 1000001, 16)).Raw(data.data)), 2,
         "Invalid sampling rate: 1000001"},
        {"bits 0", Riff(Bytes {}.RiffChunk("fmt ", WavFormat(1, 1, 44100, 0)).Raw(data.data)), 2,
         "Invalid bits per sample: 0"},
        {"24-bit float", Riff(Bytes {}.RiffChunk("fmt ", WavFormat(3, 1, 44100, 24)).Raw(data.data)), 2,
         "Unsupported bit depth"},
        {"40-bit", Riff(Bytes {}.RiffChunk("fmt ", WavFormat(1, 1, 44100, 40)).Raw(data.data)), 2,
         "Unsupported bit depth"},
        {"20-byte extension",
         Riff(Bytes {}.RiffChunk("fmt ", Bytes {}.Raw(WavFormat(0xFFFE, 1, 44100, 16).data).Le(20, 2).Fill(20, 0))), 2,
         "Expected wave format extensible chunk, but only 20 extra bytes found"},
        {"extension cut",
         Riff(Bytes {}.Text("fmt ").Le(40, 4).Raw(WavFormat(0xFFFE, 1, 44100, 16).data).Le(22, 2).Fill(4, 0)), 1,
         "Reading wave format extensible chunk failed at 38"},
        {"odd GUID",
         Riff(Bytes {}.RiffChunk("fmt ", Bytes {}
                                             .Raw(WavFormat(0xFFFE, 1, 44100, 16).data)
                                             .Le(22, 2)
                                             .Le(16, 2)
                                             .Le(4, 4)
                                             .Le(0xA1B2C3D4, 4)
                                             .Le(0x0010, 2)
                                             .Le(0x0A0B, 2)
                                             .Be(0x0001020304050607ull, 8))),
         2, "Invalid wave format extensible subtype GUID A1B2C3D4/10/A0B/01234567"},
    };
    for (const Case& c : cases) {
        Opened opened(c.bytes);
        EXPECT_EQ(opened.result.code, c.code) << c.what;
        EXPECT_EQ(opened.result.message, c.message) << c.what;
        float out[4];
        // A refused header must also leave a decoder whose reads fail, not one that works on
        // half-parsed format data.
        int error = 0;
        EXPECT_FALSE(opened.decoder->ReadFloat(0, 1, out, &error)) << c.what;
    }
}

TEST(WavDecoderTest, DataChunksJoinInFileOrder)
{
    // A data chunk before the format chunk is never sound; "vess" counts only when listed.
    const Bytes bytes = Riff(Bytes {}
                                 .RiffChunk("data", Ramp16(9000, 10))
                                 .RiffChunk("fmt ", WavFormat(1, 1, 44100, 16))
                                 .RiffChunk("data", Ramp16(0, 100))
                                 .RiffChunk("LIST", Bytes {}.Fill(7, 1))
                                 .RiffChunk("vess", Ramp16(100, 50))
                                 .RiffChunk("data", Ramp16(150, 100)));
    // The same bytes are opened with and without the extra code, so the list alone makes the
    // difference.
    for (bool withVess : {false, true}) {
        Opened opened(bytes, withVess ? kVess : std::vector<uint32_t> {});
        ASSERT_TRUE(opened.result.IsOk()) << opened.result.message.CStr();
        // The two data chunks after the format chunk hold 100 frames each, and "vess" adds 50
        // between them.
        const int frames = withVess ? 250 : 200;
        ASSERT_EQ(opened.decoder->GetFrameCount(), static_cast<uint64_t>(frames));
        const std::vector<float> all = ReadAll(*opened.decoder);
        for (int i = 0; i < frames; ++i) {
            // When "vess" is skipped, frame 100 comes from the last data chunk, whose ramp starts
            // at 150, so the stored value runs 50 ahead of the index from there on.
            const int stored = (!withVess && i >= 100) ? i + 50 : i;
            // Exact comparison works because dividing a 16-bit integer by a power of two loses
            // nothing in a float.
            ASSERT_EQ(all[i], stored / 32768.0f) << i;
        }
        // A read across the boundary that starts inside the second segment.
        double two[2];
        // Frame 99 is the last of the first data chunk and frame 100 the first of the next
        // segment, so one call has to fetch from two places in the file. The null error pointer
        // shows that callers may leave it out.
        ASSERT_TRUE(opened.decoder->ReadDouble(99, 2, two, nullptr));
        EXPECT_EQ(two[1] * 32768.0, withVess ? 100.0 : 150.0);
    }
}

// An unlisted chunk is not an error: the file opens with no frames, and a read from frame 0
// already starts at the end.
TEST(WavDecoderTest, AFileOfOnlyVessOpensEmptyWithoutTheCode)
{
    Opened opened(Riff(Bytes {}.RiffChunk("fmt ", WavFormat(1, 1, 44100, 16)).RiffChunk("vess", Ramp16(0, 8))));
    EXPECT_TRUE(opened.result.IsOk());
    EXPECT_EQ(opened.decoder->GetFrameCount(), 0u);
    float out[1];
    int error = 0;
    EXPECT_FALSE(opened.decoder->ReadFloat(0, 1, out, &error));
    EXPECT_EQ(error, StartBeyondEnd);
}

TEST(WavDecoderTest, TruncatedAndOddChunks)
{
    // A chunk claiming 1000 bytes with 7 present: three whole stereo 8-bit frames.
    Bytes cut = Riff(Bytes {}.RiffChunk("fmt ", WavFormat(1, 2, 8000, 8)));
    // Added after Riff has framed the rest, because the size field must claim more than is there.
    cut.Text("data").Le(1000, 4).Fill(7, 200);
    Opened truncated(cut);
    ASSERT_TRUE(truncated.result.IsOk());
    EXPECT_TRUE(truncated.decoder->IsTruncated());
    // 7 bytes at 2 bytes per frame make 3 frames, and the odd last byte is dropped.
    EXPECT_EQ(truncated.decoder->GetFrameCount(), 3u);

    // An odd 8-bit chunk: the pad byte (0, which would read as -1.0) is not a frame.
    Opened odd(Riff(Bytes {}
                        .RiffChunk("fmt ", WavFormat(1, 1, 8000, 8))
                        .RiffChunk("data", Bytes {}.Le(128, 1).Le(192, 1).Le(64, 1))
                        .RiffChunk("data", Bytes {}.Le(255, 1))));
    ASSERT_TRUE(odd.result.IsOk());
    // A pad byte belongs to the chunk layout, so skipping it must not count as truncation.
    EXPECT_FALSE(odd.decoder->IsTruncated());
    EXPECT_EQ(odd.decoder->GetFrameCount(), 4u);
    // 8-bit samples are unsigned around 128: 192 gives (192 - 128) / 128 = 0.5 and 64 gives -0.5.
    // A pad byte taken for sound would show up as a -1.0 in fourth place.
    EXPECT_EQ(ReadAll(*odd.decoder), (std::vector<float> {0.0f, 0.5f, -0.5f, 127 / 128.0f}));
}

TEST(WavDecoderTest, SampleFormatsConvert)
{
    struct Case {
        int tag;
        int bits;
        Bytes sample; // one mono sample
        double value;
        int reportedBits;
        bool isFloat;
    };
    // Integers are scaled by the full range of their container: 20-bit samples sit in 3 bytes, so
    // 0x400000 / 0x800000 is 0.5, while the reported depth stays 20. 0xFFFFFF is -1 in 24 bits,
    // and 0xBF400000 is the float -0.75.
    const std::vector<Case> cases = {
        {1, 8, Bytes {}.Le(0, 1), -1.0, 8, false},
        {1, 16, Bytes {}.Le(0x8000, 2), -1.0, 16, false},
        {1, 20, Bytes {}.Le(0x400000, 3), 0.5, 20, false},
        {1, 24, Bytes {}.Le(0xFFFFFF, 3), -1.0 / 8388608, 24, false},
        {1, 32, Bytes {}.Le(0x40000000, 4), 0.5, 32, false},
        {3, 32, Bytes {}.Le(0xBF400000, 4), -0.75, 32, true},
    };
    for (const Case& c : cases) {
        Opened opened(Riff(Bytes {}.RiffChunk("fmt ", WavFormat(c.tag, 1, 48000, c.bits)).RiffChunk("data", c.sample)));
        ASSERT_TRUE(opened.result.IsOk()) << c.bits;
        int bits = 0;
        // Starts as the opposite of the expected answer, so a getter that writes nothing fails the
        // check.
        bool isFloat = !c.isFloat;
        opened.decoder->GetSampleFormat(&bits, &isFloat);
        EXPECT_EQ(bits, c.reportedBits);
        EXPECT_EQ(isFloat, c.isFloat);
        double value = 9;
        ASSERT_TRUE(opened.decoder->ReadDouble(0, 1, &value, nullptr));
        EXPECT_EQ(value, c.value) << c.bits;
    }
}

// The real sample format of an extensible header is in its sub-format, so the same four bytes must
// read differently: 0x3F000000 is 0.5 as a float, but 63/128 = 0.4921875 as a 32-bit integer.
TEST(WavDecoderTest, ExtensibleSubFormats)
{
    for (uint32_t sub : {1u, 3u}) {
        // The extension is 22 bytes: 2 for the valid bits, 4 for the channel mask and 16 for the
        // GUID. The last 8 bytes of a GUID are a plain byte array, so they are written in reading
        // order, not little-endian.
        const Bytes fmt = Bytes {}
                              .Raw(WavFormat(0xFFFE, 1, 44100, 32).data)
                              .Le(22, 2)
                              .Le(32, 2)
                              .Le(4, 4)
                              .Le(sub, 4)
                              .Le(0, 2)
                              .Le(0x10, 2)
                              .Be(0x800000AA00389B71ull, 8);
        Opened opened(Riff(Bytes {}.RiffChunk("fmt ", fmt).RiffChunk("data", Bytes {}.Le(0x3F000000, 4))));
        ASSERT_TRUE(opened.result.IsOk()) << opened.result.message.CStr();
        double value = 0;
        ASSERT_TRUE(opened.decoder->ReadDouble(0, 1, &value, nullptr));
        EXPECT_EQ(value, sub == 3 ? 0.5 : 0x3F000000 / 2147483648.0);
    }
}

TEST(WavDecoderTest, ReadBoundsAndReopen)
{
    Opened opened(Riff(Bytes {}.RiffChunk("fmt ", WavFormat(1, 1, 44100, 16)).RiffChunk("data", Ramp16(0, 10))));
    ASSERT_TRUE(opened.result.IsOk());
    float out[4];
    int error = 0;
    EXPECT_TRUE(opened.decoder->ReadFloat(9, 1, out, &error));
    // With 10 frames, frame 9 is the last valid start. Starting at 10 is StartBeyondEnd, while
    // starting at 8 and asking for 3 begins inside the file and is ShortRead.
    EXPECT_FALSE(opened.decoder->ReadFloat(10, 1, out, &error));
    EXPECT_EQ(error, StartBeyondEnd);
    EXPECT_FALSE(opened.decoder->ReadFloat(8, 3, out, &error));
    EXPECT_EQ(error, ShortRead);
    // Asking for no frames succeeds and needs no buffer.
    EXPECT_TRUE(opened.decoder->ReadFloat(0, 0, nullptr, &error));

    opened.decoder->Close();
    EXPECT_FALSE(opened.decoder->IsOpen());
    // Reopening without a path brings back the file that was closed, as the read of frame 9 shows.
    EXPECT_TRUE(opened.decoder->Reopen(String()).IsOk());
    EXPECT_TRUE(opened.decoder->ReadFloat(9, 1, out, &error));
    EXPECT_EQ(out[0], 9 / 32768.0f);
    // A file that cannot be opened is told apart from a bad header by ReadError with an empty
    // message.
    const Result missing = opened.decoder->Reopen(opened.folder.Str("gone.wav"));
    EXPECT_EQ(missing.code, Result::ReadError);
    EXPECT_TRUE(missing.message.IsEmpty());
}

TEST(WavDecoderTest, LongReadsCrossPieces)
{
    // More frames than one conversion piece, stereo, through two chunks.
    const int frames = static_cast<int>(FileDecoder::kPieceFrames) + 777;
    Bytes first, second;
    // The right channel holds the negated left one, so swapped or shifted channels show at once.
    // Frames below 5000 go to the first chunk and the rest to the second.
    for (int i = 0; i < frames; ++i)
        (i < 5000 ? first : second).Le(static_cast<uint16_t>(i), 2).Le(static_cast<uint16_t>(-i), 2);
    Opened opened(Riff(
        Bytes {}.RiffChunk("fmt ", WavFormat(1, 2, 44100, 16)).RiffChunk("data", first).RiffChunk("data", second)));
    ASSERT_EQ(opened.decoder->GetFrameCount(), static_cast<uint64_t>(frames));
    std::vector<float> out(2 * (frames - 3));
    // Starting at frame 3 keeps output and file positions apart, and the remaining kPieceFrames +
    // 774 frames still exceed one piece.
    ASSERT_TRUE(opened.decoder->ReadFloat(3, frames - 3, out.data(), nullptr));
    for (int i = 3; i < frames; ++i) {
        // The cast wraps the index just as storing it in 16 bits did, so the expected value holds
        // past 32767 too.
        ASSERT_EQ(out[2 * (i - 3)], static_cast<int16_t>(i) / 32768.0f) << i;
        ASSERT_EQ(out[2 * (i - 3) + 1], static_cast<int16_t>(-i) / 32768.0f) << i;
    }
}

} // namespace
