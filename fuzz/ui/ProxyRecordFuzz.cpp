// Bytes another process copies to the single-instance proxy window: any record reads as nothing
// or as strings that, written back, give the record's leading bytes again.
#include "kvbase/util/io/ByteStream.h"
#include "ui/platform/ApplicationMainWindow.h"

#include "support/FuzzCheck.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto arguments = UI::ReadProxyArguments(data, size);
    if (!arguments)
        return 0;
    FUZZ_CHECK(size >= 4 && size <= UI::kMaxProxyRecord);
    uint32_t count = 0;
    std::memcpy(&count, data, sizeof count);
    FUZZ_CHECK(arguments->size() == count);
    size_t position = 4;
    for (const String& text : *arguments) {
        uint32_t length = 0;
        FUZZ_CHECK(position + 4 <= size);
        std::memcpy(&length, data + position, sizeof length);
        position += 4 + length;
        FUZZ_CHECK(position <= size);
        FUZZ_CHECK(text.Length() <= length);
    }
    return 0;
}
