/*
 * Tests how the global, piano and effects controllers pass state between the element, the stored
 * settings, the views and the canvas. Fakes at the edges write short entries to a string log, so a
 * single comparison checks which calls were made, how often and in what order. The global and
 * piano tests work on controllers built by the fixture, with a fake view attached before the test
 * body runs. The effects tests construct their own controller on a local canvas, and what they put
 * on that canvas beforehand decides where a key is looked up.
 */
#include "ControllerFixture.h"

#include "vesk/controllers/EffectsController.h"
#include "vesk/controllers/GlobalController.h"
#include "vesk/controllers/PianoController.h"
#include "vesk/synth/EffectsCanopy.h"

#include "kvbase/util/params/BoolParam.h"
#include "kvbase/util/params/FloatParam.h"
#include "kvbase/util/params/SyncedHzFloatController.h"

namespace {

// Writes to the fixture's log, where other receivers write too, so the order between them can be
// compared. The log is held by reference and must outlive the view.
class FakeGlobalView : public UI::GlobalViewBase {
public:
    explicit FakeGlobalView(std::vector<std::string>& log) : log_(log) {}
    void Refresh() override { log_.push_back("global refresh"); }
    void UpdatePresetModified() override { log_.push_back("preset modified"); }

private:
    std::vector<std::string>& log_;
};

class GlobalControllerTest : public ControllerTest::Fixture {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        // The stored mode is removed before Build so that a value written earlier cannot stand in
        // for the default.
        store.DeleteValue(String("RootNoteUpdateMode"));
        Build();
        global = Controller().GetGlobalController().get();
        ASSERT_NE(global, nullptr);
        global->SetView(&globalView);
        AttachView();
    }
    bool LearnParam() { return Element().GetBoolController(String("MIDI_Learn_Enabled"))->GetValue(); }

    UI::GlobalController* global = nullptr;
    FakeGlobalView globalView {log};
};

TEST_F(GlobalControllerTest, ThePresetModifiedDisplayHearsOfChangesOnly)
{
    // The state starts as false, so the calls true, true, false hold two changes and give two
    // entries; the repeated true is silent.
    Controller().SetPresetModified(true);
    Controller().SetPresetModified(true);
    EXPECT_TRUE(global->IsPresetModified());
    EXPECT_TRUE(Element().IsPresetModified());
    Controller().SetPresetModified(false);
    EXPECT_EQ(log, (std::vector<std::string> {"preset modified", "preset modified"}));
}

TEST_F(GlobalControllerTest, MIDILearnReachesTheElementTheRootViewAndEveryPanelOnce)
{
    global->SetMIDILearnEnabled(false);
    EXPECT_TRUE(log.empty());
    global->SetMIDILearnEnabled(true);
    EXPECT_TRUE(LearnParam());
    EXPECT_EQ(log, (std::vector<std::string> {"midi learn mode", "global refresh", "refresh"}));
    log.clear();
    global->SetMIDILearnEnabled(true);
    EXPECT_TRUE(log.empty());
    global->SetMIDILearnEnabled(false);
    EXPECT_FALSE(LearnParam());
}

TEST_F(GlobalControllerTest, TheRootNoteModeStartsAtAutoDetectAndIsStored)
{
    EXPECT_EQ(global->ReadRootNoteUpdateMode(), 0u);
    global->WriteRootNoteUpdateMode(2);
    // The fallback 9 differs from the 2 just written, so a value that never reached the store
    // would fail here.
    EXPECT_EQ(store.GetUInt(String("RootNoteUpdateMode"), 9), 2u);
    EXPECT_EQ(global->ReadRootNoteUpdateMode(), 2u);
}

TEST_F(GlobalControllerTest, TheModWheelIsTheElementsParameter)
{
    UI::PianoController& piano = *Controller().GetPianoController();
    piano.SetModWheel(0.75f);
    EXPECT_FLOAT_EQ(Element().GetFloatController(String("Mod Wheel"))->GetValue(), 0.75f);
}

// The paths the effects controller asks the canvas for, as "routing" and "dsp" see them.
class Recorder : public Controller::KeyValueCoding {
public:
    explicit Recorder(std::vector<std::string>& log, std::string name) : log_(log), name_(std::move(name)) {}
    // Returning itself for every key lets a key path go on past its first step: asking for
    // "dsp.EffectCanopy" and then for a key there leaves two entries, both under the name "dsp".
    std::any ValueForKey(const String& key) override
    {
        log_.push_back(name_ + "." + key.CStr());
        return std::any(static_cast<Controller::KeyValueCoding*>(this));
    }

private:
    std::vector<std::string>& log_;
    std::string name_;
};

class EffectsControllerTest : public ControllerTest::Fixture {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        Build();
    }
    Controller::FloatParam* FloatAt(UI::EffectsController& effects, const char* key)
    {
        // The pointer form of any_cast gives null for an empty value as well as for another type,
        // so both come back as nullptr.
        const std::any value = effects.ValueForKey(String(key));
        auto* const* param = std::any_cast<Controller::FloatParam*>(&value);
        return param ? *param : nullptr;
    }

    UI::Canvas canvas {"Test"};
};

TEST_F(EffectsControllerTest, KeysGoToTheDelayTimesTheRoutingOrTheCanopy)
{
    std::vector<std::string> asked;
    Recorder routing(asked, "routing"), dsp(asked, "dsp");
    canvas.SetValueForKey("routing", static_cast<Controller::KeyValueCoding*>(&routing));
    canvas.SetValueForKey("dsp", static_cast<Controller::KeyValueCoding*>(&dsp));
    Publish(canvas);
    UI::EffectsController effects(canvas);

    EXPECT_EQ(FloatAt(effects, "Delay_TimeLeft"), Contents().GetDelayTimeLeft().get());
    EXPECT_EQ(FloatAt(effects, "Delay_TimeRight"), Contents().GetDelayTimeRight().get());
    EXPECT_TRUE(asked.empty());
    struct Case {
        const char* key;
        const char* path;
    };
    // The match is exact and case-sensitive: one letter after Delay_TimeLeft, or Modtype in place
    // of ModType, sends the key to the canopy.
    for (const Case& c : {Case {"Delay_TimeLeftX", "dsp.EffectCanopy"}, Case {"modsource", "dsp.EffectCanopy"},
                          Case {"Reverb_ModSource", "routing"}, Case {"Delay_Time_Target0_ModType", "routing"},
                          Case {"Chorus_Modtype", "dsp.EffectCanopy"}}) {
        SCOPED_TRACE(c.key);
        asked.clear();
        effects.ValueForKey(String(c.key));
        const std::vector<std::string> expected = std::string(c.path) == "routing"
                                                      ? std::vector<std::string> {std::string("routing.") + c.key}
                                                      : std::vector<std::string> {"dsp.EffectCanopy",
                                                                                  std::string("dsp.") + c.key};
        EXPECT_EQ(asked, expected);
    }
}

TEST_F(EffectsControllerTest, OnTheRealSetCanopyKeysAreItsParameters)
{
    Publish(canvas);
    UI::EffectsController effects(canvas);
    Controller::FloatParam* wetDry = FloatAt(effects, "Reverb_WetDry");
    ASSERT_NE(wetDry, nullptr);
    wetDry->SetValue(42.0f);
    EXPECT_FLOAT_EQ(Contents().GetCanopy()->GetFloatController(String("Reverb_WetDry"))->GetValue(), 42.0f);
    EXPECT_EQ(FloatAt(effects, "Delay_TimeLeftX"), nullptr);
}

TEST_F(EffectsControllerTest, TheFirstPublishedControllerWinsAndEachWithdrawsOnlyItself)
{
    Publish(canvas);
    auto first = std::make_unique<UI::EffectsController>(canvas);
    auto Published = [&] {
        const std::any value = canvas.ValueForKey("EffectsUI");
        auto* const* object = std::any_cast<Controller::KeyValueCoding*>(&value);
        return object ? *object : nullptr;
    };
    {
        // The name is already taken, so this one never appears under it, and its destruction at
        // the end of the block must leave the first in place.
        UI::EffectsController second(canvas);
        EXPECT_EQ(Published(), first.get());
    }
    EXPECT_EQ(Published(), first.get());
    first.reset();
    EXPECT_EQ(Published(), nullptr);
    EXPECT_FALSE(canvas.ResolveKeyPath("EffectsUI.Reverb_WetDry").has_value());
}

TEST_F(EffectsControllerTest, WithoutAPublishedSetTheDelayTimesAreEmpty)
{
    UI::EffectsController effects(canvas);
    // Delay times, canopy and routing are all covered by these keys; with nothing on the canvas
    // each answers with an empty value instead of failing.
    for (const char* key : {"Delay_TimeLeft", "Delay_TimeRight", "Reverb_WetDry", "Reverb_ModSource"})
        EXPECT_FALSE(effects.ValueForKey(String(key)).has_value()) << key;
}

} // namespace
