#include "ui/design/Design.h"

#include "Canvas/UI/support/HeadlessWindows.h"
#include "kvbase/util/ConfigFile.h"
#include "platform/window/Messages.h"
#include "support/TestHive.h"
#include "ui/core/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/platform/HostWindow.h"
#include "ui/platform/PlatformSupportFactory.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using Platform::Window::VK_CAPITAL;
using Platform::Window::VK_NUMLOCK;

// A shown host window's frame under a headless window system, with the two design settings.
struct DesignSwitch : ::testing::Test, TestHive::Private {
    void Settings(int enable, int prevent)
    {
        Util::ConfigFile store("SOFTWARE/Tolvane");
        store.SetInt("RuntimeDesignEnable", enable);
        store.SetInt("PreventRuntimeDesign", prevent);
        canvas.ReloadDesignSettings();
    }
    void Open()
    {
        host = UI::Native::PlatformSupportFactory::Instance().CreateHostWindow(&canvas, "Host", nullptr, nullptr);
        host->OpenAt(0, 0, "Host", {0, 99, 0, 59}, false, true, {}, false);
    }
    UI::Frame& Frame() const { return *host->GetFrame(); }

    HeadlessWindows windows;
    UI::Canvas canvas {"Test"};
    std::unique_ptr<UI::Native::HostWindow> host;
};

TEST_F(DesignSwitch, SettingsLockKeysAndExclusionDecide)
{
    const struct Case {
        const char* name;
        int enable, prevent;
        bool numToggled, numHeld, capsToggled, excluded;
        bool active;
    } cases[] = {
        {"caps alone", 1, 0, false, false, true, false, true},
        {"num alone", 1, 0, true, false, false, false, true},
        {"num and caps cancel", 1, 0, true, false, true, false, false},
        {"caps with num held", 1, 0, false, true, true, false, false},
        {"no lock key", 1, 0, false, false, false, false, false},
        {"not enabled", 0, 0, false, false, true, false, false},
        {"prevent beats enable", 1, 1, false, false, true, false, false},
        {"excluded frame", 1, 0, false, false, true, true, false},
    };
    Open();
    for (const Case& c : cases) {
        Settings(c.enable, c.prevent);
        windows->SetKeyState(VK_NUMLOCK, c.numHeld, c.numToggled);
        windows->SetKeyState(VK_CAPITAL, false, c.capsToggled);
        Frame().SetDesignExcluded(c.excluded);
        Frame().Tick();
        EXPECT_EQ(Frame().IsDesignMode(), c.active) << c.name;
    }
}

TEST_F(DesignSwitch, ExcludingAFrameSwitchesAtOnceAndAFrameWithoutAHostTakesNone)
{
    Settings(1, 0);
    windows->SetKeyState(VK_CAPITAL, false, true);
    Open();
    Frame().Tick();
    ASSERT_TRUE(Frame().IsDesignMode());
    Frame().SetDesignExcluded(true);
    EXPECT_FALSE(Frame().IsDesignMode()) << "no tick needed";
    Frame().SetDesignExcluded(false);
    EXPECT_TRUE(Frame().IsDesignMode());

    UI::Frame loose(&canvas, 0, nullptr, {}, {0, 9, 0, 9});
    loose.Tick();
    EXPECT_FALSE(loose.IsDesignMode()) << "no host window";
}

TEST_F(DesignSwitch, TheCaptureRectangleIsTheClientAreaUntilOneIsSet)
{
    Open();
    UI::Design& design = Frame().GetDesign();
    EXPECT_EQ(design.GetCaptureRect(), (UI::Rect {0, 99, 0, 59}));
    design.SetCaptureRect({10, 19, 5, 14});
    EXPECT_EQ(design.GetCaptureRect(), (UI::Rect {10, 19, 5, 14}));
}

} // namespace
