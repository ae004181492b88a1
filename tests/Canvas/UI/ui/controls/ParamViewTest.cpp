/*
 * Checks how a widget's view binds to a parameter: by pointer, by key path, or to a private
 * parameter of its own. The fixture publishes a node whose entries are reached as "dsp.<name>",
 * and a probe widget records the notifications its view sends. Tests rebind the probe through its
 * property or its setters, then compare the bound controller, the property text and the recorded
 * values. Paths that fail to resolve, throw or lead to another kind of parameter must leave an
 * existing binding as it was.
 */
#include "ui/controls/ParamView.h"

#include "Canvas/UI/support/ParamFixture.h"
#include "kvbase/util/params/BoolParamMemory.h"
#include "kvbase/util/params/EnumParamMemory.h"
#include "ui/core/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/Window.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using ParamFixture::CountingParam;

// A widget that records what its view tells it.
template <typename T> struct Probe : UI::Window, UI::ParamView<T> {
    // The binding's type picks the view's constructor: true asks for a private parameter, a String
    // is a key path and a parameter pointer is bound directly.
    template <typename Binding>
    Probe(UI::Frame* frame, Binding binding) : UI::Window(frame, nullptr, "Probe"), UI::ParamView<T>(this, binding)
    {
    }
    void OnControllerChanged() override { ++controllerChanges; }
    void OnValueChanged(T value) override { values.push_back(value); }
    int controllerChanges = 0;
    std::vector<T> values;
};

struct ParamViewTest : testing::Test {
    ParamViewTest()
    {
        // The casts store each entry as a pointer to its parameter interface rather than to the
        // concrete class, matching the pointer types the views are bound with.
        node.values["cutoff"] = static_cast<Controller::FloatParam*>(&cutoff);
        node.values["mode"] = static_cast<Controller::EnumParam*>(&mode);
        node.values["bypass"] = static_cast<Controller::BoolParam*>(&bypass);
        // Looking up this entry throws, which stands apart from a name the node does not have at
        // all.
        node.values["broken"] = ParamFixture::Node::Throw {};
        node.PublishOn(canvas);
    }
    // The probes are locals of the tests, so they are destroyed before these parameters and can
    // still detach from them.
    UI::Canvas canvas {"ParamViewTest"};
    UI::Frame frame {&canvas};
    ParamFixture::Node node;
    CountingParam cutoff {0.25f, 0.0f, 1.0f, ""};
    Controller::EnumParamMemory mode {2, 0, 5};
    Controller::BoolParamMemory bypass {true};
};

TEST_F(ParamViewTest, WritingTheKeyPathPropertyRebindsAndShowsTheValueOnce)
{
    Probe<float> knob(&frame, true);
    ASSERT_TRUE(knob.IsBoundToPrivateParam());
    // Cleared so that the counts below belong to the rebind alone, not to the setup of the private
    // parameter.
    knob.controllerChanges = 0;
    knob.values.clear();

    ASSERT_TRUE(knob.SetProperty<String>("Controller Key Path", "dsp.cutoff"));
    EXPECT_EQ(knob.GetController(), &cutoff);
    EXPECT_EQ(knob.controllerChanges, 1);
    EXPECT_EQ(knob.values, std::vector<float> {0.25f});
    cutoff.SetValue(0.5f);
    EXPECT_EQ(knob.values.back(), 0.5f);

    // An empty path and one that resolves to nothing leave the binding alone.
    for (const char* path : {"", "dsp.nothing", "nowhere.cutoff"}) {
        SCOPED_TRACE(path);
        ASSERT_TRUE(knob.SetProperty<String>("Controller Key Path", path));
        EXPECT_EQ(knob.GetController(), &cutoff);
    }
    // Still 1 after three more writes: a path that does not resolve sends no controller change
    // either.
    EXPECT_EQ(knob.controllerChanges, 1);
}

TEST_F(ParamViewTest, KeyPathConstructorBindsOrFallsBackToAnEmptiedProperty)
{
    Probe<float> bound(&frame, String("dsp.cutoff"));
    EXPECT_EQ(bound.GetController(), &cutoff);
    EXPECT_EQ(bound.GetProperty<String>("Controller Key Path").ValueOr(""), "dsp.cutoff");

    Probe<float> unbound(&frame, String("dsp.missing"));
    EXPECT_TRUE(unbound.IsBoundToPrivateParam());
    // The fallback "x" separates the two outcomes: a property without a value would give "x",
    // while one that exists and is empty gives "".
    EXPECT_EQ(unbound.GetProperty<String>("Controller Key Path").ValueOr("x"), "");
    const auto entry = unbound.GetPropertyEntry("Controller Key Path").second;
    EXPECT_EQ(*entry.TypeName, "KeyPath");
    EXPECT_TRUE(entry.KeyPathTargetType.IsValid());
}

// A path to another kind of parameter is refused, whichever way round.
TEST_F(ParamViewTest, AParameterOfAnotherClassKeepsTheBinding)
{
    // One view of each kind is bound by pointer, then offered the paths of the other two kinds;
    // six attempts in all, none of which may change a binding.
    Probe<bool> check(&frame, static_cast<Controller::BoolParam*>(&bypass));
    Probe<float> knob(&frame, static_cast<Controller::FloatParam*>(&cutoff));
    Probe<unsigned> combo(&frame, static_cast<Controller::EnumParam*>(&mode));
    for (const char* path : {"dsp.mode", "dsp.cutoff"})
        check.SetControllerKeyPath(path);
    for (const char* path : {"dsp.mode", "dsp.bypass"})
        knob.SetControllerKeyPath(path);
    for (const char* path : {"dsp.cutoff", "dsp.bypass"})
        combo.SetControllerKeyPath(path);
    EXPECT_EQ(check.GetController(), &bypass);
    EXPECT_EQ(knob.GetController(), &cutoff);
    EXPECT_EQ(combo.GetController(), &mode);
    // A path to the right kind is accepted by the same setter, so the refusals above come from the
    // kind and not from the path lookup.
    check.SetControllerKeyPath("dsp.bypass");
    EXPECT_EQ(check.values.back(), true);
}

TEST_F(ParamViewTest, UnbindingTakesAFreshPrivateParameterAndEmptiesThePath)
{
    Probe<float> knob(&frame, String("dsp.cutoff"));
    knob.GetController()->SetValue(0.75f);
    knob.SetController(nullptr);
    EXPECT_TRUE(knob.IsBoundToPrivateParam());
    // The 0.75 went into cutoff and is not carried over: the private parameter starts at 0, and
    // the view is told that value.
    EXPECT_EQ(knob.GetController()->GetValue(), 0.0f);
    EXPECT_EQ(knob.values.back(), 0.0f);
    EXPECT_EQ(knob.GetProperty<String>("Controller Key Path").ValueOr("x"), "");
    // The count is taken after the unbind, so an unchanged size proves that writes to cutoff no
    // longer reach the view.
    const size_t seen = knob.values.size();
    cutoff.SetValue(0.1f);
    EXPECT_EQ(knob.values.size(), seen);

    // Binding null again replaces the private parameter, so its value starts at 0 again.
    knob.GetController()->SetValue(0.5f);
    knob.SetController(nullptr);
    EXPECT_EQ(knob.GetController()->GetValue(), 0.0f);
}

TEST_F(ParamViewTest, PrivateParametersClampNameAndNotifyOnlyOnChange)
{
    Probe<float> knob(&frame, true);
    knob.values.clear();
    // 1.5 is clamped to 1.0 and reported; the second write of 1.0 then changes nothing, which
    // leaves a single entry.
    knob.GetController()->SetValue(1.5f);
    knob.GetController()->SetValue(1.0f);
    EXPECT_EQ(knob.values, std::vector<float> {1.0f});
    EXPECT_EQ(knob.GetController()->GetRange(), (value_range<float> {0.0f, 1.0f}));

    Probe<unsigned> combo(&frame, true);
    // Unlike the float one, this private parameter takes 7 as it is, and its value name is the
    // plain number.
    combo.GetController()->SetValue(7);
    EXPECT_EQ(combo.GetController()->GetValue(), 7u);
    EXPECT_EQ(combo.GetController()->GetValueName(7), "7");
}

TEST_F(ParamViewTest, APrefixAddsItsOwnPropertyBesideTheFirst)
{
    Probe<float> knob(&frame, true);
    knob.SetKeyPathPrefix("Second ");
    // Setting the prefix does not rename the existing property; both names are present, and a
    // write to the prefixed one rebinds the same view.
    EXPECT_TRUE(knob.HasProperty("Controller Key Path"));
    const auto entry = knob.GetPropertyEntry("Second Controller Key Path");
    ASSERT_EQ(entry.first, "Second Controller Key Path");
    EXPECT_EQ(*entry.second.TypeName, "KeyPath");
    ASSERT_TRUE(knob.SetProperty<String>("Second Controller Key Path", "dsp.cutoff"));
    EXPECT_EQ(knob.GetController(), &cutoff);
}

// The gesture ends with the drag, with a rebind during it and with the widget.
TEST_F(ParamViewTest, GesturesEndWithTheBindingAndTheView)
{
    // Held by pointer so that the test can destroy the widget in the middle of a gesture.
    auto knob = std::make_unique<Probe<float>>(&frame, static_cast<Controller::FloatParam*>(&cutoff));
    knob->BeginGesture();
    EXPECT_TRUE(cutoff.InGesture());
    // The rebind has to close the gesture on the old parameter, since the view no longer refers to
    // cutoff afterwards.
    knob->SetController(nullptr);
    EXPECT_FALSE(cutoff.InGesture());

    knob->SetController(&cutoff);
    knob->BeginGesture();
    knob.reset();
    EXPECT_FALSE(cutoff.InGesture());
    // One grab for each BeginGesture: rebinding and destruction end a gesture but do not open
    // another.
    EXPECT_EQ(cutoff.grabs, 2);
    cutoff.SetValue(0.9f); // no view left to call
}

// A lookup that throws inside the frame's key-value coding stays inside the property handler,
// so a layout that writes the property carries on; the binding stays.
TEST_F(ParamViewTest, ALookupThatThrowsLeavesTheBinding)
{
    Probe<float> knob(&frame, static_cast<Controller::FloatParam*>(&cutoff));
    // The same path is written by two routes, directly and through the serializer, which takes the
    // value as text with its type name.
    EXPECT_NO_THROW(knob.SetProperty<String>("Controller Key Path", "dsp.broken"));
    EXPECT_NO_THROW(
        canvas.GetPropertySerializer().DeserializeProperty(knob, "Controller Key Path", "KeyPath", "dsp.broken"));
    EXPECT_EQ(knob.GetController(), &cutoff);
}

} // namespace
