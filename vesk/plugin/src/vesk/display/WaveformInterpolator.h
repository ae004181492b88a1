#pragma once

#include <vector>

namespace UI {

// Values of a sampled signal between its samples: nearest, linear, cubic or a
// windowed-sinc polyphase filter, chosen by the tap count. The caller pads the
// samples with Margin() frames beyond each end of the positions it asks for.
// Init allocates; Interpolate only reads. One thread at a time.
class WaveformInterpolator {
public:
    WaveformInterpolator() = default;
    virtual ~WaveformInterpolator() = default;

    // phases of at least 1; order of at least 0 (taps = order + 1).
    virtual void Init(unsigned phases, unsigned order);
    virtual int Margin() const { return static_cast<int>(taps / 2 + 1); }
    // The value at x samples from the start of samples.
    virtual float Interpolate(const float* samples, double x) const;

    unsigned GetPhases() const { return phases; }
    unsigned GetTaps() const { return taps; }
    const std::vector<std::vector<double>>& GetFilters() const { return filters; }
    const std::vector<int>& GetOffsets() const { return offsets; }
    // The windowed prototype the filters were taken from (phases x taps values, made odd).
    const std::vector<double>& GetPrototype() const { return prototype; }

private:
    unsigned phases = 0;
    unsigned taps = 1;
    std::vector<std::vector<double>> filters;
    std::vector<int> offsets;
    std::vector<double> prototype;
};

} // namespace UI
