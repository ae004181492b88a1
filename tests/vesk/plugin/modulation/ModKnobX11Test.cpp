// Test labels: x11
#include "vesk/modulation/VeskMiniKnob.h"
#include "vesk/modulation/VeskModKnob.h"
#include "vesk/modulation/VeskModKnobAmountContainer.h"
#include "vesk/ui/VeskPalette.h"

#include "Canvas/UI/support/PaintAlone.h"
#include "Canvas/UI/support/X11HostRig.h"
#include "kvbase/util/io/ResourceManager.h"
#include "kvbase/util/params/FloatParamMemory.h"
#include "platform/window/PrivateXServer.h"
#include "ui/core/Window.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <gtest/gtest.h>

namespace {

[[maybe_unused]] auto* const server = ::testing::AddGlobalTestEnvironment(new PrivateXServer);

// A modulation knob in a host window on a private X server; a second client drags the amount
// knob of its first slot.
class ModKnobX11 : public X11HostRig<> {
protected:
    // The built skins, so that the screenshot shows the knob as the editor draws it.
    static void SetUpTestSuite() { Util::ResourceManager::Instance().LoadEmbedded(String("KvResEmbed")); }
    void Populate() override
    {
        canvas->SetPalette(std::make_unique<UI::VeskPalette>());
        root = new UI::Window(frame, nullptr, "Root");
        root->SetBounds(0, 0, 320, 200);
        frame->SetRootWindow(root);
        knob = new UI::VeskModKnob(frame, root, "Cutoff");
        knob->SetBounds(40, 40, 88, 77);
        knob->GetAmounts()->SetBounds(61, 0, 27, 77);
        mini = knob->GetAmounts()->GetKnob(0);
        mini->SetController(&amount);
    }

    Controller::FloatParamMemory amount {-1.0f, -1.0f, 1.0f, ""}; // outlives the knob
    UI::Window* root = nullptr;
    UI::VeskModKnob* knob = nullptr;
    UI::VeskMiniKnob* mini = nullptr;
};

TEST_F(ModKnobX11, AUserDragsAnAmountKnobFiftyPixelsUp)
{
    int ended = 0;
    mini->DragEnded.connect([&] { ++ended; });
    // Before the drag the amount is at its minimum and draws its arc (dragged to 0 it has none).
    Screenshot("mod-knob-before-drag.png", {0, 319, 0, 199});
    const int before = mini->GetPosition();
    const UI::Rect r = mini->GetFrameRect();
    const int x = 100 + r.left + r.Width() / 2, y = 100 + r.top + r.Height() / 2;
    XTestFakeMotionEvent(peer, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(peer, 1, True, CurrentTime);
    for (int i = 1; i <= 50; ++i)
        XTestFakeMotionEvent(peer, -1, x, y - i, CurrentTime);
    XTestFakeButtonEvent(peer, 1, False, CurrentTime);
    XSync(peer, False);
    ASSERT_TRUE(PumpUntil([&] { return ended == 1; }));
    EXPECT_EQ(mini->GetPosition() - before, 10000);
    EXPECT_NEAR(amount.GetValue(), 0.0f, 1e-3f);
    Painted(*knob).Save("mod-knob-after-drag.png");
}

} // namespace
