/*
 * Follows a float through the clipboard: Copy stores it as four raw bytes under a private format
 * and also as text, and Paste takes the private entry when there is one and the text otherwise.
 * Put plants entries without Copy, so that malformed ones can be tried. The backend is shared by
 * the whole process, so a test that installs its own sets nullptr again before that local object
 * is destroyed.
 */
#include "ui/controls/ValueClipboard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace Clip = Util::Clipboard;
using namespace UI::ValueClipboard;

namespace {

class ValueClipboard : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The backend is reset before registering, so that the ids belong to the clipboard the
        // test will use.
        Clip::SetBackend(nullptr);
        knob = RegisterFormat(kKnobFormat);
        scrub = RegisterFormat(kScrubTextFormat);
        ASSERT_NE(knob, 0u);
        ASSERT_NE(scrub, knob);
    }
    // Format 0 with no bytes leaves only the text. A failed assertion here returns from this
    // helper alone, not from the calling test.
    static void Put(unsigned format, std::vector<uint8_t> bytes, const char* text)
    {
        ASSERT_TRUE(Clip::SetData(nullptr, format, bytes, text));
    }

    unsigned knob = 0;
    unsigned scrub = 0;
};

// Someone else holds the clipboard.
struct BusyClipboard : Clip::Backend {
    unsigned RegisterFormat(const String& name) override
    {
        registered.emplace_back(name.CStr());
        return 0xC123;
    }
    // Since each format is reported as present, a paste cannot end for lack of one; the refusal
    // has to come from Open.
    bool IsFormatAvailable(unsigned) override { return true; }
    bool Open(Clip::OwnerWindow) override { return false; }
    void Close() override {}
    bool Empty() override { return false; }
    std::span<const std::uint8_t> GetData(unsigned) override { return {}; }
    bool SetData(unsigned, std::span<const std::uint8_t>) override { return false; }
    std::vector<std::string> registered;
};

} // namespace

TEST_F(ValueClipboard, AKnobValueGoesExactlyToAKnobAndAsTextToAScrubText)
{
    ASSERT_TRUE(Copy(nullptr, knob, 0.1f));
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(Clip::GetData(nullptr, knob, bytes, 100));
    // 0.1f has the bits 0x3DCCCCCD, stored with the lowest byte first.
    EXPECT_EQ(bytes, (std::vector<uint8_t> {0xCD, 0xCC, 0xCC, 0x3D}));
    const String point(String::DecimalSeparator());
    // The text has five decimals and uses the locale's decimal separator.
    EXPECT_EQ(Clip::GetText(nullptr, 100), "0" + point + "10000");
    EXPECT_EQ(Paste(nullptr, knob), 0.1f);
    // Through the text: 0.10000 reads back as the same float.
    EXPECT_EQ(Paste(nullptr, scrub), 0.1f);
    // Registering again gives the id every knob shares.
    EXPECT_EQ(RegisterFormat(kKnobFormat), knob);
}

TEST_F(ValueClipboard, EachKindRegistersItsFormatByItsOwnName)
{
    BusyClipboard system;
    Clip::SetBackend(&system);
    for (const char* name : {kKnobFormat, kScrubTextFormat, kSliderFormat})
        RegisterFormat(name);
    Clip::SetBackend(nullptr);
    const std::vector<std::string> expected = {"Tolvane_Audio_KnobValue", "Tolvane_Audio_ScrubTextValue",
                                               "Tolvane_Audio_SliderValue"};
    EXPECT_EQ(system.registered, expected);
    EXPECT_EQ(FormatTag(kSliderFormat), 0x4B764153u); // "KvAS"
}

TEST_F(ValueClipboard, APrivateEntryIsUsedByItsFirstFourBytesOrNotAtAll)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        std::optional<float> pasted;
    };
    // The bytes are little-endian floats: 0x40200000 is 2.5, 0x3F800000 is 1.0, 0x7F800000 is
    // infinity and 0x7FC00000 a NaN. The text beside each entry is "7", and no case expects 7: a
    // bad private entry ends the paste instead of falling back. 10000 bytes is the largest entry
    // accepted.
    const std::vector<Case> cases = {
        {"4 bytes", {0x00, 0x00, 0x20, 0x40}, 2.5f},
        {"8 bytes", {0x00, 0x00, 0x80, 0x3F, 0xFF, 0xFF, 0xFF, 0xFF}, 1.0f},
        {"3 bytes: the text is not tried", {0x00, 0x00, 0x80}, std::nullopt},
        {"10000 bytes", std::vector<uint8_t>(10000, 0x00), 0.0f},
        {"10001 bytes", std::vector<uint8_t>(10001, 0x00), std::nullopt},
        {"an infinity", {0x00, 0x00, 0x80, 0x7F}, std::nullopt},
        {"a NaN", {0x00, 0x00, 0xC0, 0x7F}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Put(knob, c.bytes, "7");
        EXPECT_EQ(Paste(nullptr, knob), c.pasted);
        EXPECT_EQ(DecodeValue(c.bytes), c.pasted);
    }
}

TEST_F(ValueClipboard, TextPastesAsANumberAloneAndNeverAsInfinity)
{
    struct Case {
        std::string text;
        std::optional<float> pasted;
    };
    // Either decimal separator works and surrounding white space is skipped, but a unit after the
    // number is refused. In the last two cases 998 spaces, the digit and the terminator make 1000
    // bytes, and one more space makes 1001.
    const std::vector<Case> cases = {
        {"2,5", 2.5f},
        {"2.5", 2.5f},
        {"  -0.75\t\n", -0.75f},
        {"0.10000", 0.1f},
        {"abc", std::nullopt},
        {"2.5 Hz", std::nullopt},
        {"inf", std::nullopt},
        {"-Infinity", std::nullopt},
        {"nan", std::nullopt},
        {"1e39", std::nullopt}, // beyond a float: infinity
        {"1e38", 1e38f},
        // 1000 bytes with the terminator are read, more are not.
        {std::string(998, ' ') + "1", 1.0f},
        {std::string(999, ' ') + "1", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Put(0, {}, c.text.c_str());
        EXPECT_EQ(Paste(nullptr, knob), c.pasted);
        // The parser alone must agree with the paste, the length limit included.
        EXPECT_EQ(ParseValueText(c.text), c.pasted);
    }
    EXPECT_EQ(ParseValueText(""), std::nullopt);
    // Bytes after a 0 are not the number's.
    EXPECT_EQ(ParseValueText(std::string_view("1\0"
                                              "5",
                                              3)),
              std::nullopt);
}

TEST_F(ValueClipboard, ABusyClipboardTakesNothingAndGivesNothing)
{
    BusyClipboard busy;
    Clip::SetBackend(&busy);
    EXPECT_FALSE(Copy(nullptr, 0xC123, 1.0f));
    EXPECT_EQ(Paste(nullptr, 0xC123), std::nullopt);
    Clip::SetBackend(nullptr);
}
