#pragma once

#include "vesk/instrument/Voice.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Instrument {

// Builds the fixed set of voices a voice manager owns. Used once, on the building thread.
class VoiceBuilder {
public:
    VoiceBuilder(float sampleRate, uint32_t channelCount, uint32_t blockLength);
    virtual ~VoiceBuilder();

    // Resizes voices to count and fills it with new voices (plain voices, 15 ms fades).
    virtual void Build(uint32_t count, std::vector<std::shared_ptr<Voice>>& voices);

    float GetSampleRate() const { return sampleRate_; }
    uint32_t GetChannelCount() const { return channelCount_; }
    uint32_t GetBlockLength() const { return blockLength_; }

private:
    float sampleRate_;
    uint32_t channelCount_;
    uint32_t blockLength_;
};

} // namespace Instrument
