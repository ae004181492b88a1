#include "kvbase/util/params/Param.h"

#include "kvbase/util/ValueRange.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Logs its hooks and sets as the host sees them.
class LoggingParam : public Controller::Param<float> {
public:
    void SetValue(const float& value) override
    {
        log.push_back("set " + std::to_string(int(value)) + (IsGrabbed() ? " grabbed" : " idle"));
        value_ = value;
        valueChanged(value);
    }
    float GetValue() const override { return value_; }
    void OnGrab() override { log.push_back("grab"); }
    void OnRelease() override { log.push_back("release"); }

    std::vector<std::string> log;

private:
    float value_ = 0.0f;
};

using Log = std::vector<std::string>;

TEST(ParamTest, IsNamedParam)
{
    LoggingParam p;
    EXPECT_EQ(p.GetName(), String("Param"));
}

TEST(ParamTest, GestureLastsAsLongAsItsHandle)
{
    LoggingParam p;
    {
        auto handle = p.Grab();
        EXPECT_TRUE(p.IsGrabbed());
        auto copy = handle;
        handle.reset();
        EXPECT_TRUE(p.IsGrabbed());
        p.SetValueWithGrab(3.0f);
    }
    EXPECT_FALSE(p.IsGrabbed());
    EXPECT_EQ(p.log, (Log {"grab", "set 3 grabbed", "release"}));
}

TEST(ParamTest, SetValueWithGrabIsAGestureOfItsOwn)
{
    LoggingParam p;
    std::vector<float> seen;
    p.valueChanged.connect([&seen](const float& v) { seen.push_back(v); });
    p.SetValueWithGrab(5.0f);
    EXPECT_FALSE(p.IsGrabbed());
    EXPECT_EQ(p.log, (Log {"grab", "set 5 grabbed", "release"}));
    EXPECT_EQ(seen, std::vector<float> {5.0f});
}

TEST(ParamTest, GrabsDoNotNest)
{
    LoggingParam p;
    auto first = p.Grab();
    auto second = p.Grab();
    first.reset();
    EXPECT_FALSE(p.IsGrabbed()); // the first release ends the gesture
    p.SetValueWithGrab(1.0f);
    second.reset();
    EXPECT_EQ(p.log, (Log {"grab", "grab", "release", "grab", "set 1 grabbed", "release", "release"}));
}

TEST(ValueRangeTest, EmptyWhenFirstIsPastLast)
{
    EXPECT_TRUE((value_range<unsigned> {1, 0}.IsEmpty()));
    EXPECT_TRUE((value_range<float> {1.0f, 0.0f}.IsEmpty()));
    EXPECT_TRUE((value_range<bool> {true, false}.IsEmpty()));
    EXPECT_FALSE((value_range<unsigned> {4, 4}.IsEmpty()));
    EXPECT_FALSE((value_range<bool> {false, true}.IsEmpty()));
}

TEST(ValueRangeTest, ComparesBothEnds)
{
    EXPECT_EQ((value_range<float> {0.0f, 1.0f}), (value_range<float> {0.0f, 1.0f}));
    EXPECT_NE((value_range<float> {0.0f, 1.0f}), (value_range<float> {0.0f, 2.0f}));
    EXPECT_NE((value_range<float> {0.5f, 1.0f}), (value_range<float> {0.0f, 1.0f}));
}

} // namespace
