/*
 * Drives UI::AudioCalculator through a probe subclass and checks what it asks to have recomputed,
 * redrawn and reported. A snapshot of the display's scales goes into UpdateScales, which compares
 * it with the one applied before and answers with two sample ranges: data to compute again and
 * samples to draw again. Calculate then sizes the scales to a picture, runs the subclass's Compute
 * and passes on its status. Progress reports and the stop request are state of the calculator that
 * lasts until the next run clears it.
 */
#include "vesk/display/AudioCalculator.h"

#include "support/ValueRangeOutput.h"

#include <gtest/gtest.h>

using SampleRange = value_range<unsigned long long>;

namespace {

using UI::AudioCalculator;
using UI::AudioScaleInfo;

// Answers a set status and lets a test see what a subclass sees.
class ProbeCalculator : public AudioCalculator {
public:
    // The source is null because Compute here returns a set status and reads no audio.
    explicit ProbeCalculator(bool singleLane = false) : AudioCalculator(nullptr, singleLane) {}

    int status = kFinished;
    int computed = 0;
    // Copied from inside Compute, since the test needs the stop flag as the run itself saw it.
    bool stopSeenInCompute = false;
    // While empty, ScrollDrawRange falls back to the base class's rule; once set, it replaces that
    // rule's answer.
    checked_value<SampleRange> scrollAnswer;
    int scrollCalls = 0;

    int Compute(const std::shared_ptr<UI::DIBits>&) override
    {
        ++computed;
        stopSeenInCompute = IsStopRequested();
        return status;
    }
    SampleRange ScrollDrawRange(const SampleRange& oldVisible, const SampleRange& newVisible,
                                const std::shared_ptr<UI::DIBits>& picture) override
    {
        ++scrollCalls;
        return scrollAnswer ? *scrollAnswer : AudioCalculator::ScrollDrawRange(oldVisible, newVisible, picture);
    }

    using AudioCalculator::ColumnToSample;
    using AudioCalculator::FrequencyToRow;
    using AudioCalculator::GetLaneRows;
    using AudioCalculator::GetLength;
    using AudioCalculator::GetVisibleRange;
    using AudioCalculator::ReportProgress;
    using AudioCalculator::ReportRender;
    using AudioCalculator::RowToFrequency;
    using AudioCalculator::ValueToRowInt;
};

// A stereo spectrogram's scales.
AudioScaleInfo Shown()
{
    AudioScaleInfo s;
    s.lanes = 2;
    s.length = 1000;
    // Ranges include both ends, so this is 500 samples. The column checks further down rely on
    // that number.
    s.visible = {100, 599};
    s.ampLimits = {-1.0f, 1.0f};
    s.ampVisible = {-1.0f, 1.0f};
    s.freqType = 4;
    s.freqLimits = {0.0f, 22050.0f};
    s.freqVisible = {20.0f, 20000.0f};
    s.magRange = {-120.0f, 0.0f};
    return s;
}

// Both start as {1, 0}, the empty range, in which first lies beyond last.
struct Ranges {
    SampleRange data {1, 0}, draw {1, 0};
};

// Applies the snapshot and returns what it asks for. The calculator keeps the snapshot, so the
// result depends on the calls made before on the same calculator.
Ranges Update(AudioCalculator& calculator, const AudioScaleInfo& snapshot)
{
    Ranges r;
    calculator.UpdateScales(snapshot, &r.data, &r.draw, UI::DIBits::Create(64, 101, 0, true));
    return r;
}

TEST(AudioCalculatorTest, ASnapshotAsksForWhatChanged)
{
    // The data range is either empty or the whole source, 0 to length - 1; the draw range is the
    // visible samples. Changes to length, lanes or limits ask for both, while changes to what is
    // visible or to the frequency type ask only for drawing. A new magnitude range asks for
    // neither.
    const SampleRange none {1, 0};
    const struct {
        const char* change;
        void (*apply)(AudioScaleInfo&);
        SampleRange data, draw;
    } cases[] = {
        {"nothing", [](AudioScaleInfo&) {}, none, none},
        {"magnitude range",
         [](AudioScaleInfo& s) {
             s.magRange = {-90.0f, 0.0f};
         },
         none, none},
        {"visible amplitude",
         [](AudioScaleInfo& s) {
             s.ampVisible = {-0.5f, 0.5f};
         },
         none,
         {100, 599}},
        {"visible frequencies",
         [](AudioScaleInfo& s) {
             s.freqVisible = {100.0f, 5000.0f};
         },
         none,
         {100, 599}},
        {"frequency type", [](AudioScaleInfo& s) { s.freqType = 1; }, none, {100, 599}},
        {"length", [](AudioScaleInfo& s) { s.length = 2000; }, {0, 1999}, {100, 599}},
        {"lanes", [](AudioScaleInfo& s) { s.lanes = 1; }, {0, 999}, {100, 599}},
        {"amplitude limits",
         [](AudioScaleInfo& s) {
             s.ampLimits = {-2.0f, 2.0f};
         },
         {0, 999},
         {100, 599}},
        {"frequency limits",
         [](AudioScaleInfo& s) {
             s.freqLimits = {0.0f, 24000.0f};
         },
         {0, 999},
         {100, 599}},
        {"scroll",
         [](AudioScaleInfo& s) {
             s.visible = {200, 699};
         },
         none,
         {200, 699}},
        // A redraw covers the scroll: the new visible range, whatever the scroll rule says.
        {"scroll and amplitude",
         [](AudioScaleInfo& s) {
             s.visible = {200, 699};
             s.ampVisible = {-0.5f, 0.5f};
         },
         none,
         {200, 699}},
        {"emptied",
         [](AudioScaleInfo& s) {
             s.length = 0;
             s.visible = {1, 0};
         },
         none, none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        ProbeCalculator calculator;
        // A new calculator has no earlier snapshot to compare with, so the first one asks for
        // everything. It has to be applied before the change, or the change could not be told
        // apart.
        const Ranges first = Update(calculator, Shown());
        EXPECT_EQ(first.data, (SampleRange {0, 999}));
        EXPECT_EQ(first.draw, (SampleRange {100, 599}));

        AudioScaleInfo changed = Shown();
        c.apply(changed);
        const Ranges r = Update(calculator, changed);
        EXPECT_EQ(r.data, c.data);
        EXPECT_EQ(r.draw, c.draw);
        // Once applied the snapshot is the calculator's own.
        const Ranges again = Update(calculator, changed);
        EXPECT_EQ(again.data, none);
        EXPECT_EQ(again.draw, none);
    }
}

TEST(AudioCalculatorTest, AScrollAloneDrawsWhatTheScrollRuleReturns)
{
    ProbeCalculator calculator;
    // Moving from 100-599 to 200-699 uncovers just samples 600-699, the part a subclass able to
    // shift its picture would need to draw.
    calculator.scrollAnswer = SampleRange {600, 699};
    Update(calculator, Shown());
    EXPECT_EQ(calculator.scrollCalls, 0); // the first snapshot recomputes everything

    AudioScaleInfo scrolled = Shown();
    scrolled.visible = {200, 699};
    EXPECT_EQ(Update(calculator, scrolled).draw, (SampleRange {600, 699}));
    EXPECT_EQ(calculator.scrollCalls, 1);
    // The visible range moves in full even though only 100 samples are to be drawn.
    EXPECT_EQ(calculator.GetVisibleRange(), (SampleRange {200, 699}));
}

TEST(AudioCalculatorTest, ASingleLaneCalculatorIgnoresTheLaneCount)
{
    ProbeCalculator calculator(true);
    Update(calculator, Shown());
    AudioScaleInfo more = Shown();
    more.lanes = 3;
    // For a calculator with several lanes a new lane count asks for all data and drawing again;
    // here it must ask for nothing.
    const Ranges r = Update(calculator, more);
    EXPECT_TRUE(r.data.IsEmpty());
    EXPECT_TRUE(r.draw.IsEmpty());
    calculator.Calculate(UI::DIBits::Create(64, 101, 0, true));
    // The snapshot says 3 lanes, yet lane 0 takes all 101 rows with no separating row, and lane 1
    // does not exist.
    EXPECT_EQ(calculator.GetLaneRows(0), (value_range<int> {0, 100}));
    EXPECT_TRUE(calculator.GetLaneRows(1).IsEmpty());
}

// A waveform display has no frequency scale, a bare one neither amplitude
// scale: their snapshots keep the empty ranges, and must settle all the same.
TEST(AudioCalculatorTest, ASnapshotWithoutScalesSettles)
{
    ProbeCalculator calculator;
    AudioScaleInfo bare;
    bare.length = 500;
    bare.visible = {0, 499};
    // The scales left out hold empty ranges. These must compare equal to themselves on the second
    // update, or the calculator would ask for a recompute at every snapshot.
    const Ranges first = Update(calculator, bare);
    EXPECT_EQ(first.data, (SampleRange {0, 499}));
    const Ranges again = Update(calculator, bare);
    EXPECT_TRUE(again.data.IsEmpty()) << again.data;
    EXPECT_TRUE(again.draw.IsEmpty()) << again.draw;
}

TEST(AudioCalculatorTest, CalculateCountsTheRunSizesTheScalesAndFoldsFailures)
{
    // Statuses 0 to 2 pass through unchanged; a value outside them, such as 5 or -1, is reported
    // as 2.
    const struct {
        int computed, reported;
    } statuses[] = {{0, 0}, {1, 1}, {2, 2}, {5, 2}, {-1, 2}};
    ProbeCalculator calculator;
    Update(calculator, Shown());
    // Read after Update, so that the loop counts only the runs started by Calculate.
    unsigned runs = calculator.GetRunCount();
    for (const auto& s : statuses) {
        calculator.status = s.computed;
        // Leaves a stop request and 17 finished columns behind, which the run must clear before it
        // enters Compute.
        calculator.RequestStop();
        calculator.ReportRender(40.0f, 17, false);
        EXPECT_EQ(calculator.Calculate(UI::DIBits::Create(500, 101, 0, true)), s.reported) << s.computed;
        EXPECT_EQ(calculator.GetRunCount(), ++runs);
        // Each run starts afresh: no stop request, no finished columns.
        EXPECT_FALSE(calculator.stopSeenInCompute);
        EXPECT_EQ(calculator.GetRenderColumns(), 0);
    }
    // Two lanes in 101 rows, and 500 columns for the visible 500 samples.
    EXPECT_EQ(calculator.GetLaneRows(1), (value_range<int> {51, 100}));
    // Value 1 sits half a row above the lane, at -0.5, and rounds to row 0.
    EXPECT_EQ(calculator.ValueToRowInt(0, 1.0f, true).value, 0);
    // With as many columns as visible samples, column n shows sample 100 + n, so column 499 shows
    // 599.
    EXPECT_EQ(calculator.ColumnToSample(0), 100u);
    EXPECT_EQ(calculator.ColumnToSample(499), 599u);
}

TEST(AudioCalculatorTest, ReportsStoreAndAnswerFalseOnceStopped)
{
    ProbeCalculator calculator;
    // A calculator that has not run reports its computing as complete but no column as rendered.
    EXPECT_EQ(calculator.GetComputeProgress(), 100.0f);
    EXPECT_EQ(calculator.GetRenderColumns(), 0);

    // The last argument chooses between the preview values and the final ones, which are stored
    // apart and do not overwrite each other.
    EXPECT_TRUE(calculator.ReportProgress(10.0f, false));
    EXPECT_TRUE(calculator.ReportRender(20.0f, 30, true));
    calculator.RequestStop();
    // After a stop the value is still stored; the false return is how a running Compute learns
    // that it should end.
    EXPECT_FALSE(calculator.ReportProgress(40.0f, true));
    EXPECT_FALSE(calculator.ReportRender(50.0f, 60, false));

    EXPECT_EQ(calculator.GetComputeProgress(), 10.0f);
    EXPECT_EQ(calculator.GetComputePreviewProgress(), 40.0f);
    EXPECT_EQ(calculator.GetRenderPreviewProgress(), 20.0f);
    EXPECT_EQ(calculator.GetRenderPreviewColumns(), 30);
    EXPECT_EQ(calculator.GetRenderProgress(), 50.0f);
    EXPECT_EQ(calculator.GetRenderColumns(), 60);
}

TEST(AudioCalculatorTest, FrequencyRowsWithoutAVisibleRange)
{
    ProbeCalculator calculator;
    // A new calculator's scale: limits 0 .. 20000, nothing shown.
    EXPECT_FALSE(calculator.FrequencyToRow(1000.0));
    // With nothing visible a row cannot be mapped, and the answer is the lower frequency limit,
    // here 0.
    EXPECT_EQ(calculator.RowToFrequency(10.0), 0.0);

    AudioScaleInfo limitsOnly = Shown();
    // A lower limit other than 0 tells the limit apart from a plain zero result.
    limitsOnly.freqLimits = {0.5f, 22050.0f};
    limitsOnly.freqVisible = {1.0f, 0.0f};
    Update(calculator, limitsOnly);
    EXPECT_FALSE(calculator.FrequencyToRow(1000.0));
    EXPECT_EQ(calculator.RowToFrequency(10.0), 0.5);

    Update(calculator, Shown());
    calculator.Calculate(UI::DIBits::Create(10, 101, 0, true));
    // Fatal on purpose: the next check dereferences the result, which must hold a value.
    ASSERT_TRUE(calculator.FrequencyToRow(20000.0));
    // The top of an inverted 50-row lane.
    EXPECT_NEAR(*calculator.FrequencyToRow(20000.0), 49.4999, 1e-3);
    // The mapping is checked in both directions, with the row from above leading back to the
    // frequency.
    EXPECT_NEAR(calculator.RowToFrequency(49.4999), 20000.0, 0.5);
}

} // namespace
