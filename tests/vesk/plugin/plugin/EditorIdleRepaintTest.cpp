// Test labels: editor
// An open editor left alone, through the entry point on headless windows with a manual clock: once
// it has settled, the frame timer's ticks find nothing to repaint (blocks of silence keep the
// meters fed with the values they already show), and the screen shows what a whole repaint does;
// with a sample and a selection over its spectrogram, the ants' step-by-step repaints leave the
// screen as a whole repaint draws it.
#include "NamedWindow.h"
#include "PluginHostFixture.h"

#include "Canvas/UI/support/HeadlessWindows.h"

#include "vesk/controllers/VeskController.h"
#include "vesk/sampleeditor/EditorSelectionMouseHandler.h"
#include "vesk/sampleeditor/EditorSelectionOverlay.h"
#include "vesk/synth/VeskDSPSet.h"

#include "dsp/element/DSPSet.h"
#include "dsp/selection/Region.h"
#include "kvbase/util/io/ConfigFile.h"
#include "plugincore/TransformBase.h"
#include "plugincore/editor/CanvasEditorHost.h"
#include "plugincore/editor/MainPluginWindow.h"
#include "support/Eventually.h"
#include "ui/controls/Text.h"
#include "ui/core/Frame.h"
#include "ui/core/Window.h"
#include "vesk/plugin/synth/pools/SampleTestSupport.h"
#include "zoriduz/audio/Clip.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

class EditorIdleRepaintTest : public ::testing::Test, public PluginHostFixture {
protected:
    void SetUp() override
    {
        // A content library where the editor looks: it asks nothing over the editor a while
        // after it opened (the fixture leaves the tutorial out).
        const char* scratch = std::getenv("VESK_TEST_TMP");
        home = std::filesystem::path(scratch != nullptr ? scratch : "/tmp") / ("idle-" + std::to_string(::getpid()));
        std::filesystem::create_directories(home / "Documents/Tolvane/Vesk 2/Vesk 2 Library");
        const char* previous = std::getenv("HOME");
        previousHome = previous != nullptr ? previous : "";
        ::setenv("HOME", home.c_str(), 1);
        ASSERT_EQ(Create(), kPluginOk);
        ASSERT_EQ(Call(5, 0, slot, nullptr), kPluginOk);
        KvEditorRecord record {};
        record.frameWidth = 1080;
        record.frameHeight = 630;
        ASSERT_EQ(Call(28, 1, slot, &record), kPluginOk);
        ASSERT_NE(EditorOf(Instance()), nullptr);
        frame = EditorOf(Instance())->GetFrame();
        ASSERT_NE(frame, nullptr);
    }
    void TearDown() override
    {
        KvEditorRecord record {};
        record.subOperation = 1;
        Call(28, 1, slot, &record);
        Destroy();
        ::setenv("HOME", previousHome.c_str(), 1);
        std::filesystem::remove_all(home);
    }
    // One frame-timer interval as a host lives it: a block of silence, then the UI thread's turn.
    void Interval()
    {
        Block(1470);
        windows->Sleep(UI::MainPluginWindow::kRefreshIntervalMs);
        windows->PumpPending();
    }
    // What was presented since the log had `from` entries, with the windows each rectangle covers.
    std::string Presented(size_t from) const
    {
        const std::vector<Platform::Window::Rect>* log = windows->GetPresentLog(frame->GetNativeWindow());
        std::ostringstream out;
        for (size_t i = from; log != nullptr && i < log->size(); ++i) {
            const Platform::Window::Rect& r = (*log)[i];
            out << "(" << r.left << "," << r.top << " " << r.Width() << "x" << r.Height() << ")";
            DeepestUnder(frame->GetRootWindow(), UI::Point {r.left, r.top}, out);
            out << "\n";
        }
        return out.str();
    }
    static void DeepestUnder(UI::Window* window, const UI::Point& point, std::ostringstream& out)
    {
        if (window == nullptr)
            return;
        for (UI::Window* child : window->GetChildren())
            if (child->IsVisible() && child->GetFrameRect().Contains(point)) {
                out << " " << child->GetName().CStr();
                DeepestUnder(child, point, out);
                return;
            }
    }
    // The editor's first idle step shows the voice count in place of its template.
    bool Idled() const
    {
        const auto* label = dynamic_cast<const UI::Text*>(
            EditorTest::NamedWindow(frame->GetRootWindow(), "Voice Activity Label"));
        return label != nullptr && label->GetLabelText() == String("[0]");
    }
    size_t LogSize() const
    {
        const std::vector<Platform::Window::Rect>* log = windows->GetPresentLog(frame->GetNativeWindow());
        return log != nullptr ? log->size() : 0;
    }
    // Pixels that differ between what is on the screen and what painting everything again shows.
    size_t DifferingFromAWholeRepaint()
    {
        const std::vector<uint32_t>* front = windows->GetFrontBuffer(frame->GetNativeWindow());
        if (front == nullptr)
            return size_t(-1);
        const std::vector<uint32_t> shown = *front;
        // Painted at once, with no timer tick between that could move anything.
        frame->Invalidate(frame->GetFrameRect(), false);
        frame->Paint();
        const std::vector<uint32_t>& repainted = *windows->GetFrontBuffer(frame->GetNativeWindow());
        if (repainted.size() != shown.size())
            return size_t(-1);
        size_t differing = 0;
        for (size_t i = 0; i < shown.size(); ++i)
            differing += shown[i] != repainted[i];
        return differing;
    }

    std::filesystem::path home;
    std::string previousHome;
    HeadlessWindows windows;
    UI::Frame* frame = nullptr;
};

TEST_F(EditorIdleRepaintTest, SettledEditorPresentsNothingAndShowsAWholeRepaint)
{
    // Opening's animations and first paints, the editor's first idle step (once the instance has
    // built its elements on its own thread) and the meters falling to rest: settled once a second goes by without a
    // paint, which an editor repainting a meter on silence never reaches.
    size_t settled = LogSize();
    for (int i = 0, quiet = 0; i < 3000 && quiet < 30; ++i) {
        Interval();
        quiet = LogSize() == settled && Idled() ? quiet + 1 : 0;
        settled = LogSize();
    }
    ASSERT_TRUE(Idled());
    for (int i = 0; i < 60; ++i)
        Interval();
    EXPECT_EQ(Presented(settled), "");

    // What the skipped paints left on the screen is what painting everything again shows.
    const std::vector<uint32_t>* front = windows->GetFrontBuffer(frame->GetNativeWindow());
    ASSERT_NE(front, nullptr);
    const std::vector<uint32_t> shown = *front;
    frame->Invalidate(frame->GetFrameRect(), true);
    windows->PumpPending();
    frame->Paint();
    ASSERT_GT(LogSize(), settled) << "the whole repaint was not presented";
    const std::vector<uint32_t>& repainted = *windows->GetFrontBuffer(frame->GetNativeWindow());
    ASSERT_EQ(repainted.size(), shown.size());
    size_t differing = 0;
    for (size_t i = 0; i < shown.size(); ++i)
        differing += shown[i] != repainted[i];
    EXPECT_EQ(differing, 0u);
}

// Two seconds of a 16-bit mono tone with a few overtones, something for the spectrogram to show.
std::string WriteTone(const std::filesystem::path& path)
{
    constexpr uint32_t kRate = 44100, kFrames = 2 * kRate;
    std::string b = "RIFF";
    const auto put = [&b](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            b.push_back(char((v >> (8 * i)) & 0xFF));
    };
    put(36 + kFrames * 2, 4);
    b += "WAVEfmt ";
    for (const auto& [v, bytes] : {std::pair {16u, 4}, {1u, 2}, {1u, 2}, {kRate, 4}, {kRate * 2, 4}, {2u, 2}, {16u, 2}})
        put(v, bytes);
    b += "data";
    put(kFrames * 2, 4);
    for (uint32_t i = 0; i < kFrames; ++i) {
        double v = 0.0;
        for (int h = 1; h <= 6; ++h)
            v += std::sin(2.0 * M_PI * 330.0 * h * i / kRate) / h;
        put(uint32_t(int16_t(6000.0 * v)) & 0xFFFF, 2);
    }
    std::ofstream(path, std::ios::binary) << b;
    return path.string();
}

UI::EditorSelectionOverlay* FindOverlay(UI::Window* window)
{
    if (auto* overlay = dynamic_cast<UI::EditorSelectionOverlay*>(window); overlay && overlay->GetPoolIndex() == 0)
        return overlay;
    for (UI::Window* child : window ? window->GetChildren() : std::vector<UI::Window*> {})
        if (auto* found = FindOverlay(child))
            return found;
    return nullptr;
}

TEST_F(EditorIdleRepaintTest, MarchingAntsOverTheSpectrogramRepaintedStepByStepShowAWholeRepaint)
{
    auto* set = dynamic_cast<DSP::DSPSet*>(Instance().GetTransform()->GetDSPSet());
    ASSERT_NE(set, nullptr);
    UI::VeskController* root =
        static_cast<DSP::Vesk::VeskDSPSetContents&>(set->GetContents()).GetRootController().get();
    const String path(WriteTone(home / "tone.wav").c_str());
    const std::shared_ptr<Velmar::Clip> clip = SampleTest::OpenClip(path);
    ASSERT_NE(clip, nullptr);
    root->ApplyClipToPool(clip, path, 0);
    UI::EditorSelectionOverlay* overlay = FindOverlay(frame->GetRootWindow());
    ASSERT_NE(overlay, nullptr);
    const UI::EditorSelectionMouseHandler& handler = overlay->GetMouseHandler();

    Math::PolygonBag::Loop wavy;
    for (int i = 0; i < 600; ++i) {
        const double a = 2.0 * M_PI * i / 600, r = 0.35 + 0.05 * std::sin(a * 23.0);
        wavy.push_back({44100.0 + r * 88200.0 * std::cos(a), 6000.0 + r * 10000.0 * std::sin(a)});
    }
    wavy.push_back(wavy.front());
    struct Case {
        const char* name;
        std::shared_ptr<const DSP::Region> selection;
    };
    const Case cases[] = {
        {"rectangle", std::make_shared<DSP::Region>(0.25 * 44100, 1.5 * 44100, 1500.0, 9000.0, 20.0f)},
        {"wavy shape", std::make_shared<DSP::Region>(Math::PolygonBag({{0, {}}}, {wavy}), 20.0f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        root->ApplySelectionToPool(c.selection, 0);
        // Settled once the spectrogram is computed and shown: a run of ticks then repaints only
        // where the ants are.
        const auto onlyAnts = [&](size_t from) {
            const std::vector<Platform::Window::Rect>* log = windows->GetPresentLog(frame->GetNativeWindow());
            if (handler.GetOutlines().empty() || log == nullptr)
                return false;
            const UI::Point at = handler.GetAbsolutePosition();
            for (size_t i = from; i < log->size(); ++i) {
                const Platform::Window::Rect& r = (*log)[i];
                bool inside = false;
                for (const UI::SelectionOutline& o : handler.GetOutlines())
                    inside = inside ||
                             (r.left >= at.x + o.bounds.left && r.left + r.Width() <= at.x + o.bounds.right + 1 &&
                              r.top >= at.y + o.bounds.top && r.top + r.Height() <= at.y + o.bounds.bottom + 1);
                if (!inside)
                    return false;
            }
            return true;
        };
        ASSERT_TRUE(TestSupport::Eventually([&] {
            const size_t from = LogSize();
            for (int i = 0; i < 50; ++i)
                Interval();
            return LogSize() > from && onlyAnts(from);
        }));
        std::vector<uint32_t> previous = *windows->GetFrontBuffer(frame->GetNativeWindow());
        for (int round = 0; round < 6; ++round) {
            SCOPED_TRACE(round);
            // Slow drawing (a sanitised build, a loaded machine) lets several ticks pass between
            // steps, and a tick may come late: wait for the step itself.
            const float phase = handler.GetAntsPhase();
            ASSERT_TRUE(TestSupport::Eventually([&] {
                Interval();
                return handler.GetAntsPhase() != phase;
            })) << "the ants stood still";
            Interval();
            const std::vector<uint32_t> shown = *windows->GetFrontBuffer(frame->GetNativeWindow());
            size_t moved = 0;
            for (size_t i = 0; i < shown.size() && i < previous.size(); ++i)
                moved += shown[i] != previous[i];
            EXPECT_GT(moved, 20u) << "the ants' step was shown";
            EXPECT_EQ(DifferingFromAWholeRepaint(), 0u);
            previous = shown;
        }
    }
}

} // namespace
