#pragma once

#include <array>

// The spectrogram's colour maps and the perceptual spacing of their tables.
// Any thread; the table is built only when a map is chosen.
namespace UI {

// sRGB with 0..255 channels.
struct Rgb {
    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;
};

struct Lab {
    float l = 0.0f;
    float a = 0.0f;
    float b = 0.0f;
};

// 256 colours from the low to the high end of a map, spaced so that equal
// steps along the table look like equal steps of colour.
struct ColourTable {
    std::array<float, 256> red {};
    std::array<float, 256> green {};
    std::array<float, 256> blue {};
};

constexpr int kColourMapCount = 8;

// The name the option lists show; empty outside 0 .. kColourMapCount - 1.
const char* ColourMapName(int map);

// The colour of a map at x dB on its -120 .. 0 scale, interpolated between
// its stops and held at its ends. Map 0 outside the maps.
Rgb SampleColourMap(double x, int map);

ColourTable BuildColourTable(int map);

// L*a*b* against no reference white (the table only compares colours).
Lab SrgbToLab(const Rgb& colour);
// The CIEDE2000 colour difference (kL = kC = kH = 1), in single precision.
float LabDifferenceCIEDE2000(const Lab& first, const Lab& second);
float ColourDifferenceCIEDE2000(const Rgb& first, const Rgb& second);

} // namespace UI
