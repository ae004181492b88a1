// Test labels: x11
// The pool area on a private X server, played through XTest from a second client: "Clear
// Sample" from a pool's drawn menu, a click on the tool strip's "Brush", and a rectangle, a
// lasso and a brush stroke drawn by the pointer over the pool's displays.
#include "vesk/plugin/ProductWidgetTypes.h"
#include "vesk/plugin/RootEditorObjects.h"
#include "vesk/views/PoolView.h"
#include "vesk/views/ToolsView.h"

#include "vesk/controllers/EditorSelectionMouseHandlerDelegate.h"
#include "vesk/controllers/PoolController.h"
#include "vesk/controllers/SelectionController.h"
#include "vesk/controllers/VeskController.h"
#include "vesk/display/AudioUpdater.h"
#include "vesk/display/FreqScale.h"
#include "vesk/display/TimeScale.h"
#include "vesk/sampleeditor/EditorSelectionOverlay.h"
#include "vesk/synth/VeskDSPSet.h"
#include "vesk/synth/element/VeskElement.h"
#include "vesk/widgets/RegisterWidgetTypes.h"

#include "vesk/plugin/synth/pools/SampleTestSupport.h"

#include "Canvas/UI/support/PaintAlone.h"
#include "Canvas/UI/support/TestFonts.h"
#include "Canvas/UI/support/X11HostRig.h"
#include "dsp/element/DSPSet.h"
#include "dsp/element/ReferenceElementHost.h"
#include "dsp/selection/Region.h"
#include "kvbase/util/io/ConfigFile.h"
#include "kvbase/util/io/ResourceManager.h"
#include "kvbase/util/params/EnumParam.h"
#include "platform/window/PrivateXServer.h"
#include "ui/platform/PopupMenuLoop.h"

#include "support/TestHive.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

// Registered during static initialisation, so the server's set-up runs before the first test.
// GoogleTest owns the object; the variable exists only to have an initialiser that runs.
[[maybe_unused]] auto* const server = ::testing::AddGlobalTestEnvironment(new PrivateXServer);

// Where the host window sits on the screen. XTest takes screen coordinates, so these are added on
// the way out and subtracted when a point is compared with what the frame or the overlay sees.
constexpr int kLeft = 100, kTop = 100;

class PoolAreaX11 : public X11HostRig<>, protected TestHive::Private {
protected:
    static void SetUpTestSuite()
    {
        TestFonts::UseTestFontconfig();
        ASSERT_TRUE(Util::ResourceManager::Instance().LoadEmbedded(String("KvResEmbed")));
    }
    // Rect edges are inclusive: 100 to 799 is 700 pixels and 100 to 619 is 520, the size the root
    // window is given below.
    UI::Rect HostRect() const override { return {kLeft, kLeft + 699, kTop, kTop + 519}; }
    // The synthesizer published on the canvas; the tool strip and pool 0 under one root window.
    void Populate() override
    {
        // The set comes first: Controller() reaches through it, and both views take that
        // controller when they are built.
        set = DSP::Vesk::CreateDSPSet(&store, nullptr, &elementHost, nullptr, 0, UI::MakeEditorObjects);
        set->Configure(44100.0f, 1);
        RegisterWidgetTypes(*canvas);
        UI::PrepareCanvas(*canvas);
        canvas->SetValueForKey("dsp", static_cast<Controller::KeyValueCoding*>(set.get()));
        root = new UI::Window(frame, nullptr, "Root");
        root->SetBounds(0, 0, 700, 520);
        frame->SetRootWindow(root);
        tools = new UI::ToolsView(frame, root, &Controller());
        tools->SetBounds(0, 0, 40, 500);
        pool = new UI::PoolView(&audioCanvas, frame, root, String("Pool 0"), &Controller(), &updater, 0);
        pool->SetBounds(45, 0, 640, 500);
    }
    // The rig goes down before the set, because the views were built with a controller that
    // belongs to the set.
    void TearDown() override
    {
        X11HostRig::TearDown();
        set.reset();
    }
    UI::VeskController& Controller()
    {
        return *static_cast<DSP::Vesk::VeskDSPSetContents&>(set->GetContents()).GetRootController();
    }
    DSP::Vesk::VeskElement& Element()
    {
        return *static_cast<DSP::Vesk::VeskDSPSetContents&>(set->GetContents()).GetVeskElement();
    }
    // Puts a clip of constant level in pool 0. The element gets both the clip and the sample made
    // from it, and only then is the controller told to read them, so the view never sees one
    // without the other.
    void LoadPool(int frames)
    {
        const auto clip = SampleTest::MakeClip(folder, {std::vector<float>(size_t(frames), 0.25f)}, 44100, "x11.wav");
        Element().SetPoolClip(0, clip);
        Element().SetPoolSample(0, Element().MakePoolSample(0, clip, nullptr));
        Controller().GetPoolController(0)->RefreshFromElement();
    }
    // Only sends the events: XFlush does not wait for the server or the editor, so a caller has to
    // poll for the effect. The screen number -1 means the screen the pointer is already on.
    void Click(int x, int y, unsigned button)
    {
        XTestFakeMotionEvent(peer, -1, x, y, CurrentTime);
        XTestFakeButtonEvent(peer, button, True, CurrentTime);
        XTestFakeButtonEvent(peer, button, False, CurrentTime);
        XFlush(peer);
    }
    // The drawn menu beside the editor.
    std::optional<XRectangle> PeerMenuRect() { return PeerOtherTopLevel(xid); }
    // Paints one window by itself, so a view can be saved without its neighbours. It hides the
    // rig's function of the same name.
    static void Screenshot(UI::Window& window, const char* name) { Painted(window).Save(name); }
    // The screen point of a time (seconds) and frequency over pool 0's displays.
    UI::Point ScreenAt(double seconds, double hz)
    {
        // The time scale counts in samples, so 0.2 s becomes position 8820 at 44100 Hz. The pixels
        // it gives are relative to the overlay, whose own origin and the host's screen offset are
        // then added.
        UI::PoolController& pc = *Controller().GetPoolController(0);
        const UI::Point origin = pool->GetOverlay()->GetAbsolutePosition();
        return {kLeft + origin.x + int(pc.GetTimeScale().PositionToPixel(seconds * 44100.0, false).value),
                kTop + origin.y + pc.GetFreqScale().ValueToPixelRounded(0, hz, true).value};
    }
    // The pointer pressed at the first point, moved through the others one by one as the frame
    // sees them, released at the last.
    void Drag(const std::vector<UI::Point>& points)
    {
        // The frame reports the pointer in its own coordinates, so the screen offset is taken off:
        // screen (150, 130) is awaited as (50, 30).
        const auto seen = [&](const UI::Point& p) {
            return PumpUntil([&] { return frame->GetMousePosition() == UI::Point {p.x - kLeft, p.y - kTop}; });
        };
        XTestFakeMotionEvent(peer, -1, points.front().x, points.front().y, CurrentTime);
        XSync(peer, False);
        ASSERT_TRUE(seen(points.front()));
        XTestFakeButtonEvent(peer, 1, True, CurrentTime);
        XSync(peer, False);
        // Capture shows that the press has arrived. Moving earlier could put the first points of
        // the path before the gesture begins.
        ASSERT_TRUE(PumpUntil([&] { return frame->GetCaptureWindow() != nullptr; }));
        for (size_t i = 1; i < points.size(); ++i) {
            XTestFakeMotionEvent(peer, -1, points[i].x, points[i].y, CurrentTime);
            XSync(peer, False);
            // Waiting for each point keeps successive motions from being merged, which would drop
            // corners from a lasso. A failed assertion here leaves only Drag, so the caller has to
            // check for it.
            ASSERT_TRUE(seen(points[i]));
        }
        XTestFakeButtonEvent(peer, 1, False, CurrentTime);
        XSync(peer, False);
        // Once the capture is gone the release has been handled and the selection can be read.
        ASSERT_TRUE(PumpUntil([&] { return frame->GetCaptureWindow() == nullptr; }));
    }

    Util::ConfigFile store {String("SOFTWARE/Tolvane/PoolAreaX11")};
    DSP::ReferenceElementHost elementHost;
    std::unique_ptr<DSP::DSPSet> set;
    FileTestSupport::ScratchFolder folder;
    UI::AudioCanvas audioCanvas {44100.0f};
    UI::AudioUpdater updater;
    UI::Window* root = nullptr;
    UI::ToolsView* tools = nullptr;
    UI::PoolView* pool = nullptr;
};

TEST_F(PoolAreaX11, ClearSampleFromThePoolsDrawnMenuAndAClickOnBrush)
{
    LoadPool(44100);
    tools->Refresh();
    ASSERT_FALSE(pool->IsEmptyPoolShown());
    Screenshot(*pool, "pool-view-x11.png");
    Screenshot(*tools, "tools-view-x11.png");

    // "Brush" sits at (10, 210) in the strip.
    Click(kLeft + 19, kTop + 219, 1);
    ASSERT_TRUE(PumpUntil([&] { return tools->GetChildUIntParam(String("Brush"))->GetValue() == 6u; }));

    // The menu runs its own loop inside the right click: a second thread plays the user.
    std::atomic<bool> clicked {false};
    // Declared apart from its start, so that the right click is sent before the thread begins to
    // look for the menu.
    std::thread user;
    Click(kLeft + 300, kTop + 250, 3);
    user = std::thread([&] {
        // The limit makes the thread end even when no menu appears, so the join below cannot hang.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            // The menu opens only when the main thread pumps the right click, so the first looks
            // may find nothing and are repeated every 20 ms.
            if (const std::optional<XRectangle> menu = PeerMenuRect()) {
                // "Clear Sample" is position 11: nine items and two separators above it.
                using Look = UI::Native::PopupMenuLook;
                // Nine item heights and two separators lead to the top of the tenth item; the half
                // height then aims at its middle.
                Click(menu->x + 30,
                      menu->y + 1 + 9 * Look::kItemHeight + 2 * Look::kSeparatorHeight + Look::kItemHeight / 2, 1);
                // Set after the click is sent, so a true value means the menu was found.
                clicked = true;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    // The right click is delivered in here, and the menu's loop with it. LoadPool put a clip in
    // pool 0, so a null clip after the click is the menu's doing.
    const bool cleared = PumpUntil([&] { return clicked && Element().GetPoolClip(0) == nullptr; });
    // The thread uses this function's locals by reference and must end before they do; the checks
    // that can fail come after it.
    user.join();
    EXPECT_TRUE(clicked);
    EXPECT_TRUE(cleared);
}

// What the pointer draws over the displays ends as the pool's selection: its box in overlay
// pixels as the gesture spans them, the brush's grown by its radius (0.505 x 24 pixels).
TEST_F(PoolAreaX11, ARectangleALassoAndABrushStrokeDrawnByThePointerSelect)
{
    using Tool = UI::EditorSelectionMouseHandlerDelegate::Tool;
    LoadPool(44100);
    ASSERT_FALSE(pool->IsEmptyPoolShown());
    UI::PoolController& pc = *Controller().GetPoolController(0);
    // Turns corners into a pointer path with the given number of points for each leg, plus the
    // last corner. The rectangle's one leg gives 6 + 1 = 7 points, the lasso's four legs 4 x 5 + 1
    // = 21.
    const auto path = [&](std::initializer_list<std::pair<double, double>> corners, int steps) {
        std::vector<UI::Point> points;
        const std::vector<std::pair<double, double>> c(corners);
        for (size_t i = 0; i + 1 < c.size(); ++i)
            for (int k = 0; k < steps; ++k) {
                // The fraction stays below 1, so a shared corner comes once, as the start of the
                // next leg. Halfway along the rectangle's leg, k = 3 of 6 gives 0.4 s and 5000 Hz.
                const double f = double(k) / steps;
                points.push_back(ScreenAt(c[i].first + f * (c[i + 1].first - c[i].first),
                                          c[i].second + f * (c[i + 1].second - c[i].second)));
            }
        points.push_back(ScreenAt(c.back().first, c.back().second));
        return points;
    };
    struct Case {
        const char* name;
        Tool tool;
        std::vector<UI::Point> points;
        // Both in pixels: grow is how far the selection reaches beyond the pointer's box on each
        // side, slack the difference allowed. The brush's 0.505 x 24 = 12.12 is written as 12.
        int grow, slack;
    };
    const Case cases[] = {
        {"rectangle", Tool::TimeFreqSelect, path({{0.2, 8000.0}, {0.6, 2000.0}}, 6), 0, 1},
        {"lasso", Tool::Lasso, path({{0.2, 8000.0}, {0.6, 8000.0}, {0.6, 2000.0}, {0.2, 2000.0}, {0.2, 8000.0}}, 5), 0,
         6},
        {"brush", Tool::Brush, path({{0.2, 5000.0}, {0.6, 5000.0}}, 8), 12, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the region left by the case before could pass for this one's.
        Controller().GetSelectionController()->ClearSelection(0);
        Controller().GetSelectionController()->SetCurrentTool(int32_t(c.tool));
        Drag(c.points);
        // A fatal failure inside Drag returns only from Drag, so the test stops here itself.
        if (HasFatalFailure())
            return;
        const auto region = Controller().GetSelectionController()->GetRegion(0);
        ASSERT_TRUE(region && region->HasPolygons());
        Painted(*pool).Save((std::string("pool-view-x11-") + c.name + ".png").c_str());
        // The drawn box in overlay pixels, and the region's.
        int left = INT32_MAX, right = INT32_MIN, top = INT32_MAX, bottom = INT32_MIN;
        // The limits start inside out, so the first point sets all four.
        const UI::Point origin = pool->GetOverlay()->GetAbsolutePosition();
        for (const UI::Point& p : c.points) {
            left = std::min(left, p.x - kLeft - origin.x);
            right = std::max(right, p.x - kLeft - origin.x);
            top = std::min(top, p.y - kTop - origin.y);
            bottom = std::max(bottom, p.y - kTop - origin.y);
        }
        // The region's bounds are in samples and Hz, so they go through the pool's scales before
        // they are compared with pointer pixels.
        const auto time = region->GetPolygonBag().GetBoundsX();
        const auto freq = region->GetPolygonBag().GetBoundsY();
        EXPECT_NEAR(double(pc.GetTimeScale().PositionToPixel(time.first, false).value), left - c.grow, c.slack);
        EXPECT_NEAR(double(pc.GetTimeScale().PositionToPixel(time.last, false).value), right + c.grow, c.slack);
        // Frequency rises as y falls, so the highest frequency belongs to the top edge and the
        // lowest to the bottom.
        EXPECT_NEAR(pc.GetFreqScale().ValueToPixel(0, freq.last), top - c.grow, c.slack);
        EXPECT_NEAR(pc.GetFreqScale().ValueToPixel(0, freq.first), bottom + c.grow, c.slack);
    }
}

} // namespace
