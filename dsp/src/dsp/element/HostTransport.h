#pragma once

#include "dsp/element/HostTimeInfo.h"

#include "kvbase/util/CheckedValue.h"

#include <cstdint>

namespace DSP {

// The transport facts a plug-in host wrapper hands over with a block, as raw values,
// and the answers an element host gives from them. Plain data: whoever owns it
// fills it on the audio thread before the block and reads it there.
struct HostTransport {
    double sampleRate = 0.0;
    // 1 stopped, 2 playing, 3 playing, 4 stopped; anything else unknown.
    uint32_t playState = 0;
    checked_value<double> samplePosition; // frames, as the host counts them
    double tempo = 0.0;                   // beats per minute; 0 or less: unknown
    uint32_t timeSignatureNumerator = 0;
    uint32_t timeSignatureDenominator = 0;
    checked_value<double> framesToNextBeat; // the host's own answer, when it gives one
    checked_value<bool> cycleFlag;
    checked_value<double> cycleFirst;
    checked_value<double> cycleSecond;
    checked_value<double> valueA;
    checked_value<double> valueB;
    checked_value<double> valueC;
    checked_value<double> valueE;

    // The play state when it is one the host defines (1-4), else 0.
    uint32_t GetPlayState() const;
    // The tempo when above 0.
    checked_value<double> GetTempo() const;
    // Both, and only when both are non-zero.
    void GetTimeSignature(checked_value<uint32_t>& numerator, checked_value<uint32_t>& denominator) const;
    // The host's position rounded half away from zero; empty when unknown or not finite.
    checked_value<int64_t> GetHostSamplePosition() const;
    // The host's own value when given; else computed from a known, non-negative
    // position, a tempo above 0 and a known rate; else empty.
    checked_value<double> GetFramesToNextBeat() const;
    // Position from GetHostSamplePosition; playing state 1 and 4 stopped, 2 and 3
    // playing, anything else unknown. The extra value is left as it is.
    void FillTimeInfo(HostTimeInfo& info) const;
};

} // namespace DSP
