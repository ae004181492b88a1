// Test labels: threaded
#include "standalone/engine/EngineAutomationEnvelope.h"

#include "standalone/engine/Engine.h"

#include "platform/midi/ScriptedMidi.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

using Velmar::EngineAutomationEnvelope;
using Velmar::MuteBreakpoint;
using Velmar::MuteRun;

using List = std::vector<MuteBreakpoint>;

// The engine is never started, so commands wait until Deliver services the pipe. The envelope is a
// reference into the engine and must stay declared after it, just as host and ok must come before
// the engine that receives them.
struct EnvelopeFixture : ::testing::Test {
    Velmar::ElementHostImpl host;
    bool ok = false;
    Velmar::Engine engine {2, ok, &host, false, false, false, std::make_unique<Platform::Midi::ScriptedBackend>()};
    EngineAutomationEnvelope& envelope = *engine.GetTrackAutomation(0);

    // Lets the stopped engine run what the envelope sent, then the UI steps.
    void Deliver()
    {
        engine.GetUIPipe()->ProcessLow();
        engine.GetUIPipe()->ProcessLow();
    }

    // Offsets count from the block's start, not from the timeline, and the first run, at offset 0,
    // gives the state the block opens with.
    std::vector<std::pair<int32_t, bool>> Render(uint64_t at, uint32_t frames)
    {
        std::vector<MuteRun> runs;
        envelope.Seek(at);
        envelope.Render(frames, runs);
        std::vector<std::pair<int32_t, bool>> out;
        for (const MuteRun& r : runs)
            out.emplace_back(r.offset, r.muted);
        return out;
    }
};

TEST_F(EnvelopeFixture, SetRangeAndSetRangesGiveTheSameBreakpoints)
{
    // Both ends of a range are inclusive, so muting 100 to 199 puts the closing breakpoint at 200.
    envelope.SetRange(100, 199, true);
    const List expected {{100, true}, {200, false}};
    EXPECT_EQ(envelope.GetBreakpoints(), expected);
    for (auto [position, muted] : {std::pair {99u, false}, {100u, true}, {199u, true}, {200u, false}})
        EXPECT_EQ(envelope.GetStateAt(position), muted) << position;
    envelope.SetRanges({{100, 199}}, true);
    EXPECT_EQ(envelope.GetBreakpoints(), expected);
    envelope.SetRanges({{100, 199}}, false); // the initial state: nothing to mark
    EXPECT_TRUE(envelope.GetBreakpoints().empty());
}

TEST_F(EnvelopeFixture, OverlappingRangesMerge)
{
    envelope.SetRange(100, 199, true);
    // The second range starts where the track is already muted, so it adds no breakpoint at 150
    // and only moves the end from 200 to 300.
    envelope.SetRange(150, 299, true);
    EXPECT_EQ(envelope.GetBreakpoints(), (List {{100, true}, {300, false}}));
    // Opening a gap inside a muted stretch splits it: sound returns at 120 and the mute resumes at
    // 130.
    envelope.SetRange(120, 129, false);
    EXPECT_EQ(envelope.GetBreakpoints(), (List {{100, true}, {120, false}, {130, true}, {300, false}}));
    envelope.SetRange(300, 200, true); // reversed: ignored
    EXPECT_EQ(envelope.GetBreakpoints().size(), 4u);
    EXPECT_EQ(*envelope.NextBreakpoint(121), 130u);
    EXPECT_FALSE(envelope.NextBreakpoint(301));
}

TEST_F(EnvelopeFixture, RangesAndClearing)
{
    envelope.SetRange(100, 199, true);
    std::vector<Velmar::MuteRange> muted, open;
    envelope.GetRanges(muted, 0, 1000, true);
    // The open ranges fill what the muted ones leave, cut to the inclusive bounds of the query,
    // hence 0 to 99 and 200 to 1000.
    envelope.GetRanges(open, 0, 1000, false);
    EXPECT_EQ(muted, (std::vector<Velmar::MuteRange> {{100, 199}}));
    EXPECT_EQ(open, (std::vector<Velmar::MuteRange> {{0, 99}, {200, 1000}}));
    // Answers whether anything was cleared, so a second call on the emptied list gives false.
    EXPECT_TRUE(envelope.ClearMutedRegions(0, 1000));
    EXPECT_TRUE(envelope.GetBreakpoints().empty());
    EXPECT_FALSE(envelope.ClearMutedRegions(0, 1000));
}

TEST_F(EnvelopeFixture, AudioListArrivesOnlyThroughTheCommand)
{
    envelope.SetRange(300, 599, true);
    // Editing changes the list that GetBreakpoints reads at once, but the rendering side stays
    // inactive until the pipe has carried the new list over.
    EXPECT_TRUE(envelope.IsInactive());
    Deliver();
    EXPECT_FALSE(envelope.IsInactive());
    EXPECT_EQ(Render(0, 512), (std::vector<std::pair<int32_t, bool>> {{0, false}, {300, true}}));
    // The mute from the previous block carries on at offset 0 and ends at 600 - 512 = 88.
    EXPECT_EQ(Render(512, 128), (std::vector<std::pair<int32_t, bool>> {{0, true}, {88, false}}));
}

// Recording starts at the next multiple of the quantum; a quantum that puts it nowhere is ignored.
struct RecordCase {
    uint64_t position;
    double quantum;
    bool armed;
    // Compared only when armed is true; the refused cases just hold 0 here.
    uint64_t start;
};

class EnvelopeRecordTest : public EnvelopeFixture, public ::testing::WithParamInterface<RecordCase> {};

TEST_P(EnvelopeRecordTest, StartIsQuantised)
{
    const RecordCase& c = GetParam();
    const checked_value<uint64_t> start = envelope.StartRecording(c.position, c.quantum);
    EXPECT_EQ(start.IsValid(), c.armed);
    EXPECT_EQ(envelope.IsArmed(), c.armed);
    if (c.armed) {
        EXPECT_EQ(*start, c.start);
        EXPECT_EQ(envelope.GetCountdown(), c.start - c.position);
    }
}

// From 1000 with a quantum of 441 the next multiple is 3 * 441 = 1323. 882 is already a multiple,
// so recording starts there with a countdown of 0. Zero, negative, NaN and infinite quanta all
// leave the envelope unarmed.
INSTANTIATE_TEST_SUITE_P(Quanta, EnvelopeRecordTest,
                         ::testing::Values(RecordCase {1000, 441.0, true, 1323}, RecordCase {882, 441.0, true, 882},
                                           RecordCase {1000, 0.0, false, 0}, RecordCase {1000, -441.0, false, 0},
                                           RecordCase {1000, std::numeric_limits<double>::quiet_NaN(), false, 0},
                                           RecordCase {1000, std::numeric_limits<double>::infinity(), false, 0}));

TEST_F(EnvelopeFixture, ArmedRecordingMutesFromTheCountdown)
{
    envelope.StartRecording(1000, 441.0);
    // Recording starts at 1323, so the mute begins 323 frames into this block without any
    // breakpoint having been set. The next block opens past that point and is muted from its first
    // frame.
    EXPECT_EQ(Render(1000, 512), (std::vector<std::pair<int32_t, bool>> {{0, false}, {323, true}}));
    EXPECT_EQ(Render(1512, 64), (std::vector<std::pair<int32_t, bool>> {{0, true}}));
    // Stopping is not quantised: 1576 comes back unchanged although it is no multiple of 441.
    EXPECT_EQ(*envelope.StopRecording(1576), 1576u);
    EXPECT_FALSE(envelope.IsArmed());
}

TEST_F(EnvelopeFixture, RecordRequestReportsOnTheUIStep)
{
    std::vector<std::pair<bool, uint64_t>> reports;
    envelope.recordReported.connect(
        [&](bool start, checked_value<uint64_t> position) { reports.emplace_back(start, *position); });
    envelope.RequestRecord(true, 441.0);
    // A zero quantum arms nothing and so sends no report, which leaves a single start in the list,
    // at the stopped engine's position 0.
    envelope.RequestRecord(true, 0.0);
    Deliver();
    // A stop is reported even with a zero quantum, since only a start depends on it.
    envelope.RequestRecord(false, 0.0);
    Deliver();
    EXPECT_EQ(reports, (std::vector<std::pair<bool, uint64_t>> {{true, 0}, {false, 0}}));
}

} // namespace
