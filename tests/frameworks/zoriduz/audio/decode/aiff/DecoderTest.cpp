/*
 * Feeds AIFF::Decoder with files assembled byte by byte and checks header parsing, refusals,
 * sample conversion, frame counting and read bounds. The bytes are built from the inside out:
 * Sound wraps the samples, Common or AifcCommon describes them, and Form encloses the chunks.
 * Opened writes the outcome to a scratch folder and constructs the decoder, whose Result tells
 * whether the header was accepted.
 */
#include "zoriduz/audio/decode/aiff/Decoder.h"

#include "frameworks/zoriduz/audio/SampleBytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using FileTestSupport::ScratchFolder;
using SampleBytes::Bytes;
using SampleBytes::Common;
using SampleBytes::Form;
using namespace Velmar::Decode;

// The body of a sound chunk: the offset, a block size of 0, then as many filler bytes as the
// offset says, then the samples. The filler is 0xEE and not zero, so a decoder that ignored the
// offset would return plainly wrong values.
Bytes Sound(const Bytes& samples, uint32_t offset = 0)
{
    return Bytes {}.Be(offset, 4).Be(0, 4).Fill(offset, 0xEE).Raw(samples.data);
}

Bytes AifcCommon(int channels, uint32_t frames, int bits, const char* compression)
{
    // The closing two zero bytes are an empty compression name: a length of 0 and its pad. The
    // body is 18 + 4 + 2 = 24 bytes.
    return Bytes {}.Raw(Common(channels, frames, bits, 44100).data).Text(compression).Be(0, 2);
}

struct Opened {
    // Members are destroyed in reverse order, so the decoder goes before the Result it was given
    // and before the folder that holds its file.
    ScratchFolder folder;
    Result result;
    std::unique_ptr<AIFF::Decoder> decoder;

    // The extra codes name further chunk types that the decoder shall accept as sound data.
    explicit Opened(const Bytes& bytes, std::vector<uint32_t> extra = {})
    {
        decoder = std::make_unique<AIFF::Decoder>(SampleBytes::Write(folder, "a.aif", bytes), &result, extra);
    }

    std::vector<double> ReadAll()
    {
        // ReadDouble fills interleaved samples, so the buffer needs frames times channels values,
        // although the call itself takes frames.
        std::vector<double> out(decoder->GetFrameCount() * decoder->GetChannelCount());
        EXPECT_TRUE(decoder->ReadDouble(0, static_cast<uint32_t>(decoder->GetFrameCount()), out.data(), nullptr));
        return out;
    }
};

TEST(AiffDecoderTest, ExtendedRate)
{
    // The exponent is 0x400E - 16383 = 15 and the mantissa starts with 0xAC44, which is 44100, so
    // the value is 44100 / 2^15 * 2^15. Setting the top bit of the first byte negates it. For the
    // half, 0x3FFE gives exponent -1 and the mantissa is 1.0.
    const uint8_t rate44100[10] = {0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(AIFF::Decoder::ExtendedToDouble(rate44100), 44100.0);
    const uint8_t negative[10] = {0xC0, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(AIFF::Decoder::ExtendedToDouble(negative), -44100.0);
    const uint8_t half[10] = {0x3F, 0xFE, 0x80, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(AIFF::Decoder::ExtendedToDouble(half), 0.5);
}

TEST(AiffDecoderTest, HeaderRefusals)
{
    // A valid pair: one channel and two 16-bit frames. Most rows below reuse one of them
    // unchanged, so that the refusal comes from the part that was altered.
    const Bytes comm = Bytes {}.FormChunk("COMM", Common(1, 2, 16, 44100));
    const Bytes ssnd = Bytes {}.FormChunk("SSND", Sound(Bytes {}.Be(1, 2).Be(2, 2)));
    // The exponent is 32767 - 16383 = 16384, far beyond the range of a double, so the rate becomes
    // infinity and must fail the range check.
    const Bytes hugeRate = Bytes {}.Be(1, 2).Be(1, 4).Be(16, 2).Be(0x7FFF, 2).Be(0xC0000000, 4).Be(0, 4);
    struct Case {
        const char* what;
        Bytes bytes;
        int32_t code;
        const char* message;
    };
    // Code 1 marks a header that cannot be read, code 2 one that is malformed. The numbers in the
    // messages follow from the bytes: 1953984371 is "twos" read as the big-endian value
    // 0x74776F73, and offset 46 is 12 bytes of FORM header, 26 of COMM chunk and 8 of SSND header.
    // The runaway chunk claims 1000 bytes, so skipping it passes over the COMM behind it.
    const Case cases[] = {
        {"tiny", Bytes {}.Text("FORM").Be(0, 4), 1, "Can't read AIFF header at 0"},
        {"not aiff", Form("AIFX", comm), 2, "Invalid AIFF header"},
        {"two COMM", Form("AIFF", Bytes {}.Raw(comm.data).Raw(comm.data).Raw(ssnd.data)), 2,
         "Found duplicate 'common' chunk"},
        {"SSND and vess", Form("AIFF", Bytes {}.Raw(comm.data).Raw(ssnd.data).FormChunk("vess", Sound(Bytes {}))), 2,
         "Found duplicate sound data chunk"},
        {"short COMM", Form("AIFF", Bytes {}.FormChunk("COMM", Bytes {}.Fill(16, 0)).Raw(ssnd.data)), 2,
         "Common chunk is 16 bytes, expected at least 18 bytes"},
        {"short AIFC COMM", Form("AIFC", Bytes {}.Raw(comm.data).Raw(ssnd.data)), 2,
         "Common chunk is 18 bytes, expected at least 22 bytes"},
        {"twos", Form("AIFC", Bytes {}.FormChunk("COMM", AifcCommon(1, 2, 16, "twos")).Raw(ssnd.data)), 2,
         "Bad compression type: 1953984371"},
        {"7 channels", Form("AIFF", Bytes {}.FormChunk("COMM", Common(7, 2, 16, 44100)).Raw(ssnd.data)), 2,
         "Bad number of channels: 7"},
        {"0 channels", Form("AIFF", Bytes {}.FormChunk("COMM", Common(0, 2, 16, 44100)).Raw(ssnd.data)), 2,
         "Bad number of channels: 0"},
        {"500 Hz", Form("AIFF", Bytes {}.FormChunk("COMM", Common(1, 2, 16, 500)).Raw(ssnd.data)), 2,
         "Bad sampling rate: 500.000000"},
        {"infinite rate", Form("AIFF", Bytes {}.FormChunk("COMM", hugeRate).Raw(ssnd.data)), 2,
         "Bad sampling rate: inf"},
        {"offset too large",
         Form("AIFF", Bytes {}.Raw(comm.data).FormChunk("SSND", Bytes {}.Be(9, 4).Be(0, 4).Fill(4, 0))), 2,
         "Invalid offset 9, data chunk only contains 12 bytes"},
        {"SSND cut", Form("AIFF", Bytes {}.Raw(comm.data).Text("SSND").Be(100, 4).Be(0, 2)), 2,
         "Can't grab offset at 46"},
        {"no COMM", Form("AIFF", ssnd), 2, "Didn't find 'common' chunk"},
        {"runaway chunk before COMM",
         Form("AIFF", Bytes {}.Text("junk").Be(1000, 4).Fill(8, 0).Raw(comm.data).Raw(ssnd.data)), 2,
         "Didn't find 'common' chunk"},
        {"no SSND", Form("AIFF", comm), 2, "Didn't find sound data chunk"},
        {"40 bits", Form("AIFF", Bytes {}.FormChunk("COMM", Common(1, 2, 40, 44100)).Raw(ssnd.data)), 2,
         "Unsupported bit depth: 40"},
        {"0 bits", Form("AIFF", Bytes {}.FormChunk("COMM", Common(1, 2, 0, 44100)).Raw(ssnd.data)), 2,
         "Unsupported bit depth: 0"},
    };
    for (const Case& c : cases) {
        // With "vess" accepted as sound data, the row holding both SSND and vess counts as having
        // two sound chunks.
        Opened opened(c.bytes, {FourCC("vess")});
        EXPECT_EQ(opened.result.code, c.code) << c.what;
        EXPECT_EQ(opened.result.message, c.message) << c.what;
        double out[2];
        int error = 0;
        // A refused file still leaves a decoder object that can be called; its reads must fail.
        EXPECT_FALSE(opened.decoder->ReadDouble(0, 1, out, &error)) << c.what;
    }
}

TEST(AiffDecoderTest, ByteOrdersAndWidthsDecodeAlike)
{
    struct Case {
        const char* form;
        const char* compression; // null for plain AIFF
        int bits;
        std::vector<uint8_t> stored; // the samples 0.5 and -0.25 (or the float 0.5, -0.25)
    };
    // In 16 bits 0x4000 / 32768 is 0.5 and 0xE000, which is -8192, gives -0.25; the other widths
    // keep the same top byte. The sowt rows reverse the bytes, and 20-bit samples take three bytes
    // each. The fl32 row declares 16 bits but stores four-byte floats, so the compression code
    // decides there, not the bit count.
    const std::vector<Case> cases = {
        {"AIFF", nullptr, 8, {0x40, 0xE0}},
        {"AIFF", nullptr, 16, {0x40, 0x00, 0xE0, 0x00}},
        {"AIFC", "sowt", 16, {0x00, 0x40, 0x00, 0xE0}},
        {"AIFC", "NONE", 16, {0x40, 0x00, 0xE0, 0x00}},
        {"AIFF", nullptr, 24, {0x40, 0, 0, 0xE0, 0, 0}},
        {"AIFC", "sowt", 24, {0, 0, 0x40, 0, 0, 0xE0}},
        {"AIFF", nullptr, 20, {0x40, 0, 0, 0xE0, 0, 0}},
        {"AIFF", nullptr, 32, {0x40, 0, 0, 0, 0xE0, 0, 0, 0}},
        {"AIFC", "fl32", 16, {0x3F, 0, 0, 0, 0xBE, 0x80, 0, 0}},
        {"AIFC", "FL32", 32, {0x3F, 0, 0, 0, 0xBE, 0x80, 0, 0}},
    };
    for (const Case& c : cases) {
        const Bytes common = c.compression ? AifcCommon(1, 2, c.bits, c.compression) : Common(1, 2, c.bits, 44100);
        Opened opened(
            Form(c.form, Bytes {}.FormChunk("COMM", common).FormChunk("SSND", Sound(Bytes {}.Raw(c.stored)))));
        ASSERT_TRUE(opened.result.IsOk()) << c.bits << " " << opened.result.message.CStr();
        EXPECT_EQ(opened.decoder->GetSampleRate(), 44100.0f);
        EXPECT_EQ(opened.decoder->GetKind(), Decoder::Aiff);
        EXPECT_EQ(opened.ReadAll(), (std::vector<double> {0.5, -0.25})) << c.bits;
        float f[2];
        ASSERT_TRUE(opened.decoder->ReadFloat(0, 2, f, nullptr));
        EXPECT_EQ(f[1], -0.25f);
        int bits = 0;
        bool isFloat = false;
        opened.decoder->GetSampleFormat(&bits, &isFloat);
        // Float rows report 32 whatever they declare. Integer rows report the stored width,
        // rounded up to whole bytes: 20 becomes (20 + 7) / 8 * 8 = 24.
        EXPECT_EQ(bits,
                  ((c.compression && c.compression[0] != 's' && c.compression[0] != 'N') ? 32 : (c.bits + 7) / 8 * 8));
    }
}

TEST(AiffDecoderTest, FrameCountIsWhatTheFileHolds)
{
    struct Case {
        const char* what;
        Bytes sound;
        uint32_t declared;
        uint64_t frames;
        bool truncated;
    };
    const Bytes sixFrames = Bytes {}.Fill(12, 0x10);
    // Declares 1000 bytes but stores 8 of offset fields and 7 of samples, which makes three whole
    // 16-bit frames with one byte left over.
    Bytes cut = Bytes {}.Text("SSND").Be(1000, 4).Be(0, 4).Be(0, 4).Fill(7, 0x10);
    // The count is the smaller of what COMM declares and what is stored. Declaring 9 frames over
    // 12 stored bytes gives 6 and is not truncation, since the chunk itself is complete. With 11
    // bytes the count is 5; taking in the pad byte would make it 6.
    const Case cases[] = {
        {"as declared", Bytes {}.FormChunk("SSND", Sound(sixFrames)), 6, 6, false},
        {"fewer declared", Bytes {}.FormChunk("SSND", Sound(sixFrames)), 4, 4, false},
        {"more declared than stored", Bytes {}.FormChunk("SSND", Sound(sixFrames)), 9, 6, false},
        {"odd chunk: the pad byte is no sample", Bytes {}.FormChunk("SSND", Sound(Bytes {}.Fill(11, 0x10))), 9, 5,
         false},
        {"truncated", cut, 100, 3, true},
    };
    for (const Case& c : cases) {
        Opened opened(Form("AIFF", Bytes {}.FormChunk("COMM", Common(1, c.declared, 16, 44100)).Raw(c.sound.data)));
        ASSERT_TRUE(opened.result.IsOk()) << c.what << opened.result.message.CStr();
        EXPECT_EQ(opened.decoder->GetFrameCount(), c.frames) << c.what;
        EXPECT_EQ(opened.decoder->IsTruncated(), c.truncated) << c.what;
    }
}

TEST(AiffDecoderTest, OffsetExtraCodesAndBounds)
{
    // Stereo 16-bit frames {1, 2}, {3, 4}, {5, 6} behind a 4-byte offset, in a "vess" chunk.
    const Bytes samples = Bytes {}.Be(1, 2).Be(2, 2).Be(3, 2).Be(4, 2).Be(5, 2).Be(6, 2);
    // The MARK chunk has 3 bytes and so a pad byte, which the decoder must skip to find the chunk
    // after it.
    const Bytes bytes = Form("AIFF", Bytes {}
                                         .FormChunk("COMM", Common(2, 3, 16, 48000))
                                         .FormChunk("MARK", Bytes {}.Fill(3, 0))
                                         .FormChunk("vess", Sound(samples, 4)));
    // Without the extra code the vess chunk is passed over as unknown.
    Opened without(bytes);
    EXPECT_EQ(without.result.message, "Didn't find sound data chunk");

    Opened opened(bytes, {FourCC("vess")});
    ASSERT_TRUE(opened.result.IsOk());
    EXPECT_EQ(opened.decoder->GetChannelCount(), 2);
    double out[4];
    int error = 0;
    ASSERT_TRUE(opened.decoder->ReadDouble(1, 2, out, &error));
    // Reading two frames from frame 1 skips samples 1 and 2 and yields 3, 4, 5 and 6. Scaling by
    // 32768 is exact, so the comparison needs no tolerance.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(out[i] * 32768.0, i + 3);
    // Frame 2 exists but frame 3 does not; the whole read is refused, not shortened.
    EXPECT_FALSE(opened.decoder->ReadDouble(2, 2, out, &error));
    EXPECT_EQ(error, BeyondData);
    // The start plus the count wraps round to 0, so a bounds check on that sum would let the read
    // through.
    EXPECT_FALSE(opened.decoder->ReadDouble(UINT64_MAX, 1, out, &error));
    EXPECT_EQ(error, BeyondData);
}

} // namespace
