/*
 * Builds real instrument voices out of sampler players and connects them to a real element, so a
 * test can send pool commands and then see which voices hold a time-stretch instance. SetMode and
 * Ready issue the commands, RunProcessSide executes the pending ones, and ServiceUI handles what
 * is waiting for the UI side. Calls the element makes through the voice access end up as text in
 * the log, in call order.
 */
#pragma once

// A synth element with voices of four pool players each, behind the access the
// time-stretch instance manager uses, keeping a log of what was asked of them.

#include "vesk/plugin/synth/pools/SampleTestSupport.h"

#include "vesk/synth/element/VeskElement.h"
#include "vesk/synth/pools/Sample.h"
#include "vesk/synth/voices/PanTable.h"
#include "vesk/synth/voices/SamplerGen.h"
#include "vesk/synth/voices/TarshPlusData.h"
#include "vesk/synth/voices/TarshVoiceAccess.h"
#include "vesk/timestretch/TarshResampler.h"

#include "vesk/instrument/Voice.h"

#include "dsp/element/ReferenceElementHost.h"

#include <memory>
#include <string>
#include <vector>

namespace TarshTest {

using DSP::Vesk::SamplerGen;
using DSP::Vesk::TarshPlusData;

struct Voices : DSP::Vesk::TarshVoiceAccess {
    Voices(DSP::Vesk::SynthData& data, float rate, uint32_t count = 32, uint32_t players = 4)
    {
        log.reserve(64); // the short entries need no memory of their own
        for (uint32_t v = 0; v < count; ++v) {
            auto voice = std::make_shared<Instrument::Voice>(rate, 2, 32, 1.0f);
            for (uint32_t p = 0; p < players; ++p)
                voice->AddGenerator(std::make_shared<SamplerGen>(rate, 2, 32, &data.pools[p], &pan, &resampler));
            voices.push_back(voice);
        }
    }
    // Stops at the capacity the caller reserved instead of growing the list, so a vector without a
    // reserve stays empty. The pointers are borrowed from the voices member.
    void CollectVoices(std::vector<Instrument::Voice*>& out) override
    {
        for (const auto& v : voices)
            if (out.size() < out.capacity())
                out.push_back(v.get());
    }
    // While limited, the usable voices are the first ones by index: a limit of 8 gives voices 0 to
    // 7, and a limit of 0 gives none.
    void CollectUsableVoices(std::vector<Instrument::Voice*>& out) override
    {
        for (size_t i = 0; i < voices.size() && (!limited || i < limit); ++i)
            if (out.size() < out.capacity())
                out.push_back(voices[i].get());
    }
    void SetVoiceLimit(bool enabled, uint32_t count) override
    {
        limited = enabled;
        limit = count;
        log.push_back(enabled ? "limit " + std::to_string(count) : "unlimited");
    }
    void StopAllAndForgetKeys() override { log.push_back("stop"); }

    // The cast holds because the constructor adds nothing but SamplerGen players, in pool order,
    // so the generator index is the pool index. Null means the player has no instance.
    std::shared_ptr<TarshPlusData> Instance(uint32_t voice, uint32_t pool) const
    {
        return static_cast<SamplerGen*>(voices[voice]->GetGenerator(pool).get())->GetTimeStretchInstance();
    }
    uint32_t HoldingVoices(uint32_t pool) const
    {
        uint32_t n = 0;
        for (uint32_t v = 0; v < voices.size(); ++v)
            n += Instance(v, pool) ? 1 : 0;
        return n;
    }

    // Declared before the voices, whose players get pointers to both: members are destroyed in
    // reverse order.
    DSP::Vesk::PanTable pan;
    KvTarsh::Resampler resampler {1024, 16};
    std::vector<std::shared_ptr<Instrument::Voice>> voices;
    bool limited = false;
    uint32_t limit = 0;
    std::vector<std::string> log;
};

// Commands wait for RunProcessSide, as while audio runs.
struct Synth {
    explicit Synth(float rate = 44100.0f, uint32_t voiceCount = 32, uint32_t players = 4)
        : data(std::make_shared<DSP::Vesk::SynthData>()),
          element(std::make_shared<DSP::Vesk::VeskElement>(&host, rate, 1, data)),
          voices(*data, rate, voiceCount, players)
    {
        data->vesk = element;
        host.SetForcedRunning(true);
        element->SetTarshVoiceAccess(&voices);
    }
    void SetMode(uint32_t pool, uint32_t mode)
    {
        element->SetParamValue(1, String("Pool%1_Pitch_Mode").ArgUInt(pool), mode);
    }
    // Pool in "Vennic RT" with a sample of channels.
    void Ready(uint32_t pool, uint32_t channels = 2)
    {
        SetMode(pool, 1);
        // The samples share one folder, so the pool number goes into the file name: pool 2 writes
        // p2.wav.
        const SampleTest::Channels x(channels, std::vector<float>(64, 0.1f));
        element->SetPoolSample(
            pool,
            SampleTest::MakeSample(folder, x, 44100, std::string("p").append(std::to_string(pool)).append(".wav")));
    }
    void RunProcessSide() { element->ExecutePendingCommands(); }
    void ServiceUI() { element->ServiceUICommands(); }
    void Run()
    {
        RunProcessSide();
        ServiceUI();
    }

    // Order matters here, as the element is constructed from the host and the data.
    FileTestSupport::ScratchFolder folder;
    DSP::ReferenceElementHost host;
    std::shared_ptr<DSP::Vesk::SynthData> data;
    std::shared_ptr<DSP::Vesk::VeskElement> element;
    Voices voices;
};

} // namespace TarshTest
