/*
 * Groups FFT bins into bands made of one or more table intervals, and spreads band values back
 * over the bins. Configure fixes the FFT size, rate and hop, sizes the buffers and calls
 * ConfigureBands, whose edges and centres everything else builds on. BuildBinWeights then turns
 * the centres into interpolation weights that ApplyBandWeights reads. Configure and ConfigureBands
 * leave those weights alone, so they must be rebuilt after a change of rate or band step.
 */
#include "dsp/blocks/Transience.h"

#include <algorithm>
#include <cmath>

namespace DSP {

const float Transience::kBandTable[kTableSize] = {0,    100,  200,  300,  400,  510,   630,   770,    920,
                                                  1080, 1270, 1480, 1720, 2000, 2320,  2700,  3150,   3700,
                                                  4400, 5300, 6400, 7700, 9500, 12000, 15500, 1000000};

Transience::Transience()
{
    // No FFT size is set yet, so this gives valid edges and centres but puts every bin number at 0
    // until Configure runs.
    ConfigureBands(1);
}

Transience::~Transience() = default;

unsigned Transience::Bin(double frequency, unsigned limit) const
{
    // Rounds to the nearest bin: 1000 Hz with 2048 points at 48000 Hz is 42.67, which becomes 43.
    const double bin = std::trunc(fftSize * frequency / sampleRate + 0.5);
    // Also catches a rate of 0 or NaN, which gives no sensible bin at all.
    if (!(bin < limit))
        return limit;
    return bin > 0.0 ? static_cast<unsigned>(bin) : 0u;
}

void Transience::Configure(int channels, float rate, int largestBlock, int size, float timeConstant, int overlap,
                           bool channelsApart)
{
    fftSize = std::max(size, 2);
    sampleRate = rate;
    binCount = fftSize / 2 + 1;
    channelCount = std::max(channels, 1);
    perChannel = channelsApart;
    hop = std::max(fftSize / std::max(overlap, 1), 1);

    const int bankChannels = perChannel ? channelCount : 1;
    filterbank.SetFormat(bankChannels, static_cast<int>(std::floor(sampleRate + 0.5f)),
                         static_cast<float>(largestBlock));
    filterbank.SetSizes(fftSize, hop, -1.0f, -1);

    const auto bins = static_cast<uint32_t>(binCount);
    spectrumBuffer.Configure(bankChannels, 0, bins * 2, 0, true);
    if (perChannel)
        channelBinBuffer.Configure(7 * channelCount, 0, bins, 0, true);
    else
        channelBinBuffer = DataTail();
    // Must follow the new fftSize, sampleRate and binCount, which its bin numbers use, and precede
    // the band buffer, which is sized by bandCount.
    ConfigureBands(bandStep);
    bandBuffer.Configure(7, 0, bandCount, 0, true);

    tableBins.resize(kTableSize);
    for (int k = 0; k < kTableSize; ++k)
        tableBins[static_cast<size_t>(k)] = Bin(kBandTable[k], bins);

    // A one-pole coefficient for one hop: 0.1 s at 48000 Hz with a hop of 512 spans 9.375 hops and
    // gives about 0.101. A time constant of 0 gives 1 without dividing by it.
    smoothing = timeConstant == 0.0f ? 1.0f
                                     : static_cast<float>(1.0 - std::exp(-1.0 / (timeConstant * sampleRate / hop)));
    smoothingState = 0.0f;
    std::fill(history.begin(), history.end(), 0.0f);
    frameCounter = -3;
}

void Transience::ConfigureBands(unsigned step)
{
    bandStep = std::max(step, 1u);
    // The table's 25 intervals divided by the step, rounded up. A step of 2 gives 13 bands, the
    // last holding one interval because the edge index is capped at 25.
    bandCount = (bandStep + 24) / bandStep;
    bandEdges.resize(bandCount + 1);
    for (unsigned u = 0; u <= bandCount; ++u)
        bandEdges[u] = kBandTable[std::min(bandStep * u, 25u)];
    bandCentres.resize(bandCount);
    for (unsigned u = 0; u < bandCount; ++u) {
        const float low = bandEdges[u];
        const float high = bandEdges[u + 1];
        // Geometric above 500 Hz, where the bands' widths grow with frequency.
        bandCentres[u] = low >= 500.0f ? std::sqrt(low * high) : (low + high) / 2.0f;
    }
    // At least 1, so that bins - 1 below cannot wrap around.
    const auto bins = static_cast<unsigned>(std::max(binCount, 1));
    bandEdgeBins.resize(bandCount + 1);
    for (unsigned u = 0; u <= bandCount; ++u)
        bandEdgeBins[u] = Bin(bandEdges[u], bins);
    bandBinRanges.resize(bandCount);
    for (unsigned u = 0; u < bandCount; ++u) {
        // The outer bands are stretched to 0 Hz and half the rate so the ranges cover the whole
        // spectrum. The first number is at most the last bin, but the second can equal binCount,
        // one past it, when a band's upper edge lies above half the rate.
        const double low = u == 0 ? 0.0 : bandEdges[u];
        const double high = u + 1 == bandCount ? sampleRate / 2.0 : bandEdges[u + 1];
        bandBinRanges[u] = {Bin(low, bins - 1), Bin(high, bins)};
    }
}

void Transience::BuildBinWeights(int size)
{
    const int bins = std::max(size, 0) / 2 + 1;
    binScratch.assign(static_cast<size_t>(bins), 0.0f);
    binStartBand.resize(static_cast<size_t>(bins));
    binWeights.resize(static_cast<size_t>(bins));
    const std::vector<float>& c = bandCentres;
    const int bandsTotal = static_cast<int>(bandCount);
    for (int d = 0; d < bins; ++d) {
        const double f = size > 0 ? static_cast<double>(d) * sampleRate / size : 0.0;
        std::vector<float>& w = binWeights[static_cast<size_t>(d)];
        unsigned& start = binStartBand[static_cast<size_t>(d)];
        // Finds the interval between centres j and j + 1 that holds f, stopping at the last
        // interval. Frequencies below the first centre also stay at j = 0.
        int j = 0;
        if (bandsTotal > 2)
            while (j + 2 < bandsTotal && f >= c[static_cast<size_t>(j) + 1])
                ++j;
        // With a centre to spare on both sides, a cubic through four centres (Lagrange) is used.
        // Its weights sum to 1, but some can be negative, so a bin may overshoot the band values
        // around it.
        if (bandsTotal > 2 && j >= 1 && j <= bandsTotal - 3) {
            start = static_cast<unsigned>(j - 1);
            w.resize(4);
            for (int p = 0; p < 4; ++p) {
                double weight = 1.0;
                for (int q = 0; q < 4; ++q)
                    if (q != p)
                        weight *= (f - c[static_cast<size_t>(j - 1 + q)]) /
                                  (c[static_cast<size_t>(j - 1 + p)] - c[static_cast<size_t>(j - 1 + q)]);
                w[static_cast<size_t>(p)] = static_cast<float>(weight);
            }
        } else if (bandsTotal > 2 && j == bandsTotal - 2 && j >= 1) {
            // The last interval has no centre beyond it for a cubic, so it is linear, and from the
            // last centre upwards the last band's value is held.
            const double low = c[static_cast<size_t>(bandsTotal - 2)];
            const double high = c[static_cast<size_t>(bandsTotal - 1)];
            if (f < high) {
                start = static_cast<unsigned>(bandsTotal - 2);
                w = {static_cast<float>((high - f) / (high - low)), static_cast<float>((f - low) / (high - low))};
            } else {
                start = static_cast<unsigned>(bandsTotal - 1);
                w = {1.0f};
            }
        } else {
            // Below the first centre, or with a single band, band 0 is held. Otherwise it is
            // linear: with centres 50 and 150, a bin at 75 Hz takes 0.75 of band 0 and 0.25 of
            // band 1.
            start = 0;
            if (bandsTotal < 2 || f < c[0])
                w = {1.0f};
            else
                w = {static_cast<float>((c[1] - f) / (c[1] - c[0])), static_cast<float>((f - c[0]) / (c[1] - c[0]))};
        }
    }
}

void Transience::ApplyBandWeights(const float* const* input, float* const* output, int rows) const
{
    const size_t bins = binStartBand.size();
    for (int r = 0; r < rows; ++r) {
        const float* in = input[r];
        float* out = output[r];
        for (size_t i = 0; i < bins; ++i) {
            const float* w = binWeights[i].data();
            // The input row must hold every band the weights were built for, and must not overlap
            // the output, since later bins still read it.
            const float* s = in + binStartBand[i];
            if (binWeights[i].size() == 4) {
                out[i] = s[0] * w[0] + s[1] * w[1] + s[2] * w[2] + s[3] * w[3];
            } else {
                float sum = 0.0f;
                for (size_t k = 0; k < binWeights[i].size(); ++k)
                    sum += s[k] * w[k];
                out[i] = sum;
            }
        }
    }
}

} // namespace DSP
