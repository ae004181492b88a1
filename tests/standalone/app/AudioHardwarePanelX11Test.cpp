// Test labels: x11
// The audio hardware and channel routing pages drawn on a private X server in their dialog
// shell, with the program's skins and layouts, saved as screenshots beside the test output.
#include "standalone/app/AudioHardwarePanel.h"

#include "../engine/FakeAudioDevice.h"
#include "Canvas/UI/support/ScreenshotPng.h"
#include "Canvas/UI/support/TestFonts.h"
#include "kvbase/util/io/ConfigFile.h"
#include "kvbase/util/io/ResourceManager.h"
#include "platform/midi/ScriptedMidi.h"
#include "standalone/app/AudioHardwareChannelRoutingPanel.h"
#include "standalone/devices/DevicePool.h"
#include "standalone/engine/Engine.h"
#include "support/TestHive.h"
#include "ui/core/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"
#include "ui/platform/DialogShell.h"
#include "vesk/ui/VeskPalette.h"

// Last: Xlib's macros clash with the engine's names.
#include "platform/window/X11Rig.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>

namespace W = Platform::Window;

namespace {

// The initializer runs before main, so googletest knows the private server's environment before
// any test starts; googletest also owns and deletes the object. The variable exists only to make
// that call happen.
[[maybe_unused]] auto* const server = ::testing::AddGlobalTestEnvironment(new PrivateXServer);

class X11Pages : public X11Rig {
protected:
    static void SetUpTestSuite()
    {
        TestFonts::UseTestFontconfig();
        ASSERT_TRUE(Util::ResourceManager::Instance().LoadEmbedded(String("KvResEmbed")));
    }
    // Once the dialog is viewable: its picture saved, then the dialog ended; cancelled after 30 s.
    void Capture(UI::Native::Dialog::Shell& shell, const char* name)
    {
        // Nothing is captured here yet: this only installs the handler, so Capture must be called
        // before ShowModal. The 30 seconds count from the moment the shell reports itself shown.
        shell.onShown = [this, name](UI::Native::Dialog::Shell& shown) {
            const unsigned long xid = W::X11WindowId(W::WindowSystem::Current(),
                                                     shown.GetHostWindow()->GetNativeWindow());
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            // The timer callback outlives this handler call and copies its captures, so it holds a
            // pointer to the shell; the shell must live until the timer is killed.
            auto* running = &shown;
            W::WindowDescription description;
            description.style.messageOnly = true;
            timerWindow = W::WindowSystem::Current().CreateWindow(description, [this, xid, name, running, deadline](
                                                                                   W::Handle window, uint32_t message,
                                                                                   uint64_t, int64_t) {
                if (message != W::WM_TIMER)
                    return int64_t {0};
                XWindowAttributes attributes;
                const bool viewable = XGetWindowAttributes(peer, xid, &attributes) != 0 &&
                                      attributes.map_state == IsViewable;
                // Ticks before the window is viewable are not counted. At 30 ms a tick, the sixth
                // viewable one takes the picture, roughly 180 ms after the window appears; the
                // first five fall through to the deadline check.
                if (viewable && ++viewableTicks > 5) { // a few ticks for the first paint
                    const W::Rect client = W::WindowSystem::Current().GetClientRect(
                        running->GetHostWindow()->GetNativeWindow());
                    const std::vector<uint32_t> pixels = X11Rig::Capture(xid, 0, 0, client.Width(), client.Height());
                    // An empty grab or an unwritten file leaves saved false, yet the dialog is
                    // still accepted, so the test fails on saved and not on ShowModal.
                    if (!pixels.empty())
                        saved = !WriteScreenshotPng(pixels, client.Width(), client.Height(), name).empty();
                    W::WindowSystem::Current().KillTimer(window, 1);
                    running->Accept();
                } else if (std::chrono::steady_clock::now() > deadline) {
                    W::WindowSystem::Current().KillTimer(window, 1);
                    ADD_FAILURE() << "the dialog never showed";
                    // Ends the modal run, so a dialog that never shows fails the test instead of
                    // hanging it.
                    running->Cancel();
                }
                return int64_t {0};
            });
            W::WindowSystem::Current().SetTimer(timerWindow, 1, 30);
        };
    }
    void TearDown() override
    {
        if (timerWindow != 0)
            W::WindowSystem::Current().DestroyWindow(timerWindow);
        X11Rig::TearDown();
    }
    W::Handle timerWindow = 0;
    int viewableTicks = 0;
    bool saved = false;
};

struct EightOutputs : Velmar::DriverBridge::DriverModule {
    EngineTest::FakeDeviceScript script;
    std::vector<Velmar::AudioDeviceInfo> EnumerateDevices() override
    {
        return {{Velmar::DriverMME, String("Fake Out"), 0u, 2u, true, 0}};
    }
    // The selectors are ignored: each call gives the caller a new fake device built from this
    // module's script.
    std::unique_ptr<Velmar::DriverBridge::Device> CreateDevice(Velmar::DeviceSelector, Velmar::DeviceSelector) override
    {
        return std::make_unique<EngineTest::FakeAudioDevice>(script);
    }
};

} // namespace

TEST_F(X11Pages, TheHardwareAndRoutingPagesInTheirDialogs)
{
    TestHive::Private hive;
    auto settings = std::make_shared<Util::ConfigFile>(String("SOFTWARE\\Tolvane\\Vesk2"));
    settings->DeleteKey("Option");
    UI::Canvas canvas {"Tolvane", 2010};
    canvas.SetPalette(std::make_unique<UI::VeskPalette>());
    // Declared before the engine, which is given its address, so it is destroyed after the engine.
    Velmar::ElementHostImpl host;
    bool ok = false;
    Velmar::Engine engine(2, ok, &host, true, false, false, std::make_unique<Platform::Midi::ScriptedBackend>());
    ASSERT_TRUE(ok);
    // The module has to be registered before the refresh, and both come before the page is built,
    // so that the page finds the fake device in the pool.
    engine.GetDevicePool()->GetDriverBridge()->RegisterModule(Velmar::DriverMME, std::make_unique<EightOutputs>());
    engine.GetDevicePool()->RefreshDevices();
    auto frame = std::make_unique<UI::Frame>(&canvas);
    auto* page = new UI::AudioHardwarePanel(frame.get(), nullptr, engine.GetDevicePool(), &engine, settings);
    // The page pointer stays usable after the frame is moved into the shell below, because only
    // the unique_ptr moves, not the frame itself.
    frame->SetRootWindow(page);
    page->RememberSettings();
    page->OpenSelectedDevice(true);
    UI::Native::HostWindowStyle style;
    style.popup = true; // placed where asked: there is no window manager
    // The rectangle gives the horizontal pair, then the vertical pair, with inclusive ends: a
    // width of 100 from 40 would end at 139, hence the -1.
    UI::Native::Dialog::Shell shell(
        std::move(frame), 0, "Audio Hardware Setup", "Audio Hardware Setup", style,
        {40, 40 + UI::AudioHardwarePanel::kWidth - 1, 40, 40 + UI::AudioHardwarePanel::kHeight - 1}, false);
    page->Accepted.connect([&shell] { shell.Accept(); });
    Capture(shell, "audio_hardware_page.png");
    EXPECT_TRUE(shell.ShowModal());
    EXPECT_TRUE(saved);

    UI::Native::Dialog::Shell& routing = *page->GetRoutingShell();
    page->GetRoutingPanel()->SetRouting({0, 1}, {0, 1}, {"Out 1", "Out 2", "Out 3", "Out 4"});
    // The second capture needs fresh state. A kept tick count is already past five and would take
    // the picture before the first paint, a kept saved would hide a failed write, and the old
    // timer window's handle would be overwritten without the window being destroyed.
    W::WindowSystem::Current().DestroyWindow(timerWindow);
    timerWindow = 0;
    viewableTicks = 0;
    saved = false;
    Capture(routing, "channel_routing_page.png");
    EXPECT_TRUE(routing.ShowModal());
    EXPECT_TRUE(saved);
    engine.Stop();
}
