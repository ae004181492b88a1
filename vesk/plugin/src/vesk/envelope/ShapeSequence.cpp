#include "vesk/envelope/ShapeSequence.h"

#include <algorithm>
#include <cmath>

namespace DSP::Envelope {

ShapeSequence::ShapeSequence(uint32_t segmentCount) : capacity_(segmentCount + 1)
{
    points_.reserve(capacity_);
    segments_.reserve(segmentCount);
}

ShapeSequence::~ShapeSequence() = default;

uint32_t ShapeSequence::AddShape(Shape shape)
{
    segments_.push_back({0.0f, 1.0f, std::move(shape)});
    Update();
    return uint32_t(segments_.size() - 1);
}

void ShapeSequence::Update() KV_REALTIME
{
    // Insertion sort: stable and allocation-free.
    for (size_t i = 1; i < points_.size(); ++i)
        for (size_t j = i; j > 0 && points_[j].time < points_[j - 1].time; --j)
            std::swap(points_[j], points_[j - 1]);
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
    return true;
}

uint32_t ShapeSequence::GetDuration() const
{
    return points_.empty() ? 0 : uint32_t(std::ceil(std::max(0.0f, points_.back().time)));
}

float ShapeSequence::Evaluate(float t) const KV_REALTIME
{
    if (points_.size() < 2 || t > points_.back().time || t < points_.front().time)
        return 0.0f;
    const auto p = std::lower_bound(points_.begin(), points_.end(), t, [](const Point& a, float v) { return a.time < v; });
    const size_t k = p == points_.begin() ? 0 : size_t(p - points_.begin()) - 1;
    if (k >= segments_.size())
        return 0.0f;
    const float a = points_[k].time, b = points_[k + 1].time;
    const float x = b == a ? a : (t - a) / (b - a);
    const Segment& s = segments_[k];
    if (s.change < 0.0f)
        return s.start - (s.shape(1.0f - x) - 1.0f) * s.change;
    return s.shape(x) * s.change + s.start;
}

} // namespace DSP::Envelope
