#include "vesk/plugin/meter/MeterTestSupport.h"

#include "vesk/display/StereoLevelMeterView.h"
#include "vesk/meter/SimpleLevelMeter.h"

#include "Canvas/UI/support/MouseEvents.h"
#include "Canvas/UI/support/ScreenshotPng.h"
#include "ui/core/Canvas.h"
#include "ui/core/DIBSection.h"
#include "ui/core/DIBits.h"
#include "ui/core/Frame.h"
#include "ui/core/MemoryDrawContext.h"
#include "ui/core/PlatformSupportFactory.h"

#include "kvbase/util/ValueRange.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

using MeterResults::SimpleStereoLevelResult;

namespace {

constexpr uint32_t kUnlit = 0xFF202020u;
constexpr uint32_t kLit = 0xFF40C040u;
constexpr uint32_t kOver = 0xFFE02020u;

// The skin's two images, 15 x 48: two bars of 7 pixels, 16 lights of 3 pixels, the top one red.
std::shared_ptr<UI::DIBits> MeterImage(bool lit)
{
    auto image = UI::DIBits::Create(15, 48, 0xFF000000u, true);
    for (int bar = 0; bar < 2; ++bar)
        for (int light = 0; light < 16; ++light)
            for (int row = 0; row < 2; ++row)
                for (int x = 0; x < 7; ++x)
                    image->At(bar * 8 + x, light * 3 + row) = !lit ? kUnlit : light == 0 ? kOver : kLit;
    return image;
}

// The view as the global panel lays it out, on the manual clock, fed through the level meter.
struct LevelView : ::testing::Test {
    LevelView()
    {
        platform.SetTickCount(now);
        view.SetIntProperty("Level Meter Channel Spacing", 1);
        view.SetIntProperty("Level Meter Channel Width", 7);
        view.SetIntProperty("Level Meter Light Height", 3);
        view.SetIntProperty("Level Meter Number of Levels", 15);
    }
    ~LevelView() override { platform.SetTickCount(0); }

    // One reading of both channels, delivered through the meter framework.
    void Deliver(float left, float right)
    {
        SimpleStereoLevelResult result;
        result.left = left;
        result.right = right;
        const UI::StereoLevelMeterView::Batch batch {&result};
        view.OnResults(batch, {});
    }
    void Advance(uint32_t ms) { platform.SetTickCount(now += ms); }
    static float Db(float db) { return std::pow(10.0f, db / 20.0f); }
    // The pixel at (x, y) after a full draw.
    uint32_t Pixel(int x, int y)
    {
        UI::MemoryDrawContext picture("Meter");
        picture.SetSize({15, 48});
        picture.SetClipRect({0, 14, 0, 47});
        view.Draw(picture);
        return picture.GetSurface()->Pixels()[size_t(y) * picture.GetSurface()->Stride() + x] | 0xFF000000u;
    }

    UI::Native::PlatformSupportFactory& platform = UI::Native::PlatformSupportFactory::Instance();
    uint32_t now = 100000;
    UI::Canvas canvas {"Meter"};
    UI::Frame frame {&canvas};
    MeterTest::Host host;
    DSP::SimpleLevelMeter meter {&host, 44100.0f, 1, String("Level Meter")};
    UI::StereoLevelMeterView view {
        &frame, nullptr, "Level Meter", meter.GetResultsDelegate().get(), MeterImage(false), MeterImage(true)};
};

TEST_F(LevelView, LevelsBecomeLights)
{
    EXPECT_EQ(view.Width(), 15);
    EXPECT_EQ(view.Height(), 48);
    struct Case {
        float level;
        int lights;
        bool clip;
    } cases[] = {
        {Db(-4.0f), 15, false},
        {Db(-30.0f), 8, false},
        {1.0f, 15, false}, // 0 dBFS is not above the top
        {0.0f, 0, false},
        {-1.0f, 0, false},
        {1e-20f, 0, false}, // below 2^-63
        {std::numeric_limits<float>::quiet_NaN(), 0, false},
        // 1.000001 is the float 1.00000095, 8.28e-6 dB: the next float is the first over.
        {1.000001f, 15, false},
        {1.0000012f, 16, true},
        {std::numeric_limits<float>::infinity(), 16, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        UI::StereoLevelMeterView fresh(&frame, nullptr, "Fresh", nullptr, MeterImage(false), MeterImage(true));
        fresh.SetIntProperty("Level Meter Number of Levels", 15);
        SimpleStereoLevelResult result;
        result.left = c.level;
        result.right = 0.0f;
        fresh.OnResults({&result}, {});
        EXPECT_EQ(fresh.GetLevelIndex()[0], c.lights);
        EXPECT_EQ(fresh.GetPeakIndex()[0], c.lights);
        EXPECT_EQ(fresh.GetClip()[0], c.clip);
        EXPECT_FALSE(std::isnan(fresh.GetPeakDb()[0])); // a NaN would stick: it never compares as lower
        EXPECT_EQ(fresh.GetLevelIndex()[1], 0);
        EXPECT_FALSE(fresh.GetClip()[1]);
    }
}

TEST_F(LevelView, BarsRiseAtOnceFallOneLightAnUpdateAndPeaksHold400Ms)
{
    Deliver(2.0f, Db(-3.0f));
    EXPECT_EQ(view.GetLevelIndex()[0], 16);
    for (int update = 1; update <= 16; ++update) {
        Advance(10);
        Deliver(0.0f, 0.0f);
        EXPECT_EQ(view.GetLevelIndex()[0], 16 - update);
    }
    // The right channel's -3 dB peak stays 400 ms, then takes the current level.
    EXPECT_EQ(view.GetPeakIndex()[1], view.LightIndexFor(-3.0f));
    Advance(400 - 160 - 1);
    Deliver(0.0f, 0.0f);
    EXPECT_EQ(view.GetPeakIndex()[1], view.LightIndexFor(-3.0f));
    Advance(1);
    Deliver(0.0f, 0.0f);
    EXPECT_EQ(view.GetPeakIndex()[1], 0);
    // The clip light stays until the view is clicked; the peaks drop to the bar tops.
    EXPECT_TRUE(view.GetClip()[0]);
    Deliver(Db(-30.0f), Db(-30.0f));
    view.OnMouseDown(TestMouse::Down({3, 3}));
    EXPECT_FALSE(view.GetClip()[0]);
    EXPECT_EQ(view.GetPeakIndex(), view.GetLevelIndex());
    // The next update seeds the hold from the current level.
    Advance(10);
    Deliver(Db(-40.0f), Db(-40.0f));
    EXPECT_EQ(view.GetPeakDb()[0], UI::StereoLevelMeterView::LevelDb(Db(-40.0f)));
}

// The light count and the decibel range a batch places its levels on follow their design
// properties, whether a layout gives them or code sets them, also after readings have arrived.
TEST_F(LevelView, TheScaleFollowsItsPropertiesBetweenBatches)
{
    Deliver(Db(-30.0f), 0.0f);
    EXPECT_EQ(view.LightIndexFor(-30.0f), 8); // half of the 60 dB under 16 lights
    view.SetIntProperty("Level Meter Number of Levels", 7);
    EXPECT_EQ(view.LightIndexFor(-30.0f), 4);
    Advance(500);
    Deliver(Db(-30.0f), 0.0f);
    EXPECT_EQ(view.GetPeakIndex()[0], 4);
    EXPECT_TRUE(view.SetProperty("Level Meter dB Range", value_range<float> {-40.0f, 0.0f}));
    EXPECT_EQ(view.LightIndexFor(-30.0f), 2); // a quarter of the way up 8 lights
    Advance(500);
    Deliver(Db(-30.0f), 0.0f);
    EXPECT_EQ(view.GetPeakIndex()[0], 2);
}

// The tick counter wraps every 49.7 days: a fresh view late in a lap seeds its hold, and a peak
// set just before the wrap still holds after it.
TEST_F(LevelView, HoldSurvivesTheTickCounterWrapping)
{
    platform.SetTickCount(now = 0xFFFFFF00u);
    Deliver(Db(-3.0f), 0.0f);
    const int held = view.GetPeakIndex()[0];
    EXPECT_EQ(held, view.LightIndexFor(-3.0f));
    Advance(0x10);
    Deliver(Db(-50.0f), 0.0f);
    EXPECT_EQ(view.GetPeakIndex()[0], held);
    Advance(0x100 + 10); // 282 ms: past zero, still held
    Deliver(Db(-50.0f), 0.0f);
    EXPECT_EQ(view.GetPeakIndex()[0], held);
    Advance(200);
    Deliver(Db(-50.0f), 0.0f);
    EXPECT_EQ(view.GetPeakIndex()[0], view.LightIndexFor(-50.0f));
}

// Readings from the element reach the lights, and an unchanged reading draws nothing new.
TEST_F(LevelView, ReadingsArriveThroughTheMeterAndPaintTheLights)
{
    std::vector<float> l(256, 0.9f), r(256, 0.02f);
    float* channels[] = {l.data(), r.data()};
    for (int block = 0; block < 2; ++block) {
        meter.ProcessMainBus(256, channels);
        meter.ServiceUICommands();
    }
    EXPECT_GT(view.GetLevelIndex()[0], view.GetLevelIndex()[1]);
    EXPECT_GT(view.GetLevelIndex()[1], 0);

    // Pixel probes: the left bar lit up to its top light, the right bar's top unlit.
    view.SetIntProperty("Level Meter Number of Levels", 15);
    Deliver(Db(-4.0f), Db(-30.0f)); // 15 and 8 lights
    for (int u = 0; u < 16; ++u) {  // let the bars settle where they were sent
        Advance(500);
        Deliver(Db(-4.0f), Db(-30.0f));
    }
    EXPECT_EQ(Pixel(3, 47 - 1), kLit);           // bottom light, left
    EXPECT_EQ(Pixel(3, 48 - 15 * 3), kLit);      // 15th light, left
    EXPECT_EQ(Pixel(3, 0), kUnlit);              // over light, left
    EXPECT_EQ(Pixel(8 + 3, 48 - 8 * 3), kLit);   // 8th light, right
    EXPECT_EQ(Pixel(8 + 3, 48 - 9 * 3), kUnlit); // 9th light, right
    Deliver(2.0f, Db(-30.0f));
    EXPECT_EQ(Pixel(3, 0), kOver);

    // A screenshot of the meter empty, partly lit and clipping.
    std::vector<uint32_t> pixels(size_t(15 * 3 + 10) * 48, 0xFF404040u);
    const auto shot = [&](int x0) {
        UI::MemoryDrawContext picture("Meter");
        picture.SetSize({15, 48});
        picture.SetClipRect({0, 14, 0, 47});
        view.Draw(picture);
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 15; ++x)
                pixels[size_t(y) * 55 + size_t(x0 + x)] =
                    picture.GetSurface()->Pixels()[size_t(y) * picture.GetSurface()->Stride() + x];
    };
    shot(40);
    view.OnMouseDown(TestMouse::Down({1, 1}));
    for (int u = 0; u < 17; ++u) {
        Advance(500);
        Deliver(0.0f, 0.0f);
    }
    shot(0);
    Deliver(Db(-12.0f), Db(-6.0f));
    shot(20);
    EXPECT_FALSE(WriteScreenshotPng(pixels, 55, 48, "level-meter.png").empty());
}

} // namespace
