#pragma once

#include "ui/core/Geometry.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace DSP {
class Region;
}

namespace UI {

class EditorSelectionMouseHandlerDelegate;

// One polygon of the selection (or the zoom rubber band) in one lane, in the handler's
// pixels: a rectangle drawn edge by edge, or rings through pixel centres. A hidden edge is
// neither drawn nor grabbed.
struct SelectionOutline {
    using Ring = std::pair<std::vector<float>, std::vector<float>>;

    bool rectangle = false;
    Rect bounds {0, -1, 0, -1};
    std::vector<float> xs;
    std::vector<float> ys;
    int lane = 0;
    std::vector<Ring> holes;
    bool hiddenTop = false;
    bool hiddenBottom = false;
    bool hiddenLeft = false;
    bool hiddenRight = false;

    bool IsEmpty() const { return bounds.left > bounds.right || bounds.top > bounds.bottom; }
};

// Lane i, polygon j of the selection at record i x polygon count + j; none without a
// selection, time bounds or a visible frequency range. width and height are the handler's.
std::vector<SelectionOutline> BuildSelectionOutlines(EditorSelectionMouseHandlerDelegate& pool,
                                                     const DSP::Region* selection, int width, int height);

// A rectangle [t0, t1] x [f0, f1] cut to the view; empty with every edge hidden when it
// misses the view.
SelectionOutline BuildRectangleOutline(EditorSelectionMouseHandlerDelegate& pool, double t0, double t1, double f0,
                                       double f1, int lane, int width);

} // namespace UI
