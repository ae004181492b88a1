/*
 * Cuts each ring of an outline into pieces at construction, recording the path length up to each
 * point and a padded bounding box for each piece. RunsNear then compares those boxes with the
 * visible rectangle, joins neighbouring hits into runs and works out from the recorded lengths
 * where in the dash pattern each run begins. The points themselves are not stored, so the same
 * outline has to be passed in again.
 */
#include "vesk/sampleeditor/AntsPath.h"

#include <algorithm>
#include <cmath>

namespace UI {

namespace {

const std::vector<float>& RingXs(const SelectionOutline& outline, size_t ring)
{
    return ring == 0 ? outline.xs : outline.holes[ring - 1].first;
}

const std::vector<float>& RingYs(const SelectionOutline& outline, size_t ring)
{
    return ring == 0 ? outline.ys : outline.holes[ring - 1].second;
}

} // namespace

AntsPath::AntsPath(const SelectionOutline& outline)
{
    // Without an outer ring the renderer draws nothing of the outline, holes included.
    if (outline.rectangle || outline.IsEmpty() || outline.xs.size() != outline.ys.size() || outline.xs.empty())
        return;
    for (size_t ring = 0; ring <= outline.holes.size(); ++ring) {
        const std::vector<float>& xs = RingXs(outline, ring);
        const std::vector<float>& ys = RingYs(outline, ring);
        // Added before the check below, so a skipped ring still has its entry and along_ stays
        // indexed by ring number.
        std::vector<double>& along = along_.emplace_back();
        // The renderer skips a ring whose coordinate lists differ in length.
        if (xs.size() != ys.size() || xs.empty())
            continue;
        along.assign(xs.size(), 0.0);
        // Points (0,0), (30,0) and (30,40) give 0, 30 and 70.
        for (size_t i = 1; i < xs.size(); ++i)
            along[i] = along[i - 1] + std::hypot(double(xs[i]) - xs[i - 1], double(ys[i]) - ys[i - 1]);
        int first = 0;
        const int count = int(xs.size());
        while (first < count) {
            int last = first;
            // The first segment is taken whatever its length, so the loop advances even past one
            // longer than the limit. With lengths 0, 30 and 60 the first piece ends at point 1.
            while (last + 1 < count &&
                   (last == first || along[size_t(last + 1)] - along[size_t(first)] <= kPieceLength))
                ++last;
            float left = xs[size_t(first)], right = left, top = ys[size_t(first)], bottom = top;
            for (int i = first + 1; i <= last; ++i) {
                left = std::min(left, xs[size_t(i)]);
                right = std::max(right, xs[size_t(i)]);
                top = std::min(top, ys[size_t(i)]);
                bottom = std::max(bottom, ys[size_t(i)]);
            }
            const Rect reach {int(std::floor(left)) - kReach, int(std::floor(right)) + kReach,
                              int(std::floor(top)) - kReach, int(std::floor(bottom)) + kReach};
            pieces_.push_back({ring, first, last, reach});
            if (last == count - 1)
                break;
            // Neighbouring pieces share a point, so no segment falls between them.
            first = last;
        }
    }
}

void AntsPath::RunsNear(const SelectionOutline& outline, const Rect& visible, float phase, float period,
                        std::vector<AGGRenderer::DashedRun>& runs) const
{
    size_t i = 0;
    while (i < pieces_.size()) {
        if (pieces_[i].reach.Intersect(visible).IsEmpty()) {
            ++i;
            continue;
        }
        // Consecutive pieces of the ring near the clip make one run: its ends lie at least the
        // stroke's reach away from the clip, so what the run's butt ends leave out lies outside.
        const size_t ring = pieces_[i].ring;
        const int first = pieces_[i].first;
        int last = pieces_[i].last;
        while (i + 1 < pieces_.size() && pieces_[i + 1].ring == ring &&
               !pieces_[i + 1].reach.Intersect(visible).IsEmpty())
            last = pieces_[++i].last;
        ++i;
        // Phase 3 at length 70 with period 8 starts at 73 mod 8, which is 1.
        const double start = std::fmod(double(phase) + along_[ring][size_t(first)], double(period));
        // The run points into the outline's own coordinate lists, which must stay unchanged while
        // it is in use.
        runs.push_back(
            {RingXs(outline, ring).data() + first, RingYs(outline, ring).data() + first, last - first + 1, start});
    }
}

} // namespace UI
