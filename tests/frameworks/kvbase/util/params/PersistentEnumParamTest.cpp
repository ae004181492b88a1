#include "kvbase/util/params/PersistentEnumParam.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using Controller::EnumParamMemory;
using Controller::PersistentEnumParam;

std::vector<String> Names(std::initializer_list<const char*> names)
{
    std::vector<String> result;
    for (const char* n : names)
        result.emplace_back(n);
    return result;
}

struct PersistentEnumParamTest : ::testing::Test {
    void Watch(PersistentEnumParam& p)
    {
        p.valueChanged.connect([this](const unsigned& v) { values.push_back(v); });
        p.rangeChanged.connect([this](const value_range<unsigned>& r) { ranges.push_back(r); });
    }

    EnumParamMemory shape {1, Names({"Sine", "Saw", "Square"})};
    std::vector<unsigned> values;
    std::vector<value_range<unsigned>> ranges;
};

TEST_F(PersistentEnumParamTest, WithoutTargetTheRangeIsEmpty)
{
    PersistentEnumParam p(nullptr);
    EXPECT_TRUE(p.GetRange().IsEmpty());
    EXPECT_EQ(p.GetValue(), 0u);
}

TEST_F(PersistentEnumParamTest, FollowsAFallbackOfItsOwnNames)
{
    PersistentEnumParam p(2, Names({"Off", "Slow", "Fast"}));
    EXPECT_EQ(p.GetValue(), 2u);
    EXPECT_EQ(p.GetRange(), (value_range<unsigned> {0, 2}));
    EXPECT_EQ(p.GetValueName(1), String("Slow"));
    Watch(p);
    p.SetValueWithGrab(0);
    EXPECT_EQ(values, std::vector<unsigned> {0});
}

TEST_F(PersistentEnumParamTest, ForwardsToItsTarget)
{
    PersistentEnumParam p(&shape);
    Watch(p);
    EXPECT_EQ(p.GetValueName(2), String("Square"));
    p.SetValueWithGrab(2);
    EXPECT_EQ(shape.GetValue(), 2u);
    EXPECT_EQ(values, std::vector<unsigned> {2});
}

TEST_F(PersistentEnumParamTest, NewTargetFiresOnlyWhatDiffers)
{
    struct Case {
        const char* name;
        unsigned value;
        unsigned first;
        unsigned last;
        bool valueFires;
        bool rangeFires;
    };
    const Case cases[] = {
        {"same", 1, 0, 2, false, false},   {"other value", 2, 0, 2, true, false}, {"wider", 1, 0, 5, false, true},
        {"shifted", 1, 1, 3, false, true}, {"empty", 0, 1, 0, true, true},
    };
    for (const auto& c : cases) {
        values.clear();
        ranges.clear();
        PersistentEnumParam p(&shape);
        Watch(p);
        EnumParamMemory next(c.value, c.first, c.last);
        p.SetTarget(&next);
        EXPECT_EQ(values.size(), c.valueFires ? 1u : 0u) << c.name;
        EXPECT_EQ(ranges.size(), c.rangeFires ? 1u : 0u) << c.name;
        p.SetTarget(nullptr);
    }
}

TEST_F(PersistentEnumParamTest, DetachingKeepsRangeDefaultNamesAndValue)
{
    shape.SetValue(2);
    PersistentEnumParam p(&shape);
    Watch(p);
    p.SetTarget(nullptr);
    EXPECT_EQ(p.GetValue(), 2u);
    EXPECT_EQ(p.GetDefaultValue(), 1u);
    EXPECT_EQ(p.GetRange(), (value_range<unsigned> {0, 2}));
    EXPECT_EQ(p.GetValueName(0), String("Sine"));
    EXPECT_EQ(p.GetValueName(2), String("Square"));
    EXPECT_TRUE(values.empty());
    EXPECT_TRUE(ranges.empty());

    // Kept as built: a later detachment does not refresh it.
    EnumParamMemory rebuilt(0, Names({"Sine", "Saw", "Square"}));
    p.SetTarget(&rebuilt);
    EXPECT_EQ(values, std::vector<unsigned> {0});
    p.SetTarget(nullptr);
    EXPECT_EQ(p.GetValue(), 2u);
}

TEST_F(PersistentEnumParamTest, GestureMovesWhenTheTargetGoes)
{
    auto old = std::make_unique<EnumParamMemory>(1, 0, 3);
    EnumParamMemory rebuilt(1, 0, 3);
    PersistentEnumParam p(old.get());
    auto handle = p.Grab();
    p.SetTarget(&rebuilt);
    EXPECT_FALSE(old->IsGrabbed());
    EXPECT_TRUE(rebuilt.IsGrabbed());
    old.reset();
    handle.reset();
    EXPECT_FALSE(rebuilt.IsGrabbed());
}

} // namespace
