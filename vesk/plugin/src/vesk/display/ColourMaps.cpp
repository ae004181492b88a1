/*
 * Turns short lists of dB stops into colours and into tables of 256 entries. SampleColourMap
 * interpolates between the stops of one map. BuildColourTable samples a map evenly in dB, measures
 * how far apart neighbouring samples look by the CIEDE2000 difference of their Lab values, and
 * then moves the entries towards equal visible steps. The maps are constant and no state is kept
 * between calls, so the functions can be called in any order.
 */
#include "vesk/display/ColourMaps.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace UI {

namespace {

// Stops are listed by rising dB, from -120 to 0; the search in SampleColourMap ends at the first
// stop not below x and relies on that order.
struct Stop {
    float dB;
    Rgb colour;
};

struct ColourMap {
    const char* name;
    // How far the table moves from even dB steps (0) towards even visible steps (1). It must stay
    // within 0..1 for the search in BuildColourTable.
    float blend;
    std::span<const Stop> stops;
    // Map 5 is map 4 with red and blue exchanged.
    bool swapRedBlue;
};

constexpr Stop kGreenAndWhite[] = {{-120, {7, 12, 0}}, {-85, {50, 51, 48}}, {-67, {96, 128, 64}}, {0, {195, 217, 173}}};

constexpr Stop kCyanToOrange[] = {{-120, {0, 0, 0}},
                                  {-112, {0.5f, 13.3f, 36.5f}},
                                  {-103, {5.3f, 22.7f, 52.7f}},
                                  {-94, {13.5f, 30.0f, 64.7f}},
                                  {-85, {31.5f, 42.5f, 70.5f}},
                                  {-76, {57.7f, 55.7f, 55.7f}},
                                  {-67, {100.7f, 66.0f, 45.5f}},
                                  {-57, {152, 76, 32}},
                                  {-47, {199, 92, 32}},
                                  {-36, {237, 124, 39}},
                                  {-25, {248, 201, 72}},
                                  {-13, {251, 255, 138}},
                                  {0, {255, 255, 249}}};

constexpr Stop kBlueToPink[] = {
    {-120, {0, 0, 0}},      {-110, {1, 3, 30}},     {-100, {1, 3, 53}},  {-90, {28, 2, 78}},   {-80, {80, 2, 110}},
    {-70, {144, 3, 133}},   {-60, {182, 3, 102}},   {-50, {229, 3, 46}}, {-40, {252, 73, 31}}, {-30, {253, 174, 81}},
    {-20, {254, 245, 140}}, {-10, {239, 254, 203}}, {0, {242, 255, 236}}};

constexpr Stop kBlackAndWhite[] = {{-120, {0, 0, 0}}, {0, {255, 255, 255}}};

constexpr Stop kMulticolor[] = {
    {-120, {0, 0, 0}},      {-89, {129, 0, 0}},   {-87, {201, 0, 0}},   {-85, {255, 1, 0}},    {-83, {255, 46, 0}},
    {-80, {255, 147, 0}},   {-75, {220, 255, 0}}, {-70, {73, 255, 0}},  {-65, {0, 255, 72}},   {-60, {0, 255, 216}},
    {-55, {0, 160, 255}},   {-50, {0, 16, 255}},  {-45, {124, 0, 255}}, {-40, {255, 16, 255}}, {-35, {255, 160, 255}},
    {-30, {255, 250, 255}}, {0, {255, 255, 255}}};

constexpr Stop kTeal[] = {{-120, {22, 33, 35}}, {-48, {99, 176, 184}}, {0, {255, 255, 255}}};

constexpr Stop kVesk[] = {{-120, {15, 28, 31}}, {-48, {83, 188, 210}}, {0, {255, 255, 255}}};

// The position in this array is the map number callers pass. An entry left out would be filled
// with zeros and have no stops, while sampling needs at least one.
const ColourMap kMaps[kColourMapCount] = {
    {"Green and white", 0.7f, kGreenAndWhite, false},
    {"Cyan to orange", 0.7f, kCyanToOrange, false},
    {"Blue to pink", 0.7f, kBlueToPink, false},
    {"Black and white", 0.0f, kBlackAndWhite, false},
    {"Multicolor 1", 0.2f, kMulticolor, false},
    {"Multicolor 2", 0.2f, kMulticolor, true},
    {"Teal", 0.5f, kTeal, false},
    {"Vesk 2", 0.5f, kVesk, false},
};

const ColourMap& MapOf(int map)
{
    return kMaps[map >= 0 && map < kColourMapCount ? map : 0];
}

Rgb Mix(const Rgb& a, const Rgb& b, float t)
{
    return {a.red + (b.red - a.red) * t, a.green + (b.green - a.green) * t, a.blue + (b.blue - a.blue) * t};
}

float Distance(const Rgb& a, const Rgb& b)
{
    const float r = a.red - b.red, g = a.green - b.green, bl = a.blue - b.blue;
    return std::sqrt(r * r + g * g + bl * bl);
}

// Undoes the sRGB transfer curve, giving 0..1 linear light. Channel 10 is 0.0392, below the bend,
// and becomes about 0.0030; channel 255 becomes 1.
float Linearised(float channel)
{
    const float v = channel / 255.0f;
    return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
}

// The cube root of the Lab formula, replaced by a straight line near 0 where the root gets too
// steep. Both branches give about 0.2069 at the threshold, so there is no jump.
float LabCurve(float t)
{
    return t > 0.00885645f ? std::cbrt(t) : 7.787f * t + 0.13793103f;
}

constexpr float kPi = 3.14159265358979f;

float Radians(float degrees)
{
    return degrees * (kPi / 180.0f);
}

// Hue angle in degrees, 0 .. 360.
float Hue(float b, float a)
{
    if (a == 0.0f && b == 0.0f)
        return 0.0f;
    // atan2 answers -180..180, so negative angles are moved up by a full turn: -90 becomes 270.
    float h = std::atan2(b, a) * (180.0f / kPi);
    if (h < 0.0f)
        h += 360.0f;
    return h;
}

} // namespace

const char* ColourMapName(int map)
{
    return map >= 0 && map < kColourMapCount ? kMaps[map].name : "";
}

// For example, map 3 at -60 dB lies halfway between its stops at -120 and 0, so each channel is
// 127.5.
Rgb SampleColourMap(double x, int map)
{
    const ColourMap& m = MapOf(map);
    const std::span<const Stop> stops = m.stops;
    // The last stop strictly below x.
    size_t below = stops.size();
    for (size_t i = 0; i < stops.size() && stops[i].dB < x; ++i)
        below = i;
    Rgb colour;
    if (below == stops.size()) {
        colour = stops.front().colour;
    } else if (below + 1 < stops.size()) {
        const Stop& a = stops[below];
        const Stop& b = stops[below + 1];
        colour = a.dB == b.dB ? a.colour : Mix(a.colour, b.colour, float((x - a.dB) / (b.dB - a.dB)));
    } else {
        colour = stops.back().colour;
    }
    if (m.swapRedBlue)
        std::swap(colour.red, colour.blue);
    return colour;
}

// Works in three passes: sample the map, sum up the visible length along the samples, then find
// for each entry the place on that length where its colour lies.
ColourTable BuildColourTable(int map)
{
    constexpr int kSize = 256;
    std::array<Rgb, kSize> colours;
    // 255 equal steps, so that sample 0 falls on -120 dB and sample 255 on 0 dB.
    for (int i = 0; i < kSize; ++i)
        colours[i] = SampleColourMap(i * 120.0 / 255.0 - 120.0, map);

    // Perceptual length along the samples, each step measured over widening
    // neighbourhoods so that a single sharp stop does not dominate.
    std::array<float, kSize> length {};
    for (int i = 1; i < kSize; ++i) {
        float step = 0.0f;
        // Distances of 1, 2, 4, 8 and 16 samples to both sides, cut off at the ends. The weight
        // brings each back to the same scale: 8 samples apart counts 0.25, and at i = 1 the widest
        // reaches from 0 to 17 and counts 2/17. As i starts at 1, b - a is at least 1.
        for (int c = 1; c <= 16; c *= 2) {
            const int a = std::max(i - c, 0);
            const int b = std::min(i + c, kSize - 1);
            const float w = 2.0f / float(b - a);
            step += w * (ColourDifferenceCIEDE2000(colours[a], colours[b]) + 0.3f * Distance(colours[a], colours[b]));
        }
        length[i] = length[i - 1] + step;
    }

    const float total = length[kSize - 1];
    const float blend = MapOf(map).blend;
    ColourTable table;
    int i = 0;
    for (int j = 0; j < kSize; ++j) {
        // The exponent makes the low end advance a little more slowly: halfway along the table,
        // the even target is about 0.47 of the total instead of 0.5.
        const float even = float(std::pow(j / 255.0, 1.1)) * total;
        const float target = (even - length[j]) * blend + length[j];
        // Targets do not fall as j rises, so i only moves forward and the search is one walk over
        // the samples. The bound keeps i + 1 within the array.
        while (target > length[i + 1] && i < kSize - 2)
            ++i;
        const float span = length[i + 1] - length[i];
        // A stretch of one colour has no length to divide.
        const float t = span == 0.0f ? 0.0f : (target - length[i]) / span;
        const Rgb colour = Mix(colours[i], colours[i + 1], t);
        table.red[j] = colour.red;
        table.green[j] = colour.green;
        table.blue[j] = colour.blue;
    }
    return table;
}

Lab SrgbToLab(const Rgb& colour)
{
    const float r = Linearised(colour.red);
    const float g = Linearised(colour.green);
    const float b = Linearised(colour.blue);
    // The standard matrix from linear sRGB to XYZ. As the result is not divided by a white point,
    // white comes out at l = 100 with a about -8.4 and b about -5.8 instead of 0.
    const float x = 0.4124f * r + 0.3576f * g + 0.1805f * b;
    const float y = 0.2126f * r + 0.7152f * g + 0.0722f * b;
    const float z = 0.0193f * r + 0.1192f * g + 0.9505f * b;
    if (x + y + z <= 0.0f)
        return {};
    const float fx = LabCurve(x), fy = LabCurve(y), fz = LabCurve(z);
    return {116.0f * fy - 16.0f, 500.0f * (fx - fy), 200.0f * (fy - fz)};
}

float LabDifferenceCIEDE2000(const Lab& first, const Lab& second)
{
    constexpr float k25To7 = 6103515625.0f; // 25^7
    const float c1 = std::hypot(first.a, first.b);
    const float c2 = std::hypot(second.a, second.b);
    const float cMean7 = std::pow((c1 + c2) / 2.0f, 7.0f);
    // Stretches the a axis for weak colours: g is near 0.5 close to grey and falls towards 0 as
    // chroma grows.
    const float g = 0.5f * (1.0f - std::sqrt(cMean7 / (cMean7 + k25To7)));
    const float a1 = (1.0f + g) * first.a;
    const float a2 = (1.0f + g) * second.a;
    const float cp1 = std::hypot(a1, first.b);
    const float cp2 = std::hypot(a2, second.b);
    const float h1 = Hue(first.b, a1);
    const float h2 = Hue(second.b, a2);

    const float dL = second.l - first.l;
    const float dC = cp2 - cp1;
    float dh = 0.0f;
    // Takes the shorter way round the hue circle: from 350 to 10 the difference is -340, which
    // becomes 20. A grey has no hue, so the difference stays 0 there.
    if (cp1 * cp2 != 0.0f) {
        dh = h2 - h1;
        if (dh > 180.0f)
            dh -= 360.0f;
        else if (dh < -180.0f)
            dh += 360.0f;
    }
    const float dH = 2.0f * std::sqrt(cp1 * cp2) * std::sin(Radians(dh / 2.0f));

    const float lMean = (first.l + second.l) / 2.0f;
    const float cpMean = (cp1 + cp2) / 2.0f;
    // If one colour is grey its hue is 0, so the plain sum is the other colour's hue. Otherwise
    // the mean lies on the shorter arc: 350 and 10 give 0, not 180.
    float hMean = h1 + h2;
    if (cp1 * cp2 != 0.0f) {
        if (std::fabs(h1 - h2) <= 180.0f)
            hMean = (h1 + h2) / 2.0f;
        else if (h1 + h2 < 360.0f)
            hMean = (h1 + h2 + 360.0f) / 2.0f;
        else
            hMean = (h1 + h2 - 360.0f) / 2.0f;
    }
    const float t = 1.0f - 0.17f * std::cos(Radians(hMean - 30.0f)) + 0.24f * std::cos(Radians(2.0f * hMean)) +
                    0.32f * std::cos(Radians(3.0f * hMean + 6.0f)) - 0.20f * std::cos(Radians(4.0f * hMean - 63.0f));
    // Largest at a hue of 275, in the blues, and fades quickly to either side; it drives the term
    // rT, which ties chroma and hue differences together there.
    const float dTheta = 30.0f * std::exp(-std::pow((hMean - 275.0f) / 25.0f, 2.0f));
    const float cpMean7 = std::pow(cpMean, 7.0f);
    const float rC = 2.0f * std::sqrt(cpMean7 / (cpMean7 + k25To7));
    const float l50 = (lMean - 50.0f) * (lMean - 50.0f);
    // Lightness differences count fully at a mean of 50 and less towards the ends: at 0 or 100, sL
    // is about 1.75.
    const float sL = 1.0f + 0.015f * l50 / std::sqrt(20.0f + l50);
    const float sC = 1.0f + 0.045f * cpMean;
    const float sH = 1.0f + 0.015f * cpMean * t;
    const float rT = -std::sin(Radians(2.0f * dTheta)) * rC;
    const float l = dL / sL, c = dC / sC, h = dH / sH;
    return std::sqrt(l * l + c * c + h * h + rT * c * h);
}

float ColourDifferenceCIEDE2000(const Rgb& first, const Rgb& second)
{
    return LabDifferenceCIEDE2000(SrgbToLab(first), SrgbToLab(second));
}

} // namespace UI
