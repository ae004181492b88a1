// Test labels: realtime
// The processing side of parameter dispatch must neither allocate nor wait on any
// lock but the processing lock: storage reads and writes by index and through
// handles (with their notifiers and links), and the execution of the commands that
// carry UI changes.

#include "dsp/element/DSPCommandMailbox.h"
#include "dsp/element/DispatchTable.h"
#include "dsp/element/DispatcherCommand.h"
#include "dsp/element/ElementDispatcher.h"

#include "dsp/element/ElementDispatcherTestSupport.h"

#include "support/RealTimeProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <variant>
#include <vector>

namespace {

using DSP::ChangeOrigin;
using DSPTest::ParamElement;

constexpr int32_t kUI = ChangeOrigin::kSideUI;
constexpr int32_t kProcessing = ChangeOrigin::kSideProcessing;

using RealTimeProbe::CountDuring;
using RealTimeProbe::Counts;

struct HoldingMailbox : DSP::DSPCommandMailbox {
    std::vector<std::unique_ptr<DSP::DSPCommand>> queued;
    void PostCommand(std::unique_ptr<DSP::DSPCommand> command) override { queued.push_back(std::move(command)); }
};

TEST(ElementDispatcherRealTimeTest, ExecutingDispatcherCommandsAllocatesNothingAndTakesNoLock)
{
    HoldingMailbox mailbox;
    DSP::DispatchTable table(&mailbox);
    float gain = 0.0f;
    bool on = false;
    unsigned mode = 0;
    float derived = 0.0f;
    const uint32_t g = table.AddRecord<float>(
        &gain, {-100.0f, 6.0f}, [&](float v, int32_t, int32_t) { derived = v * 2.0f; }, nullptr);
    table.AddListener(g, [&](int32_t, float v, int32_t, int32_t) { derived += v; });
    const uint32_t b = table.AddRecord<bool>(&on, {false, true}, nullptr, nullptr);
    const uint32_t m = table.AddRecord<unsigned>(&mode, {0, 7}, nullptr, nullptr);

    mailbox.queued.reserve(64);
    for (int i = 1; i <= 20; ++i) {
        table.SetValue<float>(kUI, g, float(i), ChangeOrigin::kTagHost, kUI);
        table.SetValue<bool>(kUI, b, i % 2 == 1, ChangeOrigin::kTagUser, kUI);
        table.SetValue<unsigned>(kUI, m, unsigned(i % 8), ChangeOrigin::kTagUser, kUI);
    }
    ASSERT_EQ(mailbox.queued.size(), 46u); // the float stays at its maximum after 6 changes

    const Counts counts = CountDuring([&] {
        for (auto& command : mailbox.queued)
            command->ExecuteOnProcessing();
    });
    EXPECT_EQ(counts.allocations, 0);
    EXPECT_TRUE(counts.locked.empty());
    EXPECT_EQ(gain, 6.0f);
    EXPECT_EQ(derived, 12.0f); // the listener runs first, the notifier after the store
    EXPECT_EQ(mode, 4u);
    EXPECT_EQ(table.GetRecord<float>(g)->GetPendingCount(), 0);
}

// Element side: by-index and handle access on side 0, a processing notifier that
// sets another parameter (origin hand-over) and a link to a second element.
struct Elements : ::testing::Test {
    DSPTest::EditRecordingHost host;
    ParamElement target {&host, "Target", [](ParamElement& e) {
                             e.AddFloatParam(0, "Threshold", {-7.5f, 0.0f}, 0.0f, &e.gain);
                         }};
    ParamElement source {&host, "Source", [this](ParamElement& e) {
                             e.AddFloatParam(0, "Amount", {0.0f, 10.0f}, 0.0f, &e.amount, [&e](float v) {
                                  e.SetFloatParamValue(kProcessing, 1, v);
                              }).LinkTo(&target, 0, 0.0f, -7.5f);
                             e.AddFloatParam(1, "Pan", {0.0f, 10.0f}, 0.0f, &e.pan);
                             e.AddBoolParam(2, "On", false, &e.enabled);
                             e.AddEnumParam(3, "Mode", {0, 3}, 0, nullptr, &e.mode);
                         }};
};

TEST_F(Elements, ProcessingSideReadsAndWritesAllocateNothingAndTakeNoLock)
{
    const auto amount = std::get<DSP::ElementParam<float>>(source.GetParamMap().at("Amount"));
    const auto mode = std::get<DSP::ElementParamEnum>(source.GetParamMap().at("Mode"));
    float sum = 0.0f;
    const Counts counts = CountDuring([&] {
        for (int i = 0; i < 100; ++i) {
            source.SetFloatParamValue(kProcessing, 0, float(i % 11));
            source.SetBoolParamValue(kProcessing, 2, i % 2 == 0);
            source.SetEnumParamValue(kProcessing, 3, uint32_t(i % 4));
            amount.SetValue(kProcessing, float(i % 7), ChangeOrigin::kTagUser, kProcessing);
            mode.SetValue(kProcessing, uint32_t(i % 3), ChangeOrigin::kTagUser, kProcessing);
            sum += source.GetFloatParamValue(kProcessing, 1) + amount.GetValue(kProcessing) +
                   float(source.GetEnumParamValue(kProcessing, 3)) + float(mode.GetValue(kProcessing));
        }
    });
    EXPECT_EQ(counts.allocations, 0);
    EXPECT_TRUE(counts.locked.empty());
    EXPECT_EQ(source.pan, source.amount);
    EXPECT_EQ(target.gain, source.amount * -0.75f);
    EXPECT_GT(sum, 0.0f);
}

// A whole process call that runs queued dispatcher commands: no allocation, and no
// blocking lock but the processing lock (the host pools' and the FIFOs' locks are only tried).
TEST_F(Elements, AProcessCallRunningParameterCommandsAllocatesNothing)
{
    host.SetForcedRunning(true);
    const std::vector<const void*> processing = CountDuring([&] {
                                                    host.GetProcessingLock().Enter();
                                                    host.GetProcessingLock().Leave();
                                                }).locked;
    ASSERT_EQ(processing.size(), 1u);
    auto allowed = [&](const void* mutex) {
        return std::find(processing.begin(), processing.end(), mutex) != processing.end();
    };

    for (int cycle = 0; cycle < 50; ++cycle) {
        source.SetFloatParamValue(kUI, 0, float(cycle % 10) + 0.5f);
        source.SetBoolParamValue(kUI, 2, cycle % 2 == 0);
        source.SetEnumParamValue(kUI, 3, uint32_t(cycle % 4));
        Counts counts;
        {
            DSP::ReferenceElementHost::ProcessCall call(host);
            counts = CountDuring([&] { source.ProcessMainBus(0, nullptr); });
        }
        source.ServiceUICommands();
        source.PollParameterChanges();
        if (cycle < 5)
            continue; // warm-up: the UI FIFO may still grow to its working size
        EXPECT_EQ(counts.allocations, 0) << "cycle " << cycle;
        for (const void* mutex : counts.locked)
            EXPECT_TRUE(allowed(mutex)) << "cycle " << cycle;
        EXPECT_EQ(source.amount, float(cycle % 10) + 0.5f);
        EXPECT_EQ(source.mode, uint32_t(cycle % 4));
    }
}

} // namespace
