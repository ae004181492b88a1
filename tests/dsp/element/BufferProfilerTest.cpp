/*
 * Drives the profiler with a clock moved by hand, so elapsed times are known, and with a registry
 * that holds the settings. StartBuffer and EndBuffer bracket a measurement; in an active profiler
 * the result goes to a bounded log, if logging is on, and is held against a share of the buffer's
 * real-time length, which can record an alert. Clearing, pausing and alert switches go through the
 * registry. It is created before the profilers that register with it, so that it is destroyed
 * after them.
 */
#include "dsp/element/BufferProfiler.h"

#include "dsp/element/BufferProfilerTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using DSP::BufferProfiler;
using ProfilerTest::MakeRegistry;
using ProfilerTest::ManualClock;
using ProfilerTest::Measure;

TEST(BufferProfilerTest, LogHoldsTheFirstTenThousandBuffersAndThenReportsItselfFull)
{
    auto registry = MakeRegistry(true);
    ManualClock clock;
    BufferProfiler p(String("Plugin"), std::nullopt, 48000.0f, std::nullopt, registry.get(), &clock);
    ASSERT_EQ(p.GetLogCapacity(), BufferProfiler::kLogCapacity);
    std::vector<BufferProfiler::Result> log;
    // The return value tells whether the log still had room: true here and at one below capacity,
    // false once it is full.
    EXPECT_TRUE(p.CopyLog(log));
    EXPECT_TRUE(log.empty());

    // Stops one short of full, so the next two buffers take the last free slot and then meet the
    // full log. Frame counts start at 1, which makes the first entry recognisable.
    for (uint32_t i = 0; i < BufferProfiler::kLogCapacity - 1; ++i)
        Measure(p, clock, i + 1, 0.25);
    EXPECT_TRUE(p.CopyLog(log));
    ASSERT_EQ(log.size(), BufferProfiler::kLogCapacity - 1);
    EXPECT_EQ(log[0].samples, 1u);
    EXPECT_FLOAT_EQ(log[0].elapsed, 0.25f);

    Measure(p, clock, 7, 0.5);
    Measure(p, clock, 8, 0.5); // dropped: the log is full
    EXPECT_FALSE(p.CopyLog(log));
    ASSERT_EQ(log.size(), BufferProfiler::kLogCapacity);
    // The entry of 7 frames stays and the one of 8 is missing: a full log drops the newest buffer
    // and does not overwrite older ones.
    EXPECT_EQ(log.back().samples, 7u);
    EXPECT_FLOAT_EQ(log.back().elapsed, 0.5f);
}

TEST(BufferProfilerTest, ClearingTakesEffectAtEachProfilersNextBuffer)
{
    auto registry = MakeRegistry(true);
    ManualClock clock;
    BufferProfiler a(String("A"), std::nullopt, std::nullopt, std::nullopt, registry.get(), &clock);
    BufferProfiler b(String("B"), std::nullopt, std::nullopt, std::nullopt, registry.get(), &clock);
    Measure(a, clock, 64, 0.125);
    Measure(a, clock, 64, 0.125);
    Measure(b, clock, 32, 0.125);

    // This leaves a request that each profiler takes up at its own next buffer, so the log is not
    // emptied from outside while a bracket may be appending to it.
    registry->ClearLogs();
    std::vector<BufferProfiler::Result> log;
    a.CopyLog(log);
    EXPECT_EQ(log.size(), 2u) << "nothing is emptied before the next buffer";

    // The pending clear is carried out before the new result is added, so two entries become one
    // and that one is the new buffer.
    Measure(a, clock, 16, 0.5);
    a.CopyLog(log);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].samples, 16u);
    // The old buffer of b is still there, because the clear taken by a does not act for b.
    b.CopyLog(log);
    EXPECT_EQ(log.size(), 1u);
    // The size stays at 1 because the old entry goes as the new one comes; without the clear it
    // would be 2.
    Measure(b, clock, 16, 0.5);
    b.CopyLog(log);
    EXPECT_EQ(log.size(), 1u);
    Measure(a, clock, 16, 0.5);
    a.CopyLog(log);
    EXPECT_EQ(log.size(), 2u) << "a clear is taken once";
}

TEST(BufferProfilerTest, BracketsOutOfOrderChangeNothing)
{
    auto registry = MakeRegistry(true);
    ManualClock clock;
    BufferProfiler p(String("P"), std::nullopt, std::nullopt, std::nullopt, registry.get(), &clock);
    p.EndBuffer();
    std::vector<BufferProfiler::Result> log;
    p.CopyLog(log);
    EXPECT_TRUE(log.empty());

    p.StartBuffer(10, true);
    clock.now += 1.0;
    p.StartBuffer(99, true); // ignored: the first bracket runs on
    clock.now += 1.0;
    p.EndBuffer();
    // The first end closed the bracket at 2 seconds, so this one finds nothing open and must not
    // log a second entry.
    p.EndBuffer();
    p.CopyLog(log);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].samples, 10u);
    EXPECT_FLOAT_EQ(log[0].elapsed, 2.0f);

    p.StartBuffer(5, false); // no clock: the buffer counts with no time
    // The clock still moves, so an elapsed time of 0 shows that it was not used for this buffer.
    clock.now += 1.0;
    p.EndBuffer();
    p.CopyLog(log);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].elapsed, 0.0f);
}

TEST(BufferProfilerTest, WithoutLoggingTheLogHasNoRoomEvenWhileAlertsKeepItActive)
{
    auto registry = MakeRegistry(false);
    ManualClock clock;
    BufferProfiler p(String("P"), std::nullopt, 1024.0f, std::nullopt, registry.get(), &clock);
    EXPECT_EQ(p.GetLogCapacity(), 0u);
    EXPECT_FALSE(p.IsActive());
    p.StartBuffer(128, true);
    // An inactive profiler opens no bracket, even when asked to use the clock.
    EXPECT_FALSE(p.IsMeasuring());

    registry->SetLoggingEnabled(true); // the setting only: this registry keeps logging off
    EXPECT_FALSE(registry->IsLoggingEnabled());
    EXPECT_EQ(Util::ConfigFile(String(ProfilerTest::kRoot)).GetInt(String("EnablePerfLogging"), 0), 1);

    registry->SetDropoutAlerts(true);
    EXPECT_TRUE(p.IsActive());
    // 1 second for a buffer that stands for 128 / 1024 = 0.125 s is far over the threshold, so the
    // alert is recorded while the log, with a capacity of 0, stays empty.
    Measure(p, clock, 128, 1.0);
    std::vector<BufferProfiler::Result> log;
    p.CopyLog(log);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(p.GetRecordedAlert().has_value());
}

// One buffer of 128 frames at 1024 Hz stands for 0.125 s.
struct AlertCase {
    const char* name;
    // Without a rate, or with no frames, the buffer has no real-time length, so even a threshold
    // of 0 records nothing.
    std::optional<float> rate;
    uint32_t frames;
    // In percent of the buffer's real time: 50 % of 0.125 s is 0.0625 s, between the first two
    // cases, and 85 % is 0.10625 s, which 0.11 s exceeds. Reaching the threshold is enough, so 0 s
    // meets a threshold of 0.
    float threshold;
    double elapsed;
    bool recorded;
};

TEST(BufferProfilerTest, AlertIsRecordedAtTheThresholdShareOfTheBuffersRealTime)
{
    const AlertCase cases[] = {
        {"just below", 1024.0f, 128, 50.0f, 0.0624, false},
        {"just above", 1024.0f, 128, 50.0f, 0.0626, true},
        {"default threshold", 1024.0f, 128, 85.0f, 0.11, true},
        {"no rate", std::nullopt, 128, 0.0f, 10.0, false},
        {"no frames", 1024.0f, 0, 0.0f, 10.0, false},
        {"threshold 0 with no time", 1024.0f, 128, 0.0f, 0.0, true},
    };
    for (const AlertCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Alerts are switched off here, yet one is still recorded: logging alone keeps the
        // profiler active, and an active profiler checks the threshold.
        auto registry = MakeRegistry(true, false, c.threshold);
        ManualClock clock;
        BufferProfiler p(String("P"), std::nullopt, c.rate, std::nullopt, registry.get(), &clock);
        Measure(p, clock, c.frames, c.elapsed);
        const auto alert = p.GetRecordedAlert();
        ASSERT_EQ(alert.has_value(), c.recorded);
        if (c.recorded) {
            EXPECT_EQ(alert->samples, c.frames);
            EXPECT_FLOAT_EQ(alert->elapsed, float(c.elapsed));
        }
    }
}

TEST(BufferProfilerTest, FirstAlertStaysUntilAlertsAreSwitched)
{
    auto registry = MakeRegistry(true, false, 50.0f);
    ManualClock clock;
    BufferProfiler p(String("P"), std::nullopt, 1024.0f, std::nullopt, registry.get(), &clock);
    Measure(p, clock, 128, 0.1);
    // The first buffer took 80 % of its 0.125 s and this one 320 % of its 0.0625 s, but a worse
    // result does not replace an alert already held.
    Measure(p, clock, 64, 0.2);
    ASSERT_TRUE(p.GetRecordedAlert());
    EXPECT_EQ(p.GetRecordedAlert()->samples, 128u);

    registry->SetDropoutAlerts(true);
    EXPECT_FALSE(p.GetRecordedAlert()) << "switching clears the recorded alert";
    Measure(p, clock, 64, 0.2);
    EXPECT_EQ(p.GetRecordedAlert()->samples, 64u);
}

TEST(BufferProfilerTest, DriverDropoutRecordsTheLastBufferAsAnAlert)
{
    auto registry = MakeRegistry(false, true);
    ManualClock clock;
    BufferProfiler p(String("Engine"), std::nullopt, std::nullopt, std::nullopt, registry.get(), &clock);
    Measure(p, clock, 256, 0.001);
    EXPECT_FALSE(p.GetRecordedAlert()) << "no rate: the measurement alone never alerts";
    // A dropout reported from outside needs neither rate nor threshold; it takes the last measured
    // buffer, the one of 256 frames.
    p.FlagDropout();
    ASSERT_TRUE(p.GetRecordedAlert());
    EXPECT_EQ(p.GetRecordedAlert()->samples, 256u);

    // With logging and alerts both off the profiler is inactive, and a reported dropout leaves no
    // alert.
    auto quiet = MakeRegistry(false, false);
    BufferProfiler inactive(String("Off"), std::nullopt, std::nullopt, std::nullopt, quiet.get(), &clock);
    inactive.FlagDropout();
    EXPECT_FALSE(inactive.GetRecordedAlert());
}

TEST(BufferProfilerTest, RegistryListsFindsAndSwitchesOnlyUngroupedProfilers)
{
    auto registry = MakeRegistry(true);
    ManualClock clock;
    {
        // Lookup ignores case and the spaces around a name, but the whole name must match, so
        // "Plug" does not find this one.
        BufferProfiler a(String("  Plugin "), std::nullopt, 48000.0f, std::nullopt, registry.get(), &clock);
        BufferProfiler g(String("Voice"), 2u, 48000.0f, String("Plugin"), registry.get(), &clock);
        ASSERT_EQ(registry->GetProfilerCount(), 2u);
        EXPECT_EQ(registry->GetProfiler(1), &g);
        EXPECT_EQ(registry->GetProfiler(2), nullptr);
        EXPECT_EQ(registry->FindByName(String("plugin")), &a);
        EXPECT_EQ(registry->FindByName(String(" VOICE ")), &g);
        EXPECT_EQ(registry->FindByName(String("Plug")), nullptr);

        registry->SetPaused(true);
        EXPECT_FALSE(a.IsActive());
        EXPECT_FALSE(g.IsActive());
        registry->SetDropoutAlerts(true);
        EXPECT_TRUE(a.IsActive()) << "alerts keep an ungrouped profiler active while paused";
        EXPECT_FALSE(g.IsActive()) << "a grouped profiler keeps its own alert setting";
        registry->SetPaused(false);
        EXPECT_TRUE(g.IsActive());

        // A threshold of 0 turns any measured buffer with a length into an alert, so one frame
        // with no elapsed time separates the two: it meets 0 % but not 85 % of 1 / 48000 s.
        registry->SetDropoutThreshold(0.0f);
        Measure(a, clock, 1, 0.0);
        Measure(g, clock, 1, 0.0);
        EXPECT_TRUE(a.GetRecordedAlert());
        EXPECT_FALSE(g.GetRecordedAlert()) << "a grouped profiler keeps 85 %";
    }
    // Leaving the scope destroyed both profilers, and each took itself off the registry's list.
    EXPECT_EQ(registry->GetProfilerCount(), 0u);
    // The registry also writes its switches to the configuration. The fallback of -1 differs from
    // both expected values, so a missing entry would show.
    Util::ConfigFile store {String(ProfilerTest::kRoot)};
    EXPECT_EQ(store.GetFloat(String("DropoutThreshold"), -1.0f), 0.0f);
    EXPECT_EQ(store.GetInt(String("DropoutAlerts"), -1), 1);
}

} // namespace
