#pragma once

#include "vesk/display/ValueAxis.h"

namespace UI {

// The vertical axis of the waveform display: one lane per channel stacked in
// the height, one empty row between lanes, and sample amplitudes mapped onto
// the rows of a lane, the high value on its top row. When the visible range
// holds 0, value 0 gets a whole row of its own.
// UI thread, or a calculator's private copy.
class AmpScale : public ValueAxis {
public:
    // Channel lanes; set directly by the owner.
    int laneCount = 0;

    explicit AmpScale(const String& name);
    ~AmpScale() override;

    int GetHeight() const { return height_; }
    // The first visible range an owner shows.
    value_range<float> GetDefaultRange() const { return defaultRange_; }

    // Ignored unless positive.
    void SetHeight(int rows);

    // (top, bottom) rows of a lane; (1, 0) for a lane that does not exist.
    value_range<int> ChannelLane(int lane) const;
    // With clip a value outside the visible range gives row 0, not valid.
    ScaleValue<double> ValueToPixel(int lane, float value, bool clip) const;
    // A value that is not finite gives row 0, not valid; with clip so does an
    // empty visible range or a value outside it.
    ScaleValue<int> ValueToPixelRounded(int lane, float value, bool clip) const;
    // With clamp rows beyond the lane give the ends of the visible range.
    double PixelToValue(int lane, double row, bool clamp) const;

private:
    int height_ = 1;
    value_range<float> defaultRange_ {-1.0f, 1.0f};
};

} // namespace UI
