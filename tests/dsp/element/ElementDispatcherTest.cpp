// Test labels: threaded
#include "dsp/element/ElementDispatcher.h"

#include "dsp/element/DispatchTable.h"
#include "dsp/element/ElementDispatcherParam.h"
#include "dsp/element/ElementDispatcherParamEnum.h"

#include "dsp/element/ElementDispatcherTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <variant>
#include <vector>

namespace {

using DSP::ChangeOrigin;
using DSPTest::EditRecordingHost;
using DSPTest::ParamElement;
using Registration = ParamElement::Registration;
using Strings = std::vector<std::string>;

// Short names for the two sides a value is kept on: tests pass one to say which side reads or
// writes. A change made on one side need not be visible on the other until a command has run or a
// poll has happened.
constexpr int32_t kUI = ChangeOrigin::kSideUI;
constexpr int32_t kProcessing = ChangeOrigin::kSideProcessing;

// Copies the messages into std::string, so that a whole list can be compared with a Strings
// literal, including the order in which the messages were recorded.
Strings Diagnostics(const ParamElement& e)
{
    Strings texts;
    for (const String& text : e.GetRegistrationDiagnostics())
        texts.emplace_back(text.CStr());
    return texts;
}

// The names come in the iteration order of the parameter map, so a comparison with the result
// checks that order too.
Strings Names(ParamElement& e)
{
    Strings names;
    for (const auto& [name, param] : e.GetParamMap())
        names.emplace_back(name.CStr());
    return names;
}

// Fetches a handle by name, for tests that must choose the origin of a change themselves. std::get
// throws if the named parameter is not a float.
DSP::ElementParam<float> FloatHandle(ParamElement& e, const char* name)
{
    return std::get<DSP::ElementParam<float>>(e.GetParamMap().at(name));
}

TEST(ElementDispatcherRegistration, TheDefaultReachesTheStorageAtOnceAndBothSidesAfterFinishing)
{
    EditRecordingHost host;
    float seenBeforeFinish = 0.0f;
    // Starts at 99 so that the 0 expected below can only come from the read inside the
    // registration callback.
    uint32_t countBeforeFinish = 99;
    ParamElement e(&host, "E", [&](ParamElement& e) {
        e.AddFloatParam(0, "Gain", {-100.0f, 6.0f}, -8.0f, &e.gain);
        // The storage already holds -8 here, while the parameter count stays 0 until registration
        // is finished, after this callback.
        seenBeforeFinish = e.gain;
        countBeforeFinish = e.GetParamCount();
    });
    EXPECT_EQ(seenBeforeFinish, -8.0f);
    EXPECT_EQ(countBeforeFinish, 0u);
    EXPECT_EQ(e.GetParamCount(), 1u);
    for (int32_t side : {kUI, kProcessing}) {
        EXPECT_EQ(e.GetFloatParamValue(side, 0), -8.0f);
        EXPECT_EQ(std::get<float>(e.GetParamValue(side, "Gain")), -8.0f);
    }
    EXPECT_TRUE(Diagnostics(e).empty());
}

TEST(ElementDispatcherRegistration, FaultyRegistrationsAreDiagnosedAndLeaveTheOtherParameters)
{
    // One faulty or correct registration sequence, with the exact diagnostics and the parameter
    // names that must remain after finishing.
    struct Case {
        const char* what;
        Registration registration;
        Strings diagnostics;
        Strings names;
    };
    const std::vector<Case> cases = {
        {"clean",
         [](ParamElement& e) {
             e.AddFloatParam(0, "A", {0.0f, 1.0f}, 0.0f, &e.gain);
             e.AddBoolParam(1, "B", false, &e.enabled);
         },
         {},
         {"A", "B"}},
        {"gap",
         [](ParamElement& e) {
             e.AddFloatParam(0, "A", {0.0f, 1.0f}, 0.0f, &e.gain);
             e.AddBoolParam(1, "B", false, &e.enabled);
             // Index 2 is skipped, so D lands in record 2 instead of 3. That gives two messages,
             // one for the hole and one for the shifted record, yet D stays usable.
             e.AddFloatParam(3, "D", {0.0f, 1.0f}, 0.0f, &e.pan);
         },
         {"Parameter index 2 has not been registered",
          "Parameter registration for parameter index 3 returned in the wrong index: 2"},
         {"A", "B", "D"}},
        {"same name twice",
         [](ParamElement& e) {
             e.AddFloatParam(0, "A", {0.0f, 1.0f}, 0.0f, &e.gain);
             // The second A is refused: the first message comes from the name clash, the second
             // from the registration at index 1 that therefore failed. The first A is kept.
             e.AddFloatParam(1, "A", {0.0f, 1.0f}, 0.0f, &e.pan);
         },
         {"Parameter \"A\" has already been registered",
          "Parameter registration for parameter index 1 failed. Was there already a parameter with the same ID?"},
         {"A"}},
        {"two names under one index",
         [](ParamElement& e) {
             e.AddFloatParam(0, "A", {0.0f, 1.0f}, 0.0f, &e.gain);
             // Unlike a repeated name, a repeated index is no error: the later registration
             // replaces the earlier one without a message, and A disappears from the map.
             e.AddFloatParam(0, "B", {0.0f, 1.0f}, 0.0f, &e.pan);
         },
         {},
         {"B"}},
    };
    for (const Case& c : cases) {
        // All cases share the assertions below, so the trace is what tells which case failed.
        SCOPED_TRACE(c.what);
        EditRecordingHost host;
        ParamElement e(&host, "E", c.registration);
        EXPECT_EQ(Diagnostics(e), c.diagnostics);
        EXPECT_EQ(Names(e), c.names);
        EXPECT_EQ(e.GetParamCount(), c.names.size());
        // Records are counted, not indexes: the gap case has 3 records although its highest index
        // is 3, and a replaced or refused parameter leaves no extra record behind.
        EXPECT_EQ(e.GetDispatchTable().GetRecordCount(), c.names.size());
    }
}

// After a gap every later parameter sits one dispatch record lower than its
// registration index; by-index access must still reach the parameter registered
// at that index, never its neighbour.
TEST(ElementDispatcherRegistration, ByIndexAccessAfterAGapReachesTheParameterRegisteredThere)
{
    EditRecordingHost host;
    // Registration indexes 0, 3 and 4 become records 0, 1 and 2. The three defaults differ, so
    // that a read from the wrong record shows in the value.
    ParamElement e(&host, "E", [](ParamElement& e) {
        e.AddFloatParam(0, "A", {0.0f, 1.0f}, 0.1f, &e.gain);
        e.AddFloatParam(3, "D", {-1.0f, 1.0f}, 0.25f, &e.pan);
        e.AddFloatParam(4, "E", {0.0f, 10.0f}, 7.0f, &e.amount);
    });
    // GetIndex gives the position in the dispatch table, not the registration index. These two
    // checks make sure that the shift this test depends on is really there.
    ASSERT_EQ(e.FindFloatParamImpl("D")->GetIndex(), 1u);
    ASSERT_EQ(e.FindFloatParamImpl("E")->GetIndex(), 2u);

    for (int32_t side : {kUI, kProcessing}) {
        EXPECT_EQ(e.GetFloatParamValue(side, 3), 0.25f);
        EXPECT_EQ(e.GetFloatParamValue(side, 4), 7.0f);
        // Indexes 1 and 2 were never registered but are valid record numbers. An index used
        // directly as a record number would return 0.25 from D and 7 from E here, instead of the
        // neutral 0.
        EXPECT_EQ(e.GetFloatParamValue(side, 1), 0.0f);
        EXPECT_EQ(e.GetFloatParamValue(side, 2), 0.0f);
    }

    e.SetFloatParamValue(kUI, 3, 0.5f);
    EXPECT_EQ(e.pan, 0.5f);
    EXPECT_EQ(e.amount, 7.0f);
    e.SetFloatParamValue(kProcessing, 4, 3.0f);
    EXPECT_EQ(e.amount, 3.0f);
    EXPECT_EQ(e.pan, 0.5f);

    // Indexes without a parameter are ignored.
    e.SetFloatParamValue(kUI, 1, 0.9f);
    // Record 2 belongs to E, whose range reaches 10, so a write that went through unmapped would
    // change amount from 3 to 0.9.
    e.SetFloatParamValue(kProcessing, 2, 0.9f);
    EXPECT_EQ(e.gain, 0.1f);
    EXPECT_EQ(e.pan, 0.5f);
    EXPECT_EQ(e.amount, 3.0f);

    // The diagnostic is still formed.
    EXPECT_EQ(Diagnostics(e).size(), 4u);
}

TEST(ElementDispatcherRegistration, DuplicateNameLeavesItsIndexEmpty)
{
    EditRecordingHost host;
    ParamElement e(&host, "E", [](ParamElement& e) {
        e.AddFloatParam(0, "A", {0.0f, 1.0f}, 0.5f, &e.gain);
        // The refused registration must not bind index 1 to the existing A either. Otherwise the
        // write below would change gain to 0.75.
        e.AddFloatParam(1, "A", {0.0f, 1.0f}, 0.5f, &e.pan);
    });
    e.SetFloatParamValue(kUI, 1, 0.75f);
    EXPECT_EQ(e.gain, 0.5f);
    EXPECT_EQ(e.GetFloatParamValue(kUI, 1), 0.0f);
}

TEST(ElementDispatcherRegistration, FinishingTwiceChangesNothingAndRepublishesOnce)
{
    EditRecordingHost host;
    std::vector<float> notified;
    ParamElement e(
        &host, "E",
        [&](ParamElement& e) {
            // The notifier records each call, which separates storing the default during
            // registration (no call) from republishing it on finishing (one call with -8).
            e.AddFloatParam(0, "Gain", {-100.0f, 6.0f}, -8.0f, &e.gain, [&](float v) { notified.push_back(v); });
        },
        false);
    EXPECT_TRUE(notified.empty());
    e.FinishParamRegistration();
    EXPECT_EQ(notified, std::vector<float> {-8.0f});
    // The second call must find the work done: no second notification, and the parameter count
    // stays 1.
    e.FinishParamRegistration();
    EXPECT_EQ(notified, std::vector<float> {-8.0f});
    EXPECT_EQ(e.GetParamCount(), 1u);
}

TEST(ElementDispatcherRegistration, FinishingRepublishesInOneUpdateBracketThenPollsTheChildren)
{
    EditRecordingHost host;
    ParamElement child(&host, "Child", [](ParamElement& e) {
        e.AddFloatParam(0, "Gain", {0.0f, 10.0f}, 0.0f, &e.gain);
    });
    std::vector<float> childAnnounced;
    // The signal belongs to the child's UI side, so the processing change made next stays
    // unannounced until something polls the child.
    child.GetDispatchTable().GetChangedSignal<float>(0)->connect([&](const float& v) { childAnnounced.push_back(v); });
    child.SetFloatParamValue(kProcessing, 0, 3.0f);

    std::vector<int32_t> updatesSeen;
    ParamElement parent(
        &host, "Parent",
        [&](ParamElement& e) {
            // Records the update count at the moment of the republish, which shows whether the
            // notifier runs inside an open update bracket.
            e.AddFloatParam(0, "Gain", {0.0f, 10.0f}, 1.0f, &e.gain,
                            [&updatesSeen, &e](float) { updatesSeen.push_back(e.GetUpdateCount()); });
        },
        false);
    parent.AddChild(&child);
    // Taken before finishing, so that the test checks the bracket relative to the current count:
    // one higher during the republish, back to the same value afterwards.
    const int32_t before = parent.GetUpdateCount();
    parent.FinishParamRegistration();

    EXPECT_EQ(updatesSeen, std::vector<int32_t> {before + 1}) << "the republish runs inside BeginUpdate/EndUpdate";
    EXPECT_EQ(parent.GetUpdateCount(), before);
    // The 1 is the number of changes that the child's poll took in, namely the 3.0 set above on
    // its processing side.
    EXPECT_EQ(child.polled, std::vector<int32_t> {1});
    EXPECT_EQ(childAnnounced, std::vector<float> {3.0f});
    EXPECT_TRUE(parent.polled.empty()) << "only the children are polled";
}

TEST(ElementDispatcherRegistration, MemberFunctionNotifiersAreBoundToTheElement)
{
    // Registers from its own constructor body, as a real element would. Finishing there already
    // calls OnGain, which is possible because the vectors below have been constructed by the time
    // the body runs.
    struct Element : DSP::ElementDispatcher {
        explicit Element(DSP::ElementHost* host) : ElementDispatcher(host, "M", 44100.0f, 1, 0, 0, 1)
        {
            // The last two arguments are the processing notifier and the UI notifier, in that
            // order. Gain uses the first, On the second and Mode neither.
            RegisterFloatParam(0, "Gain", {0.0f, 1.0f}, 0.5f, &gain, &Element::OnGain, nullptr);
            RegisterBoolParam(1, "On", false, &on, nullptr, &Element::OnSwitchUI);
            RegisterEnumParam(2, "Mode", {0, 3}, 1, nullptr, &mode, nullptr, nullptr);
            FinishParamRegistration();
        }
        void OnGain(float v) { gains.push_back(v); }
        void OnSwitchUI(bool v) { switches.push_back(v); }
        float gain = 0.0f;
        bool on = false;
        uint32_t mode = 0;
        std::vector<float> gains;
        std::vector<bool> switches;
    };
    EditRecordingHost host;
    Element e(&host);
    EXPECT_EQ(e.gains, std::vector<float> {0.5f}); // republished
    e.SetFloatParamValue(kUI, 0, 0.25f);
    EXPECT_EQ(e.gains, (std::vector<float> {0.5f, 0.25f}));
    // Audio is not running, so an ordinary UI change would reach the storage at once. The member
    // on stays false because no command is made for a parameter with a UI notifier.
    e.SetBoolParamValue(kUI, 1, true);
    EXPECT_EQ(e.switches, std::vector<bool> {true});
    EXPECT_FALSE(e.on); // the UI notifier replaces the command
    EXPECT_EQ(e.GetEnumParamValue(kUI, 2), 1u);
}

// A host on which audio never ran, and parameters whose defaults are all non-zero or true, so that
// a neutral result (0 or false) cannot be confused with the stored value.
struct Misses : ::testing::Test {
    EditRecordingHost host;
    ParamElement e {&host, "E", [](ParamElement& e) {
                        e.AddFloatParam(0, "Gain", {-100.0f, 6.0f}, -8.0f, &e.gain);
                        e.AddBoolParam(1, "On", true, &e.enabled);
                        e.AddEnumParam(2, "Mode", {0, 3}, 2, nullptr, &e.mode);
                    }};
};

TEST_F(Misses, UnknownNamesAndOtherTypesReadNeutralAndWriteNothing)
{
    // An unknown name reads as the first alternative of the variant, a float 0. Alternative 1 is
    // bool, as the lookup of On shows.
    const DSP::ElementParamValue unknown = e.GetParamValue(kUI, "Nope");
    EXPECT_EQ(unknown.index(), 0u);
    EXPECT_EQ(std::get<float>(unknown), 0.0f);
    EXPECT_EQ(e.GetParamValue(kUI, "On").index(), 1u);
    EXPECT_EQ(std::get<uint32_t>(e.GetParamValue(kUI, "Mode")), 2u);

    // The value's type must match the parameter's exactly: true is not converted to 1.0 for Gain,
    // nor 1.0 to 1 for Mode. A refused write must not reach the host as an edit either.
    e.SetParamValue(kUI, "Gain", true);
    e.SetParamValue(kUI, "Mode", 1.0f);
    e.SetParamValue(kUI, "Nope", 1.0f);
    EXPECT_EQ(e.gain, -8.0f);
    EXPECT_EQ(e.mode, 2u);
    EXPECT_TRUE(host.edits.empty());

    // The same rule holds by index: a getter of another type gives its own neutral value, as does
    // an index out of range such as 99.
    EXPECT_EQ(e.GetFloatParamValue(kUI, 1), 0.0f);
    EXPECT_FALSE(e.GetBoolParamValue(kUI, 0));
    EXPECT_EQ(e.GetEnumParamValue(kProcessing, 99), 0u);
    e.SetBoolParamValue(kUI, 0, false);
    e.SetEnumParamValue(kProcessing, 1, 3);
    EXPECT_EQ(e.gain, -8.0f);
    EXPECT_TRUE(e.enabled);

    // The typed lookups return null both for a name of another type and for an unknown name, so
    // callers must check the result.
    EXPECT_EQ(e.FindFloatParamImpl("On"), nullptr);
    EXPECT_EQ(e.FindBoolParamImpl("Gain"), nullptr);
    EXPECT_EQ(e.FindEnumParamImpl("Nope"), nullptr);
}

TEST_F(Misses, SettingByNameIsAUserEditOfThatSide)
{
    e.SetParamValue(kUI, "Gain", 2.0f); // audio is not running: the command runs at once
    EXPECT_EQ(e.gain, 2.0f);
    // Setting by name carries tag 0 and the calling side as origin. Such a change is reported to
    // the host, which is why exactly one edit is recorded.
    EXPECT_EQ(e.GetDispatchTable().GetRecord<float>(0)->GetLastOrigin(), (ChangeOrigin {0, kUI}));
    EXPECT_EQ(host.edits, Strings {"Perform E.Gain"});
}

TEST_F(Misses, UnknownNameHasTheDefaultAttributes)
{
    // GetParamInfo returns a reference even for an unknown name, so there is no null to test for.
    // A caller can recognize the miss only by looking the name up in the parameter map.
    const DSP::ElementParamAttributes& info = e.GetParamInfo("Nope");
    EXPECT_EQ(info.persistence, 0);
    EXPECT_EQ(info.hostKind, 25);
    EXPECT_TRUE(info.infoText.IsEmpty());
    EXPECT_FALSE(info.infoFlag);
    EXPECT_EQ(info.properties, nullptr);
}

TEST(ElementDispatcherAttributes, HandlesSetAttributesThatTheParameterKeeps)
{
    EditRecordingHost host;
    ParamElement e(
        &host, "E",
        [](ParamElement& e) {
            auto gain = e.AddFloatParam(0, "Gain", {-100.0f, 6.0f}, 0.0f, &e.gain);
            // The setters return the handle, so they can be chained. They act on the parameter
            // itself, which is why the values are still there when the local handle is gone.
            gain.StoreInConfig().SetHostKind(7).SetInfoFlag();
            gain.GetInfo().infoText = "dB";
            gain.GetInfo().AddProperty(DSP::ParamProperty::kMIDICCAssignable, "Bool", true);
            e.AddBoolParam(1, "On", false, &e.enabled).MakeTransient();
        },
        false);

    // Run before and after finishing, because finishing must neither drop nor reset attributes
    // that were set during registration. The ASSERT inside leaves only this lambda, not the whole
    // test.
    auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        const DSP::ElementParamAttributes& gain = e.GetParamInfo("Gain");
        EXPECT_EQ(gain.persistence, 1);
        EXPECT_EQ(gain.hostKind, 7);
        EXPECT_TRUE(gain.infoFlag);
        EXPECT_EQ(gain.infoText, "dB");
        ASSERT_NE(gain.properties, nullptr);
        const auto [name, entry] = gain.properties->GetPropertyEntry("MIDI CC Assignable");
        EXPECT_EQ(name, "MIDI CC Assignable");
        EXPECT_EQ(entry.TypeName, checked_value<String>("Bool"));
        EXPECT_EQ(gain.properties->GetProperty<bool>("MIDI CC Assignable"), checked_value<bool>(true));
        // Persistence is 1 after StoreInConfig and 2 after MakeTransient, against 0 for a
        // parameter where neither was called.
        EXPECT_EQ(e.GetParamInfo("On").persistence, 2);
        EXPECT_EQ(e.GetParamInfo("On").properties, nullptr);
    };
    check("before finishing");
    e.FinishParamRegistration();
    check("after finishing");
    // Compares addresses: lookup by name and lookup through the parameter must reach the same
    // object, not two equal copies.
    EXPECT_EQ(&e.GetParamInfo("Gain"), &e.FindFloatParamImpl("Gain")->GetInfo());
    EXPECT_EQ(FloatHandle(e, "Gain").GetInfo().hostKind, 7);
}

// Origins: a notifier passes the origin of the change it was told of on to what
// it sets; outside a notifier the element's setters use (0, side).
TEST(ElementDispatcherOrigins, ANotifierPassesItsOriginOnAndHostChangesStayUnreported)
{
    EditRecordingHost host;
    ParamElement e(&host, "E", [](ParamElement& e) {
        e.AddFloatParam(0, "Gain", {-100.0f, 6.0f}, 0.0f, &e.gain,
                        [&e](float v) { e.SetFloatParamValue(kProcessing, 1, v / 2); });
        e.AddFloatParam(1, "Pan", {-100.0f, 100.0f}, 0.0f, &e.pan);
    });
    const DSP::DispatchInfo<float>* pan = e.GetDispatchTable().GetRecord<float>(1);

    // The command runs at once and stores 4. The notifier then sets Pan to 4 / 2 = 2 on the
    // processing side, but Pan's last origin is the host tag and UI side of the Gain change.
    FloatHandle(e, "Gain").SetValue(kUI, 4.0f, ChangeOrigin::kTagHost, kUI);
    EXPECT_EQ(e.pan, 2.0f);
    EXPECT_EQ(pan->GetLastOrigin(), (ChangeOrigin {ChangeOrigin::kTagHost, kUI}));
    // The poll brings Pan to the UI side. Because of the handed-on host tag no edit is recorded;
    // otherwise the host would be told of a consequence of its own change.
    e.PollParameterChanges();
    EXPECT_EQ(e.GetFloatParamValue(kUI, 1), 2.0f);
    EXPECT_TRUE(host.edits.empty());

    // No notifier is active any more, so the origin falls back to tag 0 and the given side, and
    // the same poll path now reports an edit.
    e.SetFloatParamValue(kProcessing, 1, 7.0f);
    EXPECT_EQ(pan->GetLastOrigin(), (ChangeOrigin {0, kProcessing}));
    e.PollParameterChanges();
    EXPECT_EQ(host.edits, Strings {"Perform E.Pan"});
}

// Audio runs: UI changes wait in the process FIFO for the next process call.
struct RunningElement : ::testing::Test {
    // Must be declared before host, which is constructed from its function; members are
    // initialized in declaration order.
    DSPTest::ManualClock clock;
    EditRecordingHost host {clock.Function()};
    ParamElement e {&host, "E", [](ParamElement& e) {
                        e.AddFloatParam(0, "Gain", {-100.0f, 6.0f}, 0.0f, &e.gain);
                        e.AddBoolParam(1, "On", false, &e.enabled);
                    }};
    std::vector<float> announced;

    void SetUp() override
    {
        e.GetDispatchTable().GetChangedSignal<float>(0)->connect([this](const float& v) { announced.push_back(v); });
        // One process call before each test puts the host into the running state. Without it UI
        // changes would be executed immediately, as in the tests above, and nothing would wait in
        // the FIFO.
        ProcessOnce();
    }
    // Runs a process call with no samples and no channels, which is enough to execute the queued
    // commands. The ProcessCall object brackets the call and ends it when the scope is left.
    void ProcessOnce()
    {
        DSP::ReferenceElementHost::ProcessCall call(host);
        e.ProcessMainBus(0, nullptr);
    }
};

TEST_F(RunningElement, UIChangeReachesTheProcessingSideThroughTheMailbox)
{
    // The UI side takes the new value, announces it and reports the edit immediately. Only the
    // storage and the processing side wait for the next process call.
    e.SetFloatParamValue(kUI, 0, 3.0f);
    EXPECT_EQ(host.posted.load(), 1);
    EXPECT_EQ(e.gain, 0.0f);
    EXPECT_EQ(e.GetFloatParamValue(kProcessing, 0), 0.0f);
    EXPECT_EQ(e.GetFloatParamValue(kUI, 0), 3.0f);
    EXPECT_EQ(announced, std::vector<float> {3.0f});
    EXPECT_EQ(host.edits, Strings {"Perform E.Gain"});

    ProcessOnce();
    EXPECT_EQ(e.gain, 3.0f);
    e.ServiceUICommands();
    EXPECT_EQ(host.released.load(), 1); // the dead command went back to the UI side

    // The executed command leaves the processing value at 3, which the UI side already has. The
    // poll therefore counts 0 changes and announces and reports nothing a second time.
    e.PollParameterChanges();
    EXPECT_EQ(e.polled, std::vector<int32_t> {0});
    EXPECT_EQ(announced.size(), 1u);
    EXPECT_EQ(host.edits.size(), 1u);
}

TEST_F(RunningElement, ProcessingChangeReachesTheUIByPollAndIsAnnouncedOnce)
{
    e.SetFloatParamValue(kProcessing, 0, 5.0f); // as the element's processing code would
    e.PollParameterChanges();
    EXPECT_EQ(e.GetFloatParamValue(kUI, 0), 5.0f);
    EXPECT_EQ(announced, std::vector<float> {5.0f});
    EXPECT_EQ(host.edits, Strings {"Perform E.Gain"});
    e.PollParameterChanges();
    // One change in the first poll and none in the second: taking a value in also marks it as
    // seen.
    EXPECT_EQ(e.polled, (std::vector<int32_t> {1, 0}));
    EXPECT_EQ(announced.size(), 1u);
    EXPECT_EQ(host.edits.size(), 1u);
}

TEST_F(RunningElement, ThePollIsSilentWhileAUIChangeIsOnItsWay)
{
    e.SetFloatParamValue(kUI, 0, 3.0f);
    // Drops the announcement of the UI edit itself, so that whatever appears later could only come
    // from a poll.
    announced.clear();
    e.SetFloatParamValue(kProcessing, 0, 7.0f); // the processing side moves before the command arrives
    // While the command for 3 is pending, the poll must not take in the 7, or the user's newer
    // edit would jump back on the UI side.
    e.PollParameterChanges();
    EXPECT_EQ(e.polled, std::vector<int32_t> {0});
    EXPECT_EQ(e.GetFloatParamValue(kUI, 0), 3.0f);

    // The command overwrites 7 with 3, so both sides agree again. The 7 is never shown to the UI.
    ProcessOnce();
    EXPECT_EQ(e.gain, 3.0f);
    e.PollParameterChanges();
    EXPECT_EQ(e.polled, (std::vector<int32_t> {0, 0}));
    EXPECT_TRUE(announced.empty());
}

TEST_F(RunningElement, HostChangesAreAnnouncedButNotReportedBack)
{
    FloatHandle(e, "Gain").SetValue(kUI, 2.0f, ChangeOrigin::kTagHost, kUI);
    ProcessOnce();
    // Two processing changes before one poll: the poll sees only the last value, 1, and its host
    // origin. So 4 is never announced, and its reportable origin is replaced before it could cause
    // an edit.
    e.SetFloatParamValue(kProcessing, 0, 4.0f);
    FloatHandle(e, "Gain").SetValue(kProcessing, 1.0f, ChangeOrigin::kTagHost, kProcessing);
    e.PollParameterChanges();
    EXPECT_EQ(announced, (std::vector<float> {2.0f, 1.0f}));
    EXPECT_TRUE(host.edits.empty());
}

TEST(ElementDispatcherPoll, ChildrenFirstAndAnnouncementsSurviveAThrowingHook)
{
    EditRecordingHost host;
    Registration registration = [](ParamElement& e) { e.AddFloatParam(0, "Gain", {0.0f, 10.0f}, 0.0f, &e.gain); };
    ParamElement child(&host, "Child", registration);
    ParamElement parent(&host, "Parent", registration);
    parent.AddChild(&child);
    Strings order;
    child.onPolled = [&](int32_t) { order.push_back("child"); };
    parent.onPolled = [&](int32_t) {
        order.push_back("parent");
        // The hook throws after the parent's changes have been taken in. The exception must reach
        // the caller, but the announcement and the host edit for the value 3 must not be lost with
        // it.
        throw std::runtime_error("hook");
    };
    std::vector<float> announced;
    parent.GetDispatchTable().GetChangedSignal<float>(0)->connect([&](const float& v) { announced.push_back(v); });

    parent.SetFloatParamValue(kProcessing, 0, 3.0f);
    EXPECT_THROW(parent.PollParameterChanges(), std::runtime_error);
    EXPECT_EQ(order, (Strings {"child", "parent"}));
    EXPECT_EQ(announced, std::vector<float> {3.0f});
    EXPECT_EQ(host.edits, Strings {"Perform Parent.Gain"});
}

TEST(ElementDispatcherControllerSetCreation, RecursionIsALogicErrorAndTheSetIsMadeOnce)
{
    EditRecordingHost host;
    ParamElement e(&host, "E", {});
    // The factory asks for the set that is just being created, which would recurse without end if
    // the element did not detect it.
    e.makeControllerSet = [&e] {
        e.GetControllerSet();
        return e.DefaultControllerSet();
    };
    try {
        e.GetControllerSet();
        FAIL() << "no logic error";
    } catch (const std::logic_error& error) {
        EXPECT_STREQ(error.what(), "Calling ElementDispatcher::GetControllerSet() recursively. Make sure your "
                                   "custom controller set's constructor does not call through to "
                                   "GetControllerSet()!");
    }

    int made = 0;
    // Reuses the element after the failed attempt: the exception must have cleared the creation
    // state, or this call would be taken for a recursion as well.
    e.makeControllerSet = [&] {
        ++made;
        return e.DefaultControllerSet();
    };
    Controller::ControllerSet* set = e.GetControllerSet();
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(e.GetControllerSet(), set);
    EXPECT_EQ(made, 1);
}

TEST(ElementDispatcherInterface, TheElementInterfaceReachesParametersAndControllers)
{
    EditRecordingHost host;
    ParamElement dispatcher(&host, "E", [](ParamElement& e) {
        e.AddFloatParam(0, "Gain", {-100.0f, 6.0f}, -8.0f, &e.gain).StoreInConfig();
        e.AddBoolParam(1, "On", true, &e.enabled);
    });
    // From here on access goes through the base class, to check that its virtual interface arrives
    // at the same map, attributes and controllers as the dispatcher's own methods.
    DSP::Element& element = dispatcher;
    const DSP::Element& constElement = dispatcher;
    EXPECT_EQ(element.GetParamMap().size(), 2u);
    EXPECT_EQ(&constElement.GetParamMap(), &element.GetParamMap());
    EXPECT_EQ(element.GetParamInfo("Gain").persistence, 1);
    Controller::ControllerSet* set = element.GetControllerSet();
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set, dispatcher.GetControllerSet());
    EXPECT_EQ(element.GetFloatController("Gain"), set->GetFloatController("Gain"));
    EXPECT_NE(element.GetBoolController("On"), nullptr);
    // The name exists but belongs to a bool parameter, so the enum lookup gives null rather than a
    // controller of the wrong type.
    EXPECT_EQ(element.GetEnumController("On"), nullptr);

    // An element without a controller set has no controllers.
    DSPTest::TestElement plain(&host, "Plain");
    DSP::Element& plainElement = plain;
    EXPECT_EQ(plainElement.GetFloatController("Gain"), nullptr);
    EXPECT_EQ(plainElement.GetBoolController("On"), nullptr);
    EXPECT_EQ(plainElement.GetEnumController("Mode"), nullptr);
}

// The maximizer's link: its amount drives the target's first parameter, mapped
// from the source range onto [0, -7.5].
struct Link : ::testing::Test {
    EditRecordingHost host;
    // The default of -7 is not a value that the mappings in these tests produce, so it shows
    // whether a link has written to the target.
    ParamElement target {&host, "Target", [](ParamElement& e) {
                             e.AddFloatParam(0, "Threshold", {-7.5f, 0.0f}, -7.0f, &e.gain);
                         }};

    // Builds a source with the target as its child. The registration is captured by reference and
    // must therefore run during construction, as the caller's temporary is gone afterwards.
    std::unique_ptr<ParamElement> MakeSource(const Registration& registration)
    {
        return std::make_unique<ParamElement>(&host, "Source", [&](ParamElement& e) {
            // The target must be a child before finishing, since it is the child poll that brings
            // the republished link value to the target's UI side.
            e.AddChild(&target);
            registration(e);
        });
    }
};

TEST_F(Link, SourceChangesAreMappedOntoTheTargetOnTheirOwnSide)
{
    auto source = MakeSource([this](ParamElement& e) {
        // The target value is 0 + (2 - 0) / (10 - 0) * (-7.5 - 0) = -1.5 for the default, and
        // likewise -3.75 for 5 and -7.5 for 10.
        e.AddFloatParam(0, "Amount", {0.0f, 10.0f}, 2.0f, &e.amount).LinkTo(&target, 0, 0.0f, -7.5f);
    });
    // Republished at finish on the processing side, then taken in by the child poll.
    EXPECT_EQ(target.gain, -1.5f);
    EXPECT_EQ(target.GetFloatParamValue(kUI, 0), -1.5f);

    source->SetFloatParamValue(kUI, 0, 5.0f);
    EXPECT_EQ(target.GetFloatParamValue(kUI, 0), -3.75f);
    EXPECT_EQ(target.gain, -3.75f); // audio is not running: its command ran at once

    source->SetFloatParamValue(kProcessing, 0, 10.0f);
    EXPECT_EQ(target.gain, -7.5f);
    EXPECT_EQ(target.GetFloatParamValue(kUI, 0), -3.75f); // until the target is polled
    // Polling the source is enough, because it polls its children too.
    source->PollParameterChanges();
    EXPECT_EQ(target.GetFloatParamValue(kUI, 0), -7.5f);
}

TEST_F(Link, AnEmptySourceRangeAlwaysGivesTheTargetMinimum)
{
    auto source = MakeSource([this](ParamElement& e) {
        // The range 3 to 3 has no width to divide by, so the position in it is undefined. The link
        // uses its first target value, -2, which is called the minimum although it is numerically
        // the larger one.
        e.AddFloatParam(0, "Amount", {3.0f, 3.0f}, 3.0f, &e.amount).LinkTo(&target, 0, -2.0f, -7.5f);
    });
    EXPECT_EQ(target.gain, -2.0f);
    source->SetFloatParamValue(kUI, 0, 100.0f);
    EXPECT_EQ(target.gain, -2.0f);
}

TEST_F(Link, OnlyFloatParametersLink)
{
    auto source = MakeSource([this](ParamElement& e) {
        // LinkTo can be called on these handles but has no effect. The target keeps its default of
        // -7 through the republish at finishing and through the edits below.
        e.AddBoolParam(0, "On", true, &e.enabled).LinkTo(&target, 0, 0.0f, -7.5f);
        e.AddEnumParam(1, "Mode", {0, 3}, 3, nullptr, &e.mode).LinkTo(&target, 0, 0.0f, -7.5f);
    });
    source->SetBoolParamValue(kUI, 0, false);
    source->SetEnumParamValue(kUI, 1, 1);
    EXPECT_EQ(target.gain, -7.0f);
}

// The link of a parameter registered after a gap follows that parameter, not its
// neighbour in the dispatch table.
TEST_F(Link, ALinkAfterARegistrationGapFollowsItsOwnParameter)
{
    auto source = MakeSource([this](ParamElement& e) {
        e.AddFloatParam(0, "Gain", {0.0f, 10.0f}, 0.0f, &e.gain);
        // Index 2 lands in record 1 and Pan, index 3, in record 2. A link attached to record 2
        // would follow Pan, and the first edit below would then move the target to -7.5.
        e.AddFloatParam(2, "Amount", {0.0f, 10.0f}, 0.0f, &e.amount).LinkTo(&target, 0, 0.0f, -7.5f);
        e.AddFloatParam(3, "Pan", {0.0f, 10.0f}, 0.0f, &e.pan);
    });
    EXPECT_EQ(target.gain, 0.0f);
    source->SetFloatParamValue(kUI, 3, 10.0f);
    EXPECT_EQ(target.gain, 0.0f);
    source->SetFloatParamValue(kUI, 2, 10.0f);
    EXPECT_EQ(target.gain, -7.5f);
}

// The two sides on their own threads: the UI keeps editing one parameter and polling
// while the processing code derives a second one from it. The UI never sees an
// echo of an older value of its own parameter, and both settle in step.
TEST(ElementDispatcherThreads, UIEditsAndProcessingChangesSettleInStep)
{
    EditRecordingHost host;
    // Keeps the host in the running state whatever the timing of the audio thread, so that every
    // edit travels as a queued command and the count at the end is exact.
    host.SetForcedRunning(true);
    ParamElement e(&host, "E", [](ParamElement& e) {
        // Both ranges are far wider than the values used (2000 and 4000), so clamping cannot hide
        // a wrong value.
        e.AddFloatParam(0, "Gain", {0.0f, 100000.0f}, 0.0f, &e.gain);
        e.AddFloatParam(1, "Pan", {0.0f, 200000.0f}, 0.0f, &e.pan);
    });
    // Called from the process call, hence on the audio thread. It reads the storage and writes Pan
    // on the processing side, which leaves the UI to learn of it by polling.
    e.processing = [&e] { e.SetFloatParamValue(kProcessing, 1, e.gain * 2.0f); };
    std::vector<float> gainSeen;
    e.GetDispatchTable().GetChangedSignal<float>(0)->connect([&](const float& v) { gainSeen.push_back(v); });

    std::atomic<bool> stop {false};
    std::thread audio([&] {
        std::vector<float> left(32), right(32);
        float* channels[] = {left.data(), right.data()};
        while (!stop.load()) {
            DSP::ReferenceElementHost::ProcessCall call(host);
            e.ProcessMainBus(32, channels);
        }
    });
    constexpr int kEdits = 2000;
    // Each round edits, takes back executed commands and polls, while the audio thread may be
    // anywhere between older edits. A poll that took in an older gain would add an entry to
    // gainSeen.
    for (int i = 1; i <= kEdits; ++i) {
        e.SetFloatParamValue(kUI, 0, float(i));
        e.ServiceUICommands();
        e.PollParameterChanges();
    }
    // Let the audio side catch up with the last edit before it stops. The UI side keeps
    // taking back what ran: the way back has room for a ring's worth only.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The pending count falls to 0 once the last edit has been executed. The deadline turns a lost
    // command into a failed assertion instead of an endless loop.
    while (e.GetDispatchTable().GetRecord<float>(0)->GetPendingCount() != 0 &&
           std::chrono::steady_clock::now() < deadline) {
        e.ServiceUICommands();
        std::this_thread::yield();
    }
    // The thread is joined before the next ASSERT, because returning from the test with a joinable
    // std::thread would terminate the program.
    stop = true;
    audio.join();
    ASSERT_EQ(e.GetDispatchTable().GetRecord<float>(0)->GetPendingCount(), 0);
    {
        // The audio thread is gone, so this thread may act as the processing side. The extra call
        // derives Pan once more from the final gain before the last poll.
        DSP::ReferenceElementHost::ProcessCall call(host);
        e.ProcessMainBus(0, nullptr);
    }
    e.ServiceUICommands();
    e.PollParameterChanges();

    // Exactly one announcement per edit, in order, proves that no echo came through. It is an
    // ASSERT because the loop below indexes up to kEdits.
    ASSERT_EQ(gainSeen.size(), size_t(kEdits));
    for (int i = 0; i < kEdits; ++i)
        ASSERT_EQ(gainSeen[i], float(i + 1));
    EXPECT_EQ(e.gain, float(kEdits));
    EXPECT_EQ(e.GetFloatParamValue(kUI, 0), float(kEdits));
    EXPECT_EQ(e.GetFloatParamValue(kUI, 1), 2.0f * kEdits);
    // Each edit made one command, and each must have come back to the UI side to be released; a
    // smaller number would mean commands lost on the way.
    EXPECT_EQ(host.released.load(), kEdits);
}

} // namespace
