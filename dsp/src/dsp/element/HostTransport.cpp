/*
 * Turns the raw transport values into checked answers, with empty, or 0 for the play state,
 * standing for unknown. The methods keep no state between calls, and FillTimeInfo builds on two of
 * the others.
 */
#include "dsp/element/HostTransport.h"

#include <cmath>

namespace DSP {

uint32_t HostTransport::GetPlayState() const
{
    return playState >= 1 && playState <= 4 ? playState : 0;
}

checked_value<double> HostTransport::GetTempo() const
{
    // A NaN tempo fails this comparison too and counts as unknown.
    if (tempo > 0.0)
        return tempo;
    return {};
}

void HostTransport::GetTimeSignature(checked_value<uint32_t>& numerator, checked_value<uint32_t>& denominator) const
{
    if (timeSignatureNumerator != 0 && timeSignatureDenominator != 0) {
        numerator = timeSignatureNumerator;
        denominator = timeSignatureDenominator;
    } else {
        numerator = {};
        denominator = {};
    }
}

checked_value<int64_t> HostTransport::GetHostSamplePosition() const
{
    if (!samplePosition)
        return {};
    const double rounded = std::round(*samplePosition); // half away from zero
    // 2^63 is the first value out of range.
    if (!std::isfinite(rounded) || std::fabs(rounded) >= 9223372036854775808.0)
        return {};
    return static_cast<int64_t>(rounded);
}

checked_value<double> HostTransport::GetFramesToNextBeat() const
{
    if (framesToNextBeat)
        return framesToNextBeat;
    // Written as negated comparisons so that a NaN tempo or rate is turned away as well.
    if (!samplePosition || !(tempo > 0.0) || !(sampleRate > 0.0))
        return {};
    const double position = *samplePosition;
    if (!std::isfinite(position) || position < 0.0)
        return {};
    // At 120 beats per minute and 48000 frames per second a beat is 24000 frames. Position 30000
    // leaves a remainder of 6000, so the next beat is 18000 frames away.
    const double framesPerBeat = (1.0 / tempo) * 60.0 * sampleRate;
    // Floor-based, so the remainder is never negative.
    const double remainder = position - framesPerBeat * std::floor(position / framesPerBeat);
    // Exactly on a beat the answer is 0, not a whole beat.
    if (remainder == 0.0)
        return 0.0;
    return framesPerBeat - remainder;
}

void HostTransport::FillTimeInfo(HostTimeInfo& info) const
{
    // An unknown position overwrites the old one with empty, so no stale value remains.
    info.samplePosition = GetHostSamplePosition();
    switch (GetPlayState()) {
    case 1:
    case 4:
        info.isPlaying = 0;
        break;
    case 2:
    case 3:
        info.isPlaying = 1;
        break;
    default:
        info.isPlaying = {};
        break;
    }
}

} // namespace DSP
