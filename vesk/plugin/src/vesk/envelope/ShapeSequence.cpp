/*
 * Turns timed levels, and the shapes between them, into an envelope curve. Segment k joins points
 * k and k + 1; adding a shape or editing a point runs Update, which restores time order and
 * refreshes the levels held in the segments. Evaluate answers one time and EvaluateRun a row of
 * whole-number times, cut into stretches that share a segment; both look it up with SegmentOf and
 * give 0 outside the points. A segment draws either its own shape or a VariableExp whose curvature
 * is read through a pointer.
 */
#include "vesk/envelope/ShapeSequence.h"

#include "vesk/envelope/EnvelopeFunctions.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace DSP::Envelope {

ShapeSequence::ShapeSequence(uint32_t segmentCount) : capacity_(segmentCount + 1)
{
    __builtin_cpu_init();
    wide_ = __builtin_cpu_supports("avx2");
    // Reserved in full here, so AddPoint, which refuses points beyond capacity_, never allocates
    // on the audio thread.
    points_.reserve(capacity_);
    segments_.reserve(segmentCount);
}

ShapeSequence::~ShapeSequence() = default;

uint32_t ShapeSequence::AddShape(Shape shape)
{
    // The numbers are placeholders until Update finds a point at both ends of the segment.
    segments_.push_back({0.0f, 1.0f, std::move(shape)});
    Update();
    return uint32_t(segments_.size() - 1);
}

// Points at equal times keep their order, so the two ends of a zero-length stage are never
// swapped.
void ShapeSequence::Update() KV_REALTIME
{
    // Insertion sort: stable and allocation-free.
    for (size_t i = 1; i < points_.size(); ++i)
        for (size_t j = i; j > 0 && points_[j].time < points_[j - 1].time; --j)
            std::swap(points_[j], points_[j - 1]);
    // Only segments with both end points are refreshed. Levels 0, 1 and 0.25 give segment 1 the
    // start 1 and the change -0.75.
    const size_t n = std::min(points_.empty() ? 0 : points_.size() - 1, segments_.size());
    for (size_t k = 0; k < n; ++k) {
        segments_[k].start = points_[k].level;
        segments_[k].change = points_[k + 1].level - points_[k].level;
    }
}

bool ShapeSequence::AddPoint(float time, float level) KV_REALTIME
{
    if (points_.size() >= capacity_)
        return false;
    points_.push_back({time, level});
    Update();
    return true;
}

bool ShapeSequence::AddPointAfter(float delta, float level) KV_REALTIME
{
    return AddPoint((points_.empty() ? 0.0f : points_.back().time) + delta, level);
}

// The index counts in time order, so a point whose new time passes a neighbour has another index
// afterwards.
bool ShapeSequence::SetPoint(uint32_t index, float time, float level) KV_REALTIME
{
    if (index >= points_.size())
        return false;
    points_[index] = {time, level};
    Update();
    return true;
}

bool ShapeSequence::SetLevel(uint32_t index, float level) KV_REALTIME
{
    if (index >= points_.size())
        return false;
    points_[index].level = level;
    Update();
    return true;
}

bool ShapeSequence::MoveFrom(uint32_t index, float time) KV_REALTIME
{
    if (index >= points_.size())
        return false;
    // Every point from index on shifts by the same amount, which keeps the later segments'
    // lengths: times 0, 1, 1, 2, 2 with point 1 moved to 100 become 0, 100, 100, 101, 101.
    const float delta = time - points_[index].time;
    for (size_t i = index; i < points_.size(); ++i)
        points_[i].time += delta;
    Update();
    return true;
}

bool ShapeSequence::SetShape(uint32_t segment, Shape shape)
{
    if (segment >= segments_.size())
        return false;
    segments_[segment].shape = std::move(shape);
    // A null curvature is what makes the evaluators call shape.
    segments_[segment].curvature = nullptr;
    return true;
}

bool ShapeSequence::SetCurve(uint32_t segment, const std::atomic<float>* curvature)
{
    if (segment >= segments_.size() || !curvature)
        return false;
    segments_[segment].shape = nullptr;
    // The pointer is kept, not the value, so the atomic must outlive its use here; later changes
    // to it show in later evaluations.
    segments_[segment].curvature = curvature;
    return true;
}

uint32_t ShapeSequence::GetDuration() const
{
    // Rounded up to whole samples: an end at 2.3 gives 3, and one before 0 gives 0.
    return points_.empty() ? 0 : uint32_t(std::ceil(std::max(0.0f, points_.back().time)));
}

size_t ShapeSequence::SegmentOf(float t) const KV_REALTIME
{
    // segments_.size() stands for no segment; callers must test for it before indexing.
    if (points_.size() < 2 || t > points_.back().time || t < points_.front().time)
        return segments_.size();
    // Finds the first point at or after t, so a time on a point belongs to the segment ending
    // there. With times 0, 1, 1, 2, t = 1 gives segment 0 and t = 1.5 gives segment 2, passing
    // over the zero-length one.
    const auto p = std::lower_bound(points_.begin(), points_.end(), t,
                                    [](const Point& a, float v) { return a.time < v; });
    const size_t k = p == points_.begin() ? 0 : size_t(p - points_.begin()) - 1;
    return std::min(k, segments_.size());
}

float ShapeSequence::Evaluate(float t) const KV_REALTIME
{
    const size_t k = SegmentOf(t);
    if (k >= segments_.size())
        return 0.0f;
    const float a = points_[k].time, b = points_[k + 1].time;
    // Both ends coincide only when the sequence opens with a zero-length segment and t is its
    // time; the test avoids 0 / 0.
    const float x = b == a ? a : (t - a) / (b - a);
    const Segment& s = segments_[k];
    // A falling segment runs its shape backwards, from 1 down to 0, so it mirrors the rising curve
    // in time.
    const float u = s.change < 0.0f ? 1.0f - x : x;
    if (s.curvature)
        return Finish(s, EnvelopeFunctions::VariableExp<float>(s.curvature->load(std::memory_order_relaxed))(u));
    return Finish(s, s.shape(u));
}

namespace {

// One segment's run of frames: where they start, the segment's span and its curve.
struct Frames {
    // Signed, because SSE2 and AVX2 convert only signed integers to float directly. The last
    // frame, first + n - 1, must fit in int32_t, and width must not be 0.
    int32_t first;
    float from, width;
    float curvature, reciprocal;
    float start, change;
};

// Evaluate's steps for each frame (position, flip, shape, then the level) in two passes
// that vectorise, with the same operations in the same order as one pass a step. (A clamp
// followed by the level in one loop defeats the vectoriser.)
template <bool Falling, bool Curved>
[[gnu::always_inline]] inline void CurveSteps(const Frames& r, uint32_t n, float* __restrict y) KV_REALTIME
{
    const int32_t first = r.first;
    const float from = r.from, width = r.width, curvature = r.curvature, reciprocal = r.reciprocal;
    for (int32_t i = 0; i < int32_t(n); ++i) {
        float x = (float(first + i) - from) / width;
        if constexpr (Falling)
            x = 1.0f - x;
        if constexpr (Curved) {
            const float v = (1.0f - EnvelopeFunctions::FastExp(curvature * x)) * reciprocal;
            x = v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v;
        }
        y[i] = x;
    }
    // For a linear fall with start 1 and change -0.75, a quarter of the way along y is 0.75 and
    // the level is 1 - (-0.25)(-0.75) = 0.8125.
    const float start = r.start, change = r.change;
    for (uint32_t i = 0; i < n; ++i) {
        if constexpr (Falling)
            y[i] = start - (y[i] - 1.0f) * change;
        else
            y[i] = y[i] * change + start;
    }
}

template <bool Falling, bool Curved> void RunCurve(const Frames& r, uint32_t n, float* __restrict y) KV_REALTIME
{
    CurveSteps<Falling, Curved>(r, n, y);
}

// Eight frames a step where the processor has them. The target brings no fused
// multiply-add, so every frame's result keeps its bits.
template <bool Falling, bool Curved>
[[gnu::target("avx2")]] void RunCurveWide(const Frames& r, uint32_t n, float* __restrict y) KV_REALTIME
{
    // The steps are inlined here so that their loops are compiled for AVX2.
    CurveSteps<Falling, Curved>(r, n, y);
}

// wide must come from the processor check, since AVX2 instructions fault on a processor without
// them.
template <bool Falling, bool Curved> void RunCurveOn(bool wide, const Frames& r, uint32_t n, float* y) KV_REALTIME
{
    wide ? RunCurveWide<Falling, Curved>(r, n, y) : RunCurve<Falling, Curved>(r, n, y);
}

} // namespace

void ShapeSequence::EvaluateRun(uint32_t first, uint32_t count, float* out) const KV_REALTIME
{
    for (uint32_t j = 0; j < count;) {
        const size_t k = SegmentOf(float(first + j));
        if (k >= segments_.size()) {
            out[j++] = 0.0f;
            continue;
        }
        // Later times stay in segment k up to its end point: times only grow, so the run
        // ends at the first past it, found from an estimate.
        const float a = points_[k].time, b = points_[k + 1].time;
        const uint32_t from = first + j;
        const uint32_t room = count - j;
        uint32_t n = 1;
        if (room > 1) {
            // With b 100.5 and from 98 the estimate is 100 - 98 + 1 = 3, for frames 98, 99 and
            // 100.
            const double estimate = std::floor(double(b)) - double(from) + 1.0;
            n = !(estimate >= 1.0) ? 1 : estimate >= double(room) ? room : uint32_t(estimate);
            // Large positions round when converted to float, so the estimate is corrected with the
            // float comparison SegmentOf uses. n stays at least 1, so the outer loop always
            // advances.
            while (n > 1 && !(float(from + n - 1) <= b))
                --n;
            while (n < room && float(from + n) <= b)
                ++n;
        }
        const Segment& s = segments_[k];
        float* __restrict y = out + j;
        const bool falling = s.change < 0.0f;
        if (s.curvature && b != a && from <= uint32_t(INT32_MAX) - n) {
            // A drawn curve's segment, the common case, in one pass over the frames.
            const EnvelopeFunctions::VariableExp<float> shape(s.curvature->load(std::memory_order_relaxed));
            const bool straight = shape.curvature == 0.0f || shape.coefficient == 0.0f;
            const Frames frames {int32_t(from), a, b - a, shape.curvature, shape.reciprocal, s.start, s.change};
            if (falling)
                straight ? RunCurveOn<true, false>(wide_, frames, n, y) : RunCurveOn<true, true>(wide_, frames, n, y);
            else
                straight ? RunCurveOn<false, false>(wide_, frames, n, y) : RunCurveOn<false, true>(wide_, frames, n, y);
            j += n;
            continue;
        }
        // The position on the segment, the shape, then the level: each a loop the
        // compiler vectorises, with Evaluate's operations in Evaluate's order.
        if (b == a) {
            // The same value Evaluate uses for a zero-length segment.
            for (uint32_t i = 0; i < n; ++i)
                y[i] = a;
        } else if (from <= uint32_t(INT32_MAX) - n) {
            // The same times through a signed conversion, which vectorises.
            const float width = b - a;
            const int32_t start = int32_t(from);
            for (int32_t i = 0; i < int32_t(n); ++i)
                y[i] = (float(start + i) - a) / width;
        } else {
            // Positions too large for int32_t keep the unsigned conversion.
            const float width = b - a;
            for (uint32_t i = 0; i < n; ++i)
                y[i] = (float(from + i) - a) / width;
        }
        if (falling)
            for (uint32_t i = 0; i < n; ++i)
                y[i] = 1.0f - y[i];
        if (s.curvature) {
            const EnvelopeFunctions::VariableExp<float> shape(s.curvature->load(std::memory_order_relaxed));
            // A straight curve leaves y as the position, as VariableExp does.
            if (!(shape.curvature == 0.0f || shape.coefficient == 0.0f)) {
                // The shape's own steps, its straight-line test taken once above.
                const float curvature = shape.curvature, reciprocal = shape.reciprocal;
                for (uint32_t i = 0; i < n; ++i) {
                    const float v = (1.0f - EnvelopeFunctions::FastExp(curvature * y[i])) * reciprocal;
                    y[i] = v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v;
                }
            }
        } else {
            for (uint32_t i = 0; i < n; ++i)
                y[i] = s.shape(y[i]);
        }
        // A flat segment has change 0 and takes the rising branch, which gives start throughout.
        const float start = s.start, change = s.change;
        if (falling)
            for (uint32_t i = 0; i < n; ++i)
                y[i] = start - (y[i] - 1.0f) * change;
        else
            for (uint32_t i = 0; i < n; ++i)
                y[i] = y[i] * change + start;
        j += n;
    }
}

} // namespace DSP::Envelope
