/*
 * Pins down how float samples become ASIO native samples and back. FloatToNative and NativeToFloat
 * are called directly with a type code and a length, and their raw bytes are compared with values
 * worked out by hand. SampleConverter wraps the same conversions: Configure must accept the input
 * types, output types and block length before ConvertInputs and ConvertOutputs run, because those
 * two take no length.
 */
#include "standalone/devices/asio/SampleConverter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace Velmar::DriverBridge::ASIO;

TEST(SampleConverterTest, Int24OutputClampsAndRoundsAwayFromZero)
{
    // The last input scales to about 0.5, so the expected 1 shows that a half rounds away from
    // zero. 2.0 must clamp to 8388607 rather than wrap.
    const float in[] = {1.0f, -1.0f, 2.0f, 0.5f / 8388607.0f};
    unsigned char lsb[12], msb[12];
    FloatToNative(Int24LSB, in, lsb, 4);
    FloatToNative(Int24MSB, in, msb, 4);
    const int32_t expected[] = {8388607, -8388607, 8388607, 1};
    for (int i = 0; i < 4; ++i) {
        // The three bytes go into the top of a 32-bit word so that the shift back by 8 extends the
        // sign. For -8388607 the bytes 01 00 80 give 0x80000100, which shifts to -8388607.
        const int32_t fromLsb = static_cast<int32_t>(uint32_t {lsb[3 * i + 2]} << 24 | uint32_t {lsb[3 * i + 1]} << 16 |
                                                     uint32_t {lsb[3 * i]} << 8) >>
                                8;
        const int32_t fromMsb = static_cast<int32_t>(uint32_t {msb[3 * i]} << 24 | uint32_t {msb[3 * i + 1]} << 16 |
                                                     uint32_t {msb[3 * i + 2]} << 8) >>
                                8;
        EXPECT_EQ(fromLsb, expected[i]) << i;
        EXPECT_EQ(fromMsb, expected[i]) << i;
    }
}

TEST(SampleConverterTest, IntegerOutputsSaturateTowardZero)
{
    const float in[] = {1.0f, -1.0f, 0.99999f, -2.0f};
    int16_t s16[4];
    int32_t s32[4];
    FloatToNative(Int16LSB, in, s16, 4);
    FloatToNative(Int32LSB, in, s32, 4);
    EXPECT_EQ(s16[0], 32767);
    EXPECT_EQ(s16[1], -32768);
    // 0.99999 * 32768 is about 32767.67, and the fraction is dropped.
    EXPECT_EQ(s16[2], 32767);
    EXPECT_EQ(s16[3], -32768);
    EXPECT_EQ(s32[0], 2147483647);
    EXPECT_EQ(s32[3], -2147483647 - 1);
    int32_t packed[4];
    FloatToNative(Int32LSB16, in, packed, 4);
    EXPECT_EQ(packed[0], 32767) << "the 16 valid bits sit low";
    EXPECT_EQ(packed[1], -32768);
}

// Values every type holds exactly survive the trip there and back.
TEST(SampleConverterTest, EveryTypeRoundTrips)
{
    const std::vector<float> values = {0.0f, 0.5f, -0.5f, 0.25f, -1.0f, 0.75f};
    for (int32_t type :
         {Int16MSB, Int24MSB, Int32MSB, Float32MSB, Float64MSB, Int32MSB16, Int32MSB18, Int32MSB20, Int32MSB24,
          Int16LSB, Int24LSB, Int32LSB, Float32LSB, Float64LSB, Int32LSB16, Int32LSB18, Int32LSB20, Int32LSB24}) {
        std::vector<unsigned char> native(values.size() * SampleTypeBytes(type));
        // 9.0 lies outside the sample range, so a sample left unwritten fails the comparison.
        std::vector<float> back(values.size(), 9.0f);
        FloatToNative(type, values.data(), native.data(), static_cast<uint32_t>(values.size()));
        NativeToFloat(type, native.data(), back.data(), static_cast<uint32_t>(values.size()));
        for (size_t i = 0; i < values.size(); ++i) {
            // Int24 scales by 8388607 out and 2^23 in: -1.0 comes back one step short.
            const float tolerance = (type == Int24MSB || type == Int24LSB) ? 1.0f / 8388608.0f : 0.0f;
            EXPECT_NEAR(back[i], values[i], tolerance) << "type " << type << " value " << values[i];
        }
    }
}

TEST(SampleConverterTest, BigEndianTypesSwapBytes)
{
    const float in = 0.5f;
    unsigned char msb[2], msbFloat[4];
    FloatToNative(Int16MSB, &in, msb, 1);
    // 0.5 * 32768 is 16384, or 0x4000, so the high byte has to come first.
    EXPECT_EQ(msb[0], 0x40);
    EXPECT_EQ(msb[1], 0x00);
    FloatToNative(Float32MSB, &in, msbFloat, 1);
    EXPECT_EQ(msbFloat[0], 0x3F);
    EXPECT_EQ(msbFloat[3], 0x00);
}

// Unknown types are refused rather than copied as floats past narrower buffers.
TEST(SampleConverterTest, UnknownTypesAreRefused)
{
    SampleConverter converter;
    EXPECT_EQ(SampleTypeBytes(5), 0u);
    EXPECT_EQ(SampleTypeBytes(21), 0u);
    EXPECT_FALSE(converter.Configure({Int16LSB}, {21}, 64));
    EXPECT_TRUE(converter.Configure({Int16LSB}, {Int24LSB}, 2));
    const int16_t in[2] = {16384, -16384};
    float inFloats[2], outFloats[2] = {1.0f, -1.0f};
    unsigned char out[6];
    const void* natives[] = {in};
    float* floats[] = {inFloats};
    converter.ConvertInputs(natives, floats);
    EXPECT_EQ(inFloats[0], 0.5f);
    EXPECT_EQ(inFloats[1], -0.5f);
    const float* outs[] = {outFloats};
    void* outNatives[] = {out};
    converter.ConvertOutputs(outs, outNatives);
    // 1.0 becomes 0x7FFFFF, whose top byte is stored last in the LSB layout.
    EXPECT_EQ(out[2], 0x7F);
}
