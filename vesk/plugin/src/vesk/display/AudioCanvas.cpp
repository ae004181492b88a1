/*
 * Holds a sample rate and its period, updating both before sampleRateChanged is raised so that
 * listeners find them matching; a rate of 0 gives a period of 0.
 */
#include "vesk/display/AudioCanvas.h"

namespace UI {

namespace {

float Period(float rate)
{
    return rate != 0.0f ? 1.0f / rate : 0.0f;
}

} // namespace

AudioCanvas::AudioCanvas(float sampleRate)
    : Object("AudioCanvas"), sampleRate(sampleRate), samplePeriod(Period(sampleRate))
{
}

AudioCanvas::~AudioCanvas() = default;

void AudioCanvas::SetSampleRate(float rate)
{
    if (rate == sampleRate)
        return;
    sampleRate = rate;
    samplePeriod = Period(rate);
    sampleRateChanged(rate);
}

} // namespace UI
