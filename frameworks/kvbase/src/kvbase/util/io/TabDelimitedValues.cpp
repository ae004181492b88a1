#include "kvbase/util/io/TabDelimitedValues.h"

#include "kvbase/util/Exception.h"

namespace Util {

namespace {

bool IsLineEnd(char c)
{
    return c == '\r' || c == '\n';
}

} // namespace

TabDelimitedValues::TabDelimitedValues(const void* data, size_t length)
{
    if (length == 0)
        return;

    const char* const begin = static_cast<const char*>(data);
    const char* const end = begin + length;

    uint32_t tabs = 0;
    for (const char* p = begin; p != end && !IsLineEnd(*p); ++p) {
        if (*p == '\t')
            ++tabs;
    }
    const uint32_t fieldsPerRecord = tabs + 1;

    std::vector<String> fields;
    uint32_t recordCount = 0;
    uint32_t fieldIndex = 0;
    const char* position = begin;
    do {
        const bool lastField = fieldIndex + 1 >= fieldsPerRecord;
        const char* stop = position;
        if (!lastField) {
            // A short line runs on into the next one: only a tab ends this field.
            while (stop != end && *stop != '\t')
                ++stop;
            if (stop == end)
                KV_THROW(Util::Exception::TabDelimitedValuesParse("Expected tab, hit end of data"));
        } else {
            // Extra tabs of a long line stay inside its last field.
            while (stop != end && !IsLineEnd(*stop))
                ++stop;
        }
        fields.emplace_back(position, static_cast<unsigned>(stop - position));
        position = stop;
        if (!lastField) {
            ++position;
            ++fieldIndex;
        } else {
            while (position != end && IsLineEnd(*position))
                ++position;
            ++recordCount;
            fieldIndex = 0;
        }
    } while (position != end);

    if (fieldIndex != 0)
        KV_THROW(Util::Exception::TabDelimitedValuesParse("Last record did not contain the right amount of fields"));

    recordCount_ = recordCount;
    fieldsPerRecord_ = fieldsPerRecord;
    fields_ = std::move(fields);
}

std::span<const String> TabDelimitedValues::Record(uint32_t i) const
{
    return std::span<const String>(fields_).subspan(size_t(i) * fieldsPerRecord_, fieldsPerRecord_);
}

} // namespace Util
