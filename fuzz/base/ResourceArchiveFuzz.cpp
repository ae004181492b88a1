// Resource archive directory: a table is either refused and empty, or every entry's data lies
// inside the archive and its name is one the bytes spell. The same bytes as a file of the
// override folder: found exactly as they are (an empty file counts as missing).
#include "kvbase/util/io/ResourceArchive.h"
#include "kvbase/util/io/ResourceManager.h"

#include "support/FuzzCheck.h"

#include <string.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

std::string gFolder;

// Through a fresh manager each time, so no cached version answers for the file.
void CheckOverride(const uint8_t* data, size_t size)
{
    const std::string path = gFolder + "/sub/entry.bin";
    if (FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    Util::ResourceManager manager;
    manager.SetOverride(String((gFolder + "/").c_str()));
    const auto [found, length] = manager.Find(String("sub/entry.bin"));
    FUZZ_CHECK((found != nullptr) == (size > 0));
    FUZZ_CHECK(length == (found ? size : 0));
    FUZZ_CHECK(!found || ::memcmp(found, data, size) == 0);
    FUZZ_CHECK(manager.Find(String("sub/missing.bin")).first == nullptr);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const char* tmp = std::getenv("VESK_TEST_TMP");
    gFolder = std::string(tmp ? tmp : "/tmp") + "/fuzz-override-" + std::to_string(::getpid());
    std::filesystem::create_directories(gFolder + "/sub");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Util::ResourceArchive::Table table;
    table[String("stale")] = {1, 2};
    CheckOverride(data, size);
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
