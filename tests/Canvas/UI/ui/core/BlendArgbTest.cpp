#include "ui/core/BlendArgb.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(BlendArgbTest, Table)
{
    struct Case {
        uint32_t destination, source;
        float factor;
        uint32_t expected;
    };
    const Case cases[] = {
        {0xFF102030, 0xFFA0B0C0, 1.0f, 0xFFA0B0C0}, // c = 255: the source
        {0xFF102030, 0x80A0B0C0, 0.0f, 0xFF102030}, // c = 0: the destination
        {0x40102030, 0x01A0B0C0, 0.4f, 0x40102030}, // rounds to 0
        // c = 128 over opaque: d = 127, g = 128, f = 127.
        {0xFF000000, 0x80FFFFFF, 1.0f, 0xFF808080},
        // Over transparent the colour is the source's (f = 0), alpha c.
        {0x00123456, 0x80FF0000, 1.0f, 0x80FE0000},
        // c = 102 (0.4 x 255), destination alpha 0x80: d = 77, alpha 179, g = 145.
        {0x80000000, 0xFFFFFFFF, 0.4f, 0xB3909090},
        // A factor below 0 or undefined blends nothing in, as 0 does.
        {0xFF102030, 0x80A0B0C0, -0.5f, 0xFF102030},
        {0xFF102030, 0x80A0B0C0, std::nanf(""), 0xFF102030},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.destination << " " << c.source << " " << c.factor);
        EXPECT_EQ(UI::BlendArgb(c.destination, c.source, c.factor), c.expected);
    }
}

// Every rounding goes to the even neighbour on a tie, and the weights come from the float 255 / (c + d),
// so pixels that round up to the next value with ties away from zero, or in double, stay a step lower.
// d and the alpha need no case of their own: (255 - c) x a / 255 is never a half, so their rounding
// is the same in every form.
TEST(BlendArgbTest, RoundsTiesToEvenWithFloatWeights)
{
    struct Case {
        const char* what;
        uint32_t destination, source;
        float factor;
        uint32_t expected;
    };
    const Case cases[] = {
        // 129 x 0.5 = 64.5: c = 64, d = 191, weights 191 and 64 over opaque black.
        {"alpha tie to an even c", 0xFF000000, 0x81FFFFFF, 0.5f, 0xFF404040},
        // 131 x 0.5 = 65.5: c = 66, the tie rounds up to the even side.
        {"alpha tie to an odd c", 0xFF000000, 0x83FFFFFF, 0.5f, 0xFF424242},
        // 1 x 0.5 = 0.5: c = 0, the pixel unchanged.
        {"alpha tie to 0", 0xFF102030, 0x01A0B0C0, 0.5f, 0xFF102030},
        // c = 1, d = 5, k = 42.5: wp = 212.5 -> 212, wc = 42.5 -> 42; (212 x 255 + 128) / 256 = 211.
        {"weight tie", 0x05FFFFFF, 0x01000000, 1.0f, 0x06D3D3D3},
        // c = 7, d = 7: 7 x 255 / 14 = 127.5 exactly, but 7 x the float k = 127.49999: weights 127 and 127,
        // (127 x 510 + 128) / 256 = 253; alpha round(255 - 248 x 248 / 255) = 14.
        {"float k below a tie", 0x07FFFFFF, 0x07FFFFFF, 1.0f, 0x0EFDFDFD},
        // c = 7, d = 231: 231 x the float 255 / 238 = 247.49998 -> 247, wc = 7.5 -> 8;
        // (247 x 255 + 128) / 256 = 246; alpha round(255 - 248 x 17 / 255) = 238.
        {"float k below a tie, large d", 0xEEFFFFFF, 0x07000000, 1.0f, 0xEEF6F6F6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(UI::BlendArgb(c.destination, c.source, c.factor), c.expected);
    }
}

// A colour over a pixel at its own alpha, as the waveform's sample markers are drawn.
TEST(BlendArgbTest, OverUsesTheColoursOwnAlpha)
{
    // c = 159 over opaque black: g = 159, f = 96.
    EXPECT_EQ(UI::BlendArgbOver(0xFF000000, 0x9FE0E0E0), 0xFF8B8B8Bu);
    EXPECT_EQ(UI::BlendArgbOver(0xFF102030, 0xFFA0B0C0), 0xFFA0B0C0u);
    EXPECT_EQ(UI::BlendArgbOver(0xFF102030, 0x00A0B0C0), 0xFF102030u);
}

} // namespace
