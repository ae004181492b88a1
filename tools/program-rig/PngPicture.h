#pragma once

#include "ui/core/PngWriter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ProgramRig {

// Writes the first width x height of 0x..RRGGBB pixels, row by row, as a PNG file through the
// toolkit's writer; false when it could not be written.
inline bool WritePngPicture(const std::string& path, const std::vector<uint32_t>& pixels, int width, int height)
{
    if (width <= 0 || height <= 0 || pixels.size() < static_cast<size_t>(width) * height)
        return false;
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
    return UI::PNG::WriteFile(String(path.c_str()), bitmap, false, false, {}, nullptr, nullptr) == UI::PNG::kWritten;
}

} // namespace ProgramRig
