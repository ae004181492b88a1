#pragma once

#include "dsp/selection/FloatPoint.h"

#include <vector>

namespace Math {

// The path a selection tool is drawing: one loop of points (time, frequency)
// and the bounds of every point added so far, which never shrink. It lives for
// one gesture on the UI thread.
class DrawnPath {
public:
    using Loop = std::vector<FloatPoint>;

    DrawnPath() : loops_(1) {}
    explicit DrawnPath(const Loop& points);

    void AddPoint(const FloatPoint& p);
    // Drops every trailing point equal to p first, so no point repeats its predecessor.
    void AddPointDistinct(const FloatPoint& p);

    // The loops in the form the set operation takes; one is used.
    const std::vector<Loop>& GetLoops() const { return loops_; }
    const Loop& GetPoints() const { return loops_.front(); }
    double GetXMin() const { return xMin_; }
    double GetXMax() const { return xMax_; }
    double GetYMin() const { return yMin_; }
    double GetYMax() const { return yMax_; }

private:
    std::vector<Loop> loops_;
    double yMax_ = 0.0;
    double yMin_ = 0.0;
    double xMax_ = 0.0;
    double xMin_ = 0.0;
    bool started_ = false;
};

} // namespace Math
