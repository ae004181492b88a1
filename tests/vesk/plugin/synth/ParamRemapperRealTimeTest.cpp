// Test labels: realtime
// The audio side of the remapper: installing a snapshot only exchanges handles,
// so the replaced tables are not freed there, and applying a control change
// neither allocates nor frees.

#include "vesk/synth/ParamRemapper.h"

#include "vesk/plugin/synth/RemapperFixture.h"

#include "support/RealTimeProbe.h"

#include <gtest/gtest.h>

namespace {

using namespace RemapperFixture;

TEST(ParamRemapperRealTime, InstallingAndApplyingNeitherAllocateNorFree)
{
    World world;
    for (const char* id : {"Linear", "Log", "Gain", "Cubic", "Mode", "Switch"})
        ASSERT_TRUE(world.remapper.AddMapping(String("1"), Key(id)));
    world.Deliver();
    // A replacement waits in the pipe; the old snapshot above is still installed.
    ASSERT_TRUE(world.remapper.AddMapping(String("2"), Key("Linear")));

    Atomic::ScopedLock guard(world.host.GetProcessingLock());
    const auto install = RealTimeProbe::CountDuring([&] { world.remapper.GetPipe().Suspend(); });
    EXPECT_EQ(install.allocations, 0) << "the replaced snapshot travels back in its command";

    bool applied = false;
    const auto apply = RealTimeProbe::CountDuring([&] {
        for (uint32_t controller : {1u, 2u, 3u, 200u})
            for (float value : {0.0f, 64.0f, 127.0f})
                applied |= world.remapper.ApplyControllerValue(controller, 0.0f, 127.0f, value);
    });
    EXPECT_TRUE(applied);
    EXPECT_EQ(apply.allocations, 0);
    EXPECT_TRUE(apply.locked.empty());
    EXPECT_EQ(world.set.knobs->GetFloatParamValue(0, kLinear), 1.0f);
}

} // namespace
