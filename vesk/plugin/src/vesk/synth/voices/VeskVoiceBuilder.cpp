/*
 * Makes voices that all share one set of collaborators: the constructor stores them, and Build
 * passes the same ones to each voice and generator. The voices share ownership of the phasor and
 * the wavetable. The synth data, pan table and resampler reach voices or generators as plain
 * pointers, which keep nothing alive.
 */
#include "vesk/synth/voices/VeskVoiceBuilder.h"

#include "vesk/synth/SynthData.h"
#include "vesk/synth/voices/SamplerGen.h"
#include "vesk/synth/voices/VeskVoice.h"

namespace DSP::Vesk {

VeskVoiceBuilder::VeskVoiceBuilder(float sampleRate, uint32_t channelCount, uint32_t maxChunk,
                                   std::shared_ptr<SynthData> synthData, const PanTable* panTable,
                                   KvTarsh::Resampler* resampler,
                                   std::shared_ptr<Instrument::PatchableBuffer<double>> globalPhasor,
                                   std::shared_ptr<Instrument::Wavetable> defaultWavetable)
    : Instrument::VoiceBuilder(sampleRate, channelCount, maxChunk), synthData_(std::move(synthData)),
      panTable_(panTable), resampler_(resampler), globalPhasor_(std::move(globalPhasor)),
      defaultWavetable_(std::move(defaultWavetable))
{
}

VeskVoiceBuilder::~VeskVoiceBuilder() = default;

void VeskVoiceBuilder::Build(uint32_t count, std::vector<std::shared_ptr<Instrument::Voice>>& voices)
{
    const float rate = GetSampleRate();
    const uint32_t channels = GetChannelCount();
    // Build appends, so the room reserved covers the voices already in the list too.
    voices.reserve(voices.size() + count);
    for (uint32_t i = 0; i < count; ++i) {
        // The number restarts at 0 with each call, whatever the list already holds. The chunk size
        // is the voice's own constant, not the constructor's maxChunk.
        auto voice = std::make_shared<VeskVoice>(i, rate, channels, VeskVoice::kMaxChunk, synthData_.get(), panTable_,
                                                 globalPhasor_, defaultWavetable_);
        for (uint32_t p = 0; p < SynthData::kPoolCount; ++p)
            voice->AddGenerator(std::make_shared<SamplerGen>(rate, channels, VeskVoice::kMaxChunk,
                                                             &synthData_->pools[p], panTable_, resampler_));
        voices.push_back(std::move(voice));
    }
}

} // namespace DSP::Vesk
