#include "kvbase/util/params/SyncedHzFloatController.h"

#include "kvbase/util/params/BoolParamMemory.h"
#include "kvbase/util/params/FloatParamMemory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

using Controller::BoolParamMemory;
using Controller::FloatParamMemory;
using Controller::SyncedHzFloatController;

class CountingFloat : public FloatParamMemory {
public:
    using FloatParamMemory::FloatParamMemory;
    void OnGrab() override { ++grabs; }
    void OnRelease() override { ++releases; }
    int grabs = 0;
    int releases = 0;
};

struct SyncedHzFloatControllerTest : ::testing::Test {
    SyncedHzFloatControllerTest()
    {
        controller.valueChanged.connect([this](const float& v) { fired.push_back(v); });
    }

    CountingFloat rate {2.0f, 0.01f, 50.0f, String("Hz")};
    CountingFloat steps {3.0f, 0.0f, 10.0f, String()};
    BoolParamMemory sync {true};
    SyncedHzFloatController controller {&rate, &steps, &sync};
    std::vector<float> fired;
};

TEST_F(SyncedHzFloatControllerTest, SyncedStepsShowAsPositions)
{
    struct Case {
        float step;
        float position;
    };
    const Case cases[] = {{0.0f, 1.0f}, {10.0f, 0.0f}, {7.9f, 0.3f}, {5.0f, 0.5f}};
    for (const auto& c : cases) {
        steps.SetValue(c.step);
        EXPECT_NEAR(controller.GetValue(), c.position, 1e-6f) << c.step;
    }
    EXPECT_NEAR(controller.GetDefaultValue(), 0.7f, 1e-6f);
    EXPECT_EQ(controller.GetRange(), (value_range<float> {0.0f, 1.0f}));
}

TEST_F(SyncedHzFloatControllerTest, PositionsSetTheNearestStep)
{
    struct Case {
        float position;
        float step;
    };
    // Halves round away from zero: 0.25 gives 7.5 and 8, 0.75 gives 2.5 and 3.
    const Case cases[] = {{0.25f, 8.0f}, {0.75f, 3.0f}, {1.0f, 0.0f}, {0.0f, 10.0f}, {0.375f, 6.0f}};
    for (const auto& c : cases) {
        controller.SetValueWithGrab(c.position);
        EXPECT_EQ(steps.GetValue(), c.step) << c.position;
    }
    EXPECT_EQ(rate.GetValue(), 2.0f);
}

TEST_F(SyncedHzFloatControllerTest, SingleStepRangeShowsOne)
{
    steps.SetRange(4.0f, 4.0f);
    steps.SetValue(4.0f);
    EXPECT_EQ(controller.GetValue(), 1.0f);
    EXPECT_EQ(controller.SyncMap(9.0f), 1.0f);
}

TEST_F(SyncedHzFloatControllerTest, FreeValueWhileTheSwitchIsOff)
{
    sync.SetValue(false);
    EXPECT_EQ(controller.GetValue(), 2.0f);
    EXPECT_EQ(controller.GetDefaultValue(), 2.0f);
    EXPECT_EQ(controller.GetRange(), (value_range<float> {0.01f, 50.0f}));
    controller.SetValueWithGrab(12.5f);
    EXPECT_EQ(rate.GetValue(), 12.5f);
    EXPECT_EQ(steps.GetValue(), 3.0f);
    EXPECT_EQ(controller.GetInfoText(), String());
    EXPECT_FALSE(controller.GetInfoFlag());
}

TEST_F(SyncedHzFloatControllerTest, ChangesOfEveryPartnerAreReported)
{
    steps.SetValue(10.0f);
    sync.SetValue(false);
    rate.SetValue(4.0f);
    EXPECT_EQ(fired, (std::vector<float> {0.0f, 2.0f, 4.0f}));
}

TEST_F(SyncedHzFloatControllerTest, GestureKeepsThePartnerItStartedOn)
{
    {
        auto handle = controller.Grab();
        sync.SetValue(false); // the switch flips mid-gesture
        controller.SetValueWithGrab(7.0f);
        EXPECT_EQ(steps.grabs, 1);
        EXPECT_EQ(rate.grabs, 1); // a free-value set brings its own complete gesture
        EXPECT_EQ(rate.releases, 1);
    }
    EXPECT_EQ(steps.releases, 1);
}

TEST_F(SyncedHzFloatControllerTest, DetachEndsTheGestureAndLetsGoOfThePartners)
{
    auto handle = controller.Grab();
    EXPECT_EQ(steps.grabs, 1);
    controller.Detach();
    EXPECT_EQ(steps.releases, 1) << "the gesture ends while the partner still lives";
    EXPECT_EQ(rate.valueChanged.num_slots() + steps.valueChanged.num_slots() + sync.valueChanged.num_slots(), 0u);

    // Nothing of the partners is reached any more, not even by the gesture's end.
    controller.SetValue(5.0f);
    controller.SetValueWithGrab(0.5f);
    EXPECT_EQ(rate.GetValue(), 2.0f);
    EXPECT_EQ(steps.GetValue(), 3.0f);
    EXPECT_EQ(controller.GetValue(), 0.0f);
    EXPECT_EQ(controller.GetDefaultValue(), 0.0f);
    EXPECT_GT(controller.GetRange().first, controller.GetRange().last);
    handle.reset();
    EXPECT_EQ(steps.releases, 1);
    EXPECT_EQ(rate.grabs + rate.releases, 0);
    EXPECT_FALSE(controller.IsGrabbed());
}

TEST_F(SyncedHzFloatControllerTest, NaNPositionChangesNothing)
{
    controller.SetValueWithGrab(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(steps.GetValue(), 3.0f);
    EXPECT_TRUE(fired.empty());
}

TEST(SyncedHzFloatControllerPartnersTest, WithoutFreePartnerNothingIsSet)
{
    FloatParamMemory steps(3.0f, 0.0f, 10.0f, String());
    BoolParamMemory sync(true);
    SyncedHzFloatController controller(nullptr, &steps, &sync);
    controller.SetValueWithGrab(0.0f);
    EXPECT_EQ(steps.GetValue(), 3.0f);
    EXPECT_EQ(steps.valueChanged.num_slots(), 0u); // not all three partners: nothing connected
}

TEST(SyncedHzFloatControllerPartnersTest, ConnectionsEndWithTheController)
{
    FloatParamMemory rate(2.0f, 0.01f, 50.0f, String());
    FloatParamMemory steps(3.0f, 0.0f, 10.0f, String());
    BoolParamMemory sync(false);
    auto controller = std::make_unique<SyncedHzFloatController>(&rate, &steps, &sync);
    controller.reset();
    rate.SetValue(3.0f);
    steps.SetValue(4.0f);
    sync.SetValue(true);
    EXPECT_EQ(rate.valueChanged.num_slots() + steps.valueChanged.num_slots() + sync.valueChanged.num_slots(), 0u);
}

} // namespace
