/*
 * Builds a whole DSP set through CreateDSPSet and checks which elements it holds, how key paths
 * reach their parameters, how the shared data is wired and what a change of sample rate replaces.
 * The fixture only creates the set; its tests call Configure before they use elements, controllers
 * or routing. Values go in through SetParamValue or a controller and are read back through key
 * paths, the synced controllers or the edit counts kept by the host. A second Configure at another
 * rate forces a rebuild, so those tests take hold of old objects first and compare afterwards.
 */
#include "vesk/synth/VeskDSPSet.h"
#include "vesk/plugin/RootEditorObjects.h"

#include "vesk/controllers/UndoRedoController.h"
#include "vesk/controllers/VeskController.h"
#include "vesk/plugin/Plugin.h"
#include "vesk/preset/PresetMetadata.h"
#include "vesk/synth/EffectsCanopy.h"
#include "vesk/synth/ParamRemapper.h"
#include "vesk/synth/SynthData.h"
#include "vesk/synth/element/VeskElement.h"
#include "vesk/synth/modulation/ModRoutingController.h"

#include "plugincore/preset/PresetDSPSetInterface.h"

#include "dsp/element/MeterSet.h"
#include "dsp/element/ReferenceElementHost.h"
#include "dsp/element/ReferenceHolderElement.h"

#include "kvbase/util/params/FloatParam.h"
#include "kvbase/util/params/KeyValueCoding.h"
#include "kvbase/util/params/PersistentParamsHolder.h"
#include "kvbase/util/params/SyncedHzFloatController.h"
#include "kvbase/util/threads/CommandPipe.h"

#include "support/TestHive.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// Counts the gestures the host is told of, per parameter name.
class EditCountingHost : public DSP::ReferenceElementHost {
public:
    // The element is ignored, so edits on an old element and on its rebuilt successor add up under
    // one parameter name. A name enters the map with its first edit, which lets a test compare the
    // whole map and so catch a gesture on a parameter it did not expect.
    void BeginEdit(DSP::Element*, const String& name) override { ++begins[name.CStr()]; }
    void EndEdit(DSP::Element*, const String& name) override { ++ends[name.CStr()]; }

    // The two maps are equal once every gesture begun has also ended. Reading an untouched name
    // with [] inserts a zero entry and would upset such a comparison.
    std::map<std::string, int> begins;
    std::map<std::string, int> ends;
};

// What the editor's windows do: publish the set under "dsp".
class Root : public Controller::KeyValueCoding {
public:
    // The pointer is not owned, so the set has to outlive this object.
    explicit Root(Controller::KeyValueCoding* dsp) : dsp_(dsp) {}
    // std::any matches exact types only, so the pointer is handed out as the base type
    // KeyValueCoding*. Other keys give an empty value.
    std::any ValueForKey(const String& key) override { return key == String("dsp") ? std::any(dsp_) : std::any(); }

private:
    Controller::KeyValueCoding* dsp_;
};

// Resolves a path to a float parameter, or to null. The pointer form of any_cast returns null
// instead of throwing, so a path that leads nowhere and one that ends in some other type look the
// same to the caller.
Controller::FloatParam* FloatAt(Controller::KeyValueCoding& root, const char* path)
{
    const std::any value = root.ResolveKeyPath(String(path));
    auto* const* param = std::any_cast<Controller::FloatParam*>(&value);
    return param ? *param : nullptr;
}

class VeskDSPSetTest : public ::testing::Test {
protected:
    VeskDSPSetTest() : set(DSP::Vesk::CreateDSPSet(nullptr, nullptr, &host, nullptr, 7, UI::MakeEditorObjects)) {}

    // The cast is unchecked and relies on CreateDSPSet having made this type. The reference stays
    // usable across Configure, which replaces what the contents hold, but not after the set is
    // reset.
    DSP::Vesk::VeskDSPSetContents& Contents()
    {
        return static_cast<DSP::Vesk::VeskDSPSetContents&>(set->GetContents());
    }

    // Declared before the set so that it is destroyed after it: a set that goes while a gesture is
    // held still reports the end of that gesture to this host.
    EditCountingHost host;
    std::unique_ptr<DSP::DSPSet> set;
};

TEST_F(VeskDSPSetTest, BuildsTheSevenElementsWalkedInNameOrder)
{
    ASSERT_TRUE(Contents().GetParamRemapper()) << "the remapper comes with the set";
    EXPECT_EQ(Contents().GetParamRemapper()->GetName(), String("MIDI Param Remapper"));
    EXPECT_EQ(Contents().GetParamRemapper()->GetPipe().Name(), String("ParamRemapper Command Pipe"));
    // The key name is what follows the last dot, and a path without a dot gives an empty string.
    EXPECT_EQ(Contents().GetParamRemapper()->KeyName(String("dsp.Vesk Element.LFO0_Rate")), String("LFO0_Rate"));
    EXPECT_EQ(Contents().GetParamRemapper()->KeyName(String("nodot")), String());
    // Metadata appears only with Configure; here the set has just been created.
    EXPECT_FALSE(set->GetPresetMetadata());

    set->Configure(48000.0f, 1);
    std::vector<std::string> names;
    for (const auto& entry : set->GetElements())
        names.emplace_back(entry.first.CStr());
    // The comparison covers order as well as content. ZZZ_REF_HOLDER sorts behind the other names,
    // so the element that holds the shared references is walked last.
    EXPECT_EQ(names,
              (std::vector<std::string> {"EffectCanopy", "Global Element", "Maximizer Element", "Preview Element",
                                         "Spectrum Meter Element", "Vesk Element", "ZZZ_REF_HOLDER"}));
    for (const auto& entry : set->GetElements())
        EXPECT_EQ(entry.second->GetSampleRate(), 48000.0f) << entry.first;
    EXPECT_EQ(set->GetMeterSet()->AllKeys().size(), 7u);
    // Nothing is pending here; both calls only have to get through a freshly configured set.
    set->ServiceUI();
    set->PollParameterChanges();
}

// A command the engine side hands back to the UI side.
class LowSideMarker : public Atomic::Command {
public:
    // Keeps a reference to the test's counter, which must still exist whenever the pipe runs the
    // command.
    explicit LowSideMarker(int& runs) : runs_(runs) {}
    bool ExecuteLow() override
    {
        // Returning false reports the command as finished, so the pipe does not run it a second
        // time.
        ++runs_;
        return false;
    }

private:
    int& runs_;
};

TEST_F(VeskDSPSetTest, ServiceUIEndsWithTheRemappersPipe)
{
    set->Configure(48000.0f, 1);
    int runs = 0;
    // Posting only queues the command, hence the count of 0 before ServiceUI.
    Contents().GetParamRemapper()->GetPipe().PostToLow(new LowSideMarker(runs));
    EXPECT_EQ(runs, 0);
    set->ServiceUI();
    EXPECT_EQ(runs, 1) << "the low side of \"ParamRemapper Command Pipe\" runs at every ServiceUI";
    set->ServiceUI();
    EXPECT_EQ(runs, 1) << "a dead command is gone";
}

TEST_F(VeskDSPSetTest, AnswersTheKeyPathsOfTheSynthElement)
{
    set->Configure(48000.0f, 1);
    Root root(set.get());
    Controller::FloatParam* rate = FloatAt(root, "dsp.Vesk Element.LFO0_Rate");
    ASSERT_TRUE(rate);
    // The parameter was resolved before this write, so the check below shows that it follows the
    // element and is no copy of the value at lookup time.
    Contents().GetVeskElement()->SetParamValue(1, String("LFO0_Rate"), DSP::ElementParamValue(3.5f));
    EXPECT_EQ(rate->GetValue(), 3.5f);
    EXPECT_TRUE(FloatAt(root, "dsp.Vesk Element.LFO4_RateSync"));
    EXPECT_TRUE(FloatAt(root, "dsp.EffectCanopy.Delay_TimeLeft"));
    // LFO numbers end at 4, so this path must fail on its last part and the next one already on
    // the element's name.
    EXPECT_FALSE(FloatAt(root, "dsp.Vesk Element.LFO5_Rate"));
    EXPECT_FALSE(FloatAt(root, "dsp.No Element.LFO0_Rate"));

    std::any holder = set->ValueForKey(String("Vesk Element"));
    auto* const* kvc = std::any_cast<Controller::KeyValueCoding*>(&holder);
    ASSERT_TRUE(kvc && *kvc);
    const std::set<String> keys = (*kvc)->AllKeys();
    EXPECT_EQ(keys.size(), 700u);
    for (int n = 0; n < 5; ++n) {
        // ArgInt fills the marker although it is numbered 3 and stands alone: n = 2 gives
        // LFO2_Rate.
        EXPECT_EQ(keys.count(String("LFO%3_Rate").ArgInt(n)), 1u);
        EXPECT_EQ(keys.count(String("LFO%3_RateSync").ArgInt(n)), 1u);
        EXPECT_EQ(keys.count(String("LFO%3_Sync").ArgInt(n)), 1u);
    }
    EXPECT_FALSE(set->ValueForKey(String("Nobody")).has_value());
    // Asked after the failed lookup on purpose, since a lookup that inserted the unknown name
    // would show up here.
    EXPECT_EQ(set->AllKeys().count(String("Nobody")), 0u);
}

TEST_F(VeskDSPSetTest, SyncedControllersFollowLFOsZeroToFourAndTheDelay)
{
    set->Configure(48000.0f, 1);
    const auto& lfos = Contents().GetLFORateControllers();
    ASSERT_EQ(lfos.size(), 5u);
    // Each LFO gets a value of its own, 1 for LFO0 up to 5 for LFO4, and all are written before
    // the first is read. A controller tied to the wrong LFO therefore shows a wrong number.
    for (int n = 0; n < 5; ++n)
        Contents().GetVeskElement()->SetParamValue(1, String("LFO%3_Rate").ArgInt(n),
                                                   DSP::ElementParamValue(float(n + 1)));
    for (int n = 0; n < 5; ++n)
        EXPECT_EQ(lfos[n]->GetValue(), float(n + 1)) << n;

    // The position expected below is counted from the top of the step range: (38 - 31) / (38 - 18)
    // = 7 / 20 = 0.35.
    auto& canopy = *Contents().GetCanopy();
    // Host sync on (the default): the synced step 31 of 18..38 as a position.
    EXPECT_FLOAT_EQ(Contents().GetDelayTimeLeft()->GetValue(), 0.35f);
    // With host sync on, the delay controllers show the synced step, so it has to be off before
    // the plain times can be read through them. Left and right get different times so that swapped
    // sides would be noticed.
    canopy.SetParamValue(1, String("Delay Host Sync"), DSP::ElementParamValue(false));
    canopy.SetParamValue(1, String("Delay_TimeLeft"), DSP::ElementParamValue(500.0f));
    canopy.SetParamValue(1, String("Delay_TimeRight"), DSP::ElementParamValue(750.0f));
    EXPECT_EQ(Contents().GetDelayTimeLeft()->GetValue(), 500.0f);
    EXPECT_EQ(Contents().GetDelayTimeRight()->GetValue(), 750.0f);
}

TEST_F(VeskDSPSetTest, WiresTheSharedDataAndTheEditorObjects)
{
    set->Configure(48000.0f, 1);
    DSP::Vesk::VeskDSPSetContents& c = Contents();
    const auto& data = *c.GetSynthData();
    // The synth element is referred to weakly and must be locked first; the shared data does not
    // keep it alive.
    EXPECT_EQ(data.vesk.lock(), c.GetVeskElement());
    EXPECT_EQ(data.canopy, c.GetCanopy());
    EXPECT_TRUE(data.maximizer && data.globalElement);
    // No sample has been loaded yet, so the crossfade tables must come with the records
    // themselves.
    for (const auto& pool : data.pools)
        EXPECT_EQ(pool.playback.xfadeTable->Size(), 176u);
    EXPECT_EQ(data.preview.xfadeTable->Size(), 176u);

    EXPECT_EQ(c.GetVeskElement()->GetVersionNumbers(), (std::array<int32_t, 3> {2010, 363, 1}));
    EXPECT_EQ(c.GetVeskElement()->GetModRouting(), c.GetModRouting());
    const auto& targets = c.GetModRouting()->GetTargets();
    EXPECT_EQ(targets.count(String("Distortion_WetDry")), 1u);
    EXPECT_EQ(targets.count(String("Reverb_LowCutoff")), 1u);
    EXPECT_EQ(c.GetVeskElement()->GetParamRemapper(), c.GetParamRemapper());
    EXPECT_EQ(c.GetRootController()->GetDSPSet(), set.get());
    ASSERT_TRUE(set->GetPresetInterface());
    // Both must hand out the same metadata object, or a change made through one would be missed by
    // the other.
    EXPECT_EQ(set->GetPresetInterface()->GetMetadata(), set->GetPresetMetadata());

    // A routing change records an undo step that marks the preset modified.
    const auto undo = c.GetRootController()->GetUndoRedoController();
    ASSERT_TRUE(undo);
    // The first pair of parentheses fetches the signal and the second fires it, standing in for a
    // routing edit. Exactly one undo step may follow; a handler connected twice would leave two.
    c.GetModRouting()->GetChangedSignal()();
    EXPECT_EQ(undo->GetHistory().size(), 1u);
    EXPECT_TRUE(c.GetRootController()->IsPresetModified());

    const auto& held = c.GetReferenceHolder()->GetReferences();
    // A fatal check, because the lines below index the list. Their order is part of the
    // expectation.
    ASSERT_EQ(held.size(), 4u);
    EXPECT_EQ(held[0], c.GetRootController());
    EXPECT_EQ(held[1], c.GetSynthData());
    EXPECT_EQ(held[2], c.GetModRouting());
    EXPECT_EQ(held[3], c.GetParamRemapper());
}

TEST_F(VeskDSPSetTest, ANewRateRenewsEverything)
{
    set->Configure(44100.0f, 1);
    DSP::Vesk::VeskDSPSetContents& c = Contents();
    // A copy of the map, which keeps the old elements alive through the rebuild. Without it a new
    // element could land at a freed address and the pointer comparisons below would mean nothing.
    const DSP::ElementMap elements = set->GetElements();
    std::map<String, std::shared_ptr<Controller::PersistentParamsHolder>> holders;
    for (const auto& entry : elements)
        holders[entry.first] = set->GetParamsHolder(entry.first);
    const auto root = c.GetRootController();
    const auto routing = c.GetModRouting();
    const auto lfo0 = c.GetLFORateControllers()[0];
    const auto delayLeft = c.GetDelayTimeLeft();
    // Only the address is kept, to be compared after the rebuild and never read through.
    const auto* metadata = set->GetPresetMetadata();
    ASSERT_TRUE(c.GetParamRemapper()->AddMapping(String("1"), String("dsp.Vesk Element.LFO0_Rate")));
    std::map<std::string, int> removing;
    // Connected after the first Configure, so just the rebuild is counted. The handler must see
    // the old element, not its replacement.
    set->ElementRemoving().connect([&](const String& name, const std::shared_ptr<DSP::Element>& old) {
        ++removing[name.CStr()];
        EXPECT_EQ(old, elements.at(name));
    });

    set->Configure(48000.0f, 1);
    for (const auto& entry : set->GetElements()) {
        EXPECT_NE(entry.second, elements.at(entry.first)) << entry.first;
        // The elements change but their parameter holders stay, so a parameter found through a key
        // path can be kept across a rebuild.
        EXPECT_EQ(set->GetParamsHolder(entry.first), holders.at(entry.first)) << entry.first;
        EXPECT_EQ(removing[entry.first.CStr()], 1) << entry.first;
    }
    EXPECT_NE(c.GetRootController(), root);
    EXPECT_NE(c.GetModRouting(), routing);
    EXPECT_NE(c.GetLFORateControllers()[0], lfo0);
    EXPECT_NE(c.GetDelayTimeLeft(), delayLeft);
    EXPECT_NE(set->GetPresetMetadata(), metadata);
    EXPECT_TRUE(c.GetParamRemapper()->GetMappings().empty()) << "assignments are read again, here from no store";

    // The key path now reaches the rebuilt element's parameter.
    Root rootKvc(set.get());
    c.GetVeskElement()->SetParamValue(1, String("LFO0_Rate"), DSP::ElementParamValue(7.0f));
    ASSERT_TRUE(FloatAt(rootKvc, "dsp.Vesk Element.LFO0_Rate"));
    EXPECT_EQ(FloatAt(rootKvc, "dsp.Vesk Element.LFO0_Rate")->GetValue(), 7.0f);
}

TEST_F(VeskDSPSetTest, RebuildsWhileNobodyElseHoldsTheOldObjects)
{
    // Each rebuild replaces the elements the old synced controllers follow; the
    // controllers let go of them first and go without touching them.
    for (float rate : {44100.0f, 48000.0f, 96000.0f, 44100.0f}) {
        // Each rate differs from the one before, so each round rebuilds. The test keeps no pointer
        // between rounds, unlike the test above, so old objects are really destroyed during the
        // rebuild.
        set->Configure(rate, 1);
        set->ServiceUI();
        set->PollParameterChanges();
        // Nothing is edited in this test, so the new controllers must again show the untouched
        // values: 0.5 for the rate and 0.35 for the synced delay position.
        EXPECT_EQ(Contents().GetLFORateControllers()[2]->GetValue(), 0.5f);
        EXPECT_FLOAT_EQ(Contents().GetDelayTimeRight()->GetValue(), 0.35f);
    }
}

TEST_F(VeskDSPSetTest, AGestureHeldAcrossARateChangeEndsOnLiveParameters)
{
    set->Configure(44100.0f, 1);
    Root root(set.get());
    // What knobs keep across the change: the controller they show and its gesture.
    const auto lfo = Contents().GetLFORateControllers()[1];
    const auto delay = Contents().GetDelayTimeLeft();
    Controller::FloatParam* persistent = FloatAt(root, "dsp.Vesk Element.LFO2_Rate");
    ASSERT_TRUE(persistent);
    // The gesture lasts as long as the object Grab returns; resetting that object ends it.
    auto lfoGesture = lfo->Grab();
    auto delayGesture = delay->Grab();
    auto persistentGesture = persistent->Grab();
    // The delay was grabbed through its plain controller, yet the host hears of the synced
    // parameter, because host sync is on.
    EXPECT_EQ(host.begins,
              (std::map<std::string, int> {{"Delay_TimeSyncedLeft", 1}, {"LFO1_Rate", 1}, {"LFO2_Rate", 1}}));

    set->Configure(48000.0f, 1);
    // The synced controllers' gestures ended while their elements still lived;
    // the persistent parameter's gesture moved on to the rebuilt element.
    EXPECT_EQ(host.ends,
              (std::map<std::string, int> {{"Delay_TimeSyncedLeft", 1}, {"LFO1_Rate", 1}, {"LFO2_Rate", 1}}));
    // One begin on the old element and one on the rebuilt one. Only the first has ended so far, so
    // this parameter is still grabbed.
    EXPECT_EQ(host.begins["LFO2_Rate"], 2);
    EXPECT_TRUE(Contents().GetVeskElement()->GetFloatController(String("LFO2_Rate"))->IsGrabbed());

    // A knob that still shows an old controller reads a neutral value and edits nothing.
    EXPECT_EQ(lfo->GetValue(), 0.0f);
    // The write must go nowhere; the new controller still reads 0.5 below.
    lfo->SetValue(9.0f);
    EXPECT_EQ(Contents().GetLFORateControllers()[1]->GetValue(), 0.5f);

    // The first two gestures already ended during the rebuild, so releasing them now must not send
    // a second end. Only the persistent one still has an end to report, its second.
    lfoGesture.reset();
    delayGesture.reset();
    persistentGesture.reset();
    EXPECT_EQ(host.ends["LFO2_Rate"], 2);
    EXPECT_FALSE(Contents().GetVeskElement()->GetFloatController(String("LFO2_Rate"))->IsGrabbed());
    EXPECT_EQ(host.begins, host.ends);

    // The new controllers take gestures as usual.
    auto fresh = Contents().GetLFORateControllers()[1]->Grab();
    EXPECT_EQ(host.begins["LFO1_Rate"], 2);
    fresh.reset();
    EXPECT_EQ(host.begins, host.ends);
}

TEST_F(VeskDSPSetTest, AGestureHeldWhileTheSetGoesEndsBeforeTheElements)
{
    set->Configure(44100.0f, 1);
    const auto delay = Contents().GetDelayTimeRight();
    auto gesture = delay->Grab();
    // The gesture and its controller are still held here, so the set has to end the gesture by
    // itself. The fixture's set is null from now on and Contents() must not be called.
    set.reset();
    // Host sync is on by default: the gesture is on the synced partner.
    EXPECT_EQ(host.ends["Delay_TimeSyncedRight"], 1);
    // Releasing the leftover handle must not report another end, or the two maps would differ.
    gesture.reset();
    EXPECT_EQ(host.begins, host.ends);
}

TEST(VeskDSPSetPluginTest, BuildsOnThePluginsHost)
{
    const TestHive::Private hive; // the instance reads the settings store
    Plugin plugin;
    DSP::ReferenceElementHost other;
    // Both a plugin and a separate host are passed; the next check shows that the plugin's own
    // host is the one used.
    auto set = DSP::Vesk::CreateDSPSet(nullptr, &plugin, &other, nullptr, 0, UI::MakeEditorObjects);
    EXPECT_EQ(set->GetHost(), &plugin.GetElementHost());
    set->Configure(48000.0f, 1);
    auto& contents = static_cast<DSP::Vesk::VeskDSPSetContents&>(set->GetContents());
    EXPECT_EQ(contents.GetRootController()->GetPlugin(), &plugin);
    // What someone else still holds outlives the set.
    const auto data = contents.GetSynthData();
    // The contents reference dangles after this line; only the data held above may still be used.
    set.reset();
    // A count of 1 proves that the set and all its elements let go of the data; a reference cycle
    // would leave it higher.
    EXPECT_EQ(data.use_count(), 1);
    EXPECT_EQ(data->pools[0].playback.xfadeTable->Size(), 176u);
}

} // namespace
