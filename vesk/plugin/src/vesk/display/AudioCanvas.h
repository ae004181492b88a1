#pragma once

#include "kvbase/util/Object.h"

#include <boost/signals2/signal.hpp>

namespace UI {

// The sample rate of the sample being shown, shared by the displays, rulers and tools that turn
// sample positions into time. UI thread only.
class AudioCanvas : public Object {
public:
    // The new rate, after every change.
    boost::signals2::signal<void(float)> changed;

    explicit AudioCanvas(float sampleRate) : Object("AudioCanvas") { Store(sampleRate); }

    float GetSampleRate() const { return sampleRate_; }
    float GetSamplePeriod() const { return samplePeriod_; }
    void SetSampleRate(float rate)
    {
        if (rate == sampleRate_)
            return;
        Store(rate);
        changed(rate);
    }

private:
    void Store(float rate)
    {
        sampleRate_ = rate;
        samplePeriod_ = rate != 0.0f ? 1.0f / rate : 0.0f;
    }

    float sampleRate_ = 0.0f;
    float samplePeriod_ = 0.0f;
};

// The part of every audio-display window that holds the shared canvas.
class AudioCanvasWindow {
public:
    explicit AudioCanvasWindow(AudioCanvas* audioCanvas) : canvas(audioCanvas) {}
    AudioCanvas* canvas;
};

} // namespace UI
