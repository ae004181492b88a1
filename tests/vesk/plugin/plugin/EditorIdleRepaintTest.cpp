// Test labels: editor
// An open editor left alone, through the entry point on headless windows with a manual clock: once
// it has settled, the frame timer's ticks find nothing to repaint (blocks of silence keep the
// meters fed with the values they already show), and the screen shows what a whole repaint does.
#include "NamedWindow.h"
#include "PluginHostFixture.h"

#include "Canvas/UI/support/HeadlessWindows.h"

#include "kvbase/util/io/ConfigFile.h"
#include "plugincore/editor/CanvasEditorHost.h"
#include "plugincore/editor/MainPluginWindow.h"
#include "ui/controls/Text.h"
#include "ui/core/Frame.h"
#include "ui/core/Window.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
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

} // namespace
