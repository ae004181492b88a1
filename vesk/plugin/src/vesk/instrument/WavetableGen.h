#pragma once

#include "vesk/instrument/Generator.h"
#include "vesk/instrument/PatchableBuffer.h"
#include "vesk/instrument/Wavetable.h"

#include "kvbase/util/threads/RealTime.h"

#include <cstdint>
#include <memory>

namespace Instrument {

// A generator that reads a wavetable along a phase signal someone else writes, choosing the
// waveform by a morph position. Audio thread; real-time safe.
class WavetableGen : public Generator {
public:
    WavetableGen(float sampleRate, uint32_t channelCount, uint32_t blockLength);
    ~WavetableGen() override;

    void Reset() override;
    void NoteOn(uint32_t offset) override;
    void NoteOff(uint32_t offset) override;
    uint32_t Render(uint32_t frames) KV_REALTIME override;
    // Ends the sound at offset of the next rendered block; the frames before it are kept.
    virtual void StopAt(uint32_t offset);
    virtual void ReadSample(uint32_t frame, double phase, uint32_t frameSize, float morph,
                            uint32_t channel) KV_REALTIME;

    // An empty handle is ignored.
    void SetWavetable(std::shared_ptr<Wavetable> wavetable);
    void ClearWavetable();
    // Installs the given table (none clears) and hands back the one held before, so the
    // caller chooses the thread that releases it. Audio thread; real-time safe.
    void ExchangeWavetable(std::shared_ptr<Wavetable>& wavetable) KV_REALTIME;
    bool HasWavetable() const { return hasWavetable_; }
    const std::shared_ptr<Wavetable>& GetWavetable() const { return wavetable_; }

    void SetPhaseInput(std::shared_ptr<PatchableBuffer<double>> input) { phaseInput_ = std::move(input); }
    void SetAmplitudeInput(std::shared_ptr<PatchableBuffer<float>> input) { amplitudeInput_ = std::move(input); }
    void SetMorphInput(std::shared_ptr<PatchableBuffer<float>> input) { morphInput_ = std::move(input); }
    void SetMorph(float morph) { morph_ = morph; }

protected:
    struct Pending {
        uint32_t offset = 0;
        bool pending = false;
    };

    void RenderFrames(uint32_t begin, uint32_t end) KV_REALTIME;
    void ClearPending();

    std::shared_ptr<Wavetable> wavetable_;
    bool hasWavetable_ = false;
    std::shared_ptr<PatchableBuffer<double>> phaseInput_;
    std::shared_ptr<PatchableBuffer<float>> amplitudeInput_;
    std::shared_ptr<PatchableBuffer<float>> morphInput_;
    float morph_ = 0.0f;
    Pending noteOn_;
    Pending noteOff_;
    Pending stop_;

private:
    bool keepOutputOnReset_ = false;
};

} // namespace Instrument
