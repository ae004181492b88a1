/*
 * Tests the conversion between colour text and 32-bit ARGB values in both directions: a table of
 * accepted and refused spellings for reading, fixed results for writing, and a round trip that
 * joins the two.
 */
#include "ui/core/ColorText.h"

#include <gtest/gtest.h>

namespace {

TEST(ColorText, ReadsSixOrNineCharactersAfterAnOptionalHash)
{
    struct Case {
        const char* text;
        bool valid;
        unsigned color;
    };
    // The text puts alpha last and the value puts it first: FF0000.80 becomes 0x80FF0000, and
    // without alpha the top byte is FF.
    const Case cases[] = {
        {"FF0000", true, 0xFFFF0000u},
        {"#ff0000", true, 0xFFFF0000u},
        {"FF0000.80", true, 0x80FF0000u},
        {"FF0000x80", true, 0x80FF0000u}, // the character before alpha is not looked at
        {"#102030.0a", true, 0x0A102030u},
        {" #838383 ", true, 0xFF838383u},
        {"\t838383\n", true, 0xFF838383u},
        {"# 838383", false, 0}, // only the ends are trimmed
        {"   ", false, 0},
        {"FFFFF", false, 0},
        {"FFFFFFF", false, 0},
        {"FF000080", false, 0},
        {"F00", false, 0},
        {"##FF0000", false, 0},
        {"GG0000", false, 0},
        {"FF0000.8", false, 0},
        {"", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const checked_value<unsigned> color = UI::ColorFromString(c.text);
        EXPECT_EQ(color.IsValid(), c.valid);
        // A refused text has no colour to compare, so the value is read for accepted spellings
        // only.
        if (c.valid) {
            EXPECT_EQ(*color, c.color);
        }
    }
}

TEST(ColorText, WritesUpperCaseWithAlphaOnlyWhenNotOpaque)
{
    EXPECT_EQ(UI::ColorToString(0xFFFF0000u, false), "FF0000");
    EXPECT_EQ(UI::ColorToString(0xFFFF0000u, true), "#FF0000");
    EXPECT_EQ(UI::ColorToString(0x80ff0a0bu, false), "FF0A0B.80");
    EXPECT_EQ(UI::ColorToString(0x00000000u, true), "#000000.00");
    // The opaque colour is written without alpha and must get its FF back on reading.
    for (unsigned color : {0x00000000u, 0x7F123456u, 0xFFABCDEFu})
        EXPECT_EQ(UI::ColorFromString(UI::ColorToString(color, true)), checked_value<unsigned>(color));
}

} // namespace
