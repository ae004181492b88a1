#pragma once

// DejaVu fonts for the text tests, and a private fonts folder (XDG_DATA_HOME/fonts) holding
// renamed copies, so that faces found by file name are ours and no installed font leaks in.

#include "support/TestHive.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace TestFonts {

inline const char* kFolder = "/usr/share/fonts/truetype/dejavu/";
// A packaged face with Chinese, Japanese and Korean characters (fonts-wqy-microhei).
inline const char* kCjkFolder = "/usr/share/fonts/truetype/wqy/";

inline std::string DejaVu(const char* file)
{
    return std::string(kFolder) + file;
}

// fontconfig sees the DejaVu folder and the CJK face alone, with its cache in the test scratch
// folder; "sans-serif" prefers DejaVu Sans, as the system's configuration does, so a language
// decides when it asks for one. Set before fontconfig's first use in the process (it reads the
// file once).
inline void UseTestFontconfig()
{
    const char* scratch = std::getenv("VESK_TEST_TMP");
    const std::filesystem::path folder = std::filesystem::path(scratch != nullptr ? scratch : "/tmp") / "fontconfig";
    std::filesystem::create_directories(folder / "cache");
    const std::filesystem::path file = folder / ("fonts-" + std::to_string(::getpid()) + ".conf");
    std::ofstream(file) << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
                        << "  <dir>" << kFolder << "</dir>\n  <dir>" << kCjkFolder << "</dir>\n"
                        << "  <alias><family>sans-serif</family><prefer><family>DejaVu Sans</family>"
                        << "<family>WenQuanYi Micro Hei</family></prefer></alias>\n"
                        << "  <cachedir>" << (folder / "cache").string() << "</cachedir>\n</fontconfig>\n";
    ::setenv("FONTCONFIG_FILE", file.c_str(), 1);
}

// The private data folder; its fonts/ holds the given copies (target name, DejaVu file).
struct PrivateFolder : TestHive::Private {
    PrivateFolder() : PrivateFolder({}) {}
    explicit PrivateFolder(std::initializer_list<std::pair<const char*, const char*>> copies)
    {
        const char* scratch = std::getenv("VESK_TEST_TMP");
        root = std::filesystem::path(scratch != nullptr ? scratch : "/tmp") / ("fonts-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root / "fonts");
        for (const auto& [name, file] : copies)
            std::filesystem::copy_file(DejaVu(file), root / "fonts" / name,
                                       std::filesystem::copy_options::overwrite_existing);
        ::setenv("XDG_DATA_HOME", root.c_str(), 1);
        UseTestFontconfig();
    }
    ~PrivateFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    std::filesystem::path root;
};

} // namespace TestFonts
