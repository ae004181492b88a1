/*
 * Checks how a font description becomes its 32-bit key: the fields are laid out as bytes, a 16-bit
 * CRC is taken over them, and the result sits in the upper half. The tests cover the defaults,
 * which fields count towards the key, and the exact byte order, so a change to the layout shows
 * here.
 */
#include "ui/core/FontDescription.h"

#include "kvbase/util/Crc16.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

TEST(FontDescriptionTest, DefaultsLeaveOnlyKerningOn)
{
    const UI::FontDescription d("Tahoma", 11.0f, 1);
    EXPECT_TRUE(d.filePath.IsEmpty());
    EXPECT_FALSE(d.faceIndex.has_value());
    EXPECT_TRUE(d.fallbackFaceName.IsEmpty());
    EXPECT_EQ(d.systemRenderer, 0);
    EXPECT_EQ(d.hinting, 0);
    EXPECT_TRUE(d.kerning);
    EXPECT_FALSE(d.forceAutoHinter || d.bold || d.italic || d.underline);
}

TEST(FontDescriptionTest, FallbackFaceAndKerningShareTheKeyEverythingElseChangesIt)
{
    UI::FontDescription base("Tahoma", 11.0f, 1);
    UI::FontDescription other = base;
    other.fallbackFaceName = "Arial";
    other.kerning = false;
    EXPECT_EQ(other.GetKey(), base.GetKey());
    // The lower 16 bits stay zero.
    EXPECT_EQ(base.GetKey() & 0xFFFFu, 0u);

    using Change = void (*)(UI::FontDescription&);
    // Each change is applied to a fresh copy of the base. Face index 0 differs from no index,
    // which is hashed as four FF bytes.
    const Change changes[] = {
        [](UI::FontDescription& d) { d.filePath = "/fonts/a.ttf"; },
        [](UI::FontDescription& d) { d.faceIndex = 0; },
        [](UI::FontDescription& d) { d.faceName = "Tahomb"; },
        [](UI::FontDescription& d) { d.size = 11.5f; },
        [](UI::FontDescription& d) { d.systemRenderer = 1; },
        [](UI::FontDescription& d) { d.antiAlias = 0; },
        [](UI::FontDescription& d) { d.hinting = 2; },
        [](UI::FontDescription& d) { d.forceAutoHinter = true; },
        [](UI::FontDescription& d) { d.bold = true; },
        [](UI::FontDescription& d) { d.italic = true; },
        [](UI::FontDescription& d) { d.underline = true; },
    };
    for (size_t i = 0; i < std::size(changes); ++i) {
        SCOPED_TRACE(i);
        UI::FontDescription changed = base;
        changes[i](changed);
        EXPECT_NE(changed.GetKey(), base.GetKey());
    }
}

TEST(FontDescriptionTest, KeyIsTheCrcOfTheFieldBytes)
{
    UI::FontDescription d("Sans", 12.5f, 1);
    d.filePath = "/f/x.ttf";
    d.faceIndex = 2;
    d.hinting = 3;
    d.bold = true;
    d.underline = true;
    // Path, face index as four bytes, then face name, with no terminators or lengths between them.
    std::vector<uint8_t> bytes {'/', 'f', '/', 'x', '.', 't', 't', 'f', 2, 0, 0, 0, 'S', 'a', 'n', 's'};
    const float size = 12.5f;
    uint8_t sizeBytes[4];
    std::memcpy(sizeBytes, &size, 4); // little-endian machine
    bytes.insert(bytes.end(), sizeBytes, sizeBytes + 4);
    for (uint8_t v : {0, 1, 3}) // system renderer, anti-alias, hinting
        bytes.insert(bytes.end(), {v, 0, 0, 0});
    // One byte per flag, with bold and underline set; kerning has no byte here.
    bytes.insert(bytes.end(), {0, 1, 0, 1});
    EXPECT_EQ(d.GetKey(), static_cast<uint32_t>(Util::Crc16::Compute(bytes.data(), bytes.size())) << 16);

    d.faceIndex.reset();
    d.filePath = String();
    std::vector<uint8_t> noFile {0xFF, 0xFF, 0xFF, 0xFF, 'S', 'a', 'n', 's'};
    // Skips 8 path bytes, 4 index bytes and 4 name bytes, and reuses the rest from the size on. An
    // empty path adds nothing.
    noFile.insert(noFile.end(), bytes.begin() + 16, bytes.end());
    EXPECT_EQ(d.GetKey(), static_cast<uint32_t>(Util::Crc16::Compute(noFile.data(), noFile.size())) << 16);
}

} // namespace
