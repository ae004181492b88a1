// The modulation view and the four effect panels in a host window on a private X server, clicked
// through XTest from a second client, with screenshots of what the server shows: the view narrow,
// wide and undocked, and the panels side by side.
#include "vesk/modulation/ModView.h"

#include "vesk/controllers/EffectsController.h"
#include "vesk/controllers/VeskController.h"
#include "vesk/modulation/EnvelopeView.h"
#include "vesk/modulation/LFOView.h"
#include "vesk/modulation/VeskModButtonGroup.h"
#include "vesk/panels/DelayPanel.h"
#include "vesk/panels/EffectPanels.h"
#include "vesk/synth/VeskDSPSet.h"
#include "vesk/synth/VeskTransform.h"
#include "vesk/synth/modulation/ModRoutingController.h"
#include "vesk/synth/element/VeskElement.h"
#include "vesk/widgets/RegisterWidgetTypes.h"
#include "vesk/widgets/VeskProperOnOffButton.h"

#include "Canvas/UI/support/ScreenshotPng.h"
#include "dsp/element/DSPSet.h"
#include "dsp/element/ReferenceElementHost.h"
#include "kvbase/util/ResourceManager.h"
#include "platform/window/PrivateXServer.h"
#include "platform/window/X11Rig.h"
#include "platform/window/X11WindowSystem.h"
#include "support/TestHive.h"
#include "ui/core/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/Window.h"
#include "ui/platform/HostWindowNative.h"
#include "ui/platform/PlatformSupportFactory.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>

namespace {

[[maybe_unused]] auto* const server = ::testing::AddGlobalTestEnvironment(new PrivateXServer);

constexpr int kLeft = 100, kTop = 100, kWidth = 1000, kHeight = 440;

class ModViewX11 : public X11Rig, protected TestHive::Private {
protected:
    bool NeedsXTest() const override { return true; }
    static void SetUpTestSuite() { Util::ResourceManager::Instance().LoadEmbedded(String("KvResEmbed")); }
    void SetUp() override
    {
        X11Rig::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        canvas.emplace("Vesk2", 0, 0, String(), "UI/Layout");
        UI::PrepareCanvas(*canvas);
        RegisterWidgetTypes(*canvas);
        DSP::DSPSet& set = *transform.GetDSPSet();
        canvas->SetValueForKey("dsp", static_cast<Controller::KeyValueCoding*>(&set));
        canvas->SetValueForKey("DSPSet", static_cast<Controller::KeyValueCoding*>(&set));
        canvas->SetValueForKey("routing", static_cast<Controller::KeyValueCoding*>(Contents().GetModRouting().get()));
        effects.emplace(*canvas);
        auto made = std::make_unique<UI::Frame>(&*canvas);
        frame = made.get();
        root = new UI::Window(frame, nullptr, "Root");
        root->SetBounds(0, 0, kWidth, kHeight);
        frame->SetRootWindow(root);
        host = UI::Native::PlatformSupportFactory::Instance().CreateHostWindow(&*canvas, "Editor", std::move(made),
                                                                            nullptr);
        UI::Native::HostWindowStyle style;
        style.popup = true; // placed where asked: there is no window manager
        host->OpenAt(0, 0, "Editor", {kLeft, kLeft + kWidth - 1, kTop, kTop + kHeight - 1}, false, true, style,
                     false);
        xid = Platform::Window::X11WindowId(Platform::Window::WindowSystem::Current(), host->GetNativeWindow());
        ASSERT_NE(xid, 0u);
        ASSERT_TRUE(PumpUntilViewable(xid));
    }
    void TearDown() override
    {
        host.reset();
        effects.reset();
        canvas.reset();
        X11Rig::TearDown();
    }
    DSP::Vesk::VeskDSPSetContents& Contents()
    {
        return static_cast<DSP::Vesk::VeskDSPSetContents&>(transform.GetDSPSet()->GetContents());
    }
    // Clicks the middle of a window with the left button.
    void Click(const UI::Window& window)
    {
        const UI::Rect r = window.GetFrameRect();
        XTestFakeMotionEvent(peer, -1, kLeft + r.left + r.Width() / 2, kTop + r.top + r.Height() / 2, CurrentTime);
        XTestFakeButtonEvent(peer, 1, True, CurrentTime);
        XTestFakeButtonEvent(peer, 1, False, CurrentTime);
        XSync(peer, False);
    }
    // What the server shows of a window of the editor once the frame has presented it all, saved
    // under name beside the other test output.
    std::vector<uint32_t> Screenshot(const UI::Window& window, const char* name)
    {
        frame->SetPaintEnabled(true);
        frame->Invalidate(frame->GetFrameRect(), true);
        EXPECT_TRUE(PumpUntil([&] { return frame->GetDirtyRects().empty(); })) << name;
        const UI::Rect r = window.GetFrameRect();
        const std::vector<uint32_t> shown = Capture(xid, r.left, r.top, r.Width(), r.Height());
        EXPECT_FALSE(WriteScreenshotPng(shown, r.Width(), r.Height(), name).empty()) << name;
        // More than a plain background: the skins and texts are there.
        EXPECT_GT(std::set<uint32_t>(shown.begin(), shown.end()).size(), 8u) << name;
        return shown;
    }
    unsigned Param(const char* id)
    {
        return std::get<uint32_t>(Contents().GetVeskElement()->GetParamValue(0, String(id)));
    }

    DSP::ReferenceElementHost element;
    DSP::VeskTransform transform {nullptr, nullptr, &element, 0};
    std::optional<UI::Canvas> canvas;
    std::optional<UI::EffectsController> effects;
    UI::Frame* frame = nullptr;
    UI::Window* root = nullptr;
    std::unique_ptr<UI::Native::HostWindow> host;
    unsigned long xid = 0;
};

TEST_F(ModViewX11, ClickedSelectorsAndTheViewNarrowWideAndUndocked)
{
    auto* view = new UI::ModView(frame, root, String("Modulation View"));
    view->SetBounds(0, 0, 620, 189);
    UI::VeskController& controller = *Contents().GetRootController();
    controller.SetModViewDocked(true);
    view->UpdateDockState();
    const std::vector<uint32_t> narrow = Screenshot(*view, "mod-view-narrow.png");

    Click(*view->GetEnvelopeSelector()->Find(2));
    ASSERT_TRUE(PumpUntil([&] { return Param("Selected_ENV") == 2u && view->GetEnvelopeView()->IsVisible(); }));
    EXPECT_EQ(Param("Selected_Mod_View"), 1u);
    EXPECT_FALSE(view->GetLFOView()->IsVisible());
    Click(*view->GetLFOSelector()->Find(4));
    ASSERT_TRUE(PumpUntil([&] { return Param("Selected_LFO") == 4u && view->GetLFOView()->IsVisible(); }));
    EXPECT_EQ(Param("Selected_Mod_View"), 0u);

    view->SetBounds(0, 0, 996, 189);
    ASSERT_TRUE(view->IsWide());
    Screenshot(*view, "mod-view-wide.png");
    Click(*view->GetExpandedEnvelopeSelector()->Find(3));
    ASSERT_TRUE(PumpUntil([&] { return Param("Selected_ENV") == 3u; }));

    view->SetBounds(0, 0, 620, 189);
    Click(*view->GetDockButton());
    ASSERT_TRUE(PumpUntil([&] { return !controller.IsModViewDocked(); }));
    view->UpdateDockState();
    ASSERT_TRUE(view->IsUndocked());
    Screenshot(*view, "mod-view-undocked.png");
    EXPECT_EQ(view->Width(), 996);
}

TEST_F(ModViewX11, TheEffectPanelsSideBySideAndTheDelayLinkClicked)
{
    UI::VeskController& controller = *Contents().GetRootController();
    controller.SetDelayTimeLinked(false);
    auto* strip = new UI::Window(frame, root, String("Effects"));
    strip->SetBounds(0, 0, 4 * 235, 430);
    UI::EffectPanel* panels[] = {new UI::ChorusPanel(frame, strip, &controller),
                                 new UI::DistortionPanel(frame, strip, &controller),
                                 new UI::DelayPanel(frame, strip, &controller),
                                 new UI::ReverbPanel(frame, strip, &controller)};
    for (int i = 0; i < 4; ++i)
        panels[i]->SetBounds(235 * i, 0, 230, 430);
    Screenshot(*strip, "effect-panels.png");

    auto* delay = static_cast<UI::DelayPanel*>(panels[2]);
    Click(*delay->GetLinkButton());
    ASSERT_TRUE(PumpUntil([&] { return controller.IsDelayTimeLinked(); }));
    EXPECT_TRUE(delay->GetLinkButton()->IsOn());
    panels[1]->SetControlsEnabled(false);
    Screenshot(*panels[1], "distortion-panel-disabled.png");
}

} // namespace
