#pragma once

#include "vesk/synth/pools/XFadeTable.h"

#include "kvbase/util/text/String.h"

#include <array>
#include <cstdint>
#include <memory>

namespace Velmar {
class Clip;
}

namespace DSP {
class Region;
}

namespace DSP::Vesk {

class Sample;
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

    static constexpr uint32_t kSendCount = 4; // delay, chorus, distortion, reverb
    static constexpr uint32_t kMacroCount = 8;

    // A modulatable parameter's value and its three target slots.
    struct Modulated {
        float value = 0.0f;
        std::array<float, 3> amounts {};
        std::array<uint32_t, 3> operations {};
    };
    struct PlaybackRecord {
        std::shared_ptr<XFadeTable> xfadeTable = std::make_shared<XFadeTable>(kXFadeTableEntries);
    };
    struct PoolRecord {
        PlaybackRecord playback;
        Modulated gain;
        Modulated pan;
        std::array<Modulated, kSendCount> sends;
        Modulated coarseTune;
        Modulated fineTune;
        float xfadeLength = 0.0f;
        float startOffset = 0.0f;
        float startDelay = 0.0f;
        float rootNote = 0.0f;
        float lowNote = 0.0f;
        float highNote = 0.0f;
        float balance = 0.0f;
        bool solo = false;
        bool mute = false;
        bool retrigger = false;
        bool loopEnabled = false;
        uint32_t playbackMode = 0;
        uint32_t pitchMode = 0;
        // What the change handlers derive: linear factors and the silenced state.
        float gainFactor = 1.0f;
        float balanceFactor = 1.0f;
        std::array<float, kSendCount> sendFactors {};
        bool silenced = false;
        // Swapped in by the pool commands only; their old values leave in the command.
        std::shared_ptr<Sample> sample;
        uint64_t loopStartFrame = 0;
        uint64_t loopEndFrame = 0;
        std::shared_ptr<const String> filePath;
        std::shared_ptr<const Region> selection;
        std::shared_ptr<Velmar::Clip> clip;
    };
    struct GlobalRecord {
        float voiceCount = 0.0f;
        float pitchBendUp = 0.0f;
        float pitchBendDown = 0.0f;
        uint32_t polyMode = 0;
        bool glideEnabled = false;
        float glideTime = 0.0f;
        bool filterEnabled = false;
        Modulated cutoff;
        Modulated resonance;
        float keyTracking = 0.0f;
        uint32_t filterMode = 0;
        // Velocity and aftertouch: amounts and switches in the registry's order.
        std::array<float, 10> modAmounts {};
        std::array<bool, 8> modSwitches {};
        float modWheel = 0.0f;
        std::array<float, kMacroCount> macros {};
        Modulated masterGain;
        Modulated masterPan;
        uint32_t selectedLFO = 0;
        uint32_t selectedEnvelope = 0;
        uint32_t selectedModView = 0;
    };
    struct LFOParams {
        float rate = 0.0f;
        float rateSync = 0.0f;
        bool sync = false;
        std::array<float, 3> rateAmounts {};
        std::array<uint32_t, 3> rateOperations {};
        Modulated depth;
        Modulated phase;
        Modulated shape;
        Modulated attack;
        bool restart = false;
        bool invert = false;
    };
    struct EnvelopeParams {
        Modulated attack;
        Modulated decay;
        Modulated sustain;
        Modulated release;
        float attackCurve = 0.0f;
        float decayCurve = 0.0f;
        float releaseCurve = 0.0f;
        bool invert = false;
    };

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
