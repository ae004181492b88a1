#include "dsp/element/ElementDispatcherControllerSet.h"

#include "dsp/element/ElementDispatcherBoolController.h"
#include "dsp/element/ElementDispatcherEnumController.h"
#include "dsp/element/ElementDispatcherFloatController.h"

#include "dsp/element/ElementDispatcherTestSupport.h"

#include "kvbase/util/params/BoolParam.h"
#include "kvbase/util/params/EnumParam.h"
#include "kvbase/util/params/FloatParam.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using DSP::ChangeOrigin;
using DSPTest::ParamElement;
using Strings = std::vector<std::string>;

constexpr int32_t kUI = ChangeOrigin::kSideUI;
constexpr int32_t kProcessing = ChangeOrigin::kSideProcessing;

struct Controllers : ::testing::Test {
    DSPTest::EditRecordingHost host;
    ParamElement e {&host, "Synth", [](ParamElement& e) {
                        auto gain = e.AddFloatParam(0, "Gain", {-100.0f, 6.0f}, -8.0f, &e.gain);
                        gain.SetInfoFlag();
                        gain.GetInfo().infoText = "dB";
                        e.AddBoolParam(1, "On", true, &e.enabled);
                        static const char* const modes[] = {"Soft", "Hard", "Clip"};
                        e.AddEnumParam(2, "Mode", {1, 3}, 2, modes, &e.mode);
                    }};
};

TEST_F(Controllers, OneControllerPerNameAndNoneForAnotherType)
{
    Controller::FloatParam* gain = e.GetFloatController("Gain");
    ASSERT_NE(gain, nullptr);
    EXPECT_EQ(e.GetFloatController("Gain"), gain);
    EXPECT_EQ(e.GetControllerSet()->GetFloatController("Gain"), gain);

    EXPECT_EQ(e.GetBoolController("Gain"), nullptr);
    EXPECT_EQ(e.GetEnumController("Gain"), nullptr);
    EXPECT_EQ(e.GetEnumController("On"), nullptr);
    EXPECT_EQ(e.GetFloatController("Nope"), nullptr);

    // A name whose controller is not made yet answers null for another type too.
    EXPECT_EQ(e.GetBoolController("Mode"), nullptr);
    EXPECT_NE(e.GetEnumController("Mode"), nullptr);
    EXPECT_NE(e.GetBoolController("On"), nullptr);
}

TEST_F(Controllers, ForwardTheParameterAndItsAttributes)
{
    Controller::FloatParam* gain = e.GetFloatController("Gain");
    EXPECT_EQ(gain->GetValue(), -8.0f);
    EXPECT_EQ(gain->GetDefaultValue(), -8.0f);
    EXPECT_EQ(gain->GetRange(), (value_range<float> {-100.0f, 6.0f}));
    EXPECT_EQ(gain->GetInfoText(), "dB");
    EXPECT_TRUE(gain->GetInfoFlag());
    EXPECT_TRUE(gain->IsMinimumMinusInfinity()); // the registered flag: a level down to silence
    EXPECT_EQ(gain->GetName(), "Param");

    Controller::BoolParam* on = e.GetBoolController("On");
    EXPECT_TRUE(on->GetValue());
    EXPECT_TRUE(on->GetDefaultValue());
    EXPECT_EQ(on->GetRange(), (value_range<bool> {false, true}));

    Controller::EnumParam* mode = e.GetEnumController("Mode");
    EXPECT_EQ(mode->GetValue(), 2u);
    EXPECT_EQ(mode->GetRange(), (value_range<unsigned> {1, 3}));
    EXPECT_EQ(mode->GetValueName(1), "Soft");
    EXPECT_EQ(mode->GetValueName(3), "Clip");
    EXPECT_TRUE(mode->GetValueName(4).IsEmpty());
}

TEST_F(Controllers, AnEditIsClampedAnnouncedAtOnceAndReportedToTheHost)
{
    Controller::FloatParam* gain = e.GetFloatController("Gain");
    std::vector<float> seen;
    gain->valueChanged.connect([&](const float& v) { seen.push_back(v); });

    gain->SetValue(50.0f);
    EXPECT_EQ(seen, std::vector<float> {6.0f});
    EXPECT_EQ(gain->GetValue(), 6.0f);
    EXPECT_EQ(e.gain, 6.0f); // audio is not running: the command ran at once
    EXPECT_EQ(host.edits, Strings {"Perform Synth.Gain"});

    gain->SetValue(6.0f);
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_EQ(host.edits.size(), 1u);
}

TEST_F(Controllers, GesturesBecomeTheHostsEditBrackets)
{
    Controller::FloatParam* gain = e.GetFloatController("Gain");
    {
        auto gesture = gain->Grab();
        gain->SetValue(1.0f);
        gain->SetValue(2.0f);
    }
    e.GetEnumController("Mode")->SetValueWithGrab(3);
    e.GetBoolController("On")->Grab();
    EXPECT_EQ(host.edits,
              (Strings {"Begin Synth.Gain", "Perform Synth.Gain", "Perform Synth.Gain", "End Synth.Gain",
                        "Begin Synth.Mode", "Perform Synth.Mode", "End Synth.Mode", "Begin Synth.On", "End Synth.On"}));
}

TEST_F(Controllers, ChangesFromElsewhereArriveThroughThePoll)
{
    Controller::BoolParam* on = e.GetBoolController("On");
    std::vector<bool> seen;
    on->valueChanged.connect([&](const bool& v) { seen.push_back(v); });

    e.SetBoolParamValue(kProcessing, 1, false);
    EXPECT_TRUE(on->GetValue()); // the UI copy, until the poll
    EXPECT_TRUE(seen.empty());
    e.PollParameterChanges();
    EXPECT_FALSE(on->GetValue());
    EXPECT_EQ(seen, std::vector<bool> {false});

    // A host change on the UI side is announced at once, but not reported back.
    std::get<DSP::ElementParam<bool>>(e.GetParamMap().at("On")).SetValue(kUI, true, ChangeOrigin::kTagHost, kUI);
    EXPECT_EQ(seen, (std::vector<bool> {false, true}));
    EXPECT_EQ(host.edits, Strings {"Perform Synth.On"});
}

TEST_F(Controllers, AControllerMadeLaterStartsFromTheUICopyWithoutASignal)
{
    e.SetFloatParamValue(kProcessing, 0, 3.0f);
    e.PollParameterChanges();
    Controller::FloatParam* gain = e.GetFloatController("Gain");
    std::vector<float> seen;
    gain->valueChanged.connect([&](const float& v) { seen.push_back(v); });
    e.PollParameterChanges();
    EXPECT_EQ(gain->GetValue(), 3.0f);
    EXPECT_TRUE(seen.empty());
}

// An element may answer its own controller set; the default one serves the
// element's parameters through the dispatcher's own parameter objects.
TEST_F(Controllers, TheDefaultSetServesItsElement)
{
    auto* set = dynamic_cast<Controller::ElementDispatcherControllerSet*>(e.GetControllerSet());
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->GetElement(), &e);
    auto* gain = dynamic_cast<Controller::ElementDispatcherFloatController*>(set->GetFloatController("Gain"));
    ASSERT_NE(gain, nullptr);
    EXPECT_EQ(gain->GetParam(), e.FindFloatParamImpl("Gain"));
}

} // namespace
