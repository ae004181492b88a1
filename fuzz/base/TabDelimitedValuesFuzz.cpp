// Tab-delimited values: a table is either refused or has whole records; a record's last field
// holds no line break, the others no tab; writing the table out again reads back the same table.
#include "kvbase/util/Exception.h"
#include "kvbase/util/io/TabDelimitedValues.h"

#include "support/FuzzCheck.h"

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

std::optional<std::vector<std::string>> Read(const void* data, size_t size, uint32_t& perRecord)
{
    try {
        const Util::TabDelimitedValues table(data, size);
        perRecord = table.GetFieldsPerRecord();
        std::vector<std::string> fields;
        for (uint32_t r = 0; r < table.GetRecordCount(); ++r) {
            const auto record = table.Record(r);
            FUZZ_CHECK(record.size() == perRecord);
            for (const String& field : record)
                fields.emplace_back(field.CStr(), field.Length());
        }
        return fields;
    } catch (const Util::Exception::TabDelimitedValuesParse&) {
        return std::nullopt;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Fields are Strings, which end at a zero byte: keep those out of the round trip.
    if (std::memchr(data, 0, size))
        return 0;
    uint32_t perRecord = 0;
    const auto fields = Read(data, size, perRecord);
    if (!fields || fields->empty())
        return 0;
    std::string written;
    for (size_t i = 0; i < fields->size(); ++i) {
        const std::string& field = (*fields)[i];
        const bool last = (i + 1) % perRecord == 0;
        FUZZ_CHECK(!last || field.find_first_of("\r\n") == std::string::npos);
        FUZZ_CHECK(last || field.find('\t') == std::string::npos);
        written += field;
        written += last ? "\n" : "\t";
    }
    uint32_t againPerRecord = 0;
    const auto again = Read(written.data(), written.size(), againPerRecord);
    FUZZ_CHECK(again && againPerRecord == perRecord);
    FUZZ_CHECK(*again == *fields);
    return 0;
}
