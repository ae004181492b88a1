// Test labels: realtime
// The pool commands' processing steps only exchange handles: nothing is allocated or
// freed there, not even the value they replace.

#include "vesk/synth/pools/PoolCommands.h"
#include "vesk/synth/pools/Sample.h"

#include "dsp/selection/Region.h"

#include "support/RealTimeProbe.h"

#include "zoriduz/audio/Clip.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace DSP::Vesk;

// The commands and their new values are built before the probe's scope opens, so only the
// ExecuteOnProcessing calls run inside it. The counters are read after the scope has closed.
TEST(PoolCommandsRealTime, ProcessingStepsNeitherAllocateNorFree)
{
    auto data = std::make_shared<SynthData>();
    auto sample = std::make_shared<Sample>();
    // Gives the pool a sample to lose, so that the replacing command has an old value whose
    // release could show up in the probe.
    data->pools[1].sample = std::make_shared<Sample>();
    Velmar::Clip::Options options;
    options.channels = 1;
    UpdatePoolClipCommand clip(&data->pools, 1, std::make_shared<Velmar::Clip>(options));
    UpdatePoolFilePathCommand path(&data->pools, 1, std::make_shared<const String>("/a.wav"));
    UpdatePoolSelectionCommand selection(&data->pools, 1, std::make_shared<const DSP::Region>());
    UpdatePoolXFadeTableCommand table(&data->pools, 1, std::make_shared<XFadeTable>(64));
    UpdatePoolLoopFrameCommand loop(&data->pools, 1, 5000, true);
    UpdatePoolSampleCommand replace(data, 1, sample);
    {
        RealTimeProbe::Scope scope;
        EXPECT_TRUE(clip.ExecuteOnProcessing());
        EXPECT_TRUE(path.ExecuteOnProcessing());
        EXPECT_TRUE(selection.ExecuteOnProcessing());
        EXPECT_TRUE(table.ExecuteOnProcessing());
        // This command carries a plain frame number and a flag instead of a handle, and it is the
        // only one here expected to return false.
        EXPECT_FALSE(loop.ExecuteOnProcessing());
        EXPECT_TRUE(replace.ExecuteOnProcessing());
    }
    EXPECT_EQ(RealTimeProbe::gAllocations.load(), 0);
    EXPECT_EQ(RealTimeProbe::gBlockingLocks.load(), 0);
    EXPECT_EQ(data->pools[1].sample, sample);
    // The sample was replaced after this was set, so the check also shows that the replacement
    // leaves the loop start alone.
    EXPECT_EQ(data->pools[1].loopStartFrame, 5000u);
    EXPECT_EQ(data->pools[1].playback.xfadeTable->Size(), 64u);
}

} // namespace
