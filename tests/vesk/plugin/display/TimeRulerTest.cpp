#include "vesk/display/TimeRuler.h"
#include "vesk/display/TimeRulerSteps.h"
#include "vesk/display/VeskTimeRuler.h"

#include "Canvas/UI/support/ScreenshotPng.h"
#include "Canvas/UI/support/TextFixture.h"
#include "platform/os/TestLocales.h"
#include "vesk/ui/VeskPalette.h"

#include "ui/controls/Text.h"
#include "ui/core/DIBSection.h"
#include "ui/core/MemoryDrawContext.h"
#include "ui/core/PlatformSupportFactory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double kRate = 44100.0;
constexpr int kWidth = 800;

// A ruler over a time scale of 800 pixels in a frame with a native window, so that input takes
// the frame's routing; fonts 0 and 2 are the mono test face.
class RulerFixture : public TextFixture::Canvas {
protected:
    RulerFixture()
    {
        canvas.SetFont(2, font);
        canvas.SetPalette(std::make_unique<UI::VeskPalette>());
        native = platform.CreateNativeWindow(0, false);
        surface.SetSize({900, 100});
        host = std::make_unique<UI::Frame>(&canvas, native, &surface, UI::Point {}, UI::Rect {0, 899, 0, 99});
        scale.SetPixelWidth(kWidth);
    }
    ~RulerFixture() override
    {
        ruler.reset();
        host.reset();
        platform.DestroyNativeWindow(native);
    }

    template <typename R = UI::TimeRuler> R& Make(int mode)
    {
        std::unique_ptr<R> made;
        if constexpr (std::is_same_v<R, UI::VeskTimeRuler>)
            made = std::make_unique<R>(&audio, host.get(), nullptr, "Ruler", &scale, mode);
        else
            made = std::make_unique<R>(&audio, host.get(), nullptr, "Ruler", &scale, mode, UI::TimeRuler::LabelFont {});
        R& r = *made;
        ruler = std::move(made);
        host->AddTopLevelWindow(&r);
        r.SetBounds(0, 0, kWidth, 19);
        return r;
    }
    // Source and view in samples.
    void Show(uint64_t length, uint64_t first, uint64_t last)
    {
        scale.SetLength(length);
        scale.SetVisibleRange({first, last}, true);
    }
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const auto& label : ruler->GetLabels())
            texts.push_back(label.text.CStr());
        return texts;
    }
    std::vector<std::string> ShownTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& label : ruler->GetLabels())
            if (label.window->IsVisible())
                texts.push_back(label.text.CStr());
        return texts;
    }
    // Minor ticks strictly between the first two major ticks.
    size_t MinorTicksPerLabel() const
    {
        const auto& major = ruler->GetMajorTicks();
        if (major.size() < 2)
            return 0;
        return size_t(std::count_if(ruler->GetMinorTicks().begin(), ruler->GetMinorTicks().end(), [&](const auto& t) {
            return t.position > major[0].position && t.position < major[1].position;
        }));
    }
    std::string Unit() const { return ruler->GetUnitLabel()->GetLabelText().CStr(); }
    bool Mouse(UI::MouseEventKind type, UI::Point p, unsigned flags = 0, int extra = 0)
    {
        return host->DispatchMouseEvent(UI::MouseEvent(type, p, UI::MouseModifiers::FromBits(flags), extra));
    }
    value_range<unsigned long long> ViewRange() const { return scale.GetVisibleRange(); }

    UI::Native::PlatformSupportFactory& platform = UI::Native::PlatformSupportFactory::Instance();
    UI::Native::NativeWindow native = 0;
    UI::MemoryDrawContext surface {"Ruler frame"};
    std::unique_ptr<UI::Frame> host;
    UI::AudioCanvas audio {float(kRate)};
    UI::TimeScale scale {"Time", 0, 0};
    std::unique_ptr<UI::TimeRuler> ruler;
};

using TimeRulerTest = RulerFixture;

uint64_t Seconds(double s)
{
    return uint64_t(s * kRate);
}

// The step, texts, minor ticks and unit for views from a few samples to hours.
TEST_F(TimeRulerTest, StepsAndTextsFollowTheZoom)
{
    struct Case {
        const char* name;
        int mode;
        uint64_t length;
        std::vector<std::string> firstTexts;
        size_t labels;
        size_t minorPerLabel;
        const char* unit;
    } cases[] = {
        {"10 s", 0, Seconds(10), {"0", "1", "2"}, 10, 4, "s"},
        {"90 s", 0, Seconds(90), {"0:00", "0:05", "0:10"}, 18, 4, "hms"},
        {"3 h", 0, Seconds(3 * 3600), {"0:00:00", "0:20:00", "0:40:00", "1:00:00"}, 9, 1, "hms"},
        {"0.5 s", 0, Seconds(0.5), {"0.00", "0.05", "0.10"}, 10, 4, "s"},
        {"176 samples", 0, 176, {"0.0000", "0.0005", "0.0010"}, 8, 4, "s"},
        {"100 samples", 1, 100, {"0", "5", "10"}, 20, 4, "smp"},
        {"10 samples", 1, 10, {"0", "1", "2"}, 10, 0, "smp"},
        {"20 million samples", 1, 20000000, {"0", "2000000", "4000000"}, 10, 1, "smp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ruler.reset();
        Show(c.length, 0, c.length - 1);
        Make(c.mode);
        const auto texts = Texts();
        ASSERT_GE(texts.size(), c.firstTexts.size());
        EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + long(c.firstTexts.size())), c.firstTexts);
        EXPECT_EQ(texts.size(), c.labels);
        EXPECT_EQ(MinorTicksPerLabel(), c.minorPerLabel);
        EXPECT_EQ(Unit(), c.unit);
    }
    // The last of the 90 s labels, and a label with hours and a fraction.
    ruler.reset();
    Show(Seconds(90), 0, Seconds(90) - 1);
    Make(0);
    EXPECT_EQ(Texts().back(), "1:25");
}

TEST_F(TimeRulerTest, LabelsCentredOnTheirTicksAndHiddenAtTheEdges)
{
    Show(Seconds(10), 0, Seconds(10) - 1);
    auto& r = Make(0);
    ASSERT_EQ(r.GetLabels().size(), r.GetMajorTicks().size());
    for (const auto& label : r.GetLabels()) {
        const UI::Rect b = label.window->GetBounds();
        EXPECT_EQ(b.left, label.pixel - b.Width() / 2) << label.text;
        EXPECT_EQ(b.top, 4);
    }
    // "0" starts left of the ruler (and inside the unit label): hidden, its tick kept.
    EXPECT_FALSE(r.GetLabels()[0].window->IsVisible());
    EXPECT_EQ(r.GetMajorTicks()[0].pixel, 0);
    EXPECT_TRUE(r.GetLabels()[1].window->IsVisible());
    EXPECT_EQ(r.GetMajorTickPixels().size(), r.GetMajorTicks().size());
    EXPECT_EQ(r.Height(), 19);
}

// A rate of 0 would divide by zero, and a spacing of 0 gives a step of 0 that never ends the
// label loop: such rulers show nothing, and a good setting brings the labels back.
TEST_F(TimeRulerTest, ZeroRateOrSpacingShowsNothing)
{
    Show(Seconds(10), 0, Seconds(10) - 1);
    for (int mode : {0, 2}) {
        SCOPED_TRACE(mode);
        auto& r = Make(mode);
        audio.SetSampleRate(0.0f);
        EXPECT_TRUE(r.GetLabels().empty());
        EXPECT_TRUE(r.GetMajorTicks().empty() && r.GetMinorTicks().empty());
        audio.SetSampleRate(float(kRate));
        EXPECT_FALSE(r.GetLabels().empty());
    }
    auto& r = Make(0);
    r.SetMinLabelSpacing(0);
    EXPECT_TRUE(r.GetLabels().empty());
    EXPECT_TRUE(r.GetMinorTicks().empty());
    r.SetMinLabelSpacing(50);
    EXPECT_EQ(r.GetLabels().size(), 10u);
}

// Ten thousand hours of timecode on 800 pixels would ask for a label every hour, far more than
// the ruler can show: the layout stops at 2 x width + 2.
TEST_F(TimeRulerTest, EveryLayoutStopsAtTwiceTheWidth)
{
    const uint64_t length = Seconds(10000.0 * 3600.0);
    Show(length, 0, length - 1);
    auto& r = Make(2);
    EXPECT_EQ(r.GetLabels().size(), size_t(2 * kWidth + 2));
    EXPECT_EQ(Texts()[1], "01:00:00:00");
}

TEST_F(TimeRulerTest, OnlyANewWidthRebuilds)
{
    Show(Seconds(10), 0, Seconds(10) - 1);
    auto& r = Make(0);
    int rebuilds = 0;
    r.TicksChanged.connect([&] { ++rebuilds; });
    r.SetBounds(10, 0, kWidth, 19);
    EXPECT_EQ(rebuilds, 0);
    r.SetBounds(10, 0, kWidth / 2, 19);
    EXPECT_EQ(rebuilds, 1);
}

TEST_F(TimeRulerTest, EmptyRangeOrNarrowRulerKeepsNoLabels)
{
    Show(Seconds(10), 0, Seconds(10) - 1);
    auto& r = Make(0);
    int changes = 0;
    r.TicksChanged.connect([&] { ++changes; });
    std::vector<std::shared_ptr<UI::Text>> windows; // kept alive past the rebuilds
    for (const auto& label : r.GetLabels())
        windows.push_back(label.window);
    scale.SetVisibleRange({5, 4});
    EXPECT_TRUE(r.GetLabels().empty());
    EXPECT_EQ(changes, 0);
    for (const auto& w : windows)
        EXPECT_FALSE(w->IsVisible());
    scale.SetVisibleRange({0, Seconds(10) - 1});
    EXPECT_EQ(changes, 1);
    r.SetBounds(0, 0, 1, 19);
    EXPECT_TRUE(r.GetLabels().empty());
}

// A scroll of one label step takes back the windows of the texts that stay; the ones nobody took
// go at the following rebuild.
TEST_F(TimeRulerTest, LabelWindowsAreRecycledByText)
{
    Show(Seconds(20), 0, Seconds(10) - 1);
    auto& r = Make(0);
    const auto windowOf = [&](const char* text) -> UI::Text* {
        for (const auto& label : r.GetLabels())
            if (label.text == text)
                return label.window.get();
        return nullptr;
    };
    UI::Text* five = windowOf("5");
    ASSERT_NE(five, nullptr);
    const size_t children = r.GetChildren().size();
    scale.SetVisibleRange({Seconds(1), Seconds(11) - 1});
    EXPECT_EQ(windowOf("5"), five);
    for (int i = 2; i <= 9; ++i)
        scale.SetVisibleRange({Seconds(i), Seconds(i + 10) - 1});
    // Labels, the ones recycled from the previous layout and the unit label.
    EXPECT_LE(r.GetChildren().size(), r.GetLabels().size() + r.GetRecycledCount() + 1);
    EXPECT_LE(r.GetChildren().size(), children + 10);
}

// 3 samples a pixel: a notch in that rounds back to 3 moves to 2; at 2 the notch is not snapped.
// Wheel, drag and double click come through the frame.
TEST_F(TimeRulerTest, WheelSnapsToWholeSamplesPerPixel)
{
    Show(100000, 0, 3 * kWidth - 1);
    Make(1);
    EXPECT_TRUE(Mouse(UI::MouseEventKind::Wheel, {0, 5}, 0, 120));
    EXPECT_EQ(ViewRange().last - ViewRange().first + 1, 2u * kWidth);
    EXPECT_EQ(ViewRange().first, 0u); // the left edge stays under the pointer
    Mouse(UI::MouseEventKind::Wheel, {0, 5}, 0, 120);
    EXPECT_EQ(ViewRange().last - ViewRange().first + 1, 1333u);
    // Out: 1333 x 1.2 = 1600 is exactly 2 a pixel, so it stays.
    Mouse(UI::MouseEventKind::Wheel, {0, 5}, 0, -120);
    EXPECT_EQ(ViewRange().last - ViewRange().first + 1, 1600u);
    Mouse(UI::MouseEventKind::Wheel, {0, 5}, 0, -120);
    EXPECT_EQ(ViewRange().last - ViewRange().first + 1, 2400u);
    Mouse(UI::MouseEventKind::LeftDoubleClick, {400, 5}, UI::MouseFlag::kLeft);
    EXPECT_EQ(ViewRange(), (value_range<unsigned long long> {0, 99999}));
}

TEST_F(TimeRulerTest, DragScrollsAndAutoScrollsWithoutJumps)
{
    Show(80000, 8000, 15999); // 10 samples a pixel
    auto& r = Make(1);
    int started = 0, ended = 0, right = 0;
    r.DragStarted.connect([&] { ++started; });
    r.DragEnded.connect([&] { ++ended; });
    r.RightClicked.connect([&] { ++right; });
    Mouse(UI::MouseEventKind::LeftDown, {400, 5}, UI::MouseFlag::kLeft);
    EXPECT_EQ(started, 1);
    EXPECT_EQ(host->GetCaptureWindow(), &r);
    // The grabbed sample (12005, the middle of column 400) follows the pointer: 100 pixels
    // left is 1000 samples later.
    Mouse(UI::MouseEventKind::Move, {300, 5}, UI::MouseFlag::kLeft);
    EXPECT_EQ(ViewRange().first, 9005u);
    // Outside only the flag; held left of the ruler the view moves later by a tenth a step.
    Mouse(UI::MouseEventKind::Move, {-100, 5}, UI::MouseFlag::kLeft);
    EXPECT_EQ(ViewRange().first, 9005u);
    r.AutoScroll({-100, 5});
    EXPECT_EQ(ViewRange().first, 9805u);
    r.AutoScroll({kWidth + 100, 5});
    EXPECT_EQ(ViewRange().first, 9405u);
    r.AutoScroll({400, 5}); // inside: nothing
    EXPECT_EQ(ViewRange().first, 9405u);
    // Coming back re-anchors where the pointer is (14410 at column 500).
    Mouse(UI::MouseEventKind::Move, {500, 5}, UI::MouseFlag::kLeft);
    EXPECT_EQ(ViewRange().first, 9410u);
    Mouse(UI::MouseEventKind::Move, {450, 5}, UI::MouseFlag::kLeft);
    EXPECT_EQ(ViewRange().first, 9910u);
    Mouse(UI::MouseEventKind::LeftUp, {450, 5});
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(host->GetCaptureWindow(), nullptr);
    r.AutoScroll({-100, 5}); // no capture: nothing
    EXPECT_EQ(ViewRange().first, 9910u);
    Mouse(UI::MouseEventKind::RightDown, {10, 5}, UI::MouseFlag::kRight);
    Mouse(UI::MouseEventKind::RightUp, {10, 5});
    EXPECT_EQ(right, 1);
}

// The user's decimal separator, read when the program loads.
TEST_F(TimeRulerTest, FractionsUseTheUsersSeparator)
{
    const auto locales = TestLocales::Build("de_DE", "UTF-8");
    if (!locales)
        GTEST_SKIP() << "localedef is not available";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    setenv("LOCPATH", locales->c_str(), 1);
    setenv("LC_NUMERIC", "de_DE.UTF-8", 1);
    EXPECT_EXIT(
        {
            Show(Seconds(0.5), 0, Seconds(0.5) - 1);
            Make(0);
            const auto texts = Texts();
            std::exit(std::find(texts.begin(), texts.end(), "0,25") != texts.end() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    unsetenv("LC_NUMERIC");
    unsetenv("LOCPATH");
}

using TimecodeRulerTest = RulerFixture;

TEST_F(TimecodeRulerTest, ThreeLayouts)
{
    struct Case {
        const char* name;
        uint64_t length;
        std::vector<std::string> firstTexts;
        size_t minorPerLabel;
    } cases[] = {
        // 13.3 pixels a second: 10 s steps, one minor tick at 5 s.
        {"60 s", Seconds(60), {"00:00:00:00", "00:00:10:00"}, 1},
        // 80 pixels a second but 2.7 a frame: a label a second, a minor tick every 2 frames.
        {"10 s", Seconds(10), {"00:00:00:00", "00:00:01:00", "00:00:02:00"}, 14},
        // 26.7 pixels a frame: every 3 frames.
        {"30 frames", Seconds(1), {"00:00:00:00", "00:00:00:03", "00:00:00:06"}, 2},
        // 200 pixels a frame: half frames, one decimal.
        {"4 frames", 4 * 1470, {"00:00:00:00.0", "00:00:00:00.5", "00:00:00:01.0"}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ruler.reset();
        Show(c.length, 0, c.length - 1);
        Make(2);
        const auto texts = Texts();
        ASSERT_GE(texts.size(), c.firstTexts.size());
        EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + long(c.firstTexts.size())), c.firstTexts);
        EXPECT_EQ(MinorTicksPerLabel(), c.minorPerLabel);
        EXPECT_EQ(Unit(), "fr");
    }
}

// Between two once-a-second labels the frames layout still shows where the view is.
TEST_F(TimecodeRulerTest, FramesLayoutWithNoLabelShowsTheCentre)
{
    scale.SetPixelWidth(120);
    Show(Seconds(10), 5 * 1470, 25 * 1470 - 1);
    auto& r = Make(2);
    r.SetBounds(0, 0, 120, 19);
    ASSERT_EQ(ShownTexts(), (std::vector<std::string> {"00:00:00:15"})) << testing::PrintToString(Texts());
    EXPECT_TRUE(r.GetMajorTicks().empty());
    EXPECT_FALSE(r.GetMinorTicks().empty());
}

// Records where lines go, over a real surface.
struct LineRecorder : UI::MemoryDrawContext {
    LineRecorder() : UI::MemoryDrawContext("Lines")
    {
        SetSize({kWidth, 19});
        SetClipRect({0, kWidth - 1, 0, 18});
        DrawRect({0, kWidth - 1, 0, 18}, 1, 0xFF202020u, 255);
    }
    void DrawLine(const UI::Point& from, const UI::Point& to, uint32_t color, bool aa, unsigned alpha) override
    {
        columns.push_back(from.x);
        UI::MemoryDrawContext::DrawLine(from, to, color, aa, alpha);
    }
    std::vector<int> columns;
};

TEST_F(TimeRulerTest, ProductRulerKeepsTheUnitLabelAndTheRightEndClear)
{
    Show(190, 0, 189); // the tick of "180" lands at column 760
    auto& r = Make<UI::VeskTimeRuler>(1);
    // The first resize's layout still saw no reserved zone; the next one keeps it clear.
    ASSERT_EQ(Texts().back(), "180");
    EXPECT_TRUE(r.GetLabels().back().window->IsVisible());
    scale.SetVisibleRange({0, 189}, true);
    EXPECT_EQ(Unit(), "smp");
    const UI::Rect unit = r.GetUnitLabel()->GetBounds();
    EXPECT_EQ(unit.left, 2);
    EXPECT_EQ(unit.top, 0);
    for (const auto& t : r.GetMajorTicks())
        EXPECT_GE(t.pixel, unit.right + 5);
    for (const auto& t : r.GetMinorTicks())
        EXPECT_GE(t.pixel, unit.right + 5);
    EXPECT_EQ(r.GetLabelColor(), 0xFF868686u);
    bool tickInZone = false;
    for (const auto& label : r.GetLabels()) {
        const UI::Rect b = label.window->GetBounds();
        EXPECT_EQ(b.left, label.pixel + 3);
        if (b.right >= kWidth - 40) {
            EXPECT_FALSE(label.window->IsVisible()) << label.text;
        }
        tickInZone = tickInZone || label.pixel >= kWidth - 40;
    }
    EXPECT_TRUE(tickInZone);
    LineRecorder lines;
    r.Draw(lines);
    ASSERT_FALSE(lines.columns.empty());
    for (int x : lines.columns)
        EXPECT_LT(x, kWidth - 40);
}

// The palette editor's change recolours labels and unit label in place.
TEST_F(TimeRulerTest, ProductRulerTakesNewPaletteColoursWithoutARebuild)
{
    Show(Seconds(10), 0, Seconds(10) - 1);
    auto& r = Make<UI::VeskTimeRuler>(0);
    int rebuilds = 0;
    r.TicksChanged.connect([&] { ++rebuilds; });
    const UI::Text* label = r.GetLabels()[1].window.get();
    canvas.SetPaletteColor("RulerLabelColor", 0xFF00C000u);
    r.OnPaletteChanged();
    EXPECT_EQ(rebuilds, 0);
    EXPECT_EQ(r.GetLabels()[1].window.get(), label);
    EXPECT_EQ(label->GetColor(), 0xFF00C000u);
    EXPECT_EQ(r.GetUnitLabel()->GetColor(), 0xFF00C000u);
    EXPECT_EQ(r.GetUnitLabel()->GetDropShadowColor(), 0xFF131313u);
}

TEST_F(TimeRulerTest, ScreenshotsInThreeModes)
{
    Show(Seconds(90), 0, Seconds(12) - 1);
    const int height = 6 * 24; // seconds, samples and timecode; each base, then product
    std::vector<uint32_t> pixels(size_t(kWidth) * height, 0xFF404040u);
    for (int mode = 0; mode < 3; ++mode) {
        for (bool product : {false, true}) {
            ruler.reset();
            if (product)
                Make<UI::VeskTimeRuler>(mode);
            else
                Make(mode);
            UI::MemoryDrawContext picture("Ruler");
            picture.SetSize({kWidth, 19});
            picture.SetClipRect({0, kWidth - 1, 0, 18});
            picture.DrawRect({0, kWidth - 1, 0, 18}, 1, 0xFF303030u, 255);
            ruler->Draw(picture);
            EXPECT_FALSE(ShownTexts().empty());
            const int row = (mode * 2 + (product ? 1 : 0)) * 24;
            const uint32_t* from = picture.GetSurface()->Pixels();
            for (int y = 0; y < 19; ++y)
                std::copy_n(from + size_t(y) * picture.GetSurface()->Stride(), kWidth,
                            pixels.begin() + long((row + y) * kWidth));
        }
    }
    EXPECT_FALSE(WriteScreenshotPng(pixels, kWidth, height, "time-rulers.png").empty());
}

// The spacing's exponent comes from the single-precision logarithm: a spacing that is a power of
// ten as a float keeps that power, where the double of the float lies just above it.
TEST(TimeRulerSteps, ExponentsFollowTheSinglePrecisionLogarithm)
{
    const struct {
        float spacing;
        int exponent;
    } cases[] = {{0.1f, -1}, {0.01f, -2}, {1.0f, 0}, {1000.0f, 3}, {0.5f, 0}, {250.0f, 3}, {1e-37f, -1000000000}};
    for (const auto& c : cases)
        EXPECT_EQ(UI::TimeRulerCeilLog10(c.spacing), c.exponent) << c.spacing;
    EXPECT_EQ(UI::RulerSteps::CeilLog10(0.1f), 0) << "the double form the frequency ruler keeps";
}

} // namespace
