#include "kvbase/util/params/PersistentBoolParam.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using Controller::BoolParamMemory;
using Controller::PersistentBoolParam;

struct PersistentBoolParamTest : ::testing::Test {
    void Watch(PersistentBoolParam& p)
    {
        p.valueChanged.connect([this](const bool& v) { values.push_back(v); });
    }
    std::vector<bool> values;
};

TEST_F(PersistentBoolParamTest, WithoutTargetFollowsAFallbackAtFalse)
{
    PersistentBoolParam p(nullptr);
    EXPECT_FALSE(p.GetValue());
    EXPECT_FALSE(p.GetDefaultValue());
    EXPECT_EQ(p.GetRange(), (value_range<bool> {false, true}));
}

TEST_F(PersistentBoolParamTest, ForwardsAndReportsTheTargetsChanges)
{
    BoolParamMemory bypass(false);
    PersistentBoolParam p(&bypass);
    Watch(p);
    p.SetValueWithGrab(true);
    EXPECT_TRUE(bypass.GetValue());
    bypass.SetValue(false);
    EXPECT_EQ(values, (std::vector<bool> {true, false}));
}

TEST_F(PersistentBoolParamTest, NewTargetFiresWhenItsValueDiffers)
{
    BoolParamMemory first(false), same(false), other(true);
    PersistentBoolParam p(&first);
    Watch(p);
    p.SetTarget(&same);
    EXPECT_TRUE(values.empty());
    p.SetTarget(&other);
    EXPECT_EQ(values, std::vector<bool> {true});
    first.SetValue(true); // detached: silent
    EXPECT_EQ(values, std::vector<bool> {true});
}

TEST_F(PersistentBoolParamTest, FallbackTakesTheLastValueAtEachDetachment)
{
    BoolParamMemory first(true);
    first.SetValue(false);
    PersistentBoolParam p(&first);
    Watch(p);
    p.SetTarget(nullptr);
    EXPECT_FALSE(p.GetValue());
    EXPECT_TRUE(p.GetDefaultValue()); // the old target's default
    EXPECT_TRUE(values.empty());

    BoolParamMemory second(true);
    p.SetTarget(&second);
    EXPECT_EQ(values, std::vector<bool> {true});
    p.SetTarget(nullptr);
    EXPECT_TRUE(p.GetValue()); // refreshed from the second target
    EXPECT_EQ(values, std::vector<bool> {true});
}

TEST_F(PersistentBoolParamTest, GestureMovesWhenTheTargetGoes)
{
    auto old = std::make_unique<BoolParamMemory>(false);
    PersistentBoolParam p(old.get());
    auto handle = p.Grab();
    EXPECT_TRUE(old->IsGrabbed());
    p.SetTarget(nullptr);
    EXPECT_FALSE(old->IsGrabbed());
    old.reset();
    handle.reset(); // the sanitizer catches a release on the destroyed target
    EXPECT_FALSE(p.IsGrabbed());
}

} // namespace
