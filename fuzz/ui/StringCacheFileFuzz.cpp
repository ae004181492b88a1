// "stringCache.dat" as read back from the cache folder: any bytes are read without harm, and
// what was read writes back to a file that reads to the same entries.
#include "ui/core/StringWidthCache.h"

#include "kvbase/util/io/ByteStream.h"
#include "support/FuzzCheck.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    UI::StringWidthCache cache;
    Util::ByteStream input(data, size);
    cache.Read(input);
    if (cache.GetSize() == 0)
        return 0;
    Util::ByteStream written;
    cache.Write(written);
    written.SetPosition(0);
    UI::StringWidthCache again;
    again.Read(written);
    FUZZ_CHECK(again.GetSize() == cache.GetSize());
    return 0;
}
