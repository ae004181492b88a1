// The user-dirs reader: whatever user-dirs.dirs holds, the documents folder is nothing or an
// absolute path without a trailing separator, and never the home folder itself.
#include "platform/os/SpecialFolders.h"

#include "support/FuzzCheck.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {
std::string gHome;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const char* tmp = std::getenv("VESK_TEST_TMP");
    gHome = std::string(tmp ? tmp : "/tmp") + "/fuzz-user-dirs-" + std::to_string(::getpid());
    std::filesystem::create_directories(gHome + "/.config");
    ::setenv("HOME", gHome.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (gHome + "/.config").c_str(), 1);
    ::unsetenv("XDG_DOCUMENTS_DIR");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (FILE* file = std::fopen((gHome + "/.config/user-dirs.dirs").c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    const auto documents = Platform::Os::DocumentsFolder();
    if (documents) {
        FUZZ_CHECK(!documents->empty() && documents->front() == '/');
        FUZZ_CHECK(*documents == "/" || documents->back() != '/');
        FUZZ_CHECK(*documents != gHome && *documents != gHome + "/");
    }
    return 0;
}
