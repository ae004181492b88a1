#include "vesk/display/FreqRuler.h"
#include "vesk/display/VeskFreqRuler.h"

#include "Canvas/UI/support/ScreenshotPng.h"
#include "Canvas/UI/support/TextFixture.h"
#include "platform/window/HeadlessWindowSystem.h"
#include "platform/window/Messages.h"
#include "vesk/ui/VeskPalette.h"

#include "ui/controls/Text.h"
#include "ui/core/DIBSection.h"
#include "ui/core/MemoryDrawContext.h"
#include "ui/core/PlatformSupportFactory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// A ruler over a frequency scale in a frame with a native window, so that input takes the
// frame's routing; fonts 0 and 2 are the mono test face.
class FreqRulerFixture : public TextFixture::Canvas {
protected:
    FreqRulerFixture()
    {
        canvas.SetFont(2, font);
        canvas.SetPalette(std::make_unique<UI::VeskPalette>());
        native = platform.CreateNativeWindow(0, false);
        surface.SetSize({700, 700});
        host = std::make_unique<UI::Frame>(&canvas, native, &surface, UI::Point {}, UI::Rect {0, 699, 0, 699});
        scale.laneCount = 1;
        scale.SetLimits(0.0f, 22050.0f);
        scale.SetRange({0.0f, 22050.0f});
        scale.SetScaleType(UI::FreqScale::kLinear);
    }
    ~FreqRulerFixture() override
    {
        ruler.reset();
        host.reset();
        platform.DestroyNativeWindow(native);
    }

    template <typename R = UI::FreqRuler> R& Make(int orientation, int length, int thickness = 41)
    {
        std::unique_ptr<R> made;
        UI::FreqScale* axis = &scale;
        if (orientation == UI::FreqRuler::kVertical) {
            ruler.reset();
            column.laneCount = scale.laneCount;
            column.SetLimits(scale.GetLimits().first, scale.GetLimits().last);
            column.SetRange(scale.GetRange());
            column.SetScaleType(scale.GetScaleType());
            axis = &column;
        }
        if constexpr (std::is_same_v<R, UI::VeskFreqRuler>)
            made = std::make_unique<R>(&audio, host.get(), nullptr, "Ruler", orientation, axis, thickness, false,
                                       false);
        else
            made = std::make_unique<R>(&audio, host.get(), nullptr, "Ruler", orientation, axis, thickness, true,
                                       std::nullopt);
        R& r = *made;
        ruler = std::move(made);
        host->AddTopLevelWindow(&r);
        if (orientation == UI::FreqRuler::kHorizontal)
            r.SetBounds(0, 0, length, thickness);
        else
            r.SetBounds(0, 0, thickness, length);
        return r;
    }
    std::vector<std::string> Texts(bool shownOnly = false) const
    {
        std::vector<std::string> texts;
        for (const auto& label : ruler->GetLabels())
            if (!shownOnly || label.window->IsVisible())
                texts.push_back(label.window->GetLabelText().CStr());
        return texts;
    }
    bool Mouse(UI::MouseEventKind type, UI::Point p, unsigned flags = 0, int extra = 0)
    {
        return host->DispatchMouseEvent(UI::MouseEvent(type, p, UI::MouseModifiers::FromBits(flags), extra));
    }
    Platform::Window::HeadlessWindowSystem& Windows()
    {
        return dynamic_cast<Platform::Window::HeadlessWindowSystem&>(Platform::Window::WindowSystem::Current());
    }

    UI::Native::PlatformSupportFactory& platform = UI::Native::PlatformSupportFactory::Instance();
    UI::Native::NativeWindow native = 0;
    UI::MemoryDrawContext surface {"Ruler frame"};
    std::unique_ptr<UI::Frame> host;
    UI::AudioCanvas audio {44100.0f};
    // Vertical rulers stand beside spectrograms, whose scales count up from the bottom.
    UI::FreqScale scale {"Freq", false};
    UI::FreqScale column {"Freq", true}; // takes the settings of scale for vertical rulers
    std::unique_ptr<UI::FreqRuler> ruler;
};

using FreqRulerTest = FreqRulerFixture;

TEST_F(FreqRulerTest, FormatFrequencyDropsZerosAndAbbreviatesThousands)
{
    auto& r = Make(UI::FreqRuler::kHorizontal, 600, 19);
    struct Case {
        bool abbreviate;
        float value;
        int decimals;
        const char* text;
    } cases[] = {
        {true, 2000, 0, "2k"},       {true, 2500, 0, "2.5k"},       {true, 10500, 0, "10.5k"},
        {true, 15000, 0, "15k"},     {true, 1250, 0, "1250"},       {true, 12345, 0, "12345"},
        {true, 999, 0, "999"},       {true, 1500, 1, "1.5k"},       {true, 2000, 3, "2000"},
        {false, 2000, 0, "2000"},    {false, 100, 1, "100"},        {false, 12.5f, 2, "12.5"},
        {false, 12345.5f, 1, " .5"}, {false, 1000.1f, 1, "1000.1"},
    };
    for (const Case& c : cases) {
        r.SetAbbreviateThousands(c.abbreviate);
        EXPECT_EQ(std::string(r.FormatFrequency(c.value, c.decimals).CStr()), c.text)
            << c.value << " at " << c.decimals << " decimals";
    }
}

// Steps of 1, 2 or 5 times a power of ten, at least 40 pixels apart along x or 12 along y.
TEST_F(FreqRulerTest, LinearLayoutsPickTheirStepFromThePixelDensity)
{
    auto& r = Make(UI::FreqRuler::kHorizontal, 600, 19);
    auto texts = Texts();
    ASSERT_GE(texts.size(), 12u);
    EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + 3),
              (std::vector<std::string> {"0", "2000", "4000"}));
    EXPECT_EQ(texts.size(), 12u); // 0 .. 22000
    // One minor tick halfway between labels.
    ASSERT_GE(r.GetMajorTicks().size(), 2u);
    const int first = r.GetMajorTicks()[0], second = r.GetMajorTicks()[1];
    EXPECT_EQ(std::count_if(r.GetMinorTicks().begin(), r.GetMinorTicks().end(),
                            [&](int p) { return p > first && p < second; }),
              1);
    r.SetAbbreviateThousands(true);
    texts = Texts();
    EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + 3), (std::vector<std::string> {"0", "2k", "4k"}));
    // Labels centred on their ticks, hidden where they would leave the ruler or meet "Hz".
    for (const auto& label : r.GetLabels())
        EXPECT_EQ(label.window->GetBounds().left, label.pixel - label.window->Width() / 2);
    EXPECT_FALSE(r.GetLabels()[0].window->IsVisible());
    EXPECT_TRUE(r.GetLabels()[1].window->IsVisible());
    EXPECT_EQ(r.GetUnitLabel()->GetBounds().left + r.GetUnitLabel()->Width() - 1, 599 - 2);
    EXPECT_FALSE(r.GetLabels().back().window->IsVisible());

    // A one-hertz view: a step of 0.1 with one decimal and four minor ticks between labels.
    scale.SetRange({1000.0f, 1001.0f});
    ruler.reset();
    auto& fine = Make(UI::FreqRuler::kHorizontal, 500, 19);
    texts = Texts();
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + 3),
              (std::vector<std::string> {"1000", "1000.1", "1000.2"}));
    EXPECT_EQ(fine.GetMinorTicks().size(), 4 * fine.GetMajorTicks().size() - 4 + 4 * 0);

    // Vertical: 12 pixels a step at the top, labels named per lane, none over "Hz".
    scale.SetRange({0.0f, 22050.0f});
    scale.laneCount = 2;
    ruler.reset();
    auto& vertical = Make(UI::FreqRuler::kVertical, 401);
    ASSERT_FALSE(vertical.GetLabels().empty());
    EXPECT_EQ(std::string(vertical.GetLabels()[0].window->GetName().CStr()), "FreqRuler Channel 0 Label 0");
    EXPECT_EQ(std::string(vertical.GetLabels().back().window->GetName().CStr()).rfind("FreqRuler Channel 1 ", 0), 0u);
    const UI::Rect unit = vertical.GetUnitLabel()->GetBounds();
    for (const auto& label : vertical.GetLabels()) {
        if (label.window->IsVisible()) {
            EXPECT_GT(label.window->GetBounds().top, unit.bottom);
        }
    }
}

// Tables of fixed frequencies: a tier only while its reference pair lies far enough apart.
TEST_F(FreqRulerTest, TableLayoutsAddTiersWithTheRoomTheScaleGives)
{
    scale.SetLimits(20.0f, 22050.0f);
    scale.SetRange({20.0f, 22050.0f});
    scale.SetScaleType(UI::FreqScale::kLog);
    // 1000 to 10000 Hz spans under 40 of 90 pixels: no labels, only decade and minor ticks.
    auto& narrow = Make(UI::FreqRuler::kHorizontal, 90, 19);
    ASSERT_LT(scale.ValueToPosition(10000) - scale.ValueToPosition(1000), 40.0);
    EXPECT_TRUE(narrow.GetLabels().empty());
    EXPECT_FALSE(narrow.GetMajorTicks().empty());
    EXPECT_FALSE(narrow.GetMinorTicks().empty());

    ruler.reset();
    auto& wide = Make(UI::FreqRuler::kHorizontal, 1000, 19);
    const auto texts = Texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "100"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "1000"), texts.end());
    // Shown labels never come within 5 pixels of each other.
    std::vector<UI::Rect> shown;
    for (const auto& label : wide.GetLabels())
        if (label.window->IsVisible())
            shown.push_back(label.window->GetBounds());
    for (size_t i = 0; i < shown.size(); ++i)
        for (size_t j = i + 1; j < shown.size(); ++j)
            EXPECT_FALSE(shown[j].left - 4 < shown[i].right + 1 && shown[i].left < shown[j].right + 5);

    // Vertical: ticks 12 pixels apart or closer keep one label.
    ruler.reset();
    auto& vertical = Make(UI::FreqRuler::kVertical, 300);
    const auto& labels = vertical.GetLabels();
    ASSERT_GE(labels.size(), 2u);
    for (size_t i = 0; i < labels.size(); ++i)
        for (size_t j = i + 1; j < labels.size(); ++j)
            EXPECT_GT(std::abs(labels[i].pixel - labels[j].pixel), 12);

    // Mel in stereo: the same labels in both lanes under distinct names.
    scale.SetScaleType(UI::FreqScale::kMel);
    scale.laneCount = 2;
    ruler.reset();
    auto& mel = Make(UI::FreqRuler::kVertical, 601);
    size_t lane0 = 0, lane1 = 0;
    for (const auto& label : mel.GetLabels()) {
        const std::string name = label.window->GetName().CStr();
        lane0 += name.rfind("FreqRuler Ch 0 Scale ", 0) == 0;
        lane1 += name.rfind("FreqRuler Ch 1 Scale ", 0) == 0;
    }
    EXPECT_GT(lane0, 0u);
    EXPECT_EQ(lane0, lane1);
}

// A scale without lanes maps every pixel to the same frequency: a step of 0 that would never
// end the label loop. Every layout stops with nothing to show.
TEST_F(FreqRulerTest, ScaleWithoutLanesShowsNothing)
{
    scale.SetLimits(20.0f, 22050.0f);
    scale.SetRange({20.0f, 22050.0f});
    scale.laneCount = 0;
    for (int type : {UI::FreqScale::kLinear, UI::FreqScale::kLog, UI::FreqScale::kMel}) {
        for (int orientation : {UI::FreqRuler::kHorizontal, UI::FreqRuler::kVertical}) {
            SCOPED_TRACE(testing::Message() << type << " " << orientation);
            scale.SetScaleType(type);
            ruler.reset();
            auto& r = Make(orientation, 300);
            EXPECT_LE(r.GetLabels().size(), size_t(2 * 300 + 2));
            EXPECT_TRUE(r.GetLabels().empty());
            // The gestures that need lanes do nothing.
            EXPECT_TRUE(Mouse(UI::MouseEventKind::Wheel, {10, 10}, 0, 120));
            EXPECT_EQ(scale.GetRange().first, 20.0f);
        }
    }
}

TEST_F(FreqRulerTest, EmptyRangeKeepsNoLabelsAndResizesRebuildOnce)
{
    auto& r = Make(UI::FreqRuler::kHorizontal, 600, 19);
    int rebuilds = 0;
    r.LabelsChanged.connect([&] { ++rebuilds; });
    r.SetBounds(0, 0, 600, 19);
    EXPECT_EQ(rebuilds, 0);
    r.SetBounds(0, 0, 500, 19);
    r.SetBounds(0, 0, 500, 19);
    EXPECT_EQ(rebuilds, 1);
    EXPECT_EQ(scale.GetHeight(), 500);

    scale.SetRange({5.0f, 1.0f}); // an inverted range is stored as the empty one
    EXPECT_TRUE(r.GetLabels().empty());
    EXPECT_TRUE(r.GetMajorTicks().empty());
    scale.SetRange({0.0f, 22050.0f});
    EXPECT_FALSE(r.GetLabels().empty());
}

// Through the frame's routing, as the user would.
TEST_F(FreqRulerTest, DragWheelAndResetGestures)
{
    scale.laneCount = 1;
    auto& r = Make(UI::FreqRuler::kHorizontal, 441, 19); // 50 Hz a pixel
    scale.SetRange({0.0f, 11025.0f});
    const float perPixel = 11025.0f / 441.0f;
    Mouse(UI::MouseEventKind::LeftDown, {200, 5}, UI::MouseFlag::kLeft);
    EXPECT_EQ(host->GetCaptureWindow(), &r);
    Mouse(UI::MouseEventKind::Move, {100, 5}, UI::MouseFlag::kLeft); // dragged 100 pixels left: 100 pixels higher
    EXPECT_NEAR(scale.GetRange().first, 100 * perPixel, 0.5f);
    // Out and back in does not jump; the first move back only re-anchors.
    Mouse(UI::MouseEventKind::Move, {-50, 5}, UI::MouseFlag::kLeft);
    Mouse(UI::MouseEventKind::Move, {300, 5}, UI::MouseFlag::kLeft);
    EXPECT_NEAR(scale.GetRange().first, 100 * perPixel, 0.5f);
    Mouse(UI::MouseEventKind::Move, {290, 5}, UI::MouseFlag::kLeft);
    EXPECT_NEAR(scale.GetRange().first, 110 * perPixel, 0.5f);
    Mouse(UI::MouseEventKind::LeftUp, {290, 5});
    EXPECT_EQ(host->GetCaptureWindow(), nullptr);

    // One notch narrows the span by 1.1 around the pointer, the other widens it back.
    scale.SetRange({0.0f, 11000.0f});
    const float under = float(scale.PositionToValue(110, false));
    Mouse(UI::MouseEventKind::Wheel, {110, 5}, 0, 120);
    // The lane's length counts from its first to its last pixel centre, a pixel short of the
    // positions the range covers: within a percent of the factor.
    EXPECT_NEAR(scale.GetRange().last - scale.GetRange().first, 11000.0f / 1.1f, 100.0f);
    EXPECT_NEAR(scale.PositionToValue(110, false), under, perPixel);
    Mouse(UI::MouseEventKind::Wheel, {110, 5}, 0, -120);
    EXPECT_NEAR(scale.GetRange().last - scale.GetRange().first, 11000.0f, 110.0f);
    EXPECT_NEAR(scale.PositionToValue(110, false), under, perPixel);

    // A double click and an Alt+click (also off every lane) restore the default range.
    const auto defaults = scale.GetDefaultRange();
    scale.SetRange({100.0f, 200.0f});
    Mouse(UI::MouseEventKind::LeftDoubleClick, {50, 5}, UI::MouseFlag::kLeft);
    EXPECT_EQ(scale.GetRange().first, defaults.first);
    EXPECT_EQ(scale.GetRange().last, defaults.last);
    Mouse(UI::MouseEventKind::LeftUp, {50, 5});

    scale.laneCount = 2;
    ruler.reset();
    auto& vertical = Make(UI::FreqRuler::kVertical, 401);
    const int gap = column.ChannelLane(0).last + 1; // the empty row between lanes
    column.SetRange({100.0f, 200.0f});
    Mouse(UI::MouseEventKind::LeftDown, {5, gap}, UI::MouseFlag::kLeft);
    EXPECT_EQ(host->GetCaptureWindow(), nullptr); // no lane: no drag
    Mouse(UI::MouseEventKind::LeftDown, {5, gap}, UI::MouseFlag::kLeft | UI::MouseFlag::kAlt);
    EXPECT_EQ(column.GetRange().first, column.GetDefaultRange().first);
    EXPECT_NE(column.GetRange().first, 100.0f);
    EXPECT_EQ(host->GetCaptureWindow(), nullptr);
    Mouse(UI::MouseEventKind::LeftUp, {5, gap});

    int right = 0;
    vertical.RightClicked.connect([&] { ++right; });
    Mouse(UI::MouseEventKind::RightDown, {5, 10}, UI::MouseFlag::kRight);
    Mouse(UI::MouseEventKind::RightUp, {5, 10});
    EXPECT_EQ(right, 1);
}

// Held outside during a drag, the frame timer pans up to 30 pixels a tick.
TEST_F(FreqRulerTest, AutoScrollSpeedFollowsTheDistance)
{
    scale.SetRange({0.0f, 11025.0f});
    scale.SetLimits(0.0f, 100000.0f);
    UI::FreqScale inverted {"Freq", true};
    inverted.laneCount = 1;
    inverted.SetLimits(0.0f, 100000.0f);
    inverted.SetRange({20000.0f, 30000.0f});
    inverted.SetScaleType(UI::FreqScale::kLinear);
    auto made = std::make_unique<UI::FreqRuler>(&audio, host.get(), nullptr, "Ruler", UI::FreqRuler::kVertical,
                                                &inverted, 41, true, std::nullopt);
    auto& r = *made;
    ruler = std::move(made);
    host->AddTopLevelWindow(&r);
    r.SetBounds(0, 0, 41, 400);
    const double perPixel = 10000.0 / 400.0;
    Mouse(UI::MouseEventKind::LeftDown, {20, 200}, UI::MouseFlag::kLeft);
    struct Case {
        int y;
        double pixels; // signed: the way the pointer went, down towards higher frequencies
    } cases[] = {{400 + 100, 15.0}, {400 + 250, 30.0}, {200, 0.0}, {-15, -15.0}, {-300, -30.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        const float before = inverted.GetRange().first;
        r.AutoScroll({20, c.y});
        EXPECT_NEAR(inverted.GetRange().first - before, c.pixels * perPixel, 0.05);
    }
    Mouse(UI::MouseEventKind::LeftUp, {20, 200});
    const float before = inverted.GetRange().first;
    r.AutoScroll({20, 600}); // no capture: nothing
    EXPECT_EQ(inverted.GetRange().first, before);
    r.OnTimer(0); // no host window: the frame has no pointer to read
    EXPECT_EQ(inverted.GetRange().first, before);
}

// The product ruler: palette colours, right-aligned labels, the bottom 21 rows kept clear.
TEST_F(FreqRulerTest, ProductRulerKeepsTheBottomStripForHz)
{
    scale.SetScaleType(UI::FreqScale::kLinear);
    UI::FreqScale inverted {"Freq", true};
    inverted.laneCount = 1;
    inverted.SetLimits(0.0f, 22050.0f);
    inverted.SetRange({0.0f, 22050.0f});
    inverted.SetScaleType(UI::FreqScale::kLog);
    const auto make = [&](int lanes) -> UI::VeskFreqRuler& {
        inverted.laneCount = lanes;
        ruler.reset();
        auto made = std::make_unique<UI::VeskFreqRuler>(&audio, host.get(), nullptr, "Frequency Ruler",
                                                        UI::FreqRuler::kVertical, &inverted, 41, false, false);
        auto& r = *made;
        ruler = std::move(made);
        host->AddTopLevelWindow(&r);
        r.SetBounds(0, 0, 41, 401);
        return r;
    };
    auto& mono = make(1);
    const int h = mono.Height();
    ASSERT_FALSE(mono.GetLabels().empty());
    for (const auto& label : mono.GetLabels()) {
        const UI::Rect b = label.window->GetBounds();
        // Right-aligned two columns from the right edge.
        EXPECT_EQ(b.right, 41 - 1 - 2);
        if (b.top >= h - 21) {
            EXPECT_FALSE(label.window->IsVisible());
        }
        EXPECT_EQ(label.window->GetColor(), 0xFF838383u);
        EXPECT_FALSE(label.window->GetDropShadowColor().has_value());
    }
    for (int p : mono.GetMajorTicks())
        EXPECT_LT(p, h - 21);
    for (int p : mono.GetMinorTicks())
        EXPECT_LT(p, h - 21);
    EXPECT_EQ(mono.GetUnitLabel()->GetBounds().left, 26);
    EXPECT_EQ(mono.GetUnitLabel()->GetBounds().top, inverted.ChannelLane(0).last - 12);
    const auto texts = Texts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "1k"), texts.end());

    // Recoloured in place by the palette editor's walk, without a rebuild.
    int rebuilds = 0;
    mono.LabelsChanged.connect([&] { ++rebuilds; });
    canvas.SetPaletteColor("RulerTickColor", 0xFF00C000u);
    mono.OnPaletteChanged();
    EXPECT_EQ(rebuilds, 0);
    EXPECT_EQ(mono.GetLabels()[0].window->GetColor(), 0xFF00C000u);
    EXPECT_EQ(mono.GetUnitLabel()->GetColor(), 0xFF00C000u);
    canvas.SetPaletteColor("RulerTickColor", 0xFF838383u);

    // Right click: the signal on press and on release.
    int right = 0;
    mono.RightClicked.connect([&] { ++right; });
    Mouse(UI::MouseEventKind::RightDown, {5, 10}, UI::MouseFlag::kRight);
    Mouse(UI::MouseEventKind::RightUp, {5, 10});
    EXPECT_EQ(right, 2);

    // Stereo: a separator on the gap row; only the lower lane loses its bottom rows.
    auto& stereo = make(2);
    UI::MemoryDrawContext picture("Ruler");
    picture.SetSize({41, 401});
    picture.SetClipRect({0, 40, 0, 400});
    stereo.Draw(picture);
    const int gap = inverted.ChannelLane(1).first - 1;
    const auto* surfacePixels = picture.GetSurface()->Pixels();
    EXPECT_EQ(surfacePixels[size_t(gap) * picture.GetSurface()->Stride() + 20] & 0xFFFFFFu, 0x868686u);
    EXPECT_TRUE(std::any_of(stereo.GetMajorTicks().begin(), stereo.GetMajorTicks().end(), [&](int p) {
        return p > inverted.ChannelLane(0).last - 21 && p <= inverted.ChannelLane(0).last;
    }));
}

TEST_F(FreqRulerTest, Screenshots)
{
    const int width = 600, rows = 4 * 30 + 300;
    std::vector<uint32_t> pixels(size_t(width) * rows, 0xFF404040u);
    const auto copy = [&](UI::FreqRuler& r, int x0, int y0) {
        UI::MemoryDrawContext picture("Ruler");
        picture.SetSize({r.Width(), r.Height()});
        picture.SetClipRect({0, r.Width() - 1, 0, r.Height() - 1});
        picture.DrawRect({0, r.Width() - 1, 0, r.Height() - 1}, 1, 0xFF303030u, 255);
        r.Draw(picture);
        const uint32_t* from = picture.GetSurface()->Pixels();
        for (int y = 0; y < r.Height() && y0 + y < rows; ++y)
            for (int x = 0; x < r.Width() && x0 + x < width; ++x)
                pixels[size_t(y0 + y) * width + size_t(x0 + x)] = from[size_t(y) * picture.GetSurface()->Stride() + x];
    };
    scale.SetLimits(20.0f, 22050.0f);
    scale.SetRange({20.0f, 22050.0f});
    int row = 0;
    for (int type : {UI::FreqScale::kLinear, UI::FreqScale::kLog, UI::FreqScale::kMel}) {
        scale.SetScaleType(type);
        ruler.reset();
        copy(Make(UI::FreqRuler::kHorizontal, width, 19), 0, row);
        EXPECT_FALSE(Texts(true).empty());
        row += 30;
    }
    scale.SetScaleType(UI::FreqScale::kLog);
    ruler.reset();
    auto& product = Make<UI::VeskFreqRuler>(UI::FreqRuler::kHorizontal, width, 19);
    copy(product, 0, row);
    row += 30;
    int x = 0;
    for (int type : {UI::FreqScale::kLinear, UI::FreqScale::kLog, UI::FreqScale::kMel}) {
        UI::FreqScale inverted {"Freq", true};
        inverted.laneCount = 2;
        inverted.SetLimits(20.0f, 22050.0f);
        inverted.SetRange({20.0f, 22050.0f});
        inverted.SetScaleType(type);
        for (bool vesk : {false, true}) {
            ruler.reset();
            std::unique_ptr<UI::FreqRuler> made;
            if (vesk)
                made = std::make_unique<UI::VeskFreqRuler>(&audio, host.get(), nullptr, "Ruler",
                                                           UI::FreqRuler::kVertical, &inverted, 41, false, true);
            else
                made = std::make_unique<UI::FreqRuler>(&audio, host.get(), nullptr, "Ruler", UI::FreqRuler::kVertical,
                                                       &inverted, 41, true, std::nullopt);
            ruler = std::move(made);
            host->AddTopLevelWindow(ruler.get());
            ruler->SetBounds(0, 0, 41, 300);
            copy(*ruler, x, row);
            x += 50;
            ruler.reset();
        }
    }
    EXPECT_FALSE(WriteScreenshotPng(pixels, width, rows, "freq-rulers.png").empty());
}

} // namespace
