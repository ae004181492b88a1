#pragma once

#include "program-rig/PngPicture.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

// The build's test-tmp/ even when the program is started by hand, outside ctest: the test
// programs live in <build>/tests/, and a picture must never land in the working folder.
inline std::string ScreenshotFolder()
{
    if (const char* folder = std::getenv("VESK_TEST_TMP"))
        return folder;
    std::error_code error;
    const std::filesystem::path build =
        std::filesystem::read_symlink("/proc/self/exe", error).parent_path().parent_path();
    if (!error && std::filesystem::is_directory(build / "test-tmp", error))
        return (build / "test-tmp").string();
    return "/tmp";
}

// Writes 0x..RRGGBB pixels as a PNG beside the other test output, for a reviewer to look at; the
// path, or empty when it could not be written.
inline std::string WriteScreenshotPng(const std::vector<uint32_t>& pixels, int width, int height, const char* name)
{
    const std::string path = ScreenshotFolder() + "/" + name;
    return ProgramRig::WritePngPicture(path, pixels, width, height) ? path : "";
}
