#pragma once

#include "ui/core/PngWriter.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

// Writes 0x..RRGGBB pixels as a PNG beside the other test output (VESK_TEST_TMP), for a reviewer
// to look at; the path, or empty when it could not be written.
inline std::string WriteScreenshotPng(const std::vector<uint32_t>& pixels, int width, int height, const char* name)
{
    const char* folder = std::getenv("VESK_TEST_TMP");
    const std::string path = std::string(folder != nullptr ? folder : ".") + "/" + name;
    std::vector<std::vector<float>> planes(3, std::vector<float>(pixels.size()));
    for (size_t i = 0; i < pixels.size(); ++i)
        for (int c = 0; c < 3; ++c)
            planes[c][i] = static_cast<float>(pixels[i] >> (16 - 8 * c) & 0xFF);
    UI::PNG::Bitmap bitmap;
    bitmap.width = width;
    bitmap.height = height;
    for (int y = 0; y < height; ++y) {
        bitmap.red.push_back(planes[0].data() + static_cast<size_t>(y) * width);
        bitmap.green.push_back(planes[1].data() + static_cast<size_t>(y) * width);
        bitmap.blue.push_back(planes[2].data() + static_cast<size_t>(y) * width);
    }
    return UI::PNG::WriteFile(path.c_str(), bitmap, false, false, {}, nullptr, nullptr) == UI::PNG::kWritten ? path
                                                                                                           : "";
}
