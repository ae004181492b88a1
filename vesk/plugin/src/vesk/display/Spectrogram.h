#pragma once

#include "vesk/display/AudioDisplay.h"
#include "vesk/display/SpectrogramCalculator.h"

#include <boost/signals2/signal.hpp>

namespace UI {

// A sample as a spectrogram over a frequency scale, coloured through a
// magnitude scale, drawn by the spectrogram calculator. Opaque. The timer also
// tells the user, once each time it starts, that the calculator ran out of
// memory. UI thread only.
class Spectrogram : public AudioDisplay {
public:
    boost::signals2::signal<void()> colourMapChanged;

    // Switches the frequency scale to "Mel".
    Spectrogram(AudioCanvas* canvas, Frame* frame, Window* parent, const String& name, AudioUpdater* updater,
                TimeScale* timeScale, FreqScale* freqScale, MagScale* magScale);
    ~Spectrogram() override;

    void OnTimer(int id) override;
    bool IsOpaque() const override { return true; }
    std::shared_ptr<AudioCalculator> CreateCalculator(const std::shared_ptr<AudioDisplaySource>& source) override;

    // Each stores into the record and sends it; an equal value does nothing.
    void SetAlgorithm(int value);
    void SetAutoResolution(bool on);
    void SetFFTSizeIndex(int index);
    // Also ignored above 7; sets the magnitude scale's map and then emits colourMapChanged.
    void SetColourMap(int map);

    const SpectrogramSettings& GetSettings() const { return settings; }

private:
    void Send();
    void ReportOutOfMemory();

    SpectrogramSettings settings;
    // From a recorded allocation failure until a later run finishes its picture.
    bool memoryEpisode = false;
    unsigned failedRun = 0;
};

} // namespace UI
