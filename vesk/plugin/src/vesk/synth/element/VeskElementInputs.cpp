// The synthesizer element's modulation modules: the sources it writes, the targets
// whose inputs reach the voices, and how each input's modulation becomes a value.
#include "vesk/synth/element/VeskElement.h"

#include "vesk/envelope/VeskEnvelope.h"
#include "vesk/filter/VeskFilter.h"
#include "vesk/instrument/LFOGen.h"
#include "vesk/synth/element/TempoSync.h"
#include "vesk/synth/modulation/BasicModule.h"
#include "vesk/synth/modulation/ModMeterSlots.h"
#include "vesk/synth/modulation/ModulationMapping.h"
#include "vesk/synth/modulation/ModulationRouter.h"
#include "vesk/synth/modulation/ModulationSources.h"
#include "vesk/synth/voices/VeskVoice.h"
#include "vesk/synth/voices/VeskVoiceController.h"

#include "kvbase/util/vecmath/MathUtil.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace DSP::Vesk {

namespace {

namespace Map = ModulationMapping;
using Buffer = Instrument::PatchableBuffer<float>;
using BufferHandle = std::shared_ptr<Buffer>;
using Envelope = Envelope::VeskEnvelope;

constexpr uint32_t kChunk = VeskElement::kMaxBlock;
// Stands in when no tempo is known: 120 / 60 gives 2 beats per second for synced LFOs.
constexpr float kNoTempoBpm = 120.0f;
constexpr uint32_t kModWheelIndex = 276;
// Linear factors for decibel limits: 6 dB is about 1.995, -100 dB is 0.00001, -90 dB is about
// 0.0000316 and 12 dB is about 3.98.
const float kSixDbFactor = std::pow(10.0f, 6.0f / 20.0f);
const float kPoolGainMin = std::pow(10.0f, -100.0f / 20.0f);
const float kSendMin = std::pow(10.0f, -90.0f / 20.0f);
const float kSendMax = std::pow(10.0f, 12.0f / 20.0f);

// The voices' LFO inputs, in the order the element keeps them.
const char* const kLFOInputs[] = {"Rate", "Depth", "Phase", "Attack", "Shape"};
// Must keep the order of kLFOInputs, because the same number picks the name, the setter, the
// consumer and the slot in lfoInputs_.
enum LFOInput : uint32_t { kRate, kDepth, kPhase, kAttack, kShape };
// Connects one buffer to the generator input of that number. Depth drives the generator's amount
// and Shape its morph; Shape is handled by the default branch.
void SetLFOInput(Instrument::LFOGen& lfo, uint32_t input, const BufferHandle& b)
{
    switch (input) {
    case kRate:
        lfo.SetRateInput(b);
        break;
    case kDepth:
        lfo.SetAmountInput(b);
        break;
    case kPhase:
        lfo.SetStartPhaseInput(b);
        break;
    case kAttack:
        lfo.SetAttackInput(b);
        break;
    default:
        lfo.SetMorphInput(b);
        break;
    }
}

// Canopy order: distortion, chorus, delay, reverb; the pool record keeps delay, chorus,
// distortion, reverb.
const char* const kSendInputs[] = {"DistortionSend", "ChorusSend", "DelaySend", "ReverbSend"};
// Maps a canopy effect to its place in the pool record: effect 0, distortion, reads entry 2, and
// effect 2, delay, reads entry 0. Chorus and reverb keep their places.
constexpr uint32_t kPoolSendOfEffect[] = {2, 1, 0, 3};

BufferHandle MakeBuffer()
{
    return std::make_shared<Buffer>(kChunk);
}

// Writes a constant over the chunk, clamped to the buffer's size, and marks the buffer valid.
// Samples past the chunk keep their earlier contents.
void Fill(Buffer& buffer, float value, uint32_t frames)
{
    std::fill_n(buffer.values.begin(), std::min<size_t>(frames, buffer.values.size()), value);
    buffer.valid = true;
}

// Readers that take one value per chunk read the buffer's last sample: after a chunk
// shorter than the buffer the rest holds the chunk's last value, not a cleared one.
template <typename Mapping> ModuleInput::Consumer HoldingLastValue(Mapping consumer)
{
    // Runs the mapping, then repeats its last sample to the end of the buffer: after 10 frames,
    // sample 9 fills everything from index 10 on. A chunk of zero frames skips the fill, since
    // index written - 1 would wrap around. The lambda is mutable because a mapping may carry
    // state, as the master gain's memo does.
    return [consumer = std::move(consumer)](float lo, float hi, const BufferHandle& b, uint32_t f) mutable KV_REALTIME {
        consumer(lo, hi, b, f);
        const size_t written = std::min<size_t>(f, b->values.size());
        if (written != 0)
            std::fill(b->values.begin() + long(written), b->values.end(), b->values[written - 1]);
    };
}

// A decibel value and its linear factor; NaN: none yet (a NaN level is converted each time).
struct GainMemo {
    float decibels = std::numeric_limits<float>::quiet_NaN();
    float factor = 0.0f;
};

// k(note): 0..60 onto -1..0, above 60 onto 0..1.
float KeyTrack(uint8_t note)
{
    // Note 0 gives -1, note 30 gives -0.5, note 60 gives 0 and note 127 gives 67 / 67 = 1. The two
    // halves have different slopes because there are 60 notes below the centre and 67 above it.
    return note <= 60 ? float(note) / 60.0f - 1.0f : float(note - 60) / 67.0f;
}

} // namespace

// Appends to modules_, where CreateModules later looks modules up by name, so each name has to be
// unique.
VeskElement::ModuleHandle VeskElement::AddModule(const String& name)
{
    auto module = std::make_shared<BasicModule>(name);
    modules_.push_back(module);
    return module;
}

// Adds an input with one channel per voice, in the order of voices_, so channel v belongs to
// voices_[v]. The setter connects a channel's buffer to its voice, and the consumer turns the
// modulation in that buffer into the value the voice reads.
template <typename Mapping>
void VeskElement::AddVoiceInput(BasicModule& module, const char* input,
                                const std::function<void(VeskVoice&, const BufferHandle&)>& setter, Mapping consumer)
{
    std::vector<BasicModule::Setter> setters;
    for (VeskVoice* voice : voices_)
        setters.push_back([voice, setter](const BufferHandle& b) { setter(*voice, b); });
    module.AddInput(String(input), setters, uint32_t(setters.size()), kChunk);
    // The consumer is attached by name, so the input has to be added first.
    module.SetInputConsumer(String(input), HoldingLastValue(std::move(consumer)));
}

// Builds the modules and then resolves the meter targets against them, so every module with a
// metered input must exist before the second part runs.
void VeskElement::CreateModules()
{
    for (uint32_t n = 0; n < kLFOCount; ++n)
        CreateLFOModule(n);
    for (uint32_t n = 0; n < SynthData::kEnvelopeCount; ++n)
        CreateEnvelopeModule(n);
    CreateMasterModule();
    CreateFilterModule();
    CreateSourceModules();
    for (uint32_t p = 0; p < SynthData::kPoolCount; ++p)
        CreatePoolModule(p);

    // The meters read the target inputs in slot order.
    for (uint32_t t = 0; t < kModMeterTargetCount; ++t) {
        const ModMeterTarget& target = kModMeterTargets[t];
        for (uint32_t k = 0; k < target.instances; ++k) {
            // A group with several instances gets the instance number appended, in the style of
            // LFO0 or Pool0 above; a group with one instance keeps its bare name.
            String name(kModMeterGroupNames[target.group]);
            if (target.instances > 1)
                name += String("%1").ArgUInt(k);
            const ModuleInput* input = nullptr;
            for (const ModuleHandle& module : modules_)
                if (module->GetName() == name)
                    input = module->FindInput(String(target.name));
            // A target without a matching input still pushes null, which keeps the later entries
            // at their slot positions.
            targetInputs_.push_back(input);
        }
    }
}

// Creates one LFO's module, whose inputs serve both ways of running it: a generator per voice, or
// one shared generator when restart is off. The consumers hold references into synthData_ and read
// the parameters at each call, so a change applies from the next chunk.
void VeskElement::CreateLFOModule(uint32_t n)
{
    ModuleHandle module = AddModule(String("LFO%1").ArgUInt(n));
    ModBufferList outputs;
    for (VeskVoice* voice : voices_)
        outputs.push_back(voice->GetModulationSources()->GetLFOOutput(n));
    module->AddOutput(String("Output"), outputs, 1, -1.0f, 1.0f);

    SynthData::LFOParams& lfo = synthData_->lfos[n];
    const std::shared_ptr<ModulationSources>& global = voiceController_->GetModulationSources();
    for (uint32_t input = 0; input < 5; ++input) {
        // One channel per voice and one more for the shared LFO.
        std::vector<BasicModule::Setter> setters;
        for (VeskVoice* voice : voices_)
            setters.push_back([voice, n, input](const BufferHandle& b) {
                SetLFOInput(*voice->GetModulationSources()->GetLFO(n), input, b);
            });
        // Added last, so its channel index equals voices_.size(), which is where RenderSharedLFO
        // looks for it.
        setters.push_back([global, n, input](const BufferHandle& b) { SetLFOInput(*global->GetLFO(n), input, b); });
        const String name(kLFOInputs[input]);
        module->AddInput(name, setters, uint32_t(setters.size()), kChunk);

        Consumer consumer;
        switch (input) {
        case kRate:
            consumer = [this, &lfo](float, float, const BufferHandle& b, uint32_t f) {
                const float bps = float(tempo_.ValueOr(kNoTempoBpm)) / 60.0f;
                if (lfo.sync) {
                    // rateSync is rounded to pick a note length, and the beat rate is divided by
                    // it: at 2 beats per second, a length of 0.5 gives a rate of 4.
                    const float rate = bps / GetSyncNoteLength(uint32_t(Math::Round(lfo.rateSync)));
                    Map::SyncedRate(b->values.data(), f, bps, rate);
                } else {
                    Map::Logarithmic(b->values.data(), f, lfo.rate, Map::kRateMin, Map::kRateMax);
                }
            };
            break;
        case kDepth:
            consumer = [&lfo](float, float, const BufferHandle& b, uint32_t f) {
                // Depth is stored in percent, so 50 becomes a base of 0.5 in the 0 to 1 range.
                Map::Linear(b->values.data(), f, lfo.depth.value / 100.0f, 0.0f, 1.0f);
            };
            break;
        case kPhase:
            consumer = [&lfo](float, float, const BufferHandle& b, uint32_t f) {
                Map::Linear(b->values.data(), f, lfo.phase.value, 0.0f, 360.0f);
            };
            break;
        case kAttack:
            consumer = [&lfo](float, float, const BufferHandle& b, uint32_t f) {
                Map::Logarithmic(b->values.data(), f, lfo.attack.value, 0.0f, 2500.0f);
            };
            break;
        default:
            consumer = [&lfo](float, float, const BufferHandle& b, uint32_t f) {
                Map::Linear(b->values.data(), f, lfo.shape.value, 0.0f, 1.0f);
            };
            break;
        }
        module->SetInputConsumer(name, HoldingLastValue(std::move(consumer)));
        // Kept so that RenderSharedLFO can reach the channels without a lookup by name while
        // processing.
        lfoInputs_[n][input] = module->FindInput(name);
    }

    // The restart setting is read per chunk. With it on, each active voice renders its own LFO;
    // with it off, a single render is shared by all of them.
    module->SetProcessFunction([this, n](uint32_t f) {
        if (!synthData_->lfos[n].restart) {
            RenderSharedLFO(n, f);
            return;
        }
        for (uint32_t v : voiceController_->GetActiveList())
            voices_[v]->GetModulationSources()->RenderLFO(n, f);
    });
}

// Renders the shared LFO with the newest active voice's modulation: that voice's valid inputs are
// copied to the shared channel, the global generator runs once, and its output is copied to every
// active voice.
void VeskElement::RenderSharedLFO(uint32_t n, uint32_t frames) KV_REALTIME
{
    // Once set, the flag turns further calls into no-ops, so it has to be cleared before the next
    // chunk can render.
    if (lfoRendered_[n])
        return;
    // With no active voice, channel 0 supplies the inputs, so the shared LFO keeps running through
    // silence.
    const uint32_t current = voiceController_->GetNewestActiveVoice().value_or(0);
    const uint32_t shared = uint32_t(voices_.size());
    frames = std::min(frames, kChunk);
    for (const ModuleInput* input : lfoInputs_[n]) {
        if (!input || input->GetChannelCount() <= shared)
            continue;
        // An input that is not valid is left out, and the shared channel's flag then stays false
        // from the reset after the previous render.
        const Buffer& from = *input->GetChannel(current);
        if (!from.valid)
            continue;
        Buffer& to = *input->GetChannel(shared);
        std::copy_n(from.values.begin(), frames, to.values.begin());
        to.valid = true;
    }
    ModulationSources& global = *voiceController_->GetModulationSources();
    global.RenderLFO(n, frames);
    // Without this reset, a later chunk whose source channel is not valid would still find old
    // values marked valid here.
    for (const ModuleInput* input : lfoInputs_[n])
        if (input && input->GetChannelCount() > shared)
            input->GetChannel(shared)->valid = false;
    const Buffer& output = *global.GetLFOOutput(n);
    for (uint32_t v : voiceController_->GetActiveList()) {
        Buffer& to = *voices_[v]->GetModulationSources()->GetLFOOutput(n);
        std::copy_n(output.values.begin(), frames, to.values.begin());
        // The flag travels with the samples, so a voice does not take an output as valid when the
        // shared render left it otherwise.
        to.valid = output.valid;
    }
    lfoRendered_[n] = true;
}

// Creates one envelope's module, with an output and four inputs per voice. Attack, decay and
// release share one cubic mapping from 1 to 10000, while sustain maps linearly from 0 to 100.
void VeskElement::CreateEnvelopeModule(uint32_t n)
{
    ModuleHandle module = AddModule(String("ENV%1").ArgUInt(n));
    ModBufferList outputs;
    for (VeskVoice* voice : voices_)
        outputs.push_back(voice->GetModulationSources()->GetEnvelopeOutput(n));
    module->AddOutput(String("Output"), outputs, 0, 0.0f, 1.0f);

    SynthData::EnvelopeParams& env = synthData_->envelopes[n];
    const auto envelope = [n](VeskVoice& voice) -> Envelope& { return *voice.GetModulationSources()->GetEnvelope(n); };
    // Makes a consumer that refers to the stored parameter instead of copying it, so edits are
    // picked up, and synthData_ must outlive the module.
    const auto time = [](float& base) {
        return [&base](float, float, const BufferHandle& b, uint32_t f) {
            Map::Cubic(b->values.data(), f, base, 1.0f, 10000.0f);
        };
    };
    AddVoiceInput(
        *module, "Attack", [envelope](VeskVoice& v, const BufferHandle& b) { envelope(v).SetAttackInput(b); },
        time(env.attack.value));
    AddVoiceInput(
        *module, "Decay", [envelope](VeskVoice& v, const BufferHandle& b) { envelope(v).SetDecayInput(b); },
        time(env.decay.value));
    AddVoiceInput(
        *module, "Sustain", [envelope](VeskVoice& v, const BufferHandle& b) { envelope(v).SetSustainInput(b); },
        [&env](float, float, const BufferHandle& b, uint32_t f) {
            Map::Linear(b->values.data(), f, env.sustain.value, 0.0f, 100.0f);
        });
    AddVoiceInput(
        *module, "Release", [envelope](VeskVoice& v, const BufferHandle& b) { envelope(v).SetReleaseInput(b); },
        time(env.release.value));

    // Only active voices are rendered; the outputs of idle voices keep what they last held.
    module->SetProcessFunction([this, n](uint32_t f) {
        for (uint32_t v : voiceController_->GetActiveList())
            voices_[v]->GetModulationSources()->RenderEnvelope(n, f);
    });
}

void VeskElement::CreateMasterModule()
{
    ModuleHandle module = AddModule(String("Master"));
    SynthData::GlobalRecord& g = synthData_->global;
    AddVoiceInput(
        *module, "Gain", [](VeskVoice& v, const BufferHandle& b) { v.SetAmplitudeInput(b); },
        // Every voice's chunk maps around the same gain: its exponential is taken once per value.
        [&g, memo = GainMemo {}](float, float, const BufferHandle& b, uint32_t f) mutable KV_REALTIME {
            // The memo starts as NaN, which equals nothing, so the first call always converts.
            // After that the factor is recomputed only when the stored gain differs.
            if (!(memo.decibels == g.masterGain.value)) {
                memo.decibels = g.masterGain.value;
                memo.factor = DecibelsToFactor(memo.decibels);
            }
            // The modulation works on the linear factor, not on decibels: a gain of 0 dB is a base
            // of 1 within 0 to about 1.995.
            Map::Linear(b->values.data(), f, memo.factor, 0.0f, kSixDbFactor);
        });
    AddVoiceInput(
        *module, "Pan", [](VeskVoice& v, const BufferHandle& b) { v.SetPanInput(b); },
        [&g](float, float, const BufferHandle& b, uint32_t f) {
            Map::Linear(b->values.data(), f, g.masterPan.value, -100.0f, 100.0f);
        });
}

// Cutoff maps logarithmically between 30 and 20000, while resonance maps linearly between 0.05 and
// 0.95 and so keeps off both 0 and 1.
void VeskElement::CreateFilterModule()
{
    ModuleHandle module = AddModule(String("Filter"));
    SynthData::GlobalRecord& g = synthData_->global;
    AddVoiceInput(
        *module, "Cutoff", [](VeskVoice& v, const BufferHandle& b) { v.GetFilter()->SetCutoffInput(b); },
        [&g](float, float, const BufferHandle& b, uint32_t f) {
            Map::Logarithmic(b->values.data(), f, g.cutoff.value, 30.0f, 20000.0f);
        });
    AddVoiceInput(
        *module, "Resonance", [](VeskVoice& v, const BufferHandle& b) { v.GetFilter()->SetResonanceInput(b); },
        [&g](float, float, const BufferHandle& b, uint32_t f) {
            Map::Linear(b->values.data(), f, g.resonance.value, 0.05f, 0.95f);
        });
}

// Creates the sources that come from playing and from the macros. Velocity, key tracking and
// aftertouch have a buffer per voice; the mod wheel and each macro have a single buffer, since
// their value is the same for all voices.
void VeskElement::CreateSourceModules()
{
    // Fills the given member vector and returns a list of the same handles, so the buffers the
    // process functions write are the ones the module outputs.
    const auto perVoice = [this](std::vector<BufferHandle>& buffers) {
        for (size_t v = 0; v < voices_.size(); ++v)
            buffers.push_back(MakeBuffer());
        return ModBufferList(buffers.begin(), buffers.end());
    };
    // Writes value(voice) into the channel of every sounding voice.
    const auto perVoiceProcess = [this](std::vector<BufferHandle>& buffers, float (*value)(const VeskVoice&)) {
        // The vector is captured by reference and used at each chunk, so it must be a member that
        // lives as long as the module, not a local.
        return [this, &buffers, value](uint32_t f) {
            for (uint32_t v : voiceController_->GetActiveList())
                Fill(*buffers[v], value(*voices_[v]), f);
        };
    };

    ModuleHandle wheel = AddModule(String("ModWheel"));
    modWheelOutput_ = MakeBuffer();
    wheel->AddOutput(String("Output"), modWheelOutput_, 6, 0.0f, 1.0f);
    // The parameter's 0 to 127 becomes 0 to 1, so 127 gives exactly 1.
    wheel->SetProcessFunction(
        [this](uint32_t f) { Fill(*modWheelOutput_, GetFloatParamValue(0, kModWheelIndex) / 127.0f, f); });

    ModuleHandle velocity = AddModule(String("Velocity"));
    velocity->AddOutput(String("Output"), perVoice(velocityOutputs_), 3, 0.0f, 1.0f);
    velocity->SetProcessFunction(
        perVoiceProcess(velocityOutputs_, [](const VeskVoice& v) { return float(v.GetVelocity()) / 127.0f; }));

    ModuleHandle keys = AddModule(String("KeyTracking"));
    keys->AddOutput(String("Output"), perVoice(keyTrackingOutputs_), 4, -1.0f, 1.0f);
    keys->SetProcessFunction(
        perVoiceProcess(keyTrackingOutputs_, [](const VeskVoice& v) { return KeyTrack(v.GetNote()); }));

    ModuleHandle aftertouch = AddModule(String("Aftertouch"));
    aftertouch->AddOutput(String("Output"), perVoice(aftertouchOutputs_), 5, 0.0f, 1.0f);
    aftertouch->SetProcessFunction(
        perVoiceProcess(aftertouchOutputs_, [](const VeskVoice& v) { return float(v.GetPressure()) / 127.0f; }));

    for (uint32_t m = 0; m < SynthData::kMacroCount; ++m) {
        // Module names count from 1 and the records from 0: Macro1 reads macros[0]. A macro is
        // stored in percent, so 25 is written as 0.25.
        ModuleHandle macro = AddModule(String("Macro%1").ArgUInt(m + 1));
        macroOutputs_[m] = MakeBuffer();
        macro->AddOutput(String("Output"), macroOutputs_[m], 2, 0.0f, 1.0f);
        macro->SetProcessFunction(
            [this, m](uint32_t f) { Fill(*macroOutputs_[m], synthData_->global.macros[m] / 100.0f, f); });
    }
}

// Creates one pool's module. Gain, pan and the two tunings have a channel per voice, while the
// four sends have one channel each.
void VeskElement::CreatePoolModule(uint32_t p)
{
    ModuleHandle module = AddModule(String("Pool%1").ArgUInt(p));
    SynthData::PoolRecord& pool = synthData_->pools[p];
    AddVoiceInput(
        *module, "Gain", [p](VeskVoice& v, const BufferHandle& b) { v.SetPoolGainInput(p, b); },
        [&pool](float, float, const BufferHandle& b, uint32_t f) {
            // gainFactor is already linear, so no decibel conversion is needed here, unlike the
            // master gain. The lower limit is the -100 dB factor rather than 0.
            Map::Linear(b->values.data(), f, pool.gainFactor, kPoolGainMin, kSixDbFactor);
        });
    AddVoiceInput(
        *module, "Pan", [p](VeskVoice& v, const BufferHandle& b) { v.SetPoolPanInput(p, b); },
        [&pool](float, float, const BufferHandle& b, uint32_t f) {
            Map::Linear(b->values.data(), f, pool.pan.value, -100.0f, 100.0f);
        });
    for (uint32_t e = 0; e < VeskVoice::kEffectCount; ++e) {
        // One channel: every voice reads the same send modulation.
        const String name(kSendInputs[e]);
        // The single setter hands the same buffer to every voice, so the voices must only read it.
        module->AddInput(
            name,
            [this, p, e](const BufferHandle& b) {
                for (VeskVoice* voice : voices_)
                    voice->SetPoolSendInput(p, e, b);
            },
            kChunk);
        // The effect number follows the canopy, while the stored factors follow the pool record,
        // hence the lookup: for e = 0, DistortionSend reads sendFactors[2]. e is captured by value
        // because the consumer outlives the loop.
        auto consumer = [&pool, e](float, float, const BufferHandle& b, uint32_t f) {
            Map::Linear(b->values.data(), f, pool.sendFactors[kPoolSendOfEffect[e]], kSendMin, kSendMax);
        };
        module->SetInputConsumer(name, HoldingLastValue(std::move(consumer)));
    }
    // Coarse tuning is held within 36 either side of zero and fine tuning within 50; each has its
    // own buffer, and the voice receives them separately.
    AddVoiceInput(
        *module, "CoarseTune", [p](VeskVoice& v, const BufferHandle& b) { v.SetPoolCoarseTuneInput(p, b); },
        [&pool](float, float, const BufferHandle& b, uint32_t f) {
            Map::Linear(b->values.data(), f, pool.coarseTune.value, -36.0f, 36.0f);
        });
    AddVoiceInput(
        *module, "FineTune", [p](VeskVoice& v, const BufferHandle& b) { v.SetPoolFineTuneInput(p, b); },
        [&pool](float, float, const BufferHandle& b, uint32_t f) {
            Map::Linear(b->values.data(), f, pool.fineTune.value, -50.0f, 50.0f);
        });
}

} // namespace DSP::Vesk
