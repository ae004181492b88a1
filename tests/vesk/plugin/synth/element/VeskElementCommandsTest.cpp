/*
 * Checks how work crosses between the element's UI side and its processing side. Once the host is
 * forced to run, an edit or a posted function waits as a command until Block() executes it, and
 * ServiceUI() then handles what comes back, which is where monitor signals reach their listeners
 * and used values are let go. The tests assert between these steps to pin down which side acted.
 * Leaving out a block or a service pass therefore changes what a test proves.
 */
#include "ElementCommandFixture.h"

#include "vesk/instrument/Phasor.h"

#include "dsp/selection/Region.h"

#include "platform/os/Clock.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class VeskElementCommandsTest : public ElementCommandFixture {
protected:
    // A UI service pass, as the timer runs it.
    void ServiceUI() { element->ServiceUICommands(); }
};

TEST_F(VeskElementCommandsTest, ClearPoolEmptiesThePoolAndGivesItAFreshTable)
{
    // The host is not forced to run yet, so these setters reach the engine's record directly, as
    // the clip comparison further down relies on.
    auto clip = SampleTest::MakeClip(folder, {std::vector<float>(100, 0.5f)});
    element->SetPoolAwaitingClip(2, true);
    element->SetPoolFilePath(2, std::make_shared<const String>("/a.wav"));
    element->SetPoolClip(2, clip);
    element->SetPoolSelection(2, std::make_shared<const DSP::Region>(0.0, 50.0, 0.0, 100.0, 0.0f));
    element->SetPoolSample(2, std::make_shared<DSP::Vesk::Sample>());
    element->UpdatePoolXFadeTable(2, 40);
    // Set again so that the flag is surely up just before the clear, whatever the setters above
    // did to it.
    element->SetPoolAwaitingClip(2, true);
    const auto oldTable = data->pools[2].playback.xfadeTable;

    element->ClearPool(4); // not a pool
    EXPECT_TRUE(element->IsPoolAwaitingClip(2));
    EXPECT_EQ(data->pools[2].clip, clip);

    // From here on the two sides part: the element's getters answer for the UI side at once, while
    // data->pools waits for a block.
    host.SetForcedRunning(true);
    element->ClearPool(2);
    EXPECT_FALSE(element->IsPoolAwaitingClip(2));
    EXPECT_FALSE(element->GetPoolFilePath(2));
    EXPECT_FALSE(element->GetPoolClip(2));
    EXPECT_FALSE(element->GetPoolSelection(2));
    EXPECT_FALSE(element->GetPoolSample(2));
    // The engine's record follows when the commands run; the old values leave with them.
    EXPECT_EQ(data->pools[2].clip, clip);
    Block();
    const auto& record = data->pools[2];
    EXPECT_FALSE(record.filePath || record.clip || record.selection || record.sample);
    ASSERT_TRUE(record.playback.xfadeTable);
    EXPECT_NE(record.playback.xfadeTable, oldTable);
    EXPECT_EQ(record.playback.xfadeTable->Size(), 176u);
    // The test's own reference is one; the extra one shows that the block has swapped the clip out
    // but not released it. Only the service pass brings the count down to 1, so the audio side
    // never frees a clip here.
    EXPECT_GT(clip.use_count(), 1);
    ServiceUI();
    EXPECT_EQ(clip.use_count(), 1);
}

TEST_F(VeskElementCommandsTest, AFunctionRunsOnceOnTheProcessingSideAndIsFreedOnTheUISide)
{
    host.SetForcedRunning(true);
    // The shared counter shows two things: its value counts the calls, and its use count tells
    // whether the posted function, which holds a copy, still exists.
    auto runs = std::make_shared<int>(0);
    element->PostFunction([runs] { ++*runs; });
    element->PostFunction({}); // never posted
    EXPECT_EQ(*runs, 0);
    Block();
    // A second block would run the function again if the command stayed queued.
    Block();
    EXPECT_EQ(*runs, 1);
    // One reference is the test's and one belongs to the function, which has run but is not yet
    // destroyed.
    EXPECT_EQ(runs.use_count(), 2);
    ServiceUI();
    EXPECT_EQ(runs.use_count(), 1);
}

TEST_F(VeskElementCommandsTest, TheMIDIMonitorReportsOneControllerAtATimeAndThenTheLatest)
{
    std::vector<uint32_t> seen;
    element->GetControllerSeenSignal().connect([&](uint32_t c) { seen.push_back(c); });
    host.SetForcedRunning(true);
    element->StartMonitors();
    // Controllers 7, 10 and 11 arrive in three blocks with no service pass between them. The first
    // report, 7, is still under way, so 10 is overwritten by 11 and is never signalled.
    Midi(0xB0, 7, 100);
    Block();
    Midi(0xB3, 10, 1);
    Block();
    Midi(0xB0, 11, 1);
    Block();
    EXPECT_TRUE(seen.empty());
    ServiceUI();
    EXPECT_EQ(seen, (std::vector<uint32_t> {7}));
    // The next report needs a block to pick it up and a service pass to signal it; the second pair
    // shows that 11 is not repeated.
    Block();
    ServiceUI();
    Block();
    ServiceUI();
    EXPECT_EQ(seen, (std::vector<uint32_t> {7, 11}));
    EXPECT_FALSE(element->IsControllerSeen());
}

TEST_F(VeskElementCommandsTest, TheMacroMonitorRelaysTheFlagOnce)
{
    int changes = 0;
    element->GetMacroChangedSignal().connect([&] { ++changes; });
    host.SetForcedRunning(true);
    element->StartMonitors();
    element->SetMacroChanged(true);
    // One pass would be enough to deliver the change; the others would raise the count if the flag
    // were not cleared after being relayed.
    for (int pass = 0; pass < 3; ++pass) {
        Block();
        ServiceUI();
    }
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(element->IsMacroChanged());
}

TEST_F(VeskElementCommandsTest, TheTempoMonitorSendsOnlyChanges)
{
    std::vector<std::pair<float, bool>> sent;
    element->GetTempoChangedSignal().connect([&](float t, bool v) { sent.emplace_back(t, v); });
    host.SetForcedRunning(true);
    element->StartMonitors();
    Block();
    ServiceUI();
    EXPECT_TRUE(sent.empty()); // no tempo yet
    // Two changes before the monitor looks, then the same tempo again.
    element->SetTempo(100.0);
    element->SetTempo(128.0);
    for (int pass = 0; pass < 3; ++pass) {
        Block();
        ServiceUI();
    }
    // 100 was replaced before a block could look at it, and the two later passes found 128
    // unchanged, so a single entry is left.
    EXPECT_EQ(sent, (std::vector<std::pair<float, bool>> {{128.0f, true}}));
    element->SetTempo(90.0);
    Block();
    ServiceUI();
    EXPECT_EQ(sent.back(), (std::pair<float, bool> {90.0f, true}));
    EXPECT_EQ(sent.size(), 2u);

    // A host that stops reporting a tempo is heard once.
    element->SetTempo(90.0, false);
    // The tempo stays 90 and only its validity changes, which counts as a change once; the
    // remaining passes add nothing.
    for (int pass = 0; pass < 3; ++pass) {
        Block();
        ServiceUI();
    }
    EXPECT_EQ(sent.back(), (std::pair<float, bool> {90.0f, false}));
    EXPECT_EQ(sent.size(), 3u);
}

TEST_F(VeskElementCommandsTest, TheFirstNoteRestartsTheSharedModulatorsBeforeItStarts)
{
    LoadPool0();
    const auto& phasor = element->GetGlobalPhasor();
    // Moves the counter off zero by hand, so that the restart below is visible.
    phasor->Advance(500, 0);
    ASSERT_NE(phasor->GetFrameCounter(), 0u);
    host.SetForcedRunning(true);
    element->SetNoteState(60, 100, true);
    {
        // Stands in for a process call without rendering audio. A whole Block() would advance the
        // phasor after the restart and hide the 0 expected below.
        DSP::ReferenceElementHost::ProcessCall call(host);
        element->ExecutePendingCommands();
    }
    EXPECT_EQ(phasor->GetFrameCounter(), 0u);
    EXPECT_EQ(Active(), 1u);

    // A second note while one sounds leaves them running.
    Block();
    const uint64_t running = phasor->GetFrameCounter();
    ASSERT_NE(running, 0u);
    // No velocity is given here, and the note still starts: the active count goes from 1 to 2.
    element->SetNoteState(64, checked_value<uint8_t>(), true);
    {
        DSP::ReferenceElementHost::ProcessCall call(host);
        element->ExecutePendingCommands();
    }
    EXPECT_EQ(phasor->GetFrameCounter(), running);
    EXPECT_EQ(Active(), 2u);
}

TEST_F(VeskElementCommandsTest, ThePlayheadMonitorFeedsTheEditorsTable)
{
    LoadPool0();
    host.SetForcedRunning(true);
    element->StartMonitors();
    Midi(0x90, 60, 100);
    for (int pass = 0; pass < 2; ++pass) {
        Block();
        ServiceUI();
    }
    // Cells show only once their tick has passed, so the display is asked about a moment one
    // second ahead.
    element->GetPlayheadDisplay().Update(Platform::Os::TickCountMs() + 1000);
    EXPECT_EQ(element->GetPlayheadDisplay().CountActiveVoices(), 1u);
    // A voice that stopped clears its cells.
    Midi(0xB0, 123, 0);
    // A voice may need several blocks to fall silent. The limit of 100 turns a stuck voice into a
    // failed assertion instead of an endless loop.
    for (int i = 0; i < 100 && Active() != 0; ++i)
        Block();
    ASSERT_EQ(Active(), 0u);
    // The cleared cells travel the same way as the filled ones, so they need blocks and service
    // passes after the voice has ended.
    for (int pass = 0; pass < 2; ++pass) {
        Block();
        ServiceUI();
    }
    element->GetPlayheadDisplay().Update(Platform::Os::TickCountMs() + 1000);
    EXPECT_EQ(element->GetPlayheadDisplay().CountActiveVoices(), 0u);
}

} // namespace
