#pragma once

// A synth element with its voice engine, wavetables from a folder of its own, pool 0
// holding a looped sine and a MIDI dispatcher delivering into it; blocks run as the
// transform runs them.

#include "vesk/plugin/instrument/WavetableTestSupport.h"
#include "vesk/plugin/synth/pools/SampleTestSupport.h"
#include "vesk/plugin/synth/voices/VoiceEngineTestSupport.h"

#include "vesk/instrument/MIDIDispatcher.h"
#include "vesk/synth/SynthData.h"
#include "vesk/synth/element/VeskElement.h"
#include "vesk/synth/pools/Sample.h"
#include "vesk/synth/voices/VeskVoiceController.h"

#include "dsp/element/ReferenceElementHost.h"

#include "support/TestHive.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <vector>

// The settings hive is the test's own: the MIDI-learn checks build a DSP set.
class ElementCommandFixture : public ::testing::Test, protected TestHive::Private {
protected:
    static constexpr uint32_t kChunk = 32;

    // Counts the engine's requests that the host look at the parameters again.
    struct Host : DSP::ReferenceElementHost {
        void RequestUpdate() override { ++updates; }
        int updates = 0;
    };

    ElementCommandFixture()
    {
        const String root(WavetableTest::WriteDefaultTableFolder(folder.Get() / "tables").c_str());
        element = std::make_shared<DSP::Vesk::VeskElement>(&host, VoiceEngineTest::kRate, 1, data,
                                                           [root] { return root; });
        data->vesk = element;
        element->SetTarshVoiceAccess(element->GetVoiceController());
        element->AttachMIDIDispatcher(dispatcher);
    }

    void LoadPool0()
    {
        const float rate = VoiceEngineTest::kRate;
        auto clip = SampleTest::MakeClip(folder, {VoiceEngineTest::Sine(441.0, 44100, 1.0)}, uint32_t(rate), "p0.wav");
        auto sample = std::make_shared<DSP::Vesk::Sample>();
        ASSERT_TRUE(clip && sample->Build(1, clip, nullptr, rate, rate, 4.0, nullptr));
        DSP::Vesk::SynthData::PoolRecord& pool = data->pools[0];
        pool.sample = sample;
        pool.clip = clip;
        pool.rootNote = 60.0f;
        pool.highNote = 127.0f;
        pool.loopEnabled = true;
    }

    void Midi(uint8_t status, uint8_t d1, uint8_t d2)
    {
        dispatcher->PushEvent({uint32_t(status) << 24 | uint32_t(d1) << 16 | uint32_t(d2) << 8, 0});
    }

    void Block()
    {
        left.assign(kChunk, 0.0f);
        right.assign(kChunk, 0.0f);
        float* channels[] = {left.data(), right.data()};
        DSP::ReferenceElementHost::ProcessCall call(host);
        dispatcher->Dispatch(kChunk);
        element->ProcessMainBus(kChunk, channels);
    }

    uint32_t Active() const { return element->GetVoiceController()->GetActiveVoiceCount(); }

    FileTestSupport::ScratchFolder folder;
    Host host;
    std::shared_ptr<DSP::Vesk::SynthData> data = std::make_shared<DSP::Vesk::SynthData>();
    std::shared_ptr<Instrument::MIDIDispatcher> dispatcher = std::make_shared<Instrument::MIDIDispatcher>();
    std::shared_ptr<DSP::Vesk::VeskElement> element;
    std::vector<float> left, right;
};
