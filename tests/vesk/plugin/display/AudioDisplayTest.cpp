// Test labels: threaded
#include "vesk/display/AudioDisplay.h"
#include "vesk/display/VeskWaveform.h"
#include "vesk/display/Waveform.h"

#include "vesk/plugin/display/DisplayFixture.h"

#include "Canvas/UI/support/MouseEvents.h"
#include "Canvas/UI/support/ScreenshotPng.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>

namespace {

using DisplayTest::DisplayFixture;
using DisplayTest::SineSource;
using SampleRange = value_range<unsigned long long>;

// Paints its picture in one colour and reports the given columns finished, stage by stage:
// with more than one stage a run waits after each but the last until released.
class ProbeCalculator : public UI::AudioCalculator {
public:
    ProbeCalculator(std::shared_ptr<UI::AudioDisplaySource> source, bool singleLane)
        : AudioCalculator(std::move(source), singleLane)
    {
    }

    std::atomic<uint32_t> colour {0xFFFF0000};
    // Columns reported by each stage; -1 the whole width.
    std::vector<int> stages {-1};
    std::atomic<int> finishedRuns {0};
    std::atomic<int> stagesReported {0};

    void Release()
    {
        std::lock_guard<std::mutex> lock(mutex);
        ++released;
        changed.notify_all();
    }

    int Compute(const std::shared_ptr<UI::DIBits>& picture) override
    {
        std::fill_n(picture->Pixels(), static_cast<size_t>(picture->Stride()) * picture->Height(), colour.load());
        for (size_t i = 0; i < stages.size(); ++i) {
            ReportRender(100.0f, stages[i] < 0 ? picture->Width() : stages[i], false);
            ++stagesReported;
            if (i + 1 < stages.size()) {
                std::unique_lock<std::mutex> lock(mutex);
                changed.wait_for(lock, std::chrono::seconds(60), [&] { return released > 0; });
                --released;
            }
        }
        ++finishedRuns;
        return kFinished;
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    int released = 0;
};

class ProbeDisplay : public UI::AudioDisplay {
public:
    using AudioDisplay::AudioDisplay;
    std::shared_ptr<UI::AudioCalculator> CreateCalculator(const std::shared_ptr<UI::AudioDisplaySource>& s) override
    {
        probe = std::make_shared<ProbeCalculator>(s, IsSingleLane());
        probe->stages = stages;
        return probe;
    }
    std::vector<int> stages {-1};
    std::shared_ptr<ProbeCalculator> probe;
};

struct AudioDisplayTest : DisplayFixture {
    // A display frame over the whole native frame, holding one probe display.
    ProbeDisplay* MakeProbe(bool withAmp = true)
    {
        holder = std::make_unique<UI::VeskAudioDisplayFrame>(&audioCanvas, &frame, nullptr, "Frame", &time, &amp, &freq,
                                                             &mag);
        holder->SetBounds(0, 0, kWidth, kHeight);
        auto* display = new ProbeDisplay(&audioCanvas, &frame, holder.get(), "Probe", &updater, &time,
                                         withAmp ? &amp : nullptr, nullptr, nullptr);
        holder->AddDisplay(display);
        return display;
    }
    std::vector<std::shared_ptr<UI::DIBits>> delivered;
    std::unique_ptr<UI::VeskAudioDisplayFrame> holder;
};

// The wheel reaches the topmost display through the frame's routing and zooms the time scale
// around the sample under the pointer; widths far beyond the length are limited to it first.
TEST_F(AudioDisplayTest, WheelZoomsAroundThePointerThroughTheFrame)
{
    ShowSamples(10000, {0, 999});
    holder = std::make_unique<UI::VeskAudioDisplayFrame>(&audioCanvas, &frame, nullptr, "Frame", &time, &amp, &freq,
                                                         &mag);
    holder->SetBounds(0, 0, kWidth, kHeight);
    auto* under = new UI::Waveform(&audioCanvas, &frame, holder.get(), "Under", 0, &updater, &time, &amp);
    auto* top = new UI::Waveform(&audioCanvas, &frame, holder.get(), "Top", 0, &updater, &time, &amp);
    holder->AddDisplay(under);
    holder->AddDisplay(top);
    top->SetSource(SineSource(10000, 2, 100.0));

    struct Case {
        int delta;
        uint64_t width;
    } cases[] = {{120, 909}, {-120, 1100}, {240, 826}, {120 * 1000, 1000}, {0, 1000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delta);
        time.SetVisibleRange({4000, 4999});
        const uint64_t anchor = time.PixelToPosition(kWidth / 2, false, true);
        EXPECT_TRUE(frame.DispatchMouseEvent(UI::MouseEvent(UI::MouseEventKind::Wheel, {kWidth / 2, 40}, {}, c.delta)));
        const SampleRange visible = time.GetVisibleRange();
        EXPECT_EQ(visible.last - visible.first + 1, c.width);
        EXPECT_NEAR(double(time.PixelToPosition(kWidth / 2, false, true)), double(anchor), 2.0);
    }
    // A thousand notches out: the width, far beyond the length, is the whole source.
    frame.DispatchMouseEvent(UI::MouseEvent(UI::MouseEventKind::Wheel, {kWidth / 2, 40}, {}, -120 * 1000));
    EXPECT_EQ(time.GetVisibleRange(), SampleRange(0, 9999));

    // Near the start the range stays inside the source.
    time.SetVisibleRange({0, 999});
    frame.DispatchMouseEvent(UI::MouseEvent(UI::MouseEventKind::Wheel, {5, 40}, {}, -120));
    EXPECT_EQ(time.GetVisibleRange(), SampleRange(0, 1099));

    // Switched off, or without a picture, the wheel is not the display's.
    top->SetWheelZoomEnabled(false);
    EXPECT_FALSE(top->OnMouseWheel(TestMouse::Wheel({100, 40}, 120)));
    EXPECT_FALSE(under->OnMouseWheel(TestMouse::Wheel({100, 40}, 120)));
    EXPECT_EQ(time.GetVisibleRange(), SampleRange(0, 1099));
}

TEST_F(AudioDisplayTest, FrameCutsTheHeightSoThatLanesAreEqual)
{
    struct Case {
        int height, lanes, leftover, laneRows;
    } cases[] = {{300, 2, 1, 149}, {301, 2, 0, 150}, {300, 1, 0, 300}, {100, 4, 1, 24}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height * 10 + c.lanes);
        amp.laneCount = c.lanes;
        UI::VeskAudioDisplayFrame holding(&audioCanvas, &frame, nullptr, "Frame", &time, &amp, &freq, &mag);
        auto* display = new UI::Waveform(&audioCanvas, &frame, nullptr, "Waveform", 0, &updater, &time, &amp);
        holding.AddDisplay(display);
        EXPECT_EQ(display->GetParent(), &holding);
        holding.SetBounds(10, 20, 120, c.height);
        EXPECT_EQ(holding.GetLeftoverRows(), c.leftover);
        EXPECT_EQ(display->GetBounds(), (UI::Rect {0, 119, 0, c.height - c.leftover - 1}));
        EXPECT_EQ(time.GetPixelWidth(), 120);
        EXPECT_EQ(mag.GetLevels(), c.height - c.leftover);
        for (int lane = 0; lane < c.lanes; ++lane)
            EXPECT_EQ(amp.ChannelLane(lane).last - amp.ChannelLane(lane).first + 1, c.laneRows);
    }

    // A frame of no height lays out nothing.
    UI::VeskAudioDisplayFrame empty(&audioCanvas, &frame, nullptr, "Empty", &time, &amp, &freq, &mag);
    empty.SetBounds(0, 0, 50, 0);
    EXPECT_EQ(time.GetPixelWidth(), 120);
    EXPECT_EQ(amp.GetHeight(), 100 - 1);
}

// The editor arms the signal on a background job: it fires once for each run that started
// after the arming and finished every column, never while off, and with none when the
// source goes away.
TEST_F(AudioDisplayTest, PictureCompleteFiresOncePerArmedRun)
{
    ShowSamples(5000, {0, 4999});
    ProbeDisplay* display = MakeProbe();
    display->SetBackground(true);
    display->pictureComplete.connect([this](const std::shared_ptr<UI::DIBits>& p) { delivered.push_back(p); });
    display->SetCompletionSignal(true);
    display->SetSource(SineSource(5000, 2, 50.0));
    ProbeCalculator& probe = *display->probe;
    ASSERT_TRUE(TickUntil([&] { return !delivered.empty(); }));
    for (int i = 0; i < 5; ++i)
        Tick();
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0], display->GetPicture());

    // Off: a finished run delivers nothing.
    display->SetCompletionSignal(false);
    time.SetVisibleRange({0, 999});
    ASSERT_TRUE(TickUntil([&] { return probe.finishedRuns == 2; }));
    Tick();
    EXPECT_EQ(delivered.size(), 1u);

    // A run that finishes half its columns is not complete; the next full one is.
    display->SetCompletionSignal(true);
    probe.stages = {kWidth / 2};
    time.SetVisibleRange({0, 1999});
    ASSERT_TRUE(TickUntil([&] { return probe.finishedRuns == 3; }));
    for (int i = 0; i < 3; ++i)
        Tick();
    EXPECT_EQ(delivered.size(), 1u);
    probe.stages = {-1};
    time.SetVisibleRange({0, 2999});
    ASSERT_TRUE(TickUntil([&] { return delivered.size() == 2; }));
    Tick();
    EXPECT_EQ(delivered.size(), 2u);

    display->ClearSource();
    ASSERT_EQ(delivered.size(), 3u);
    EXPECT_EQ(delivered[2], nullptr);
    EXPECT_EQ(display->GetCompletionState(), UI::AudioDisplay::kCompletionCleared);
}

// A background run's columns are repainted in strips as they are finished.
TEST_F(AudioDisplayTest, TimerRepaintsOnlyNewlyFinishedColumns)
{
    ShowSamples(5000, {0, 4999});
    holder = std::make_unique<UI::VeskAudioDisplayFrame>(&audioCanvas, &frame, nullptr, "Frame", &time, &amp, &freq,
                                                         &mag);
    holder->SetBounds(0, 0, kWidth, kHeight);
    auto* display = new ProbeDisplay(&audioCanvas, &frame, holder.get(), "Probe", &updater, &time, &amp, nullptr,
                                     nullptr);
    display->stages = {50, 120, -1};
    holder->AddDisplay(display);
    display->SetBackground(true);
    display->SetSource(SineSource(5000, 2, 50.0));
    ProbeCalculator& probe = *display->probe;
    const int rows = display->Height();
    for (int stage = 1; stage <= 3; ++stage) {
        ASSERT_TRUE(DisplayTest::Eventually([&] { return probe.stagesReported == stage; }));
        frame.Paint();
        Tick();
        const int from = stage == 1 ? 0 : stage == 2 ? 50 : 120;
        const int to = stage == 1 ? 49 : stage == 2 ? 119 : kWidth - 1;
        EXPECT_EQ(frame.GetDirtyRects(), (std::vector<UI::Rect> {{from, to, 0, rows - 1}})) << stage;
        if (stage < 3)
            probe.Release();
    }
    frame.Paint();
    Tick();
    EXPECT_TRUE(frame.GetDirtyRects().empty());
}

TEST_F(AudioDisplayTest, FreezeShowsTheCopyUntilARunFinishesEveryColumn)
{
    ShowSamples(5000, {0, 4999});
    ProbeDisplay* display = MakeProbe();
    display->SetSource(SineSource(5000, 2, 50.0));
    ProbeCalculator& probe = *display->probe;
    display->SetDrawLaneSeparators(false);
    display->SetFrozen(true);
    probe.colour = 0xFF0000FF;
    probe.stages = {kWidth / 2};
    time.SetVisibleRange({0, 999});
    display->SetFrozen(false);
    EXPECT_EQ(display->GetFrozen(), 2);
    Tick();
    EXPECT_EQ(display->GetFrozen(), 2);
    EXPECT_EQ(Paint(*display)[5], 0xFFFF0000u); // the copy, though the picture is blue
    probe.stages = {-1};
    time.SetVisibleRange({0, 1999});
    EXPECT_EQ(display->GetFrozen(), 0);
    EXPECT_EQ(Paint(*display)[5], 0xFF0000FFu);

    // Without a picture there is nothing to hold.
    ProbeDisplay bare(&audioCanvas, &frame, nullptr, "Bare", &updater, &time, nullptr, nullptr, nullptr);
    bare.SetFrozen(true);
    bare.SetFrozen(false);
    EXPECT_EQ(bare.GetFrozen(), 0);
}

// A slide resizes a frozen display at every step: the copy is drawn at each size and the job is
// left alone until the thaw, which sizes it once, to where the display rests.
TEST_F(AudioDisplayTest, AFrozenDisplayComputesOnceForTheSizeItThawsAt)
{
    ShowSamples(5000, {0, 4999});
    ProbeDisplay* display = MakeProbe();
    display->SetDrawLaneSeparators(false);
    display->SetSource(SineSource(5000, 2, 50.0));
    ProbeCalculator& probe = *display->probe;
    ASSERT_EQ(probe.finishedRuns, 1);
    display->SetFrozen(true);
    probe.colour = 0xFF0000FF;
    for (int width : {180, 150, 120}) {
        SCOPED_TRACE(width);
        holder->SetBounds(0, 0, width, kHeight);
        ASSERT_EQ(display->Width(), width);
        EXPECT_EQ(probe.finishedRuns, 1);
        EXPECT_EQ(display->GetPicture()->Width(), kWidth);
        const std::vector<uint32_t> pixels = Paint(*display);
        // The copy at the display's size, to the last column.
        EXPECT_EQ(pixels[5], 0xFFFF0000u);
        EXPECT_EQ(pixels[size_t(width) - 1], 0xFFFF0000u);
    }
    display->SetFrozen(false);
    EXPECT_EQ(probe.finishedRuns, 2);
    EXPECT_EQ(display->GetPicture()->Width(), 120);
    EXPECT_EQ(display->GetFrozen(), 0);
    EXPECT_TRUE(display->IsPictureSettled());
    EXPECT_EQ(Paint(*display)[5], 0xFF0000FFu);

    // Thawed at the size it froze at, there is nothing to compute again.
    display->SetFrozen(true);
    display->SetFrozen(false);
    EXPECT_EQ(probe.finishedRuns, 2);

    // At no opacity nothing is computed: the thaw ends the freeze at once, as no run would.
    display->SetFrozen(true);
    display->SetAlpha(0);
    holder->SetBounds(0, 0, kWidth, kHeight);
    display->SetFrozen(false);
    EXPECT_EQ(display->GetFrozen(), 0);
    EXPECT_EQ(display->GetPicture()->Width(), kWidth);
    EXPECT_EQ(probe.finishedRuns, 2);
}

TEST_F(AudioDisplayTest, HidingDisablesTheJobUnlessKeptAndShowingCatchesUp)
{
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep);
        ShowSamples(5000, {0, 4999});
        ProbeDisplay* display = MakeProbe();
        display->SetKeepWhenHidden(keep);
        display->SetSource(SineSource(5000, 2, 50.0));
        ProbeCalculator& probe = *display->probe;
        display->Hide();
        EXPECT_EQ(probe.IsEnabled(), keep);
        time.SetVisibleRange({0, 999});
        EXPECT_EQ(probe.finishedRuns, keep ? 2 : 1);
        display->Show();
        EXPECT_TRUE(probe.IsEnabled());
        EXPECT_EQ(probe.finishedRuns, 2);
        display->SetAlpha(0);
        EXPECT_EQ(probe.IsEnabled(), keep);
    }
}

// The separator is the empty row between two lanes.
TEST_F(AudioDisplayTest, LaneSeparatorsLieOnTheRowBetweenLanes)
{
    ShowSamples(5000, {0, 4999});
    struct Case {
        bool separators, singleLane;
        uint32_t row49;
    } cases[] = {{true, false, 0xFF868686u}, {false, false, 0x00000000u}, {true, true, 0x00000000u}};
    unsigned long long last = 999;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.separators * 2 + c.singleLane);
        ProbeDisplay* display = MakeProbe();
        display->SetSingleLane(c.singleLane);
        display->SetDrawLaneSeparators(c.separators);
        display->SetSource(SineSource(5000, 2, 50.0));
        display->probe->colour = 0;
        time.SetVisibleRange({0, ++last});
        ASSERT_EQ(amp.ChannelLane(1).first, 50);
        ASSERT_EQ(display->probe->finishedRuns, 2);
        ASSERT_EQ(display->GetPicture()->At(7, 7), 0u);
        const std::vector<uint32_t> pixels = Paint(*display);
        EXPECT_EQ(pixels[49 * kWidth + 7], c.row49 | 0xFF000000u);
        EXPECT_EQ(pixels[48 * kWidth + 7], 0xFF000000u);
    }
}

// The product calculator: a zoomed-in curve filled down to the lane's bottom in the peak
// colours (drawn even when the stroke's alpha is 0), zoomed out the envelope's top row in the
// top-row colour and no fill.
TEST_F(AudioDisplayTest, ProductWaveformFillsUnderTheCurveAndMarksTheTopRow)
{
    amp.laneCount = 1;
    holder = std::make_unique<UI::VeskAudioDisplayFrame>(&audioCanvas, &frame, nullptr, "Frame", &time, &amp, &freq,
                                                         &mag);
    holder->SetBounds(0, 0, kWidth, kHeight);
    auto* display = new UI::VeskWaveform(&audioCanvas, &frame, holder.get(), "LFO", 0, &updater, &time, &amp);
    holder->AddDisplay(display);
    ShowSamples(100000, {0, 39});
    display->SetSource(SineSource(100000, 1, 40.0, 1.5f));
    auto look = [&](uint8_t alpha) {
        UI::WaveformStyle style;
        style.background = 0x00000000u;
        style.zeroLine = 0x00000000u;
        style.curve = 0xFF00FF00u;
        style.peakAbove = 0xFFFF0000u;
        style.peakBelow = 0xFFC00000u;
        style.topRow = 0xFFFFFF00u;
        style.alphaOverride = alpha;
        display->SetStyle(style);
        return display->GetPicture();
    };
    // Of the pixels that show (a stroke at alpha 0 leaves its colour on transparent ones).
    auto maxGreen = [](const UI::DIBits& p) {
        uint32_t most = 0;
        for (int y = 0; y < p.Height(); ++y)
            for (int x = 0; x < p.Width(); ++x)
                if (p.At(x, y) >> 24 >= 16 && ((p.At(x, y) >> 16) & 0xFFu) < 40) // not the white markers
                    most = std::max(most, (p.At(x, y) >> 8) & 0xFFu);
        return most;
    };
    std::shared_ptr<UI::DIBits> picture = look(0);
    ASSERT_EQ(picture->Width(), kWidth);
    EXPECT_EQ(maxGreen(*picture), 0u);
    const uint32_t bottom = picture->At(kWidth / 4, picture->Height() - 5);
    EXPECT_EQ(bottom >> 24, 127u);
    EXPECT_GT((bottom >> 16) & 0xFFu, 60u);
    EXPECT_LT((bottom >> 8) & 0xFFu, 10u);
    WriteScreenshotPng(std::vector<uint32_t>(picture->Pixels(), picture->Pixels() + kWidth * picture->Height()), kWidth,
                       picture->Height(), "lfo-waveform.png");
    picture = look(255);
    EXPECT_GT(maxGreen(*picture), 200u);

    // Zoomed out: no curve, no fill, the envelope's top row (which it reaches, being above
    // the visible range) in its colour.
    time.SetVisibleRange({0, 99999});
    picture = display->GetPicture();
    int yellow = 0, red = 0;
    for (int x = 0; x < kWidth; ++x) {
        yellow += picture->At(x, 0) == 0xFFFFFF00u;
        for (int y = 1; y < picture->Height(); ++y) {
            const uint32_t p = picture->At(x, y);
            red += ((p >> 16) & 0xFFu) > ((p >> 8) & 0xFFu) + 40;
        }
    }
    EXPECT_GT(yellow, kWidth / 2);
    EXPECT_EQ(red, 0);
}

} // namespace
