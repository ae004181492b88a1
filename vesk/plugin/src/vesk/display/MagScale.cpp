/*
 * Converts between linear magnitudes, decibels and level positions, and turns decibels into
 * colours. The linear conversions go through decibels, and both level conversions and the colour
 * lookup read the same range parameters, so a range change affects all of them at once. The colour
 * table is rebuilt only when the map changes.
 */
#include "vesk/display/MagScale.h"

#include <algorithm>
#include <cmath>

namespace UI {

namespace {

constexpr double kEdge = 0.4999;
constexpr double kFloorDb = -400.0;

} // namespace

// The table is built for map 1 to match the initial colourMap_; SetColourMap returns early for the
// current map and would not build it later.
MagScale::MagScale(const String& name)
    : Object(name), table_(BuildColourTable(1)), range_(-120.0f, 0.0f, -400.0f, 100.0f, [this] { rangeChanged(); })
{
}

MagScale::~MagScale() = default;

double MagScale::DbToLinear(double dB)
{
    if (dB < kFloorDb)
        return 0.0;
    return std::exp(dB * 0.11512925464970228);
}

double MagScale::LinearToDb(double magnitude)
{
    // Written as a negated comparison so that NaN takes the floor along with zero and negative
    // magnitudes. Just above the threshold the result is about -283 dB, so it jumps from there to
    // -400.
    if (!(magnitude > 0x1p-47))
        return kFloorDb;
    return 6.020599913279624 * std::log2(magnitude);
}

double MagScale::LowLevel() const
{
    return levels_ - 1 + kEdge;
}

double MagScale::PixelToValue(double pixel, bool clamp) const
{
    return LevelToDb(pixel, clamp);
}

double MagScale::ValueToPixel(double dB, bool clip) const
{
    return DbToLevel(dB, clip);
}

double MagScale::LevelToDb(double level, bool clamp) const
{
    const value_range<float> range = range_.GetRange();
    const double low = range.first, high = range.last;
    const double g = LowLevel();
    double dB = g == -kEdge ? low : low + (level - g) / (-kEdge - g) * (high - low);
    if (clamp)
        dB = std::min(std::max(dB, low), high);
    return dB;
}

double MagScale::DbToLevel(double dB, bool clip) const
{
    const value_range<float> range = range_.GetRange();
    const double low = range.first, high = range.last;
    const double g = LowLevel();
    // With 101 levels and -120 to 0 dB, -60 dB gives 100.4999 - 0.5 * 100.9998 = 50, the middle
    // level.
    double level = high == low ? g : g + (dB - low) / (high - low) * (-g - kEdge);
    if (clip)
        level = std::min(std::max(level, 0.0), double(levels_ - 1));
    return level;
}

double MagScale::LevelToLinear(double level, bool clamp) const
{
    return DbToLinear(LevelToDb(level, clamp));
}

double MagScale::LinearToLevel(double magnitude, bool clip) const
{
    return DbToLevel(LinearToDb(magnitude), clip);
}

value_range<float> MagScale::GetRange() const
{
    return range_.GetRange();
}

void MagScale::SetRange(const value_range<float>& range, bool force, bool emit)
{
    if (range_.Write(range, force, true) && emit)
        rangeChanged();
}

void MagScale::SetDefaultRange(float low, float high)
{
    range_.Low()->SetDefaultValue(low);
    range_.High()->SetDefaultValue(high);
}

void MagScale::SetColourMap(int map)
{
    if (map < 0 || map >= kColourMapCount || map == colourMap_)
        return;
    colourMap_ = map;
    // The new table is in place before the signal, so listeners already read the new colours.
    table_ = BuildColourTable(map);
    typeChanged();
}

void MagScale::SetLevels(int levels)
{
    if (levels > 0)
        levels_ = levels;
}

uint32_t MagScale::ColourForDb(double dB) const
{
    const value_range<float> range = range_.GetRange();
    const double low = range.first, high = range.last;
    // A range without span takes the table's first entry.
    const double c = high == low ? -120.0 : (dB - low) / (high - low) * 120.0 - 120.0;
    double k = (c + 120.0) / 120.0 * 255.0;
    // NaN would pass the clamp and become an index.
    k = std::isnan(k) ? 254.99 : std::clamp(k, 0.0, 254.99);
    // The clamp to 254.99 keeps i at 254 or less, so entry i + 1 exists. For -60 dB in -120 to 0,
    // k is 127.5 and the colour lies halfway between entries 127 and 128.
    const int i = int(k);
    const double t = k - i;
    auto channel = [i, t](const std::array<float, 256>& values) {
        const double v = values[i] + (values[i + 1] - values[i]) * t;
        return uint32_t(std::round(v)) & 0xFFu;
    };
    return 0xFF000000u + channel(table_.red) * 65536u + channel(table_.green) * 256u + channel(table_.blue);
}

} // namespace UI
