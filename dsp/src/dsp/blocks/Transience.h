#pragma once

#include "dsp/blocks/DataTail.h"
#include "dsp/blocks/OversampledFilterbank.h"

#include <utility>
#include <vector>

namespace DSP {

// Critical-band (Bark) grouping of an FFT's bins for analyses that work band by
// band: the bands' edges, centres and bins, a filter bank and work buffers
// sized for the FFT, and the mapping of per-band values back onto every bin by
// interpolation between band centres. Configure, ConfigureBands and
// BuildBinWeights allocate (the analysis thread, not audio); ApplyBandWeights
// does not. One thread at a time.
class Transience {
public:
    // Band edges in Hz; the last is an open upper bound.
    static constexpr int kTableSize = 26;
    static const float kBandTable[kTableSize];

    Transience();
    virtual ~Transience();
    Transience(const Transience&) = delete;
    Transience& operator=(const Transience&) = delete;

    void Configure(int channels, float sampleRate, int largestBlock, int fftSize, float timeConstant, int overlap,
                   bool perChannel);
    // step table intervals a band; 0 is taken as 1.
    void ConfigureBands(unsigned step);
    // Weights for fftSize / 2 + 1 bins.
    void BuildBinWeights(int fftSize);
    // Per-band rows (bandCount values each) onto per-bin rows (one value a bin
    // of the last BuildBinWeights).
    void ApplyBandWeights(const float* const* input, float* const* output, int rows) const;

    unsigned GetBandStep() const { return bandStep; }
    unsigned GetBandCount() const { return bandCount; }
    const std::vector<float>& GetBandEdges() const { return bandEdges; }
    const std::vector<float>& GetBandCentres() const { return bandCentres; }
    const std::vector<unsigned>& GetBandEdgeBins() const { return bandEdgeBins; }
    const std::vector<std::pair<unsigned, unsigned>>& GetBandBinRanges() const { return bandBinRanges; }
    const std::vector<unsigned>& GetTableBins() const { return tableBins; }
    const std::vector<unsigned>& GetBinStartBands() const { return binStartBand; }
    const std::vector<std::vector<float>>& GetBinWeights() const { return binWeights; }
    int GetFFTSize() const { return fftSize; }
    int GetBinCount() const { return binCount; }
    int GetHop() const { return hop; }
    float GetSmoothing() const { return smoothing; }
    int GetFrameCounter() const { return frameCounter; }
    OversampledFilterbank& GetFilterbank() { return filterbank; }
    DataTail& GetSpectrumBuffer() { return spectrumBuffer; }
    DataTail& GetChannelBinBuffer() { return channelBinBuffer; }
    DataTail& GetBandBuffer() { return bandBuffer; }

private:
    unsigned Bin(double frequency, unsigned limit) const;

    unsigned bandStep = 1;
    unsigned bandCount = 25;
    std::vector<float> bandEdges;
    std::vector<float> bandCentres;
    std::vector<unsigned> bandEdgeBins;
    std::vector<std::pair<unsigned, unsigned>> bandBinRanges;
    std::vector<unsigned> tableBins;
    float sampleRate = 44100.0f;
    int channelCount = 1;
    bool perChannel = false;
    OversampledFilterbank filterbank;
    int fftSize = 0;
    int binCount = 0;
    int hop = 0;
    float smoothing = 1.0f;
    float smoothingState = 0.0f;
    std::vector<float> history;
    int frameCounter = -3;
    DataTail spectrumBuffer;
    DataTail channelBinBuffer;
    DataTail bandBuffer;
    std::vector<float> binScratch;
    std::vector<unsigned> binStartBand;
    std::vector<std::vector<float>> binWeights;
};

} // namespace DSP
