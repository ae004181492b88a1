// Test labels: x11 editor slow
// The editor in a host's window, used as a user does while the host renders: a sample file
// dropped on pool 0, a rectangle and a lasso drawn over its spectrogram with the tool strip's
// tools, a key of the on-screen keyboard held. What the host records is the drawn bands only,
// and the picture dims what lies outside them.

#include "DrawnBands.h"

// The product's headers before Xlib's, which defines None.
#include "vesk/controllers/PoolController.h"
#include "vesk/controllers/SelectionController.h"
#include "vesk/controllers/SynthController.h"
#include "vesk/controllers/VeskController.h"
#include "vesk/display/FreqScale.h"
#include "vesk/display/TimeScale.h"
#include "vesk/display/VeskSpectrogram.h"
#include "vesk/panels/PianoRollKeyboard.h"
#include "vesk/plugin/MainWindow.h"
#include "vesk/sampleeditor/EditorSelectionOverlay.h"
#include "vesk/synth/element/VeskElement.h"
#include "vesk/views/PianoView.h"
#include "vesk/views/PoolView.h"
#include "vesk/views/ToolsView.h"
#include "vesk/views/VeskView.h"
#include "vesk/widgets/VeskDrawerButton.h"

#include "EmbeddedEditorRig.h"

#include "dsp/selection/Region.h"

#include "Canvas/UI/support/ScreenshotPng.h"
#include "platform/window/X11Rig.h"
#include "platform/window/X11WindowSystem.h"
#include "ui/core/Frame.h"
#include "ui/core/HostWindow.h"
#include "ui/core/Window.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <gtest/gtest.h>

// After the test framework: Xlib defines None.
#include "Canvas/UI/support/XdndSource.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

[[maybe_unused]] auto* const server = ::testing::AddGlobalTestEnvironment(new PrivateXServer);

using namespace DrawnBands;
constexpr uint32_t kRate = kSampleRate; // the host runs at the sample's rate

// What the host plays, block by block at the pace of its sound card, and what it records of
// the left channel while asked to. The buffer is made up front: the render loop never grows it.
class HostRender {
public:
    explicit HostRender(PluginHostFixture& host)
        : host_(host), recording_(size_t(20 * kRate)), thread_([this] { Run(); })
    {
    }
    ~HostRender()
    {
        stop_ = true;
        thread_.join();
    }
    void StartRecording() { recordingOn_ = true; }
    size_t Recorded() const { return recorded_.load(); }
    bool Failed() const { return failed_.load(); }
    // Its first Recorded() frames are written and stay as they are.
    const std::vector<float>& Recording() const { return recording_; }

private:
    static constexpr uint32_t kFrames = 256;
    void Run()
    {
        auto due = std::chrono::steady_clock::now();
        while (!stop_) {
            if (host_.Block(kFrames) != kPluginOk)
                failed_ = true;
            if (recordingOn_) {
                const size_t at = recorded_.load();
                const size_t n = std::min<size_t>(kFrames, recording_.size() - at);
                std::copy_n(host_.left.begin(), n, recording_.begin() + ptrdiff_t(at));
                recorded_ = at + n;
            }
            due += std::chrono::microseconds(1000000 * kFrames / kRate);
            std::this_thread::sleep_until(due);
        }
    }

    PluginHostFixture& host_;
    std::vector<float> recording_;
    std::atomic<size_t> recorded_ {0};
    std::atomic<bool> recordingOn_ {false}, stop_ {false}, failed_ {false};
    std::thread thread_;
};

class EditorDrawAndPlay : public EmbeddedEditorRig {
protected:
    void FillHome() override { sample = WriteSample(folder); }

    UI::PoolView& Pool() { return *Root().GetPanels().pools[0]; }
    UI::Frame& Frame() { return *Root().GetFrame(); }

    // The host's window takes the editor, and the host starts its audio.
    void OpenEditorAndStartAudio()
    {
        ASSERT_NO_FATAL_FAILURE(OpenEditor());
        ASSERT_EQ(Call(5, 0, slot, nullptr), kPluginOk);
        uint32_t active[2] = {1, 0};
        ASSERT_EQ(Call(20, 0, slot, active), kPluginOk);
    }

    // A point of the editor's frame on the screen.
    std::pair<int, int> OnScreen(UI::Point at) { return EmbeddedEditorRig::OnScreen(at.x, at.y); }
    static UI::Point Centre(const UI::Window& widget)
    {
        const UI::Rect r = widget.GetFrameRect();
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    static bool Shown(const UI::Window* w)
    {
        for (; w != nullptr; w = w->GetParent())
            if (!w->IsVisible())
                return false;
        return true;
    }
    // The pointer there, once the editor's frame has seen it.
    void MoveTo(UI::Point at)
    {
        const auto [x, y] = OnScreen(at);
        XTestFakeMotionEvent(peer, -1, x, y, CurrentTime);
        XSync(peer, False);
        ASSERT_TRUE(PumpUntil([&] { return Frame().GetMousePosition() == at; })) << at.x << "," << at.y;
    }
    void Press(bool down)
    {
        XTestFakeButtonEvent(peer, 1, down ? True : False, CurrentTime);
        XSync(peer, False);
    }
    void Click(const UI::Window& widget)
    {
        MoveTo(Centre(widget));
        Press(true);
        Press(false);
    }
    // Pressed at the first point, moved through the others as the frame sees each, released at
    // the last.
    void Drag(const std::vector<UI::Point>& points)
    {
        MoveTo(points.front());
        Press(true);
        ASSERT_TRUE(PumpUntil([&] { return Frame().GetCaptureWindow() != nullptr; })) << "the press took nothing";
        for (size_t i = 1; i < points.size(); ++i)
            MoveTo(points[i]);
        Press(false);
        ASSERT_TRUE(PumpUntil([&] { return Frame().GetCaptureWindow() == nullptr; }));
    }
    // A time and frequency over pool 0's displays, in frame coordinates.
    UI::Point FrameAt(double seconds, double hz)
    {
        UI::PoolController& pc = *Controller().GetPoolController(0);
        const UI::Point origin = Pool().GetOverlay()->GetAbsolutePosition();
        return {origin.x + int(pc.GetTimeScale().PositionToPixel(seconds * kRate, false).value),
                origin.y + pc.GetFreqScale().ValueToPixelRounded(0, hz, true).value};
    }
    std::vector<UI::Point> Drawn(const std::vector<std::pair<double, double>>& corners, int steps)
    {
        return Path(corners, steps, [this](double seconds, double hz) { return FrameAt(seconds, hz); });
    }
    void ChooseTool(const char* name, UI::SelectionController::Tool tool)
    {
        UI::Window* button = Root().GetPanels().tools->GetChild(String(name));
        ASSERT_NE(button, nullptr) << name;
        ASSERT_TRUE(Shown(button)) << name;
        Click(*button);
        ASSERT_TRUE(PumpUntil([&] { return Controller().GetSelectionController()->GetCurrentTool() == int32_t(tool); }))
            << name << " was not chosen";
    }
    // The editor's picture once two captures in a row agree where it is measured.
    std::vector<uint32_t> SettledPicture(const std::vector<int8_t>& places)
    {
        std::vector<uint32_t> last, now;
        EXPECT_TRUE(PumpUntil([&] {
            now = Capture(ours, 0, 0, kWidth, kHeight);
            bool same = !now.empty() && now.size() == last.size();
            for (size_t i = 0; same && i < now.size(); ++i)
                same = places[i] == kNeither || now[i] == last[i];
            last = now;
            return same;
        })) << "the picture never settled";
        return now;
    }

    FileTestSupport::ScratchFolder folder;
    String sample;
};

TEST_F(EditorDrawAndPlay, TheDrawnBandsAreWhatTheKeyboardPlaysAndAllElseIsDimmed)
{
    ASSERT_NO_FATAL_FAILURE(OpenEditorAndStartAudio());
    HostRender render(*this);

    // Another program drops the file on pool 0, the pointer over the pool as in a real drag.
    ASSERT_NO_FATAL_FAILURE(MoveTo(Centre(Pool())));
    std::string uri = "file://";
    for (const char c : std::string(sample.CStr()))
        uri += c == ' ' ? std::string("%20") : std::string(1, c);
    {
        const auto [px, py] = OnScreen(Centre(Pool()));
        XdndSource source(PrivateXServer::Display(), uri + "\r\n", ours, px, py);
        ASSERT_TRUE(PumpUntil([&] { return source.done.load(); }));
        ASSERT_TRUE(source.statusAccepted.load()) << "pool 0 refused the drop";
    }
    const auto synth = Controller().GetSynthController(0, false);
    ASSERT_TRUE(synth);
    ASSERT_TRUE(PumpUntil([&] { return synth->GetSamplePath() == sample; })) << synth->GetSamplePath().CStr();
    UI::VeskSpectrogram& display = *Pool().GetSpectrogramDisplay();
    ASSERT_TRUE(PumpUntil([&] { return display.GetPictureCopy() != nullptr; })) << "no spectrogram came";
    const std::vector<int8_t> places = Places(display);
    const std::vector<uint32_t> plain = SettledPicture(places);
    EXPECT_FALSE(WriteScreenshotPng(plain, kWidth, kHeight, "draw-and-play-dropped.png").empty());

    // A rectangle, then a lasso of five sides; the second adds to the first.
    using Tool = UI::SelectionController::Tool;
    ASSERT_NO_FATAL_FAILURE(ChooseTool("Time Freq Select", Tool::TimeFreqSelect));
    ASSERT_NO_FATAL_FAILURE(Drag(Drawn(RectangleCorners(), 12)));
    ASSERT_NO_FATAL_FAILURE(ChooseTool("Lasso", Tool::Lasso));
    ASSERT_NO_FATAL_FAILURE(Drag(Drawn(LassoCorners(), 10)));
    const auto element = Controller().GetVeskElement();
    ASSERT_TRUE(element);
    ASSERT_TRUE(PumpUntil([&] {
        const auto region = Controller().GetSelectionController()->GetRegion(0);
        return region && region->HasPolygons() && element->GetPoolSelection(0) == region &&
               !Controller().HasExtractionTimer();
    })) << "the drawn selection never reached the synthesizer";
    {
        const auto freq = Controller().GetSelectionController()->GetRegion(0)->GetPolygonBag().GetBoundsY();
        EXPECT_NEAR(freq.first, kRectangle.lowHz, 60.0);
        EXPECT_NEAR(freq.last, kLassoPeakHz, 250.0);
    }

    // Outside the drawn shapes the picture is dimmed, inside it keeps its light. The pixels next
    // to an edge, where the outline is drawn, count as neither.
    ASSERT_TRUE(PumpUntil([&] { return display.GetComposite() != nullptr; })) << "the selection was never composed";
    const std::vector<uint32_t> shown = SettledPicture(places);
    EXPECT_FALSE(WriteScreenshotPng(shown, kWidth, kHeight, "draw-and-play-selected.png").empty());
    {
        const auto [inside, outside] = Compare(places, plain, shown);
        ASSERT_GT(inside.pixels, 2000u);
        ASSERT_GT(outside.pixels, 2000u);
        EXPECT_GT(inside.after, 0.97 * inside.before) << "inside the drawn shapes the picture keeps its light";
        // Grey at 64 % of the luminance with a fifth of the colour keeps about 84 % of a pixel's
        // light: plainly darker, still readable.
        EXPECT_LT(outside.after, 0.9 * outside.before) << "outside them it is dimmed";
        EXPECT_GT(outside.after, 0.75 * outside.before);
        RecordProperty("inside_kept", std::to_string(inside.after / inside.before));
        RecordProperty("outside_kept", std::to_string(outside.after / outside.before));
        RecordProperty("inside_luminance", std::to_string(inside.after / double(inside.pixels)));
        RecordProperty("outside_luminance", std::to_string(outside.after / double(outside.pixels)));
    }

    // The root key, so that what sounds is at the sample's own pitch, held on the keyboard.
    UI::PianoView* piano = Root().GetPanels().piano;
    ASSERT_NE(piano, nullptr);
    UI::PianoRollKeyboard& keyboard = *piano->GetKeyboard();
    if (!Shown(&keyboard)) {
        ASSERT_NE(Root().GetPanels().keyboardButton, nullptr);
        Click(*Root().GetPanels().keyboardButton);
        ASSERT_TRUE(PumpUntil([&] { return Shown(&keyboard); })) << "the keyboard drawer stayed shut";
    }
    ASSERT_TRUE(keyboard.GetRootNote()) << "the pool has no root note";
    const unsigned root = *keyboard.GetRootNote();
    const UI::PianoRollKeyboard::Key* key = nullptr;
    for (const auto& k : keyboard.GetKeys())
        if (k.note == root)
            key = &k;
    ASSERT_NE(key, nullptr) << "key " << root << " is not on the keyboard";
    const UI::Point origin = keyboard.GetAbsolutePosition();
    // Low on a white key, clear of the black keys; a black key is pressed in its middle.
    const UI::Point keyAt {origin.x + (key->left + key->right) / 2,
                           origin.y + (key->black ? (key->top + key->bottom) / 2 : key->bottom - 6)};
    render.StartRecording();
    ASSERT_NO_FATAL_FAILURE(MoveTo(keyAt));
    Press(true);
    ASSERT_TRUE(PumpUntil([&] { return keyboard.GetHeldNote() && *keyboard.GetHeldNote() == root; }))
        << "the press did not hold key " << root;
    // Held until the selected part of the sample has played through.
    const size_t wanted = size_t((kSeconds + 0.5) * kRate);
    const bool played = PumpUntil([&] { return render.Recorded() >= wanted; });
    Press(false);
    ASSERT_TRUE(played) << "the host rendered only " << render.Recorded() << " frames";
    ASSERT_TRUE(PumpUntil([&] { return !keyboard.GetHeldNote(); })) << "the key stayed held";
    EXPECT_FALSE(render.Failed());

    const Heard heard = Listen(render.Recording().data(), wanted, kRate);
    ASSERT_TRUE(heard.sounded) << "nothing sounded";
    ASSERT_TRUE(heard.longEnough) << "the sound started too late to be measured";
    RecordProperty("rejection_db", std::to_string(heard.rejectionDb));
    EXPECT_GE(heard.rejectionDb, 40.0) << "outside the drawn bands the sound is only " << heard.rejectionDb
                                       << " dB down";
    EXPECT_GT(heard.rectangleShare, 0.2) << "the rectangle's partial is missing";
    EXPECT_GT(heard.lassoShare, 0.2) << "the lasso's partial is missing";
}

} // namespace
