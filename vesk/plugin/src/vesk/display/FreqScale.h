#pragma once

#include "vesk/display/RangeParams.h"
#include "vesk/display/ScaleBasics.h"

#include "kvbase/util/Object.h"

#include <boost/signals2/signal.hpp>

#include <memory>

namespace UI {

// The frequency axis of the spectrogram, the frequency ruler, the editor's
// time-frequency tools and the spectrum view: Hz onto the pixels of a lane
// (one lane per channel, one empty pixel between) through one of six scale
// types. The visible range lives in two float parameters, so that it can be
// observed, clamped and restored like any other parameter; a change of either
// from outside emits rangeChanged. Inverted scales count a lane's positions up
// from its bottom pixel (low frequencies at the bottom).
// UI thread, or a calculator's private copy.
class FreqScale : public Object {
public:
    enum Type { kLinear, kMel, kBark, kLog, kExtendedLog, kFlatLog };
    static constexpr int kTypeCount = 6;
    // The names the option lists show, in type order.
    static const char* const kTypeNames[kTypeCount];

    // The visible range changed, through SetRange or either parameter.
    boost::signals2::signal<void()> rangeChanged;
    // Emitted after rangeChanged when the type changes.
    boost::signals2::signal<void()> typeChanged;

    // Channel lanes; set directly by the owner.
    int laneCount = 0;

    FreqScale(const String& name, bool inverted);
    ~FreqScale() override;

    bool IsInverted() const { return inverted_; }
    int GetScaleType() const { return scaleType_; }
    int GetHeight() const { return height_; }
    // (low value, high value); a new scale's range is the empty (1, 0).
    value_range<float> GetRange() const;
    // (low parameter's minimum, high parameter's maximum).
    value_range<float> GetLimits() const;
    value_range<float> GetDefaultRange() const;
    const std::shared_ptr<Controller::FloatParamMemory>& GetLowParam() const { return range_.Low(); }
    const std::shared_ptr<Controller::FloatParamMemory>& GetHighParam() const { return range_.High(); }

    // Both parameters take the range and clamp their values into it.
    void SetLimits(float low, float high);
    void ResetRange();
    // Ignored above kTypeCount - 1 and for the current type.
    void SetScaleType(int type);
    // Ignored unless positive.
    void SetHeight(int pixels);
    // Refuses a span under 1 Hz; an inverted range stores the empty one.
    // An equal range changes nothing unless forced.
    void SetRange(const value_range<float>& range, bool force = false);
    // Zooms to `span` Hz keeping `anchor` at its relative place.
    void SetSpanAround(float span, float anchor, bool force = false);
    // Pans by a fractional number of lane 0's pixels, keeping the span in pixels.
    void ScrollPixels(double distance);

    // (top, bottom) of a lane; (1, 0) for a lane that does not exist.
    value_range<int> ChannelLane(int lane) const;
    // Position inside a lane: the range's ends sit 0.4999 outside the centres
    // of the lane's first and last pixels.
    double ValueToPosition(double frequency) const;
    double PositionToValue(double position, bool clamp) const;
    // With clip the row is kept inside the lane and valid; without, a row
    // beyond the lane is not valid. A frequency that is not finite gives 0, not
    // valid.
    ScaleValue<int> ValueToLaneRow(double frequency, bool clip) const;
    double ValueToPixel(int lane, double frequency) const;
    ScaleValue<int> ValueToPixelRounded(int lane, double frequency, bool clip) const;
    double PixelToValue(int lane, double pixel, bool clamp) const;

    // The scale's linear domain of a frequency, and back. "Flat Log" takes
    // frequencies under 1 Hz as 1 Hz, so that a range from 0 Hz keeps its rows.
    static double Transform(int type, double frequency);
    static double InverseTransform(int type, double value);

private:
    // Positions of a lane run from first to last; (1, 0) without lanes.
    value_range<int> Positions() const;
    // Rows of a lane and its pixel count; an absent lane counts as (1, 0).
    int LanePixels(int lane, int* top) const;
    // ValueToLaneRow, telling apart a frequency that has no row at all.
    ScaleValue<int> LaneRow(double frequency, bool clip, bool* hasRow) const;

    bool inverted_;
    int scaleType_ = kMel;
    int height_ = 1;
    RangeParams range_;
};

} // namespace UI
