/*
 * Edit changes connections through the router on the caller's thread, and Chunk takes those
 * changes up under the processing lock by running the router's commands. It then triggers,
 * releases or resets one voice, makes that voice the current channel and processes the modules in
 * the shared live list. Source modules render the banks, whose output buffers the router was given
 * when the modules were added, and the Filter and Master consumers note what arrives in filterSum
 * and masterGain.
 */
#pragma once

// A synthesizer-like modulation graph for the real-time and threaded tests: eight
// voices of source banks behind "ENV0", "ENV1", "LFO0" and "LFO1", a per-voice
// "Filter" "Cutoff" and a global "Master" "Gain", driven chunk by chunk as the
// element does, and a cycle of UI edits in which feedback connections come and go.

#include "vesk/synth/modulation/ModulationRouter.h"
#include "vesk/synth/modulation/ModulationSources.h"

#include "kvbase/util/threads/CriticalSection.h"

#include <memory>
#include <vector>

namespace ModulationTest {

using namespace DSP::Vesk;

inline constexpr uint32_t kChunk = 32;
inline constexpr uint32_t kVoices = 8;

struct Synth {
    // Declared first because members are built in declaration order: the pipe takes this lock's
    // address, and the router takes the pipe and the live list.
    Atomic::CriticalSection processing {"Test Processing"};
    Atomic::CommandPipe pipe {"ModulationRouter Command Pipe",
                              nullptr,
                              Atomic::CommandPipe::kDefaultCapacity,
                              {},
                              &processing,
                              nullptr,
                              nullptr};
    std::shared_ptr<ModuleList> live = std::make_shared<ModuleList>();
    ModulationRouter router {pipe, live};
    // Held by pointer so that a bank keeps its address while the vector grows; the setters made in
    // AddSource refer to the banks directly.
    std::vector<std::unique_ptr<ModulationSources>> banks;
    std::vector<float> filterSum = std::vector<float>(kVoices, 0.0f);
    float masterGain = 0.0f;

    Synth()
    {
        // The banks must exist before the AddSource calls below, which take buffers and references
        // from them.
        for (uint32_t v = 0; v < kVoices; ++v)
            banks.push_back(std::make_unique<ModulationSources>(48000.0f, kChunk, nullptr, nullptr));
        // The range test comes first, so a channel number of 8 or more answers false without
        // indexing the banks.
        router.SetChannelGate([this](uint32_t v) { return v < kVoices && banks[v]->AnyEnvelopeActive(); });
        for (uint32_t i = 0; i < 2; ++i) {
            AddSource(String("ENV%1").ArgUInt(i), i, true);
            AddSource(String("LFO%1").ArgUInt(i), i, false);
        }
        auto filter = std::make_shared<BasicModule>("Filter");
        filter->AddInput("Cutoff", std::vector<BasicModule::Setter>(kVoices, [](const ModBufferHandle&) {}), kVoices,
                         kChunk);
        // Adds the last sample of the chunk, index 31 for 32 frames, so frames must be at least 1.
        filter->SetInputConsumer("Cutoff", [this](float, float, const ModBufferHandle& b, uint32_t frames) {
            filterSum[0] += b->values[frames - 1];
        });
        router.AddModule(filter);
        auto master = std::make_shared<BasicModule>("Master");
        // One setter instead of a list of eight with a channel count, which makes Gain a single
        // input for all voices.
        master->AddInput("Gain", BasicModule::Setter {}, kChunk);
        master->SetInputConsumer(
            "Gain", [this](float, float, const ModBufferHandle& b, uint32_t) { masterGain = b->values[0]; });
        router.AddModule(master);
    }

    // Builds a module with one output buffer and one input setter per voice, all for the same
    // source index. Both setter lists are filled, but only the one that fits the kind of source is
    // handed to the module.
    void AddSource(const String& name, uint32_t index, bool envelope)
    {
        auto module = std::make_shared<BasicModule>(name);
        ModBufferList outputs;
        std::vector<BasicModule::Setter> attack, rate;
        for (uint32_t v = 0; v < kVoices; ++v) {
            ModulationSources& bank = *banks[v];
            outputs.push_back(envelope ? bank.GetEnvelopeOutput(index) : bank.GetLFOOutput(index));
            // Capturing bank by reference binds to the bank itself, not to the loop's local name,
            // so the setter stays usable after the loop for as long as the Synth lives.
            attack.push_back([&bank, index](const ModBufferHandle& b) { bank.GetEnvelope(index)->SetAttackInput(b); });
            rate.push_back([&bank, index](const ModBufferHandle& b) { bank.GetLFO(index)->SetRateInput(b); });
        }
        // Envelopes are registered as type 0 with the range 0 to 1, LFOs as type 1 with the range
        // -1 to 1.
        module->AddOutput("Output", outputs, envelope ? 0 : 1, envelope ? 0.0f : -1.0f, 1.0f);
        if (envelope)
            module->AddInput("Attack", attack, kVoices, kChunk);
        else
            module->AddInput("Rate", rate, kVoices, kChunk);
        // One call renders this source in all eight banks, whichever channel is current.
        module->SetProcessFunction([this, index, envelope](uint32_t frames) {
            for (const auto& bank : banks) {
                if (envelope)
                    bank->RenderEnvelope(index, frames);
                else
                    bank->RenderLFO(index, frames);
            }
        });
        router.AddModule(module);
    }

    // The audio thread's chunk.
    void Chunk(uint32_t chunk)
    {
        Atomic::ScopedLock guard(processing);
        ChunkHoldingTheLock(chunk);
    }

    // For callers that already hold the processing lock; Chunk is the same step with the lock
    // taken.
    void ChunkHoldingTheLock(uint32_t chunk)
    {
        // Runs before the loop over the live list, so that edits are in place before a module is
        // processed.
        router.ProcessCommands();
        const uint32_t voice = chunk % kVoices;
        // The first match wins: chunk 21 divides by 3 and by 7 and triggers voice 5 at offset 21,
        // chunk 7 releases voice 7, and chunk 50 resets voice 2.
        if (chunk % 3 == 0)
            banks[voice]->Trigger(chunk % kChunk);
        else if (chunk % 7 == 0)
            banks[voice]->Release(5);
        else if (chunk % 50 == 0)
            banks[voice]->Reset();
        router.SetCurrentChannel(voice);
        for (const auto& module : *live)
            module->Process(kChunk);
    }

    // One of a cycle of UI edits; feedback connections come and go.
    void Edit(uint32_t step)
    {
        switch (step % 8) {
        case 0:
            router.Connect("ENV0", "Output", "LFO0", "Rate", 0);
            router.Connect("LFO0", "Output", "ENV0", "Attack", 0); // through a delay
            router.Connect("LFO1", "Output", "Filter", "Cutoff", 0);
            router.Connect("ENV1", "Output", "Filter", "Cutoff", 1);
            router.Connect("ENV0", "Output", "Master", "Gain", 2);
            router.Commit();
            break;
        case 1:
            // Steps 1, 9, 17 and 25 pick operations 0, 1, 2 and 3, and step 33 starts again at 0.
            router.SetCombineOperation("Filter", "Cutoff", 0, int32_t(step / 8 % 4));
            router.GetDestinations("ENV0");
            // The parameter notifiers' envelope setters, while the voices render.
            for (const auto& bank : banks) {
                bank->GetEnvelope(0)->SetAttackCurve(float(step % 11) - 5.0f);
                bank->GetEnvelope(1)->SetReleaseCurve(float(step % 7));
                bank->GetEnvelope(1)->SetSustainPercent(float(step % 100));
                bank->GetEnvelope(0)->SetAttackTime(float(step % 50));
                // Only steps with step % 8 == 1 get here, so the flag alternates: true at 1 and
                // 17, false at 9 and 25.
                bank->GetEnvelope(1)->SetInverted(step % 16 == 1);
            }
            break;
        case 2:
            // Frees slot 0 from LFO0, which ends the first feedback loop, before LFO1 takes the
            // same slot.
            router.DisconnectInput("ENV0", "Attack", 0);
            router.Connect("LFO1", "Output", "ENV0", "Attack", 0);
            router.Commit();
            break;
        case 3:
            router.DisconnectInput("Filter", "Cutoff", 1);
            break;
        case 4:
            // Closes a second feedback loop, since step 2 has already connected LFO1 to the attack
            // of ENV0.
            router.ConnectAndCommit("ENV0", "Output", "LFO1", "Rate", 1);
            break;
        case 5:
            router.DisconnectInput("Master", "Gain", 2);
            router.DisconnectInput("LFO1", "Rate", 1);
            break;
        case 6:
            router.DisconnectAll();
            router.Commit();
            break;
        default:
            break;
        }
        pipe.ProcessLow();
    }
};

} // namespace ModulationTest
