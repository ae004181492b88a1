#pragma once

#include "kvbase/util/text/String.h"

#include <cstdint>
#include <memory>

namespace DSP {

class Region;

// What the caller of an element's region rendering offers: the signal to read,
// the place to write the result, the region to render, and progress reporting.
// The thread that renders.
class RegionSource {
public:
    virtual ~RegionSource() = default;

    // Length of the source signal in frames.
    virtual int64_t GetLength() = 0;
    // The time range to render, [start, end) in frames; empty when end <= start.
    virtual void GetTimeRange(int64_t& start, int64_t& end) = 0;
    // The region to render; null when there is none.
    virtual std::shared_ptr<const Region> GetRegion() = 0;
    // The block granularity the element renders with.
    virtual void SetGranularity(uint32_t frames, bool enabled) = 0;
    // Reads frames of the source at position into one buffer per channel.
    virtual bool ReadFrames(int64_t position, uint32_t frames, float* const* channels) = 0;
    // Writes processed frames back at position; false refuses.
    virtual bool WriteFrames(int64_t position, uint32_t frames, const float* const* channels) = 0;
    virtual bool IsCancelled() = 0;
    virtual void ReportProgress(float fraction) = 0;
    virtual void SetStatusText(const String& text) = 0;
};

} // namespace DSP
