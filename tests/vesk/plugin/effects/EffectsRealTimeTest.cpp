// Test labels: realtime
// Processing and the change callbacks of every effect must neither allocate nor wait on
// a lock but the processing lock, and the scratch pools they use must never find another
// thread inside: 32-frame blocks with parameter changes from the UI side between them.

#include "vesk/effects/ChorusEffect.h"
#include "vesk/effects/Delay.h"
#include "vesk/effects/Distortion.h"
#include "vesk/effects/Maximizer.h"
#include "vesk/effects/NonHLVMaximizer.h"
#include "vesk/effects/Reverb.h"
#include "vesk/effects/ReverseDelayLine.h"
#include "vesk/meter/MeterSubscriberSentry.h"
#include "vesk/synth/EffectsCanopy.h"
#include "vesk/synth/Global.h"

#include "vesk/plugin/effects/EffectTestSupport.h"

#include "support/RealTimeProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace EffectTest;

using RealTimeProbe::AllowedLock;
using RealTimeProbe::CountDuring;
using RealTimeProbe::Counts;

// The only locks a block may wait for, each with why it may.
std::vector<AllowedLock> AllowedLocks(Host& host)
{
    // The entry names the mutex of the host passed in, so the list holds for that host alone and
    // has to be built again for another one.
    return {{RealTimeProbe::MutexOf(host.GetProcessingLock()),
             "the element's processing lock: the design's one wait, the UI side holds it only briefly"}};
}

// Posts the changes for a block on the UI side, then processes it under the probe.
void ExpectRealTime(DSP::ElementDispatcher& element, Host& host, const std::function<void(int)>& change)
{
    // Built once before the loop and outside the probe, like the channel buffers below, so these
    // allocations are not counted against the element.
    const std::vector<AllowedLock> allowed = AllowedLocks(host);
    const uint32_t channelCount = element.GetChannelCount();
    Channels channels(channelCount, std::vector<float>(32, 0.0f));
    std::vector<float*> pointers(channelCount);
    for (int block = 0; block < 400; ++block) {
        change(block);
        for (uint32_t c = 0; c < channelCount; ++c) {
            // The signal runs through 61 levels from -1.5 to 1.5, so it passes full scale on both
            // sides. Frame 1 of block 0 on channel 0 is (1 * 7 % 61 - 30) / 20 = -1.15; channel 1
            // multiplies by 8 and so differs. It is written anew for each block because Process
            // leaves its output in the same buffers.
            for (int i = 0; i < 32; ++i)
                channels[c][std::size_t(i)] = float(((block * 32 + i) * (7 + int(c))) % 61 - 30) / 20.0f;
            pointers[c] = channels[c].data();
        }
        Counts counts;
        {
            DSP::ReferenceElementHost::ProcessCall call(host);
            // Only Process is inside the probe. What the change function, the call object and the
            // UI servicing do is not counted, so code that must obey the real-time rule has to be
            // reached from Process to be tested here.
            counts = CountDuring([&] { element.Process(0, 32, pointers.data()); });
        }
        // This comes after the probe has closed, since the UI side is free to allocate.
        element.ServiceUICommands();
        element.PollParameterChanges();
        // Blocks 0 to 4 are processed but not judged, which leaves 395 that are. A setting that
        // first changes in a later block gets no warm-up of its own.
        if (block < 5)
            continue; // warm-up: the UI FIFO may still grow to its working size
        // A fatal assertion leaves only this helper, at the first bad block; the calling test
        // still goes on to its own final check.
        ASSERT_EQ(counts.allocations, 0) << "block " << block;
        ASSERT_EQ(RealTimeProbe::UnlistedLocks(counts.locked, allowed), "") << "block " << block;
        // The pools' locks are only ever tried, and nobody else is inside a pool.
        ASSERT_EQ(counts.busyTries, 0) << "block " << block;
    }
}

TEST(EffectsRealTimeTest, DistortionAllocatesNothingAndTakesNoOtherLock)
{
    // The host comes before the element here and in the tests below: the element is given its
    // address, so the host must be built first and destroyed last.
    Host host;
    DSP::Distortion::Distortion element(&host, 44100.0f, 1);
    ExpectRealTime(element, host, [&](int block) {
        element.SetFloatParamValue(kUI, 0, float(block % 101));
        element.SetFloatParamValue(kUI, 1, float((block * 7) % 101));
        element.SetEnumParamValue(kUI, 2, uint32_t(block % 6));
    });
    // The last block posts 399 % 6 = 3. Reading it on the processing side shows that the posted
    // changes really arrive there, without which the counts would say nothing about the change
    // callbacks.
    EXPECT_EQ(element.GetEnumParamValue(kProcessing, 2), 399u % 6u);
}

TEST(EffectsRealTimeTest, ChorusAllocatesNothingAndTakesNoOtherLock)
{
    Host host;
    DSP::ChorusEffect::ChorusEffect element(&host, 44100.0f, 1);
    ExpectRealTime(element, host, [&](int block) {
        element.SetFloatParamValue(kUI, 0, 4.0f + float(block % 66));
        element.SetFloatParamValue(kUI, 1, float(block % 101));
        element.SetFloatParamValue(kUI, 2, 0.1f + float(block % 5));
        element.SetFloatParamValue(kUI, 3, float((block * 3) % 101));
        element.SetFloatParamValue(kUI, 4, float(block % 199) - 99.0f);
        // True in blocks 49, 99 and so on up to 399 only, so the switch goes on for a single block
        // and both of its edges fall under the probe after the warm-up.
        element.SetBoolParamValue(kUI, 5, block % 50 == 49);
    });
    EXPECT_EQ(element.GetFloatParamValue(kProcessing, 1), float(399 % 101));
}

TEST(EffectsRealTimeTest, ReverbAllocatesNothingAndTakesNoOtherLock)
{
    Host host;
    DSP::Reverb::Reverb element(&host, 44100.0f, 1);
    ExpectRealTime(element, host, [&](int block) {
        element.SetFloatParamValue(kUI, 0, float(block % 201));
        // The modulus is larger than the number of blocks, so this value climbs steadily from 20
        // to 419 and does not wrap.
        element.SetFloatParamValue(kUI, 1, 20.0f + float(block % 981));
        element.SetFloatParamValue(kUI, 2, 2000.0f + float((block * 97) % 18001));
        element.SetFloatParamValue(kUI, 3, float(block % 101));
        element.SetFloatParamValue(kUI, 4, 0.25f + float(block % 4));
        element.SetFloatParamValue(kUI, 5, float((block * 3) % 101));
        element.SetFloatParamValue(kUI, 6, float((block * 5) % 101));
        element.SetFloatParamValue(kUI, 7, float(block % 3));
        element.SetFloatParamValue(kUI, 8, float(block % 101));
        element.SetBoolParamValue(kUI, 9, block % 40 == 39);
        element.SetEnumParamValue(kUI, 11, uint32_t(block % 3));
    });
    EXPECT_EQ(element.GetEnumParamValue(kProcessing, 11), 399u % 3u);
}

TEST(EffectsRealTimeTest, LimiterAllocatesNothingAndTakesNoOtherLock)
{
    Host host;
    // The last argument leaves zero latency off, so the run starts with the look-ahead in use.
    DSP::Shared::NonHLVMaximizer::NonHLVMaximizer element(&host, 44100.0f, 1, false);
    ExpectRealTime(element, host, [&](int block) {
        element.SetFloatParamValue(kUI, 0, -float(block % 21));
        element.SetFloatParamValue(kUI, 1, -float((block * 3) % 21));
        element.SetFloatParamValue(kUI, 2, 10.0f + float(block % 491));
        element.SetFloatParamValue(kUI, 3, 10.0f + float((block * 7) % 491));
        element.SetBoolParamValue(kUI, 4, block % 30 == 29);
        element.SetBoolParamValue(kUI, 5, block % 2 == 0);
        // Each of the two values is held for 25 blocks, or 800 frames, before the next change.
        element.SetEnumParamValue(kUI, 6, uint32_t((block / 25) % 2));
        element.SetFloatParamValue(kUI, 7, float(block % 11) / 10.0f);
    });
    // 399 is 19 times 21, so the last value posted is -0, which compares equal to 0.
    EXPECT_EQ(element.GetFloatParamValue(kProcessing, 0), -float(399 % 21));
}

TEST(EffectsRealTimeTest, DelayInEveryModeAllocatesNothingAndTakesNoOtherLock)
{
    using DSP::Delay::Delay;
    Host host;
    Delay element(&host, 44100.0f, 1);
    ExpectRealTime(element, host, [&](int block) {
        element.SetEnumParamValue(kUI, Delay::kDelayMode, uint32_t((block / 40) % 3));
        // Seven blocks per value against 40 per delay mode lets each of the three modes meet all
        // six values: blocks 0 to 39 already take mode 0 through values 0 to 5.
        element.SetEnumParamValue(kUI, Delay::kDistortionMode, uint32_t((block / 7) % 6));
        element.SetFloatParamValue(kUI, Delay::kDelayTimeL, 1.0f + float((block * 37) % 4000));
        element.SetFloatParamValue(kUI, Delay::kDelayTimeLocked, 1.0f + float((block * 11) % 4000));
        element.SetFloatParamValue(kUI, Delay::kFeedbackPercentR, float(block % 201));
        element.SetFloatParamValue(kUI, Delay::kLowCutoff, 20.0f + float((block * 53) % 2000));
        element.SetFloatParamValue(kUI, Delay::kHighQ, 0.2f + float(block % 4));
        element.SetFloatParamValue(kUI, Delay::kDiffusionTime, 0.5f + float(block % 20));
        element.SetFloatParamValue(kUI, Delay::kDiffusionAmount, float(block % 10) / 10.0f);
        element.SetFloatParamValue(kUI, Delay::kReverseXFadeLength, float(block % 101));
        // On for the nine blocks 51 to 59 of each 60, a span that crosses the other switches at
        // changing places.
        element.SetBoolParamValue(kUI, Delay::kHold, block % 60 > 50);
        element.SetBoolParamValue(kUI, Delay::kLock, block % 90 > 45);
        element.SetBoolParamValue(kUI, Delay::kEnableDistortionFilter, block % 2 == 0);
        element.SetBoolParamValue(kUI, Delay::kBypass, block % 100 == 99);
    });
    EXPECT_EQ(element.GetEnumParamValue(kProcessing, Delay::kDelayMode), (399u / 40u) % 3u);
}

// All four effects in both modes, with the settings and the wet amounts moving: the
// canopy's pushes, resets and mixes stay allocation-free.
TEST(EffectsRealTimeTest, CanopyInBothModesAllocatesNothingAndTakesNoOtherLock)
{
    using DSP::Vesk::EffectsCanopy;
    Host host;
    EffectsCanopy element(&host, 44100.0f, 1);
    const uint32_t switches[] = {EffectsCanopy::kDelayMasterEnabled,      EffectsCanopy::kChorusMasterEnabled,
                                 EffectsCanopy::kDistortionMasterEnabled, EffectsCanopy::kReverbMasterEnabled,
                                 EffectsCanopy::kDelaySendEnabled,        EffectsCanopy::kChorusSendEnabled,
                                 EffectsCanopy::kDistortionSendEnabled,   EffectsCanopy::kReverbSendEnabled};
    for (uint32_t index : switches)
        element.SetBoolParamValue(kUI, index, true);
    // The subscribers are kept in this vector for the whole run, so the modulation meters have
    // listeners while the blocks are counted. It is declared after the element and therefore
    // released before it.
    std::vector<std::shared_ptr<DSP::Meter::MeterSubscriberSentry<MeterResults::ModResult>>> listening;
    for (const auto& [key, meter] : element.GetModulationMeterDelegates())
        listening.push_back(DSP::Meter::MeterSubscriberSentry<MeterResults::ModResult>::Create(meter.get()));
    ExpectRealTime(element, host, [&](int block) {
        element.SetEnumParamValue(kUI, EffectsCanopy::kFXMode, uint32_t((block / 50) % 2));
        // These four amounts are zero for 20 blocks out of 70 and move in the others, so the run
        // enters and leaves zero several times. Block 20 with index 10 gives (60 + 10) % 101 = 70.
        for (uint32_t wet : {0u, 10u, 16u, 19u})
            element.SetFloatParamValue(kUI, wet, block % 70 < 20 ? 0.0f : float((block * 3 + wet) % 101));
        // The remaining float parameters take turns, each one changing every ninth block: index 1
        // in blocks 1, 10, 19 and so on. Index 0 is left out because the loop above sets it.
        for (uint32_t index = 1; index < EffectsCanopy::kFloatParamCount; ++index)
            if (index != 10 && index != 16 && index != 19 && block % 9 == int(index % 9))
                element.SetFloatParamValue(kUI, index, float((block * 17 + index * 5) % 4000));
        element.SetBoolParamValue(kUI, EffectsCanopy::kDelayAnalog, block % 30 < 15);
        element.SetBoolParamValue(kUI, EffectsCanopy::kDelayHostSync, block % 80 < 40);
        element.SetEnumParamValue(kUI, EffectsCanopy::kDistortionType, uint32_t(block % 6));
        // Clearing has to come before the writes below, or it would wipe the single 0.5 sample
        // that each of the four buses gets, which moves one frame per block.
        element.ClearSendBuffers();
        for (uint32_t bus = 0; bus < 4; ++bus)
            element.GetSendBuffer(bus, 0)[block % 32] = 0.5f;
        // The buffer is filled before it is consumed, with one level between -0.5 and 0.5, for the
        // same 32 frames that Process then renders. The 24 buffers take turns.
        auto buffer = element.GetModulationBuffer(uint32_t(block % 24));
        std::fill(buffer->values.begin(), buffer->values.end(), float(block % 11) / 10.0f - 0.5f);
        element.ConsumeModulation(uint32_t(block % 24), 32);
        element.SetTempo(60.0 + double(block % 5) * 30.0);
    });
    EXPECT_EQ(element.GetEnumParamValue(kProcessing, EffectsCanopy::kFXMode), (399u / 50u) % 2u);
}

TEST(EffectsRealTimeTest, MaximizerAndGlobalAllocateNothingAndTakeNoOtherLock)
{
    Host host;
    DSP::Vesk::Maximizer maximizer(&host, 44100.0f, 1);
    ExpectRealTime(maximizer, host, [&](int block) { maximizer.SetFloatParamValue(kUI, 0, float((block * 7) % 101)); });
    DSP::Vesk::Global global(&host, 44100.0f, 1);
    ExpectRealTime(global, host, [&](int block) {
        global.SetFloatParamValue(kUI, DSP::Vesk::Global::kGain, float(block % 106) - 100.0f);
        global.SetFloatParamValue(kUI, DSP::Vesk::Global::kPan, float((block * 13) % 201) - 100.0f);
    });
}

TEST(EffectsRealTimeTest, ReverseDelayLineAllocatesNothing)
{
    DSP::Delay::ReverseDelayLine line(4410, 441);
    float sum = 0.0f;
    const Counts counts = CountDuring([&] {
        for (int i = 0; i < 20000; ++i) {
            if (i % 32 == 0) {
                // Taken every 32 samples, the lengths run from 100 to 5092, so they go past the
                // 4410 given to the constructor. The fade lengths run from 0 to 599 and so include
                // no fade at all.
                line.SetTargetLength(uint32_t(100 + (i * 13) % 5000));
                line.SetFadeLength(uint32_t((i / 32) % 600));
            }
            sum += line.ProcessSample(float(i % 17) / 17.0f);
        }
        // The reset is inside the probe as well, so it is held to the same rule as the samples.
        line.Reset();
    });
    EXPECT_EQ(counts.allocations, 0);
    // No host takes part here, so there is no lock to allow and the list must be empty.
    EXPECT_TRUE(counts.locked.empty());
    // One infinite or NaN output would stay in the sum, so this single check covers all 20000
    // samples.
    EXPECT_TRUE(std::isfinite(sum));
}

} // namespace
