/*
 * Checks how a plugin's language is picked from the options text of its creation record. Record
 * builds a zeroed record around the given text, and ChoosePluginLanguage answers an index and
 * whether an entry set it.
 */
#include "plugincore/PluginCreationRecord.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// A text shorter than the field is ended by the zeroes set beforehand. One that fills the field is
// copied without any NUL.
PluginCreationRecord Record(const std::string& options, int32_t format)
{
    PluginCreationRecord record;
    std::memset(&record, 0, sizeof record);
    std::memcpy(record.options, options.data(), std::min(options.size(), sizeof record.options));
    record.hostFormatCode = format;
    return record;
}

// Entries are parted by '|' and the key matches in any letter case. "Lang:xx|Lang:fr" stays at 0
// unset, because an unknown first entry is not passed over for a later one.
TEST(PluginCreationRecord, TheFirstLanguageEntryDecides)
{
    struct Case {
        const char* options;
        uint32_t index;
        bool set;
    };
    const Case cases[] = {
        {"Lang:ja", 1, true},
        {"lANG:DE|Lang:fr", 2, true},
        {"Lang:xx|Lang:fr", 0, false},
        {"Skin:dark|Lang:ko|", 6, true},
        {"Language:fr", 0, false},
        {"|Lang:", 0, false},
        {"", 0, false},
        {"Skin:dark", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        const PluginLanguageChoice choice = ChoosePluginLanguage(Record(c.options, 11));
        EXPECT_EQ(choice.index, c.index);
        EXPECT_EQ(choice.set, c.set);
    }
    EXPECT_EQ(GetDefaultLanguageCode(), "en");
}

TEST(PluginCreationRecord, OptionsEndAtTheirNulOrTheirField)
{
    std::string options = "Lang:de";
    options += '\0';
    options += "Lang:fr";
    EXPECT_EQ(ChoosePluginLanguage(Record(options, 2)).index, 2u);

    // 1024 bytes without a NUL: read up to the field's end, never into the format code.
    const std::string full = std::string(1017, 'x') + "|Lang:i";
    PluginCreationRecord record = Record(full, 0x74); // 't': would complete "Lang:it" if read on
    // 1017 filler bytes and the 7 of "|Lang:i" fill the field exactly.
    EXPECT_EQ(GetOptionsText(record).Length(), 1024u);
    EXPECT_FALSE(ChoosePluginLanguage(record).set);
    EXPECT_EQ(record.hostFormatCode, 0x74);
}

} // namespace
