#pragma once

#include "kvbase/util/text/String.h"

#include <cstdint>
#include <vector>

namespace UI::PNG {

// A planar image: red, green and blue rows of floats (0-255), and optionally alpha rows
// (255 opaque). The writer may recolour fully transparent pixels in the planes.
struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<float*> red;
    std::vector<float*> green;
    std::vector<float*> blue;
    std::vector<float*> alpha; // empty: no alpha plane
};

struct WriteSettings {
    uint32_t filter = 5;   // 0-5: none, sub, up, avg, paeth, all five; 6 or more: a filter mask
    uint32_t strategy = 0; // 0 default, 1 filtered, 2 run-length
    uint32_t tooFarDistance = 4096;
    uint32_t memoryLevel = 9;             // 1-9
    int32_t tuning[4] = {-1, -1, -1, -1}; // good, lazy, nice, chain; -1 not set
    uint8_t paletteAllowed = 1;
    uint8_t paletteSorted = 1;
};

enum WriteResult { kWritten = 0, kCannotCreate = 1, kEncoderFailed = 2, kCancelled = 3 };

// Called with a percentage; false cancels.
using Progress = bool (*)(void* context, float percent);

// Writes the image as the smallest lossless PNG form: a palette of at most 256 colours (one of
// them fully transparent) when allowed, else 8-bit RGB or RGBA, or 16-bit RGB when asked. With
// optimise, the encoder settings are searched for the smallest file. The file is replaced whole
// (written beside it, then renamed over it). Calling thread (the UI thread for screenshots).
int WriteFile(const String& path, Bitmap& image, bool sixteenBit, bool optimise, const WriteSettings& settings,
              Progress progress, void* context);

// 0.299 R + 0.587 G + 0.114 B ascending; colours as 0xRRGGBB.
bool LuminanceLess(uint32_t a, uint32_t b);

} // namespace UI::PNG
