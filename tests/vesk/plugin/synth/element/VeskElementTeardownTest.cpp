/*
 * Destroys a synth element while its voices sound and its meters are watched, then checks what the
 * remaining references see. A small set owns the element; the fixture builds that set over a
 * scratch wavetable folder, attaches a MIDI dispatcher and registers the element's modules with
 * its router. Tests start the voices through SoundEveryVoice, run further 32-frame blocks and
 * reset the set. A meter delegate without another holder goes with the element and clears its
 * sentries, while one a test still holds lives on with its subscriber.
 */
#include "vesk/synth/element/VeskElement.h"

#include "vesk/plugin/instrument/WavetableTestSupport.h"
#include "vesk/plugin/synth/pools/SampleTestSupport.h"
#include "vesk/plugin/synth/voices/VoiceEngineTestSupport.h"

#include "vesk/instrument/MIDIDispatcher.h"
#include "vesk/meter/MeterSubscriberSentry.h"
#include "vesk/meter/ModResult.h"
#include "vesk/synth/SynthData.h"
#include "vesk/synth/modulation/BasicModule.h"
#include "vesk/synth/modulation/ModulationRouter.h"
#include "vesk/synth/pools/Sample.h"
#include "vesk/synth/voices/VeskVoiceController.h"

#include "dsp/element/DSPSet.h"
#include "dsp/element/ReferenceElementHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace {

using DSP::Vesk::VeskElement;
using Sentry = DSP::Meter::MeterSubscriberSentry<MeterResults::ModResult>;

// A set holding only the synth element, as the product's set holds it.
class SynthOnlySet : public DSP::DSPSetImpl {
public:
    SynthOnlySet(DSP::ElementHost* host, const String& wavetables) : DSPSetImpl(host)
    {
        // Both lambdas capture the path by value, so neither depends on the constructor's
        // reference parameter staying alive.
        GetOrCreateElement(String("Vesk Element"), element, VoiceEngineTest::kRate, 1,
                           [wavetables](DSP::ElementHost* h, float rate, uint32_t format) {
                               return std::make_shared<VeskElement>(h, rate, format,
                                                                    std::make_shared<DSP::Vesk::SynthData>(),
                                                                    [wavetables] { return wavetables; });
                           });
    }
    void Configure(float, uint32_t) override {}

    std::shared_ptr<VeskElement> element;
};

class VeskElementTeardownTest : public ::testing::Test {
protected:
    VeskElementTeardownTest()
    {
        const std::filesystem::path tables = folder.Get() / "tables" / "Analog";
        std::filesystem::create_directories(tables);
        const std::vector<uint8_t> bytes = WavetableTest::FileBytes(0xFFF7AB1Eu, 4, {0, 1, 0, -1});
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the set is built.
        std::ofstream(tables / "Sines.wavetable", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        set = std::make_unique<SynthOnlySet>(&host, String((folder.Get() / "tables").string().c_str()) + "/");
        element = set->element.get();
        element->AttachMIDIDispatcher(dispatcher);
        // SoundEveryVoice connects LFO0 to Filter by module name, so the router is given the
        // modules first.
        for (const auto& module : element->GetModules())
            element->GetModulationRouter().AddModule(module);
    }

    // Every voice sounding pool 0's looped sine, each LFO routed into a meter's target.
    void SoundEveryVoice()
    {
        auto clip = SampleTest::MakeClip(folder, {VoiceEngineTest::Sine(441.0, 44100, 1.0)},
                                         uint32_t(VoiceEngineTest::kRate), "p0.wav");
        auto sample = std::make_shared<DSP::Vesk::Sample>();
        // The && keeps a null clip from reaching Build. A fatal assertion returns from the
        // enclosing function, so this helper has to return void.
        ASSERT_TRUE(clip &&
                    sample->Build(1, clip, nullptr, VoiceEngineTest::kRate, VoiceEngineTest::kRate, 4.0, nullptr));
        DSP::Vesk::SynthData::PoolRecord& pool = element->GetSynthData()->pools[0];
        pool.sample = sample;
        pool.clip = clip;
        pool.rootNote = 60.0f;
        pool.highNote = 127.0f;
        pool.loopEnabled = true;
        // Notes 40 to 71 give 32 note-ons. Status, note and velocity fill the top three bytes of
        // the word: note 40 at velocity 100 is 0x90286400.
        for (uint8_t note = 40; note < 40 + 32; ++note)
            dispatcher->PushEvent({0x90u << 24 | uint32_t(note) << 16 | 100u << 8, 0});
        element->GetModulationRouter().ConnectAndCommit(String("LFO0"), String("Output"), String("Filter"),
                                                        String("Cutoff"), 0);
        // The pushed notes wait in the dispatcher until the first Block dispatches them; the route
        // is committed before that.
        for (int b = 0; b < 20; ++b)
            Block();
    }

    void Block()
    {
        std::vector<float> left(32), right(32);
        float* channels[] = {left.data(), right.data()};
        DSP::ReferenceElementHost::ProcessCall call(host);
        // Dispatching before rendering lets notes pushed since the last block take effect in this
        // one. The ProcessCall above spans both steps.
        dispatcher->Dispatch(32);
        element->ProcessMainBus(32, channels);
    }

    // Members are destroyed in reverse order, so the set and its element go before the dispatcher,
    // the host they point at and the folder. Keep the set declared after these three.
    FileTestSupport::ScratchFolder folder;
    DSP::ReferenceElementHost host;
    std::shared_ptr<Instrument::MIDIDispatcher> dispatcher = std::make_shared<Instrument::MIDIDispatcher>();
    std::unique_ptr<SynthOnlySet> set;
    // Borrowed from the set; a test that resets the set clears this pointer first so that it does
    // not dangle.
    VeskElement* element = nullptr;
};

TEST_F(VeskElementTeardownTest, SetGoesWithSoundingVoicesAndWatchedMeters)
{
    SoundEveryVoice();
    // Without sounding voices the teardown below would prove little.
    ASSERT_GT(element->GetVoiceController()->GetActiveVoiceCount(), 0u);
    std::vector<std::shared_ptr<Sentry>> watching;
    // The returned shared pointer is a temporary and the sentry is given the raw pointer, so the
    // test itself keeps no delegate alive.
    for (const char* key : {"Filter_Cutoff", "LFO0_Rate", "Master_Gain"})
        watching.push_back(Sentry::Create(element->GetModMeterDelegate(String(key)).get()));
    for (int b = 0; b < 20; ++b)
        Block();
    element = nullptr;
    set.reset();
    // The watchers outlive the element; they only forget their meters.
    for (const auto& sentry : watching)
        EXPECT_EQ(sentry->GetDelegate(), nullptr);
}

TEST_F(VeskElementTeardownTest, MeterHoldersAnswerForTheElement)
{
    const auto delegate = element->GetModMeterDelegate(String("LFO2_Depth"));
    DSP::Meter::MeterDSPHolder* holder = delegate->GetHolder();
    EXPECT_EQ(holder->GetHost(), &host);
    EXPECT_EQ(std::any_cast<VeskElement*>(holder->GetElement()), element);
    EXPECT_EQ(holder->GetSampleRate(), VoiceEngineTest::kRate);
    EXPECT_EQ(holder->GetName(), String("LFO2_Depth"));
    // The count is a 512000-byte budget divided by the result size, capped at 4096. A 128-byte
    // result would give 4000; a 64-byte one would give 8000 and be capped.
    EXPECT_EQ(delegate->GetManager().GetCount(), std::min<uint32_t>(512000u / sizeof(MeterResults::ModResult), 4096u));
}

TEST_F(VeskElementTeardownTest, ADelegateKeptByTheEditorOutlivesTheElement)
{
    SoundEveryVoice();
    std::shared_ptr<VeskElement::ModMeterDelegate> kept = element->GetModMeterDelegate(String("Filter_Cutoff"));
    bool destroyed = false;
    kept->GetDestroyedSignal().connect([&] { destroyed = true; });
    auto sentry = Sentry::Create(kept.get());
    Block();
    element = nullptr;
    set.reset();
    // The editor's reference is the last: the subscription still reaches the delegate.
    EXPECT_EQ(kept.use_count(), 1);
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(sentry->GetDelegate(), kept.get());
    EXPECT_EQ(kept->GetSubscriberCount(), 1);
    // The sentry goes before the delegate so that the unsubscription can be read from a live
    // object; dropping the last reference afterwards raises the destroyed signal.
    sentry.reset();
    EXPECT_EQ(kept->GetSubscriberCount(), 0);
    kept.reset();
    EXPECT_TRUE(destroyed);
}

} // namespace
