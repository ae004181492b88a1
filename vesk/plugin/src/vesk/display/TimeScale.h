#pragma once

#include "vesk/display/ScaleBasics.h"

#include "kvbase/util/Object.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>

namespace UI {

// The horizontal axis of an audio display: maps the 64-bit sample positions
// of a source onto pixel columns and back. Zooming and scrolling change the
// visible range; the pixel width only changes how many samples a column holds.
// Pixel column c covers the centres of the samples it shows; the outermost half
// samples land just inside the outermost half pixels.
// UI thread of the owning window, or a calculator's private copy.
class TimeScale : public Object {
public:
    // The visible range became empty.
    boost::signals2::signal<void()> rangeEmptied;
    // A new visible range was stored.
    boost::signals2::signal<void()> rangeChanged;

    // A width limit of 0 or less is no limit.
    TimeScale(const String& name, int64_t maxWidth, int64_t minWidth);
    ~TimeScale() override;

    uint64_t GetLength() const { return length_; }
    value_range<unsigned long long> GetVisibleRange() const { return visible_; }
    int GetPixelWidth() const { return pixelWidth_; }

    // Empties a visible range that reaches the new length (rangeEmptied only).
    void SetLength(uint64_t length);
    // Applies the width limits and the length; an equal range changes nothing
    // unless forced.
    void SetVisibleRange(const value_range<unsigned long long>& range, bool force = false);
    // Ignored below 1.
    void SetPixelWidth(int width);

    // A range of `width` samples centred on `centre`, moved inside the length.
    value_range<unsigned long long> ComputeZoomAround(int64_t width, double centre) const;
    // A range of `width` samples that keeps the sample under `anchor` at the
    // same relative place in the view.
    value_range<unsigned long long> ComputeZoomAnchored(int64_t width, double anchor) const;
    void ZoomAround(int64_t width, double centre, bool force = false);
    void ZoomAnchored(int64_t width, double anchor, bool force = false);

    // extendEnd takes the end one sample further (the edge after the last
    // sample); clamp keeps the answer inside the visible samples.
    double PixelToPositionF(double pixel, bool extendEnd, bool clamp) const;
    // 0 for an empty visible range.
    uint64_t PixelToPosition(double pixel, bool extendEnd, bool clamp) const;
    // With clip a pixel outside 0 .. width - 1 is not valid.
    ScaleValue<double> PositionToPixelF(double position, bool clip) const;
    ScaleValue<int64_t> PositionToPixel(double position, bool clip) const;
    ScaleValue<int64_t> SamplePositionToPixel(uint64_t position, bool clip) const;

private:
    int pixelWidth_ = 1;
    uint64_t length_ = 0;
    value_range<unsigned long long> visible_ {1, 0};
    int64_t maxWidth_;
    int64_t minWidth_;
};

} // namespace UI
