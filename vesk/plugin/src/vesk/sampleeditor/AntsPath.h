#pragma once

#include "vesk/sampleeditor/SelectionOutline.h"

#include "ui/core/AGGRenderer.h"
#include "ui/core/Geometry.h"

#include <vector>

namespace UI {

// The rings of one polygon outline cut into short pieces, built once per outline (the outlines
// are rebuilt when the selection or the view changes). A draw of the marching ants through a
// small clip (a playhead's column, a marker, a strip of the frame) then dashes only the
// stretches of the rings near it, each started where the whole ring's dash pattern stands
// there, so the pixels are those of the whole ring dashed at once.
class AntsPath {
public:
    // How far the stroke (width 1, its joins and anti-aliasing) reaches from the ring's points.
    static constexpr int kReach = 4;
    // The longest piece, in pixels of path.
    static constexpr double kPieceLength = 48.0;

    AntsPath() = default;
    explicit AntsPath(const SelectionOutline& outline);

    // The stretches of the outline's rings near the visible rectangle, for ants at the phase.
    // The outline must be the one this path was built from.
    void RunsNear(const SelectionOutline& outline, const Rect& visible, float phase, float period,
                  std::vector<AGGRenderer::DashedRun>& runs) const;

private:
    struct Piece {
        size_t ring;
        int first;
        int last;
        Rect reach;
    };
    // Ring 0 is the outer ring, ring k the hole k - 1.
    std::vector<std::vector<double>> along_;
    std::vector<Piece> pieces_;
};

} // namespace UI
