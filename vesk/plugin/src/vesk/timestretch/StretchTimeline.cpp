/*
 * Maps output to input positions along a line held as two anchors and a ratio; each change ends in
 * Follow, which refreshes the cached input position and lead span.
 */
#include "vesk/timestretch/StretchTimeline.h"

#include <algorithm>
#include <cmath>

namespace DSP {

void StretchTimeline::Reset(int64_t outputPosition)
{
    ratio_ = 1.0;
    outputPosition_ = outputPosition;
    outputAnchor_ = 0;
    inputAnchor_ = 0.0;
    Follow();
}

void StretchTimeline::SetRatio(double ratio, double position, bool hasPosition)
{
    if (ratio == ratio_)
        return;
    if (hasPosition) {
        // OutputFor reads the old input anchor, so the output anchor is set first; the other
        // branch has the reverse order for the same reason.
        outputAnchor_ = std::max<int64_t>(0, std::llround(OutputFor(position)));
        inputAnchor_ = std::max(0.0, position);
    } else {
        inputAnchor_ = std::max(0.0, InputFor(double(outputPosition_)));
        outputAnchor_ = std::max<int64_t>(0, outputPosition_);
    }
    // Last, as both anchors need the old ratio. Going from 1 to 2 at output 1000, output 1200 then
    // reads input 1100.
    ratio_ = ratio;
    Follow();
}

void StretchTimeline::Restart(int64_t outputPosition, double ratio, double inputAnchor)
{
    ratio_ = ratio;
    outputPosition_ = outputPosition;
    outputAnchor_ = 0;
    inputAnchor_ = inputAnchor;
    Follow();
}

void StretchTimeline::Advance(int64_t frames)
{
    outputPosition_ += frames;
    Follow();
}

void StretchTimeline::SetLead(int64_t lead)
{
    lead_ = lead;
    Follow();
}

void StretchTimeline::Follow()
{
    inputPosition_ = std::max(0.0, InputFor(double(outputPosition_)));
    leadSpan_ = double(outputPosition_ + lead_ - outputAnchor_) / ratio_;
}

} // namespace DSP
