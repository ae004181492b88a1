// Test labels: threaded
#include "dsp/element/ElementImpl.h"

#include "dsp/element/ElementImplData.h"
#include "dsp/element/ElementTestSupport.h"
#include "dsp/selection/Region.h"
#include "dsp/selection/RegionSource.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <numbers>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using DSPTest::Journal;
using DSPTest::LoggedCommand;
using DSPTest::TestElement;

// Stereo buffers of a given length, filled with 1, 2, 3, ... on the left and the
// negatives on the right.
struct Stereo {
    // Counting from i + 1 keeps every sample non-zero, so silence in an output can't be mistaken
    // for untouched input. For frames = 3 the left holds 1, 2, 3 and the right -1, -2, -3; for 0
    // both vectors are empty.
    explicit Stereo(uint32_t frames) : left(frames), right(frames)
    {
        for (uint32_t i = 0; i < frames; ++i) {
            left[i] = float(i + 1);
            right[i] = -float(i + 1);
        }
    }
    // Refreshes the pointer array and hands out the member itself, so the result is usable only
    // while this object lives and its vectors keep their storage. Processing writes through these
    // pointers, so left and right hold the output afterwards.
    float** Channels()
    {
        pointers[0] = left.data();
        pointers[1] = right.data();
        return pointers;
    }
    std::vector<float> left, right;
    float* pointers[2] = {};
};

// Raised-cosine fade-in that the bypass tests compare with: 0 at i = 0, 0.5 halfway, 1 at i =
// length. With length 2, frame 1 gives 0.5 - 0.5 * cos(pi / 2) = 0.5. The length must not be 0,
// which holds because the callers only pass i below length.
double Gain(uint32_t i, uint32_t length)
{
    return 0.5 - 0.5 * std::cos(double(i) * std::numbers::pi / double(length));
}

TEST(ElementImplProcessTest, LongCallIsCutIntoSubBlocksOfTheLargestBlock)
{
    DSPTest::CountingHost host;
    TestElement element(&host, "Vesk Element");
    // The position starts at 100 rather than 0, so the final check tells advancing the snapshot
    // from overwriting it: 100 + 20000 = 20100.
    element.SetTransportSnapshot(DSP::HostTimeInfo {1, int64_t(100), {}});
    Stereo audio(20000);
    element.ProcessMainBus(20000, audio.Channels());

    ASSERT_EQ(element.portCalls.size(), 3u);
    // 20000 frames split as 8192 + 8192 + 3616, each offset being the sum of the frames before it.
    const uint32_t frames[] = {8192, 8192, 3616};
    const uint32_t offsets[] = {0, 8192, 16384};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(element.portCalls[i].port, 0u);
        EXPECT_EQ(element.portCalls[i].frames, frames[i]) << i;
        // Comparing addresses, not samples, proves that a sub-block points into the caller's
        // buffer instead of a copy.
        EXPECT_EQ(element.portCalls[i].first, audio.left.data() + offsets[i]) << i;
        EXPECT_EQ(element.portCalls[i].hostOffset, offsets[i]) << i;
    }
    // After a call that was cut up, the host's offset stays at the total frame count; a call that
    // fits in one sub-block leaves 0, as the next test checks.
    EXPECT_EQ(host.GetSubBlockOffset(), 20000u);
    EXPECT_EQ(element.GetTransportSnapshot().samplePosition, checked_value<int64_t>(20100));
}

TEST(ElementImplProcessTest, ShortCallIsOneSubBlockAndLeavesTheOffsetAtZero)
{
    DSPTest::CountingHost host;
    TestElement element(&host, "Vesk Element");
    // A stale non-zero offset is planted so that the zero expected below must come from the call
    // itself.
    host.SetSubBlockOffset(555); // whatever the last call left
    Stereo audio(32);
    std::vector<float*> seen;
    element.audio = [&](uint32_t, float** channels) {
        // The two channel pointers are copied out during the hook because the element's
        // current-input array exists only while a sub-block is processed; after the call
        // GetCurrentSubBlockInputs returns null.
        seen.assign(channels, channels + 2);
        EXPECT_EQ(element.GetCurrentSubBlockInputs(), channels);
    };
    element.ProcessMainBus(32, audio.Channels());
    ASSERT_EQ(element.portCalls.size(), 1u);
    EXPECT_EQ(element.portCalls[0].frames, 32u);
    EXPECT_EQ(element.portCalls[0].hostOffset, 0u);
    EXPECT_EQ(host.GetSubBlockOffset(), 0u);
    EXPECT_EQ(seen, (std::vector<float*> {audio.left.data(), audio.right.data()}));
    EXPECT_EQ(element.GetCurrentSubBlockInputs(), nullptr);
}

TEST(ElementImplProcessTest, EmptyCallRunsCommandsOnly)
{
    DSPTest::CountingHost host;
    Journal journal;
    // With audio forced to count as running, PostCommand queues instead of executing at once, so a
    // 'P' in the journal can only come from a process call.
    host.SetForcedRunning(true);
    TestElement element(&host, "Vesk Element");
    element.Reset();
    element.PostCommand(std::make_unique<LoggedCommand>(journal, 1));
    element.ProcessMainBus(0, nullptr);
    EXPECT_EQ(journal.Order('P'), std::vector<int> {1});
    element.PostCommand(std::make_unique<LoggedCommand>(journal, 2));
    Stereo audio(4);
    // Either missing half, no frames or no channels, is enough to skip the audio. Command 2
    // already runs in the first of these two calls; the second finds the queue empty and must
    // still not reach the port.
    element.ProcessMainBus(0, audio.Channels());
    element.ProcessMainBus(4, nullptr);
    EXPECT_EQ(journal.Order('P'), (std::vector<int> {1, 2}));
    EXPECT_TRUE(element.portCalls.empty());
    EXPECT_TRUE(element.IsClean());
    // The drained commands are waiting in the UI FIFO; this is where they get deleted.
    element.ServiceUICommands();
}

TEST(ElementImplProcessTest, PortOutOfRangeDoesNothingAtAll)
{
    DSPTest::CountingHost host;
    Journal journal;
    host.SetForcedRunning(true);
    TestElement element(&host, "Vesk Element");
    element.PostCommand(std::make_unique<LoggedCommand>(journal, 1));
    Stereo audio(8);
    // The element has a single port, so index 1 is rejected before the command drain. The valid
    // call on port 0 then shows that the command was still queued rather than lost.
    element.Process(1, 8, audio.Channels());
    EXPECT_TRUE(journal.steps.empty());
    EXPECT_TRUE(element.portCalls.empty());
    element.Process(0, 8, audio.Channels());
    EXPECT_EQ(journal.Order('P'), std::vector<int> {1});
    element.ServiceUICommands();
}

TEST(ElementImplProcessTest, SecondPortReachesProcessPortOnly)
{
    DSPTest::CountingHost host;
    // The last argument gives the element two ports, which makes index 1 valid here. ProcessPort
    // is reached, but the audio hook is not, since it belongs to the main bus on port 0.
    TestElement element(&host, "EffectCanopy", 44100.0f, 1, 2);
    int audioCalls = 0;
    element.audio = [&](uint32_t, float**) { ++audioCalls; };
    Stereo audio(8);
    element.Process(1, 8, audio.Channels());
    ASSERT_EQ(element.portCalls.size(), 1u);
    EXPECT_EQ(element.portCalls[0].port, 1u);
    EXPECT_EQ(audioCalls, 0);
}

class FlagBHost : public DSPTest::CountingHost {
public:
    bool GetHostBlockFlagB() override { return true; }
};

// Reads both offsets from inside ProcessAudio, where they describe the sub-block in progress, and
// keeps them for the test to check after the call.
class OffsetReader : public TestElement {
public:
    using TestElement::TestElement;
    // An empty value means that no offset was set, which is different from an offset of 0; the
    // test below relies on that difference.
    checked_value<int32_t> start, end;

protected:
    void ProcessAudio(uint32_t, float**) override
    {
        start = GetSubBlockStartOffset();
        end = GetSubBlockEndOffset();
    }
};

TEST(ElementImplProcessTest, HostBlockFlagSetsBothOffsetsToZero)
{
    Stereo audio(8);
    {
        FlagBHost host;
        OffsetReader element(&host, "Vesk Element");
        element.ProcessMainBus(8, audio.Channels());
        EXPECT_EQ(element.start, checked_value<int32_t>(0));
        EXPECT_EQ(element.end, checked_value<int32_t>(0));
    }
    {
        DSPTest::CountingHost host;
        OffsetReader element(&host, "Vesk Element");
        // Only the end offset is set. Without the host flag both pass through unchanged, so start
        // stays empty and end stays 5, while the host with the flag turns even unset offsets into
        // 0.
        element.SetEndOffset(5);
        element.ProcessMainBus(8, audio.Channels());
        EXPECT_FALSE(element.start);
        EXPECT_EQ(element.end, checked_value<int32_t>(5));
    }
}

// An element whose processing silences its output: whatever comes out is the dry path.
struct Bypassed : ::testing::Test {
    // Declared before the element, which holds a pointer to it, so the host is built first and
    // destroyed last.
    DSPTest::CountingHost host;
    TestElement element {&host, "Maximizer Element"};
    // With the processed signal at 0 and Run feeding ones, each output sample equals the gain of
    // the dry path, so a fade can be read directly from the output. The loop assumes two channels.
    void SetUp() override
    {
        element.audio = [](uint32_t frames, float** channels) {
            for (int c = 0; c < 2; ++c)
                std::fill(channels[c], channels[c] + frames, 0.0f);
        };
    }
    // Ones in, block by block.
    std::vector<float> Run(uint32_t frames)
    {
        // Fresh buffers of ones for each call, because processing overwrites them in place. Fade
        // state therefore carries over between calls only inside the element. Just the left
        // channel is returned.
        std::vector<float> left(frames, 1.0f), right(frames, 1.0f);
        float* channels[] = {left.data(), right.data()};
        element.ProcessMainBus(frames, channels);
        return left;
    }
};

TEST_F(Bypassed, ScratchIsReservedForBothNeedsAndReturned)
{
    element.SetBypassCrossfadeEnabled(true);
    EXPECT_TRUE(element.IsBypassCrossfadeEnabled());
    // Room for the largest sub-block in stereo: at least 8192 * 2 floats plus two channel
    // pointers, which is 65552 bytes with 4-byte floats and 8-byte pointers.
    const uint32_t need = DSP::DryScratchBytes(8192, 2);
    EXPECT_GE(host.GetScratchPool().GetBlockSize(), need);
    EXPECT_GE(need, 8192u * 2 * sizeof(float) + 2 * sizeof(float*));
    uint32_t inUse = 0;
    // Replaces the hook from SetUp to measure usage in mid-call, the only time the scratch is
    // taken; by the time Run returns it has gone back to the pool.
    element.audio = [&](uint32_t, float**) { inUse = host.GetScratchBytesInUse(); };
    Run(8192);
    EXPECT_EQ(inUse, need); // both pieces in the block, none on the heap
    EXPECT_EQ(host.GetScratchBytesInUse(), 0u);
}

TEST_F(Bypassed, ResetWhileInactiveGivesTheDelayedDrySignalFromTheFirstFrame)
{
    element.latency = 3;
    element.maxLatency = 10;
    element.SetBypassCrossfadeEnabled(true);
    // Must be set before Reset, which then starts fully on the dry path with no ramp. The delay
    // line begins silent, so with a latency of 3 the outputs 0 to 2 are zero and left[3] is the
    // first input, 1. On the right, input -i gives right[4] = -1.
    element.active = false;
    element.Reset();
    std::vector<float> left(16), right(16);
    for (int i = 0; i < 16; ++i) {
        left[i] = float(i + 1);
        right[i] = float(-i);
    }
    float* channels[] = {left.data(), right.data()};
    element.ProcessMainBus(16, channels);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(left[i], i >= 3 ? float(i - 2) : 0.0f) << i;
        EXPECT_EQ(right[i], i >= 3 ? float(-(i - 3)) : 0.0f) << i;
    }
}

TEST_F(Bypassed, TurningInactiveFadesToDryOverTenMilliseconds)
{
    element.SetBypassCrossfadeEnabled(true);
    element.Reset();
    // This block also uses up the immediate switch that the first call after Reset allows. Without
    // it, the change below would jump to dry instead of fading.
    EXPECT_EQ(Run(32), std::vector<float>(32, 0.0f)); // active: fully processed
    element.active = false;                           // noticed at the end of the next block
    std::vector<float> out;
    // 16 blocks of 32 are 512 frames: 441 of ramp (10 ms at 44100 Hz) and 71 of pure dry signal.
    // The ramp ends 25 frames into the 14th block, so it has to continue correctly across block
    // borders.
    for (int block = 0; block < 16; ++block) {
        auto part = Run(32);
        out.insert(out.end(), part.begin(), part.end());
    }
    for (uint32_t i = 0; i < 441; ++i)
        ASSERT_NEAR(out[i], Gain(i, 441), 1e-6) << i;
    // Exact equality, unlike the tolerance used for the ramp: once the fade is over, the dry
    // samples must come through unaltered.
    for (size_t i = 441; i < out.size(); ++i)
        ASSERT_EQ(out[i], 1.0f) << i;
}

TEST_F(Bypassed, ChangeInTheFirstCallAfterResetSwitchesAtOnce)
{
    element.SetBypassCrossfadeEnabled(true);
    element.Reset();
    // The change falls between Reset and the first call, so there is no earlier output to fade
    // from and all 32 frames are already dry.
    element.active = false;
    EXPECT_EQ(Run(32), std::vector<float>(32, 1.0f));
}

TEST_F(Bypassed, DisabledCrossfadeLeavesTheProcessedSignal)
{
    // The crossfade is never enabled here, so being inactive has no effect on the output and the
    // zeros from the hook come through.
    element.active = false;
    element.Reset();
    EXPECT_EQ(Run(32), std::vector<float>(32, 0.0f));
}

TEST(ElementImplProcessTest, TwoThreadsOnOneHostNeverShareScratch)
{
    DSPTest::CountingHost host;
    TestElement a(&host, "A"), b(&host, "B");
    a.SetBypassCrossfadeEnabled(true);
    b.SetBypassCrossfadeEnabled(true);
    const uint32_t need = DSP::DryScratchBytes(64, 2);
    std::atomic<int> wrong {0};
    // Each hook expects exactly one element's reservation. If two calls on the same host
    // overlapped, the other element's bytes would be counted too. Failures go into an atomic
    // because both threads run this lambda.
    auto check = [&](uint32_t, float**) {
        if (host.GetScratchBytesInUse() != need)
            ++wrong;
    };
    a.audio = check;
    b.audio = check;
    auto run = [&](TestElement& element) {
        // The buffers are local to each thread, which leaves the host as the only thing the two
        // elements share.
        std::vector<float> left(64, 1.0f), right(64, 1.0f);
        float* channels[] = {left.data(), right.data()};
        for (int i = 0; i < 2000; ++i)
            element.ProcessMainBus(64, channels);
    };
    std::thread first([&] { run(a); });
    std::thread second([&] { run(b); });
    first.join();
    second.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(host.GetScratchBytesInUse(), 0u);
}

TEST(ElementImplProcessTest, ThrowingHookLeavesTheLockAndTheScratch)
{
    DSPTest::CountingHost host;
    TestElement element(&host, "Vesk Element");
    // Enabling the crossfade makes the call hold scratch memory when the hook throws, so the
    // unwinding has both the scratch and the processing lock to give back.
    element.SetBypassCrossfadeEnabled(true);
    element.audio = [](uint32_t, float**) { throw std::runtime_error("hook"); };
    Stereo audio(32);
    EXPECT_THROW(element.ProcessMainBus(32, audio.Channels()), std::runtime_error);
    EXPECT_EQ(host.GetScratchBytesInUse(), 0u);
    bool free = false;
    // The lock is tried from a second thread, so the result doesn't depend on whether its holder
    // may take it again, and trying instead of waiting turns a leaked lock into a failure rather
    // than a hang. Reading the plain bool is fine after join.
    std::thread other([&] {
        Atomic::ScopedLock lock(host.GetProcessingLock(), Atomic::ScopedLock::Try);
        free = lock.IsHeld();
    });
    other.join();
    EXPECT_TRUE(free);
}

// Scripted source with a settable range and no region. It stores the granularity it is told and
// refuses all reads and writes; the range is empty until a test moves end.
class EmptyRegionSource : public DSP::RegionSource {
public:
    int64_t GetLength() override { return 1000; }
    void GetTimeRange(int64_t& s, int64_t& e) override
    {
        s = start;
        e = end;
    }
    std::shared_ptr<const DSP::Region> GetRegion() override { return {}; }
    void SetGranularity(uint32_t frames, bool enabled) override
    {
        granularity = frames;
        granular = enabled;
    }
    bool ReadFrames(int64_t, uint32_t, float* const*) override { return false; }
    bool WriteFrames(int64_t, uint32_t, const float* const*) override { return false; }
    bool IsCancelled() override { return false; }
    void ReportProgress(float) override {}
    void SetStatusText(const String&) override {}

    int64_t start = 0, end = 0;
    uint32_t granularity = 0;
    bool granular = false;
};

TEST(ElementImplProcessTest, RegionRenderingRunsCommandsAndInvalidatesTheSnapshot)
{
    DSPTest::CountingHost host;
    Journal journal;
    host.SetForcedRunning(true);
    TestElement element(&host, "Selection Extractor");
    element.Reset();
    element.PostCommand(std::make_unique<LoggedCommand>(journal, 1));
    element.SetTransportSnapshot(DSP::HostTimeInfo {});
    EmptyRegionSource source;
    // The range is checked before the region: start = end = 0 succeeds although GetRegion returns
    // null, whereas the same null region fails once end is 100. Commands, granularity and snapshot
    // are dealt with even for the empty range.
    EXPECT_TRUE(element.ProcessRegion(source)); // an empty range is done
    EXPECT_EQ(journal.Order('P'), std::vector<int> {1});
    EXPECT_EQ(source.granularity, 32u);
    EXPECT_TRUE(source.granular);
    EXPECT_FALSE(element.IsClean());
    EXPECT_FALSE(element.IsTransportSnapshotValid());
    source.end = 100;
    EXPECT_FALSE(element.ProcessRegion(source)); // no region
    element.ServiceUICommands();
}

// A rectangle loop from frame a to frame b, 100 to 200 Hz.
Math::PolygonBag::EdgeLoop Box(double a, double b)
{
    // Corners are (frame, Hz) pairs, and the first is repeated at the end to close the loop.
    return {{a, 100}, {b, 100}, {b, 200}, {a, 200}, {a, 100}};
}

// Adds a region the test can swap between renderings; until one is assigned it behaves like its
// base and returns null.
class RegionSourceWith : public EmptyRegionSource {
public:
    std::shared_ptr<const DSP::Region> GetRegion() override { return region; }
    std::shared_ptr<const DSP::Region> region;
};

// Logs one Call per rendered group. Its switches choose which reset happens between groups and
// whether a group reports success.
class RegionRecorder : public TestElement {
public:
    using TestElement::TestElement;
    struct Call {
        size_t loops;
        size_t polygons;
        float value;
        float start, end;
        String caption;
        // Both counters are sampled on entry to a group, so the difference between two consecutive
        // calls shows which kind of reset ran between them.
        int resetsBefore;
        int portResetsBefore;
    };
    std::vector<Call> calls;
    bool resetWithFlagG = true;
    bool answer = true;
    int portResets = 0;

protected:
    bool QueryFlagG() override { return resetWithFlagG; }
    void OnPortsReset() override { ++portResets; }
    bool ProcessRegionSpectral(DSP::RegionSource&, const std::shared_ptr<const DSP::Region>& region, float start,
                               float end, const String& caption) override
    {
        calls.push_back({region->GetEdgeLoops().size(), region->GetPolygons().size(), region->GetValue(), start, end,
                         caption, resets, portResets});
        // Returning false makes ProcessRegion stop and fail without rendering the remaining
        // groups.
        return answer;
    }
};

TEST(ElementImplProcessTest, RegionLoopsFarApartRenderAsSeparateGroups)
{
    DSPTest::CountingHost host;
    RegionRecorder element(&host, "Selection Extractor", 1000.0f); // 2 s = 2000 frames
    // The latency widens the joining gap to 2 * 1000 + 10 = 2010 frames. The box at 3010 starts
    // exactly 2010 after the end at 1000, so it joins only because of these 10 frames; the one at
    // 20000 is far beyond.
    element.latency = 10;
    // Loops: a box with a hole, a box 2010 frames after it (still close), one far away.
    std::vector<Math::PolygonBag::EdgeLoop> loops = {Box(20000, 21000), Box(0, 1000), Box(200, 300), Box(3010, 3500)};
    // Each polygon names its outer loop and then its holes by index into loops, so loop 2 is a
    // hole in loop 1. The far box is listed first on purpose: it must still come out as the second
    // group, which shows that groups follow time and not list order.
    std::vector<Math::PolygonBag::Polygon> polygons = {{0, {}}, {1, {2}}, {3, {}}};
    RegionSourceWith source;
    source.start = 0;
    source.end = 40000;
    source.region = std::make_shared<const DSP::Region>(Math::PolygonBag(polygons, loops), 0.75f);

    EXPECT_TRUE(element.ProcessRegion(source));
    ASSERT_EQ(element.calls.size(), 2u);
    const auto& first = element.calls[0];
    EXPECT_EQ(first.loops, 3u); // outer, hole and the near box
    EXPECT_EQ(first.polygons, 2u);
    EXPECT_EQ(first.value, 0.75f);
    EXPECT_FLOAT_EQ(first.start, 0.0f);
    // Start and end are fractions of the source's 40000-frame range, here 0.0875 at the end, and
    // not of GetLength, which still returns 1000.
    EXPECT_FLOAT_EQ(first.end, 3500.0f / 40000.0f);
    EXPECT_EQ(first.caption, String(" (region 1/2)"));
    const auto& second = element.calls[1];
    EXPECT_EQ(second.loops, 1u);
    EXPECT_EQ(second.caption, String(" (region 2/2)"));
    EXPECT_GT(second.resetsBefore, first.resetsBefore); // Reset between groups

    // With QueryFlagG false the element's ports are reset instead; a false answer stops.
    element.calls.clear();
    element.resetWithFlagG = false;
    element.answer = false;
    EXPECT_FALSE(element.ProcessRegion(source));
    EXPECT_EQ(element.calls.size(), 1u);
    element.answer = true;
    element.calls.clear();
    EXPECT_TRUE(element.ProcessRegion(source));
    // Exactly one port reset lies between the two groups, where the earlier rendering had a Reset.
    EXPECT_EQ(element.calls[1].portResetsBefore, element.calls[0].portResetsBefore + 1);

    // One group: no caption. An empty region: nothing to render.
    source.region = std::make_shared<const DSP::Region>(Math::PolygonBag({{0, {}}}, {Box(5, 50)}), 1.0f);
    // The box at 5 to 50 is a single group, and the caption is filled in only when there are
    // several. The default-constructed region further down is not null but has no loops, and it
    // fails just like a missing one.
    element.calls.clear();
    EXPECT_TRUE(element.ProcessRegion(source));
    ASSERT_EQ(element.calls.size(), 1u);
    EXPECT_EQ(element.calls[0].caption, String(""));
    source.region = std::make_shared<const DSP::Region>();
    EXPECT_FALSE(element.ProcessRegion(source));
}

TEST(ElementImplProcessTest, LoopsJustInsideTheGapStayTogether)
{
    // Gap = 2 x 1000 + 0: a start 2000 frames after the end joins, 2001 splits.
    for (const auto& [start, groups] : {std::pair {3000.0, 1u}, std::pair {3001.0, 2u}}) {
        // The first box ends at 1000, so a start at 3000 leaves a gap of 2000, which still joins,
        // and 3001 leaves 2001, which splits. The limit itself is inclusive.
        DSP::Region region(Math::PolygonBag({{0, {}}, {1, {}}}, {Box(0, 1000), Box(start, start + 10)}), 0.0f);
        EXPECT_EQ(DSP::GroupRegionLoops(region, 1000.0f, 0).size(), groups) << start;
    }
}

// An element with one side-chain input bus and one extra output bus; it records
// the sub-block arrays its port is handed.
class Buses : public TestElement {
public:
    explicit Buses(DSP::ElementHost* host) : TestElement(host, "EffectsCanopy", 44100.0f, 1, 1, 1, 1) {}
    // Null means that the host side offers no such bus for the call; the test switches between
    // both states on the same element.
    float** sideChains = nullptr;
    float** extraOutputs = nullptr;
    std::vector<float*> inputsSeen, outputsSeen;

protected:
    float** GetSideChainInputs() override { return sideChains; }
    float** GetExtraOutputs() override { return extraOutputs; }
    void ProcessAudio(uint32_t, float** channels) override
    {
        // Four slots are two main channels followed by two side-chain channels. All four can be
        // read even when no side chain is offered, because the unused slots are then null.
        inputsSeen.assign(channels, channels + 4);
        // A null result means there are no separate outputs, recorded as an empty vector so that
        // the test can tell it from four null slots.
        float** outputs = GetCurrentSubBlockOutputs();
        outputsSeen = outputs ? std::vector<float*>(outputs, outputs + 4) : std::vector<float*> {};
    }
};

TEST(ElementImplProcessTest, SideChainsAndExtraOutputsFollowTheMainBus)
{
    DSPTest::CountingHost host;
    Buses element(&host);
    Stereo main(8), side(8), extra(8);
    float** mainChannels = main.Channels();
    element.sideChains = side.Channels();
    element.extraOutputs = extra.Channels();
    element.ProcessMainBus(8, mainChannels);
    // Main channels come first in both arrays and are the same buffers, so the main bus is
    // processed in place; only slots 2 and 3 differ between inputs and outputs.
    EXPECT_EQ(element.inputsSeen,
              (std::vector<float*> {main.left.data(), main.right.data(), side.left.data(), side.right.data()}));
    EXPECT_EQ(element.outputsSeen,
              (std::vector<float*> {main.left.data(), main.right.data(), extra.left.data(), extra.right.data()}));

    // Offered none: the side-chain slots stay empty and there are no separate outputs.
    element.sideChains = nullptr;
    element.extraOutputs = nullptr;
    element.ProcessMainBus(8, mainChannels);
    EXPECT_EQ(element.inputsSeen, (std::vector<float*> {main.left.data(), main.right.data(), nullptr, nullptr}));
    EXPECT_TRUE(element.outputsSeen.empty());
}

// Turns two virtual queries into plain fields, so a test can change the answers between calls.
class Switchable : public TestElement {
public:
    using TestElement::TestElement;
    bool processingEnabled = true;
    bool defers = false;

protected:
    bool IsProcessingEnabled() override { return processingEnabled; }
    bool DefersCommandExecution() override { return defers; }
};

TEST(ElementImplProcessTest, DisabledProcessingStillRunsCommandsAndKeepsTheCallsPosition)
{
    DSPTest::CountingHost host;
    Journal journal;
    host.SetForcedRunning(true);
    Switchable element(&host, "Preview Element");
    element.processingEnabled = false;
    element.Reset();
    element.SetTransportSnapshot(DSP::HostTimeInfo {1, int64_t(0), {}});
    element.PostCommand(std::make_unique<LoggedCommand>(journal, 1));
    // Longer than one sub-block, so the offset is expected to end at 20000, just as for an enabled
    // element. Skipping the audio must not make the position in the call or the transport fall
    // behind.
    Stereo audio(20000);
    element.ProcessMainBus(20000, audio.Channels());
    EXPECT_EQ(journal.Order('P'), std::vector<int> {1});
    EXPECT_TRUE(element.portCalls.empty());
    EXPECT_TRUE(element.IsClean());
    EXPECT_EQ(host.GetSubBlockOffset(), 20000u);
    EXPECT_EQ(element.GetTransportSnapshot().samplePosition, checked_value<int64_t>(20000));
    element.ServiceUICommands();
}

TEST(ElementImplProcessTest, DeferringElementRunsCommandsOnlyWhenRenderingRegions)
{
    DSPTest::CountingHost host;
    Journal journal;
    host.SetForcedRunning(true);
    Switchable element(&host, "Selection Extractor");
    // A deferring element still processes its audio in a normal call but leaves the queue alone.
    // ProcessRegion drains it regardless, even though this source has an empty range.
    element.defers = true;
    element.PostCommand(std::make_unique<LoggedCommand>(journal, 1));
    Stereo audio(8);
    element.ProcessMainBus(8, audio.Channels());
    EXPECT_TRUE(journal.Order('P').empty());
    EXPECT_EQ(element.portCalls.size(), 1u);
    EmptyRegionSource source;
    element.ProcessRegion(source);
    EXPECT_EQ(journal.Order('P'), std::vector<int> {1});
    element.ServiceUICommands();
}

// Multiplies by 10 and records the two signals the bypass path reports.
class SignalReporter : public TestElement {
public:
    using TestElement::TestElement;
    std::vector<float> processed, dry;
    std::vector<char> order;

    // Copies channel 0 and logs 'P'; its counterpart logs 'D', so the test can check both the
    // contents and the order of the two reports.
    void OnProcessedSignal(uint32_t frames, float** channels) override
    {
        order.push_back('P');
        processed.assign(channels[0], channels[0] + frames);
    }
    void OnDrySignal(uint32_t frames, float** channels) override
    {
        order.push_back('D');
        dry.assign(channels[0], channels[0] + frames);
    }

protected:
    // Scaling by 10 keeps the processed samples apart from the dry ones: input 1 to 6 becomes 10
    // to 60, and none of those values occurs in the dry signal.
    void ProcessAudio(uint32_t frames, float** channels) override
    {
        for (uint32_t c = 0; c < GetChannelCount(); ++c)
            for (uint32_t i = 0; i < frames; ++i)
                channels[c][i] *= 10.0f;
    }
};

TEST(ElementImplProcessTest, BypassPathReportsTheProcessedThenTheDelayedDrySignal)
{
    DSPTest::CountingHost host;
    SignalReporter element(&host, "Maximizer Element");
    element.latency = 2;
    element.maxLatency = 4;
    element.SetBypassCrossfadeEnabled(true);
    element.Reset();
    Stereo audio(6);
    element.ProcessMainBus(6, audio.Channels());
    EXPECT_EQ(element.order, (std::vector<char> {'P', 'D'}));
    EXPECT_EQ(element.processed, (std::vector<float> {10, 20, 30, 40, 50, 60}));
    // A latency of 2 puts two zeros in front, so inputs 5 and 6 are still in the delay line when
    // the call ends. The dry signal is reported even though the active element's output contains
    // none of it.
    EXPECT_EQ(element.dry, (std::vector<float> {0, 0, 1, 2, 3, 4}));
    EXPECT_EQ(audio.left, (std::vector<float> {10, 20, 30, 40, 50, 60})); // active: fully processed
}

// Frames from a change to inactive until the output is purely the dry signal, after
// checking that the frames before follow the raised-cosine ramp of that length.
uint32_t BypassFadeFrames(TestElement& element)
{
    // Taken from the element because Reconfigure may have changed the channel count. The hook
    // captures it by value since the element keeps the hook after this function returns.
    const uint32_t n = element.GetChannelCount();
    element.audio = [n](uint32_t frames, float** channels) {
        for (uint32_t c = 0; c < n; ++c)
            std::fill(channels[c], channels[c] + frames, 0.0f);
    };
    element.SetBypassCrossfadeEnabled(true);
    element.Reset();
    auto run = [&](uint32_t frames) {
        std::vector<std::vector<float>> buffers(n, std::vector<float>(frames, 1.0f));
        std::vector<float*> channels;
        for (auto& b : buffers)
            channels.push_back(b.data());
        element.ProcessMainBus(frames, channels.data());
        return buffers[0];
    };
    run(32); // wet; the snap after the reset is used up
    element.active = false;
    std::vector<float> out;
    // 20 blocks of 32 give 640 frames, more than the longest ramp expected, 442, so the search
    // below finds the end of the fade.
    for (int block = 0; block < 20; ++block) {
        auto part = run(32);
        out.insert(out.end(), part.begin(), part.end());
    }
    uint32_t length = 0;
    // The exact comparison works because the ramp stays below 1 until it ends: at length 442 its
    // last frame is about 0.99999. If the dry level never appeared, length would stop at 640 and
    // the caller's check would fail.
    while (length < out.size() && out[length] != 1.0f)
        ++length;
    for (uint32_t i = 0; i < length; ++i)
        EXPECT_NEAR(out[i], Gain(i, length), 1e-6) << i;
    for (size_t i = length; i < out.size(); ++i)
        EXPECT_EQ(out[i], 1.0f) << i;
    return length;
}

// The rate and format fields matter only when reconfigure is set; otherwise the ramp length
// follows from builtRate alone.
struct RampCase {
    float builtRate;
    bool reconfigure;
    float rate;
    uint32_t format;
    uint32_t frames;
};

class BypassRamp : public ::testing::TestWithParam<RampCase> {};

// 10 ms, rounded half away from zero when the crossfader is built (at construction
// or for a new channel count), truncated when only the rate changes.
TEST_P(BypassRamp, TenMillisecondsOfTheRate)
{
    const RampCase& c = GetParam();
    DSPTest::CountingHost host;
    // Built with format 1, so reconfiguring to format 1 changes just the rate, while format 0 also
    // changes the channel count and has the crossfader built anew.
    TestElement element(&host, "Maximizer Element", c.builtRate, 1);
    if (c.reconfigure) {
        element.canReconfigure = true;
        element.Reconfigure(c.rate, c.format);
    }
    EXPECT_EQ(BypassFadeFrames(element), c.frames);
}

// A hundredth of each rate: 441.0 gives 441, 441.5 rounds up to 442, and 100 Hz gives a ramp of a
// single frame. The last two cases share 441.7 frames, truncated to 441 when only the rate changes
// and rounded to 442 when the crossfader is rebuilt.
INSTANTIATE_TEST_SUITE_P(Cases, BypassRamp,
                         ::testing::Values(RampCase {44100.0f, false, 0.0f, 0, 441},
                                           RampCase {44150.0f, false, 0.0f, 0, 442},
                                           RampCase {100.0f, false, 0.0f, 0, 1},
                                           RampCase {44100.0f, true, 44170.0f, 1, 441},
                                           RampCase {44100.0f, true, 44170.0f, 0, 442}));

} // namespace
