#pragma once

#include "ui/core/Geometry.h"

namespace UI {

// Where windows draw. This holds the clip rectangle (frame coordinates) and the origin, the
// translation added to drawing coordinates. UI thread only.
class DrawContext {
public:
    virtual ~DrawContext() = default;

    Rect GetClipRect() const { return clip_; }
    void SetClipRect(const Rect& clip) { clip_ = clip; }
    Point GetOrigin() const { return origin_; }
    void SetOrigin(const Point& origin) { origin_ = origin; }

private:
    Rect clip_ {0, 1 << 20, 0, 1 << 20};
    Point origin_;
};

} // namespace UI
