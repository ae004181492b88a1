#pragma once

#include "vesk/envelope/VeskEnvelope.h"
#include "vesk/instrument/LFOGen.h"
#include "vesk/instrument/PatchableBuffer.h"

#include "kvbase/util/threads/RealTime.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

namespace DSP::Vesk {

// The five LFOs and five envelopes of one voice (or of the global source set), each
// with the one-chunk buffer that the modules "LFO0".."LFO4" and "ENV0".."ENV4"
// publish as their "Output". Built off the audio thread; everything else runs on the
// audio thread and is real-time safe.
class ModulationSources {
public:
    static constexpr uint32_t kCount = 5;
    using Buffer = std::shared_ptr<Instrument::PatchableBuffer<float>>;

    // wavetable and syncInput go unchanged to every LFO.
    ModulationSources(float sampleRate, uint32_t chunkLength, std::shared_ptr<Instrument::Wavetable> wavetable,
                      std::shared_ptr<Instrument::PatchableBuffer<double>> syncInput);
    ModulationSources(const ModulationSources&) = delete;
    ModulationSources& operator=(const ModulationSources&) = delete;

    // Offsets are frames into the current chunk.
    void Trigger(uint32_t offset) KV_REALTIME;
    void Release(uint32_t offset) KV_REALTIME;
    void Reset() KV_REALTIME;
    bool AnyEnvelopeActive() const;
    // Indexes 0..4; frames at most the chunk length.
    void RenderLFO(uint32_t index, uint32_t frames) KV_REALTIME;
    void RenderEnvelope(uint32_t index, uint32_t frames) KV_REALTIME;

    const std::shared_ptr<Instrument::LFOGen>& GetLFO(uint32_t index) const { return lfos_[index]; }
    const std::shared_ptr<Envelope::VeskEnvelope>& GetEnvelope(uint32_t index) const { return envelopes_[index]; }
    const Buffer& GetLFOOutput(uint32_t index) const { return lfoOutputs_[index]; }
    const Buffer& GetEnvelopeOutput(uint32_t index) const { return envelopeOutputs_[index]; }
    uint32_t GetSeed(uint32_t index) const { return seeds_[index]; }

private:
    struct PendingStart {
        uint32_t offset = 0;
        bool set = false;
    };

    // Process-wide: LFOs made in the same second still get different seeds.
    static std::atomic<uint32_t> seedCounter_;

    std::array<std::shared_ptr<Instrument::LFOGen>, kCount> lfos_;
    std::array<std::shared_ptr<Envelope::VeskEnvelope>, kCount> envelopes_;
    std::array<Buffer, kCount> lfoOutputs_;
    std::array<Buffer, kCount> envelopeOutputs_;
    std::array<PendingStart, kCount> pendingStarts_ {};
    std::array<uint32_t, kCount> seeds_ {};
};

} // namespace DSP::Vesk
