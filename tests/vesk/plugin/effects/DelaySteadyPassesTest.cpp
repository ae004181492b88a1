/*
 * Renders the same synthetic data through the plain and the widest steady pass and requires their
 * outputs to agree as bit patterns. A scalar loop then works out the feeds, line inputs, held wet
 * signal and mixed output frame by frame, and the plain pass must match that too. The counts run
 * from 1 to 100 and take in both sides of 8 and 32.
 */
#include "vesk/effects/DelaySteadyPasses.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using namespace DSP::Delay;

struct Buffers {
    explicit Buffers(uint32_t count)
        : x(count), y(count), feedA(count + 1), feedB(count + 1), lineA(count), lineB(count), holdA(count),
          holdB(count), left(count), right(count)
    {
        for (uint32_t i = 0; i < count; ++i) {
            // Around the feedback's floor too, so that both sides of the flush are taken.
            const float scale = i % 5 == 0 ? 1e-10f : 1.0f;
            x[i] = scale * float(std::sin(0.37 * i));
            y[i] = scale * float(std::cos(0.91 * i + 0.2));
            left[i] = float(std::sin(0.05 * i + 1.0));
            right[i] = float(std::sin(0.11 * i + 2.0));
        }
        // Slot 0 is the feedback frame 0 reads; frame i writes its own to slot i + 1, hence the
        // count + 1 slots.
        feedA[0] = 0.125f;
        feedB[0] = -0.25f;
    }
    SteadySpans Spans()
    {
        return {x.data(),     y.data(),     feedA.data(), feedB.data(), lineA.data(),
                lineB.data(), holdA.data(), holdB.data(), left.data(),  right.data()};
    }
    std::vector<float> x, y, feedA, feedB, lineA, lineB, holdA, holdB, left, right;
};

// Bit patterns tell 0 from -0, which a float comparison would not. The inputs x and y are left
// out.
std::vector<uint32_t> Bits(const Buffers& b)
{
    std::vector<uint32_t> bits;
    for (const std::vector<float>* v : {&b.feedA, &b.feedB, &b.lineA, &b.lineB, &b.holdA, &b.holdB, &b.left, &b.right})
        for (const float f : *v)
            bits.push_back(std::bit_cast<uint32_t>(f));
    return bits;
}

// The widest passes give the plain ones' samples bit for bit, at every length a loop ends on,
// and the plain ones those of a frame-by-frame reading of what they promise.
TEST(DelaySteadyPassesTest, WidestAndPlainGiveTheSamplesOfTheirPromise)
{
    const SteadyGains gains {0.6f, 0.15f, 0.3f, 0.2f};
    const SteadyMix mix {0.4f, 0.6f, 0.5f, 0.9f, 0.1f, 0.1f, -0.9f};
    for (const uint32_t count : {1u, 2u, 3u, 7u, 8u, 9u, 31u, 32u, 33u, 100u}) {
        SCOPED_TRACE(count);
        Buffers plain(count), wide(count), expected(count);
        PlainSteadyPasses()(count, plain.Spans(), gains, mix);
        BestSteadyPasses()(count, wide.Spans(), gains, mix);
        EXPECT_EQ(Bits(wide), Bits(plain));

        Buffers& e = expected;
        const auto flush = [](float v) { return std::fabs(v) < 1e-10f ? 0.0f : v; };
        for (uint32_t i = 0; i < count; ++i) {
            e.feedA[i + 1] = flush(e.x[i] * gains.ownA + e.y[i] * gains.crossA);
            e.feedB[i + 1] = flush(e.y[i] * gains.ownB + e.x[i] * gains.crossB);
            // Reads left[i] as input, so it has to come before the mix below overwrites it.
            e.lineA[i] = e.left[i] + e.feedA[i];
            e.lineB[i] = e.right[i] + e.feedB[i];
            e.holdA[i] = e.x[i];
            e.holdB[i] = e.y[i];
            const float a = e.x[i] * mix.gainA, b = e.y[i] * mix.gainB;
            // The grouping matters: adding in another order can round differently and break the
            // bit equality.
            e.left[i] = (e.left[i] * mix.dry + a * mix.toLeftA) + b * mix.toLeftB;
            e.right[i] = (e.right[i] * mix.dry + a * mix.toRightA) + b * mix.toRightB;
        }
        EXPECT_EQ(Bits(plain), Bits(expected));
    }
}

} // namespace
