/*
 * These tests look up language codes and translate texts through a Translator built for one
 * language index. A table entry pairs a key with a list of texts, and the position in that list is
 * the language index. A lookup turns a number in the text into %1, appends "|" and the context if
 * there is one, and puts the number back into the text it finds. When nothing is found, the input
 * text comes back unchanged.
 */
#include "kvbase/util/text/Translation.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Passes the length along, so the copy does not depend on a terminator; a String without data
// becomes an empty std::string.
std::string Std(const String& s)
{
    return s.Data() ? std::string(s.Data(), s.Length()) : std::string();
}

TEST(TranslationTest, LanguageCodesAndIndexes)
{
    // Case is ignored, but the whole code must match: "eng" is not "en". Index 7 stands for no
    // match.
    const struct {
        const char* code;
        uint32_t index;
    } cases[] = {{"en", 0}, {"ja", 1}, {"JA", 1}, {"De", 2}, {"fr", 3}, {"it", 4},
                 {"es", 5}, {"ko", 6}, {"pt", 7}, {"", 7},   {"eng", 7}};
    for (const auto& c : cases)
        EXPECT_EQ(Language::GetLanguageIndex(c.code), c.index) << c.code;

    EXPECT_EQ(Std(Language::GetLanguageCode(1)), "ja");
    EXPECT_EQ(Std(Language::GetLanguageCode(6)), "ko");
    EXPECT_EQ(Std(Language::GetLanguageCode(7)), "en");
    EXPECT_EQ(Std(Language::GetLanguageCode(0xFFFFFFFFu)), "en");
}

TEST(TranslationTest, EmptyTableGivesTextBack)
{
    Language::Translator translator(2);
    EXPECT_EQ(Std(translator.Translate("Voice 12")), "Voice 12");
    EXPECT_EQ(Std(translator.Translate("Open", "Menu")), "Open");
}

class TranslatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // en, ja, de
        translator.AddTranslations("Voice %1", {"Voice %1", "ボイス %1", "Stimme %1"});
        translator.AddTranslations("Voice %1 of 16", {"Voice %1 of 16", "16 のうち %1", "Stimme %1 von 16"});
        translator.AddTranslations("Open|Menu", {"Open", "開く", "Öffnen"});
        translator.AddTranslations("Open", {"Open", "オープン", "Offen"});
        // The table spells a line break as a backslash and an n, while the lookup below passes a
        // real newline and expects one back.
        translator.AddTranslations("Line one\\nLine two", {"Line one\\nLine two", "x", "Zeile eins\\nZeile zwei"});
        // This key cannot be reached: "Step 3 of 3" has just its first number replaced and looks
        // for "Step %1 of 3".
        translator.AddTranslations("Step %1 of %1", {"", "", "Schritt %1 (%1)"});
    }
    // Index 2 selects the third text of each list, the German one.
    Language::Translator translator {2};
};

TEST_F(TranslatorTest, TranslatesByKeyContextAndNumber)
{
    // An unknown context does not fall back to the plain key: "Open" with "Toolbar" gives "Open",
    // not "Offen".
    const struct {
        const char* text;
        const char* context;
        const char* expected;
    } cases[] = {
        {"Voice 12", "", "Stimme 12"},
        {"Voice 12 of 16", "", "Stimme 12 von 16"},
        {"Open", "Menu", "Öffnen"},
        {"Open", "", "Offen"},
        {"Open", "Toolbar", "Open"},
        {"Line one\nLine two", "", "Zeile eins\nZeile zwei"},
        {"Step 3 of 3", "", "Step 3 of 3"},
        {"Unknown text", "", "Unknown text"},
        {"Voice", "", "Voice"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Std(translator.Translate(c.text, c.context)), c.expected) << c.text << " | " << c.context;
}

TEST_F(TranslatorTest, EveryPercentOneTakesTheNumber)
{
    translator.AddTranslations("Step %1", {"", "", "Schritt %1 (%1)"});
    EXPECT_EQ(Std(translator.Translate("Step 7")), "Schritt 7 (7)");
}

TEST_F(TranslatorTest, LanguageWithoutStoredTranslationGivesTextBack)
{
    // Index 5 lies past the end of the three-entry lists.
    translator.SetLanguage(5);
    EXPECT_EQ(Std(translator.Translate("Voice 12")), "Voice 12");
    EXPECT_EQ(Std(translator.Translate("Open", "Menu")), "Open");
    translator.SetLanguage(1);
    EXPECT_EQ(Std(translator.Translate("Open", "Menu")), "開く");
}

} // namespace
