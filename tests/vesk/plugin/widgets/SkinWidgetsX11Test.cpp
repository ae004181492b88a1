// Test labels: x11
#include "vesk/widgets/VeskSlider.h"
#include "vesk/widgets/Wheel.h"

#include "Canvas/UI/support/X11HostRig.h"
#include "ui/core/Window.h"

#include "support/PngFixture.h"
#include "support/ScratchFolder.h"

#include <X11/extensions/XTest.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>

namespace {

[[maybe_unused]] auto* const server = ::testing::AddGlobalTestEnvironment(new PrivateXServer);

void PutSolid(const ScratchFolder& scratch, const std::string& name, int width, int height, uint32_t color)
{
    std::filesystem::create_directories((scratch.path / name).parent_path());
    scratch.Put(
        name, PngFixture::Write(PngFixture::Rgba(width, height, std::vector<uint32_t>(size_t(width * height), color))));
}

// A wheel and a slider in a host window on a private X server, dragged by a second client.
class SkinWidgetsX11 : public X11HostRig<> {
protected:
    void Populate() override
    {
        scratch.emplace("skinwidgets-x11", true); // after the canvas, which resets the override
        PutSolid(*scratch, "UI/png/Skin/Wheel/modwheel_filmstrip.png", 23, 3480, 0xFF808080u);
        PutSolid(*scratch, "UI/png/Skin/Slider/VeskSlider_HBackground_RightTab.png", 250, 20, 0xFF203040u);
        PutSolid(*scratch, "UI/png/Skin/Slider/VeskSlider_HTrack_Left.png", 4, 10, 0xFF606060u);
        PutSolid(*scratch, "UI/png/Skin/Slider/VeskSlider_HTrack_Fill.png", 1, 10, 0xFF808080u);
        PutSolid(*scratch, "UI/png/Skin/Slider/VeskSlider_HTrack_Right.png", 4, 10, 0xFF606060u);
        PutSolid(*scratch, "UI/png/Skin/Slider/sliderhandle_horiz.png", 14, 12, 0xFFE0E0E0u);
        root = new UI::Window(frame, nullptr, "Root");
        root->SetBounds(0, 0, 320, 200);
        frame->SetRootWindow(root);
        wheel = new UI::Wheel(frame, root, "Mod", "Mod", {0.f, 127.f}, 0);
        wheel->SetBounds(20, 40, 23, 58);
        slider = new UI::VeskSlider(frame, root, "Slider");
        slider->SetPosition(60, 150);
    }
    void TearDown() override
    {
        host.reset();
        scratch.reset();
        X11HostRig::TearDown();
    }
    // A press at from, moves in steps of one pixel to to, a release, in screen coordinates.
    void Drag(UI::Point from, UI::Point to) { DragButton1(from.x, from.y, to.x, to.y); }

    std::optional<ScratchFolder> scratch;
    UI::Window* root = nullptr;
    UI::Wheel* wheel = nullptr;
    UI::VeskSlider* slider = nullptr;
};

TEST_F(SkinWidgetsX11, AUserDragsTheWheelUpAndTheSliderToTheCentre)
{
    int released = 0;
    wheel->Released.connect([&] { ++released; });
    // From the wheel's bottom row 30 pixels up.
    Drag({100 + 30, 100 + 40 + 57}, {100 + 30, 100 + 40 + 27});
    ASSERT_TRUE(PumpUntil([&] { return released == 1; }));
    EXPECT_EQ(wheel->GetPosition(), 30);

    slider->SetSnapMode(1);
    std::vector<int> reported;
    int sliderReleases = 0;
    slider->PositionChanged.connect([&](int p) { reported.push_back(p); });
    slider->Released.connect([&] { ++sliderReleases; });
    const int centre = slider->GetMaximum() / 2;
    // Grab the handle at position 0 (the point a thumb length into the track) and let go 3
    // pixels short of the centre.
    const UI::Rect track = slider->GetTrackRect();
    const int handleX = 100 + 60 + track.left + slider->thumbLength - 1, y = 100 + 150 + 10;
    Drag({handleX, y}, {handleX + centre - 3, y});
    ASSERT_TRUE(PumpUntil([&] { return sliderReleases == 1; }));
    EXPECT_EQ(slider->GetPosition(), centre);
    EXPECT_EQ(reported.back(), centre);
}

} // namespace
