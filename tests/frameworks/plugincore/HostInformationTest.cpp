/*
 * Checks the writer that lays out a plugin definition as a fixed block of bytes, with texts and
 * 32-bit words at set offsets, and the text copier that cuts strings to a field. Buffers are
 * filled with 0xCC beforehand, so a byte still holding that value shows it was left alone. The
 * definition's texts and numbers are chosen so that cuts and misplaced fields become visible.
 */
#include "plugincore/HostInformation.h"

#include "plugincore/PluginDefinition.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// A definition with texts that test the field limits.
class LongDefinition : public PluginDefinition {
public:
    // Seventy bytes exceed the 63 that fit in front of the terminator, which forces a cut.
    String maker = String(std::string(70, 'm').c_str());
    String GetManufacturerName() const override { return maker; }
    String GetCompanyName() const override { return String("c"); }
    String GetBundleIdPrefix() const override { return String("b"); }
    // 62 ASCII bytes, then a two-byte character at 62 and 63.
    String GetShortName() const override { return String((std::string(62, 's') + "\xC3\xA9").c_str()); }
    String GetProductName() const override { return String("p"); }
    String GetFullName() const override { return String("f"); }
    String GetVersionString() const override { return String("1"); }
    // The integer getters return different values, so two swapped fields cannot go unnoticed.
    int32_t GetVersionNumber() const override { return 7; }
    int32_t GetBuildNumber() const override { return 8; }
    int32_t GetPluginId() const override { return 9; }
    int32_t GetHostValue1() const override { return 10; }
    uint32_t GetPluginCode() const override { return FourCC("Abcd"); }
    String GetManufacturerAliases() const override { return {}; }
    uint32_t GetManufacturerCode() const override { return 1; }
    String GetProductAliases() const override { return {}; }
    uint32_t GetSecondaryPluginCode() const override { return 2; }
    uint32_t GetAudioUnitManufacturer() const override { return 3; }
    uint32_t GetAudioUnitSubtype() const override { return 4; }
    int32_t GetHostValue9() const override { return 5; }
    int32_t GetHostValue10() const override { return 6; }
    bool GetHostFlag19() const override { return true; }
};

// Copying the bytes avoids alignment and aliasing trouble at arbitrary offsets. The word is read
// in the machine's own byte order, and offset + 4 must stay within info.
uint32_t Word(const std::vector<uint8_t>& info, size_t offset)
{
    uint32_t value;
    std::memcpy(&value, info.data() + offset, 4);
    return value;
}

// The range excludes to, so it can be the offset of the next written field; an empty range counts
// as untouched.
bool AllCC(const std::vector<uint8_t>& info, size_t from, size_t to)
{
    for (size_t i = from; i < to; ++i)
        if (info[i] != 0xCC)
            return false;
    return true;
}

TEST(HostInformationTest, TextsAreCutAtCharacterBoundaries)
{
    // size includes the terminator. "ab" plus a two-byte character needs 2 + 2 + 1 = 5 bytes, so
    // at size 4 the whole character goes, not just its second byte.
    const struct {
        const char* text;
        size_t size;
        const char* expected;
    } cases[] = {{"abc", 8, "abc"},
                 {"abcdef", 4, "abc"},
                 {"ab\xC3\xA9", 4, "ab"},
                 {"ab\xC3\xA9", 5, "ab\xC3\xA9"},
                 {"a\xE2\x82\xAC", 3, "a"},
                 {"", 4, ""},
                 {"x", 1, ""}};
    for (const auto& c : cases) {
        char field[16];
        std::memset(field, 0xCC, sizeof field);
        CopyTextField(field, c.size, String(c.text));
        EXPECT_STREQ(field, c.expected) << c.text << " in " << c.size;
        const size_t used = std::strlen(c.expected) + 1;
        // The check runs past size to the end of the array, and also covers unused bytes inside
        // the field: "abc" in 8 writes 4 bytes and pads nothing.
        for (size_t i = used; i < sizeof field; ++i)
            EXPECT_EQ(static_cast<uint8_t>(field[i]), 0xCC) << "byte " << i << " of " << c.text;
    }
}

TEST(HostInformationTest, FillsEveryFieldAndNothingElse)
{
    LongDefinition definition;
    // WriteHostInformation receives no length, so the buffer must be the full kPluginInfoBytes.
    std::vector<uint8_t> info(kPluginInfoBytes, 0xCC);
    WriteHostInformation(definition, info.data());

    EXPECT_EQ(std::string(reinterpret_cast<const char*>(info.data())), std::string(63, 'm'));
    EXPECT_EQ(info[63], 0);
    EXPECT_EQ(std::strlen(reinterpret_cast<const char*>(&info[576])), 62u); // the split character dropped
    EXPECT_EQ(info[576 + 62], 0);
    // Byte 63 keeps its fill, so neither half a character nor padding was written after the
    // terminator.
    EXPECT_EQ(info[576 + 63], 0xCC);
    EXPECT_EQ(info[1124], 0); // empty help path
    EXPECT_EQ(info[1125], 0xCC);
    // Each pair is a byte offset and its expected word. Offsets 1024 to 1036 carry the
    // definition's 7 to 10, and 6548, 6552, 6620 and 6624 its 3 to 6; uint32_t(-1) is a word with
    // all bits set.
    const std::pair<size_t, uint32_t> words[] = {{1024, 7},
                                                 {1028, 8},
                                                 {1032, 9},
                                                 {1036, 10},
                                                 {1040, 1},
                                                 {1044, 0},
                                                 {1068, 1},
                                                 {1076, 1},
                                                 {1080, 0},
                                                 {1112, 0},
                                                 {2148, uint32_t(-1)},
                                                 {2268, PluginDefinition::FourCC("Abcd")},
                                                 {3300, 1},
                                                 {6376, 2},
                                                 {6384, 1},
                                                 {6388, 1},
                                                 {6392, 1},
                                                 {6544, PluginDefinition::FourCC("aufx")},
                                                 {6548, 3},
                                                 {6552, 4},
                                                 {6620, 5},
                                                 {6624, 6},
                                                 {6628, 0}};
    for (const auto& [offset, value] : words)
        EXPECT_EQ(Word(info, offset), value) << offset;
    // Both gaps end exactly where a checked word begins, at 2268 and 6376, so a write that starts
    // too early is caught.
    EXPECT_TRUE(AllCC(info, 2216, 2268));
    EXPECT_TRUE(AllCC(info, 5352, 6376));
}

} // namespace
