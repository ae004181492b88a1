/*
 * Tests the colour maps from the bottom up: first the colour difference and the Lab conversion,
 * then sampling a map at a level, then the 256-entry tables built from the maps. Levels run from
 * -120 to 0 and channels from 0 to 255. The last test rests on the earlier ones, as it measures
 * with the colour difference how evenly a table's steps are spread and compares that with plain
 * sampling of the same map. Maps are addressed by index, and the order of the names is checked
 * along with the colours.
 */
#include "vesk/display/ColourMaps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

using UI::Lab;
using UI::Rgb;

namespace {

// Compares channel by channel, so a failure names the channel that is off; the tolerance is in
// units of the 0 to 255 scale.
void ExpectColour(const Rgb& actual, const Rgb& expected, float tolerance = 1e-3f)
{
    EXPECT_NEAR(actual.red, expected.red, tolerance);
    EXPECT_NEAR(actual.green, expected.green, tolerance);
    EXPECT_NEAR(actual.blue, expected.blue, tolerance);
}

Rgb Entry(const UI::ColourTable& table, int i)
{
    return {table.red[i], table.green[i], table.blue[i]};
}

// How unevenly the perceptual steps between neighbouring colours are spread:
// the standard deviation of the steps over their mean.
template <typename ColourAt> double StepSpread(ColourAt colourAt)
{
    // 256 colours give 255 steps. Dividing by the mean makes the result independent of how far
    // apart a map's ends are: equal steps give 0, whatever their size.
    std::vector<double> steps;
    for (int i = 1; i < 256; ++i)
        steps.push_back(UI::ColourDifferenceCIEDE2000(colourAt(i - 1), colourAt(i)));
    const double mean = std::accumulate(steps.begin(), steps.end(), 0.0) / steps.size();
    double variance = 0;
    for (double s : steps)
        variance += (s - mean) * (s - mean);
    return std::sqrt(variance / steps.size()) / mean;
}

} // namespace

TEST(ColourMapsTest, DifferencesMatchPublishedPairs)
{
    // Pairs from the CIEDE2000 implementation notes' test data.
    struct Case {
        Lab first;
        Lab second;
        float difference;
    };
    const Case cases[] = {
        {{50, 2.6772f, -79.7751f}, {50, 0, -82.7485f}, 2.0425f},
        {{50, 3.1571f, -77.2803f}, {50, 0, -82.7485f}, 2.8615f},
        {{50, 2.8361f, -74.0200f}, {50, 0, -82.7485f}, 3.4412f},
        {{50, 0, 0}, {50, -1, 2}, 2.3669f},
        {{50, 2.5f, 0}, {73, 25, -18}, 27.1492f},
        {{60.2574f, -34.0099f, 36.2677f}, {60.4626f, -34.1751f, 39.4387f}, 1.2644f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.difference);
        EXPECT_NEAR(UI::LabDifferenceCIEDE2000(c.first, c.second), c.difference, 2e-4f);
        // The same pair swapped, as the difference must not depend on the order of its arguments.
        EXPECT_NEAR(UI::LabDifferenceCIEDE2000(c.second, c.first), c.difference, 2e-4f);
    }
    // Identical colours must give exactly zero, without a tolerance.
    EXPECT_EQ(UI::ColourDifferenceCIEDE2000({10, 20, 30}, {10, 20, 30}), 0.0f);
}

TEST(ColourMapsTest, LightnessOfGreys)
{
    struct Case {
        float grey;
        float lightness;
    };
    // sRGB greys have the usual L*; black is the origin.
    for (const Case c : {Case {0, 0}, Case {255, 100}, Case {128, 53.585f}}) {
        SCOPED_TRACE(c.grey);
        EXPECT_NEAR(UI::SrgbToLab({c.grey, c.grey, c.grey}).l, c.lightness, 0.01f);
    }
    const Lab black = UI::SrgbToLab({0, 0, 0});
    EXPECT_EQ(black.a, 0.0f);
    EXPECT_EQ(black.b, 0.0f);
}

TEST(ColourMapsTest, SamplingInterpolatesBetweenStops)
{
    // "Teal": -120: 22, 33, 35; -48: 99, 176, 184; 0: 255, 255, 255.
    constexpr int kTeal = 6;
    // Levels below the first stop take its colour, and those above the last stop take the last
    // one.
    ExpectColour(UI::SampleColourMap(-200, kTeal), {22, 33, 35});
    ExpectColour(UI::SampleColourMap(-120, kTeal), {22, 33, 35});
    // -84 lies halfway between -120 and -48, so each channel is the mean of the two stops: red (22
    // + 99) / 2 = 60.5.
    ExpectColour(UI::SampleColourMap(-84, kTeal), {60.5f, 104.5f, 109.5f});
    ExpectColour(UI::SampleColourMap(-48, kTeal), {99, 176, 184});
    ExpectColour(UI::SampleColourMap(0, kTeal), {255, 255, 255});
    ExpectColour(UI::SampleColourMap(20, kTeal), {255, 255, 255});
    // "Multicolor 2" is "Multicolor 1" with red and blue exchanged.
    ExpectColour(UI::SampleColourMap(-89, 4), {129, 0, 0});
    ExpectColour(UI::SampleColourMap(-89, 5), {0, 0, 129});
    ExpectColour(UI::SampleColourMap(-82, 5), {0, 79.6667f, 255});
}

TEST(ColourMapsTest, EveryTableRunsFromItsFirstStopToItsLast)
{
    struct Case {
        const char* name;
        Rgb first;
        Rgb last;
    };
    // The row number is the map index, so the rows must stay in the order of the maps.
    const Case cases[UI::kColourMapCount] = {
        {"Green and white", {7, 12, 0}, {195, 217, 173}}, {"Cyan to orange", {0, 0, 0}, {255, 255, 249}},
        {"Blue to pink", {0, 0, 0}, {242, 255, 236}},     {"Black and white", {0, 0, 0}, {255, 255, 255}},
        {"Multicolor 1", {0, 0, 0}, {255, 255, 255}},     {"Multicolor 2", {0, 0, 0}, {255, 255, 255}},
        {"Teal", {22, 33, 35}, {255, 255, 255}},          {"Vesk 2", {15, 28, 31}, {255, 255, 255}},
    };
    for (int map = 0; map < UI::kColourMapCount; ++map) {
        SCOPED_TRACE(cases[map].name);
        EXPECT_STREQ(UI::ColourMapName(map), cases[map].name);
        const UI::ColourTable table = UI::BuildColourTable(map);
        ExpectColour(Entry(table, 0), cases[map].first);
        ExpectColour(Entry(table, 255), cases[map].last);
        // Blending may overshoot by rounding only, hence the thousandth allowed at either end.
        for (int i = 0; i < 256; ++i)
            for (float channel : {table.red[i], table.green[i], table.blue[i]})
                ASSERT_TRUE(channel >= -1e-3f && channel <= 255.001f) << i;
    }
    EXPECT_STREQ(UI::ColourMapName(8), "");
}

TEST(ColourMapsTest, BlackAndWhiteIsThePlainSampling)
{
    const UI::ColourTable table = UI::BuildColourTable(3);
    // Each step of the table is one grey level, so entry 128 is 128 in all three channels.
    for (int i = 0; i < 256; ++i)
        ExpectColour(Entry(table, i), {float(i), float(i), float(i)});
}

TEST(ColourMapsTest, BlendedTablesEvenOutThePerceptualSteps)
{
    // Map 3 is left out: its table equals the plain sampling, so its spread could not be smaller.
    for (int map : {0, 1, 2, 4, 6, 7}) {
        SCOPED_TRACE(UI::ColourMapName(map));
        const UI::ColourTable table = UI::BuildColourTable(map);
        // Spreads the 256 entries evenly over the levels: entry 0 is -120, entry 51 is -96 and
        // entry 255 is 0.
        const double sampled = StepSpread([map](int i) { return UI::SampleColourMap(i * 120.0 / 255.0 - 120.0, map); });
        const double spaced = StepSpread([&table](int i) { return Entry(table, i); });
        EXPECT_LT(spaced, sampled);
    }
}
