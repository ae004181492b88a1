/*
 * Gives the tests one object that holds the host, the synth data, the MIDI dispatcher and the
 * element together, and runs them without an audio device. LoadPool writes into the same data the
 * element was built on, Connect commits a route to the element's router, and Midi just queues an
 * event. Queued events wait until Block dispatches them and then lets the element process. What
 * the element rendered stays in left and right until the next Block.
 */
#pragma once

// A synthesizer element over a wavetable folder of its own, its modules in the router
// (as the routing controller will register them) and a MIDI dispatcher delivering into
// it, driven block by block through the element framework as the transform does.

#include "vesk/plugin/instrument/WavetableTestSupport.h"
#include "vesk/plugin/synth/pools/SampleTestSupport.h"
#include "vesk/plugin/synth/voices/VoiceEngineTestSupport.h"

#include "vesk/instrument/MIDIDispatcher.h"
#include "vesk/synth/SynthData.h"
#include "vesk/synth/element/VeskElement.h"
#include "vesk/synth/modulation/BasicModule.h"
#include "vesk/synth/modulation/ModulationRouter.h"
#include "vesk/synth/pools/Sample.h"
#include "vesk/synth/voices/VeskVoiceController.h"

#include "dsp/element/ReferenceElementHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <vector>

namespace VeskElementRig {

constexpr uint32_t kChunk = 32;

struct Rig {
    Rig()
    {
        const String root(WavetableTest::WriteDefaultTableFolder(folder.Get() / "tables").c_str());

        // The callback holds its own copy of root, so it stays usable after this constructor has
        // returned.
        element = std::make_shared<DSP::Vesk::VeskElement>(&host, VoiceEngineTest::kRate, 1, data,
                                                           [root] { return root; });
        element->AttachMIDIDispatcher(dispatcher);
        for (const auto& module : element->GetModules())
            element->GetModulationRouter().AddModule(module);
    }

    // Pool p plays a looped full-scale sine over the whole keyboard, root 60.
    void LoadPool(uint32_t p, double hz = 441.0)
    {
        const float rate = VoiceEngineTest::kRate;
        auto clip = SampleTest::MakeClip(folder, {VoiceEngineTest::Sine(hz, uint32_t(rate), 1.0)}, uint32_t(rate),
                                         std::string("p").append(std::to_string(p)).append(".wav"));
        auto sample = std::make_shared<DSP::Vesk::Sample>();
        // A failed ASSERT leaves just this method, with the pool record untouched; the calling
        // test carries on.
        ASSERT_TRUE(clip && sample->Build(1, clip, nullptr, rate, rate, 4.0, nullptr));
        DSP::Vesk::SynthData::PoolRecord& pool = data->pools[p];
        pool.sample = sample;
        pool.clip = clip;
        pool.rootNote = 60.0f;
        pool.lowNote = 0.0f;
        pool.highNote = 127.0f;
        pool.loopEnabled = true;
        pool.retrigger = true;
    }

    void Midi(uint8_t status, uint8_t d1, uint8_t d2, uint32_t offset = 0)
    {
        // Status goes into the top byte and the lowest byte stays zero: 0x90, 60, 127 becomes
        // 0x903C7F00.
        dispatcher->PushEvent({uint32_t(status) << 24 | uint32_t(d1) << 16 | uint32_t(d2) << 8, offset});
    }

    void Connect(const char* source, const char* destination, const char* input, int32_t slot = 0)
    {
        element->GetModulationRouter().ConnectAndCommit(String(source), String("Output"), String(destination),
                                                        String(input), slot);
        element->OnUIServiced();
    }

    // One block through the element framework.
    void Block(uint32_t frames = kChunk, float fill = 0.0f)
    {
        // Both buffers are refilled on each call, so nothing from the previous block is left in
        // them.
        left.assign(frames, fill);
        right.assign(frames, fill);
        float* channels[] = {left.data(), right.data()};
        DSP::ReferenceElementHost::ProcessCall call(host);
        // Dispatching before processing lets events queued since the last block take effect in
        // this one.
        dispatcher->Dispatch(frames);
        element->ProcessMainBus(frames, channels);
    }

    uint32_t Active() const { return element->GetVoiceController()->GetActiveVoiceCount(); }

    // Members are destroyed in reverse order, so the rig lets go of the element before the host it
    // points to and the folder it reads from.
    FileTestSupport::ScratchFolder folder;
    DSP::ReferenceElementHost host;
    std::shared_ptr<DSP::Vesk::SynthData> data = std::make_shared<DSP::Vesk::SynthData>();
    std::shared_ptr<Instrument::MIDIDispatcher> dispatcher = std::make_shared<Instrument::MIDIDispatcher>();
    std::shared_ptr<DSP::Vesk::VeskElement> element;
    std::vector<float> left, right;
};

} // namespace VeskElementRig
