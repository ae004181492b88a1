#include "devtools/console/ConsoleCommands.h"

#include "devtools/console/ConsoleTestSupport.h"

#include "Canvas/UI/support/HeadlessWindows.h"
#include "Canvas/UI/support/TestFonts.h"
#include "devtools/ParamPanel.h"
#include "dsp/element/BufferProfilerTestSupport.h"
#include "frameworks/plugincore/preset/PresetTestSupport.h"
#include "kvbase/util/io/ConfigFile.h"
#include "platform/window/WindowTree.h"
#include "plugincore/preset/ParamSetImpl.h"
#include "support/TestHive.h"
#include "ui/composite/ListBox.h"
#include "ui/core/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"
#include "ui/core/PlatformSupportFactory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace UI {
void PrintTo(const Rect& r, std::ostream* out)
{
    *out << "(" << r.left << ", " << r.right << ", " << r.top << ", " << r.bottom << ")";
}
} // namespace UI

namespace {

using UI::Rect;
using UI::Native::HostWindow;

constexpr uint32_t kTimerStep = Platform::Window::Tree::Timers::kMinimumInterval;

// The console of an editor frame with a native window, over the shared test element set
// ("Gain" automatable) and a settings store of its own.
class ConsoleWindowsTest : public ::testing::Test, protected TestHive::Private {
protected:
    static void SetUpTestSuite() { TestFonts::UseTestFontconfig(); }
    ConsoleWindowsTest()
    {
        const std::string table = "Gain\tSynth\tGain\r\n";
        automatable.Build(set, table.data(), table.size());
        delegate.frame = &console;
        delegate.dspSet = &set;
        delegate.paramSet = &automatable;
        delegate.settings = &settings;
    }
    ~ConsoleWindowsTest() override
    {
        manager.reset();
        system->DestroyWindow(console.GetNativeWindow());
    }

    std::vector<HostWindow*> PanelHosts() const
    {
        std::vector<HostWindow*> hosts;
        for (UI::Frame* frame : canvas.GetFrames())
            if (frame->GetHostWindow() != nullptr && frame->GetHostWindow()->GetName() == "ParamPanel HostWindow")
                hosts.push_back(frame->GetHostWindow());
        return hosts;
    }
    HostWindow* PanelHost() const
    {
        const auto hosts = PanelHosts();
        return hosts.size() == 1 ? hosts[0] : nullptr;
    }

    HeadlessWindows system;
    UI::Canvas canvas {"ConsoleWindowsTest"};
    UI::Frame console {&canvas, system->CreateWindow({}, nullptr)};
    PresetTest::TestSet set;
    DSP::ParamSetImpl automatable;
    Util::ConfigFile settings {String("SOFTWARE\\Tolvane\\Console Windows Test")};
    ConsoleTest::RecordingDelegate delegate;
    std::unique_ptr<ConsoleCommand::Manager> manager;
};

class ParamPanelCommandTest : public ConsoleWindowsTest {
protected:
    ParamPanelCommandTest()
    {
        manager = std::make_unique<ConsoleCommand::Manager>(&delegate);
        DevTools::InstallConsoleCommands(*manager, output, *registry);
    }

    std::unique_ptr<DSP::BufferProfilerRegistry> registry = ProfilerTest::MakeRegistry(false);
    std::shared_ptr<ConsoleTest::RecordingOutput> output = std::make_shared<ConsoleTest::RecordingOutput>();
};

TEST_F(ParamPanelCommandTest, FirstUseOpensAToolWindowOwnedByTheConsoleWithThePanelOfTheInstance)
{
    manager->Execute("parampanel");
    HostWindow* host = PanelHost();
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->GetTitle(), "Param Panel");
    EXPECT_EQ(host->GetWindowRect(), (Rect {100, 949, 100, 699}));
    EXPECT_EQ(system->GetOwner(host->GetNativeWindow()), console.GetNativeWindow());
    EXPECT_TRUE(host->IsVisible());
    EXPECT_FALSE(host->IsMaximized());
    EXPECT_EQ(host->GetSettings().get(), &settings);
    const UI::Native::HostWindowStyle& style = host->GetStyle();
    EXPECT_FALSE(style.popup);
    EXPECT_TRUE(style.toolWindow);
    EXPECT_TRUE(style.resizable);
    EXPECT_FALSE(style.minimizeBox);
    EXPECT_TRUE(style.maximizeBox);
    EXPECT_EQ(host->minClientWidth, 680);
    EXPECT_EQ(host->minClientHeight, 400);
    EXPECT_TRUE(host->GetFrame()->IsPaintEnabled());

    const auto* panel = dynamic_cast<UI::ParamPanel*>(host->GetFrame()->GetRootWindow());
    ASSERT_NE(panel, nullptr);
    // Five Synth parameters, Fx's one and its extra bytes: the element set reached the panel,
    // and the automatable list found "Gain" in it.
    EXPECT_EQ(panel->GetRows().size(), 7u);
    EXPECT_EQ(panel->GetAutomationCount(), 1u);
    ASSERT_EQ(panel->GetAutomatableList().GetItemTexts().size(), 1u);
    EXPECT_EQ(panel->GetAutomatableList().GetItemTexts()[0], "1  Gain");
    EXPECT_TRUE(output->boxes.empty());

    const auto native = host->GetNativeWindow();
    manager.reset();
    EXPECT_TRUE(PanelHosts().empty()) << "the panel goes with its console";
    EXPECT_FALSE(system->IsWindow(native));
}

TEST_F(ParamPanelCommandTest, ASecondCommandWhileOpenBringsTheSamePanelToTheFront)
{
    manager->Execute("parampanel");
    HostWindow* host = PanelHost();
    ASSERT_NE(host, nullptr);
    const UI::Window* panel = host->GetFrame()->GetRootWindow();
    host->Hide();
    system->SetFocus(console.GetNativeWindow());
    ASSERT_FALSE(host->IsVisible());

    manager->Execute("parampanel");
    ASSERT_EQ(PanelHosts().size(), 1u);
    EXPECT_EQ(PanelHost(), host);
    EXPECT_EQ(host->GetFrame()->GetRootWindow(), panel);
    EXPECT_TRUE(host->IsVisible());
    EXPECT_EQ(system->GetActiveWindow(), host->GetNativeWindow());
}

TEST_F(ParamPanelCommandTest, AClosedPanelOpensAgainWithTheSamePanelWhereItWasLeft)
{
    manager->Execute("parampanel");
    HostWindow* host = PanelHost();
    ASSERT_NE(host, nullptr);
    const UI::Window* panel = host->GetFrame()->GetRootWindow();
    host->SetWindowRect(300, 200, 700, 450);
    const Rect moved = host->GetNormalRect();
    ASSERT_NE(moved, (Rect {100, 949, 100, 699}));
    host->Close();
    system->PumpPending();
    ASSERT_EQ(host->GetNativeWindow(), 0u);

    manager->Execute("parampanel");
    ASSERT_EQ(PanelHosts().size(), 1u);
    EXPECT_EQ(PanelHost(), host);
    EXPECT_EQ(host->GetFrame()->GetRootWindow(), panel);
    EXPECT_NE(host->GetNativeWindow(), 0u);
    EXPECT_TRUE(host->IsVisible());
    EXPECT_EQ(host->GetWindowRect(), moved) << "the saved geometry takes precedence";
}

TEST_F(ParamPanelCommandTest, WithoutAConsoleFrameNothingIsMade)
{
    delegate.frame = nullptr;
    manager->Execute("parampanel");
    EXPECT_TRUE(PanelHosts().empty());
    delegate.frame = &console;
    manager->Execute("parampanel");
    EXPECT_NE(PanelHost(), nullptr) << "made on the first use that has a frame";
}

// The deferred report of the parameter commands through the console the start-up hook gives
// its bodies: boxes of the platform, timed by the window system.
class DeferredMessageTest : public ConsoleWindowsTest {
protected:
    struct Shown {
        std::u16string caption;
        std::u16string text;
        int icon;
        UI::Native::NativeWindow owner;
    };

    DeferredMessageTest()
    {
        UI::Native::PlatformSupportFactory::Instance().SetMessageBoxPresenter(
            [this](const UI::Native::MessageBoxRequest& request) {
                shown.push_back({request.caption, request.text, request.iconKind, request.owner});
                return true;
            });
        DevTools::RegisterConsoleCommands();
        manager = std::make_unique<ConsoleCommand::Manager>(&delegate);
    }
    ~DeferredMessageTest() override
    {
        ConsoleCommand::SetBodyInstaller(nullptr);
        UI::Native::PlatformSupportFactory::Instance().SetMessageBoxPresenter(nullptr);
    }

    std::vector<Shown> shown;
};

TEST_F(DeferredMessageTest, TheReportShowsOnceTheCommandHasReturnedAndOneWaitsAtATime)
{
    manager->Execute("default");
    manager->Execute("comptodefault");
    EXPECT_TRUE(shown.empty()) << "nothing during the commands";

    // The shortest window timer the window system keeps.
    system->Sleep(kTimerStep);
    system->PumpPending();
    ASSERT_EQ(shown.size(), 1u) << "the second report came while the first waited";
    EXPECT_EQ(shown[0].caption, u"Param Set Defaults");
    EXPECT_EQ(shown[0].text, u"Set params to default values successfully. Paste into Excel for details.");
    EXPECT_EQ(shown[0].icon, 0);
    EXPECT_EQ(shown[0].owner, console.GetNativeWindow());

    system->Sleep(1000);
    system->PumpPending();
    EXPECT_EQ(shown.size(), 1u) << "one shot";

    manager->Execute("comptodefault");
    system->Sleep(kTimerStep);
    system->PumpPending();
    ASSERT_EQ(shown.size(), 2u) << "a report after the shown one waits again";
    EXPECT_EQ(shown[1].caption, u"Param Comp To Defaults");
}

TEST_F(DeferredMessageTest, AConsoleThatGoesWithAReportWaitingShowsNothing)
{
    manager->Execute("default");
    manager.reset();
    system->Sleep(1000);
    system->PumpPending();
    EXPECT_TRUE(shown.empty());
}

} // namespace
