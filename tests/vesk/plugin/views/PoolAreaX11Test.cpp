// The pool area on a private X server, played through XTest from a second client: "Clear
// Sample" from a pool's drawn menu, and a click on the tool strip's "Brush".
#include "vesk/views/PoolView.h"
#include "vesk/views/ToolsView.h"

#include "vesk/controllers/PoolController.h"
#include "vesk/controllers/VeskController.h"
#include "vesk/display/AudioUpdater.h"
#include "vesk/synth/VeskDSPSet.h"
#include "vesk/synth/element/VeskElement.h"
#include "vesk/widgets/RegisterWidgetTypes.h"

#include "vesk/plugin/synth/pools/SampleTestSupport.h"

#include "Canvas/UI/support/PaintAlone.h"
#include "Canvas/UI/support/TestFonts.h"
#include "dsp/element/DSPSet.h"
#include "dsp/element/ReferenceElementHost.h"
#include "kvbase/util/ConfigFile.h"
#include "kvbase/util/EnumParam.h"
#include "kvbase/util/ResourceManager.h"
#include "platform/window/PrivateXServer.h"
#include "platform/window/X11Rig.h"
#include "platform/window/X11WindowSystem.h"
#include "ui/core/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/MemoryDrawContext.h"
#include "ui/platform/HostWindowNative.h"
#include "ui/platform/PlatformSupportFactory.h"
#include "ui/platform/PopupMenuLoop.h"

#include "support/TestHive.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

namespace {

[[maybe_unused]] auto* const server = ::testing::AddGlobalTestEnvironment(new PrivateXServer);

constexpr int kLeft = 100, kTop = 100;

class PoolAreaX11 : public X11Rig, protected TestHive::Private {
protected:
    static void SetUpTestSuite()
    {
        TestFonts::UseTestFontconfig();
        ASSERT_TRUE(Util::ResourceManager::Instance().LoadEmbedded(String("KvResEmbed")));
    }
    bool NeedsXTest() const override { return true; }
    void SetUp() override
    {
        X11Rig::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        set = DSP::Vesk::CreateDSPSet(&store, nullptr, &elementHost, nullptr, 0);
        set->Configure(44100.0f, 1);
        canvas.emplace("Vesk2", 0, 0, String(), "UI/Layout");
        RegisterWidgetTypes(*canvas);
        UI::PrepareCanvas(*canvas);
        canvas->SetValueForKey("dsp", static_cast<Controller::KeyValueCoding*>(set.get()));
        auto made = std::make_unique<UI::Frame>(&*canvas);
        frame = made.get();
        root = new UI::Window(frame, nullptr, "Root");
        root->SetBounds(0, 0, 700, 520);
        frame->SetRootWindow(root);
        tools = new UI::ToolsView(frame, root, &Controller());
        tools->SetBounds(0, 0, 40, 500);
        pool = new UI::PoolView(&audioCanvas, frame, root, String("Pool 0"), &Controller(), &updater, 0);
        pool->SetBounds(45, 0, 640, 500);
        host = UI::Native::PlatformSupportFactory::Instance().CreateHostWindow(&*canvas, "Editor", std::move(made),
                                                                            nullptr);
        UI::Native::HostWindowStyle style;
        style.popup = true; // placed where asked: there is no window manager
        host->OpenAt(0, 0, "Editor", {kLeft, kLeft + 699, kTop, kTop + 519}, false, true, style, false);
        xid = Platform::Window::X11WindowId(Platform::Window::WindowSystem::Current(), host->GetNativeWindow());
        ASSERT_NE(xid, 0u);
        ASSERT_TRUE(PumpUntilViewable(xid));
    }
    void TearDown() override
    {
        host.reset();
        canvas.reset();
        set.reset();
        X11Rig::TearDown();
    }
    UI::VeskController& Controller()
    {
        return *static_cast<DSP::Vesk::VeskDSPSetContents&>(set->GetContents()).GetRootController();
    }
    DSP::Vesk::VeskElement& Element()
    {
        return *static_cast<DSP::Vesk::VeskDSPSetContents&>(set->GetContents()).GetVeskElement();
    }
    void Click(int x, int y, unsigned button)
    {
        XTestFakeMotionEvent(peer, -1, x, y, CurrentTime);
        XTestFakeButtonEvent(peer, button, True, CurrentTime);
        XTestFakeButtonEvent(peer, button, False, CurrentTime);
        XFlush(peer);
    }
    // The drawn menu beside the editor.
    std::optional<XRectangle> PeerMenuRect() { return PeerOtherTopLevel(xid); }
    static void Screenshot(UI::Window& window, const char* name) { Painted(window).Save(name); }

    Util::ConfigFile store {String("SOFTWARE/Tolvane/PoolAreaX11")};
    DSP::ReferenceElementHost elementHost;
    std::unique_ptr<DSP::DSPSet> set;
    FileTestSupport::ScratchFolder folder;
    UI::AudioCanvas audioCanvas {44100.0f};
    UI::AudioUpdater updater;
    std::optional<UI::Canvas> canvas;
    UI::Frame* frame = nullptr;
    UI::Window* root = nullptr;
    UI::ToolsView* tools = nullptr;
    UI::PoolView* pool = nullptr;
    std::unique_ptr<UI::Native::HostWindow> host;
    unsigned long xid = 0;
};

TEST_F(PoolAreaX11, ClearSampleFromThePoolsDrawnMenuAndAClickOnBrush)
{
    const auto clip = SampleTest::MakeClip(folder, {std::vector<float>(44100, 0.25f)}, 44100, "x11.wav");
    Element().SetPoolClip(0, clip);
    Element().SetPoolSample(0, Element().MakePoolSample(0, clip, nullptr));
    Controller().GetPoolController(0)->RefreshFromElement();
    tools->Refresh();
    ASSERT_FALSE(pool->IsEmptyPoolShown());
    Screenshot(*pool, "pool-view-x11.png");
    Screenshot(*tools, "tools-view-x11.png");

    // "Brush" sits at (10, 210) in the strip.
    Click(kLeft + 19, kTop + 219, 1);
    ASSERT_TRUE(PumpUntil([&] { return tools->GetChildUIntParam(String("Brush"))->GetValue() == 6u; }));

    // The menu runs its own loop inside the right click: a second thread plays the user.
    std::atomic<bool> clicked {false};
    std::thread user;
    Click(kLeft + 300, kTop + 250, 3);
    user = std::thread([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            if (const std::optional<XRectangle> menu = PeerMenuRect()) {
                // "Clear Sample" is position 11: nine items and two separators above it.
                using Look = UI::Native::PopupMenuLook;
                Click(menu->x + 30, menu->y + 1 + 9 * Look::kItemHeight + 2 * Look::kSeparatorHeight
                                        + Look::kItemHeight / 2, 1);
                clicked = true;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    const bool cleared = PumpUntil([&] { return clicked && Element().GetPoolClip(0) == nullptr; });
    user.join();
    EXPECT_TRUE(clicked);
    EXPECT_TRUE(cleared);
}

} // namespace
