// The envelope evaluates its curve a run of frames at a time; these tests hold it to the
// frame-at-a-time generator it replaced, kept here as the reference, bit for bit.
#include "vesk/envelope/EnvelopeFunctions.h"
#include "vesk/envelope/PerSampleEG.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using DSP::Envelope::PerSampleEG;
using DSP::EnvelopeFunctions::VariableExp;

// The breakpoint curve evaluated one time at a time, its shapes function objects.
class ReferenceSequence {
public:
    using Shape = std::function<float(float)>;
    struct Point {
        float time, level;
    };

    void AddShape(Shape shape) { shapes_.push_back(std::move(shape)), Update(); }
    void AddPoint(float time, float level) { points_.push_back({time, level}), Update(); }
    void SetLevel(uint32_t i, float level) { points_[i].level = level, Update(); }
    // Shifts this point and all later ones by one delta, so the gaps after it survive. With times
    // 0, 441, 441, 442, 442, moving point 3 to 4851 takes point 4 there too.
    void MoveFrom(uint32_t index, float time)
    {
        const float delta = time - points_[index].time;
        for (size_t i = index; i < points_.size(); ++i)
            points_[i].time += delta;
        Update();
    }
    Point GetPoint(uint32_t i) const { return points_[i]; }
    // Both ends count as inside, so two points at the same time still match a t equal to it; a
    // missing point gives false.
    bool IsBetween(float t, uint32_t i, uint32_t j) const
    {
        return i < points_.size() && j < points_.size() && points_[i].time <= t && t <= points_[j].time;
    }
    uint32_t GetDuration() const { return uint32_t(std::ceil(std::max(0.0f, points_.back().time))); }
    float Evaluate(float t) const
    {
        if (points_.size() < 2 || t > points_.back().time || t < points_.front().time)
            return 0.0f;
        // Finds the first point at or after t, so a t exactly on a point belongs to the segment
        // that ends there. With times 0, 441, 441, 4851, t = 441 gives point 1 and so segment 0.
        const auto p = std::lower_bound(points_.begin(), points_.end(), t,
                                        [](const Point& a, float v) { return a.time < v; });
        const size_t k = p == points_.begin() ? 0 : size_t(p - points_.begin()) - 1;
        if (k >= shapes_.size())
            return 0.0f;
        const float a = points_[k].time, b = points_[k + 1].time;
        // After the first point the segment found has a < t, so only equal times at the very start
        // of the curve need this guard against dividing by zero.
        const float x = b == a ? a : (t - a) / (b - a);
        // A falling segment runs its shape backwards. From 1 to 0.85 the change is -0.15: x = 0
        // uses shape(1) = 1 and gives 1, x = 1 uses shape(0) = 0 and gives 0.85.
        if (change_[k] < 0.0f)
            return start_[k] - (shapes_[k](1.0f - x) - 1.0f) * change_[k];
        return shapes_[k](x) * change_[k] + start_[k];
    }

private:
    void Update()
    {
        // Swaps only on a strictly smaller time, so points at equal times keep the order they were
        // added in. ReferenceEG needs this: its stages may have zero length and it addresses
        // points by index.
        for (size_t i = 1; i < points_.size(); ++i)
            for (size_t j = i; j > 0 && points_[j].time < points_[j - 1].time; --j)
                std::swap(points_[j], points_[j - 1]);
        start_.assign(shapes_.size(), 0.0f);
        change_.assign(shapes_.size(), 1.0f);
        for (size_t k = 0; k + 1 < points_.size() && k < shapes_.size(); ++k) {
            start_[k] = points_[k].level;
            change_[k] = points_[k + 1].level - points_[k].level;
        }
    }

    // Entry k of shapes_, start_ and change_ belongs to the segment from point k to point k + 1.
    std::vector<Point> points_;
    std::vector<Shape> shapes_;
    std::vector<float> start_, change_;
};

// The generator a frame at a time, as it stood before its runs.
class ReferenceEG {
public:
    ReferenceEG(const std::atomic<float>* attack, const std::atomic<float>* decay, const std::atomic<float>* release)
    {
        // The curvature is loaded afresh for each value, so a store shows from the next frame
        // evaluated, and the atomics must outlive this object.
        const auto curve = [](const std::atomic<float>* c) {
            return [c](float x) { return VariableExp<float>(c->load(std::memory_order_relaxed))(x); };
        };
        main_.AddShape(curve(attack));
        main_.AddShape([](float x) { return x; });
        main_.AddShape(curve(decay));
        main_.AddShape([](float x) { return x; });
        // Points 0 to 4 mark the start and the ends of attack, hold, decay and sustain. Points 3
        // and 4 stay at one time, because the setters shift them together.
        for (float t : {0.0f, 1.0f, 1.0f, 2.0f, 2.0f})
            main_.AddPoint(t, t == 0.0f ? 0.0f : 1.0f);
        release_.AddShape(curve(release));
        release_.AddPoint(0.0f, 1.0f);
        release_.AddPoint(1.0f, 0.0f);
    }
    // A stage's length is the gap between neighbouring points, so each setter places its end point
    // relative to the one before. Attack 441, hold 0 and decay 4410 give 0, 441, 441, 4851, 4851.
    void SetAttack(float s) { main_.MoveFrom(1, s + main_.GetPoint(0).time); }
    void SetHold(float s) { main_.MoveFrom(2, s + main_.GetPoint(1).time); }
    void SetDecay(float s) { main_.MoveFrom(3, s + main_.GetPoint(2).time); }
    void SetRelease(float s) { release_.MoveFrom(1, s); }
    void SetSustain(float level)
    {
        sustain_ = level;
        main_.SetLevel(3, level);
        main_.SetLevel(4, level);
    }

    void Process(const float* gate, uint32_t count, float* output)
    {
        for (uint32_t i = 0; i < count; ++i) {
            // Once in sustain, the level is written until the gate falls, with the note position
            // left where it is. The frame of the fall is handled below as an edge; at the end of
            // the block there is no such frame to read, hence the break.
            if (previousGate_ && inNote_ && main_.IsBetween(float(notePosition_), 3, 4)) {
                while (i < count && gate[i] != 0.0f)
                    output[i++] = sustain_;
                if (i == count)
                    break;
            }
            const bool high = gate[i] != 0.0f;
            if (!previousGate_ && high) {
                notePosition_ = 0;
                inNote_ = true;
                releasePosition_ = 0;
            } else if (!previousGate_ && !high) {
                // No note has started yet: silence, with no state moved. If attack, hold and decay
                // are all 0, the sustain level comes out even before a gate.
                if (inNote_ && notePosition_ == 0 && main_.GetPoint(3).time > 0.0f) {
                    output[i] = 0.0f;
                    continue;
                }
            } else if (previousGate_ && !high) {
                const bool sustaining = (notePosition_ == 0 && main_.GetPoint(3).time == 0.0f) ||
                                        main_.IsBetween(float(notePosition_), 3, 4);
                // The release starts at the level the note would have had in this frame. With a
                // straight attack of 10, a gate high for 3 frames leaves the position at 3, so the
                // release starts from 0.3.
                release_.SetLevel(0, sustaining ? sustain_ : main_.Evaluate(float(notePosition_)));
                releasePosition_ = 0;
                inNote_ = false;
                notePosition_ = 0;
            }
            previousGate_ = high;
            if (inNote_) {
                const float t = float(notePosition_);
                if (main_.IsBetween(t, 3, 4)) {
                    output[i] = sustain_;
                } else if (notePosition_ == 0) {
                    // With a zero attack and hold, Evaluate(0) would pick segment 0 and give its
                    // starting level, so the peak is read from point 1 instead.
                    output[i] = main_.IsBetween(0.0f, 1, 2) ? main_.GetPoint(1).level : main_.Evaluate(t);
                    ++notePosition_;
                } else {
                    output[i] = main_.Evaluate(t);
                    ++notePosition_;
                }
            } else {
                output[i] = release_.Evaluate(float(releasePosition_));
                // Stops one step past the rounded-up duration, where Evaluate gives 0, so a long
                // silence cannot wrap the counter back into the release. A release of 30.5 stops
                // at 32.
                if (releasePosition_ <= release_.GetDuration())
                    ++releasePosition_;
            }
        }
    }

private:
    float sustain_ = 1.0f;
    uint32_t notePosition_ = 0;
    // True from the start, with note position 0, which is how silence before any gate is told from
    // a release.
    bool inNote_ = true;
    uint32_t releasePosition_ = 0;
    bool previousGate_ = false;
    ReferenceSequence main_, release_;
};

struct Case {
    const char* name;
    // Stage lengths are in frames and may be fractional; sustain is a level.
    float attack, hold, decay, sustain, release;
    float attackCurve, decayCurve, releaseCurve;
    // Gate edges: the gate flips at each of these frames, starting low.
    std::vector<uint32_t> edges;
    uint32_t frames;
    uint32_t block;
};

const Case kCases[] = {
    {"default curves, one note", 441, 0, 4410, 0.85f, 882, -1.6f, 4.85f, 4.85f, {10, 6000}, 8000, 64},
    {"straight lines", 100, 20, 300, 0.5f, 200, 0.0f, 0.0f, 0.0f, {0, 700}, 1200, 64},
    {"steep and negative curves", 57, 3, 91, 0.25f, 133, 30.0f, -30.0f, -12.5f, {5, 400}, 700, 17},
    {"release before the decay ends", 200, 0, 2000, 0.6f, 300, 2.0f, -3.0f, 1.0f, {1, 500}, 1200, 64},
    {"release during the attack, then again", 300, 0, 200, 0.3f, 150, -1.6f, 4.85f, 4.85f, {3, 100, 180, 260}, 900, 32},
    {"zero attack and decay", 0, 0, 0, 0.7f, 50, 4.0f, 4.0f, 4.0f, {2, 90}, 200, 7},
    {"rising sustain above the peak's fall", 40, 10, 60, 1.0f, 0, 1.0f, 1.0f, 1.0f, {0, 150, 151}, 400, 64},
    {"frame-sized blocks", 30, 5, 40, 0.4f, 45, -5.0f, 6.0f, -7.0f, {4, 120}, 220, 1},
    {"a block of a whole note", 500, 100, 700, 0.2f, 900, 9.0f, -9.0f, 0.5f, {0, 1500}, 4096, 4096},
    // A sustain that starts between two note positions is never reached: the curve runs out.
    {"fractional stage lengths", 10.25f, 0.5f, 20.75f, 0.5f, 30.5f, 2.0f, 3.0f, -4.0f, {1, 80}, 160, 16},
};

// GoogleTest finds this by argument-dependent lookup and prints the scene's name in place of the
// struct's bytes.
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

class PerSampleEGRunTest : public testing::TestWithParam<Case> {};

TEST_P(PerSampleEGRunTest, RunsMatchTheFrameAtATimeGeneratorBitForBit)
{
    const Case& c = GetParam();
    std::atomic<float> attackCurve {c.attackCurve}, decayCurve {c.decayCurve}, releaseCurve {c.releaseCurve};
    // Driven by the gate signal, and by the gate held over each stretch it does not change.
    PerSampleEG eg, held;
    for (PerSampleEG* g : {&eg, &held}) {
        g->SetAttackCurve(&attackCurve);
        g->SetDecayCurve(&decayCurve);
        g->SetReleaseCurve(&releaseCurve);
    }
    ReferenceEG reference(&attackCurve, &decayCurve, &releaseCurve);
    const auto stages = [&](auto& g) {
        g.SetAttack(c.attack);
        g.SetHold(c.hold);
        g.SetDecay(c.decay);
        g.SetSustain(c.sustain);
        g.SetRelease(c.release);
    };
    stages(eg);
    stages(held);
    stages(reference);

    std::vector<float> gate(c.frames, 0.0f);
    bool high = false;
    uint32_t from = 0;
    // Fills the stretch before each edge, then flips the level, so edges must ascend. Edges 10 and
    // 6000 give low for 0 to 9, high for 10 to 5999 and low after; an edge at 0 fills nothing and
    // starts high.
    for (uint32_t edge : c.edges) {
        std::fill(gate.begin() + from, gate.begin() + std::min(edge, c.frames), high ? 1.0f : 0.0f);
        from = std::min(edge, c.frames);
        high = !high;
    }
    std::fill(gate.begin() + from, gate.end(), high ? 1.0f : 0.0f);

    std::vector<float> ours(c.frames), theirs(c.frames), heldOut(c.frames);
    for (uint32_t done = 0; done < c.frames; done += c.block) {
        const uint32_t n = std::min(c.block, c.frames - done);
        // A curvature changed between blocks takes effect in the next one.
        if (done == c.frames / 2)
            decayCurve.store(c.decayCurve * 0.5f + 1.0f), releaseCurve.store(-c.releaseCurve);
        eg.Process(gate.data() + done, n, ours.data() + done);
        reference.Process(gate.data() + done, n, theirs.data() + done);
        // Cuts the block wherever the gate changes, so each call gets one constant gate value and
        // never reaches past the block.
        for (uint32_t at = done; at < done + n;) {
            uint32_t to = at + 1;
            while (to < done + n && gate[to] == gate[at])
                ++to;
            held.Process(gate[at] != 0.0f, to - at, heldOut.data() + at);
            at = to;
        }
    }
    for (uint32_t i = 0; i < c.frames; ++i) {
        // Bytes are compared because == would let 0.0 and -0.0 pass as equal and would reject two
        // identical NaNs.
        ASSERT_EQ(std::memcmp(&ours[i], &theirs[i], sizeof(float)), 0)
            << "frame " << i << ": " << ours[i] << " against " << theirs[i];
        ASSERT_EQ(std::memcmp(&heldOut[i], &theirs[i], sizeof(float)), 0)
            << "held gate, frame " << i << ": " << heldOut[i] << " against " << theirs[i];
    }
    // The scene must have run the curves, not only the sustain.
    EXPECT_GT(std::count_if(theirs.begin(), theirs.end(), [&](float v) { return v != 0.0f && v != c.sustain; }), 10);
}

INSTANTIATE_TEST_SUITE_P(Scenes, PerSampleEGRunTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) {
                             // Spaces and punctuation are not allowed in a test name, so
                             // "frame-sized blocks" becomes framesizedblocks. Scene names must
                             // still differ once stripped, as GoogleTest refuses duplicates.
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p)))
                                     name += *p;
                             return name;
                         });

} // namespace
