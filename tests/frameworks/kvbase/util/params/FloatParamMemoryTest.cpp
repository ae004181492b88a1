#include "kvbase/util/params/FloatParamMemory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace {

using Controller::FloatParamMemory;

struct FloatParamMemoryTest : ::testing::Test {
    FloatParamMemoryTest()
    {
        param.valueChanged.connect([this](const float& v) { fired.push_back(v); });
        param.rangeSet.connect([this](float lo, float hi) { ranges.emplace_back(lo, hi); });
        param.rangeChanged.connect([this](const value_range<float>&) { ++rangeChangedCount; });
    }

    FloatParamMemory param {0.5f, 0.0f, 1.0f, String("info")};
    std::vector<float> fired;
    std::vector<std::pair<float, float>> ranges;
    int rangeChangedCount = 0;
};

TEST_F(FloatParamMemoryTest, HoldsWhatItWasGiven)
{
    EXPECT_EQ(param.GetValue(), 0.5f);
    EXPECT_EQ(param.GetDefaultValue(), 0.5f);
    EXPECT_EQ(param.GetRange(), (value_range<float> {0.0f, 1.0f}));
    EXPECT_EQ(param.GetInfoText(), String("info"));
    EXPECT_FALSE(param.GetInfoFlag());
    EXPECT_FALSE(param.IsMinimumMinusInfinity());
    FloatParamMemory unclamped(7.0f, 0.0f, 1.0f, String());
    EXPECT_EQ(unclamped.GetValue(), 7.0f);
}

TEST_F(FloatParamMemoryTest, ClampsAndFiresOnlyOnChange)
{
    struct Case {
        float set;
        float stored;
    };
    const Case cases[] = {{2.0f, 1.0f},   {1.0f, 1.0f},   {-3.0f, 0.0f},
                          {0.25f, 0.25f}, {0.25f, 0.25f}, {std::numeric_limits<float>::infinity(), 1.0f}};
    for (const auto& c : cases) {
        param.SetValue(c.set);
        EXPECT_EQ(param.GetValue(), c.stored) << c.set;
    }
    EXPECT_EQ(fired, (std::vector<float> {1.0f, 0.0f, 0.25f, 1.0f}));
}

TEST_F(FloatParamMemoryTest, RefusesNaN)
{
    param.SetValue(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(param.GetValue(), 0.5f);
    EXPECT_TRUE(fired.empty());
}

TEST_F(FloatParamMemoryTest, SetRangeReclampsNothing)
{
    param.SetRange(0.75f, 2.0f);
    EXPECT_EQ(param.GetRange(), (value_range<float> {0.75f, 2.0f}));
    EXPECT_EQ(param.GetValue(), 0.5f);
    EXPECT_EQ(param.GetDefaultValue(), 0.5f);
    EXPECT_EQ(ranges, (std::vector<std::pair<float, float>> {{0.75f, 2.0f}}));
    EXPECT_EQ(rangeChangedCount, 0);
    EXPECT_TRUE(fired.empty());
}

TEST_F(FloatParamMemoryTest, DefaultMustLieInTheRange)
{
    const float rejected[] = {1.5f, -0.1f, std::numeric_limits<float>::quiet_NaN()};
    for (float value : rejected) {
        param.SetDefaultValue(value);
        EXPECT_EQ(param.GetDefaultValue(), 0.5f) << value;
    }
    param.SetDefaultValue(1.0f);
    EXPECT_EQ(param.GetDefaultValue(), 1.0f);
}

} // namespace
