#include "ui/core/BlendArgb.h"

#include <gtest/gtest.h>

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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.destination << " " << c.source << " " << c.factor);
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
