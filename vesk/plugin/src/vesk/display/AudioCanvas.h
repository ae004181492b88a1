#pragma once

#include "kvbase/util/Object.h"

#include <boost/signals2/signal.hpp>

namespace UI {

// The sample rate of the sample being shown, shared by the displays, rulers
// and tools of one editor so that they can turn sample positions into time.
// UI thread only.
class AudioCanvas : public Object {
public:
    // The new rate.
    boost::signals2::signal<void(float)> sampleRateChanged;

    explicit AudioCanvas(float sampleRate);
    ~AudioCanvas() override;

    float GetSampleRate() const { return sampleRate; }
    // 1 / rate; 0 for a rate of 0.
    float GetSamplePeriod() const { return samplePeriod; }
    // An equal rate changes nothing.
    void SetSampleRate(float rate);

private:
    float sampleRate;
    float samplePeriod;
};

// What every window of the audio displays holds: the editor's canvas.
class AudioCanvasWindow {
public:
    explicit AudioCanvasWindow(AudioCanvas* canvas) : canvas(canvas) {}
    AudioCanvas* GetAudioCanvas() const { return canvas; }

protected:
    AudioCanvas* canvas;
};

} // namespace UI
