#include "dsp/element/DispatchInfo.h"

#include "dsp/element/DSPCommandMailbox.h"
#include "dsp/element/DispatcherCommand.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <tuple>
#include <vector>

namespace {

using DSP::ChangeOrigin;
constexpr int32_t kUI = ChangeOrigin::kSideUI;
constexpr int32_t kProcessing = ChangeOrigin::kSideProcessing;

// Keeps posted commands until the test plays the processing side.
struct HoldingMailbox : DSP::DSPCommandMailbox {
    std::vector<std::unique_ptr<DSP::DSPCommand>> queued;

    void PostCommand(std::unique_ptr<DSP::DSPCommand> command) override { queued.push_back(std::move(command)); }
    // Runs the oldest command; false when there is none.
    bool RunNext()
    {
        if (queued.empty())
            return false;
        std::unique_ptr<DSP::DSPCommand> command = std::move(queued.front());
        queued.erase(queued.begin());
        EXPECT_FALSE(command->ExecuteOnProcessing());
        return true;
    }
    void RunAll()
    {
        while (RunNext()) {}
    }
};

// One float parameter, range -10..10, held in `storage`, with every outlet recorded.
struct FloatRecord : ::testing::Test {
    using Call = std::tuple<float, int32_t, int32_t>;                  // value, tag, side
    using ListenerCall = std::tuple<int32_t, float, int32_t, int32_t>; // side, value, tag, origin side

    HoldingMailbox mailbox;
    float storage = 1.0f;
    std::vector<Call> processingCalls;
    std::vector<ListenerCall> listenerCalls;
    std::vector<float> announced;
    std::vector<float> hostCalls;
    std::unique_ptr<DSP::DispatchInfo<float>> record;

    void SetUp() override { Make({}); }

    void Make(DSP::DispatchInfo<float>::Notifier uiNotifier)
    {
        record = std::make_unique<DSP::DispatchInfo<float>>(
            &storage, value_range<float> {-10.0f, 10.0f},
            [this](float v, int32_t tag, int32_t side) { processingCalls.emplace_back(v, tag, side); },
            std::move(uiNotifier), &mailbox);
        record->AddListener([this](int32_t side, float v, int32_t tag, int32_t originSide) {
            listenerCalls.emplace_back(side, v, tag, originSide);
        });
        record->SetHostNotifier([this](float v) { hostCalls.push_back(v); });
        record->GetChangedSignal()->connect([this](const float& v) { announced.push_back(v); });
    }
    // One UI poll cycle; true when the poll took a value in.
    bool PollCycle()
    {
        const bool changed = record->Poll();
        record->Notify();
        return changed;
    }
};

TEST_F(FloatRecord, UIChangeTravelsByCommandAndTheUICopyLeadsUntilItRuns)
{
    EXPECT_TRUE(record->Set(kUI, 3.0f, ChangeOrigin::kTagUser, kUI));
    EXPECT_EQ(record->GetValue(kUI), 3.0f);
    EXPECT_EQ(record->GetValue(kProcessing), 1.0f);
    EXPECT_EQ(storage, 1.0f);
    ASSERT_EQ(mailbox.queued.size(), 1u);
    EXPECT_EQ(record->GetPendingCount(), 1);
    EXPECT_EQ(announced, std::vector<float> {3.0f});
    EXPECT_EQ(hostCalls, std::vector<float> {3.0f});
    EXPECT_TRUE(processingCalls.empty());

    auto* command = dynamic_cast<DSP::DispatcherCommand<float>*>(mailbox.queued.front().get());
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->GetValue(), 3.0f);
    EXPECT_EQ(command->GetOrigin(), (ChangeOrigin {ChangeOrigin::kTagUser, kUI}));

    EXPECT_FALSE(PollCycle());
    mailbox.RunAll();
    EXPECT_EQ(storage, 3.0f);
    EXPECT_EQ(record->GetPendingCount(), 0);
    EXPECT_EQ(processingCalls, (std::vector<Call> {{3.0f, ChangeOrigin::kTagUser, kUI}}));
    EXPECT_EQ(record->GetLastOrigin(), (ChangeOrigin {ChangeOrigin::kTagUser, kUI}));
    EXPECT_FALSE(PollCycle()); // in step: no echo
    EXPECT_EQ(announced.size(), 1u);
    EXPECT_EQ(hostCalls.size(), 1u);
}

TEST_F(FloatRecord, SettingTheHeldValueChangesNothingButStillReachesTheListeners)
{
    EXPECT_FALSE(record->Set(kUI, 1.0f, ChangeOrigin::kTagUser, kUI));
    EXPECT_FALSE(record->Set(kProcessing, 1.0f, ChangeOrigin::kTagUser, kProcessing));
    EXPECT_TRUE(mailbox.queued.empty());
    EXPECT_TRUE(announced.empty());
    EXPECT_TRUE(hostCalls.empty());
    EXPECT_TRUE(processingCalls.empty());
    EXPECT_EQ(listenerCalls, (std::vector<ListenerCall> {{kUI, 1.0f, 0, kUI}, {kProcessing, 1.0f, 0, kProcessing}}));
}

TEST_F(FloatRecord, ValuesOutsideTheRangeAreClampedOnEitherSide)
{
    struct Case {
        int32_t side;
        float value;
        float stored;
    };
    for (const Case& c : {Case {kUI, 11.0f, 10.0f}, Case {kUI, -11.0f, -10.0f}, Case {kProcessing, 1e9f, 10.0f},
                          Case {kProcessing, -INFINITY, -10.0f}}) {
        SCOPED_TRACE(testing::Message() << "side " << c.side << " value " << c.value);
        storage = 0.0f;
        Make({});
        EXPECT_TRUE(record->Set(c.side, c.value, ChangeOrigin::kTagUser, c.side));
        mailbox.RunAll();
        PollCycle();
        EXPECT_EQ(storage, c.stored);
        EXPECT_EQ(record->GetValue(kUI), c.stored);
        EXPECT_EQ(std::get<1>(listenerCalls.back()), c.stored);
    }
}

TEST_F(FloatRecord, NaNIsRefusedOnEitherSide)
{
    EXPECT_FALSE(record->Set(kUI, NAN, ChangeOrigin::kTagUser, kUI));
    EXPECT_FALSE(record->Set(kProcessing, NAN, ChangeOrigin::kTagUser, kProcessing));
    EXPECT_TRUE(mailbox.queued.empty());
    EXPECT_EQ(storage, 1.0f);
    EXPECT_FALSE(PollCycle());
    EXPECT_TRUE(announced.empty());
}

TEST_F(FloatRecord, TwoUIChangesRunInOrderAndThePollNeverEchoesTheFirst)
{
    record->Set(kUI, 2.0f, ChangeOrigin::kTagUser, kUI);
    record->Set(kUI, 5.0f, ChangeOrigin::kTagUser, kUI);
    EXPECT_EQ(record->GetPendingCount(), 2);
    announced.clear();

    ASSERT_TRUE(mailbox.RunNext());
    EXPECT_EQ(storage, 2.0f);
    EXPECT_FALSE(PollCycle()); // storage 2 differs from the UI copy 5, but a command is still on its way
    EXPECT_EQ(record->GetValue(kUI), 5.0f);

    ASSERT_TRUE(mailbox.RunNext());
    EXPECT_EQ(storage, 5.0f);
    EXPECT_FALSE(PollCycle());
    EXPECT_TRUE(announced.empty());
    EXPECT_EQ(processingCalls.size(), 2u);
}

TEST_F(FloatRecord, ProcessingChangeReachesTheUIAtThePollAndIsAnnouncedOnce)
{
    EXPECT_TRUE(record->Set(kProcessing, 4.0f, ChangeOrigin::kTagUser, kProcessing));
    EXPECT_EQ(storage, 4.0f);
    EXPECT_EQ(record->GetValue(kUI), 1.0f);
    EXPECT_TRUE(announced.empty()); // nothing is announced from the processing side

    EXPECT_TRUE(record->Poll());
    EXPECT_EQ(record->GetValue(kUI), 4.0f);
    EXPECT_TRUE(announced.empty()); // the poll only marks it
    record->Notify();
    EXPECT_EQ(announced, std::vector<float> {4.0f});
    EXPECT_EQ(hostCalls, std::vector<float> {4.0f});

    EXPECT_FALSE(PollCycle());
    EXPECT_EQ(announced.size(), 1u);
    EXPECT_EQ(hostCalls.size(), 1u);
}

// A processing-side change made while a UI change travels is judged only after the
// command has run, against what the command left in the storage.
TEST_F(FloatRecord, ProcessingChangeWhileAUIChangeIsPending)
{
    record->Set(kUI, 2.0f, ChangeOrigin::kTagUser, kUI);
    announced.clear();
    record->Set(kProcessing, 7.0f, ChangeOrigin::kTagUser, kProcessing); // before the command runs
    EXPECT_FALSE(PollCycle());
    EXPECT_EQ(record->GetValue(kUI), 2.0f);

    mailbox.RunAll(); // the UI value wins
    EXPECT_FALSE(PollCycle());
    EXPECT_TRUE(announced.empty());

    record->Set(kProcessing, 7.0f, ChangeOrigin::kTagUser, kProcessing); // after it ran
    EXPECT_TRUE(PollCycle());
    EXPECT_EQ(announced, std::vector<float> {7.0f});
}

TEST_F(FloatRecord, HostChangesAreAnnouncedButNeverReportedBackToTheHost)
{
    struct Case {
        int32_t tag;
        bool reported;
    };
    for (const Case& c : {Case {ChangeOrigin::kTagUser, true}, Case {ChangeOrigin::kTagHost, false},
                          Case {ChangeOrigin::kTagStateRestore, true}}) {
        for (int32_t side : {kUI, kProcessing}) {
            SCOPED_TRACE(testing::Message() << "tag " << c.tag << " side " << side);
            storage = 0.0f;
            announced.clear();
            hostCalls.clear();
            Make({});
            record->Set(side, 6.0f, c.tag, side);
            mailbox.RunAll();
            PollCycle();
            EXPECT_EQ(announced, std::vector<float> {6.0f});
            EXPECT_EQ(hostCalls.size(), c.reported ? 1u : 0u);
        }
    }
}

TEST_F(FloatRecord, AUINotifierTakesUIChangesInPlaceOfCommands)
{
    std::vector<Call> uiCalls;
    Make([&](float v, int32_t tag, int32_t side) { uiCalls.emplace_back(v, tag, side); });
    EXPECT_TRUE(record->Set(kUI, 8.0f, ChangeOrigin::kTagHost, kUI));
    EXPECT_TRUE(mailbox.queued.empty());
    EXPECT_EQ(record->GetPendingCount(), 0);
    EXPECT_EQ(uiCalls, (std::vector<Call> {{8.0f, ChangeOrigin::kTagHost, kUI}}));
    EXPECT_EQ(storage, 1.0f);
    EXPECT_EQ(announced, std::vector<float> {8.0f});
}

TEST_F(FloatRecord, RepublishHandsTheStoredValueToTheNotifierAndTheListeners)
{
    storage = 2.5f;
    record->Republish();
    EXPECT_EQ(processingCalls, (std::vector<Call> {{2.5f, 0, 0}}));
    EXPECT_EQ(listenerCalls, (std::vector<ListenerCall> {{0, 2.5f, 0, 0}}));
    EXPECT_TRUE(announced.empty());
}

// A notifier that throws on the processing side must not leave the parameter
// counted as travelling, or its poll would stay silent for good.
TEST_F(FloatRecord, CommandCountsAsArrivedWhenTheNotifierThrows)
{
    record = std::make_unique<DSP::DispatchInfo<float>>(
        &storage, value_range<float> {-10.0f, 10.0f}, [](float, int32_t, int32_t) { throw 1; }, nullptr, &mailbox);
    record->Set(kUI, 3.0f, ChangeOrigin::kTagUser, kUI);
    EXPECT_THROW(mailbox.RunNext(), int);
    EXPECT_EQ(record->GetPendingCount(), 0);
}

TEST(DispatchInfoTypes, UnsignedAndBoolClampAsUnsigned)
{
    HoldingMailbox mailbox;
    unsigned mode = 0;
    DSP::DispatchInfo<unsigned> modes(&mode, {2, 4}, nullptr, nullptr, &mailbox);
    modes.Set(kProcessing, 9, 0, kProcessing);
    EXPECT_EQ(mode, 4u);
    modes.Set(kProcessing, 0, 0, kProcessing);
    EXPECT_EQ(mode, 2u);

    bool on = false;
    DSP::DispatchInfo<bool> switches(&on, {false, true}, nullptr, nullptr, &mailbox);
    EXPECT_TRUE(switches.Set(kUI, true, 0, kUI));
    mailbox.RunAll();
    EXPECT_TRUE(on);
    EXPECT_FALSE(switches.Poll());
}

} // namespace
