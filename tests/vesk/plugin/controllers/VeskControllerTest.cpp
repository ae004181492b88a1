/*
 * Checks the root controller from the outside: settings go in through the store or its setters,
 * and results are read from the synth element, the store, the signals and a log of view calls. A
 * root reads its stored settings while it is built and writes its state back as it is destroyed,
 * so the tests fill the store before Build and destroy the old set before preparing the next case.
 * View calls reach the log only after AttachView, and tests clear the log after bringing the
 * controller to a starting state. The last tests attach small logging views to the sub-controllers
 * to see the order of refreshes.
 */
#include "ControllerFixture.h"

#include "vesk/controllers/GlobalController.h"
#include "vesk/controllers/PianoController.h"
#include "vesk/controllers/PresetController.h"
#include "vesk/controllers/SelectionController.h"
#include "vesk/controllers/SynthController.h"
#include "vesk/controllers/TimeController.h"
#include "vesk/controllers/UndoRedoController.h"
#include "vesk/plugin/synth/pools/SampleTestSupport.h"
#include "vesk/synth/Preview.h"
#include "vesk/synth/pools/Sample.h"

#include "dsp/element/ReferenceHolderElement.h"

#include "kvbase/util/params/BoolParam.h"

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>

namespace {

using VeskControllerTest = ControllerTest::Fixture;

TEST_F(VeskControllerTest, StoredSettingsReachTheElementClamped)
{
    const struct {
        // An empty value leaves the key out of the store, which shows the default.
        checked_value<int32_t> instances, octaves;
        checked_value<bool> highQuality;
        // Instances are held to 4..10 and octaves to 1..5: 12 gives 10, -5 gives 4, 0 octaves give
        // 1 and 9 give 5.
        uint32_t expectedInstances;
        int32_t expectedOctaves;
        // The opposite of the stored flag: high quality means the full rate, and without a stored
        // flag the rate is reduced.
        bool expectedReduced;
    } cases[] = {
        {{}, {}, {}, 4, 2, true},
        {7, 3, true, 7, 3, false},
        {12, 0, false, 10, 1, true},
        {-5, 9, true, 4, 5, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expectedInstances);
        // Runs the fixture's set-up again for each case, ahead of filling the store.
        SetUp();
        if (c.instances)
            store.SetInt(String("VennicRTInstances"), *c.instances);
        if (c.octaves)
            store.SetInt(String("VennicRTOctaves"), *c.octaves);
        if (c.highQuality)
            store.SetBool(String("VennicRTHighQuality"), *c.highQuality);
        // Comes after the store is filled, since the settings are applied while the root is built.
        Build();
        EXPECT_EQ(Element().GetVennicRTInstances(), c.expectedInstances);
        EXPECT_EQ(Element().GetVennicRTOctaves(), c.expectedOctaves);
        EXPECT_EQ(Element().IsVennicRTReducedRate(), c.expectedReduced);
    }
}

TEST_F(VeskControllerTest, SettersStoreTheClampedValues)
{
    Build();
    // One below the lowest instance count and, next, one above the highest octave count: 3 becomes
    // 4 and 6 becomes 5.
    Controller().SetVennicRTInstances(3);
    Controller().SetVennicRTOctaves(6);
    // The fallback 0 lies outside both ranges, so a key that was never written would fail here.
    EXPECT_EQ(store.GetInt(String("VennicRTInstances"), 0), 4);
    EXPECT_EQ(store.GetInt(String("VennicRTOctaves"), 0), 5);
    EXPECT_EQ(Element().GetVennicRTInstances(), 4u);
    EXPECT_EQ(Element().GetVennicRTOctaves(), 5);
    // The upper limit itself is accepted unchanged.
    Controller().SetVennicRTInstances(10);
    EXPECT_EQ(Element().GetVennicRTInstances(), 10u);
}

TEST_F(VeskControllerTest, HighQualitySignalsOnlyARateChange)
{
    Build();
    int changes = 0;
    Controller().VennicRTQualityChanged.connect([&] { ++changes; });
    Controller().SetVennicRTHighQuality(false);
    EXPECT_EQ(changes, 0) << "already at the reduced rate";
    Controller().SetVennicRTHighQuality(true);
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(Element().IsVennicRTReducedRate());
    EXPECT_TRUE(store.GetBool(String("VennicRTHighQuality"), false));
    // Asking for the quality already in force must not signal, because listeners would take it for
    // a rate change.
    Controller().SetVennicRTHighQuality(true);
    EXPECT_EQ(changes, 1);
}

TEST_F(VeskControllerTest, QualityChangeRendersTimeStretchedPoolsAgain)
{
    Build();
    FileTestSupport::ScratchFolder folder;
    DSP::Vesk::VeskElement& e = Element();
    for (uint32_t pool : {0u, 1u}) {
        // A tenth of a second of a constant level. Each pool gets its own file name, so the second
        // clip does not overwrite the first one's file.
        const auto clip = SampleTest::MakeClip(folder, {std::vector<float>(4410, 0.25f)}, 44100,
                                               "pool" + std::to_string(pool) + ".wav");
        ASSERT_NE(clip, nullptr);
        e.SetPoolClip(pool, clip);
        e.SetPoolSample(pool, e.MakePoolSample(pool, clip, nullptr));
    }
    // Only pool 1 is time-stretched; pool 0 is the control that must keep its very sample object.
    // Both samples are fetched after this line, so they are the ones in place once the mode is
    // set.
    e.SetParamValue(1, String("Pool1_Pitch_Mode"), DSP::ElementParamValue(DSP::Vesk::Sample::kPitchVennicRT));
    const auto plain = e.GetPoolSample(0);
    const auto stretched = e.GetPoolSample(1);
    // The reduced rate is half of the clip's 44100, and the quality change below has to bring the
    // full rate.
    ASSERT_EQ(stretched->GetTimeStretchRate(), 22050.0f);

    Controller().SetVennicRTHighQuality(true);
    // The stretched pool's sample is built on the extraction thread and handed over by a tick.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The test does the polling itself. It ends as soon as pool 1 holds another object, and the
    // deadline turns a render that never arrives into a failed check instead of a hang.
    while (e.GetPoolSample(1) == stretched && std::chrono::steady_clock::now() < deadline) {
        Controller().PollExtraction();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_FALSE(Controller().HasExtractionTimer());
    EXPECT_EQ(e.GetPoolSample(0), plain);
    ASSERT_NE(e.GetPoolSample(1), stretched);
    EXPECT_EQ(e.GetPoolSample(1)->GetTimeStretchRate(), 44100.0f);

    // The same quality again renders nothing.
    const auto again = e.GetPoolSample(1);
    Controller().SetVennicRTHighQuality(true);
    EXPECT_EQ(e.GetPoolSample(1), again);
}

} // namespace

namespace {

TEST_F(VeskControllerTest, CreateControllersRunsItsStepsInOrderAndTearsDownInReverse)
{
    Build();
    // Written after Build, so the fixture's own root has already read its settings; only the
    // second root picks up 3 and 7.
    store.SetInt(String("LastSelectedPool"), 3);
    store.SetInt(String("VennicRTInstances"), 7);
    // A second root on the same set, so that the trace is in place before the steps.
    std::vector<std::string> steps;
    auto root = std::make_unique<UI::VeskController>(&store, nullptr, set.get(), nullptr);
    // The callback follows the root pointer, so it can be set only once the root exists, and it
    // must be set before the controllers are created to catch the first step.
    root->SetStepTrace([&](const char* step) {
        // Each entry holds the step's name, a letter for each listed sub-controller that exists by
        // then, the selected pool and the element's instance count. A step moved out of its place
        // therefore changes the text and not just the position.
        std::string seen = step;
        seen += root->GetSelectionController() ? " S" : "";
        seen += root->GetPresetController() ? " P" : "";
        seen += root->GetTimeController() ? " T" : "";
        seen += root->GetUndoRedoController() ? " U" : "";
        // Asks for the last of the four pools, 0 to 3.
        seen += root->GetPoolController(3) ? " pools" : "";
        seen += " pool " + std::to_string(root->GetSelectedPool());
        seen += " rt " + std::to_string(Element().GetVennicRTInstances());
        steps.push_back(seen);
    });
    // Both roots share this element, so it is put at 4 to make the change to the stored 7 visible.
    Element().SetVennicRTInstances(4);
    root->CreateControllers();
    // The stored pool 3 appears with the editor state in step 7, after the selection controller
    // and before the pool controllers. The stored instance count arrives only in step 12, after
    // the extraction thread.
    const std::vector<std::string> created {
        "1 selection S pool 0 rt 4",
        "2 preset file factory S pool 0 rt 4",
        "3 preset controller S P pool 0 rt 4",
        "4 global, time, tools S P T pool 0 rt 4",
        "5 main synth S P T pool 0 rt 4",
        "6 piano, macro, state, undo S P T U pool 0 rt 4",
        "7 editor state S P T U pool 3 rt 4",
        "8 connections S P T U pool 3 rt 4",
        "9 pool synths S P T U pool 3 rt 4",
        "10 pool controllers S P T U pools pool 3 rt 4",
        "11 extraction thread S P T U pools pool 3 rt 4",
        "12 time-stretch settings S P T U pools pool 3 rt 7",
        "13 notification S P T U pools pool 3 rt 7",
    };
    EXPECT_EQ(steps, created);

    // The state is written while every sub-controller still exists.
    root->SelectPool(1);
    // Drops the creation steps; the pool just selected is not in the store yet, which still holds
    // 3.
    steps.clear();
    // unique_ptr::reset clears its own pointer before it deletes the object, so the callback below
    // cannot go through root while the destructor runs.
    auto* raw = root.get();
    root->SetStepTrace([&](const char* step) {
        steps.push_back(std::string(step) + (raw->GetSelectionController() ? " S" : "") + " stored " +
                        std::to_string(store.GetInt(String("LastSelectedPool"), -1)));
    });
    root.reset();
    // The stored pool goes from 3 to 1 between the first two steps, while the selection controller
    // is still there. It is gone only in the last step.
    const std::vector<std::string> teardown {
        "~1 shutting down S stored 3", "~2 editor state written S stored 1",
        "~3 extraction S stored 1",    "~4 learn target and factory S stored 1",
        "~5 sub-controllers stored 1",
    };
    EXPECT_EQ(steps, teardown);
}

TEST_F(VeskControllerTest, AReconfigureReadsWhatTheOldRootWrote)
{
    Build();
    Controller().SelectPool(2);
    Controller().SetHostTempo(93.5f);
    // A weak pointer, because a shared one held by the test would keep the old root alive and
    // spoil the check.
    const std::weak_ptr<UI::VeskController> old = Contents().GetRootController();
    // Whoever still holds the retired holder element (a host that lets go of
    // retired elements later) must not keep the old root alive with it.
    const auto retiredHolder = Contents().GetReferenceHolder();
    // Builds a new root in place of the old one. The old one has to write its pool and tempo
    // before the new one reads them.
    set->Configure(48000.0f, 1);
    ASSERT_NE(Contents().GetReferenceHolder(), retiredHolder);
    EXPECT_TRUE(old.expired()) << "nothing keeps the old root";
    EXPECT_EQ(Controller().GetSelectedPool(), 2u);
    EXPECT_EQ(Controller().GetHostTempo(), 93.5f);
    // The new holder's first reference is the new root, so the holder is what keeps it alive.
    EXPECT_EQ(Contents().GetReferenceHolder()->GetReferences().at(0), Contents().GetRootController());
}

TEST_F(VeskControllerTest, TheStandaloneTempoIsWhatTheElementHostAnswers)
{
    const struct {
        // Nothing stored gives 120, a stored tempo is answered as it is, and a stored 0 means no
        // tempo, so the host answers with an empty value.
        checked_value<float> stored;
        checked_value<double> answered;
    } cases[] = {
        {{}, 120.0}, {87.0f, 87.0}, {0.0f, {}}, // no tempo at all: the host's own record (none here) answers
    };
    for (const auto& c : cases) {
        set.reset(); // its root writes its tempo back as it goes
        // Has to follow the reset above: deleted earlier, the key would be written again by the
        // root on its way out.
        store.DeleteValue(String("SAHostTempo"));
        if (c.stored)
            store.SetFloat(String("SAHostTempo"), *c.stored);
        // Removes the tempo the previous case left in the host, which would otherwise be answered
        // in the last case.
        host.SetUserTempo(0.0);
        Build();
        EXPECT_EQ(host.GetTempo(), c.answered) << c.stored.ValueOr(-1.0f);
    }
    // The host has no tempo at this point, so the answer can come only from this call. 93.5 is
    // exact in float and in double, so comparing for equality holds.
    Controller().SetHostTempo(93.5f);
    EXPECT_EQ(host.GetTempo(), checked_value<double>(93.5));
}

TEST_F(VeskControllerTest, StoredPoolAndPanelOutOfRangeStartAtZero)
{
    // Pools run from 0 to 3 and panels from 0 to 2. Values outside go to 0 and not to the nearest
    // limit: pool 7 gives 0, not 3.
    const struct {
        int32_t pool, panel;
        uint32_t expectedPool;
        int32_t expectedPanel;
    } cases[] = {{3, 2, 3, 2}, {7, 3, 0, 0}, {-1, -1, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pool);
        store.SetInt(String("LastSelectedPool"), c.pool);
        store.SetInt(String("LastSelectedDockedPanel"), c.panel);
        Build();
        EXPECT_EQ(Controller().GetSelectedPool(), c.expectedPool);
        EXPECT_EQ(Controller().GetDockedPanel(), c.expectedPanel);
        // Destroys the root now, so that it writes its pool and panel before the next case fills
        // the store and not over the new values.
        set.reset();
    }
}

TEST_F(VeskControllerTest, TabCyclesThePoolsThenTheMiddlePanel)
{
    Build();
    AttachView();
    const struct {
        // The stops form a ring: panel 0 with pools 0, 1, 2 and 3, then panel 1, then panel 0 with
        // pool 0 again. Panel 2 is outside the ring, so a step from it does nothing.
        int32_t panel;
        uint32_t pool;
        bool forward;
        int32_t expectedPanel;
        uint32_t expectedPool;
        // The view calls in order, the panel before the pool. A pool is reported only if it
        // differs: stepping back from panel 1 selects pool 3, so with pool 3 already selected only
        // the panel is told.
        std::vector<std::string> told;
    } cases[] = {
        {0, 0, true, 0, 1, {"pool selected"}},
        {0, 2, true, 0, 3, {"pool selected"}},
        {0, 3, true, 1, 3, {"close popups", "docked panel"}},
        {1, 3, true, 0, 0, {"close popups", "docked panel", "pool selected"}},
        {1, 0, false, 0, 3, {"close popups", "docked panel", "pool selected"}},
        {1, 3, false, 0, 3, {"close popups", "docked panel"}},
        {0, 0, false, 1, 0, {"close popups", "docked panel"}},
        {0, 2, false, 0, 1, {"pool selected"}},
        {2, 1, true, 2, 1, {}},
        {2, 1, false, 2, 1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.panel) + "/" + std::to_string(c.pool) + (c.forward ? " Tab" : " Shift+Tab"));
        Controller().SetDockedPanel(c.panel);
        Controller().SelectPool(c.pool);
        // Bringing the controller to the starting panel and pool may log calls too; only those of
        // the step count.
        log.clear();
        Controller().StepDockedPanel(c.forward);
        EXPECT_EQ(Controller().GetDockedPanel(), c.expectedPanel);
        EXPECT_EQ(Controller().GetSelectedPool(), c.expectedPool);
        EXPECT_EQ(log, c.told);
    }
}

TEST_F(VeskControllerTest, WithoutARootViewThePanelStays)
{
    Build();
    // A panel change needs a view, so without one the call leaves panel 0 in place.
    Controller().SetDockedPanel(1);
    EXPECT_EQ(Controller().GetDockedPanel(), 0);
    Controller().SelectPool(3);
    // From pool 3 the next stop is panel 1, which cannot be shown, so neither panel nor pool
    // moves.
    Controller().StepDockedPanel(true);
    EXPECT_EQ(Controller().GetDockedPanel(), 0);
    EXPECT_EQ(Controller().GetSelectedPool(), 3u);
    Controller().StepDockedPanel(false);
    EXPECT_EQ(Controller().GetSelectedPool(), 2u) << "a step inside panel 0 needs no view";
}

TEST_F(VeskControllerTest, SelectPoolTellsTheViewThenSignalsOnlyForANewPool)
{
    Build();
    AttachView();
    // Goes into the same log as the view calls, which is what makes their relative order visible.
    Controller().PoolSelected.connect([&] { log.push_back("signal"); });
    Controller().SelectPool(2);
    Controller().SelectPool(2);
    // One past the last pool: ignored, with neither a view call nor a signal.
    Controller().SelectPool(4);
    EXPECT_EQ(log, (std::vector<std::string> {"pool selected", "signal"}));
    EXPECT_EQ(Controller().GetSelectedPool(), 2u);

    // Without a view only the signal.
    Controller().SetView(nullptr);
    log.clear();
    Controller().SelectPool(0);
    EXPECT_EQ(log, (std::vector<std::string> {"signal"}));
}

TEST_F(VeskControllerTest, PanelFlagsTellTheViewOncePerChange)
{
    Build();
    AttachView();
    using Setter = void (UI::VeskController::*)(bool);
    const struct {
        // A pointer to a member function, so one loop can run all the setters.
        Setter set;
        const char* told;
    } cases[] = {
        {&UI::VeskController::SetMacroViewVisible, "macro view"},
        {&UI::VeskController::SetModViewDocked, "mod view"},
        {&UI::VeskController::SetUndockedModViewVisible, "mod view"},
        {&UI::VeskController::SetPresetBrowserDocked, "preset browser docking"},
        {&UI::VeskController::SetUndockedPresetBrowserVisible, "undocked preset browser"},
        {&UI::VeskController::SetUndockedMixerVisible, "undocked mixer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.told);
        // The docked views start docked, as stored by default.
        (Controller().*c.set)(false);
        // Clears what the call above may have logged; from here the flag is known to be false.
        log.clear();
        (Controller().*c.set)(true);
        (Controller().*c.set)(true);
        (Controller().*c.set)(false);
        // Three calls but two changes: the repeated true tells the view nothing.
        EXPECT_EQ(log, (std::vector<std::string> {c.told, c.told}));
    }
    Controller().SetView(nullptr);
    log.clear();
    // The flag was left false above, so this is a real change. It is stored even though there is
    // no view to tell.
    Controller().SetMacroViewVisible(true);
    EXPECT_TRUE(Controller().IsMacroViewVisible());
    EXPECT_TRUE(log.empty());
}

TEST_F(VeskControllerTest, MIDILearnTakesTheNextControllerOnlyWhileLearningWithATarget)
{
    Build();
    int targetChanges = 0;
    std::vector<uint32_t> learned;
    Controller().MIDILearnTargetChanged.connect([&] { ++targetChanges; });
    Controller().MIDILearned.connect([&](uint32_t number) { learned.push_back(number); });

    const String key("dsp.Vesk Element.LFO0_Rate");
    Controller().SetMIDILearnTarget(key);
    Controller().SetMIDILearnTarget(key);
    EXPECT_EQ(targetChanges, 1) << "the same target twice";
    Controller().SetMIDILearnTarget({});
    Controller().SetMIDILearnTarget({});
    // One for the key and one for each of the two clears.
    EXPECT_EQ(targetChanges, 3) << "an absent target is stored every time";

    auto& seen = Element().GetControllerSeenSignal();
    Controller().SetMIDILearnTarget(key);
    // Fires the element's signal by hand with a controller number, as if that controller had been
    // moved.
    seen(7);
    EXPECT_TRUE(learned.empty()) << "learning is off";
    Element().GetBoolController(String("MIDI_Learn_Enabled"))->SetValue(true);
    Controller().SetMIDILearnTarget({});
    seen(8);
    EXPECT_TRUE(learned.empty()) << "no target";

    Controller().SetMIDILearnTarget(key);
    // Counts from here, so the one change seen is the learning itself clearing its target. With no
    // target left, the next controller would not be learned.
    targetChanges = 0;
    seen(74);
    EXPECT_EQ(learned, (std::vector<uint32_t> {74}));
    EXPECT_FALSE(Controller().GetMIDILearnTarget());
    EXPECT_EQ(targetChanges, 1);
}

TEST_F(VeskControllerTest, ContentSignalsFollowThePresetControllersSelection)
{
    Build();
    std::vector<std::string> fired;
    Controller().PoolSamplesMissing.connect([&] { fired.push_back("missing"); });
    Controller().PoolSamplesComplete.connect([&] { fired.push_back("complete"); });
    Controller().WavetablesMissing.connect([&] { fired.push_back("wavetables"); });
    // Firing this signal directly makes the root look at the element's content without loading a
    // preset.
    auto& selection = Controller().GetPresetController()->SelectionChanged;

    // Nothing is missing in the fresh element: the samples are reported complete and the
    // wavetables are not mentioned.
    selection();
    EXPECT_EQ(fired, (std::vector<std::string> {"complete"}));

    fired.clear();
    // A pool still waiting for its clip counts as missing samples, and LFOs 1 and 3 name files
    // that do not exist.
    Element().SetPoolAwaitingClip(2, true);
    Element().SetLFOWavetable(String("/nonexistent/a.wavetable"), 1);
    Element().SetLFOWavetable(String("/nonexistent/b.wavetable"), 3);
    selection();
    EXPECT_EQ(fired, (std::vector<std::string> {"missing", "wavetables"})) << "wavetables once for two LFOs";
}

TEST_F(VeskControllerTest, ALoadedPresetIsAnUnmodifiedUndoStep)
{
    Build();
    const auto undo = Controller().GetUndoRedoController();
    Controller().SetPresetModified(true);
    EXPECT_TRUE(Element().IsPresetModified());
    // The flag has to be cleared before the snapshot is taken. In the other order the snapshot's
    // last byte would be 1, and going back to it would mark the preset modified.
    Controller().GetPresetController()->PresetChanged();
    EXPECT_FALSE(Element().IsPresetModified());
    EXPECT_FALSE(Controller().IsPresetModified());
    ASSERT_EQ(undo->GetHistory().size(), 1u);
    EXPECT_EQ(undo->GetHistory().back()->back(), 0) << "the snapshot records the preset unmodified";
}

TEST_F(VeskControllerTest, ElementSignalsReachTheRootsOwn)
{
    Build();
    AttachView();
    std::vector<uint32_t> notified;
    std::vector<bool> preview;
    Controller().SynthElementNotified.connect([&](uint32_t value) { notified.push_back(value); });
    Controller().PreviewStateChanged.connect([&](bool playing) { preview.push_back(playing); });

    // A value with the top bit set has to arrive unchanged as an unsigned number.
    Element().GetNotificationSignal()(0xFFFFFFF0u);
    EXPECT_EQ(notified, (std::vector<uint32_t> {0xFFFFFFF0u}));
    Element().GetTempoChangedSignal()(128.0f, true);
    EXPECT_EQ(log, (std::vector<std::string> {"refresh"}));

    // A new preview while one plays announces the restart; an invalid sample does nothing.
    const auto element = Controller().GetPreviewElement();
    FileTestSupport::ScratchFolder folder;
    const auto sample = SampleTest::MakeSample(folder, {std::vector<float>(441, 0.5f)});
    ASSERT_TRUE(sample->IsValid());
    // Starting a preview announces nothing by itself; the state follows from the element's play
    // signal.
    Controller().PreviewSample(sample);
    EXPECT_TRUE(preview.empty());
    // Plays the element's part and reports that the preview runs, which the root passes on as the
    // first true.
    element->GetPlayStateSignal()(true);
    // A default-constructed sample is not valid, and neither it nor null may restart the running
    // preview.
    Controller().PreviewSample(std::make_shared<DSP::Vesk::Sample>());
    Controller().PreviewSample(nullptr);
    EXPECT_EQ(preview, (std::vector<bool> {true}));
    Controller().PreviewSample(sample);
    EXPECT_EQ(preview, (std::vector<bool> {true, true}));
}

// Each view the root's refreshes reach writes its name into one shared log.
struct RefreshLog {
    std::vector<std::string> entries;
};
// This view and the three below keep a reference to the log, so the log must outlive them.
class LoggingSynthView : public UI::SynthViewBase {
public:
    explicit LoggingSynthView(RefreshLog& log) : log_(log) {}
    void Refresh() override { log_.entries.push_back("synth"); }

private:
    RefreshLog& log_;
};
class LoggingPianoView : public UI::PianoViewBase {
public:
    explicit LoggingPianoView(RefreshLog& log) : log_(log) {}
    void Refresh() override { log_.entries.push_back("piano"); }
    void ClearKeyboard() override { log_.entries.push_back("keys cleared"); }

private:
    RefreshLog& log_;
};
class LoggingTimeView : public UI::TimeViewBase {
public:
    explicit LoggingTimeView(RefreshLog& log) : log_(log) {}
    void Refresh() override { log_.entries.push_back("time"); }

private:
    RefreshLog& log_;
};
class LoggingGlobalView : public UI::GlobalViewBase {
public:
    explicit LoggingGlobalView(RefreshLog& log) : log_(log) {}
    void Refresh() override { log_.entries.push_back("global"); }
    // Does nothing, so updates of the modified mark do not show up among the refreshes.
    void UpdatePresetModified() override {}

private:
    RefreshLog& log_;
};

TEST_F(VeskControllerTest, RootRefreshesReachTheSubControllersInOrder)
{
    Build();
    AttachView();
    // Declared before the views, so it is destroyed after them.
    RefreshLog refreshes;
    LoggingSynthView synthView(refreshes);
    LoggingPianoView pianoView(refreshes);
    LoggingTimeView timeView(refreshes);
    LoggingGlobalView globalView(refreshes);
    Controller().GetSynthController(0, false)->SetView(&synthView);
    Controller().GetPianoController()->SetView(&pianoView);
    Controller().GetTimeController()->SetView(&timeView);
    Controller().GetGlobalController()->SetView(&globalView);
    FileTestSupport::ScratchFolder folder;
    const auto clip = SampleTest::MakeClip(folder, {std::vector<float>(4410, 0.25f)});
    ASSERT_NE(clip, nullptr);

    const struct {
        const char* what;
        // Each action is stored as a function, because some call the root and others fire a signal
        // of the element.
        std::function<void()> run;
        // The exact views in the exact order. A tempo change refreshes only the piano, stopping
        // the voices clears the keys without a refresh, and a new clip refreshes time before
        // synth.
        std::vector<std::string> expected;
    } cases[] = {
        {"refresh controllers", [&] { Controller().RefreshControllers(); }, {"synth", "piano", "time", "global"}},
        {"refresh synth and time", [&] { Controller().RefreshSynthAndTime(); }, {"synth", "time"}},
        {"macro changed", [&] { Element().GetMacroChangedSignal()(); }, {"synth", "piano", "time", "global"}},
        {"tempo changed", [&] { Element().GetTempoChangedSignal()(128.0f, true); }, {"piano"}},
        {"kill all voices", [&] { Controller().KillAllVoices(); }, {"keys cleared"}},
        {"new clip", [&] { Controller().ApplyClipToPool(clip, String("/s/s.wav"), 0); }, {"time", "synth", "global"}},
    };
    for (const auto& c : cases) {
        refreshes.entries.clear();
        c.run();
        EXPECT_EQ(refreshes.entries, c.expected) << c.what;
    }
    // However the synth controller's load refreshes, the root ends it with the time and global views.
    refreshes.entries.clear();
    Controller().LoadPoolSampleFile(folder.Str("s.wav"), 1);
    // Stops the test here if there are fewer than two entries, because end() - 2 would then point
    // before the start.
    ASSERT_GE(refreshes.entries.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(refreshes.entries.end() - 2, refreshes.entries.end()),
              (std::vector<std::string> {"time", "global"}));

    // The views are locals and die before the fixture's root does, so each controller has to let
    // go of its pointer first.
    Controller().GetSynthController(0, false)->SetView(nullptr);
    Controller().GetPianoController()->SetView(nullptr);
    Controller().GetTimeController()->SetView(nullptr);
    Controller().GetGlobalController()->SetView(nullptr);
}

} // namespace
