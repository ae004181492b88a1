/*
 * Checks an adapter that shows one value of an enum parameter as an on/off switch. The enum stays
 * the only holder of state: the switch reads as on while the enum has the on value, and setting
 * the switch selects a value there. Changes of the enum and gestures on the switch pass through
 * the adapter in opposite directions. The fixture owns the enum, and the adapters are locals of
 * the tests, so they go first.
 */
#include "kvbase/util/params/EnumToBool.h"

#include "kvbase/util/params/EnumParamMemory.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A choice that counts its gesture hooks.
class CountingEnum : public Controller::EnumParamMemory {
public:
    using EnumParamMemory::EnumParamMemory;
    void OnGrab() override { ++grabs; }
    void OnRelease() override { ++releases; }
    int grabs = 0;
    int releases = 0;
};

struct EnumToBoolTest : ::testing::Test {
    std::unique_ptr<Controller::EnumToBool> Make(bool offSettable)
    {
        // On is value 2 and off is value 0; the flag decides whether switching off is allowed at
        // all.
        auto adapter = std::make_unique<Controller::EnumToBool>(&choice, 2u, 0u, offSettable);
        adapter->valueChanged.connect([this](const bool& v) { fired.push_back(v); });
        return adapter;
    }

    CountingEnum choice {2u, 0u, 3u};
    std::vector<bool> fired;
};

TEST_F(EnumToBoolTest, OnWhileTheChoiceHoldsTheOnValue)
{
    auto adapter = Make(false);
    EXPECT_TRUE(adapter->GetValue());
    EXPECT_TRUE(adapter->GetDefaultValue());
    EXPECT_EQ(adapter->GetRange(), (value_range<bool> {false, true}));
    choice.SetValue(3);
    EXPECT_FALSE(adapter->GetValue());
    EXPECT_TRUE(adapter->GetDefaultValue());
}

TEST_F(EnumToBoolTest, RadioSwitchCannotBeSwitchedOff)
{
    auto adapter = Make(false);
    adapter->SetValueWithGrab(false);
    // Without an off value to select, the request is dropped and no signal is sent.
    EXPECT_EQ(choice.GetValue(), 2u);
    EXPECT_TRUE(fired.empty());
}

TEST_F(EnumToBoolTest, SwitchingOffSelectsTheOffValue)
{
    auto adapter = Make(true);
    adapter->SetValueWithGrab(false);
    EXPECT_EQ(choice.GetValue(), 0u);
    EXPECT_EQ(fired, std::vector<bool> {false});
    adapter->SetValueWithGrab(true);
    EXPECT_EQ(choice.GetValue(), 2u);
    EXPECT_EQ(fired, (std::vector<bool> {false, true}));
}

TEST_F(EnumToBoolTest, EveryChangeOfTheChoiceIsReported)
{
    // Set before the adapter exists, so this change is not recorded; the step from 0 to 1 then
    // reports false although the switch was already off.
    choice.SetValue(0);
    auto adapter = Make(true);
    choice.SetValue(1); // the switch stays off
    EXPECT_EQ(fired, std::vector<bool> {false});
}

TEST_F(EnumToBoolTest, GestureSpansTheChoice)
{
    auto adapter = Make(true);
    {
        // While this handle lives, the sets inside it join its gesture, so the enum sees one grab
        // and its release only when the handle goes.
        auto handle = adapter->Grab();
        adapter->SetValueWithGrab(false);
        adapter->SetValueWithGrab(true);
        EXPECT_EQ(choice.grabs, 1);
        EXPECT_EQ(choice.releases, 0);
    }
    EXPECT_EQ(choice.releases, 1);
    adapter->SetValueWithGrab(false); // a gesture of its own on the choice too
    EXPECT_EQ(choice.grabs, 2);
    EXPECT_EQ(choice.releases, 2);
}

TEST_F(EnumToBoolTest, ConnectionEndsWithTheAdapter)
{
    auto adapter = Make(true);
    adapter.reset();
    choice.SetValue(1); // the sanitizer catches a slot into the freed adapter
    EXPECT_EQ(choice.valueChanged.num_slots(), 0u);
}

} // namespace
