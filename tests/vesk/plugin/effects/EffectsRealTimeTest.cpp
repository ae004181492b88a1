// Processing and the change callbacks of every effect must neither allocate nor wait on
// a lock but the processing lock and, under it, the scratch pools: 32-frame blocks with
// parameter changes from the UI side between them.

#include "vesk/effects/ChorusEffect.h"
#include "vesk/effects/Distortion.h"
#include "vesk/effects/NonHLVMaximizer.h"
#include "vesk/effects/ReverseDelayLine.h"
#include "vesk/effects/Reverb.h"

#include "vesk/plugin/effects/EffectTestSupport.h"

#include "support/RealTimeProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace EffectTest;

struct Counts {
    int allocations = 0;
    std::vector<const void*> locked;
};

template <typename F>
Counts CountDuring(F fn)
{
    Counts counts;
    {
        RealTimeProbe::Scope scope;
        fn();
        RealTimeProbe::tCounting = false;
        counts.allocations = RealTimeProbe::gAllocations;
        counts.locked = RealTimeProbe::LockedMutexes();
    }
    return counts;
}

// The mutexes a process call may enter: the processing lock and the given pools' locks.
std::vector<const void*> AllowedLocks(Host& host, std::vector<DSP::ProcessingMemoryPool*> pools)
{
    pools.push_back(&host);
    std::vector<const void*> allowed = CountDuring([&] {
        host.GetProcessingLock().Enter();
        host.GetProcessingLock().Leave();
        host.GetPoolAllocator().Rewind(host.GetPoolAllocator().GetMark());
        for (DSP::ProcessingMemoryPool* pool : pools)
            pool->ReleaseScratch(pool->AllocateScratch(16), 16);
    }).locked;
    return allowed;
}

// Posts the changes for a block on the UI side, then processes it under the probe.
void ExpectRealTime(DSP::ElementDispatcher& element, Host& host, const std::vector<const void*>& allowed,
                    const std::function<void(int)>& change)
{
    const uint32_t channelCount = element.GetChannelCount();
    Channels channels(channelCount, std::vector<float>(32, 0.0f));
    std::vector<float*> pointers(channelCount);
    for (int block = 0; block < 400; ++block) {
        change(block);
        for (uint32_t c = 0; c < channelCount; ++c) {
            for (int i = 0; i < 32; ++i)
                channels[c][std::size_t(i)] = float(((block * 32 + i) * (7 + int(c))) % 61 - 30) / 20.0f;
            pointers[c] = channels[c].data();
        }
        Counts counts;
        {
            DSP::ReferenceElementHost::ProcessCall call(host);
            counts = CountDuring([&] { element.Process(0, 32, pointers.data()); });
        }
        element.ServiceUICommands();
        element.PollParameterChanges();
        if (block < 5)
            continue; // warm-up: the UI FIFO may still grow to its working size
        ASSERT_EQ(counts.allocations, 0) << "block " << block;
        for (const void* mutex : counts.locked)
            ASSERT_NE(std::find(allowed.begin(), allowed.end(), mutex), allowed.end()) << "block " << block;
    }
}

TEST(EffectsRealTimeTest, DistortionAllocatesNothingAndTakesNoOtherLock)
{
    Host host;
    DSP::Distortion::Distortion element(&host, 44100.0f, 1);
    ExpectRealTime(element, host, AllowedLocks(host, {}), [&](int block) {
        element.SetFloatParamValue(kUI, 0, float(block % 101));
        element.SetFloatParamValue(kUI, 1, float((block * 7) % 101));
        element.SetEnumParamValue(kUI, 2, uint32_t(block % 6));
    });
    EXPECT_EQ(element.GetEnumParamValue(kProcessing, 2), 399u % 6u);
}

TEST(EffectsRealTimeTest, ChorusAllocatesNothingAndTakesNoOtherLock)
{
    Host host;
    DSP::ChorusEffect::ChorusEffect element(&host, 44100.0f, 1);
    ExpectRealTime(element, host, AllowedLocks(host, {}), [&](int block) {
        element.SetFloatParamValue(kUI, 0, 4.0f + float(block % 66));
        element.SetFloatParamValue(kUI, 1, float(block % 101));
        element.SetFloatParamValue(kUI, 2, 0.1f + float(block % 5));
        element.SetFloatParamValue(kUI, 3, float((block * 3) % 101));
        element.SetFloatParamValue(kUI, 4, float(block % 199) - 99.0f);
        element.SetBoolParamValue(kUI, 5, block % 50 == 49);
    });
    EXPECT_EQ(element.GetFloatParamValue(kProcessing, 1), float(399 % 101));
}

TEST(EffectsRealTimeTest, ReverbAllocatesNothingAndTakesNoOtherLock)
{
    Host host;
    DSP::Reverb::Reverb element(&host, 44100.0f, 1);
    ExpectRealTime(element, host, AllowedLocks(host, {&element.GetMemoryPool()}), [&](int block) {
        element.SetFloatParamValue(kUI, 0, float(block % 201));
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
    DSP::Shared::NonHLVMaximizer::NonHLVMaximizer element(&host, 44100.0f, 1, false);
    ExpectRealTime(element, host, AllowedLocks(host, {}), [&](int block) {
        element.SetFloatParamValue(kUI, 0, -float(block % 21));
        element.SetFloatParamValue(kUI, 1, -float((block * 3) % 21));
        element.SetFloatParamValue(kUI, 2, 10.0f + float(block % 491));
        element.SetFloatParamValue(kUI, 3, 10.0f + float((block * 7) % 491));
        element.SetBoolParamValue(kUI, 4, block % 30 == 29);
        element.SetBoolParamValue(kUI, 5, block % 2 == 0);
        element.SetEnumParamValue(kUI, 6, uint32_t((block / 25) % 2));
        element.SetFloatParamValue(kUI, 7, float(block % 11) / 10.0f);
    });
    EXPECT_EQ(element.GetFloatParamValue(kProcessing, 0), -float(399 % 21));
}

TEST(EffectsRealTimeTest, ReverseDelayLineAllocatesNothing)
{
    DSP::Delay::ReverseDelayLine line(4410, 441);
    float sum = 0.0f;
    const Counts counts = CountDuring([&] {
        for (int i = 0; i < 20000; ++i) {
            if (i % 32 == 0) {
                line.SetTargetLength(uint32_t(100 + (i * 13) % 5000));
                line.SetFadeLength(uint32_t((i / 32) % 600));
            }
            sum += line.ProcessSample(float(i % 17) / 17.0f);
        }
        line.Reset();
    });
    EXPECT_EQ(counts.allocations, 0);
    EXPECT_TRUE(counts.locked.empty());
    EXPECT_TRUE(std::isfinite(sum));
}

} // namespace
