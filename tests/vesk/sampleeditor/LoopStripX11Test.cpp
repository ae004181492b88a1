// Test labels: x11
// The loop strip on a private X server: its end handle pressed and dragged by a second client
// as a user would.
#include "vesk/plugin/RootEditorObjects.h"
#include "vesk/sampleeditor/EditorSelectionLoopControlView.h"

#include "vesk/plugin/synth/pools/SampleTestSupport.h"

#include "vesk/controllers/PoolController.h"
#include "vesk/controllers/UndoRedoController.h"
#include "vesk/controllers/VeskController.h"
#include "vesk/display/FreqScale.h"
#include "vesk/display/TimeScale.h"
#include "vesk/synth/VeskDSPSet.h"
#include "vesk/synth/element/VeskElement.h"
#include "vesk/ui/VeskPalette.h"

#include "dsp/element/DSPSet.h"
#include "dsp/element/ReferenceElementHost.h"
#include "kvbase/util/io/ConfigFile.h"
#include "kvbase/util/io/ResourceManager.h"
#include "platform/window/PrivateXServer.h"
#include "platform/window/X11Rig.h"
#include "platform/window/X11WindowSystem.h"
#include "support/TestHive.h"
#include "ui/core/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/PlatformSupportFactory.h"
#include "ui/platform/HostWindowNative.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <optional>

namespace {

// GoogleTest takes ownership of the environment and sets it up before the first test runs. The
// pointer is kept only so that registration happens during static initialization.
[[maybe_unused]] auto* const server = ::testing::AddGlobalTestEnvironment(new PrivateXServer);

constexpr int kLeft = 100, kTop = 100, kWidth = 400;

// Pool 0's strip, 400 columns over one second of a 100 Hz sine, in a host window at (100, 100).
class X11LoopStrip : public X11Rig, protected TestHive::Private {
protected:
    // The test presses and drags through XTest calls, so the rig has to provide that extension.
    bool NeedsXTest() const override { return true; }
    // Loaded once for the whole suite, before the first SetUp builds a canvas.
    static void SetUpTestSuite() { ASSERT_TRUE(Util::ResourceManager::Instance().LoadEmbedded(String("KvResEmbed"))); }
    void SetUp() override
    {
        X11Rig::SetUp();
        // A skip or fatal failure inside the base SetUp returns only from that function, so it has
        // to be asked about here before anything touches the server.
        if (IsSkipped() || HasFatalFailure())
            return;
        set = DSP::Vesk::CreateDSPSet(&store, nullptr, &host, nullptr, 0, UI::MakeEditorObjects);
        set->Configure(44100.0f, 1);
        SampleTest::Channels x(1, std::vector<float>(44100));
        // One period is 441 frames. The phase of 0.3 puts the upward crossings about 21 frames
        // before each multiple of 441, so the tenth is near 4388.9.
        for (size_t i = 0; i < x[0].size(); ++i)
            x[0][i] = float(0.5 * std::sin(2.0 * std::numbers::pi * double(i) / 441.0 + 0.3));
        clip = SampleTest::MakeClip(folder, x, 44100, "loop.wav");
        ASSERT_NE(clip, nullptr);
        Element().SetPoolClip(0, clip);
        // Frame 4389 is the first sample after an upward crossing. The end at 22050 is not on one:
        // (22050 - 4389) / 441 is about 40.05 periods, so the final check cannot pass unless the
        // drag moves the end.
        Element().SetPoolLoopStartFrame(0, 4389);
        Element().SetPoolLoopEndFrame(0, 22050);
        pool = Controller().GetPoolController(0).get();
        pool->SetClip(clip);
        pool->GetTimeScale().SetPixelWidth(kWidth);
        pool->GetFreqScale().laneCount = 1;

        canvas.emplace("Vesk2");
        canvas->SetPalette(std::make_unique<UI::VeskPalette>());
        auto made = std::make_unique<UI::Frame>(&*canvas);
        // The window takes ownership of the frame below; this raw pointer is valid only until the
        // window is reset.
        frame = made.get();
        window = UI::Native::PlatformSupportFactory::Instance().CreateHostWindow(&*canvas, "Editor", std::move(made),
                                                                                 nullptr);
        UI::Native::HostWindowStyle style;
        style.popup = true; // placed where asked: there is no window manager
        // The rectangle's right and bottom are inclusive, hence the -1 for a width of 400 and the
        // 39 for a height of 40.
        window->OpenAt(0, 0, "Editor", {kLeft, kLeft + kWidth - 1, kTop, kTop + 39}, false, true, style, false);
        xid = Platform::Window::X11WindowId(Platform::Window::WindowSystem::Current(), window->GetNativeWindow());
        ASSERT_NE(xid, 0u);
        ASSERT_TRUE(PumpUntilViewable(xid));
        strip = std::make_unique<UI::EditorSelectionLoopControlView>(frame, nullptr, "Loop", &Controller(), pool, 0);
        frame->AddTopLevelWindow(strip.get());
        strip->SetBounds(0, 10, kWidth, UI::EditorSelectionLoopControlView::kHeight);
        strip->Refresh();
        window->EnsureTimer(10);
    }
    // The strip goes first because it points into the frame, which the window owns, and the frame
    // in turn points to the canvas. The set outlives all three since the strip also holds its
    // controllers. The resets do nothing on null members, so this also works after a skipped
    // SetUp.
    void TearDown() override
    {
        strip.reset();
        window.reset();
        canvas.reset();
        UI::Native::PlatformSupportFactory::Instance().SetCursorPosition(UI::Point {});
        set.reset();
        X11Rig::TearDown();
    }
    DSP::Vesk::VeskDSPSetContents& Contents()
    {
        return static_cast<DSP::Vesk::VeskDSPSetContents&>(set->GetContents());
    }
    DSP::Vesk::VeskElement& Element() { return *Contents().GetVeskElement(); }
    UI::VeskController& Controller() { return *Contents().GetRootController(); }

    // The store and the host are declared before the set, which is given pointers to both, so they
    // are destroyed after it.
    Util::ConfigFile store {String("SOFTWARE/Tolvane/LoopStripX11Test")};
    DSP::ReferenceElementHost host;
    std::unique_ptr<DSP::DSPSet> set;
    FileTestSupport::ScratchFolder folder;
    std::shared_ptr<Velmar::Clip> clip;
    UI::PoolController* pool = nullptr;
    std::optional<UI::Canvas> canvas;
    UI::Frame* frame = nullptr;
    std::unique_ptr<UI::Native::HostWindow> window;
    unsigned long xid = 0;
    std::unique_ptr<UI::EditorSelectionLoopControlView> strip;
};

} // namespace

TEST_F(X11LoopStrip, DraggingTheEndHandleMovesTheLoopEndToAMatchingCrossing)
{
    const size_t steps = Controller().GetUndoRedoController()->GetHistory().size();
    const UI::Rect handle = strip->GetRightHandle();
    ASSERT_FALSE(handle.IsEmpty());
    // Screen row 115: the window's top, the strip's offset of 10 in the window, then 5 pixels into
    // the strip.
    const int y = kTop + 10 + 5;
    XTestFakeMotionEvent(peer, -1, kLeft + handle.right - 1, y, CurrentTime);
    XTestFakeButtonEvent(peer, 1, True, CurrentTime);
    // The events come from another client, so the press has to be handled as a grab of the end
    // before the motion is sent.
    ASSERT_TRUE(PumpUntil([&] { return strip->GetTarget() == UI::EditorSelectionLoopControlView::Target::End; }));
    // The pointer travels 81 pixels at 110.25 frames each, about 8930 frames or 20 periods.
    // Waiting for more than 10 periods leaves ample room for snapping.
    XTestFakeMotionEvent(peer, -1, kLeft + handle.right + 80, y, CurrentTime);
    ASSERT_TRUE(PumpUntil([&] { return Element().GetPoolLoopEndFrame(0) > 22050 + 441 * 10; }));
    XTestFakeButtonEvent(peer, 1, False, CurrentTime);
    // The release is handled once the capture is gone; only then are the final end and the undo
    // history read.
    ASSERT_TRUE(PumpUntil([&] { return frame->GetCaptureWindow() == nullptr; }));

    const double periods = double(Element().GetPoolLoopEndFrame(0) - Element().GetPoolLoopStartFrame(0)) / 441.0;
    // The tolerance is one frame, as the loop points are whole frames while the crossings fall
    // between them.
    EXPECT_NEAR(periods, std::round(periods), 1.0 / 441.0) << "whole periods from the start";
    // The whole drag adds a single undo step, however many moves it took.
    EXPECT_EQ(Controller().GetUndoRedoController()->GetHistory().size(), steps + 1);
}
