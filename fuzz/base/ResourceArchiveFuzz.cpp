// Resource archive directory: a table is either refused and empty, or every entry's data lies
// inside the archive and its name is one the bytes spell.
#include "kvbase/util/ResourceArchive.h"

#include "support/FuzzCheck.h"

#include <string.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Util::ResourceArchive::Table table;
    table[String("stale")] = {1, 2};
    const bool ok = Util::ResourceArchive::ParseDirectory(data, size, table);
    if (!ok) {
        FUZZ_CHECK(table.empty());
        return 0;
    }
    for (const auto& [name, entry] : table) {
        FUZZ_CHECK(uint64_t(entry.first) + entry.second <= size);
        FUZZ_CHECK(!name.IsEmpty());
        FUZZ_CHECK(::memmem(data, size, name.CStr(), name.Length() + 1) != nullptr);
    }
    return 0;
}
