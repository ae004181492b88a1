/*
 * Checks the controller that publishes modulation parameters under "Mod" on the canvas and keeps
 * them bound to whichever LFO and envelope are selected. A key such as Mod.LFO_Depth returns a
 * lasting parameter object, and a selection change swaps the target behind it instead of the
 * object. Routing requests follow the selection too, with a bare LFO or ENV replaced by the
 * selected module before they reach the routing. Construction and Initialize are separate steps,
 * and listeners connected between them hear the starting state.
 */
#include "ControllerFixture.h"

#include "vesk/controllers/ModController.h"
#include "vesk/controllers/UndoCommandInvocation.h"
#include "vesk/controllers/UndoRedoController.h"

#include "ui/core/Frame.h"
#include "ui/core/PlatformSupportFactory.h"
#include "ui/core/Window.h"

#include "kvbase/util/params/BoolParam.h"
#include "kvbase/util/params/EnumParam.h"
#include "kvbase/util/params/PersistentEnumParam.h"
#include "kvbase/util/params/PersistentFloatParam.h"
#include "kvbase/util/params/SyncedHzFloatController.h"

namespace {

// Records repeated indexes as well, so tests can count notifications. It is a real window because
// the controller is given only modView, and the knobs sit two levels below that.
class FakeModKnob : public UI::Window, public UI::ModSourceIndexTarget {
public:
    using Window::Window;
    void SetModSourceIndex(int32_t index) override { indexes.push_back(index); }
    std::vector<int32_t> indexes;
};

class ModControllerTest : public ControllerTest::Fixture {
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        Build();
        // The presenter takes the place of the real message box, so a failed load leaves an entry
        // in boxes instead of waiting for a user.
        UI::Native::PlatformSupportFactory::Instance().SetMessageBoxPresenter(
            [this](const UI::Native::MessageBoxRequest& request) {
                boxes.push_back(request);
                return true;
            });
    }
    void TearDown() override
    {
        // The factory instance outlives the test and the presenter captures this, so it is taken
        // out first. The controller goes next, before the base fixture is torn down with the
        // element the controller points to.
        UI::Native::PlatformSupportFactory::Instance().SetMessageBoxPresenter(nullptr);
        mod.reset();
        Fixture::TearDown();
    }
    // The controller over the set published on the canvas, initialised.
    UI::ModController& Make(bool publish = true)
    {
        if (publish)
            Publish(canvas);
        mod = std::make_unique<UI::ModController>(&Element(), &Element(), &canvas, &modView);
        mod->Initialize();
        return *mod;
    }
    template <typename T> T* At(const char* keyPath)
    {
        const std::any value = canvas.ResolveKeyPath(String(keyPath));
        // The cast matches the stored type exactly, so a persistent parameter is asked for as its
        // base type and cast down by the caller.
        auto* const* param = std::any_cast<T*>(&value);
        return param ? *param : nullptr;
    }
    void SelectLFO(unsigned lfo) { Element().GetEnumController(String("Selected_LFO"))->SetValue(lfo); }
    Controller::FloatParam& ElementFloat(const char* name) { return *Element().GetFloatController(String(name)); }

    // Parents are declared before their children and the controller after all of them, so
    // destruction runs the other way round.
    UI::Canvas canvas {"Test"};
    UI::Frame frame {&canvas};
    UI::Window modView {&frame, nullptr, "Mod View"};
    UI::Window lfoView {&frame, &modView, "LFO View"};
    UI::Window envelopeView {&frame, &modView, "Envelope View"};
    FakeModKnob lfoKnob {&frame, &lfoView, "Depth Knob"};
    FakeModKnob envelopeKnob {&frame, &envelopeView, "Attack Knob"};
    std::unique_ptr<UI::ModController> mod;
    std::vector<UI::Native::MessageBoxRequest> boxes;
};

TEST_F(ModControllerTest, BoundParametersStayTheSameObjectsAndFollowTheSelectedLFO)
{
    Make();
    Controller::FloatParam* depth = At<Controller::FloatParam>("Mod.LFO_Depth");
    Controller::EnumParam* source = At<Controller::EnumParam>("Mod.LFO_Depth_Target0_ModSource");
    ASSERT_NE(depth, nullptr);
    ASSERT_NE(source, nullptr);
    std::vector<int32_t> selected;
    // Connected after Initialize, so only the later selection is heard.
    mod->SelectedLFOChanged.connect([&](int32_t lfo) { selected.push_back(lfo); });

    SelectLFO(3);
    EXPECT_EQ(At<Controller::FloatParam>("Mod.LFO_Depth"), depth);
    EXPECT_EQ(At<Controller::EnumParam>("Mod.LFO_Depth_Target0_ModSource"), source);
    EXPECT_EQ(selected, std::vector<int32_t> {3});
    depth->SetValue(0.375f);
    EXPECT_FLOAT_EQ(ElementFloat("LFO3_Depth").GetValue(), 0.375f);
    EXPECT_NE(ElementFloat("LFO0_Depth").GetValue(), 0.375f);
    EXPECT_EQ(static_cast<Controller::PersistentEnumParam*>(source)->GetTarget(),
              At<Controller::EnumParam>("routing.LFO3_Depth_Target0_ModSource"));
    // Rules out that the comparison above passed because both sides were null.
    EXPECT_NE(At<Controller::EnumParam>("routing.LFO3_Depth_Target0_ModSource"), nullptr);

    // The knobs of both views hear their index: at initialisation, then on every change.
    EXPECT_EQ(lfoKnob.indexes, (std::vector<int32_t> {0, 0, 3}));
    // Selecting an LFO notifies the envelope knob as well, with its unchanged index.
    EXPECT_EQ(envelopeKnob.indexes, (std::vector<int32_t> {0, 0, 0}));
}

TEST_F(ModControllerTest, KeysNameTheirGroupsKinds)
{
    Make();
    SelectLFO(2);
    auto* rate = static_cast<Controller::PersistentFloatParam*>(At<Controller::FloatParam>("Mod.LFO_Rate"));
    ASSERT_NE(rate, nullptr);
    EXPECT_EQ(rate->GetTarget(), Contents().GetLFORateControllers()[2].get());
    EXPECT_NE(At<Controller::BoolParam>("Mod.ENV_Invert"), nullptr);
    EXPECT_NE(At<Controller::EnumParam>("Mod.ENV_Attack_Target2_CombineOperation"), nullptr);
    // Slot numbers end at 2, so Target3 resolves to nothing; the attack curve has no
    // Target0_Amount although the attack itself can be routed.
    for (const char* none : {"Mod.ENV_AttackCurve_Target0_Amount", "Mod.LFOX_Depth", "Mod.Depth",
                             "Mod.LFO_Depth_Target3_Amount", "Mod.Filter_Cutoff_Target0_ModType"})
        EXPECT_FALSE(canvas.ResolveKeyPath(String(none)).has_value()) << none;

    using Group = UI::ModController::Group;
    EXPECT_EQ(mod->AllKeys().size(), 38u);
    EXPECT_TRUE(mod->AllKeys().count(String("LFO_Rate_Target1_Amount")));
    // These counts pin the size of each group, so adding or removing an entry means changing the
    // number here as well.
    for (auto [group, count] : {std::pair {Group::Envelope, 32u}, std::pair {Group::LFORouting, 30u},
                                std::pair {Group::EnvelopeRouting, 24u}, std::pair {Group::FilterRouting, 3u}})
        EXPECT_EQ(mod->GetGroup(group).GetEntries().size(), count);
}

TEST_F(ModControllerTest, RoutingRequestsReachTheSelectedModules)
{
    Make();
    SelectLFO(1);
    Element().GetEnumController(String("Selected_ENV"))->SetValue(4);
    struct Case {
        const char* name;
        const char* resolved;
    };
    // The exact names LFO and ENV take the selected index. LFO3 keeps its own number though LFO 1
    // is selected, and lower-case lfo is left alone.
    for (const Case& c : {Case {"LFO", "LFO1"}, Case {"ENV", "ENV4"}, Case {"LFO3", "LFO3"}, Case {"lfo", "lfo"},
                          Case {"Filter", "Filter"}})
        EXPECT_EQ(mod->ResolveModuleName(String(c.name)), c.resolved) << c.name;

    auto& routing = *Contents().GetModRouting();
    // The request gives no number, yet the slot is filled on LFO1, the selected one; the later
    // queries resolve the same way.
    mod->ConnectSource(String("ENV0"), String("Output"), String("LFO"), String("Depth"), 1);
    EXPECT_TRUE(routing.IsTargetSlotUsed(String("LFO1"), String("Depth"), 1));
    EXPECT_TRUE(mod->IsSourceConnected(String("LFO"), String("Depth"), 1));
    EXPECT_NE(At<Controller::EnumParam>("Mod.LFO_Depth_Target1_ModSource")->GetValue(), 0u);
    EXPECT_EQ(mod->GetTargetSlotCombineOperation(String("LFO"), String("Depth"), 1),
              static_cast<uint32_t>(routing.GetCombineOperation(String("LFO1"), String("Depth"), 1)));
    mod->DisconnectSource(String("LFO"), String("Depth"), 1);
    EXPECT_FALSE(mod->IsSourceConnected(String("LFO"), String("Depth"), 1));
}

TEST_F(ModControllerTest, WithoutRoutingRequestsDoNothingAndAnswerNothing)
{
    // Only dsp is put on the canvas, so the controller has no routing to pass requests to. The
    // real routing still exists in the set and is checked below to be untouched.
    canvas.SetValueForKey("dsp", static_cast<Controller::KeyValueCoding*>(set.get()));
    Make(false);
    mod->ConnectSource(String("ENV0"), String("Output"), String("LFO"), String("Depth"), 0);
    EXPECT_FALSE(mod->IsSourceConnected(String("LFO"), String("Depth"), 0));
    EXPECT_EQ(mod->GetTargetSlotCombineOperation(String("LFO"), String("Depth"), 0), 0u);
    EXPECT_FALSE(Contents().GetModRouting()->IsTargetSlotUsed(String("LFO0"), String("Depth"), 0));
    // No set either: the rate stands alone but still answers.
    auto* rate = static_cast<Controller::PersistentFloatParam*>(At<Controller::FloatParam>("Mod.LFO_Rate"));
    ASSERT_NE(rate, nullptr);
    EXPECT_NE(rate->GetTarget(), Contents().GetLFORateControllers()[0].get());
}

TEST_F(ModControllerTest, AFailedWavetableLoadShowsOneBoxAndStillRequestsOneUndoStep)
{
    Make();
    auto handler = UI::RegisterAddToUndoStack(canvas.GetCommandManager(), &Controller());
    // The initial state makes a history of one, so the size of 2 below means that the load added
    // exactly one step.
    Controller().GetUndoRedoController()->PushInitialState();
    std::vector<std::string> missing;
    mod->MissingWavetableChanged.connect(
        [&](checked_value<String> name) { missing.push_back(name ? name->CStr() : "(none)"); });
    SelectLFO(2);
    // Selecting an LFO can send a notice of its own, which would otherwise be counted with the
    // load's.
    missing.clear();

    mod->LoadLFOWavetable(String("No Such Table"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].iconKind, 2);
    EXPECT_FALSE(boxes[0].systemModal);
    EXPECT_EQ(Controller().GetUndoRedoController()->GetHistory().size(), 2u);
    EXPECT_EQ(Element().GetLFOWavetableName(2), "No Such Table.wavetable");
    EXPECT_EQ(missing, std::vector<std::string> {"No Such Table"});

    // A notification for another LFO changes nothing.
    missing.clear();
    Element().SetLFOWavetable(String("Other.wavetable"), 4);
    EXPECT_TRUE(missing.empty());
}

TEST_F(ModControllerTest, InitialisationShowsTheStoredPageAndSync)
{
    Element().GetEnumController(String("Selected_Mod_View"))->SetValue(1);
    Element().GetBoolController(String("LFO0_Sync"))->SetValue(true);
    Publish(canvas);
    mod = std::make_unique<UI::ModController>(&Element(), &Element(), &canvas, &modView);
    std::vector<std::string> heard;
    mod->ShowLFOView.connect([&] { heard.push_back("lfo page"); });
    mod->ShowEnvelopeView.connect([&] { heard.push_back("envelope page"); });
    mod->LFOSyncChanged.connect([&](bool on) { heard.push_back(on ? "sync on" : "sync off"); });
    // Both settings were made before construction and the listeners connected before this call, so
    // what they hear is the starting state, sync first and then the page.
    mod->Initialize();
    EXPECT_EQ(heard, (std::vector<std::string> {"sync on", "envelope page"}));
    mod->OnTempoChanged(133.0f);
    EXPECT_EQ(mod->GetLastTempo(), checked_value<float>(133.0f));

    // The name goes with the controller; a second one never took it.
    UI::ModController second(&Element(), &Element(), &canvas, nullptr);
    // The second controller was made while the name was taken. Destroying the first leaves Mod
    // empty rather than passing it on to the second.
    mod.reset();
    EXPECT_FALSE(canvas.ValueForKey("Mod").has_value());
}

} // namespace
