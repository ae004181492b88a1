#include "kvbase/util/params/PersistentFloatParam.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Controller::FloatParamMemory;
using Controller::PersistentFloatParam;

// An element controller stand-in: logs its gesture hooks.
class Target : public FloatParamMemory {
public:
    Target(float value, float lo, float hi, const char* info) : FloatParamMemory(value, lo, hi, String(info)) {}
    void OnGrab() override { log.push_back("grab"); }
    void OnRelease() override { log.push_back("release"); }
    void FireRange() { rangeChanged(GetRange()); }
    bool IsMinimumMinusInfinity() const override { return minusInfinity; }
    std::vector<std::string> log;
    bool minusInfinity = false;
};

using Log = std::vector<std::string>;

struct PersistentFloatParamTest : ::testing::Test {
    void Watch(PersistentFloatParam& p)
    {
        p.valueChanged.connect([this](const float& v) { values.push_back(v); });
        p.rangeChanged.connect([this](const value_range<float>& r) { ranges.push_back(r); });
    }

    Target cutoff {440.0f, 20.0f, 20000.0f, "Hz"};
    std::vector<float> values;
    std::vector<value_range<float>> ranges;
};

TEST_F(PersistentFloatParamTest, WithoutTargetFollowsAPlainFallback)
{
    PersistentFloatParam p(nullptr);
    EXPECT_EQ(p.GetValue(), 0.0f);
    EXPECT_EQ(p.GetDefaultValue(), 0.0f);
    EXPECT_EQ(p.GetRange(), (value_range<float> {0.0f, 1.0f}));
    p.SetValueWithGrab(0.75f);
    EXPECT_EQ(p.GetValue(), 0.75f);
}

TEST_F(PersistentFloatParamTest, ForwardsToItsTarget)
{
    cutoff.SetDefaultValue(1000.0f);
    PersistentFloatParam p(&cutoff);
    Watch(p);
    EXPECT_EQ(p.GetValue(), 440.0f);
    EXPECT_EQ(p.GetDefaultValue(), 1000.0f);
    EXPECT_EQ(p.GetRange(), (value_range<float> {20.0f, 20000.0f}));
    EXPECT_EQ(p.GetInfoText(), String("Hz"));
    EXPECT_FALSE(p.IsMinimumMinusInfinity());
    cutoff.minusInfinity = true;
    EXPECT_TRUE(p.IsMinimumMinusInfinity());

    p.SetValue(880.0f); // a complete gesture on the target
    EXPECT_EQ(cutoff.GetValue(), 880.0f);
    EXPECT_EQ(cutoff.log, (Log {"grab", "release"}));

    cutoff.SetValue(100.0f);
    cutoff.SetRange(30.0f, 300.0f);
    cutoff.FireRange();
    EXPECT_EQ(values, (std::vector<float> {880.0f, 100.0f}));
    EXPECT_EQ(ranges, (std::vector<value_range<float>> {{30.0f, 300.0f}}));
}

TEST_F(PersistentFloatParamTest, NewTargetFiresOnlyWhatDiffers)
{
    struct Case {
        const char* name;
        float value;
        value_range<float> range;
        bool valueFires;
        bool rangeFires;
    };
    const Case cases[] = {
        {"same", 440.0f, {20.0f, 20000.0f}, false, false},
        {"other value", 220.0f, {20.0f, 20000.0f}, true, false},
        {"other width", 440.0f, {20.0f, 10000.0f}, false, true},
        {"other lower end", 440.0f, {30.0f, 20010.0f}, false, true},
        {"both", 1.0f, {0.0f, 1.0f}, true, true},
    };
    for (const auto& c : cases) {
        values.clear();
        ranges.clear();
        Target first(440.0f, 20.0f, 20000.0f, "");
        PersistentFloatParam p(&first);
        Watch(p);
        Target next(c.value, c.range.first, c.range.last, "");
        p.SetTarget(&next);
        EXPECT_EQ(values.size(), c.valueFires ? 1u : 0u) << c.name;
        EXPECT_EQ(ranges.size(), c.rangeFires ? 1u : 0u) << c.name;
        if (c.valueFires) {
            EXPECT_EQ(values[0], c.value) << c.name;
        }
        if (c.rangeFires) {
            EXPECT_EQ(ranges[0], c.range) << c.name;
        }
        first.SetValue(first.GetValue() + 1.0f); // the old target no longer reaches it
        EXPECT_EQ(values.size(), c.valueFires ? 1u : 0u) << c.name;
        p.SetTarget(nullptr);
    }
}

TEST_F(PersistentFloatParamTest, EmptyRangesCompareByLowerEnd)
{
    Target empty(0.0f, 2.0f, 1.0f, "");
    PersistentFloatParam p(&empty);
    Watch(p);
    Target otherEmpty(0.0f, 3.0f, 1.0f, ""); // both zero wide, same lower end 1
    p.SetTarget(&otherEmpty);
    EXPECT_TRUE(ranges.empty());
}

TEST_F(PersistentFloatParamTest, DetachingKeepsTheLastDefaultAndRangeQuietly)
{
    cutoff.SetDefaultValue(1000.0f);
    PersistentFloatParam p(&cutoff);
    Watch(p);
    p.SetTarget(nullptr);
    EXPECT_EQ(p.GetValue(), 1000.0f);
    EXPECT_EQ(p.GetDefaultValue(), 1000.0f);
    EXPECT_EQ(p.GetRange(), (value_range<float> {20.0f, 20000.0f}));
    EXPECT_EQ(p.GetInfoText(), String("Hz"));
    EXPECT_TRUE(values.empty());
    EXPECT_TRUE(ranges.empty());

    // The rebuilt element's controller differs from what the fallback shows.
    Target rebuilt(440.0f, 20.0f, 20000.0f, "Hz");
    p.SetTarget(&rebuilt);
    EXPECT_EQ(values, std::vector<float> {440.0f});

    // The fallback, once made, is reused as it was.
    Target other(5.0f, 0.0f, 10.0f, "");
    p.SetTarget(&other);
    p.SetTarget(nullptr);
    EXPECT_EQ(p.GetValue(), 1000.0f);
    EXPECT_EQ(p.GetRange(), (value_range<float> {20.0f, 20000.0f}));
}

TEST_F(PersistentFloatParamTest, GestureHoldsTheTarget)
{
    PersistentFloatParam p(&cutoff);
    {
        auto handle = p.Grab();
        p.SetValueWithGrab(500.0f);
        p.SetValueWithGrab(600.0f);
        EXPECT_EQ(cutoff.log, (Log {"grab"}));
    }
    EXPECT_EQ(cutoff.log, (Log {"grab", "release"}));
}

TEST_F(PersistentFloatParamTest, GestureMovesWhenTheTargetGoes)
{
    auto old = std::make_unique<Target>(440.0f, 20.0f, 20000.0f, "");
    Target rebuilt(440.0f, 20.0f, 20000.0f, "");
    PersistentFloatParam p(old.get());
    auto handle = p.Grab();
    p.SetTarget(&rebuilt);
    EXPECT_EQ(old->log, (Log {"grab", "release"}));
    old.reset(); // the element is rebuilt while the knob is still held
    p.SetValueWithGrab(300.0f);
    EXPECT_EQ(rebuilt.GetValue(), 300.0f);
    handle.reset(); // must not reach the destroyed target
    EXPECT_EQ(rebuilt.log, (Log {"grab", "release"}));
    EXPECT_FALSE(p.IsGrabbed());
}

} // namespace
