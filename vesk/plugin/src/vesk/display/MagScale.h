#pragma once

#include "vesk/display/ColourMaps.h"
#include "vesk/display/RangeParams.h"
#include "vesk/display/ScaleBasics.h"

#include "kvbase/util/Object.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <memory>

namespace UI {

// Spectral magnitudes onto colours: a visible decibel range kept in two float
// parameters, conversions between decibels, linear magnitudes and level
// positions (high decibels at level -0.4999, the top), and the colour table of
// one of eight colour maps.
// UI thread, or a calculator's private copy.
class MagScale : public Object {
public:
    // SetRange on request, or either parameter changed from outside.
    boost::signals2::signal<void()> rangeChanged;
    // The colour map changed.
    boost::signals2::signal<void()> typeChanged;

    explicit MagScale(const String& name);
    ~MagScale() override;

    // The magnitude scale has one lane at offset 0: pixels are levels.
    virtual double PixelToValue(double pixel, bool clamp) const;
    virtual double ValueToPixel(double dB, bool clip) const;
    // With clamp the answer stays in the visible range.
    virtual double LevelToDb(double level, bool clamp) const;
    // With clip the answer stays in 0 .. levels - 1.
    virtual double DbToLevel(double dB, bool clip) const;
    virtual double LevelToLinear(double level, bool clamp) const;
    virtual double LinearToLevel(double magnitude, bool clip) const;

    // (low value, high value) in dB.
    value_range<float> GetRange() const;
    // Refuses a span under 1 dB; an inverted range stores the empty one. An
    // equal range changes nothing unless forced; rangeChanged only with emit.
    void SetRange(const value_range<float>& range, bool force, bool emit);
    // Each default is ignored outside its parameter's range.
    void SetDefaultRange(float low, float high);
    const std::shared_ptr<Controller::FloatParamMemory>& GetLowParam() const { return range_.Low(); }
    const std::shared_ptr<Controller::FloatParamMemory>& GetHighParam() const { return range_.High(); }

    int GetColourMap() const { return colourMap_; }
    // Ignored outside the maps and for the current one.
    void SetColourMap(int map);
    const ColourTable& GetColourTable() const { return table_; }

    int GetLevels() const { return levels_; }
    // Ignored unless positive.
    void SetLevels(int levels);

    // Opaque ARGB of a decibel value; NaN takes the table's last entry like
    // +Inf, -Inf its first.
    uint32_t ColourForDb(double dB) const;

    // 10^(dB / 20); 0 below -400 dB.
    static double DbToLinear(double dB);
    // 20 log10; -400 at or below 2^-47.
    static double LinearToDb(double magnitude);

private:
    // The level of the low end; the high end is at -0.4999.
    double LowLevel() const;

    int levels_ = 1;
    int colourMap_ = 1;
    ColourTable table_;
    RangeParams range_;
};

} // namespace UI
