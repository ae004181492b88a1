/*
 * Checks a parameter that holds one unsigned choice within a range, with optional names for the
 * values. Values out of range are clamped before the comparison that decides whether to signal.
 * Names are looked up relative to the minimum, and a range can also be derived from the names
 * alone.
 */
#include "kvbase/util/params/EnumParamMemory.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Controller::EnumParamMemory;

std::vector<String> Names(std::initializer_list<const char*> names)
{
    std::vector<String> result;
    for (const char* n : names)
        result.emplace_back(n);
    return result;
}

TEST(EnumParamMemoryTest, ClampsAndFiresOnlyOnChange)
{
    EnumParamMemory param(2, 1, 3);
    std::vector<unsigned> fired;
    param.valueChanged.connect([&fired](const unsigned& v) { fired.push_back(v); });
    struct Case {
        unsigned set;
        unsigned stored;
    };
    const Case cases[] = {{0, 1}, {9, 3}, {3, 3}, {2, 2}};
    for (const auto& c : cases) {
        param.SetValue(c.set);
        EXPECT_EQ(param.GetValue(), c.stored) << c.set;
    }
    // Setting 9 stores 3, so the following 3 is no change: four sets, three signals.
    EXPECT_EQ(fired, (std::vector<unsigned> {1, 3, 2}));
    EXPECT_EQ(param.GetDefaultValue(), 2u);
}

TEST(EnumParamMemoryTest, NamesOnePerValueOrNone)
{
    EnumParamMemory named(1, 1, 3, Names({"Sine", "Saw", "Square"}));
    EXPECT_EQ(named.GetValueName(1), String("Sine"));
    EXPECT_EQ(named.GetValueName(3), String("Square"));
    EXPECT_TRUE(named.GetValueName(0).IsEmpty());
    EXPECT_TRUE(named.GetValueName(4).IsEmpty());

    // The range 0 to 3 has four values but only three names are given, so none is used, not even
    // for the values that could have one.
    EnumParamMemory miscounted(0, 0, 3, Names({"a", "b", "c"}));
    for (unsigned v = 0; v <= 3; ++v)
        EXPECT_TRUE(miscounted.GetValueName(v).IsEmpty()) << v;

    EnumParamMemory unnamed(0, 0, 3);
    EXPECT_TRUE(unnamed.GetValueName(0).IsEmpty());
}

TEST(EnumParamMemoryTest, RangeFromTheNames)
{
    EnumParamMemory param(1, Names({"Off", "On", "Auto"}));
    EXPECT_EQ(param.GetRange(), (value_range<unsigned> {0, 2}));
    EXPECT_EQ(param.GetValue(), 1u);
    EXPECT_EQ(param.GetValueName(2), String("Auto"));
}

TEST(EnumParamMemoryTest, NoNamesGiveTheEmptyRange)
{
    EnumParamMemory param(0, std::vector<String>());
    // With no names the minimum 1 lies above the maximum 0, which is how an empty range is
    // expressed.
    EXPECT_EQ(param.GetRange(), (value_range<unsigned> {1, 0}));
    EXPECT_TRUE(param.GetRange().IsEmpty());
    param.SetValue(0); // the minimum comes first
    EXPECT_EQ(param.GetValue(), 1u);
    param.SetValue(5); // then the maximum
    EXPECT_EQ(param.GetValue(), 0u);
}

} // namespace
