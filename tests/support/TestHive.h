#pragma once

// Points the settings store at a hive of this test process's own (VESK_REGISTRY), so tests never
// read or write the user's settings. Derive a fixture from Private before members that read
// settings; Path gives the file, so a test can write a fixture value first.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace TestHive {

inline const std::string& Path()
{
    static const std::string path = [] {
        const char* scratch = std::getenv("VESK_TEST_TMP");
        const std::filesystem::path folder = scratch != nullptr ? scratch : "/tmp";
        std::error_code ignored;
        std::filesystem::create_directories(folder, ignored);
        return (folder / ("hive-" + std::to_string(::getpid()) + ".sqlite3")).string();
    }();
    static const bool cleanup = [] {
        std::atexit([] {
            std::error_code ignored;
            for (const char* suffix : {"", "-wal", "-shm", "-journal"})
                std::filesystem::remove(Path() + suffix, ignored);
        });
        return true;
    }();
    (void)cleanup;
    return path;
}

// Forgets every setting written so far, as a first start would find the store.
inline void Empty()
{
    std::error_code ignored;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        std::filesystem::remove(Path() + suffix, ignored);
}

struct Private {
    Private() { ::setenv("VESK_REGISTRY", Path().c_str(), 1); }
};

} // namespace TestHive
