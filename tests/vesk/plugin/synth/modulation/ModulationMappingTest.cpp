/*
 * Checks the functions that turn a buffer of modulation values into target values in place. The
 * range mappings take a base value and the two ends of the range: modulation 0 gives the base, and
 * a full swing covers the whole span and is clamped at the ends. SyncedRate instead moves along
 * the table of note lengths.
 */
#include "vesk/synth/modulation/ModulationMapping.h"

#include "vesk/synth/element/TempoSync.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

namespace Map = DSP::Vesk::ModulationMapping;

// A tolerance of 0 demands the exact value, as where clamping has to land on the bound itself.
struct Case {
    const char* name;
    std::function<void(float*, uint32_t)> map;
    float modulation;
    float expected;
    float tolerance;
};

TEST(ModulationMappingTest, MapsModulationOntoTheTargetRange)
{
    // Modulation scales the full span, not the distance to the nearer end: in "linear, half" 0.25
    // * 200 = 50. In "linear, clamped" 50 + 100 = 150 is cut to 100. With the ends reversed the
    // base comes back unchanged.
    const Case cases[] = {
        {"cubic, none", [](float* x, uint32_t n) { Map::Cubic(x, n, 1000.0f, 1.0f, 10000.0f); }, 0.0f, 1000.0f, 0.1f},
        {"cubic, full", [](float* x, uint32_t n) { Map::Cubic(x, n, 1000.0f, 1.0f, 10000.0f); }, 1.0f, 10000.0f, 0.0f},
        {"cubic, full down", [](float* x, uint32_t n) { Map::Cubic(x, n, 1000.0f, 1.0f, 10000.0f); }, -1.0f, 1.0f,
         0.0f},
        {"linear, half", [](float* x, uint32_t n) { Map::Linear(x, n, 0.0f, -100.0f, 100.0f); }, 0.25f, 50.0f, 1e-5f},
        {"linear, clamped", [](float* x, uint32_t n) { Map::Linear(x, n, 50.0f, 0.0f, 100.0f); }, 1.0f, 100.0f, 0.0f},
        {"linear, reversed range", [](float* x, uint32_t n) { Map::Linear(x, n, 3.0f, 5.0f, 1.0f); }, 1.0f, 3.0f, 0.0f},
        // An octave of a 30..20000 Hz span is log2(20000/30) / 1 of the way.
        {"log, one octave", [](float* x, uint32_t n) { Map::Logarithmic(x, n, 1000.0f, 30.0f, 20000.0f); },
         float(1.0 / std::log2(20000.0 / 30.0)), 2000.0f, 0.5f},
        {"log, full", [](float* x, uint32_t n) { Map::Logarithmic(x, n, 1000.0f, 30.0f, 20000.0f); }, 1.0f, 20000.0f,
         0.0f},
        // A range from 0 is shifted by 250 ms: 250..2750 in log space.
        {"log from zero, none", [](float* x, uint32_t n) { Map::Logarithmic(x, n, 0.0f, 0.0f, 2500.0f); }, 0.0f, 0.0f,
         1e-3f},
        {"log from zero, full", [](float* x, uint32_t n) { Map::Logarithmic(x, n, 0.0f, 0.0f, 2500.0f); }, 1.0f,
         2500.0f, 0.5f},
    };
    for (const Case& c : cases) {
        // Three frames are filled but only two are mapped, so the third shows a write past the
        // given count.
        float x[3] = {c.modulation, c.modulation, c.modulation};
        c.map(x, 2);
        EXPECT_NEAR(x[0], c.expected, c.tolerance) << c.name;
        EXPECT_EQ(x[1], x[0]) << c.name;
        EXPECT_EQ(x[2], c.modulation) << c.name << ": only the given frames change";
    }
}

TEST(ModulationMappingTest, SyncedRateMovesAlongTheNoteValues)
{
    // 120 BPM, "1/4" (index 31): one beat, 2 Hz.
    const float bps = 2.0f;
    const float quarter = bps / DSP::Vesk::GetSyncNoteLength(31);
    float x[3] = {0.0f, 1.0f, -1.0f};
    Map::SyncedRate(x, 3, bps, quarter);
    EXPECT_NEAR(x[0], quarter, 1e-5f);
    // Full modulation up goes from index 31 to 18, full modulation down to 47. The limits are
    // applied to the expected rate too, since a note's rate may lie beyond them.
    EXPECT_NEAR(x[1], std::min(bps / DSP::Vesk::GetSyncNoteLength(18), Map::kRateMax), 1e-4f);
    EXPECT_NEAR(x[2], std::max(bps / DSP::Vesk::GetSyncNoteLength(47), Map::kRateMin), 1e-6f);
    EXPECT_GT(x[1], x[0]) << "positive modulation is faster";
    EXPECT_LT(x[2], x[0]);
}

} // namespace
