#pragma once

// Writes pixels (0xAARRGGBB, alpha ignored) as a PNG beside the other test output, for a
// reviewer to look at; answers the path, or "" when it could not be written.

#include "ui/platform/PngWriter.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace Screenshot {

inline std::string WritePng(const uint32_t* pixels, int stride, int width, int height, const char* name)
{
    const char* folder = std::getenv("VESK_TEST_TMP");
    const std::string path = std::string(folder != nullptr ? folder : ".") + "/" + name;
    std::vector<std::vector<float>> planes(3, std::vector<float>(static_cast<size_t>(width) * height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                planes[c][static_cast<size_t>(y) * width + x] =
                    static_cast<float>(pixels[static_cast<size_t>(y) * stride + x] >> (16 - 8 * c) & 0xFF);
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

} // namespace Screenshot
