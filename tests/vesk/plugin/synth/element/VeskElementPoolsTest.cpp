/*
 * Checks the two-sided storage of pool data in an element. A setter changes the mirror that the
 * getters read at once, and sends a command that changes the record in data->pools: immediately
 * while the host is idle, or at the next ExecutePendingCommands while it runs. The command then
 * carries the replaced value back, and ServiceUICommands lets go of it, so the order is set,
 * process, service. Other tests cover pool numbers out of range, crossfade tables, and the
 * rearranging of time-stretch instances when samples change.
 */
#include "vesk/plugin/synth/voices/TarshVoicesFake.h"

#include "vesk/synth/element/VeskElement.h"
#include "vesk/synth/pools/PoolCommands.h"
#include "vesk/synth/pools/Sample.h"

#include "dsp/element/ReferenceElementHost.h"
#include "dsp/selection/Region.h"

#include "zoriduz/audio/Clip.h"

#include "kvbase/util/OperationStatus.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using DSP::Vesk::Sample;
using DSP::Vesk::XFadeTable;

class VeskElementPoolsTest : public ::testing::Test {
protected:
    VeskElementPoolsTest()
        : data(std::make_shared<DSP::Vesk::SynthData>()),
          element(std::make_shared<DSP::Vesk::VeskElement>(&host, 44100.0f, 1, data))
    {
        data->vesk = element;
    }

    // Each clip gets a pointer to the fixture's status, which is why status is declared ahead of
    // data and element: members are destroyed in reverse order, so it outlives the clips they
    // hold.
    std::shared_ptr<Velmar::Clip> NewClip()
    {
        Velmar::Clip::Options options;
        options.status = &status;
        options.channels = 2;
        return std::make_shared<Velmar::Clip>(options);
    }
    // What the engine does at the start of a process call, then the UI's service pass.
    void RunProcessSide() { element->ExecutePendingCommands(); }
    void ServiceUI() { element->ServiceUICommands(); }

    Util::OperationStatus status {String("Creating Velmar clip")};
    DSP::ReferenceElementHost host;
    std::shared_ptr<DSP::Vesk::SynthData> data;
    std::shared_ptr<DSP::Vesk::VeskElement> element;
};

TEST_F(VeskElementPoolsTest, TheMirrorChangesAtOnceAndTheRecordWhenTheCommandRuns)
{
    // Without this the host counts as idle and the setters would change the record at once,
    // leaving nothing pending to observe.
    host.SetForcedRunning(true);
    auto clip = NewClip();
    auto path = std::make_shared<const String>("/samples/a.wav");
    auto region = std::make_shared<const DSP::Region>(0.0, 100.0, 0.0, 1000.0, 0.0f);
    auto sample = std::make_shared<Sample>();
    element->SetPoolClip(2, clip);
    element->SetPoolFilePath(2, path);
    element->SetPoolSelection(2, region);
    element->SetPoolSample(2, sample);
    element->SetPoolLoopStartFrame(2, 100);
    element->SetPoolLoopEndFrame(2, 900);
    EXPECT_EQ(element->GetPoolClip(2), clip);
    EXPECT_EQ(element->GetPoolFilePath(2), path);
    EXPECT_EQ(element->GetPoolSelection(2), region);
    EXPECT_EQ(element->GetPoolSample(2), sample);
    EXPECT_EQ(element->GetPoolLoopStartFrame(2), 100u);
    EXPECT_EQ(element->GetPoolLoopEndFrame(2), 900u);
    // Six setters ran, but only the sample's counts here. The count falls back to 0 in the UI's
    // service pass, not when the engine side has run the command.
    EXPECT_EQ(element->GetPendingSampleUpdates(), 1);
    const auto& record = data->pools[2];
    EXPECT_FALSE(record.clip);
    EXPECT_FALSE(record.sample);
    EXPECT_EQ(record.loopEndFrame, 0u);

    RunProcessSide();
    EXPECT_EQ(record.clip, clip);
    EXPECT_EQ(record.filePath, path);
    EXPECT_EQ(record.selection, region);
    EXPECT_EQ(record.sample, sample);
    EXPECT_EQ(record.loopStartFrame, 100u);
    EXPECT_EQ(record.loopEndFrame, 900u);
    ServiceUI();
    EXPECT_EQ(element->GetPendingSampleUpdates(), 0);

    // A replaced clip lives on in its command until the UI's next service pass.
    std::weak_ptr<Velmar::Clip> old = clip;
    auto second = NewClip();
    element->SetPoolClip(2, second);
    // Drops the test's own reference. After the command has swapped the clips, the one it carries
    // is the last, so the old clip ends in the service pass and not on the processing side.
    clip.reset();
    RunProcessSide();
    EXPECT_EQ(data->pools[2].clip, second);
    EXPECT_FALSE(old.expired());
    ServiceUI();
    EXPECT_TRUE(old.expired());
}

// Valid pools are 0 to 3. For a higher number setters do nothing and getters give null, 0 or
// false, without touching a neighbouring record.
TEST_F(VeskElementPoolsTest, PoolFourAndBeyondAreNotPools)
{
    auto clip = NewClip();
    element->SetPoolAwaitingClip(4, true);
    element->SetPoolClip(4, clip);
    element->SetPoolLoopEndFrame(4, 77);
    element->SetPoolSample(4, std::make_shared<Sample>());
    element->UpdatePoolXFadeTable(7, 10);
    EXPECT_FALSE(element->GetPoolClip(4));
    EXPECT_FALSE(element->GetPoolSample(4));
    EXPECT_FALSE(element->GetPoolFilePath(5));
    EXPECT_FALSE(element->GetPoolSelection(4));
    EXPECT_FALSE(element->GetPoolXFadeTable(4));
    EXPECT_EQ(element->GetPoolLoopEndFrame(4), 0u);
    EXPECT_EQ(element->GetPoolLoopStartFrame(4), 0u);
    EXPECT_FALSE(element->IsPoolAwaitingClip(4));
    EXPECT_FALSE(element->IsPoolReady(4));
    EXPECT_EQ(element->GetPendingSampleUpdates(), 0);
    for (const auto& record : data->pools)
        EXPECT_FALSE(record.clip);
    // Only the test holds the clip, so neither the mirror nor a queued command kept it.
    EXPECT_EQ(clip.use_count(), 1);

    // A command built for pool 4 changes nothing and keeps its value for the UI side.
    DSP::Vesk::UpdatePoolClipCommand command(&data->pools, 4, clip);
    // False tells that nothing was exchanged; the command still holds the clip it was given.
    EXPECT_FALSE(command.ExecuteOnProcessing());
    EXPECT_EQ(command.GetValue(), clip);
}

// Setting a null clip clears the pool but says nothing about the file it waits for, so the flag
// must survive it.
TEST_F(VeskElementPoolsTest, OnlyARealClipEndsTheWait)
{
    element->SetPoolAwaitingClip(2, true);
    element->SetPoolClip(2, nullptr);
    EXPECT_TRUE(element->IsPoolAwaitingClip(2));
    element->SetPoolClip(2, NewClip());
    EXPECT_FALSE(element->IsPoolAwaitingClip(2));
}

TEST_F(VeskElementPoolsTest, CrossfadeTablesReachTheRecordAndItsSample)
{
    auto sample = std::make_shared<Sample>();
    element->SetPoolSample(1, sample);
    // A table is there before any update; the next call replaces it with one of the requested
    // length.
    EXPECT_EQ(data->pools[1].playback.xfadeTable->Size(), 176u);
    element->UpdatePoolXFadeTable(1, 300);
    ASSERT_TRUE(data->pools[1].playback.xfadeTable);
    EXPECT_EQ(data->pools[1].playback.xfadeTable->Size(), 300u);
    // Record, sample and mirror share one table object. Equal sizes would not be enough, so the
    // pointers are compared.
    EXPECT_EQ(sample->GetXFadeTable(), data->pools[1].playback.xfadeTable);
    EXPECT_EQ(element->GetPoolXFadeTable(1), sample->GetXFadeTable());
    // Length 0: no table on either side.
    element->UpdatePoolXFadeTable(1, 0);
    EXPECT_FALSE(data->pools[1].playback.xfadeTable);
    EXPECT_FALSE(sample->GetXFadeTable());
    EXPECT_FALSE(element->GetPoolXFadeTable(1));
}

TEST_F(VeskElementPoolsTest, ReadyPoolsRearrangeTheTimeStretchInstances)
{
    // Each instance set that reaches the voices sets their limit once.
    TarshTest::Voices voices(*data, 44100.0f, 4);
    element->SetTarshVoiceAccess(&voices);
    // A sample alone does not make a pool ready. Pool 0 has no pitch mode set, so nothing reaches
    // the voices.
    element->SetPoolSample(0, std::make_shared<Sample>());
    EXPECT_EQ(element->CountReadyPools(), 0u);
    EXPECT_EQ(voices.log.size(), 0u);
    element->SetParamValue(1, String("Pool1_Pitch_Mode"), uint32_t(1));
    EXPECT_FALSE(element->IsPoolReady(1)); // no sample yet
    element->SetPoolSample(1, std::make_shared<Sample>());
    EXPECT_TRUE(element->IsPoolReady(1));
    EXPECT_EQ(element->CountReadyPools(), 1u);
    EXPECT_EQ(voices.log.size(), 1u);
    // Pool 1 is ready by now, so a sample arriving in pool 3 rearranges the instances again,
    // although pool 3's own pitch mode was not set. After pool 1 goes to mode 2, taking that
    // sample away logs nothing more.
    element->SetPoolSample(3, std::make_shared<Sample>());
    EXPECT_EQ(voices.log.size(), 2u);
    element->SetParamValue(1, String("Pool1_Pitch_Mode"), uint32_t(2));
    element->SetPoolSample(3, nullptr);
    EXPECT_EQ(voices.log.size(), 2u);
}

TEST_F(VeskElementPoolsTest, ASampleUpdateOutlivingItsSynthDataStillRetires)
{
    auto sample = std::make_shared<Sample>();
    auto orphan = std::make_unique<DSP::Vesk::UpdatePoolSampleCommand>(std::weak_ptr<DSP::Vesk::SynthData>(), 0,
                                                                       sample);
    // The command is still alive at the count below, so a count of 1 shows that it let go of the
    // sample itself. True from the processing step sends it on to the UI step, where the release
    // belongs even with the synth data gone.
    EXPECT_TRUE(orphan->ExecuteOnProcessing());
    EXPECT_FALSE(orphan->ExecuteOnUI());
    EXPECT_EQ(sample.use_count(), 1);
}

} // namespace
