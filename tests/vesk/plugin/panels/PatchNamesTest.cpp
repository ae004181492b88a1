/*
 * Pins down the rules for patch names as text: which characters are refused, what a typed name
 * becomes once it has to serve as a folder name, and how a long name is cut for display. Three of
 * the tests run a table of inputs and expected outputs through one helper. Their results are
 * compared together with the length, so that bytes after a zero would show.
 */
#include "vesk/panels/PatchNames.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(PatchNamesTest, TheMessageListsTheNineCharactersBlankSeparated)
{
    EXPECT_STREQ(UI::IllegalPatchNameCharacterList().CStr(), "< > : \" / \\ | ? *");
}

TEST(PatchNamesTest, RemovesTheIllegalAndControlCharactersOnly)
{
    struct Case {
        std::string in, out;
        bool dropped;
    };
    const Case cases[] = {
        {"Bass/Lead:One", "BassLeadOne", true},
        {"Tab\there", "Tabhere", true},
        {"<>:\"/\\|?*", "", true},
        {"Caf\xC3\xA9 \x7F!", "Caf\xC3\xA9 \x7F!", false}, // bytes of 127 and above stay
        {"", "", false},
    };
    // The return value says only whether something was removed; the text itself is changed in
    // place.
    for (const Case& c : cases) {
        String text(c.in.c_str(), unsigned(c.in.size()));
        EXPECT_EQ(UI::RemoveIllegalPatchNameCharacters(text), c.dropped) << c.in;
        EXPECT_EQ(std::string(text.CStr(), text.Length()), c.out) << c.in;
    }
}

TEST(PatchNamesTest, StorableNamesAreFolderNamesOfAtMost200Bytes)
{
    const std::string euro = "\xE2\x82\xAC";            // three bytes
    std::string long199 = std::string(199, 'a') + euro; // 202 bytes: the euro does not fit
    // The limit of 200 bytes does not split a character: 199 letters and the three-byte euro sign
    // make 202 bytes, and a cut at 200 would keep one byte of it, so the result is 199.
    const struct {
        std::string in, out;
    } cases[] = {
        {"  Warm Pad  ", "Warm Pad"},
        {".", ""},
        {"..", ""},
        {" ... ", ""},
        {"Pad. . ", "Pad"},
        {".hidden", ".hidden"},
        {"Bad\xFF\xC0\xAFName\xED\xA0\x80", "BadName"}, // stray, overlong and surrogate bytes
        {"cut\xE2\x82", "cut"},                         // a character cut short
        {long199, std::string(199, 'a')},
        {std::string(300, 'b'), std::string(200, 'b')},
        {"Kit/..", "Kit"},
    };
    for (const auto& c : cases) {
        const String out = UI::MakeStorablePatchName(String(c.in.c_str(), unsigned(c.in.size())));
        EXPECT_EQ(std::string(out.CStr(), out.Length()), c.out) << c.in;
    }
}

TEST(PatchNamesTest, AppendCharAddsOneCharacterInPlace)
{
    String text("ab");
    String& same = text.AppendChar('\\');
    EXPECT_EQ(&same, &text);
    EXPECT_STREQ(text.CStr(), "ab\\");
    String null;
    null.AppendChar('x');
    EXPECT_STREQ(null.CStr(), "x");
    String zero;
    zero.AppendChar('\0');
    EXPECT_EQ(zero.Length(), 1u);
}

TEST(PatchNamesTest, ElisionKeepsWholeCharactersAndElidesAnExactFit)
{
    // Ten pixels a character, whatever its byte count.
    const auto measure = [](const String& text) {
        int characters = 0;
        // Bytes of the form 10xxxxxx continue a character and are not counted.
        for (unsigned i = 0; i < text.Length(); ++i)
            characters += (static_cast<unsigned char>(text.CStr()[i]) & 0xC0) != 0x80;
        return characters * 10;
    };
    // The result has to stay below the width, not meet it: "si..." measures 50, while "six..."
    // would measure 60. The dots are kept even where they do not fit, 30 pixels against 10 in the
    // last row.
    const struct {
        std::string in;
        int width;
        std::string out;
    } cases[] = {
        {"short", 60, "short"},
        {"sixsix", 60, "si..."}, // exactly 60 wide: elided
        {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 60, "\xC3\xA9\xC3\xA9..."},
        {"abc", 10, "..."},
    };
    for (const auto& c : cases) {
        const String out = UI::ElideToWidth(String(c.in.c_str()), c.width, measure);
        EXPECT_EQ(std::string(out.CStr(), out.Length()), c.out) << c.in;
    }
}

} // namespace
