/*
 * Grows one loop point by point and widens its bounds in the same step, with every insertion going
 * through AddPoint.
 */
#include "dsp/selection/DrawnPath.h"

#include <algorithm>

namespace Math {

DrawnPath::DrawnPath(const Loop& points) : loops_(1)
{
    for (const FloatPoint& p : points)
        AddPoint(p);
}

void DrawnPath::AddPoint(const FloatPoint& p)
{
    Loop& loop = loops_.front();
    if (!started_) {
        // Starting from the 0.0 defaults instead would pull the origin into the bounds.
        xMin_ = xMax_ = p.x;
        yMin_ = yMax_ = p.y;
        started_ = true;
    } else {
        xMin_ = std::min(xMin_, p.x);
        xMax_ = std::max(xMax_, p.x);
        yMin_ = std::min(yMin_, p.y);
        yMax_ = std::max(yMax_, p.y);
    }
    loop.push_back(p);
}

void DrawnPath::AddPointDistinct(const FloatPoint& p)
{
    Loop& loop = loops_.front();
    while (!loop.empty() && loop.back() == p)
        loop.pop_back();
    AddPoint(p);
}

} // namespace Math
