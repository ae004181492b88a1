/*
 * Fills a vector with freshly made voices that share the builder's sample rate, channel count and
 * block length; whatever the vector held before is replaced.
 */
#include "vesk/instrument/VoiceBuilder.h"

namespace Instrument {

VoiceBuilder::VoiceBuilder(float sampleRate, uint32_t channelCount, uint32_t blockLength)
    : sampleRate_(sampleRate), channelCount_(channelCount), blockLength_(blockLength)
{
}

VoiceBuilder::~VoiceBuilder() = default;

void VoiceBuilder::Build(uint32_t count, std::vector<std::shared_ptr<Voice>>& voices)
{
    voices.resize(count);
    for (auto& voice : voices)
        voice = std::make_shared<Voice>(sampleRate_, channelCount_, blockLength_, 15.0f);
}

} // namespace Instrument
