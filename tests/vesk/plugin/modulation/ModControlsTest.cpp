/*
 * Drives the knobs, amount columns, meters and slider groups of the modulation panels against a
 * real element set, without a visible window. The fixture publishes the set under the canvas keys
 * that the widgets' key paths start from, so a widget binds to its parameters when it gets a path.
 * Tests then act through mouse and key events, drops, menu callbacks or direct calls, and read the
 * result back from the parameters, the controller's connections, the recorded undo labels and
 * menus, or the frame's dirty rectangles. Most tests call Knob first, since Mini reaches into the
 * knob it made.
 */
#include "vesk/modulation/ModArcs.h"
#include "vesk/modulation/ModCommands.h"
#include "vesk/modulation/VeskMiniKnob.h"
#include "vesk/modulation/VeskModControllerCommon.h"
#include "vesk/modulation/VeskModKnob.h"
#include "vesk/modulation/VeskModKnobAmountContainer.h"
#include "vesk/modulation/VeskModMeter.h"
#include "vesk/modulation/VeskModSliderGroup.h"

#include "vesk/controllers/ModController.h"
#include "vesk/plugin/RootEditorObjects.h"
#include "vesk/synth/VeskDSPSet.h"
#include "vesk/synth/element/VeskElement.h"
#include "vesk/synth/modulation/ModRoutingController.h"
#include "vesk/ui/UndoRequest.h"

#include "dsp/element/DSPSet.h"
#include "dsp/element/ReferenceElementHost.h"
#include "kvbase/util/io/ConfigFile.h"
#include "kvbase/util/params/EnumParamMemory.h"
#include "kvbase/util/params/FloatParamMemory.h"
#include "kvbase/util/params/KeyValueCoding.h"
#include "ui/core/CommandManager.h"
#include "ui/core/DragDrop.h"
#include "ui/core/VirtualKeys.h"

#include "support/TestHive.h"
#include "support/TextForm.h"
#include "vesk/plugin/widgets/WidgetFixture.h"

#include <any>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using MeterResults::ModResult;
using UI::VeskMiniKnob;
using UI::VeskModKnob;
using UI::VeskModMeter;
using UI::VeskModMeterContainer;
using UI::VeskModSliderGroup;

// Makes a std::string copy, so that comparisons go by content and a failing check prints readable
// text.
std::string Str(const String& s)
{
    return s.CStr();
}

// Dragged data of the given formats: texts, and bytes under the rest.
class FakeDrag : public UI::Native::DragInfo {
public:
    // The loops read the members, not the parameters, which have been moved from by then. The
    // offered formats are the union of both maps, so a test can offer a text, bytes or both.
    FakeDrag(std::map<String, String> texts, std::map<String, std::vector<uint8_t>> bytes)
        : texts_(std::move(texts)), bytes_(std::move(bytes))
    {
        for (const auto& [name, text] : texts_)
            formats_.insert(name);
        for (const auto& [name, data] : bytes_)
            formats_.insert(name);
    }
    uint32_t GetAllowedEffects() const override { return 1; }
    const std::set<String>& GetFormats() const override { return formats_; }
    // A missing format returns false and leaves the caller's text untouched.
    bool GetText(const String& name, String& text) const override
    {
        const auto found = texts_.find(name);
        if (found == texts_.end())
            return false;
        text = found->second;
        return true;
    }
    // Refuses every fixed-size read, so a widget gets the bytes of this drag through GetBytes
    // alone.
    bool GetData(const String&, void*, size_t) const override { return false; }
    bool GetBytes(const String& name, std::vector<uint8_t>& bytes) const override
    {
        const auto found = bytes_.find(name);
        if (found == bytes_.end())
            return false;
        bytes = found->second;
        return true;
    }
    // A missing format and an empty one both report zero; GetBytes tells them apart by its result.
    size_t GetDataSize(const String& name) const override
    {
        const auto found = bytes_.find(name);
        return found == bytes_.end() ? 0 : found->second.size();
    }

private:
    std::map<String, String> texts_;
    std::map<String, std::vector<uint8_t>> bytes_;
    std::set<String> formats_;
};

// The real element set published as the editor does ("dsp", "routing", "Mod",
// "ModMeterDelegates"), with a root window, the undo labels and the assign menu requests.
struct ModControlsTest : TestHive::Private, WidgetFixture {
    // Builds in the order of dependence: the set is created and configured, then published on the
    // canvas, then handed to the controller. The command handlers come last and record what the
    // widgets would ask of the editor.
    ModControlsTest()
    {
        set = DSP::Vesk::CreateDSPSet(&store, nullptr, &host, nullptr, 0, UI::MakeEditorObjects);
        set->Configure(44100.0f, 1);
        canvas.SetValueForKey("dsp", static_cast<Controller::KeyValueCoding*>(set.get()));
        canvas.SetValueForKey("DSPSet", static_cast<Controller::KeyValueCoding*>(set.get()));
        canvas.SetValueForKey("routing", static_cast<Controller::KeyValueCoding*>(Contents().GetModRouting().get()));
        canvas.SetValueForKey("ModMeterDelegates", &Element().GetModMeterDelegatesByKey());
        root.SetBounds(0, 0, 400, 300);
        frame.SetPaintEnabled(true); // so that a paint empties the dirty region
        modView.SetBounds(0, 0, 1, 1);
        mod = std::make_unique<UI::ModController>(&Element(), &Element(), &canvas, &modView);
        mod->Initialize();
        canvas.GetCommandManager()
            .Register(UI::kAddToUndoStack, String(), true)
            .connect([this](const Command::CommandInvocation& invocation, bool& handled) {
                handled = true;
                if (auto* undo = dynamic_cast<const UndoCommandInvocation*>(&invocation))
                    undoLabels.push_back(Str(undo->label));
            });
        canvas.GetCommandManager()
            .Register(Command::CommandInvocationModCommands::kName, String(), true)
            .connect([this](const Command::CommandInvocation& invocation, bool& handled) {
                handled = true;
                if (auto* request = dynamic_cast<const Command::CommandInvocationModCommands*>(&invocation)) {
                    // The request is just a reference for the length of this call, so labels,
                    // callbacks and values are copied into a record. Tests call the callbacks
                    // later, as if the user had picked an entry.
                    menus.emplace_back();
                    Menu& m = menus.back();
                    for (const auto& item : request->items)
                        m.items.push_back(Str(item.label));
                    m.source = request->sourceCallback;
                    m.combine = request->combineCallback;
                    m.values = request->combineValues;
                    m.target = request->target;
                }
            });
    }
    // The knob and the slider were built under windows that are members, and members are destroyed
    // after this body, so the widgets must go here. Deleting null is harmless for tests that made
    // neither.
    ~ModControlsTest() override
    {
        delete knob;
        delete slider;
        mod.reset();
    }
    DSP::Vesk::VeskDSPSetContents& Contents()
    {
        return static_cast<DSP::Vesk::VeskDSPSetContents&>(set->GetContents());
    }
    DSP::Vesk::VeskElement& Element() { return *Contents().GetVeskElement(); }
    // Looks a parameter up by key path as a widget would. The any_cast needs the exact pointer
    // type, so an empty result and a parameter of another type both come back as null.
    template <typename T> T* At(const std::string& keyPath)
    {
        const std::any value = canvas.ResolveKeyPath(String(keyPath.c_str()));
        auto* const* param = std::any_cast<T*>(&value);
        return param ? *param : nullptr;
    }
    // Makes the knob as a layout would: bounds, then a column of 27 pixels at 61 that ends at the
    // width of 88, then the path that binds it. The pointer is overwritten without a delete, so a
    // test that calls this twice must delete the first knob itself.
    VeskModKnob& Knob(const char* keyPath)
    {
        knob = new VeskModKnob(&frame, &root, "Cutoff Knob");
        knob->SetBounds(10, 10, 88, 77);
        knob->GetAmounts()->SetBounds(61, 0, 27, 77);
        knob->SetControllerKeyPath(String(keyPath));
        return *knob;
    }
    // Needs a knob made by Knob beforehand, as the pointer starts out null.
    VeskMiniKnob& Mini(unsigned slot) { return *knob->GetAmounts()->GetKnob(slot); }
    // Middle of a window in the frame's coordinates, which are those the dispatched mouse events
    // use.
    UI::Point Centre(const UI::Window& w) const
    {
        const UI::Rect r = w.GetFrameRect();
        return {r.left + r.Width() / 2, r.top + r.Height() / 2};
    }

    // What one menu request carried, kept after the request itself is gone.
    struct Menu {
        std::vector<std::string> items;
        std::function<void(const String&)> source;
        std::function<void(uint32_t, uint32_t)> combine;
        std::vector<uint32_t> values;
        bool target = false;
    };

    // The order of these members is part of the fixture: the store and the host stand above the
    // set that is given their addresses, and the controller stands below the set and the windows
    // it points to.
    Util::ConfigFile store {String("SOFTWARE/Tolvane/ModControlsTest")};
    DSP::ReferenceElementHost host;
    std::unique_ptr<DSP::DSPSet> set;
    UI::Window root {&frame, nullptr, "Root"};
    UI::Window modView {&frame, &root, "Mod View"};
    std::unique_ptr<UI::ModController> mod;
    VeskModKnob* knob = nullptr;
    VeskModSliderGroup* slider = nullptr;
    std::vector<std::string> undoLabels;
    std::vector<Menu> menus;
};

// A path such as "dsp.Vesk Element.Filter_Cutoff" is split into group and name, from which the
// paths of three slots follow: source types under "routing", amounts under the element.
TEST_F(ModControlsTest, KnobBindsTheSlotsOfItsParameter)
{
    VeskModKnob& k = Knob("dsp.Vesk Element.Filter_Cutoff");
    const UI::VeskModControllerCommon& state = k.GetTargetState();
    EXPECT_EQ(Str(state.GetTargetGroup()), "Filter");
    EXPECT_EQ(Str(state.GetTargetName()), "Cutoff");
    EXPECT_EQ(Str(state.GetPath()), "routing.Filter_Cutoff");
    for (unsigned s = 0; s < 3; ++s) {
        SCOPED_TRACE(s);
        const std::string id = "Filter_Cutoff_Target" + std::to_string(s);
        EXPECT_EQ(state.GetTarget(s).sourceType, At<Controller::EnumParam>("routing." + id + "_ModType"));
        // At returns null for an unknown path, so the equality above would also hold for two
        // nulls; this check rules that out.
        EXPECT_NE(state.GetTarget(s).sourceType, nullptr);
        EXPECT_EQ(state.GetTarget(s).amount, At<Controller::FloatParam>("dsp.Vesk Element." + id + "_Amount"));
        EXPECT_EQ(Mini(s).GetController(), state.GetTarget(s).amount);
        EXPECT_EQ(Str(Mini(s).GetName()), "Amounts_Target" + std::to_string(s) + "_Amount");
        EXPECT_EQ(Mini(s).GetSlot(), s);
        EXPECT_EQ(Str(Mini(s).GetUndoPrefix()), "Cutoff Mod Amount Target " + std::to_string(s));
        // Three slots are joined by two operations, one between each pair of neighbours, and every
        // small knob holds both.
        EXPECT_EQ(Mini(s).GetCombineOperations().size(), 2u);
    }
    EXPECT_EQ(Mini(0).GetCombineOperations()[1],
              At<Controller::EnumParam>("dsp.Vesk Element.Filter_Cutoff_Target1_CombineOperation"));
    EXPECT_EQ(Str(k.GetMeterContainer()->GetMeterPath()), "Filter_Cutoff");
    EXPECT_FALSE(k.GetMeterContainer()->IsVisible()); // nothing assigned

    // A path of fewer than three parts binds nothing and leaves the slots as they were.
    k.GetTargetState();
    // The reference is const for the checks above, while the knob's state itself is not, so
    // casting the const away is legal. The path has two parts, one short of a parameter.
    const_cast<UI::VeskModControllerCommon&>(state).SetKeyPath(String("dsp.Vesk Element"));
    EXPECT_EQ(Str(state.GetTargetName()), "Cutoff");
    EXPECT_NE(state.GetTarget(0).sourceType, nullptr);
}

// A knob whose layout places no amount column gets one at its right edge, shown only when all
// three slots fit inside the knob; a column the layout places later is the layout's, shown again.
TEST_F(ModControlsTest, AKnobPlacesTheColumnNoLayoutPlacesOnlyWhereItFits)
{
    // The heights 75 and 70 lie on either side of what three slots need; the last case is too
    // small in both directions.
    const struct {
        int width, height;
        bool shown;
    } cases[] = {{88, 77, true}, {60, 75, true}, {60, 70, false}, {37, 36, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        VeskModKnob k(&frame, &root, "Send Knob");
        // Sized ten pixels too wide first, so that the column must move when the knob shrinks. A
        // column placed once and left there would fail the edge check below.
        k.SetBounds(10, 10, c.width + 10, c.height);
        k.SetBounds(10, 10, c.width, c.height); // the code's column follows the knob's edge
        const UI::Window& column = *k.GetAmounts();
        EXPECT_EQ(column.IsVisible(), c.shown);
        EXPECT_EQ(column.GetBounds().left, c.width - VeskModKnob::kAmountsWidth);
        if (!c.shown)
            continue;
        for (unsigned s = 0; s < 3; ++s) {
            const UI::Rect slot = k.GetAmounts()->GetKnob(s)->GetBounds();
            // The bottom edge is inclusive, so it must be strictly below the height for the slot
            // to lie inside.
            EXPECT_LT(slot.bottom, column.Height()) << s;
            EXPECT_LT(column.GetBounds().top + slot.bottom, k.Height()) << s;
        }
    }
    VeskModKnob k(&frame, &root, "Wet Knob");
    k.SetBounds(10, 10, 37, 36);
    ASSERT_FALSE(k.GetAmounts()->IsVisible());
    // Placing the column from outside hands it to the layout. The next resize must show it and
    // keep its left edge at 0, where the code's own placement would put it at the knob's right
    // edge.
    k.GetAmounts()->SetBounds(0, 0, 25, 77);
    k.SetBounds(10, 10, 100, 80);
    EXPECT_TRUE(k.GetAmounts()->IsVisible());
    EXPECT_EQ(k.GetAmounts()->GetBounds().left, 0);
    EXPECT_EQ(k.GetAmounts()->Width(), 100);
}

// Walks the slots through filling, a gap, refilling, overflow and clearing, and watches the meter
// appear with the first source and vanish with the last.
TEST_F(ModControlsTest, AssigningFillsTheFirstFreeSlotAndClearEmptiesAll)
{
    VeskModKnob& k = Knob("dsp.Vesk Element.Filter_Cutoff");
    auto& state = k.GetTargetState();
    state.HandleModAssignItem(String("LFO1"));
    EXPECT_TRUE(mod->IsSourceConnected(String("Filter"), String("Cutoff"), 0));
    EXPECT_TRUE(k.GetMeterContainer()->IsVisible());
    EXPECT_EQ(state.GetTarget(0).positive, Palette("ModKnobTypeLFOColor"));
    EXPECT_EQ(state.GetTarget(0).negative, Palette("ModKnobTypeLFONegColor"));
    EXPECT_EQ(state.GetTarget(0).radius, 27.5f);
    state.HandleModAssignItem(String("ENV2"));
    EXPECT_TRUE(mod->IsSourceConnected(String("Filter"), String("Cutoff"), 1));
    // Frees the middle slot while the first stays taken. Macro2 must go into this gap and Velocity
    // into slot 2; an assignment that just counted upward would put them elsewhere.
    mod->DisconnectSource(String("Filter"), String("Cutoff"), 1);
    state.HandleModAssignItem(String("Macro2"));
    state.HandleModAssignItem(String("Velocity"));
    state.HandleModAssignItem(String("ModWheel")); // all three taken: ignored
    EXPECT_EQ(Mini(2).GetAssignedSource().value_or(String()), String("Velocity"));
    // Opens a gap again before Clear, which must go on past an empty slot to reach the last one.
    mod->DisconnectSource(String("Filter"), String("Cutoff"), 1);
    state.HandleModAssignItem(String("Clear"));
    for (uint32_t s = 0; s < 3; ++s)
        EXPECT_FALSE(mod->IsSourceConnected(String("Filter"), String("Cutoff"), s)) << s;
    EXPECT_FALSE(k.GetMeterContainer()->IsVisible());
    EXPECT_FALSE(Mini(0).GetAssignedSource());
}

TEST_F(ModControlsTest, DropsAssignOnlySourceNames)
{
    Knob("dsp.Vesk Element.Filter_Cutoff");
    VeskMiniKnob& m = Mini(1);
    auto* amount = At<Controller::FloatParam>("dsp.Vesk Element.Filter_Cutoff_Target1_Amount");
    // The amount is set to -0.75 before each drop, so an accepted drop shows by the return to the
    // default and a refused one by the value left alone.
    const auto drop = [&](const char* text) {
        amount->SetValue(-0.75f);
        return m.OnDrop(0, 0, FakeDrag({{String("String"), String(text)}}, {}));
    };
    EXPECT_TRUE(drop("LFO2"));
    EXPECT_TRUE(mod->IsSourceConnected(String("Filter"), String("Cutoff"), 1));
    EXPECT_EQ(amount->GetValue(), amount->GetDefaultValue());
    // Source names count from zero and the shown labels from one, so "LFO2" reads "LFO 3".
    EXPECT_EQ(m.GetAssignedSource().value_or(String()), String("LFO 3"));
    // "Clear" is refused here although the assign menu takes it: a drop must name one source
    // exactly, and text after a valid name spoils it.
    for (const char* refused : {"LFO7", "inf", "Clear", "LFO2; ENV0", ""}) {
        EXPECT_FALSE(drop(refused)) << refused;
        EXPECT_EQ(amount->GetValue(), -0.75f) << refused;
    }
    // The bytes are enough to light the knob up, but a drop takes its source from the text, which
    // this drag lacks.
    EXPECT_FALSE(m.OnDrop(0, 0, FakeDrag({}, {{String("DragDataTypeModSource"), {2}}})));
    // "None" is a valid name: the drop succeeds, disconnects the slot and resets its amount like
    // any other source.
    EXPECT_TRUE(drop("None"));
    EXPECT_FALSE(mod->IsSourceConnected(String("Filter"), String("Cutoff"), 1));
    EXPECT_EQ(amount->GetValue(), amount->GetDefaultValue());
}

TEST_F(ModControlsTest, DragEnterHighlightsOnlyAKnownSourceType)
{
    Knob("dsp.Vesk Element.Filter_Cutoff");
    VeskMiniKnob& m = Mini(0);
    const struct {
        std::vector<uint8_t> bytes;
        bool highlighted;
    } cases[] = {{{2}, true}, {{0, 9}, true}, {{7}, true}, {{8}, false}, {{255}, false}, {{}, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.size() ? int(c.bytes[0]) : -1);
        m.OnDragEnter(0, 0, FakeDrag({}, {{String("DragDataTypeModSource"), c.bytes}}));
        EXPECT_EQ(m.IsHighlighted(), c.highlighted);
        m.OnDragLeave();
        EXPECT_FALSE(m.IsHighlighted());
    }
}

// Drags the middle small knob up by 50 pixels in each mode and compares the distance in position
// units: 200 a pixel normally, a tenth of that with Ctrl, a quarter with the gain sensitivity.
TEST_F(ModControlsTest, AmountDragsMoveByHeightSensitivityAndCtrl)
{
    VeskModKnob& k = Knob("dsp.Vesk Element.Filter_Cutoff");
    auto* amount = At<Controller::FloatParam>("dsp.Vesk Element.Filter_Cutoff_Target1_Amount");
    const struct {
        bool gain;
        unsigned flags;
        int moved;
        const char* source; // shows the meter over the knob
    } cases[] = {{false, 0, 10000, "None"},
                 {false, UI::MouseFlag::kCtrl, 1000, "None"},
                 {true, 0, 2500, "None"},
                 {false, 0, 10000, "LFO1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.moved);
        // Assigned to slot 0 while slot 1 is dragged: the last case shows the meter and checks
        // that it does not catch the mouse meant for the column.
        Mini(0).AssignSource(String(c.source));
        EXPECT_EQ(k.GetMeterContainer()->IsVisible(), std::string(c.source) != "None");
        // Set on the large knob, which must pass it on to its small knobs.
        k.SetProperty<bool>("Gain Miniknob Sensitivity", c.gain);
        // Starting at -1 leaves room for the upward drag, so no case is cut short by the top of
        // the range.
        amount->SetValue(-1.0f);
        const int before = Mini(1).GetPosition();
        const UI::Point at = Centre(Mini(1));
        Press(at);
        // A first stop at 20 pixels on the way to 50. The total must come out as 50 pixels, not
        // 70, so each move may count just what the earlier ones have not.
        frame.DispatchMouseEvent(UI::MouseEvent(UI::MouseEventKind::Move, {at.x, at.y - 20},
                                                UI::MouseModifiers::FromBits(UI::MouseFlag::kLeft | c.flags)));
        frame.DispatchMouseEvent(UI::MouseEvent(UI::MouseEventKind::Move, {at.x, at.y - 50},
                                                UI::MouseModifiers::FromBits(UI::MouseFlag::kLeft | c.flags)));
        Release({at.x, at.y - 50});
        EXPECT_EQ(Mini(1).GetPosition() - before, c.moved);
    }
    ASSERT_FALSE(undoLabels.empty());
    // The column shows five decimals in its undo labels.
    TestSupport::TextForm label(undoLabels.back());
    const bool named = label.Take("Cutoff Mod Amount Target 1: ");
    // The minus sign is optional, as an amount can be of either sign, so the result is not looked
    // at.
    label.Take("-");
    EXPECT_TRUE(named && label.TakeDigits() == 1 && label.Take(".") && label.TakeDigits() == 5 && label.AtEnd())
        << undoLabels.back();
    // Turning the property off must restore the plain sensitivity and key step on the small knobs.
    k.SetProperty<bool>("Gain Miniknob Sensitivity", false);
    EXPECT_EQ(Mini(0).dragSensitivity, 1.0f);
    EXPECT_FALSE(Mini(0).fixedKeyStep);
}

TEST_F(ModControlsTest, MenusCarryTheirCallbacksAndCombineValues)
{
    VeskModKnob& k = Knob("dsp.Vesk Element.Filter_Cutoff");
    auto* second = At<Controller::EnumParam>("dsp.Vesk Element.Filter_Cutoff_Target1_CombineOperation");
    // A right click on a small knob asks for the menu of that slot. Without a source there is no
    // amount to edit, so the request has no extra entries, but it still offers both combine
    // operations.
    frame.DispatchMouseEvent(UI::MouseEvent(UI::MouseEventKind::RightDown, Centre(Mini(1)),
                                            UI::MouseModifiers::FromBits(UI::MouseFlag::kRight)));
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_TRUE(menus[0].items.empty()); // no source, no "Edit Mod Amount"
    EXPECT_FALSE(menus[0].target);
    EXPECT_EQ(menus[0].values.size(), 2u);
    // The arguments are the value and then the index of the operation. Both are 1 here, so this
    // call cannot show their order; the call with 3 and 0 further down does.
    menus[0].combine(1, 1); // "Mult" under "Combine (Mod 2-3)"
    EXPECT_EQ(second->GetValue(), 1u);
    ASSERT_FALSE(undoLabels.empty());
    EXPECT_EQ(undoLabels.back(), "Cutoff Mod Combine Type Target 1");
    // Calling the stored callback is the same as picking a source, and it must reach the slot that
    // was clicked, slot 1.
    menus[0].source(String("ENV0"));
    EXPECT_TRUE(mod->IsSourceConnected(String("Filter"), String("Cutoff"), 1));

    // Ten right and 50 down inside the knob, well left of the column at 61, so the click lands on
    // the large knob and the request is for the target as a whole.
    frame.DispatchMouseEvent(UI::MouseEvent(UI::MouseEventKind::RightDown, {20, 60},
                                            UI::MouseModifiers::FromBits(UI::MouseFlag::kRight))); // the knob's face
    ASSERT_EQ(menus.size(), 2u);
    EXPECT_EQ(menus[1].items, (std::vector<std::string> {"Copy", "Paste", "Edit"}));
    EXPECT_TRUE(menus[1].target);
    // The second value is the 1 chosen through the first menu: each request reads the current
    // state anew.
    EXPECT_EQ(menus[1].values, (std::vector<uint32_t> {k.GetTargetState().GetCombineOperation(0), 1u}));
    menus[1].combine(3, 0); // (value, index): "Min" under "Combine (Mod 1-2)"
    EXPECT_EQ(k.GetTargetState().GetCombineOperation(0), 3u);
    EXPECT_EQ(second->GetValue(), 1u);
    // There are two operations, so index 2 is past the end: reading it gives 0 and writing it does
    // nothing.
    EXPECT_EQ(k.GetTargetState().GetCombineOperation(2), 0u);
    k.GetTargetState().SetCombineOperation(2, 3); // nothing
}

// The same source value is put into the first slot of two parameters. It locks the slot on the
// master gain and is an ordinary source on the cutoff, so both the parameter and the source count.
TEST_F(ModControlsTest, MasterGainEnvelopeFiveLocksItsSlot)
{
    const struct {
        const char* keyPath;
        const char* source;
        bool locked;
    } cases[] = {{"dsp.Vesk Element.Master_Gain", "routing.Master_Gain_Target0_ModSource", true},
                 {"dsp.Vesk Element.Filter_Cutoff", "routing.Filter_Cutoff_Target0_ModSource", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keyPath);
        // Knob overwrites the pointer, so the knob of the previous round is deleted first.
        delete knob;
        Knob(c.keyPath);
        auto* source = At<Controller::EnumParam>(c.source);
        ASSERT_NE(source, nullptr);
        // Written to the parameter directly, past the menu and the drop, so the small knob must
        // follow changes made elsewhere.
        source->SetValue(10);
        EXPECT_EQ(Mini(0).IsLocked(), c.locked);
        EXPECT_EQ(Mini(0).GetAssignedSource().value_or(String()), String("Envelope 5"));
        EXPECT_EQ(Mini(0).GetCurrentIcon(), c.locked ? Mini(0).GetMasterIcon() : Mini(0).GetSourceIcon(10));
        // A locked slot opens no menu, so the count stays; the free slot adds one request.
        const size_t before = menus.size();
        frame.DispatchMouseEvent(UI::MouseEvent(UI::MouseEventKind::RightDown, Centre(Mini(0)),
                                                UI::MouseModifiers::FromBits(UI::MouseFlag::kRight)));
        EXPECT_EQ(menus.size(), before + (c.locked ? 0 : 1));

        // A system drag of another source: the locked slot neither lights up nor takes it.
        const FakeDrag lfo({{String("String"), String("LFO1")}}, {{String("DragDataTypeModSource"), {2}}});
        const bool offered = Mini(0).OnDragEnter(0, 0, lfo) != 0;
        EXPECT_EQ(Mini(0).IsHighlighted(), !c.locked);
        EXPECT_EQ(offered, !c.locked);
        EXPECT_EQ(Mini(0).OnDrop(0, 0, lfo), !c.locked);
        // The value 2 is LFO1, taken by the free slot; the locked one still holds 10.
        EXPECT_EQ(source->GetValue(), c.locked ? 10u : 2u);
    }
}

// Pasted text must be a finite number as a whole. Infinity, NaN, an empty text and a number with a
// unit are refused and leave the value alone, while large finite numbers are clamped to the range.
TEST_F(ModControlsTest, PasteTakesFiniteNumbersClampedToTheRange)
{
    VeskModKnob& k = Knob("dsp.Vesk Element.Filter_Cutoff");
    auto* value = k.GetController();
    const value_range<float> range = value->GetRange();
    // The middle of the range differs from both ends, so a clamped result cannot be mistaken for
    // an untouched value.
    const float start = (range.first + range.last) / 2;
    const struct {
        const char* text;
        bool set;
        float value;
    } cases[] = {{"inf", false, 0},  {"nan", false, 0}, {"-inf", false, 0},         {"1e39", false, 0},
                 {"5 Hz", false, 0}, {"", false, 0},    {"1e30", true, range.last}, {"-1e30", true, range.first}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        value->SetValue(start);
        EXPECT_EQ(k.ApplyPastedText(String(c.text)), c.set);
        EXPECT_EQ(value->GetValue(), c.set ? c.value : start);
    }
}

// --- meter -------------------------------------------------------------------------------------

struct MeterBatch {
    // The pointers are taken in a second loop, after the last result is added: growing the vector
    // may move its elements and would leave earlier pointers dangling. Copying a batch would have
    // the same effect, so it is built and used in place.
    explicit MeterBatch(std::vector<std::pair<float, bool>> values)
    {
        for (const auto& [v, present] : values) {
            results.emplace_back();
            results.back().value = v;
            results.back().present = present;
        }
        for (ModResult& r : results)
            pointers.push_back(&r);
    }
    std::vector<ModResult> results;
    std::vector<ModResult*> pointers;
};

// Delivers batches to a visible meter and compares the dirty area. A batch counts by its last
// result, and a repaint is due just when the dot moves, appears or disappears.
TEST_F(ModControlsTest, MeterRedrawsOnlyTheDotsOfTheLastResult)
{
    VeskModKnob& k = Knob("dsp.Vesk Element.Filter_Cutoff");
    k.GetTargetState().HandleModAssignItem(String("LFO0"));
    VeskModMeter& meter = *k.GetMeterContainer()->GetMeter();
    const value_range<float> range = k.GetController()->GetRange();
    const float a = range.first + (range.last - range.first) / 4, b = range.first + (range.last - range.first) / 2;
    // The area of a dot in frame coordinates, from 5 before the centre to 4 after it: ten pixels
    // each way with inclusive edges.
    const auto square = [&](float v) {
        const UI::Point c = meter.GetDotCentre(v);
        const UI::Point o = meter.GetAbsolutePosition();
        return UI::Rect {o.x + c.x - 5, o.x + c.x + 4, o.y + c.y - 5, o.y + c.y + 4};
    };
    // Painting first empties the dirty region, so whatever is found afterwards comes from this one
    // delivery.
    const auto deliver = [&](std::vector<std::pair<float, bool>> values) {
        frame.Paint();
        ASSERT_TRUE(frame.GetDirtyRects().empty());
        MeterBatch batch(std::move(values));
        meter.OnResults(batch.pointers, {});
    };
    // Both ends of the range come before a; if the meter drew them too, more than one square would
    // be dirty.
    deliver({{range.last, true}, {range.first, true}, {a, true}});
    EXPECT_EQ(frame.GetDirtyRects(), (std::vector<UI::Rect> {square(a)}));
    EXPECT_TRUE(meter.IsValid());
    // The same value again leaves the dot where it is, so nothing may be repainted.
    deliver({{a, true}});
    EXPECT_TRUE(frame.GetDirtyRects().empty());
    deliver({{b, true}});
    const std::vector<UI::Rect> moved = frame.GetDirtyRects();
    EXPECT_FALSE(moved.empty());
    for (const UI::Rect& r : {square(a), square(b)})
        EXPECT_TRUE(std::any_of(moved.begin(), moved.end(), [&](const UI::Rect& d) { return d.Intersect(r) == r; }));
    // A result that is not present removes the dot, which takes one repaint; the second such
    // result finds nothing left to erase.
    deliver({{b, false}});
    EXPECT_FALSE(meter.IsValid());
    EXPECT_FALSE(frame.GetDirtyRects().empty());
    deliver({{b, false}});
    EXPECT_TRUE(frame.GetDirtyRects().empty());
    // An empty batch has no last result and must be ignored, not read.
    deliver({});
    EXPECT_TRUE(frame.GetDirtyRects().empty());
}

// A knob with nothing modulating it hides its meter: the meter must not keep the element
// measuring and shipping results nobody sees, and must not show a stale dot when it comes back.
TEST_F(ModControlsTest, MeterSubscribesOnlyWhileItsContainerShows)
{
    VeskModKnob& k = Knob("dsp.Vesk Element.Filter_Cutoff");
    VeskModMeterContainer& container = *k.GetMeterContainer();
    VeskModMeter& meter = *container.GetMeter();
    const auto& delegate = *Element().GetModMeterDelegatesByKey().at(String("Filter_Cutoff"));
    // Both signs are checked in each state, because a subscriber count alone would not show
    // whether the shuttle exists.
    const auto following = [&] { return delegate.GetSubscriberCount() == 1 && delegate.GetShuttle() != nullptr; };
    const auto idle = [&] { return delegate.GetSubscriberCount() == 0 && delegate.GetShuttle() == nullptr; };
    ASSERT_FALSE(container.IsVisible());
    EXPECT_TRUE(idle());
    ASSERT_EQ(meter.GetDelegates().size(), 1u); // chosen all the same
    EXPECT_EQ(meter.GetDelegates()[0], &delegate);

    k.GetTargetState().HandleModAssignItem(String("LFO0"));
    ASSERT_TRUE(container.IsVisible());
    EXPECT_TRUE(following());
    // Gives the meter a dot, so that losing it on hiding can be seen.
    MeterBatch batch({{0.5f, true}});
    meter.OnResults(batch.pointers, {});
    ASSERT_TRUE(meter.IsValid());

    k.GetTargetState().HandleModAssignItem(String("Clear"));
    ASSERT_FALSE(container.IsVisible());
    EXPECT_TRUE(idle());
    EXPECT_FALSE(meter.IsValid());

    // Another path chosen while hidden is followed once shown, and only then.
    container.SetKeyPath(String("dsp.Vesk Element.Master_Gain"));
    const auto& master = *Element().GetModMeterDelegatesByKey().at(String("Master_Gain"));
    EXPECT_EQ(master.GetSubscriberCount(), 0);
    // The source still goes to the knob's own parameter, the cutoff, and that shows the container.
    // The meter must then subscribe to the master gain chosen meanwhile and leave the cutoff's
    // delegate idle.
    k.GetTargetState().HandleModAssignItem(String("ENV1"));
    ASSERT_TRUE(container.IsVisible());
    EXPECT_EQ(master.GetSubscriberCount(), 1);
    EXPECT_TRUE(idle());
    EXPECT_FALSE(meter.IsValid()) << "a dot from before it was hidden";
}

// Mode 1 shows a fraction as percent, mode 2 a gain in decibels, and mode 0 passes the value
// through. Zero, negative and tiny gains end at the floor of -400, where a bare logarithm would
// give minus infinity or NaN.
TEST_F(ModControlsTest, MeterScalesByDisplayMode)
{
    VeskModKnob& k = Knob("dsp.Vesk Element.Filter_Cutoff");
    VeskModMeter& meter = *k.GetMeterContainer()->GetMeter();
    const struct {
        int mode;
        float value, shown;
    } cases[] = {{1, 0.25f, 25.0f},   {2, 1.0f, 0.0f},      {2, 0.0f, -400.0f},
                 {2, -1.0f, -400.0f}, {2, 1e-20f, -400.0f}, {0, 0.3f, 0.3f}};
    for (const auto& c : cases) {
        meter.displayMode = c.mode;
        MeterBatch batch({{c.value, true}});
        meter.OnResults(batch.pointers, {});
        EXPECT_FLOAT_EQ(meter.GetShownValue(), c.shown) << c.mode << " " << c.value;
    }
}

// Checks how key paths become names in the delegate table. A "Mod." path lacks its source number,
// which the container inserts after LFO or ENV; an element path is used by its last part. The
// display mode follows from the parameter as well.
TEST_F(ModControlsTest, MeterPathsComeFromTheTable)
{
    VeskModKnob& k = Knob("dsp.Vesk Element.Filter_Cutoff");
    VeskModMeterContainer& container = *k.GetMeterContainer();
    VeskModMeter& meter = *container.GetMeter();
    const auto& table = Element().GetModMeterDelegatesByKey();
    const struct {
        const char* keyPath;
        int index; // -1: none
        const char* path;
        int mode;
    } cases[] = {
        {"Mod.LFO_Depth", -1, "LFO0_Depth", 1},
        {"Mod.LFO_Depth", 3, "LFO3_Depth", 1},
        {"Mod.ENV_Attack", 2, "ENV2_Attack", 0},
        {"dsp.Vesk Element.Pool1_Gain", -1, "Pool1_Gain", 2},
        {"dsp.Vesk Element.Pool1_DelaySend", -1, "Pool1_DelaySend", 2},
        {"dsp.Vesk Element.Master_Gain", -1, "Master_Gain", 2},
        {"dsp.Vesk Element.LFO2_Rate", -1, "LFO2_Rate", 0}, // names its LFO already
        {"dsp.Vesk Element.Filter_Cutoff", -1, "Filter_Cutoff", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.keyPath << " " << c.index);
        container.SetKeyPath(String(c.keyPath));
        if (c.index >= 0)
            container.SetSourceIndex(c.index);
        EXPECT_EQ(Str(container.GetMeterPath()), c.path);
        // The name is checked for each case, while the delegate and mode are compared just for
        // names the table holds.
        const auto found = table.find(String(c.path));
        if (found == table.end())
            continue;
        ASSERT_EQ(meter.GetDelegates().size(), 1u);
        EXPECT_EQ(meter.GetDelegates()[0], found->second.get());
        EXPECT_EQ(meter.displayMode, c.mode);
    }
    // A path missing from the table follows nothing: no other parameter's dot.
    container.SetKeyPath(String("dsp.Vesk Element.LFO0_Shape"));
    // A dot is put up first, so that the change to an unknown path has something to remove.
    MeterBatch batch({{0.5f, true}});
    meter.OnResults(batch.pointers, {});
    ASSERT_TRUE(meter.IsValid());
    container.SetKeyPath(String("dsp.Vesk Element.Nothing_Here"));
    EXPECT_FALSE(meter.IsValid());
    // Either no delegate or a null one will do; what matters is that the meter does not stay with
    // the previous parameter.
    EXPECT_TRUE(meter.GetDelegates().empty() || meter.GetDelegates()[0] == nullptr);
    container.SetKeyPath(String("NoDot")); // no "." changes nothing
    EXPECT_EQ(Str(container.GetMeterPath()), "Nothing_Here");
}

TEST_F(ModControlsTest, ContainerBuildsWithoutATable)
{
    // Taken away before the knob is built, so the container has to cope with the missing key
    // during its own construction and binding.
    canvas.RemoveValueForKey("ModMeterDelegates");
    VeskModKnob& k = Knob("dsp.Vesk Element.Filter_Cutoff");
    VeskModMeter& meter = *k.GetMeterContainer()->GetMeter();
    EXPECT_FALSE(meter.IsValid());
    EXPECT_EQ(meter.GetSubscriptionCount(), 0u);
    // The key can still be changed with no table under either name.
    k.GetMeterContainer()->SetDelegatesKey(String("EffectModMeterDelegates"));
    EXPECT_EQ(Str(k.GetMeterContainer()->GetDelegatesKey()), "EffectModMeterDelegates");
}

// The arguments are left, top, width and height, while a Rect holds left, right, top and bottom
// with inclusive edges: 10 + 5 - 1 = 14 and 20 + 3 - 1 = 22.
TEST_F(ModControlsTest, InvalidateAreaTakesPositionAndSize)
{
    UI::Window w {&frame, &root, "Area"};
    w.SetBounds(0, 0, 100, 100);
    frame.Paint();
    w.InvalidateArea(10, 20, 5, 3);
    EXPECT_EQ(frame.GetDirtyRects(), (std::vector<UI::Rect> {{10, 14, 20, 22}}));
    w.Hide();
    // Clears whatever hiding the window made dirty, so that the next check sees the effect of the
    // call alone.
    frame.Paint();
    w.InvalidateArea(10, 20, 5, 3);
    EXPECT_TRUE(frame.GetDirtyRects().empty());
    // The last argument makes the call count for a hidden window too, and the area is the same as
    // for a visible one.
    w.InvalidateArea(10, 20, 5, 3, false, true);
    EXPECT_EQ(frame.GetDirtyRects(), (std::vector<UI::Rect> {{10, 14, 20, 22}}));
}

// --- slider group --------------------------------------------------------------------------------

TEST_F(ModControlsTest, SliderKeyRunsMakeOneUndoStepEach)
{
    slider = new VeskModSliderGroup(&frame, &root, "LFO Shape");
    slider->SetBounds(10, 150, 76, 55);
    slider->SetControllerKeyPath(String("dsp.Vesk Element.LFO0_Shape"));
    EXPECT_EQ(Str(slider->GetMeterContainer()->GetMeterPath()), "LFO0_Shape");
    EXPECT_EQ(slider->GetAmounts()->GetKnob(2)->GetBounds().left, 51);
    slider->GetSlider()->TakeFocus();
    // Type 0 is a key going down and type 1 its release; the flag marks the repeats of a held key.
    const auto key = [&](int type, bool repeat) { frame.DispatchKeyEvent(type, UI::VirtualKey::kRight, 0, 0, repeat); };
    for (int i = 0; i < 3; ++i) {
        key(0, false);
        key(1, false);
    }
    EXPECT_EQ(undoLabels.size(), 3u);
    key(0, false);
    key(0, true);
    key(0, true);
    key(1, false);
    EXPECT_EQ(undoLabels.size(), 4u);
    // A release with no run open must add no step.
    key(1, false); // nothing open
    EXPECT_EQ(undoLabels.size(), 4u);
    for (const std::string& label : undoLabels)
        EXPECT_EQ(label.rfind("LFO Shape: ", 0), 0u) << label;
}

} // namespace

namespace {

// Feeds the small knob source numbers and texts it must not accept, each time from a known state,
// so that a refusal shows as the old state kept.
TEST_F(ModControlsTest, MiniKnobRefusesSourceIndicesAndTextsOutsideItsRange)
{
    Knob("dsp.Vesk Element.Filter_Cutoff");
    VeskMiniKnob& m = Mini(0);
    // Number 3 is the label "LFO 3". It has to survive the whole loop below and the integer 23
    // after it.
    m.OnModSourceChanged(3);
    // Valid numbers run from 0 to 22. The list holds NaN, values beyond either end, 22.5 just past
    // the last one, and numbers too large for an index, for which a plain cast to int would be
    // undefined.
    for (float refused : {std::nanf(""), -1.0f, 22.5f, 23.0f, 1e9f, -INFINITY})
        m.OnModSourceValue(refused);
    m.OnModSourceChanged(23);
    EXPECT_EQ(m.GetAssignedSource().value_or(String()), String("LFO 3"));
    // The last valid number is still accepted, so the limit is not one too low; 0 then means no
    // source.
    m.OnModSourceValue(22.0f);
    EXPECT_EQ(m.GetAssignedSource().value_or(String()), String("Mod Wheel"));
    m.OnModSourceValue(0.0f);
    EXPECT_FALSE(m.GetAssignedSource());

    auto* amount = m.GetController();
    for (const char* text : {"inf", "nan", "-inf", "1e39"}) {
        // Set again before each text, so one wrongly accepted text cannot hide behind the next.
        amount->SetValue(0.5f);
        EXPECT_FALSE(m.ApplyEditText(String(text))) << text;
        EXPECT_EQ(amount->GetValue(), 0.5f) << text;
    }
    // Finite but far outside the range, so it is accepted and clamped to the top, 1.
    EXPECT_TRUE(m.ApplyEditText(String("1e30")));
    EXPECT_EQ(amount->GetValue(), 1.0f);
}

} // namespace
