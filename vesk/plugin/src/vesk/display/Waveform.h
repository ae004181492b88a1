#pragma once

#include "vesk/display/AudioDisplay.h"
#include "vesk/display/WaveformCalculator.h"

#include <cstdint>
#include <optional>

namespace UI {

// The colours a view gives a waveform display; each one left empty keeps the
// record's value.
struct WaveformStyle {
    std::optional<uint32_t> background, zeroLine, point, topRow, spare, curve, outline;
    std::optional<uint32_t> envelopeAbove, envelopeZero, envelopeBelow;
    std::optional<uint32_t> peakAbove, peakZero, peakBelow;
    std::optional<uint8_t> alphaOverride;
};

// A sample as a waveform per channel lane over an amplitude scale, drawn by the
// waveform calculator; transparent where nothing is drawn, so that it lies over
// a spectrogram. UI thread only.
class Waveform : public AudioDisplay {
public:
    Waveform(AudioCanvas* canvas, Frame* frame, Window* parent, const String& name, int style, AudioUpdater* updater,
             TimeScale* timeScale, AmpScale* ampScale);
    ~Waveform() override;

    void SetFineDetail(bool on) override;
    std::shared_ptr<AudioCalculator> CreateCalculator(const std::shared_ptr<AudioDisplaySource>& source) override;

    // Stores every given value and sends the record, changed or not.
    void SetStyle(const WaveformStyle& style);

    const WaveformSettings& GetSettings() const { return settings; }
    int GetStyle() const { return style; }

protected:
    void Send();

    WaveformSettings settings;
    int style;
};

} // namespace UI
