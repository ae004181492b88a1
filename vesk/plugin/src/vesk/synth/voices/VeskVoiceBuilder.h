#pragma once

#include "vesk/instrument/PatchableBuffer.h"
#include "vesk/instrument/VoiceBuilder.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Instrument {
class Wavetable;
}

namespace KvTarsh {
class Resampler;
}

namespace DSP::Vesk {

class PanTable;
struct SynthData;

// Makes the synthesizer's voices, each with one sample player per pool, so that generator p
// of every voice plays pool p. Used once, on the thread that builds the element.
class VeskVoiceBuilder : public Instrument::VoiceBuilder {
public:
    VeskVoiceBuilder(float sampleRate, uint32_t channelCount, uint32_t maxChunk, std::shared_ptr<SynthData> synthData,
                     const PanTable* panTable, KvTarsh::Resampler* resampler,
                     std::shared_ptr<Instrument::PatchableBuffer<double>> globalPhasor,
                     std::shared_ptr<Instrument::Wavetable> defaultWavetable);
    ~VeskVoiceBuilder() override;

    // Appends count voices, numbered from 0.
    void Build(uint32_t count, std::vector<std::shared_ptr<Instrument::Voice>>& voices) override;

    const std::shared_ptr<Instrument::PatchableBuffer<double>>& GetGlobalPhasor() const { return globalPhasor_; }
    const std::shared_ptr<Instrument::Wavetable>& GetDefaultWavetable() const { return defaultWavetable_; }

private:
    std::shared_ptr<SynthData> synthData_;
    const PanTable* panTable_;
    KvTarsh::Resampler* resampler_;
    std::shared_ptr<Instrument::PatchableBuffer<double>> globalPhasor_;
    std::shared_ptr<Instrument::Wavetable> defaultWavetable_;
};

} // namespace DSP::Vesk
