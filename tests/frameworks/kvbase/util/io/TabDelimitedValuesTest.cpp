/*
 * Feeds blocks of text to a table parser and checks the records and fields that come out. Good
 * input goes through one helper, which flattens the table to plain strings so that a whole result
 * compares in one step. In these cases the first line fixes the number of fields, and later
 * records are read by that count rather than by their own line ends. Bad input has to throw from
 * the constructor, with a message telling which way the data ran out.
 */
#include "kvbase/util/io/TabDelimitedValues.h"

#include "kvbase/util/Exception.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Table {
    uint32_t recordCount;
    uint32_t fieldsPerRecord;
    std::vector<std::string> fields;
};

Table Parse(const std::string& text)
{
    Util::TabDelimitedValues values(text.data(), text.size());
    Table table {values.GetRecordCount(), values.GetFieldsPerRecord(), {}};
    for (uint32_t i = 0; i < values.GetRecordCount(); ++i) {
        auto record = values.Record(i);
        EXPECT_EQ(record.size(), values.GetFieldsPerRecord());
        // Data() may be null for an empty field, and building a std::string from a null pointer is
        // undefined, so that case is mapped to an empty string.
        for (const String& field : record)
            table.fields.emplace_back(field.Data() ? std::string(field.Data(), field.Length()) : std::string());
    }
    return table;
}

struct GoodCase {
    const char* name;
    std::string text;
    uint32_t recordCount;
    uint32_t fieldsPerRecord;
    std::vector<std::string> fields;
};

TEST(TabDelimitedValuesTest, ParsesWellFormedText)
{
    // With two fields per record, the first ends only at a tab and the last only at a line end. So
    // "c\nd\te" gives "c\nd" and "e", while "c\td\te" gives "c" and "d\te".
    const GoodCase cases[] = {
        {"plain", "a\tb\nc\td\n", 2, 2, {"a", "b", "c", "d"}},
        {"blank lines, no final end", "a\tb\r\n\r\n\nc\td", 2, 2, {"a", "b", "c", "d"}},
        {"long line keeps tab in last field", "a\tb\nc\td\te\n", 2, 2, {"a", "b", "c", "d\te"}},
        {"short line runs on", "a\tb\nc\nd\te\n", 2, 2, {"a", "b", "c\nd", "e"}},
        {"single line end", "\n", 1, 1, {""}},
        {"empty fields kept", "\t\t\n\tx\t\n", 2, 3, {"", "", "", "", "x", ""}},
        {"bytes taken as they are", " a \t\xc3\xa9\r", 1, 2, {" a ", "\xc3\xa9"}},
        {"one column", "x\ny\rz", 3, 1, {"x", "y", "z"}},
    };
    for (const GoodCase& c : cases) {
        SCOPED_TRACE(c.name);
        Table table = Parse(c.text);
        EXPECT_EQ(table.recordCount, c.recordCount);
        EXPECT_EQ(table.fieldsPerRecord, c.fieldsPerRecord);
        EXPECT_EQ(table.fields, c.fields);
    }
}

TEST(TabDelimitedValuesTest, EmptyBlockHasNoRecordsAndNoFields)
{
    Util::TabDelimitedValues values(nullptr, 0);
    EXPECT_EQ(values.GetRecordCount(), 0u);
    EXPECT_EQ(values.GetFieldsPerRecord(), 0u);
}

TEST(TabDelimitedValuesTest, MalformedTextThrowsWithItsMessage)
{
    // The message depends on where the data stops. After "a\tb", a lone "c" still needs its tab;
    // "c\t" has it, but nothing follows for the last field.
    const struct {
        std::string text;
        const char* message;
    } cases[] = {
        {"a\tb\nc", "Expected tab, hit end of data"},
        {"a\tb\tc\nd\te", "Expected tab, hit end of data"},
        {"a\tb\nc\t", "Last record did not contain the right amount of fields"},
        {"a\tb\tc\nd\te\t", "Last record did not contain the right amount of fields"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            Util::TabDelimitedValues values(c.text.data(), c.text.size());
            ADD_FAILURE() << "no exception";
        } catch (const Util::Exception::TabDelimitedValuesParse& e) {
            EXPECT_EQ(std::string(e.Message().CStr()), c.message);
            EXPECT_GT(e.Line(), 0);
            EXPECT_NE(std::string(e.What().CStr()).find("\nTabDelimitedValuesParse\n"), std::string::npos);
        }
    }
}

TEST(TabDelimitedValuesTest, RecordsAreViewsIntoTheTable)
{
    const std::string text = "Gain\tMaster\tgain\nPan\tMaster\tpan\n";
    Util::TabDelimitedValues values(text.data(), text.size());
    ASSERT_EQ(values.GetRecordCount(), 2u);
    auto second = values.Record(1);
    ASSERT_EQ(second.size(), 3u);
    EXPECT_TRUE(second[0] == "Pan");
    EXPECT_TRUE(second[2] == "pan");
    // Records lie back to back in one array, so with three fields each, record 1 starts three
    // strings after record 0.
    EXPECT_EQ(&values.Record(0)[0] + 3, &second[0]);
}

} // namespace
