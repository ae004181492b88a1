/*
 * Checks what TransformBase does around a product's own processing: counting frames, making the
 * profiler, resetting elements and calling the end hook. Transform supplies two counting elements
 * and records the calls the base makes on it, while RecordHook notes the calls around each
 * element's reset. Tests drive Configure, Process, Settle and Reset and then compare these records
 * with the base's own counters.
 */
#include "plugincore/TransformBase.h"

#include "plugincore/preset/ParamSetImpl.h"

#include "dsp/blocks/SampleWindow.h"
#include "dsp/element/BufferProfiler.h"
#include "dsp/element/DSPSet.h"
#include "dsp/element/ElementDispatcher.h"
#include "dsp/element/ReferenceElementHost.h"

#include "support/TestHive.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <tuple>
#include <vector>

namespace {

// Counts the resets that really reach the element, which lets a test see when the dispatcher
// skipped one.
class Counted : public DSP::ElementDispatcher {
public:
    Counted(DSP::ElementHost* host, const char* name) : ElementDispatcher(host, String(name), 44100.0f, 0, 0, 0, 1)
    {
        FinishParamRegistration();
    }
    int resets = 0;

protected:
    void OnReset() override { ++resets; }
};

class Set : public DSP::DSPSetImpl {
public:
    using DSPSetImpl::AddElement;
    using DSPSetImpl::DSPSetImpl;
    void Configure(float, uint32_t) override {}
};

// A transform over a set of two elements that records what the base calls.
class Transform : public DSP::TransformBase {
public:
    // B goes in before A, so a reset in map order can be told from one in the order of adding.
    Transform() : TransformBase(this), set(&host)
    {
        set.AddElement(String("B"), b);
        set.AddElement(String("A"), a);
    }
    DSP::DSPSetBase* GetDSPSet() override { return withElements ? &set : nullptr; }
    DSP::ParamSetImpl* GetParamSet() override { return &params; }
    bool Query(void*, void*) override { return true; }
    bool AfterSettle() override
    {
        ++resetDone;
        return true;
    }

    // Declared before the set and the elements, which are built with its address, so it is also
    // destroyed after them.
    DSP::ReferenceElementHost host;
    Set set;
    std::shared_ptr<Counted> a = std::make_shared<Counted>(&host, "A");
    std::shared_ptr<Counted> b = std::make_shared<Counted>(&host, "B");
    DSP::ParamSetImpl params;
    bool withElements = true;
    int resetDone = 0;
    std::vector<uint32_t> processed;

protected:
    bool DoConfigure(float, uint32_t) override { return true; }
    void DoProcess(uint32_t frames, float**) override
    {
        // Throws before the block is noted, so processed lists only blocks that were completed.
        if (throwInProcess)
            throw std::runtime_error("work failed");
        processed.push_back(frames);
    }

public:
    bool throwInProcess = false;
};

// Global because the hook is a plain function and can capture nothing. The user pointer is kept to
// show that it comes back unchanged.
std::vector<std::tuple<void*, DSP::Element*, bool>> gHookCalls;
void RecordHook(void* user, DSP::Element* element, bool before)
{
    gHookCalls.emplace_back(user, element, before);
}

} // namespace

TEST(TransformBaseTest, ProcessCountsFramesIn64BitsAndClearsTheBlockOffset)
{
    Transform t;
    t.Process(32, nullptr); // without Configure: no profiler, still processed
    EXPECT_EQ(t.GetProfiler(), nullptr);
    EXPECT_EQ(t.processed, std::vector<uint32_t> {32});
    t.SetBlockOffset(32);
    // 32 frames processed plus the offset of 32.
    EXPECT_EQ(t.GetFallbackPosition(), 64u);
    for (int i = 0; i < 3; ++i)
        t.ProcessChunk(0x7fffffffu, nullptr);
    // The sum is 6442450973, above the 4294967296 where a 32-bit counter would have wrapped.
    EXPECT_EQ(t.GetFramesProcessed(), 32u + 3u * 0x7fffffffull); // past 32 bits
    EXPECT_EQ(t.GetBlockOffset(), 0u);
}

TEST(TransformBaseTest, ConfigureMakesAProfilerAndClearsTheParameterSet)
{
    Transform t;
    // Puts an entry in place so that its removal by Configure can be seen.
    t.params.GetEntries().push_back(DSP::ParamSetEntry {});
    EXPECT_TRUE(t.Configure(48000.0f, 1));
    ASSERT_NE(t.GetProfiler(), nullptr);
    EXPECT_EQ(t.GetProfiler()->GetName(), String("Plugin"));
    EXPECT_EQ(t.GetProfiler()->GetSampleRate(), 48000.0f);
    EXPECT_TRUE(t.params.GetEntries().empty());
    // Kept only for comparing addresses. Reconfigure makes a new profiler, so a pointer fetched
    // earlier must not be used afterwards.
    DSP::BufferProfiler* first = t.GetProfiler();
    t.Reconfigure(44100.0f, 1);
    EXPECT_NE(t.GetProfiler(), first);
}

TEST(TransformBaseTest, ResetWrapsEachElementInTheHookInMapOrder)
{
    Transform t;
    int user = 0;
    t.SetElementResetHook(&RecordHook, &user, false);
    gHookCalls.clear();
    // Gives Settle ten counted frames to clear.
    t.Process(10, nullptr);
    t.SetBlockOffset(5);
    EXPECT_TRUE(t.Settle());
    using Call = std::tuple<void*, DSP::Element*, bool>;
    // Each element has one call before its reset and one after, with A's pair complete before B's
    // begins.
    EXPECT_EQ(
        gHookCalls,
        (std::vector<Call> {
            {&user, t.a.get(), true}, {&user, t.a.get(), false}, {&user, t.b.get(), true}, {&user, t.b.get(), false}}));
    EXPECT_EQ(t.GetFramesProcessed(), 0u);
    EXPECT_EQ(t.GetBlockOffset(), 5u); // kept
    EXPECT_EQ(t.resetDone, 1);

    // A clean element skips its reset unless the hook asks for the full one.
    const int before = t.a->resets;
    // Settle has just reset the element and nothing was processed since, so this reset is skipped.
    // With true as the hook's last argument the same call raises the count by one.
    t.Reset();
    EXPECT_EQ(t.a->resets, before);
    t.SetElementResetHook(&RecordHook, &user, true);
    t.Reset();
    EXPECT_EQ(t.a->resets, before + 1);
}

TEST(TransformBaseTest, WithoutElementsResetStillClearsTheWindowsAndRunsTheEndHook)
{
    Transform t;
    t.withElements = false;
    DSP::SampleWindow window(1000.0f, 10.0f);
    window.SetLength(10);
    const float ones[4] = {1, 1, 1, 1};
    // Leaves ones in the samples and moves the write index, so clearing has a visible effect on
    // both.
    window.Push(4, ones);
    t.AddClearableWindow(&window);
    EXPECT_TRUE(t.Reset());
    EXPECT_EQ(t.resetDone, 1);
    EXPECT_EQ(window.GetWriteIndex(), 0u);
    for (float s : window.GetSamples())
        EXPECT_EQ(s, 0.0f);
}

TEST(TransformBaseTest, UnoverriddenHooksAnswerTheirDefaults)
{
    Transform t;
    EXPECT_EQ(t.GetLatencyOverride(), 0);
    EXPECT_FALSE(t.HostExtension32(1, 2));
    EXPECT_EQ(t.HostExtension24(3), 0);
    EXPECT_FALSE(t.HostExtension27(1, 2, 3, 4, 5, 6, 7));
    EXPECT_FALSE(t.HandleHostMessage(PluginSide::UI, 2, 3, 4));
    EXPECT_TRUE(t.QueryFlagA());
    EXPECT_EQ(t.QueryDouble(), 0.0);
    EXPECT_TRUE(t.GetTransformName().IsEmpty());
    // The same address twice means the name is a lasting object and not a temporary made for each
    // call.
    EXPECT_EQ(&t.GetTransformName(), &t.GetTransformName());
    EXPECT_FALSE(t.QueryFlagD());
}

TEST(TransformBaseTest, WorkThatThrowsStillClosesTheProfilersBracket)
{
    TestHive::Private hive;
    Transform t;
    ASSERT_TRUE(t.Configure(48000.0f, 1));
    auto& registry = DSP::BufferProfilerRegistry::Instance();
    registry.SetDropoutAlerts(true); // keeps the profiler measuring without logging
    ASSERT_TRUE(t.GetProfiler()->IsActive());
    t.throwInProcess = true;
    // The exception must reach the caller, yet the measurement opened before the work has to be
    // closed on the way out.
    EXPECT_THROW(t.Process(16, nullptr), std::runtime_error);
    EXPECT_FALSE(t.GetProfiler()->IsMeasuring());
    t.throwInProcess = false;
    // A normal block afterwards shows that the profiler can still open and close a measurement.
    t.Process(16, nullptr);
    EXPECT_FALSE(t.GetProfiler()->IsMeasuring());
    // The registry is shared by the whole process, so the alerts are switched off again for later
    // tests.
    registry.SetDropoutAlerts(false);
}
