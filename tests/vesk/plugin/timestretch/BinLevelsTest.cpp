/*
 * Runs the spectrum passes at each available lane width and compares them bit for bit with plain
 * scalar loops, since a different order of float additions would already change the result.
 * Magnitudes go first into a buffer with four spare levels at each end, and smoothing then reads
 * that same buffer. Rise scoring overwrites the stored levels it reads, so each run starts from
 * its own copy. Inputs with a NaN are judged by where the NaN ends up, not by its bits.
 */
#include "vesk/timestretch/BinLevels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

namespace {

using DSP::BinLanes;

// The passes one bin at a time, from their definitions.
struct Plain {
    // Each smoothed level is the sum of nine products over bins k - 4 to k + 4, added from the
    // lowest bin up. That order is part of the expected result, because float sums round
    // differently in another one.
    static float Smooth(const std::vector<float>& spectrum, int bins, const float* kernel, std::vector<float>& levels,
                        std::vector<float>& smoothed)
    {
        // Four extra levels on each side let the nine-wide window of the first and last bin stay
        // inside the vector. The whole vector is handed back, so the margins can be compared too.
        levels.assign(size_t(bins) + 8, 0.0f);
        float* padded = levels.data() + 4;
        for (int k = 0; k < bins; ++k) {
            const float re = spectrum[size_t(2 * k)], im = spectrum[size_t(2 * k + 1)];
            padded[k] = std::sqrt(re * re + im * im);
        }
        // Mirrors the levels about the end bins without repeating those bins: padded[-1] takes bin
        // 1. Short spectra are clamped, so with 2 bins padded[-1] to padded[-4] all take bin 1,
        // and with 1 bin every margin level is bin 0.
        for (int i = 1; i <= 4; ++i) {
            padded[-i] = padded[std::min(i, bins - 1)];
            padded[bins - 1 + i] = padded[std::max(0, bins - 1 - i)];
        }
        smoothed.assign(size_t(bins), 0.0f);
        float largest = 0.0f;
        for (int k = 0; k < bins; ++k) {
            float v = 0.0f;
            for (int i = 0; i < 9; ++i)
                v += kernel[i] * padded[k + i - 4];
            smoothed[size_t(k)] = v;
            // A NaN sum compares false, so std::max keeps the largest found so far.
            largest = std::max(largest, v);
        }
        return largest;
    }

    // Scores how far each average rises above its stored level, then stores the average for the
    // next hop.
    static double Rises(const std::vector<double>& averages, std::vector<float>& slot, double floor)
    {
        // The same start value goes to AddRiseScores. It has to be in the sum from the beginning,
        // as adding it last could round differently.
        double sum = 0.25;
        for (size_t k = 0; k < averages.size(); ++k) {
            // Negative averages count as silence. With this argument order a NaN average is
            // returned, not replaced by zero.
            const double d = std::max(averages[k], 0.0);
            // The old level must be read before the next line overwrites it. The floor keeps the
            // divisor above zero: a stored 0 with an average of 1e-3 gives a ratio of 1e6, and 0
            // over 0 gives 0.
            const double level = double(slot[k]) + floor;
            slot[k] = float(d);
            const double ratio = d / level;
            // The root maps ratios 4 to 100 onto 0 to 1: a ratio of 25 gives (5 - 2) / 8 = 0.375,
            // which adds about 0.14 once squared.
            const double e = ratio <= 4.0 ? 0.0 : ratio >= 100.0 ? 1.0 : (std::sqrt(ratio) - 2.0) * 0.125;
            sum += e * e;
        }
        return sum;
    }
};

std::vector<BinLanes> Lanes()
{
    std::vector<BinLanes> lanes {BinLanes::Four};
    // Eight lanes run only where the processor is reported to have them; elsewhere the tests cover
    // four lanes alone.
    if (DSP::BestBinLanes() == BinLanes::Eight)
        lanes.push_back(BinLanes::Eight);
    return lanes;
}

// Unlike ==, this tells -0 from 0 and accepts a NaN with identical bits.
bool SameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(BinLevels, SmoothedLevelsMatchTheOneBinAtATimeSumsInEveryLaneWidth)
{
    float kernel[9];
    // A raised cosine sampled at half steps: the nine weights sum to 1 and the middle one is 2/9.
    for (int i = 0; i < 9; ++i)
        kernel[i] = float((1.0 - std::cos(2.0 * std::numbers::pi * (i + 0.5) / 9.0)) / 9.0);
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    // Counts about every width's runs and tails; one spectrum ends in a bin far above the rest.
    for (int bins : {1, 2, 5, 8, 9, 12, 17, 33, 65, 129}) {
        std::vector<float> spectrum(size_t(2 * bins));
        for (float& x : spectrum)
            x = value(rng);
        // This is the real part of the last bin. In the longer spectra the largest sum then comes
        // from the tail, so a width that left its tail out of the maximum would fail.
        spectrum[size_t(2 * bins - 2)] = 40.0f;
        std::vector<float> levels, smoothed;
        const float largest = Plain::Smooth(spectrum, bins, kernel, levels, smoothed);
        for (BinLanes lanes : Lanes()) {
            // No magnitude or smoothed level can be negative, so a -7 that survives marks an
            // element nobody wrote.
            std::vector<float> padded(size_t(bins) + 8, -7.0f), out(size_t(bins), -7.0f);
            DSP::BinMagnitudes(spectrum.data(), bins, padded.data() + 4, lanes);
            const float got = DSP::SmoothBins(padded.data() + 4, bins, kernel, out.data(), lanes);
            const char* name = lanes == BinLanes::Eight ? "eight" : "four";
            EXPECT_TRUE(SameBits(got, largest)) << bins << " bins, " << name;
            // Covers the margins as well: after both calls they must hold the mirrored levels.
            for (size_t k = 0; k < padded.size(); ++k)
                EXPECT_TRUE(SameBits(padded[k], levels[k])) << bins << " bins, " << name << ", level " << k;
            for (int k = 0; k < bins; ++k)
                EXPECT_TRUE(SameBits(out[size_t(k)], smoothed[size_t(k)]))
                    << bins << " bins, " << name << ", bin " << k;
        }
    }
}

TEST(BinLevels, ALargestThroughANaNIsTheSameInEveryLaneWidth)
{
    // Only the middle weight counts, yet zero times NaN is NaN, so one bad bin spoils every sum
    // within four bins of it. With the NaN at 3 and the peak at 6, the peak's own sum is lost.
    const float kernel[9] = {0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    // The NaN in one bin, the largest level in each place about it.
    for (int nan : {0, 3, 5, 11, 30}) {
        for (int big : {1, 6, 20, 31}) {
            const int bins = 33;
            std::vector<float> spectrum(size_t(2 * bins), 0.5f);
            spectrum[size_t(2 * nan)] = std::numeric_limits<float>::quiet_NaN();
            spectrum[size_t(2 * big)] = 9.0f;
            std::vector<float> results;
            for (BinLanes lanes : Lanes()) {
                std::vector<float> padded(size_t(bins) + 8), out(static_cast<size_t>(bins));
                DSP::BinMagnitudes(spectrum.data(), bins, padded.data() + 4, lanes);
                results.push_back(DSP::SmoothBins(padded.data() + 4, bins, kernel, out.data(), lanes));
            }
            // The four-lane result is the reference here; the widths need only agree with each
            // other.
            for (float r : results)
                EXPECT_TRUE(SameBits(r, results[0]) || (std::isnan(r) && std::isnan(results[0])))
                    << "NaN at " << nan << ", largest at " << big;
        }
    }
}

TEST(BinLevels, RiseScoresAndStoredLevelsMatchTheOneBinAtATimeSums)
{
    const double floor = 1e-9;
    // Per bin the stored level and the new average: quotients of 4 (none scored), just
    // above it, between, 100 and beyond, a negative average and no level at all.
    const std::vector<std::pair<float, double>> cases = {
        {1.0f, 1.0},  {0.25f, 1.0}, {0.25f, 1.0000001}, {0.5f, 3.0}, {0.01f, 1.0}, {0.001f, 50.0},
        {2.0f, -1.0}, {0.0f, 1e-3}, {0.0f, 0.0},        {3.0f, 2.0}, {0.1f, 4.5},  {0.2f, 0.9},
        {1.0f, 25.0}, {1.0f, 99.0}, {1.0f, 1e6},        {0.5f, 2.5},
    };
    // Growing from 1 to 16 bins tries each tail length that either width can leave.
    for (size_t bins = 1; bins <= cases.size(); ++bins) {
        std::vector<double> averages;
        std::vector<float> stored;
        for (size_t k = 0; k < bins; ++k) {
            // Rotated, so that each case falls in every lane.
            const auto& c = cases[(k + bins) % cases.size()];
            stored.push_back(c.first);
            averages.push_back(c.second);
        }
        std::vector<float> expectedSlot = stored;
        const double expected = Plain::Rises(averages, expectedSlot, floor);
        for (BinLanes lanes : Lanes()) {
            std::vector<float> slot = stored;
            // The slot is both input and output, hence the fresh copy of the stored levels for
            // each width.
            const double got = DSP::AddRiseScores(averages.data(), slot.data(), int(bins), floor, 0.25, lanes);
            const char* name = lanes == BinLanes::Eight ? "eight" : "four";
            EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0) << bins << " bins, " << name << ": " << got;
            for (size_t k = 0; k < bins; ++k)
                EXPECT_TRUE(SameBits(slot[k], expectedSlot[k]) || (std::isnan(slot[k]) && std::isnan(expectedSlot[k])))
                    << bins << " bins, " << name << ", bin " << k;
        }
    }
}

TEST(BinLevels, ANaNAverageIsScoredAndStoredInEveryLaneWidth)
{
    const int bins = 9;
    for (int at = 0; at < bins; ++at) {
        // A ratio of about 2 scores nothing and the sum starts at 0, so a NaN total can come only
        // from the one bad average. The ninth bin lies beyond the full runs of both widths.
        std::vector<double> averages(size_t(bins), 2.0);
        averages[size_t(at)] = std::numeric_limits<double>::quiet_NaN();
        for (BinLanes lanes : Lanes()) {
            std::vector<float> slot(size_t(bins), 1.0f);
            const double sum = DSP::AddRiseScores(averages.data(), slot.data(), bins, 1e-9, 0.0, lanes);
            EXPECT_TRUE(std::isnan(sum)) << "NaN at " << at;
            // Only the bad bin may store a NaN; its neighbours in the same lanes must keep their
            // own averages.
            for (int k = 0; k < bins; ++k)
                EXPECT_EQ(std::isnan(slot[size_t(k)]), k == at) << "NaN at " << at << ", bin " << k;
        }
    }
}

} // namespace
