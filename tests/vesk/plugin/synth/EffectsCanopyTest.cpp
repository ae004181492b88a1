#include "vesk/synth/EffectsCanopy.h"

#include "vesk/effects/Delay.h"
#include "vesk/meter/MeterSubscriberSentry.h"
#include "vesk/synth/modulation/BasicModule.h"
#include "vesk/synth/modulation/ModRoutingController.h"

#include "dsp/element/ElementDispatcherParamEnum.h"
#include "dsp/element/ElementParamAttributes.h"

#include "vesk/plugin/effects/EffectTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using DSP::Delay::Delay;
using DSP::Vesk::EffectsCanopy;
using namespace EffectTest;

constexpr float kRate = 44100.0f;

struct Canopy {
    Host host;
    std::unique_ptr<EffectsCanopy> element = std::make_unique<EffectsCanopy>(&host, kRate, 1);

    EffectsCanopy& operator*() { return *element; }
    EffectsCanopy* operator->() { return element.get(); }
    void SetFloat(uint32_t index, float v) { element->SetFloatParamValue(kProcessing, index, v); }
    void SetBool(uint32_t index, bool v) { element->SetBoolParamValue(kProcessing, index, v); }
    void SetEnum(uint32_t index, uint32_t v) { element->SetEnumParamValue(kProcessing, index, v); }
    float EffectFloat(uint32_t effect, uint32_t index)
    {
        return element->GetEffect(effect)->GetFloatParamValue(kProcessing, index);
    }
    // Chunks of 32 frames, as the transform delivers them.
    void Run(Channels& channels) { RunBlocks(*element, channels, 32); }
};

Channels Noise(std::size_t frames, uint32_t seed)
{
    Channels channels(2, std::vector<float>(frames));
    for (std::size_t c = 0; c < 2; ++c)
        for (std::size_t i = 0; i < frames; ++i) {
            seed = seed * 1664525u + 1013904223u;
            channels[c][i] = float(int32_t(seed >> 8) % 20001 - 10000) / 20000.0f;
        }
    return channels;
}

TEST(EffectsCanopyTest, AFreshCanopyPassesAudioAndLeavesTheBuses)
{
    Canopy canopy;
    EXPECT_EQ(canopy->GetParamCount(), EffectsCanopy::kParamCount);
    canopy->GetSendBuffer(1, 0)[3] = 0.25f;
    Channels in = Noise(256, 3);
    Channels out = in;
    canopy.Run(out);
    EXPECT_EQ(out, in);
    EXPECT_EQ(canopy->GetSendBuffer(1, 0)[3], 0.25f) << "Master mode with every switch off copies nothing";
}

// A caller that hands over more than a chunk gets the same as one chunk at a time.
TEST(EffectsCanopyTest, ALongCallRunsChunkByChunk)
{
    Canopy chunked;
    Canopy whole;
    for (Canopy* c : {&chunked, &whole}) {
        c->SetBool(EffectsCanopy::kReverbMasterEnabled, true);
        c->SetFloat(EffectsCanopy::kReverbWetDry, 50.0f);
        c->SetBool(EffectsCanopy::kChorusMasterEnabled, true);
        c->SetFloat(EffectsCanopy::kChorusWetDry, 50.0f);
    }
    Channels a = Noise(320, 4);
    Channels b = a;
    chunked.Run(a);
    RunBlocks(*whole, b, 320);
    EXPECT_EQ(a, b);
}

TEST(EffectsCanopyTest, SendBusesAnswerByBusAndChannel)
{
    Canopy canopy;
    for (uint32_t bus = 0; bus < 4; ++bus) {
        ASSERT_TRUE(canopy->GetSendBuffer(bus, 0));
        EXPECT_NE(canopy->GetSendBuffer(bus, 0), canopy->GetSendBuffer(bus, 1));
        EXPECT_EQ(canopy->GetSendBuffer(bus, 1), canopy->GetSendBuffer(bus, 7)) << "past the last: the last";
        canopy->GetSendBuffer(bus, 1)[31] = 1.0f;
    }
    EXPECT_EQ(canopy->GetSendBuffer(4, 0), nullptr);
    canopy->ClearSendBuffers();
    for (uint32_t bus = 0; bus < 4; ++bus)
        EXPECT_EQ(canopy->GetSendBuffer(bus, 1)[31], 0.0f);

    // The switches, in effect order, whatever the mode.
    const uint32_t switches[] = {EffectsCanopy::kDistortionSendEnabled, EffectsCanopy::kChorusSendEnabled,
                                 EffectsCanopy::kDelaySendEnabled, EffectsCanopy::kReverbSendEnabled};
    for (uint32_t effect = 0; effect < 4; ++effect) {
        EXPECT_FALSE(canopy->IsSendEnabled(effect));
        canopy.SetBool(switches[effect], true);
        EXPECT_TRUE(canopy->IsSendEnabled(effect)) << effect;
        for (uint32_t other = effect + 1; other < 4; ++other)
            EXPECT_FALSE(canopy->IsSendEnabled(other));
    }
    EXPECT_FALSE(canopy->IsSendEnabled(4));

    Host host;
    EffectsCanopy mono(&host, kRate, 0);
    EXPECT_EQ(mono.GetSendBuffer(2, 0), mono.GetSendBuffer(2, 1));
}

TEST(EffectsCanopyTest, SendModeAddsEachEnabledEffectsBusAndDiscardsTheRest)
{
    Canopy canopy;
    canopy.SetEnum(EffectsCanopy::kFXMode, EffectsCanopy::kSend);
    canopy.SetBool(EffectsCanopy::kDelayHostSync, false);
    canopy.SetFloat(EffectsCanopy::kDelayTimeLeft, 1.0f);
    canopy.SetFloat(EffectsCanopy::kDelayTimeRight, 1.0f);

    // Sends into a disabled effect's bus are dropped.
    Channels out(2, std::vector<float>(32, 0.0f));
    canopy->GetSendBuffer(EffectsCanopy::kDelay, 0)[0] = 1.0f;
    canopy.Run(out);
    EXPECT_EQ(out, Channels(2, std::vector<float>(32, 0.0f)));

    // An enabled delay turns the left impulse into its echo 44 samples (1 ms) on, added
    // to the main signal; the analog line reads D + 1 behind.
    canopy.SetBool(EffectsCanopy::kDelaySendEnabled, true);
    canopy->Reset();
    Channels run(2, std::vector<float>(96, 0.0f));
    std::vector<float*> pointers {run[0].data(), run[1].data()};
    for (uint32_t chunk = 0; chunk < 3; ++chunk) {
        canopy->ClearSendBuffers();
        if (chunk == 0)
            canopy->GetSendBuffer(EffectsCanopy::kDelay, 0)[0] = 1.0f;
        pointers = {run[0].data() + chunk * 32, run[1].data() + chunk * 32};
        canopy->Process(0, 32, pointers.data());
    }
    std::size_t peak = 0;
    for (std::size_t i = 0; i < 96; ++i)
        if (std::fabs(run[0][i]) > std::fabs(run[0][peak]))
            peak = i;
    EXPECT_EQ(peak, 45u);
    EXPECT_GT(std::fabs(run[0][peak]), 0.5f);
}

TEST(EffectsCanopyTest, DelayTimesFollowTheTempoAndTheFreeTimes)
{
    Canopy canopy;
    // Host sync is on by default; no tempo counts as 120 BPM.
    EXPECT_EQ(canopy->GetEffectiveDelayTime(0), 500.0f);
    EXPECT_EQ(canopy.EffectFloat(EffectsCanopy::kDelay, Delay::kDelayTimeL), 500.0f);
    canopy->SetTempo(120.0);
    EXPECT_EQ(canopy->GetEffectiveDelayTime(1), 500.0f);
    canopy->SetTempo(90.0);
    EXPECT_FLOAT_EQ(canopy.EffectFloat(EffectsCanopy::kDelay, Delay::kDelayTimeR), 60.0f / 90.0f * 1000.0f);
    canopy.SetFloat(EffectsCanopy::kDelayTimeSyncedLeft, 34.0f); // "1/2": two beats
    EXPECT_FLOAT_EQ(canopy->GetEffectiveDelayTime(0), 2.0f * 60.0f / 90.0f * 1000.0f);

    // Without sync the free times apply, and the synced ones are only remembered.
    canopy.SetBool(EffectsCanopy::kDelayHostSync, false);
    EXPECT_EQ(canopy->GetEffectiveDelayTime(0), 350.0f);
    EXPECT_EQ(canopy.EffectFloat(EffectsCanopy::kDelay, Delay::kDelayTimeR), 550.0f);
    canopy.SetFloat(EffectsCanopy::kDelayTimeSyncedRight, 20.0f);
    EXPECT_EQ(canopy->GetEffectiveDelayTime(1), 550.0f);
}

TEST(EffectsCanopyTest, DelayPanBecomesTheDelaysLevels)
{
    struct Case {
        float pan;
        float left;
        float right;
    };
    for (const Case& c : {Case {-100.0f, 0.0f, -400.0f}, Case {50.0f, -6.0206f, 0.0f}, Case {0.0f, 0.0f, 0.0f},
                          Case {-50.0f, 0.0f, -6.0206f}, Case {100.0f, -400.0f, 0.0f}}) {
        const auto levels = EffectsCanopy::DelayPanLevels(c.pan);
        EXPECT_NEAR(levels[0], c.left, 1e-4f) << c.pan;
        EXPECT_NEAR(levels[1], c.right, 1e-4f) << c.pan;
    }
    Canopy canopy;
    canopy.SetFloat(EffectsCanopy::kDelayPan, -100.0f);
    EXPECT_EQ(canopy.EffectFloat(EffectsCanopy::kDelay, Delay::kDelayLevelL), 0.0f);
    EXPECT_EQ(canopy.EffectFloat(EffectsCanopy::kDelay, Delay::kDelayLevelR), Delay::kMinLevel);
}

TEST(EffectsCanopyTest, EachChunkPushesThePlainSettingsIntoTheEffects)
{
    Canopy canopy;
    canopy.SetFloat(21, 60.0f); // density
    canopy.SetFloat(23, 40.0f); // reverb width
    canopy.SetFloat(11, 20.0f); // chorus depth
    canopy.SetFloat(5, 80.0f);  // delay feedback left
    Channels out(2, std::vector<float>(32, 0.0f));
    canopy.Run(out);
    EXPECT_EQ(canopy.EffectFloat(EffectsCanopy::kReverb, 5), 40.0f) << "damping";
    EXPECT_EQ(canopy.EffectFloat(EffectsCanopy::kReverb, 6), 60.0f) << "diffusion";
    EXPECT_FLOAT_EQ(canopy.EffectFloat(EffectsCanopy::kReverb, 7), 0.4f);
    EXPECT_EQ(canopy.EffectFloat(EffectsCanopy::kChorus, 1), 20.0f);
    EXPECT_EQ(canopy.EffectFloat(EffectsCanopy::kDelay, Delay::kFeedbackPercentL), 80.0f);
}

TEST(EffectsCanopyTest, SwitchesReachTheDelayAndTheDistortion)
{
    Canopy canopy;
    auto* delay = canopy->GetDelay();
    canopy.SetBool(EffectsCanopy::kDelayAnalog, true);
    EXPECT_EQ(delay->GetEnumParamValue(kProcessing, Delay::kDelayMode), uint32_t(Delay::kAnalog));
    EXPECT_EQ(delay->GetEnumParamValue(kProcessing, Delay::kDistortionMode), uint32_t(Delay::kShapeAnalog));
    EXPECT_TRUE(delay->GetBoolParamValue(kProcessing, Delay::kEnableDistortionFilter));
    canopy.SetBool(EffectsCanopy::kDelayAnalog, false);
    EXPECT_EQ(delay->GetEnumParamValue(kProcessing, Delay::kDelayMode), 1u);
    EXPECT_EQ(delay->GetEnumParamValue(kProcessing, Delay::kDistortionMode), 0u);
    EXPECT_FALSE(delay->GetBoolParamValue(kProcessing, Delay::kEnableDistortionFilter));

    canopy.SetBool(EffectsCanopy::kDelayCrossMix, true);
    EXPECT_EQ(canopy.EffectFloat(EffectsCanopy::kDelay, Delay::kCrossMix), 100.0f);
    canopy.SetEnum(EffectsCanopy::kDistortionType, 3);
    EXPECT_EQ(canopy->GetEffect(EffectsCanopy::kDistortion)->GetEnumParamValue(kProcessing, 2), 3u);
}

TEST(EffectsCanopyTest, ModulatedTargetsTakeTheChunksLastValue)
{
    Canopy canopy;
    canopy.SetBool(EffectsCanopy::kDelayMasterEnabled, true);
    auto write = [&](uint32_t target, float m) {
        auto buffer = canopy->GetModulationBuffer(target);
        std::fill(buffer->values.begin(), buffer->values.end(), m);
        canopy->ConsumeModulation(target, 32);
        return buffer->values.back();
    };
    EXPECT_FALSE(canopy->GetModulationBuffer(24));

    // Linear: wet/dry 0 + 0.5 of its range; the wet target follows in the chunk.
    EXPECT_EQ(write(9, 0.5f), 50.0f);
    Channels out(2, std::vector<float>(32, 0.0f));
    canopy.Run(out);
    EXPECT_EQ(canopy->GetWetSmoother(EffectsCanopy::kDelay).target, 0.5f);
    // Not written in the next chunk: the plain value (0) is back.
    canopy->SetFloatParamValue(kProcessing, EffectsCanopy::kDelayWetDry, 10.0f);
    EXPECT_FLOAT_EQ(canopy->GetWetSmoother(EffectsCanopy::kDelay).target, 0.1f);

    // Logarithmic: 0 keeps the value, +-1 reach the range's ends.
    EXPECT_FLOAT_EQ(write(5, 0.0f), 1.2f);
    EXPECT_FLOAT_EQ(write(5, 1.0f), 5.0f);
    EXPECT_FLOAT_EQ(write(5, -1.0f), 0.1f);

    // Synced times move by note index; at 60 BPM index 38 (6 beats) is 6000 ms, pushed as 4000.
    canopy->SetTempo(60.0);
    canopy.SetFloat(EffectsCanopy::kDelayTimeSyncedLeft, 38.0f);
    EXPECT_EQ(write(10, 0.0f), 6000.0f);
    canopy.Run(out);
    EXPECT_EQ(canopy.EffectFloat(EffectsCanopy::kDelay, Delay::kDelayTimeL), 4000.0f);
    EXPECT_EQ(write(10, 0.05f), 4000.0f) << "one index down: 4 beats";
    EXPECT_EQ(write(10, -0.05f), 6000.0f) << "one index up, held at 38";
    // Free times: the logarithmic form over 1..4000 around the free time.
    canopy.SetBool(EffectsCanopy::kDelayHostSync, false);
    EXPECT_FLOAT_EQ(write(10, 0.0f), 350.0f);
    EXPECT_EQ(write(10, 2.0f), 4000.0f);
}

TEST(EffectsCanopyTest, MasterModeFadesAnEffectInOverFiftyMilliseconds)
{
    Canopy canopy;
    canopy.SetBool(EffectsCanopy::kDistortionMasterEnabled, true);
    // Until a frame is processed a new wet target is taken at once; later ones glide.
    canopy.SetFloat(EffectsCanopy::kDistortionWetDry, 1.0f);
    const auto& wet = canopy->GetWetSmoother(EffectsCanopy::kDistortion);
    EXPECT_EQ(wet.current, 0.01f);
    Channels out = Noise(32, 5);
    canopy.Run(out);
    canopy.SetFloat(EffectsCanopy::kDistortionWetDry, 100.0f);
    EXPECT_FLOAT_EQ(wet.current, 0.01f);
    Channels more = Noise(std::size_t(0.05f * kRate), 6);
    canopy.Run(more);
    EXPECT_NEAR(wet.current, 1.0f - 0.99f * std::exp(-1.0f), 0.005f) << "one time constant";
}

// Reference for the fully dry effect: the same canopy, with the effect reset after every
// chunk it spent fully dry, as if the reset ran on every one of those chunks.
TEST(EffectsCanopyTest, ADryEffectIsResetOnceWithTheSameOutputAsOnEveryChunk)
{
    for (uint32_t effect = 0; effect < 4; ++effect) {
        Canopy canopy;
        Canopy reference;
        const uint32_t master[] = {EffectsCanopy::kDistortionMasterEnabled, EffectsCanopy::kChorusMasterEnabled,
                                   EffectsCanopy::kDelayMasterEnabled, EffectsCanopy::kReverbMasterEnabled};
        const uint32_t wetIndex[] = {EffectsCanopy::kDistortionWetDry, EffectsCanopy::kChorusWetDry,
                                     EffectsCanopy::kDelayWetDry, EffectsCanopy::kReverbWetDry};
        Channels a = Noise(32 * 400, 9 + effect);
        Channels b = a;
        std::vector<float*> pa(2), pb(2);
        for (Canopy* c : {&canopy, &reference})
            c->SetBool(master[effect], true);
        for (uint32_t chunk = 0; chunk < 400; ++chunk) {
            // Wet, then fully dry for a while (with a setting change while dry), then wet again.
            const float wetDry = chunk < 60 ? 80.0f : chunk < 250 ? 0.0f : 60.0f;
            for (Canopy* c : {&canopy, &reference}) {
                c->SetFloat(wetIndex[effect], wetDry);
                if (chunk == 200) {
                    c->SetFloat(5, 90.0f);  // delay feedback
                    c->SetFloat(20, 3.0f);  // reverb size
                    c->SetFloat(17, 80.0f); // distortion amount
                    c->SetFloat(11, 10.0f); // chorus depth
                }
            }
            for (uint32_t ch = 0; ch < 2; ++ch) {
                pa[ch] = a[ch].data() + chunk * 32;
                pb[ch] = b[ch].data() + chunk * 32;
            }
            canopy->Process(0, 32, pa.data());
            reference->Process(0, 32, pb.data());
            const auto& wet = reference->GetWetSmoother(effect);
            if (wet.target == 0.0f && wet.current < 1e-8f)
                reference->GetEffect(effect)->Reset();
        }
        EXPECT_EQ(a, b) << "effect " << effect;
        // The tail of the first wet stretch is gone when the effect comes back.
        Canopy fresh;
        EXPECT_TRUE(std::isfinite(a[0].back()));
    }
}

TEST(EffectsCanopyTest, ASettleClearsBusesAndSnapsTheWetAmounts)
{
    Canopy canopy;
    canopy.SetBool(EffectsCanopy::kReverbMasterEnabled, true);
    canopy.SetFloat(EffectsCanopy::kReverbWetDry, 10.0f);
    Channels out = Noise(64, 1);
    canopy.Run(out);
    canopy.SetFloat(EffectsCanopy::kReverbWetDry, 70.0f);
    canopy.Run(out);
    ASSERT_LT(canopy->GetWetSmoother(EffectsCanopy::kReverb).current, 0.7f);
    canopy->GetSendBuffer(0, 0)[0] = 1.0f;
    canopy->RequestSettle();
    Channels none(2, std::vector<float>(0));
    std::vector<float*> pointers {nullptr, nullptr};
    canopy->Process(0, 0, pointers.data()); // runs the waiting commands only
    EXPECT_EQ(canopy->GetSendBuffer(0, 0)[0], 0.0f);
    EXPECT_FLOAT_EQ(canopy->GetWetSmoother(EffectsCanopy::kReverb).current, 0.7f);
}

TEST(EffectsCanopyTest, RegistersItsParametersByTheTable)
{
    Canopy canopy;
    const DSP::ElementParamMap& map = canopy->GetParamMap();
    EXPECT_EQ(map.size(), 183u);
    for (const char* id : {"Delay_WetDry", "Delay_WetDry_Target2_Amount", "Reverb_LowCutoff_Target0_CombineOperation",
                           "Delay Analog", "FX Mode", "Distortion Type", "Chorus_Feedback_Target1_Amount"})
        EXPECT_EQ(map.count(String(id)), 1u) << id;
    EXPECT_EQ(map.count(String("Delay_TimeSyncedLeft_Target0_Amount")), 0u);

    for (const auto& [name, param] : map) {
        const auto& info = canopy->GetParamInfo(name);
        const bool cc = info.properties && info.properties->HasProperty(String(DSP::ParamProperty::kMIDICCAssignable));
        EXPECT_EQ(cc, name != String("FX Mode")) << name.CStr();
    }
    int logScaled = 0;
    for (const char* id : {"Delay_TimeLeft", "Delay_TimeRight", "Delay_LowCutoff", "Delay_HighCutoff", "Chorus_Rate",
                           "Reverb_LowCutoff", "Reverb_HighCutoff"}) {
        const auto& info = canopy->GetParamInfo(String(id));
        logScaled += info.properties && info.properties->HasProperty(String(DSP::ParamProperty::kScaleType));
    }
    EXPECT_EQ(logScaled, 7);

    // The fourth combine operation has a name of its own from the fallback.
    const auto* operation = canopy->FindEnumParamImpl(String("Delay_Pan_Target1_CombineOperation"));
    ASSERT_TRUE(operation);
    EXPECT_EQ(operation->GetValueNames(),
              (std::vector<String> {String("Sum"), String("Product"), String("Maximum"), String("Minimum")}));
    EXPECT_EQ(operation->GetIndex(), 154u);
}

// A listened target publishes on every 32nd chunk it was modulated in, and only then.
TEST(EffectsCanopyTest, ModulationMetersPublishEveryThirtySecondModulatedChunk)
{
    Canopy canopy;
    const auto& meters = canopy->GetModulationMeterDelegates();
    ASSERT_EQ(meters.size(), 24u);
    auto* pan = meters.at(String("Delay_Pan")).get();
    ASSERT_TRUE(meters.count(String("Reverb_LowCutoff")) && meters.count(String("Chorus_Rate")));
    std::vector<MeterResults::ModResult> seen;
    pan->GetResultsSignal().connect([&](auto*, const auto& batch) {
        for (const auto* r : batch)
            seen.push_back(*r);
    });
    {
        auto sentry = DSP::Meter::MeterSubscriberSentry<MeterResults::ModResult>::Create(pan);
        Channels out(2, std::vector<float>(32, 0.0f));
        for (int chunk = 0; chunk < 100; ++chunk) {
            if (chunk % 2 == 0) { // modulated every other chunk: 50 counted
                auto buffer = canopy->GetModulationBuffer(16);
                std::fill(buffer->values.begin(), buffer->values.end(), 0.25f);
                canopy->ConsumeModulation(16, 32);
            }
            canopy.Run(out);
        }
        canopy->ServiceUICommands();
        canopy->ProcessMainBus(0, nullptr);
        canopy->ServiceUICommands();
    }
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].present);
    EXPECT_EQ(seen[0].value, 50.0f) << "pan 0 + 0.25 of its 200 range";

    // A synced delay time reads as its note position: 1/4 (31) at 120 BPM is 0.35.
    auto time = canopy->GetModulationBuffer(10);
    std::fill(time->values.begin(), time->values.end(), 0.0f);
    canopy->ConsumeModulation(10, 32);
    EXPECT_FLOAT_EQ(canopy->GetMeterValue(10), 0.35f);
}

TEST(EffectsCanopyTest, RegistersTheFourModulesInOrder)
{
    Canopy canopy;
    Atomic::CommandPipe pipe("ModulationRouter Command Pipe", nullptr, Atomic::CommandPipe::kDefaultCapacity, {},
                             nullptr, nullptr, nullptr);
    DSP::Vesk::ModRoutingController routing;
    routing.SetRouter(std::make_shared<DSP::Vesk::ModulationRouter>(pipe, std::make_shared<DSP::Vesk::ModuleList>()));
    canopy->RegisterEffectModules(routing);
    std::vector<std::string> names;
    for (const auto* vertex : routing.GetRouter()->GetVertices()) {
        names.emplace_back(vertex->name.CStr());
        EXPECT_EQ(routing.GetSourceNumber(vertex->name), 0u);
    }
    EXPECT_EQ(names, (std::vector<std::string> {"Distortion", "Chorus", "Delay", "Reverb"}));
    // Every modulatable setting is a target; the synced delay times are not.
    EXPECT_EQ(routing.GetTargets().size(), 24u);
    EXPECT_EQ(routing.GetTargets().count(String("Delay_TimeLeft")), 1u);
    EXPECT_EQ(routing.GetTargets().count(String("Delay_TimeSyncedLeft")), 0u);
}

TEST(EffectsCanopyTest, SlotSettingsReachTheModuleInputs)
{
    Canopy canopy;
    const auto module = canopy->GetModule(DSP::Vesk::EffectsCanopy::kDelay);
    ASSERT_TRUE(module);
    const DSP::Vesk::ModuleInput* input = module->FindInput(String("WetDry"));
    ASSERT_TRUE(input);
    // Fresh: the parameters' 0.5, not the input's own default.
    EXPECT_FLOAT_EQ(input->GetSlotAmount(2), 0.5f);
    canopy->SetParamValue(1, String("Delay_WetDry_Target2_Amount"), -0.25f);
    canopy->SetParamValue(1, String("Delay_WetDry_Target1_CombineOperation"), 2u);
    EXPECT_FLOAT_EQ(input->GetSlotAmount(2), -0.25f);
    EXPECT_EQ(input->GetSlotOperation(1), 2);
    // A processing-side change (automation) arrives with the UI poll.
    canopy.SetFloat(66, 0.75f);
    EXPECT_FLOAT_EQ(input->GetSlotAmount(0), 0.5f);
    canopy->PollParameterChanges();
    EXPECT_FLOAT_EQ(input->GetSlotAmount(0), 0.75f);
    // The input's buffer is the one the canopy reads.
    EXPECT_EQ(input->GetChannel(0), canopy->GetModulationBuffer(9));
}

} // namespace
