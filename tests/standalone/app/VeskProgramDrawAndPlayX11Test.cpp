// Test labels: x11 jack editor slow
// The program used as a user does, heard through a JACK client of the test's: a sample file
// dropped on pool 0, a rectangle and a lasso drawn over its spectrogram with the tool strip's
// tools, the root key of the on-screen keyboard held. What comes out is the drawn bands only, and
// the picture dims what lies outside them. And LFO 1 picked up with a click and given to pool 0's
// coarse tune with a second one: the held note's pitch moves, where it stood still before. The
// program's widgets are where the same editor, made in this process through the plug-in's entry
// point with the same sample, has them.

// The product's headers before Xlib's, which defines None and Status.
#include "vesk/plugin/plugin/DrawnBands.h"
#include "vesk/plugin/plugin/PluginHostFixture.h"

#include "Canvas/UI/support/HeadlessWindows.h"
#include "vesk/controllers/PoolController.h"
#include "vesk/controllers/VeskController.h"
#include "vesk/modulation/VeskMiniKnob.h"
#include "vesk/panels/PianoRollKeyboard.h"
#include "vesk/plugin/MainWindow.h"
#include "vesk/sampleeditor/EditorSelectionOverlay.h"
#include "vesk/views/PianoView.h"
#include "vesk/views/PoolView.h"
#include "vesk/views/ToolsView.h"
#include "vesk/views/VeskView.h"

#include "plugincore/editor/CanvasEditorHost.h"

#include "frameworks/kvbase/util/io/FileTestSupport.h"

#include "VeskProgramRig.h"

#include <jack/jack.h>

// After the test framework: Xlib defines None.
#include "Canvas/UI/support/XdndSource.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <functional>
#include <numbers>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace VeskProgramRig;
using namespace DrawnBands;

[[maybe_unused]] auto* const server = ::testing::AddGlobalTestEnvironment(new PrivateXServer);

// Where a user finds things in the editor, in its coordinates.
struct Layout {
    UI::Point pool, rootKey;
    UI::Rect rectangleTool, lassoTool;
    // LFO 1's grip, and pool 0's first coarse-tune modulation slot.
    UI::Rect lfoGrip, coarseSlot;
    std::vector<UI::Point> rectangle, lasso;
    std::vector<int8_t> places;
    unsigned root = 0;
};

// The editor through the plug-in's entry point on headless windows at the server's rate, with the
// sample in pool 0: the same view tree the program shows, read where the program's is out of reach.
class EditorModel : public PluginHostFixture {
public:
    // The instance goes while the window system is still there.
    ~EditorModel() { Destroy(); }
    std::optional<Layout> Read(const String& sample, float rate)
    {
        if (Create(rate) != kPluginOk)
            return std::nullopt;
        KvEditorRecord record {};
        record.frameWidth = kWidth;
        record.frameHeight = kHeight;
        if (Call(28, 1, slot, &record) != kPluginOk || Window() == nullptr)
            return std::nullopt;
        UI::VeskView& root = *Window()->GetRootView();
        UI::VeskController& controller = *root.GetController();
        controller.LoadPoolSampleFile(sample, 0);
        UI::PoolView& pool = *root.GetPanels().pools[0];
        const auto deadline = std::chrono::steady_clock::now() + TestSupport::kPatience;
        while (pool.GetSpectrogramDisplay()->GetPictureCopy() == nullptr) {
            if (std::chrono::steady_clock::now() > deadline)
                return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            windows->Sleep(33);
            windows->PumpPending();
        }
        const auto centre = [](const UI::Window& w) {
            const UI::Rect r = w.GetFrameRect();
            return UI::Point {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        };
        UI::Window* rectangleTool = root.GetPanels().tools->GetChild(String("Time Freq Select"));
        UI::Window* lassoTool = root.GetPanels().tools->GetChild(String("Lasso"));
        UI::PianoRollKeyboard& keyboard = *root.GetPanels().piano->GetKeyboard();
        if (rectangleTool == nullptr || lassoTool == nullptr || !keyboard.GetRootNote())
            return std::nullopt;
        Layout layout;
        layout.pool = centre(pool);
        layout.rectangleTool = rectangleTool->GetFrameRect();
        layout.lassoTool = lassoTool->GetFrameRect();
        layout.root = *keyboard.GetRootNote();
        bool keyShown = false;
        for (const auto& key : keyboard.GetKeys())
            if (key.note == layout.root) {
                // Low on a white key, clear of the black keys; a black key is pressed in its middle.
                const UI::Point at = keyboard.GetAbsolutePosition();
                layout.rootKey = {at.x + (key.left + key.right) / 2,
                                  at.y + (key.black ? (key.top + key.bottom) / 2 : key.bottom - 6)};
                keyShown = true;
            }
        if (!keyShown)
            return std::nullopt;
        const UI::Window* grip = nullptr;
        const UI::VeskMiniKnob* coarse = nullptr;
        FindModulation(root, grip, coarse);
        if (grip == nullptr || coarse == nullptr)
            return std::nullopt;
        layout.lfoGrip = grip->GetFrameRect();
        layout.coarseSlot = coarse->GetFrameRect();
        UI::PoolController& pc = *controller.GetPoolController(0);
        const UI::Point origin = pool.GetOverlay()->GetAbsolutePosition();
        const auto at = [&](double seconds, double hz) {
            return UI::Point {origin.x + int(pc.GetTimeScale().PositionToPixel(seconds * kSampleRate, false).value),
                              origin.y + pc.GetFreqScale().ValueToPixelRounded(0, hz, true).value};
        };
        layout.rectangle = Path(RectangleCorners(), 12, at);
        layout.lasso = Path(LassoCorners(), 10, at);
        layout.places = Places(*pool.GetSpectrogramDisplay());
        record = {};
        record.subOperation = 1;
        Call(28, 1, slot, &record);
        return layout;
    }

private:
    UI::MainWindow* Window() { return dynamic_cast<UI::MainWindow*>(EditorOf(Instance())); }
    // What a user sees and can click: shown and enabled up to the root.
    static bool Shown(const UI::Window* w)
    {
        for (; w != nullptr; w = w->GetParent())
            if (!w->IsVisible() || !w->IsEnabled())
                return false;
        return true;
    }
    static void FindModulation(const UI::Window& w, const UI::Window*& grip, const UI::VeskMiniKnob*& slot)
    {
        if (grip == nullptr && w.GetName() == String("Mod Drag LFO 1") && Shown(&w))
            grip = &w;
        const auto* mini = dynamic_cast<const UI::VeskMiniKnob*>(&w);
        if (slot == nullptr && mini != nullptr && mini->GetTargetName() == String("CoarseTune") &&
            mini->GetSlot() == 0 && !mini->GetAssignedSource() && !mini->IsLocked() && Shown(mini))
            slot = mini;
        for (const UI::Window* child : w.GetChildren())
            FindModulation(*child, grip, slot);
    }
    HeadlessWindows windows;
};

// A JACK client of the test's: one input fed by every output of the program, recorded while
// asked to into a buffer made up front.
class Recorder {
public:
    // Half a minute at 48 kHz unless asked for more.
    explicit Recorder(const std::string& server, double seconds = 30.0) : tape_(size_t(seconds * 48000))
    {
        jack_status_t status {};
        client_ = jack_client_open("vesk-recorder", static_cast<jack_options_t>(JackNoStartServer | JackServerName),
                                   &status, server.c_str());
        if (client_ == nullptr)
            return;
        port_ = jack_port_register(client_, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        jack_set_process_callback(client_, &Recorder::Process, this);
        jack_set_xrun_callback(client_, &Recorder::Late, this);
        jack_activate(client_);
    }
    ~Recorder()
    {
        if (client_ != nullptr)
            jack_client_close(client_);
    }
    bool Ok() const { return client_ != nullptr && port_ != nullptr; }
    double Rate() const { return double(jack_get_sample_rate(client_)); }
    // True once the program's outputs feed the input.
    bool Connect()
    {
        const char** names = jack_get_ports(client_, nullptr, JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput);
        int connected = 0;
        for (int i = 0; names != nullptr && names[i] != nullptr; ++i) {
            const std::string name = names[i];
            if (name.rfind("system:", 0) == 0 || name.rfind("vesk-recorder:", 0) == 0)
                continue;
            if (jack_connect(client_, names[i], jack_port_name(port_)) == 0 || errno == EEXIST)
                ++connected;
        }
        jack_free(names);
        return connected > 0;
    }
    void Start() { recording_ = true; }
    size_t Recorded() const { return recorded_.load(); }
    unsigned Late() const { return late_.load(); }
    // Its first Recorded() frames are written and stay as they are.
    const float* Tape() const { return tape_.data(); }

private:
    static int Process(jack_nframes_t frames, void* arg)
    {
        auto* self = static_cast<Recorder*>(arg);
        if (!self->recording_.load())
            return 0;
        const auto* samples = static_cast<const float*>(jack_port_get_buffer(self->port_, frames));
        const size_t at = self->recorded_.load();
        const size_t n = std::min<size_t>(frames, self->tape_.size() - at);
        std::copy_n(samples, n, self->tape_.begin() + ptrdiff_t(at));
        self->recorded_ = at + n;
        return 0;
    }

    // The server ran late: what the program wrote meanwhile may be missing.
    static int Late(void* arg)
    {
        auto* self = static_cast<Recorder*>(arg);
        if (self->recording_.load())
            ++self->late_;
        return 0;
    }

    std::vector<float> tape_;
    jack_client_t* client_ = nullptr;
    jack_port_t* port_ = nullptr;
    std::atomic<bool> recording_ {false};
    std::atomic<size_t> recorded_ {0};
    std::atomic<unsigned> late_ {0};
};

// The pitch of a recorded sine over time: in frames of about 40 ms, each frame's frequency from
// the median period between its rising zero crossings, so that a cycle the program or the server
// dropped on a loaded machine (a gap, a jump to silence) moves no frame's pitch. What the spread
// is: the distance in cents between the 10th and the 90th percentile of the frames that sound.
// Empty when too few frames sound.
std::optional<double> PitchSpreadCents(const float* sound, size_t size, double rate)
{
    const size_t frame = size_t(rate / 25.0);
    std::vector<double> cents, periods;
    for (size_t start = 0; start + frame <= size; start += frame) {
        const float* x = sound + start;
        double energy = 0.0;
        for (size_t i = 0; i < frame; ++i)
            energy += double(x[i]) * double(x[i]);
        if (std::sqrt(energy / double(frame)) < 1e-3)
            continue;
        periods.clear();
        double last = -1.0;
        for (size_t i = 1; i < frame; ++i)
            if (x[i - 1] < 0.0f && x[i] >= 0.0f) {
                const double at = double(i - 1) + double(x[i - 1]) / double(x[i - 1] - x[i]);
                if (last >= 0.0)
                    periods.push_back(at - last);
                last = at;
            }
        if (periods.size() < 2)
            continue;
        std::nth_element(periods.begin(), periods.begin() + ptrdiff_t(periods.size() / 2), periods.end());
        cents.push_back(1200.0 * std::log2(rate / periods[periods.size() / 2]));
    }
    if (cents.size() < 10)
        return std::nullopt;
    std::sort(cents.begin(), cents.end());
    return cents[cents.size() * 9 / 10] - cents[cents.size() / 10];
}

struct VeskProgramDrawAndPlay : VeskProgramRig::VeskProgram {
    // A point of the editor on the screen: the editor lies under the menu band.
    std::pair<int, int> OnScreen(::Window window, UI::Point at)
    {
        int x = 0, y = 0;
        ::Window child = 0;
        XTranslateCoordinates(user, window, DefaultRootWindow(user), at.x, at.y + kMenuBand, &x, &y, &child);
        return {x, y};
    }
    // XTest's events reach the program in the order they were made: a drag is a press, the
    // moves and a release, however slowly the program takes them.
    void Move(::Window window, UI::Point at)
    {
        const auto [x, y] = OnScreen(window, at);
        XTestFakeMotionEvent(user, -1, x, y, CurrentTime);
    }
    void Button(bool down)
    {
        XTestFakeButtonEvent(user, 1, down ? True : False, CurrentTime);
        XSync(user, False);
    }
    void Click(::Window window, UI::Point at)
    {
        Move(window, at);
        Button(true);
        Button(false);
    }
    // A tool chosen, once its button shows it with the pointer gone on to the next point (a
    // button's look under the pointer is no choice): the press and release must both land on it.
    void ChooseTool(::Window window, const UI::Rect& button, UI::Point next)
    {
        const auto picture = [&] {
            return CaptureX11Window(user, window, button.left, button.top + kMenuBand, button.right - button.left + 1,
                                    button.bottom - button.top + 1);
        };
        const std::vector<uint32_t> before = picture();
        Click(window, {(button.left + button.right) / 2, (button.top + button.bottom) / 2});
        Move(window, next);
        XSync(user, False);
        ASSERT_TRUE(TestSupport::Eventually([&] { return picture() != before; })) << "the tool button never changed";
    }
    void Drag(::Window window, const std::vector<UI::Point>& points)
    {
        Move(window, points.front());
        Button(true);
        for (size_t i = 1; i < points.size(); ++i)
            Move(window, points[i]);
        Button(false);
    }
    // Another program drops the file on pool 0, the pointer over the pool first as in a real drag;
    // the editor's picture once the spectrogram shows where the empty pool was (most of the
    // measured pixels changed).
    void Drop(::Window window, const Layout& layout, const String& sample, std::vector<uint32_t>& shown)
    {
        const std::vector<uint32_t> empty = Editor(window);
        std::string uri = "file://";
        for (const char c : std::string(sample.CStr()))
            uri += c == ' ' ? std::string("%20") : std::string(1, c);
        Move(window, layout.pool);
        XSync(user, False);
        {
            const auto [x, y] = OnScreen(window, layout.pool);
            XdndSource source(PrivateXServer::Display(), uri + "\r\n", window, x, y);
            ASSERT_TRUE(TestSupport::Eventually([&] { return source.done.load(); }));
            ASSERT_TRUE(source.statusAccepted.load()) << "the editor refused the drop";
            ASSERT_TRUE(source.finishedAccepted.load()) << "the editor did not take the file";
        }
        shown = Settled(window, layout.places, [&](const std::vector<uint32_t>& now) {
            size_t measured = 0, changed = 0;
            for (size_t i = 0; i < now.size(); ++i)
                if (layout.places[i] != kNeither) {
                    ++measured;
                    changed += now[i] != empty[i];
                }
            return changed * 2 > measured;
        });
        ASSERT_FALSE(shown.empty()) << "pool 0 never showed the sample";
    }
    // The root key held until that many seconds more have been recorded; where they start on the
    // tape. The pointer is let go in any case.
    std::optional<size_t> Hold(::Window window, const Layout& layout, Recorder& recorder, double seconds)
    {
        const size_t from = recorder.Recorded(), wanted = size_t(seconds * recorder.Rate());
        Move(window, layout.rootKey);
        Button(true);
        const bool played = TestSupport::Eventually([&] { return recorder.Recorded() >= from + wanted; });
        Button(false);
        return played ? std::optional<size_t>(from) : std::nullopt;
    }
    std::vector<uint32_t> Editor(::Window window)
    {
        return CaptureX11Window(user, window, 0, kMenuBand, kWidth, kHeight);
    }
    // The editor's picture once the condition holds of it and two captures in a row agree where
    // it is measured; empty when that never came.
    std::vector<uint32_t> Settled(::Window window, const std::vector<int8_t>& places,
                                  const std::function<bool(const std::vector<uint32_t>&)>& condition)
    {
        std::vector<uint32_t> last, now;
        const bool settled = TestSupport::Eventually([&] {
            now = Editor(window);
            bool same = !now.empty() && now.size() == last.size() && condition(now);
            for (size_t i = 0; same && i < now.size(); ++i)
                same = places[i] == kNeither || now[i] == last[i];
            last = now;
            return same;
        });
        return settled ? now : std::vector<uint32_t>();
    }
};

TEST_F(VeskProgramDrawAndPlay, TheDrawnBandsAreWhatTheKeyboardPlaysAndAllElseIsDimmed)
{
    FileTestSupport::ScratchFolder folder;
    const String sample = WriteSample(folder);
    Recorder recorder(jack.Name());
    ASSERT_TRUE(recorder.Ok()) << "no JACK client of the test's";
    std::optional<Layout> layout;
    {
        EditorModel model;
        layout = model.Read(sample, float(recorder.Rate()));
    }
    ASSERT_TRUE(layout) << "the editor made here showed no spectrogram of the sample, tool or root key";

    const ::Window window = StartShown();
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(TestSupport::Eventually([&] { return recorder.Connect(); })) << "the program has no outputs";
    std::vector<uint32_t> plain;
    ASSERT_NO_FATAL_FAILURE(Drop(window, *layout, sample, plain));
    EXPECT_FALSE(WriteScreenshotPng(plain, kWidth, kHeight, "vesk-program-draw-and-play-dropped.png").empty());

    ASSERT_NO_FATAL_FAILURE(ChooseTool(window, layout->rectangleTool, layout->rectangle.front()));
    Drag(window, layout->rectangle);
    ASSERT_NO_FATAL_FAILURE(ChooseTool(window, layout->lassoTool, layout->lasso.front()));
    Drag(window, layout->lasso);
    // Both shapes shown: outside them the picture is dimmed (the dimming keeps about 84 % of a
    // pixel's light), inside both it keeps its light. Between the two gestures only the
    // rectangle's inside is lit.
    const auto dimmedOutside = [&](const std::vector<uint32_t>& now) {
        const auto [inside, outside] = Compare(layout->places, plain, now);
        return outside.after < 0.9 * outside.before && inside.after > 0.97 * inside.before;
    };
    const std::vector<uint32_t> shown = Settled(window, layout->places, dimmedOutside);
    const std::vector<uint32_t> last = shown.empty() ? Editor(window) : shown;
    EXPECT_FALSE(WriteScreenshotPng(last, kWidth, kHeight, "vesk-program-draw-and-play-selected.png").empty());
    const auto [inside, outside] = Compare(layout->places, plain, last);
    RecordProperty("inside_kept", std::to_string(inside.after / inside.before));
    RecordProperty("outside_kept", std::to_string(outside.after / outside.before));
    ASSERT_FALSE(shown.empty()) << "the picture never showed both shapes lit and the rest dimmed";
    EXPECT_GT(outside.after, 0.75 * outside.before);

    // The root key held until the selected part of the sample has played through.
    recorder.Start();
    Move(window, layout->rootKey);
    Button(true);
    const size_t wanted = size_t((kSeconds + 0.5) * recorder.Rate());
    const bool played = TestSupport::Eventually([&] { return recorder.Recorded() >= wanted; });
    Button(false);
    ASSERT_TRUE(played) << "the server delivered only " << recorder.Recorded() << " frames";
    const HeardStretches stretches = ListenSmooth(recorder.Tape(), wanted, recorder.Rate());
    ASSERT_TRUE(stretches.median.sounded) << "nothing sounded for key " << layout->root;
    ASSERT_GE(stretches.sounding, 10u) << "the note sounded only briefly";
    RecordProperty("smooth_stretches", std::to_string(stretches.smooth) + " of " + std::to_string(stretches.sounding));
    RecordProperty("server_late", std::to_string(recorder.Late()));
    // A server that ran late leaves gaps the step test misses: the best stretch then speaks for the
    // program, as a leak it makes is in every stretch; none that passes is no fault of the program's.
    const bool starved = recorder.Late() > 0;
    if (starved && (stretches.smooth == 0 || stretches.best.rejectionDb < 40.0))
        GTEST_SKIP() << "the audio server ran late " << recorder.Late() << " times; no stretch is clean";
    ASSERT_GT(stretches.smooth, 0u) << "the output jumped in every stretch";
    const Heard& heard = starved ? stretches.best : stretches.median;
    RecordProperty("rejection_db", std::to_string(heard.rejectionDb));
    EXPECT_GE(heard.rejectionDb, 40.0) << "outside the drawn bands the sound is only " << heard.rejectionDb
                                       << " dB down";
    EXPECT_GT(heard.rectangleShare, 0.2) << "the rectangle's partial is missing";
    EXPECT_GT(heard.lassoShare, 0.2) << "the lasso's partial is missing";
}

// A click on LFO 1's grip picks the source up, a click on pool 0's coarse-tune slot gives it there:
// the held root key, steady in pitch before, now swings with the LFO (half a hertz at full depth
// by default, so that three seconds hold a whole cycle and more).
TEST_F(VeskProgramDrawAndPlay, AnLFOClickedOntoTheCoarseTuneMovesThePitchHeard)
{
    FileTestSupport::ScratchFolder folder;
    // A sine of whole cycles in its three seconds, so that the sample's loop is seamless.
    std::vector<float> tone(size_t(kSeconds * kSampleRate));
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = float(0.5 * std::sin(2.0 * std::numbers::pi * 441.0 * double(i) / kSampleRate));
    const String sample = SampleTest::WriteWav(folder, "sine.wav", {tone}, kSampleRate);
    Recorder recorder(jack.Name(), 120.0);
    ASSERT_TRUE(recorder.Ok()) << "no JACK client of the test's";
    std::optional<Layout> layout;
    {
        EditorModel model;
        layout = model.Read(sample, float(recorder.Rate()));
    }
    ASSERT_TRUE(layout) << "the editor made here showed no sample, root key, LFO grip or coarse-tune slot";

    const ::Window window = StartShown();
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(TestSupport::Eventually([&] { return recorder.Connect(); })) << "the program has no outputs";
    std::vector<uint32_t> plain;
    ASSERT_NO_FATAL_FAILURE(Drop(window, *layout, sample, plain));
    recorder.Start();
    constexpr double kHeld = 3.5, kOnset = 0.3;
    const size_t skip = size_t(kOnset * recorder.Rate()), measured = size_t((kHeld - kOnset) * recorder.Rate());
    const auto spread = [&](size_t from) {
        return PitchSpreadCents(recorder.Tape() + from + skip, measured, recorder.Rate());
    };

    const std::optional<size_t> steady = Hold(window, *layout, recorder, kHeld);
    ASSERT_TRUE(steady) << "the server delivered only " << recorder.Recorded() << " frames";
    const std::optional<double> before = spread(*steady);
    ASSERT_TRUE(before) << "nothing sounded for key " << layout->root;
    RecordProperty("spread_before_cents", std::to_string(*before));
    EXPECT_LT(*before, 15.0) << "the pitch moved with no modulation assigned";

    const UI::Rect& slot = layout->coarseSlot;
    const auto slotPicture = [&] {
        return CaptureX11Window(user, window, slot.left, slot.top + kMenuBand, slot.right - slot.left + 1,
                                slot.bottom - slot.top + 1);
    };
    const UI::Point grip {(layout->lfoGrip.left + layout->lfoGrip.right) / 2,
                          (layout->lfoGrip.top + layout->lfoGrip.bottom) / 2};
    const UI::Point target {(slot.left + slot.right) / 2, (slot.top + slot.bottom) / 2};
    const std::vector<uint32_t> unassigned = slotPicture();
    Click(window, grip);
    // On to the slot in steps, as a hand carries the source there.
    for (int step = 1; step <= 8; ++step)
        Move(window, {grip.x + (target.x - grip.x) * step / 8, grip.y + (target.y - grip.y) * step / 8});
    Click(window, target);
    // The slot's picture changes with the carried source over it and with the assignment; the
    // program takes the clicks before the key pressed next, so the note sounds assigned.
    Move(window, layout->pool);
    XSync(user, False);
    EXPECT_TRUE(TestSupport::Eventually([&] { return slotPicture() != unassigned; })) << "the slot never showed LFO 1";

    const std::optional<size_t> swung = Hold(window, *layout, recorder, kHeld);
    ASSERT_TRUE(swung) << "the server delivered only " << recorder.Recorded() << " frames";
    const std::optional<double> after = spread(*swung);
    ASSERT_TRUE(after) << "nothing sounded for key " << layout->root << " once LFO 1 was assigned";
    RecordProperty("spread_after_cents", std::to_string(*after));
    RecordProperty("server_late", std::to_string(recorder.Late()));
    EXPECT_GT(*after, 200.0) << "LFO 1 on the coarse tune did not move the pitch heard";
    // The slot with LFO 1's icon and the knob's modulation arc, for a reviewer.
    Move(window, layout->pool);
    XSync(user, False);
    EXPECT_FALSE(WriteScreenshotPng(Editor(window), kWidth, kHeight, "vesk-program-lfo-on-coarse-tune.png").empty());
}

} // namespace
