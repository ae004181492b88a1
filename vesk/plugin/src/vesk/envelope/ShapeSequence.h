#pragma once

#include "kvbase/util/threads/RealTime.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace DSP::Envelope {

// A breakpoint curve: points (time in samples, level) kept in time order, joined by segments
// each drawn with its own shape (a function of 0 .. 1 onto 0 .. 1). Storage is reserved at
// construction; afterwards nothing allocates as long as shapes fit a function object's own
// storage (plain functions and capture-free lambdas do). One thread at a time; the audio
// thread in the synthesizer.
class ShapeSequence {
public:
    using Shape = std::function<float(float)>;
    struct Point {
        float time = 0.0f;
        float level = 0.0f;
    };

    explicit ShapeSequence(uint32_t segmentCount);
    virtual ~ShapeSequence();
    ShapeSequence(const ShapeSequence&) = delete;
    ShapeSequence& operator=(const ShapeSequence&) = delete;

    uint32_t AddShape(Shape shape);
    bool AddPoint(float time, float level) KV_REALTIME;
    bool AddPointAfter(float delta, float level) KV_REALTIME;
    bool SetPoint(uint32_t index, float time, float level) KV_REALTIME;
    bool SetLevel(uint32_t index, float level) KV_REALTIME;
    // Moves point index to time and every later point by the same amount.
    bool MoveFrom(uint32_t index, float time) KV_REALTIME;
    bool SetShape(uint32_t segment, Shape shape);
    // The segment drawn as EnvelopeFunctions::VariableExp of the curvature stored there,
    // read when the segment is evaluated (once per EvaluateRun).
    bool SetCurve(uint32_t segment, const std::atomic<float>* curvature);

    Point GetPoint(uint32_t index) const { return points_[index]; }
    uint32_t GetPointCount() const { return uint32_t(points_.size()); }
    // Time of point i <= t <= time of point j.
    bool IsBetween(float t, uint32_t i, uint32_t j) const
    {
        return i < points_.size() && j < points_.size() && points_[i].time <= t && t <= points_[j].time;
    }
    // The last point's time rounded up.
    uint32_t GetDuration() const;
    float Evaluate(float t) const KV_REALTIME;
    // out[j] = Evaluate(float(first + j)) for j < count, a segment's frames at a time.
    void EvaluateRun(uint32_t first, uint32_t count, float* out) const KV_REALTIME;

private:
    struct Segment {
        float start = 0.0f;
        float change = 1.0f;
        Shape shape;
        const std::atomic<float>* curvature = nullptr;
    };

    // The segment a time inside the curve falls in; segments_.size() when none.
    size_t SegmentOf(float t) const KV_REALTIME;
    static float Finish(const Segment& s, float y)
    {
        return s.change < 0.0f ? s.start - (y - 1.0f) * s.change : y * s.change + s.start;
    }
    void Update() KV_REALTIME;

    uint32_t capacity_;
    // Whether runs of a curve take the processor's eight-wide steps.
    bool wide_ = false;
    std::vector<Point> points_;
    std::vector<Segment> segments_;
};

} // namespace DSP::Envelope
