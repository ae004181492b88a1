// Test labels: x11
// The modulation view and the four effect panels in a host window on a private X server, clicked
// through XTest from a second client, with screenshots of what the server shows: the view narrow,
// wide and undocked, and the panels side by side.
#include "vesk/modulation/ModView.h"
#include "vesk/plugin/RootEditorObjects.h"

#include "vesk/controllers/EffectsController.h"
#include "vesk/controllers/VeskController.h"
#include "vesk/modulation/EnvelopeView.h"
#include "vesk/modulation/LFOView.h"
#include "vesk/modulation/VeskModButtonGroup.h"
#include "vesk/panels/DelayPanel.h"
#include "vesk/panels/EffectPanels.h"
#include "vesk/plugin/ProductWidgetTypes.h"
#include "vesk/synth/VeskDSPSet.h"
#include "vesk/synth/VeskTransform.h"
#include "vesk/synth/element/VeskElement.h"
#include "vesk/synth/modulation/ModRoutingController.h"
#include "vesk/widgets/RegisterWidgetTypes.h"
#include "vesk/widgets/VeskProperOnOffButton.h"

#include "Canvas/UI/support/X11HostRig.h"
#include "dsp/element/DSPSet.h"
#include "dsp/element/ReferenceElementHost.h"
#include "kvbase/util/io/ResourceManager.h"
#include "platform/window/PrivateXServer.h"
#include "support/TestHive.h"
#include "ui/core/Canvas.h"
#include "ui/core/Window.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>

namespace {

// Registered during static initialization, so the server is started before the first test runs.
// gtest takes ownership of the environment and deletes it.
[[maybe_unused]] auto* const server = ::testing::AddGlobalTestEnvironment(new PrivateXServer);

// Place and size of the host window on the server's screen. The first two are also what turns
// frame coordinates into screen coordinates for XTest.
constexpr int kLeft = 100, kTop = 100, kWidth = 1000, kHeight = 440;

class ModViewX11 : public X11HostRig<>, protected TestHive::Private {
protected:
    static void SetUpTestSuite() { Util::ResourceManager::Instance().LoadEmbedded(String("KvResEmbed")); }
    // Ordered left, right, top, bottom with inclusive ends: {100, 1099, 100, 539}.
    UI::Rect HostRect() const override { return {kLeft, kLeft + kWidth - 1, kTop, kTop + kHeight - 1}; }
    // The element set and the effects controller published on the canvas; an empty root window.
    void Populate() override
    {
        // The widget types and the canvas keys have to be in place before a test creates a view,
        // because layouts and controllers are looked up through the canvas.
        UI::PrepareCanvas(*canvas);
        RegisterWidgetTypes(*canvas);
        DSP::DSPSet& set = *transform.GetDSPSet();
        canvas->SetValueForKey("dsp", static_cast<Controller::KeyValueCoding*>(&set));
        canvas->SetValueForKey("DSPSet", static_cast<Controller::KeyValueCoding*>(&set));
        canvas->SetValueForKey("routing", static_cast<Controller::KeyValueCoding*>(Contents().GetModRouting().get()));
        effects.emplace(*canvas);
        root = new UI::Window(frame, nullptr, "Root");
        root->SetBounds(0, 0, kWidth, kHeight);
        frame->SetRootWindow(root);
    }
    // Releases the host before the effects controller, and both before the rig's own tear-down, so
    // the controller outlasts the host.
    void TearDown() override
    {
        host.reset();
        effects.reset();
        X11HostRig::TearDown();
    }
    DSP::Vesk::VeskDSPSetContents& Contents()
    {
        return static_cast<DSP::Vesk::VeskDSPSetContents&>(transform.GetDSPSet()->GetContents());
    }
    // Clicks the middle of a window with the left button.
    void Click(const UI::Window& window)
    {
        const UI::Rect r = window.GetFrameRect();
        // XTest takes screen coordinates, hence the added origin; -1 means the screen the pointer
        // is on. A window 100 wide at frame x 22 is hit at 100 + 22 + 50 = 172.
        XTestFakeMotionEvent(peer, -1, kLeft + r.left + r.Width() / 2, kTop + r.top + r.Height() / 2, CurrentTime);
        XTestFakeButtonEvent(peer, 1, True, CurrentTime);
        XTestFakeButtonEvent(peer, 1, False, CurrentTime);
        // Waits until the server has processed the input. The application has not reacted at that
        // point, so callers follow up with PumpUntil.
        XSync(peer, False);
    }
    // The rig's screenshot of a window, more than a plain background: the skins and texts are there.
    void Shot(const UI::Window& window, const char* name)
    {
        const std::vector<uint32_t> shown = Screenshot(name, window);
        // More than 8 distinct pixel values have to appear; a blank or flat window would show very
        // few.
        EXPECT_GT(std::set<uint32_t>(shown.begin(), shown.end()).size(), 8u) << name;
    }
    unsigned Param(const char* id)
    {
        return std::get<uint32_t>(Contents().GetVeskElement()->GetParamValue(0, String(id)));
    }

    // Declared before transform, which receives its address, and therefore destroyed after it.
    DSP::ReferenceElementHost element;
    DSP::VeskTransform transform {nullptr, nullptr, &element, 0, {}, {}, UI::MakeEditorObjects};
    // Optional because its constructor needs the canvas, so it is created in Populate.
    std::optional<UI::EffectsController> effects;
    UI::Window* root = nullptr;
};

TEST_F(ModViewX11, ClickedSelectorsAndTheViewNarrowWideAndUndocked)
{
    auto* view = new UI::ModView(frame, root, String("Modulation View"));
    view->SetBounds(0, 0, 620, 189);
    UI::VeskController& controller = *Contents().GetRootController();
    controller.SetModViewDocked(true);
    view->UpdateDockState();
    Shot(*view, "mod-view-narrow.png");

    Click(*view->GetEnvelopeSelector()->Find(2));
    // The click arrives through the server, so the test pumps events until both the stored value
    // and the visible editor have changed.
    ASSERT_TRUE(PumpUntil([&] { return Param("Selected_ENV") == 2u && view->GetEnvelopeView()->IsVisible(); }));
    EXPECT_EQ(Param("Selected_Mod_View"), 1u);
    EXPECT_FALSE(view->GetLFOView()->IsVisible());
    Click(*view->GetLFOSelector()->Find(4));
    ASSERT_TRUE(PumpUntil([&] { return Param("Selected_LFO") == 4u && view->GetLFOView()->IsVisible(); }));
    EXPECT_EQ(Param("Selected_Mod_View"), 0u);

    view->SetBounds(0, 0, 996, 189);
    ASSERT_TRUE(view->IsWide());
    Shot(*view, "mod-view-wide.png");
    // A wide view shows the expanded envelope group, so the click has to aim at that one; the
    // narrow group is hidden at this width.
    Click(*view->GetExpandedEnvelopeSelector()->Find(3));
    ASSERT_TRUE(PumpUntil([&] { return Param("Selected_ENV") == 3u; }));

    view->SetBounds(0, 0, 620, 189);
    Click(*view->GetDockButton());
    ASSERT_TRUE(PumpUntil([&] { return !controller.IsModViewDocked(); }));
    // The click changes the controller's flag; the view takes it over when this is called.
    view->UpdateDockState();
    ASSERT_TRUE(view->IsUndocked());
    Shot(*view, "mod-view-undocked.png");
    // The bounds were set to 620 above; undocking widened the view by itself.
    EXPECT_EQ(view->Width(), 996);
}

TEST_F(ModViewX11, TheEffectPanelsSideBySideAndTheDelayLinkClicked)
{
    UI::VeskController& controller = *Contents().GetRootController();
    controller.SetDelayTimeLinked(false);
    auto* strip = new UI::Window(frame, root, String("Effects"));
    // Four columns of 235 give 940, which fits the host's 1000. Each panel is 230 wide and leaves
    // a gap of 5.
    strip->SetBounds(0, 0, 4 * 235, 430);
    // The order matters below, where index 2 is cast to the delay panel and index 1 is the
    // distortion panel.
    UI::EffectPanel* panels[] = {
        new UI::ChorusPanel(frame, strip, &controller), new UI::DistortionPanel(frame, strip, &controller),
        new UI::DelayPanel(frame, strip, &controller), new UI::ReverbPanel(frame, strip, &controller)};
    for (int i = 0; i < 4; ++i)
        panels[i]->SetBounds(235 * i, 0, 230, 430);
    Shot(*strip, "effect-panels.png");

    auto* delay = static_cast<UI::DelayPanel*>(panels[2]);
    Click(*delay->GetLinkButton());
    // The flag lives in the controller, so it is awaited there first; the button's own state is
    // checked afterwards.
    ASSERT_TRUE(PumpUntil([&] { return controller.IsDelayTimeLinked(); }));
    EXPECT_TRUE(delay->GetLinkButton()->IsOn());
    panels[1]->SetControlsEnabled(false);
    Shot(*panels[1], "distortion-panel-disabled.png");
}

} // namespace
