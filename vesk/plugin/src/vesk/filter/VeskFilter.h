#pragma once

#include "vesk/filter/FilterBlocks.h"
#include "vesk/instrument/PatchableBuffer.h"

#include "kvbase/util/threads/RealTime.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace DSP::Filter {

// The synthesizer's per-voice filter: seventeen types built from seven models, each channel
// filtered in place, cutoff and resonance fixed for the block or taken sample by sample from
// modulation signals. Every type keeps its own state per channel ("New York" LP, BP and HP
// share one ladder), so switching type never disturbs another type. Built off the audio
// thread; everything else runs on the audio thread and is real-time safe.
class VeskFilter {
public:
    enum Type : uint32_t {
        NewYorkLP = 0,
        TokyoLP = 1,
        WarmSynthLP = 2,
        RetroLP = 3,
        SaturatedLP = 4,
        NewYorkBP = 5,
        RetroBP = 6,
        RezBP = 7,
        SaturatedBP = 8,
        Formant = 9,
        FormantBright = 10,
        ScreamingPeak = 11,
        NewYorkHP = 12,
        TokyoHP = 13,
        RetroHP = 14,
        RezHP = 15,
        SaturatedHP = 16,
        TypeCount = 17,
    };

    // The types' displayed names by index.
    static const char* const kTypeNames[TypeCount];

    VeskFilter(float sampleRate, uint32_t channelCount);
    ~VeskFilter();
    VeskFilter(const VeskFilter&) = delete;
    VeskFilter& operator=(const VeskFilter&) = delete;

    // Types above 16 are ignored.
    void SetType(uint32_t type);
    // Ignored outside 20 .. 20000 Hz.
    void SetCutoff(float hz);
    // Ignored outside 0 .. 1.
    void SetResonance(float resonance);
    void SetCutoffScale(float factor) { cutoffScale_ = factor; }
    void SetCutoffInput(std::shared_ptr<Instrument::PatchableBuffer<float>> input) { cutoffInput_ = std::move(input); }
    void SetResonanceInput(std::shared_ptr<Instrument::PatchableBuffer<float>> input)
    {
        resonanceInput_ = std::move(input);
    }

    void Reset() KV_REALTIME;
    uint32_t Process(uint32_t frames, float* const* channels) KV_REALTIME;

    uint32_t GetType() const { return type_; }
    int GetFamily() const { return family_; }
    float GetCutoff() const { return cutoff_; }
    float GetResonance() const { return resonance_; }
    float GetCutoffScale() const { return cutoffScale_; }

private:
    struct Channel {
        explicit Channel(double rate);
        OversampledLadder newYork;
        OversampledPair tokyoLP, tokyoHP;
        TwoPoleLowpass warm;
        FourPoleLadder retroLP, retroBP, retroHP;
        SaturatingSvf saturatedLP, saturatedBP, screaming, saturatedHP;
        ChamberlinFilter rezBP, rezHP;
        FormantBank formant, formantBright;
    };

    template <typename Step> void Run(uint32_t frames, float* samples, Step step) KV_REALTIME;
    void ProcessChannel(Channel& channel, uint32_t frames, float* samples) KV_REALTIME;

    float cutoff_ = 20000.0f;
    float resonance_ = 0.0f;
    float cutoffScale_ = 1.0f;
    uint32_t type_ = WarmSynthLP;
    int family_ = 0;
    std::shared_ptr<Instrument::PatchableBuffer<float>> cutoffInput_;
    std::shared_ptr<Instrument::PatchableBuffer<float>> resonanceInput_;
    std::vector<std::unique_ptr<Channel>> channels_;
};

} // namespace DSP::Filter
