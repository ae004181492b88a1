#pragma once

#include "vesk/synth/XFadeTable.h"

#include <array>
#include <memory>

namespace DSP::Vesk {

class VeskElement;
class EffectsCanopy;
class Maximizer;
class Global;

// The data the synthesizer's elements share, made once with the element set and
// kept for the set's whole life. The synth element registers its LFO and
// envelope parameters over the storage here. UI thread while the set is built;
// the elements read it on the audio thread afterwards.
struct SynthData {
    static constexpr uint32_t kPoolCount = 4;
    static constexpr uint32_t kLFOCount = 5;
    static constexpr uint32_t kEnvelopeCount = 5;
    static constexpr uint32_t kXFadeTableEntries = 176;

    struct PlaybackRecord {
        std::shared_ptr<XFadeTable> xfadeTable = std::make_shared<XFadeTable>(kXFadeTableEntries);
    };
    struct PoolRecord {
        PlaybackRecord playback;
    };
    struct GlobalRecord {};
    struct LFOParams {
        float rate = 0.0f;
        float rateSync = 0.0f;
        bool sync = false;
    };
    struct EnvelopeParams {};

    std::array<PoolRecord, kPoolCount> pools;
    GlobalRecord global;
    std::weak_ptr<VeskElement> vesk;
    std::shared_ptr<EffectsCanopy> canopy;
    std::shared_ptr<Maximizer> maximizer;
    std::shared_ptr<Global> globalElement;
    PlaybackRecord preview;
    std::array<LFOParams, kLFOCount> lfos;
    std::array<EnvelopeParams, kEnvelopeCount> envelopes;
};

} // namespace DSP::Vesk
