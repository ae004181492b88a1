/*
 * Holds the set-up, clearing and vowel tuning of the two oversampled models and the formant bank,
 * whose per-sample steps are inline in the header. FormantBank fixes its upper sections once at
 * construction, while SetVowel, called by Process for each sample, retunes the first three only
 * when vowel or resonance has changed.
 */
#include "vesk/filter/FilterBlocks.h"

#include <algorithm>
#include <cmath>

namespace DSP::Filter {

namespace {

// Vowel table: F1-F3 in Hz, then their bandwidths, columns 0 .. 9.
constexpr double kFormants[3][10] = {
    {310, 400, 530, 700, 600, 540, 350, 470, 660, 550},
    {2020, 1800, 1680, 1220, 990, 1100, 1250, 1270, 1200, 960},
    {2960, 2570, 2500, 2600, 2570, 2300, 2200, 1540, 2550, 2400},
};
constexpr double kBandwidths[3][10] = {
    {45, 50, 60, 130, 90, 80, 65, 100, 100, 80},
    {200, 100, 90, 70, 100, 70, 110, 60, 70, 50},
    {400, 140, 200, 160, 80, 70, 140, 110, 200, 130},
};
// The seven fixed sections of "Formant Bright".
constexpr double kBrightFrequencies[7] = {3500, 4500, 5500, 6500, 7500, 8500, 9500};
constexpr double kBrightBandwidths[7] = {175, 281, 458, 722, 1250, 2125, 4750};

} // namespace

OversampledLadder::OversampledLadder(double sampleRate) : g0(Detail::kPi / (3.0 * sampleRate))
{
}

void OversampledLadder::Reset()
{
    std::fill(std::begin(s), std::end(s), 0.0);
    up.Clear();
    down.Clear();
}

OversampledPair::OversampledPair(double sampleRate, Output o)
    : output(o), rate3(3.0 * sampleRate), inverseRate3(1.0 / (3.0 * sampleRate))
{
}

void OversampledPair::Reset()
{
    s1 = s2 = s3 = 0.0;
    up.Clear();
    down.Clear();
}

FormantBank::FormantBank(double sampleRate, int sections) : bank(sampleRate, sections)
{
    // 3 sections add none of these and 10 add all seven.
    for (int i = 0; i < 7 && 3 + i < sections; ++i)
        bank.SetBand(3 + i, kBrightFrequencies[i], kBrightBandwidths[i]);
    SetVowel(0.0, 0.0);
}

void FormantBank::Reset()
{
    // Only the states are cleared; the coefficients stay, so tuned still holds.
    for (int i = 0; i < bank.GetSectionCount(); ++i)
        bank.GetSection(i).s1 = bank.GetSection(i).s2 = 0.0;
}

void FormantBank::SetVowel(double position, double res) KV_REALTIME
{
    const double p = std::clamp(position, 0.0, 9.0), r = std::clamp(res, 0.0, 1.0);
    // The same vowel and resonance give the same sections: skip the transcendental work.
    if (tuned && p == vowel && r == resonance)
        return;
    // Needed because a first call with 0 and 0 would match the initial fields and be skipped.
    tuned = true;
    vowel = p;
    resonance = r;
    const int i = int(vowel);
    // Position 9 blends column 9 with itself instead of reading past the table.
    const int next = std::min(i + 1, 9);
    const double phi = vowel - i;
    // Resonance 0 doubles the bandwidths, 0.5 gives 1.25 and 1 leaves them as listed.
    const double widen = (1.0 - resonance) * (1.0 - resonance) + 1.0;
    for (int n = 0; n < 3; ++n) {
        // Position 0.5 gives a first formant of 310 + (400 - 310) x 0.5 = 355 Hz.
        const double f = kFormants[n][i] + (kFormants[n][next] - kFormants[n][i]) * phi;
        const double bw = (kBandwidths[n][i] + (kBandwidths[n][next] - kBandwidths[n][i]) * phi) * widen;
        bank.SetBand(n, f, bw);
    }
}

} // namespace DSP::Filter
