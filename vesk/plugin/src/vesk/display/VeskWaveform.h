#pragma once

#include "vesk/display/Waveform.h"
#include "vesk/display/WaveformCalculator.h"

namespace UI {

// The waveform calculator of the LFO wavetable view: the zoomed-in curve is a
// filled shape (stroked in the curve colour at the alpha override, filled down
// to the lane's bottom with a vertical gradient from the peak-above to the
// peak-below colour), the envelope has a line of the top-row colour on each
// lane's top row and black outlines. Always several lanes.
class VeskWaveformCalculator : public WaveformCalculator {
public:
    VeskWaveformCalculator(std::shared_ptr<AudioDisplaySource> source, const WaveformSettings* settings);
    ~VeskWaveformCalculator() override;

    int Draw(const std::shared_ptr<DIBits>& picture) override;
};

// The waveform display with the product calculator.
class VeskWaveform : public Waveform {
public:
    using Waveform::Waveform;
    ~VeskWaveform() override;

    std::shared_ptr<AudioCalculator> CreateCalculator(const std::shared_ptr<AudioDisplaySource>& source) override;
};

} // namespace UI
