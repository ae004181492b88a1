/*
 * Opens a decoder with no file behind it, 2 channels and 100 frames long, and checks that it reads
 * as 32-bit float silence up to that length and can be closed and reopened.
 */
#include "zoriduz/audio/decode/nofile/Decoder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace Velmar::Decode;

TEST(NoFileDecoderTest, SilenceUpToTheLength)
{
    // Starts as a failure with text, so the checks below pass only if the constructor resets both.
    Result result {Result::FormatError, String("x")};
    NoFile::Decoder decoder(2, 48000.0f, 100, &result);
    EXPECT_TRUE(result.IsOk());
    EXPECT_TRUE(result.message.IsEmpty());
    EXPECT_EQ(decoder.GetKind(), Decoder::NoFile);
    EXPECT_EQ(decoder.GetFileSize(), 0u);
    int bits = 0;
    bool isFloat = false;
    decoder.GetSampleFormat(&bits, &isFloat);
    EXPECT_EQ(bits, 32);
    EXPECT_TRUE(isFloat);

    std::vector<double> out(20, 7.0);
    int error = 0;
    EXPECT_TRUE(decoder.ReadDouble(90, 10, out.data(), &error));
    EXPECT_EQ(out, std::vector<double>(20, 0.0));
    std::vector<float> more(20, 7.0f);
    EXPECT_FALSE(decoder.ReadFloat(95, 10, more.data(), &error));
    EXPECT_EQ(error, ShortRead);
    // UINT64_MAX + 1 wraps to 0, so a bound check on that sum would let this read through.
    EXPECT_FALSE(decoder.ReadFloat(UINT64_MAX, 1, more.data(), &error));

    decoder.Close();
    EXPECT_FALSE(decoder.IsOpen());
    EXPECT_TRUE(decoder.Reopen(String()).IsOk());
    EXPECT_TRUE(decoder.IsOpen());
}

} // namespace
