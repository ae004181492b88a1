#pragma once

#include <cstdint>

namespace DSP {

// The position mapping of a stretcher: the input position read for output position
// P is W = (P - output anchor) / ratio + input anchor. A ratio change keeps the
// mapping continuous, either at the current output position or through a given
// input position. Real-time safe.
class StretchTimeline {
public:
    void Reset(int64_t outputPosition);

    double InputFor(double outputPosition) const { return (outputPosition - outputAnchor_) / ratio_ + inputAnchor_; }
    double OutputFor(double inputPosition) const { return (inputPosition - inputAnchor_) * ratio_ + outputAnchor_; }

    // An unchanged ratio is ignored. With a position q, the new mapping passes through
    // q and its old image; without, through the current output position.
    void SetRatio(double ratio, double position, bool hasPosition);
    // Starts the output again at outputPosition, with output 0 reading input
    // inputAnchor and the input advancing by 1 / ratio per output frame.
    void Restart(int64_t outputPosition, double ratio, double inputAnchor);

    // The output advances by frames; the current input position follows.
    void Advance(int64_t frames);
    // The input span the mapping gives from the output anchor to lead frames past the
    // current output position: (P + lead - output anchor) / ratio. A stretcher asks for
    // it several times between two moves of the mapping; it is worked out at each move.
    void SetLead(int64_t lead);
    double GetLeadSpan() const { return leadSpan_; }

    double GetRatio() const { return ratio_; }
    int64_t GetOutputPosition() const { return outputPosition_; }
    double GetInputPosition() const { return inputPosition_; }
    int64_t GetOutputAnchor() const { return outputAnchor_; }
    double GetInputAnchor() const { return inputAnchor_; }

private:
    // After every change of the position or the mapping.
    void Follow();

    double ratio_ = 1.0;
    int64_t outputPosition_ = 0;
    int64_t outputAnchor_ = 0;
    double inputAnchor_ = 0.0;
    double inputPosition_ = 0.0;
    int64_t lead_ = 0;
    double leadSpan_ = 0.0;
};

} // namespace DSP
