#include "vesk/plugin/meter/MeterTestSupport.h"

#include "../plugin/PluginHostFixture.h"

#include "vesk/display/SpectrumUI.h"
#include "vesk/meter/SpectrumMeter.h"

#include "Canvas/UI/support/ScreenshotPng.h"
#include "plugincore/editor/DSPFrame.h"
#include "ui/core/Canvas.h"
#include "ui/core/DIBSection.h"
#include "ui/core/Frame.h"
#include "ui/core/MemoryDrawContext.h"
#include "ui/core/PlatformSupportFactory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using DSP::Meter::SpectrumMeter::Spectrum;
using DSP::Meter::SpectrumMeter::SpectrumMeterResult;

namespace {

// 40960 Hz puts 20 kHz, the top of the view, exactly on a bin for every FFT size from 256 up.
constexpr float kRate = 40960.0f;
constexpr int kWidth = 172;
constexpr int kHeight = 64;

// Counts the filled and outlined rectangles a view draws.
struct Recorder : UI::MemoryDrawContext {
    Recorder() : UI::MemoryDrawContext("Recorder")
    {
        SetSize({kWidth, kHeight});
        SetClipRect({0, kWidth - 1, 0, kHeight - 1});
    }
    void DrawRect(const UI::Rect& rect, int style, uint32_t color, unsigned alpha) override
    {
        (style == 0 ? outlines : fills).push_back(rect);
        UI::MemoryDrawContext::DrawRect(rect, style, color, alpha);
    }
    uint32_t At(int x, int y) const { return GetSurface()->Pixels()[size_t(y) * GetSurface()->Stride() + x]; }
    std::vector<UI::Rect> outlines, fills;
};

// The master panel's view on the manual clock, over a stereo spectrum meter fed a sine.
struct SpectrumView : ::testing::Test {
    SpectrumView()
    {
        platform.SetTickCount(now);
        view = std::make_unique<UI::SpectrumUI>(&frame, nullptr, "Spectrum UI", kRate, &meter, nullptr, nullptr);
        view->SetBounds(16, 130, kWidth, kHeight);
    }
    ~SpectrumView() override
    {
        view.reset();
        platform.SetTickCount(0);
    }

    // Blocks of a 1 kHz sine until the view holds a new result; bounded by blocks, not time.
    bool Feed(float amplitude = 0.5f)
    {
        const unsigned before = delivered;
        std::vector<float> l(512), r(512);
        for (int block = 0; block < 400 && delivered == before; ++block) {
            for (size_t i = 0; i < l.size(); ++i) {
                l[i] = amplitude * std::sin(6.2831853f * 1000.0f * float(phase++) / kRate);
                r[i] = 0.5f * l[i];
            }
            float* channels[] = {l.data(), r.data()};
            meter.ProcessMainBus(512, channels);
            const unsigned count = view->GetValueCount();
            const std::vector<float> previous = view->GetValues();
            meter.ServiceUICommands();
            if (view->GetValueCount() != count || view->GetValues() != previous)
                ++delivered;
        }
        return delivered != before;
    }
    void Paint(Recorder& picture) { view->Draw(picture); }
    void Advance(uint32_t ms) { platform.SetTickCount(now += ms); }

    UI::Native::PlatformSupportFactory& platform = UI::Native::PlatformSupportFactory::Instance();
    uint32_t now = 5000;
    uint64_t phase = 0;
    unsigned delivered = 0;
    UI::Canvas canvas {"Spectrum"};
    UI::Frame frame {&canvas};
    MeterTest::Host host;
    Spectrum meter {&host, kRate, 1};
    std::unique_ptr<UI::SpectrumUI> view;
};

TEST_F(SpectrumView, ColumnsFollowTheLogAxisAndTheTopBinIsTheFirstBeyond)
{
    ASSERT_TRUE(Feed());
    ASSERT_GT(view->GetValueCount(), 0u);
    const int w = kWidth - 1;
    const auto& columns = view->GetValueColumns();
    // Bins lie sr / N apart: bin i is at i x 40960 / N Hz, so one bin sits exactly on 20 kHz.
    const unsigned n = 2 * (view->GetValueCount() - 1);
    const unsigned top = unsigned(20000.0 * n / kRate);
    ASSERT_DOUBLE_EQ(view->BinFrequency(top), 20000.0);
    EXPECT_EQ(columns[top], w + 1);
    EXPECT_EQ(columns[top + 1], w + 22);
    EXPECT_LE(columns[top - 1], w);
    EXPECT_EQ(columns[0], -1); // 0 Hz lies below the view
    // The 1 kHz sine peaks near its pixel.
    const auto& values = view->GetValues();
    const auto loudest = std::max_element(values.begin(), values.begin() + top) - values.begin();
    EXPECT_NEAR(view->BinFrequency(unsigned(loudest)), 1000.0, 2.0 * kRate / n);
}

TEST_F(SpectrumView, CriticalBandsDrawTwentyFiveBars)
{
    meter.SetEnumParamValue(1, Spectrum::kSpectrumType, Spectrum::kCritical);
    ASSERT_TRUE(Feed());
    ASSERT_TRUE(Feed());
    ASSERT_EQ(view->GetValueColumns().size(), 26u);
    Recorder picture;
    Paint(picture);
    EXPECT_EQ(picture.outlines.size(), 25u);
    ASSERT_FALSE(picture.outlines.empty());
    // The first from 20 Hz to the pixel before 100 Hz.
    EXPECT_EQ(picture.outlines[0].left, 0);
    EXPECT_EQ(picture.outlines[0].right, view->GetFreqScale()->ValueToPixelRounded(0, 100.0, true).value - 1);
    EXPECT_EQ(picture.outlines[0].bottom, kHeight);
}

// Peaks hold for the chosen time, then fall a row per repaint; "Infinite" never falls, and a
// new hold time clears them to the bottom row.
TEST_F(SpectrumView, PeaksHoldThenFallOneRowPerRepaint)
{
    meter.SetBoolParamValue(1, Spectrum::kShowPeakHold, true);
    struct Case {
        uint32_t holdIndex;
        bool falls;
    } cases[] = {{0, true}, {5, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.holdIndex);
        meter.SetEnumParamValue(1, Spectrum::kPeakHoldTime, c.holdIndex);
        ASSERT_TRUE(Feed(0.9f));
        Recorder first;
        Paint(first);
        EXPECT_EQ(view->GetPeakHoldTime(), c.holdIndex == 0 ? 5u : 0u);
        for (int settle = 0; settle < 3; ++settle) { // the meter's frames overlap: let the level settle
            ASSERT_TRUE(Feed(0.9f));
            Advance(1);
            Recorder loud;
            Paint(loud); // the peaks take the loud curve
        }
        const std::vector<int> held = view->GetPeaks();
        ASSERT_TRUE(Feed(0.0005f));
        for (int repaint = 0; repaint < 4; ++repaint) {
            Advance(20);
            Recorder quiet;
            Paint(quiet);
        }
        const std::vector<int>& after = view->GetPeaks();
        const int column = view->GetFreqScale()->ValueToPixelRounded(0, 1000.0, true).value;
        if (c.falls)
            EXPECT_GT(after[size_t(column)], held[size_t(column)]);
        else
            EXPECT_EQ(after[size_t(column)], held[size_t(column)]);
    }
}

// An element of one analyzer leaves the side and right sequences empty; the stereo modes must
// read no further than what a result holds.
TEST(SpectrumViewModes, OneAnalyzerElementInStereoModes)
{
    UI::Native::PlatformSupportFactory::Instance().SetTickCount(1000);
    UI::Canvas canvas {"Spectrum"};
    UI::Frame frame {&canvas};
    MeterTest::Host host;
    Spectrum mono {&host, kRate, 1, 1};
    UI::SpectrumUI view(&frame, nullptr, "Spectrum UI", kRate, &mono, nullptr, nullptr);
    view.SetBounds(0, 0, kWidth, kHeight);
    for (uint32_t mode : {5u, 6u}) {
        SCOPED_TRACE(mode);
        mono.SetEnumParamValue(1, Spectrum::kDisplayMode, mode);
        SpectrumMeterResult result;
        result.fftSize = 1024;
        result.valueCount = 513;
        result.mid.assign(513, 0.25f);
        view.OnResults({&result}, {});
        Recorder picture;
        view.Draw(picture);
        EXPECT_EQ(view.GetValues().size(), 513u);
    }
}

// The view listens to the mid analyzer while it exists and lets it go with the panel, so that
// no FFT runs for a closed panel.
TEST_F(SpectrumView, ClosingThePanelReleasesTheAnalyzer)
{
    ASSERT_TRUE(view->IsRegistered());
    EXPECT_EQ(meter.GetListenerCount(Spectrum::kMid), 1);
    ASSERT_TRUE(Feed());
    view.reset();
    EXPECT_EQ(meter.GetListenerCount(Spectrum::kMid), 0);
    // Nothing analysed: no result reaches a watcher that stays.
    struct Watcher : UI::MeterUI<SpectrumMeterResult> {
        using MeterUI::MeterUI;
        void OnResults(const Batch& results, checked_value<unsigned>) override { delivered += int(results.size()); }
        int delivered = 0;
    } watcher(nullptr, meter.GetResultsDelegate().get());
    std::vector<float> l(512, 0.5f), r(512, 0.5f);
    float* channels[] = {l.data(), r.data()};
    for (int block = 0; block < 64; ++block) {
        meter.ProcessMainBus(512, channels);
        meter.ServiceUICommands();
    }
    EXPECT_EQ(watcher.delivered, 0);
}

// The stereo modes draw from two sequences: the view listens to both while a mode needs them
// and lets the second go when the mode changes back.
TEST_F(SpectrumView, StereoModesListenToTheirSecondAnalyzer)
{
    const auto analysed = [&](uint32_t analyzer) { return meter.GetListenerCount(analyzer) != 0; };
    meter.SetEnumParamValue(1, Spectrum::kDisplayMode, 6);
    ASSERT_TRUE(Feed());
    EXPECT_EQ(view->GetAnalyzerIndex(), unsigned(Spectrum::kMid));
    EXPECT_EQ(view->GetSecondAnalyzerIndex(), std::optional<unsigned>(Spectrum::kSide));
    EXPECT_TRUE(analysed(Spectrum::kSide));
    Recorder hybrid;
    Paint(hybrid);
    meter.SetEnumParamValue(1, Spectrum::kDisplayMode, 5);
    ASSERT_TRUE(Feed());
    EXPECT_EQ(view->GetAnalyzerIndex(), unsigned(Spectrum::kLeft));
    EXPECT_EQ(view->GetSecondAnalyzerIndex(), std::optional<unsigned>(Spectrum::kRight));
    EXPECT_FALSE(analysed(Spectrum::kSide));
    meter.SetEnumParamValue(1, Spectrum::kDisplayMode, 0);
    ASSERT_TRUE(Feed());
    EXPECT_EQ(view->GetSecondAnalyzerIndex(), std::nullopt);
    EXPECT_FALSE(analysed(Spectrum::kRight));
    EXPECT_TRUE(analysed(Spectrum::kMid));
}

TEST_F(SpectrumView, ScreenshotsOfCurveFillAndBars)
{
    std::vector<uint32_t> pixels(size_t(kWidth) * (kHeight + 4) * 3, 0xFF404040u);
    const auto shot = [&](int row) {
        Recorder picture;
        picture.DrawRect({0, kWidth - 1, 0, kHeight - 1}, 1, 0xFF101418u, 255);
        view->SetSpectrumColor(0, 0xFF53BCD2u);
        Paint(picture);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                pixels[size_t(row * (kHeight + 4) + y) * kWidth + size_t(x)] = picture.At(x, y);
    };
    ASSERT_TRUE(Feed());
    shot(0);
    view->SetFill(true);
    EXPECT_TRUE(meter.GetBoolParamValue(1, Spectrum::kFill));
    ASSERT_TRUE(Feed());
    shot(1);
    meter.SetEnumParamValue(1, Spectrum::kSpectrumType, Spectrum::kThirdOctave);
    ASSERT_TRUE(Feed());
    ASSERT_TRUE(Feed());
    shot(2);
    EXPECT_FALSE(WriteScreenshotPng(pixels, kWidth, (kHeight + 4) * 3, "spectrum-display.png").empty());
}

// In the plug-in's editor frame: once audio stops, two more results show and then the view
// freezes until audio runs again.
class SpectrumInEditor : public ::testing::Test, public PluginHostFixture {};

TEST_F(SpectrumInEditor, TwoResultsAfterAudioStops)
{
    ASSERT_EQ(Create(), 0);
    uint64_t clock = 1000000;
    Instance().SetClock([&] { return clock; });
    UI::Canvas canvas {"Spectrum"};
    const UI::Rect rect {0, 299, 0, 199};
    UI::DSPFrame frame(&canvas, 0, nullptr, nullptr, &Instance(), "Editor", &rect, nullptr);
    MeterTest::Host host;
    Spectrum meter {&host, kRate, 1};
    UI::SpectrumUI view(&frame, nullptr, "Spectrum UI", kRate, &meter, nullptr, nullptr);
    view.SetBounds(0, 0, kWidth, kHeight);
    unsigned shown = 0;
    const auto deliver = [&](float level) {
        SpectrumMeterResult result;
        result.fftSize = 1024;
        result.valueCount = 513;
        result.mid.assign(513, level);
        const std::vector<float> before = view.GetValues();
        view.OnResults({&result}, {});
        shown += view.GetValues() != before;
    };
    Block(256);
    deliver(0.1f);
    EXPECT_EQ(shown, 1u);
    clock += 3000; // no block for 3 s: audio has stopped
    ASSERT_FALSE(Instance().IsAudioRunning());
    for (float level : {0.2f, 0.3f, 0.4f, 0.5f})
        deliver(level);
    EXPECT_EQ(shown, 3u);
    EXPECT_FLOAT_EQ(view.GetValues()[0], 0.3f);
    Block(256);
    ASSERT_TRUE(Instance().IsAudioRunning());
    deliver(0.6f);
    EXPECT_EQ(shown, 4u);
}

} // namespace
