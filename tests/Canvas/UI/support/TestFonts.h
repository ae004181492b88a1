#pragma once

// DejaVu fonts for the text tests, and a private fonts folder (XDG_DATA_HOME/fonts) holding
// renamed copies, so that faces found by file name are ours and no installed font leaks in.

#include "support/TestHive.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace TestFonts {

inline const char* kFolder = "/usr/share/fonts/truetype/dejavu/";

inline std::string DejaVu(const char* file) { return std::string(kFolder) + file; }

// The private data folder; its fonts/ holds the given copies (target name, DejaVu file).
struct PrivateFolder : TestHive::Private {
    PrivateFolder() : PrivateFolder({}) {}
    explicit PrivateFolder(std::initializer_list<std::pair<const char*, const char*>> copies)
    {
        const char* scratch = std::getenv("VESK_TEST_TMP");
        root = std::filesystem::path(scratch != nullptr ? scratch : "/tmp") /
               ("fonts-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root / "fonts");
        for (const auto& [name, file] : copies)
            std::filesystem::copy_file(DejaVu(file), root / "fonts" / name,
                                       std::filesystem::copy_options::overwrite_existing);
        ::setenv("XDG_DATA_HOME", root.c_str(), 1);
    }
    ~PrivateFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    std::filesystem::path root;
};

} // namespace TestFonts
