#pragma once

#include "kvbase/util/text/String.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace Util {

// A table of text fields read from tab-separated records: tabs separate fields, any run of
// carriage returns and line feeds ends a record, and the first line fixes the field count.
// No quoting, no trimming: fields keep their bytes as they are.
// Built and read on one thread at a time; read-only after construction.
class TabDelimitedValues {
public:
    // Parses at once; throws Util::Exception::TabDelimitedValuesParse on malformed input.
    TabDelimitedValues(const void* data, size_t length);

    uint32_t GetRecordCount() const { return recordCount_; }
    uint32_t GetFieldsPerRecord() const { return fieldsPerRecord_; }

    // The fields of record i (i below the record count); valid while this object lives.
    std::span<const String> Record(uint32_t i) const;

private:
    uint32_t recordCount_ = 0;
    uint32_t fieldsPerRecord_ = 0;
    std::vector<String> fields_;
};

} // namespace Util
