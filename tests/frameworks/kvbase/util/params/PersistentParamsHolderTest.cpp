#include "kvbase/util/params/PersistentParamsHolder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Controller::BoolParam;
using Controller::BoolParamMemory;
using Controller::EnumParam;
using Controller::EnumParamMemory;
using Controller::FloatParam;
using Controller::FloatParamMemory;
using Controller::PersistentParamsHolder;

template <typename P> P* Get(const std::any& value)
{
    P* const* p = std::any_cast<P*>(&value);
    return p ? *p : nullptr;
}

struct PersistentParamsHolderTest : ::testing::Test {
    PersistentParamsHolder holder;
    FloatParamMemory cutoff {440.0f, 20.0f, 20000.0f, String()};
};

TEST_F(PersistentParamsHolderTest, RegisteringAgainKeepsTheSameParameter)
{
    holder.RegisterFloat(String("Cutoff"), &cutoff);
    FloatParam* bound = Get<FloatParam>(holder.ValueForKey(String("Cutoff")));
    ASSERT_NE(bound, nullptr);
    std::vector<float> values;
    bound->valueChanged.connect([&values](const float& v) { values.push_back(v); });

    FloatParamMemory sameValue(440.0f, 20.0f, 20000.0f, String());
    holder.RegisterFloat(String("Cutoff"), &sameValue);
    EXPECT_TRUE(values.empty());
    FloatParamMemory otherValue(880.0f, 20.0f, 20000.0f, String());
    holder.RegisterFloat(String("Cutoff"), &otherValue);
    EXPECT_EQ(values, std::vector<float> {880.0f});

    EXPECT_EQ(Get<FloatParam>(holder.ValueForKey(String("Cutoff"))), bound);
    bound->SetValueWithGrab(100.0f);
    EXPECT_EQ(otherValue.GetValue(), 100.0f);
    EXPECT_EQ(sameValue.GetValue(), 440.0f);
}

TEST_F(PersistentParamsHolderTest, RegisteringNullDetachesQuietly)
{
    FloatParamMemory controller(1000.0f, 20.0f, 20000.0f, String());
    controller.SetValue(440.0f);
    holder.RegisterFloat(String("Cutoff"), &controller);
    FloatParam* bound = Get<FloatParam>(holder.ValueForKey(String("Cutoff")));
    int fires = 0;
    bound->valueChanged.connect([&fires](const float&) { ++fires; });
    bound->rangeChanged.connect([&fires](const value_range<float>&) { ++fires; });

    holder.RegisterFloat(String("Cutoff"), nullptr);
    EXPECT_EQ(bound->GetValue(), 1000.0f);
    EXPECT_EQ(bound->GetRange(), (value_range<float> {20.0f, 20000.0f}));
    EXPECT_EQ(fires, 0);
}

TEST_F(PersistentParamsHolderTest, AnotherKindReplacesTheEntry)
{
    holder.RegisterFloat(String("Mode"), &cutoff);
    FloatParam* oldEntry = Get<FloatParam>(holder.ValueForKey(String("Mode")));
    BoolParamMemory on(true);
    holder.RegisterBool(String("Mode"), &on);
    const std::any value = holder.ValueForKey(String("Mode"));
    EXPECT_EQ(Get<FloatParam>(value), nullptr);
    ASSERT_NE(Get<BoolParam>(value), nullptr);
    EXPECT_TRUE(Get<BoolParam>(value)->GetValue());
    EXPECT_EQ(oldEntry->GetValue(), 440.0f); // still alive, owned by the holder
}

TEST_F(PersistentParamsHolderTest, KeysAndLookups)
{
    EnumParamMemory shape(1, 0, 3);
    holder.RegisterFloat(String("b.Cutoff"), &cutoff);
    holder.RegisterEnum(String("a"), &shape);
    holder.RegisterBool(String("c"), nullptr);
    EXPECT_EQ(holder.AllKeys(), (std::set<String> {String("a"), String("b.Cutoff"), String("c")}));

    EXPECT_EQ(Get<EnumParam>(holder.ValueForKey(String("a")))->GetValue(), 1u);
    EXPECT_FALSE(Get<BoolParam>(holder.ValueForKey(String("c")))->GetValue());
    // The whole path is one key.
    EXPECT_EQ(Get<FloatParam>(holder.ResolveKeyPath(String("b.Cutoff")))->GetValue(), 440.0f);
    EXPECT_FALSE(holder.ValueForKey(String("missing")).has_value());
    EXPECT_FALSE(holder.ResolveKeyPath(String("b")).has_value());
}

} // namespace
