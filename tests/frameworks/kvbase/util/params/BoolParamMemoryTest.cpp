/*
 * Checks that a bool parameter held in memory signals real changes only, and that setting it
 * leaves its default alone.
 */
#include "kvbase/util/params/BoolParamMemory.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(BoolParamMemoryTest, FiresOnlyOnChange)
{
    Controller::BoolParamMemory param(true);
    std::vector<bool> fired;
    param.valueChanged.connect([&fired](const bool& v) { fired.push_back(v); });
    param.SetValue(true);
    param.SetValue(false);
    param.SetValue(false);
    EXPECT_FALSE(param.GetValue());
    EXPECT_TRUE(param.GetDefaultValue());
    EXPECT_EQ(param.GetRange(), (value_range<bool> {false, true}));
    // Setting true repeats the starting value and the second false repeats the first, so one
    // signal remains.
    EXPECT_EQ(fired, std::vector<bool> {false});
}

} // namespace
