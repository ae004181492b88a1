#pragma once

// fontconfig sees the DejaVu folder alone: the toolkit's default and fallback faces resolve to
// it, and the system's configuration (which the process would parse and keep) stays out. Set
// before fontconfig's first use in the process (it reads the file once). Answers the folder
// that holds the configuration and its cache.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace FuzzSupport {

inline constexpr const char* kDejaVuFolder = "/usr/share/fonts/truetype/dejavu/";

inline std::filesystem::path UseOwnFontconfig(const std::string& name)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("vesk-" + name + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder / "cache");
    const std::filesystem::path file = folder / "fonts.conf";
    std::ofstream(file) << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
                        << "  <dir>" << kDejaVuFolder << "</dir>\n  <cachedir>" << (folder / "cache").string()
                        << "</cachedir>\n</fontconfig>\n";
    ::setenv("FONTCONFIG_FILE", file.c_str(), 1);
    return folder;
}

} // namespace FuzzSupport
