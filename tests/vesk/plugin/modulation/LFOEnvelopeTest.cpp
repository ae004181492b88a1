/*
 * Tests the LFO and envelope panels, from the shipped wavetables and layouts down to single mouse
 * drags. One fixture puts the real synthesizer element behind a canvas, sends mouse events through
 * the frame and collects the undo labels that come back. Tests set parameters, drag on a view,
 * then compare the parameter, the geometry and the labels. A second fixture builds an LFO panel
 * over a folder of small wavetables made by the test, to check how files become list entries and
 * how a choice loads one.
 */
#include "vesk/modulation/ADSRView.h"
#include "vesk/modulation/EnvelopeView.h"
#include "vesk/modulation/LFOView.h"
#include "vesk/modulation/LFOWavetableView.h"
#include "vesk/modulation/VeskMiniKnob.h"
#include "vesk/modulation/VeskModKnob.h"
#include "vesk/modulation/VeskModKnobAmountContainer.h"
#include "vesk/modulation/VeskModSliderGroup.h"

#include "vesk/controllers/LFOVizController.h"
#include "vesk/controllers/ModController.h"
#include "vesk/display/AudioDisplayMemorySource.h"
#include "vesk/display/TimeScale.h"
#include "vesk/display/VeskWaveform.h"
#include "vesk/instrument/Sample.h"
#include "vesk/instrument/WavetableManager.h"
#include "vesk/plugin/RootEditorObjects.h"
#include "vesk/synth/SynthData.h"
#include "vesk/synth/VeskDSPSet.h"
#include "vesk/synth/element/VeskElement.h"
#include "vesk/synth/modulation/ModRoutingController.h"
#include "vesk/ui/UndoRequest.h"
#include "vesk/widgets/MIDIMapControl.h"
#include "vesk/widgets/VeskDropDown.h"
#include "vesk/widgets/VeskMultiListBox.h"
#include "vesk/widgets/VeskProperOnOffButton.h"

#include "dsp/element/DSPSet.h"
#include "dsp/element/ReferenceElementHost.h"
#include "kvbase/util/io/ConfigFile.h"
#include "kvbase/util/io/ResourceManager.h"
#include "kvbase/util/params/BoolParam.h"
#include "kvbase/util/params/EnumParam.h"
#include "kvbase/util/params/FloatParamMemory.h"
#include "kvbase/util/params/KeyValueCoding.h"
#include "platform/window/Messages.h"
#include "ui/controls/ImageResource.h"
#include "ui/core/CommandManager.h"
#include "ui/core/DIBits.h"
#include "ui/core/MemoryDrawContext.h"

#include "Canvas/UI/support/LayoutCheck.h"
#include "Canvas/UI/support/MouseEvents.h"
#include "support/TestHive.h"
#include "vesk/plugin/instrument/WavetableTestSupport.h"
#include "vesk/plugin/widgets/DropDownPick.h"
#include "vesk/plugin/widgets/WidgetFixture.h"

#include <any>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using UI::ADSRView;
using UI::Point;

// Gives std::string, which gtest can compare and print in a failure message.
std::string Str(const String& s)
{
    return s.CStr();
}

// The editor's objects over the real element set ("dsp", "DSPSet", "routing", "Mod"), the
// built skins and layouts, a modulation view window, and the undo labels sent.
struct Editors : TestHive::Private, WidgetFixture {
    // Runs once, before the first fixture is built, because the views read their layouts and
    // images from these resources.
    static void SetUpTestSuite() { Util::ResourceManager::Instance().LoadEmbedded(String("KvResEmbed")); }

    Editors()
    {
        // The order matters: the set is created and configured first, then its parts are put on
        // the canvas under their keys, and the modulation controller comes last because it takes
        // both the element and the canvas.
        set = DSP::Vesk::CreateDSPSet(&store, nullptr, &host, nullptr, 0, UI::MakeEditorObjects);
        set->Configure(44100.0f, 1);
        canvas.SetValueForKey("dsp", static_cast<Controller::KeyValueCoding*>(set.get()));
        canvas.SetValueForKey("DSPSet", static_cast<Controller::KeyValueCoding*>(set.get()));
        canvas.SetValueForKey("routing", static_cast<Controller::KeyValueCoding*>(Contents().GetModRouting().get()));
        canvas.SetValueForKey("ModMeterDelegates", &Element().GetModMeterDelegatesByKey());
        // Mouse events enter at the frame and go to a window by position, so the parents need an
        // area large enough to contain the views under test.
        root.SetBounds(0, 0, 400, 300);
        modView.SetBounds(0, 0, 400, 300);
        mod = std::make_shared<UI::ModController>(&Element(), &Element(), &canvas, &modView);
        canvas.GetCommandManager()
            .Register(UI::kAddToUndoStack, String(), true)
            .connect([this](const Command::CommandInvocation& invocation, bool& handled) {
                // Marks the command as handled and keeps the label. The cast skips an invocation
                // that is not of the undo kind, so such a command would leave no trace in
                // undoLabels.
                handled = true;
                if (auto* undo = dynamic_cast<const UndoCommandInvocation*>(&invocation))
                    undoLabels.push_back(Str(undo->label));
            });
    }
    // The views go first, then the controller they were built with, while the windows and the
    // element set are still alive. A test creates only some of the views; the rest are null, and
    // deleting null does nothing.
    ~Editors() override
    {
        delete lfoView;
        delete envelopeView;
        delete graph;
        delete waveView;
        mod.reset();
    }
    DSP::Vesk::VeskDSPSetContents& Contents()
    {
        return static_cast<DSP::Vesk::VeskDSPSetContents&>(set->GetContents());
    }
    DSP::Vesk::VeskElement& Element() { return *Contents().GetVeskElement(); }
    // The result of the lookup is dereferenced without a check, so id must name an existing float
    // parameter, such as "ENV0_Attack".
    Controller::FloatParam& Float(const std::string& id) { return *Element().GetFloatController(String(id.c_str())); }
    void Select(const char* which, unsigned index) { Element().GetEnumController(String(which))->SetValue(index); }

    // Frame coordinates; the button held while moving.
    void Move(const Point& at, unsigned flags = 0)
    {
        frame.DispatchMouseEvent(
            UI::MouseEvent(UI::MouseEventKind::Move, at, UI::MouseModifiers::FromBits(UI::MouseFlag::kLeft | flags)));
    }
    // A press with both Left and Alt, then the release at the same point, so the gesture is
    // complete and leaves no capture behind.
    void AltClick(const Point& at)
    {
        frame.DispatchMouseEvent(
            UI::MouseEvent(UI::MouseEventKind::LeftDown, at, UI::MouseModifier::Left | UI::MouseModifier::Alt));
        Release(at);
    }
    // Node positions are local to the graph, while the fixture's mouse helpers take frame
    // coordinates. With the graph at (20, 30), the local point (82, 9) becomes (102, 39).
    Point At(const UI::Window& w, Point local) const
    {
        return {w.GetAbsolutePosition().x + local.x, w.GetAbsolutePosition().y + local.y};
    }

    // Builds the graph over the controller's "Mod." paths, which lead to the selected envelope's
    // parameters. The list's order is fixed: attack, decay, sustain, release, then the three
    // curves. Call it once per test, since the destructor deletes only the last graph stored.
    ADSRView& Graph()
    {
        graph = new ADSRView(&frame, &root, String("ADSR View"),
                             {String("Mod.ENV_Attack"), String("Mod.ENV_Decay"), String("Mod.ENV_Sustain"),
                              String("Mod.ENV_Release"), String("Mod.ENV_AttackCurve"), String("Mod.ENV_DecayCurve"),
                              String("Mod.ENV_ReleaseCurve")});
        graph->SetPosition(20, 30);
        return *graph;
    }

    Util::ConfigFile store {String("SOFTWARE/Tolvane/LFOEnvelopeTest")};
    DSP::ReferenceElementHost host;
    std::unique_ptr<DSP::DSPSet> set;
    UI::Window root {&frame, nullptr, "Root"};
    UI::Window modView {&frame, &root, "Mod View"};
    std::shared_ptr<UI::ModController> mod;
    UI::LFOView* lfoView = nullptr;
    UI::EnvelopeView* envelopeView = nullptr;
    ADSRView* graph = nullptr;
    UI::LFOWavetableView* waveView = nullptr;
    std::vector<std::string> undoLabels;
};

// --- value_range End (the display's loops) and the shipped wavetables ---------------------------

TEST(ShippedWavetables, EachLoadsWithItsWaveCountAndEveryBuildWritesTheSameBytes)
{
    const fs::path built = VESK_WAVETABLES_DIR;
    // The folder ends in a slash because the manager gets names such as "Analog/Sines.wavetable"
    // relative to it.
    Instrument::WavetableManager manager(44100.0f, [&built] { return String((built.string() + "/").c_str()); });
    const std::map<std::string, uint64_t> tables = {
        {"Analog/Sines", 1},  {"Analog/Sample & Hold", 1}, {"Analog/Pulse Width", 8},
        {"Vesk 1/Sine", 1},   {"Vesk 1/Square", 1},        {"Vesk 1/Triangle", 1},
        {"Vesk 1/Saw up", 1}, {"Vesk 1/Saw down", 1},      {"Vesk 1/Noise", 1},
    };
    for (const auto& [name, waves] : tables) {
        const auto table = manager.LoadWavetable(String((name + ".wavetable").c_str()));
        // Stops the test on a failed load, since the next lines read through the pointer.
        ASSERT_NE(table, nullptr) << name << ": " << manager.GetLastFailure();
        EXPECT_EQ(table->GetWaveformCount(), waves) << name;
        EXPECT_EQ(table->GetFrameSize(), 2048u) << name;
    }
    // Runs the table maker again into a fresh folder, to compare its output with the build's. Both
    // paths are quoted so that spaces in them do not split the command.
    const ScratchFolder again("wavetables-again");
    ASSERT_EQ(std::system(("\"" + std::string(VESK_MAKE_WAVETABLES) + "\" \"" + again.path.string() + "\"").c_str()),
              0);
    // Reads in binary mode, so that no line ending is translated. A file that cannot be opened
    // gives an empty vector.
    const auto bytes = [](const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    for (const auto& [name, waves] : tables) {
        const std::vector<char> first = bytes(built / (name + ".wavetable"));
        // Without this check two missing files would both read as empty and compare as equal.
        EXPECT_FALSE(first.empty()) << name;
        EXPECT_EQ(first, bytes(again.path / (name + ".wavetable"))) << name;
    }
    // The random tables differ from one another: each has a seed of its own.
    EXPECT_NE(bytes(built / "Vesk 1/Noise.wavetable"), bytes(built / "Analog/Sample & Hold.wavetable"));
}

// --- LFO waveform view --------------------------------------------------------------------------

TEST_F(Editors, ShapeDragsMoveByTheWidthFromTheLastPointWithModifiers)
{
    waveView = new UI::LFOWavetableView(&frame, &root, String("LFO Wavetable View"));
    // The view is 160 pixels wide, so a plain drag across it covers the whole range of the shape.
    // The press at x = 30 lies inside it; longer drags end outside the view and depend on the
    // mouse capture.
    waveView->SetBounds(20, 20, 160, 85);
    Controller::FloatParam& shape = Float("LFO0_Shape");
    using UI::MouseFlag::kCtrl;
    using UI::MouseFlag::kShift;
    const struct {
        unsigned flags;
        std::vector<int> steps; // pixels moved at each event
        // A step adds its pixels over 160, times 10 with Shift and 0.1 with Ctrl. Shift over 8
        // pixels gives 8 / 160 x 10 = 0.5; with both keys the factors cancel and 80 pixels give
        // 0.5. The steps 40 and -80 from 0.5 go to 0.75 and then back to 0.25.
        float start, end;
    } cases[] = {
        {0, {160}, 0.0f, 1.0f},      {kShift, {8}, 0.0f, 0.5f},
        {kCtrl, {160}, 0.0f, 0.1f},  {kShift | kCtrl, {80}, 0.0f, 0.5f},
        {0, {40, 40}, 0.0f, 0.5f},   {0, {40, -80}, 0.5f, 0.25f},
        {kShift, {160}, 0.2f, 1.0f}, // the parameter clamps
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "flags " << c.flags << " start " << c.start);
        shape.SetValue(c.start);
        undoLabels.clear();
        Point at {30, 50};
        Press(at);
        EXPECT_TRUE(shape.IsGrabbed());
        // The same keys are held for the whole drag. Since each move counts from the last point,
        // two steps of 40 must add up to the same value as one of 80.
        for (int step : c.steps) {
            at.x += step;
            Move(at, c.flags);
        }
        Release(at);
        EXPECT_FALSE(shape.IsGrabbed());
        EXPECT_FALSE(waveView->IsDragging());
        EXPECT_NEAR(shape.GetValue(), c.end, 1e-5f);
        // However many moves a drag has, it leaves one label, and that label shows the final
        // value.
        ASSERT_EQ(undoLabels.size(), 1u);
        EXPECT_EQ(undoLabels[0], Str(String("LFO Shape: %1").ArgFloat(shape.GetValue())));
    }
}

TEST_F(Editors, ShapeDragsThatChangeNothingRecordNothingAndALostCaptureEndsTheDrag)
{
    waveView = new UI::LFOWavetableView(&frame, &root, String("LFO Wavetable View"));
    waveView->SetBounds(20, 20, 160, 85);
    Controller::FloatParam& shape = Float("LFO0_Shape");
    shape.SetValue(0.5f);
    // A click without a move must leave no label either.
    Click({60, 50});
    Press({60, 50});
    // 40 of 160 pixels raise the value from 0.5 to 0.75. Repeating the point adds nothing, and
    // moving back returns it to 0.5, so the drag ends where it began and records no label.
    Move({100, 50});
    Move({100, 50}); // the same point again
    Move({60, 50});
    Release({60, 50});
    EXPECT_EQ(shape.GetValue(), 0.5f);
    EXPECT_TRUE(undoLabels.empty());

    Press({60, 50});
    Move({100, 50});
    UI::Window other {&frame, &root, "Other"};
    // Giving the capture to another window ends the drag without a release. The value reached so
    // far, 0.75, stays and gets its one label, and the parameter is let go.
    frame.SetCaptureWindow(&other);
    EXPECT_FALSE(waveView->IsDragging());
    EXPECT_FALSE(shape.IsGrabbed());
    EXPECT_EQ(undoLabels, std::vector<std::string> {"LFO Shape: 0.750000"});
    // The capture is given up before the local window that holds it is destroyed.
    frame.ReleaseCapture();
}

// The element's editor interface with an LFO 0 wavetable the test gives.
class TableProxy : public DSP::Vesk::VeskElementProxy {
public:
    bool SetLFOWavetable(const String&, uint32_t) override { return false; }
    String GetLFOWavetableName(uint32_t) const override { return String(); }
    bool IsLFOWavetableMissing(uint32_t) const override { return false; }
    std::shared_ptr<Instrument::Wavetable> GetLFOWavetable(uint32_t lfo) override { return lfo == 0 ? table : nullptr; }
    checked_value<double> GetTempo() const override { return {}; }
    // Throws for every key, because this proxy has no meter delegate to return.
    std::shared_ptr<ModMeterDelegate> GetModMeterDelegate(const String&) override { throw std::out_of_range("none"); }
    std::shared_ptr<Instrument::Wavetable> table;
};

TEST_F(Editors, TheDisplayShowsOneWholeWaveOfTheTableAndFillsTheView)
{
    waveView = new UI::LFOWavetableView(&frame, &root, String("LFO Wavetable View"));
    waveView->SetBounds(20, 20, 162, 85);
    // The rectangle lists left, right, top and bottom, and the right and bottom edges are
    // included: a width of 162 runs from 0 to 161.
    EXPECT_EQ(waveView->GetWaveform()->GetBounds(), (UI::Rect {0, 161, 0, 84}));
    waveView->SetBounds(20, 20, 100, 40);
    EXPECT_EQ(waveView->GetWaveform()->GetBounds(), (UI::Rect {0, 99, 0, 39}));

    // A palette edit reaches the display's colours.
    canvas.SetPaletteColor(String("LFOColor"), 0x80112233u);
    canvas.SetPaletteColor(String("LFOWaveformFill1Color"), 0xFF010203u);
    canvas.SetPaletteColor(String("LFOWaveformFill3Color"), 0xFF040506u);
    waveView->OnPaletteChanged();
    const UI::WaveformSettings& style = waveView->GetWaveform()->GetSettings();
    EXPECT_EQ(style.zeroLineColour, 0u);
    EXPECT_EQ(style.topRowColour, 0x80112233u);
    EXPECT_EQ(style.curveColour, 0x80112233u);
    EXPECT_EQ(style.envelopeAboveColour, 0xFF010203u);
    EXPECT_EQ(style.peakAboveColour, 0xFF010203u);
    EXPECT_EQ(style.envelopeBelowColour, 0xFF040506u);
    EXPECT_EQ(style.peakBelowColour, 0xFF040506u);
    // The override is the top byte of LFOColor, 0x80, so the display takes its transparency from
    // that colour.
    EXPECT_EQ(style.alphaOverride, 0x80u);

    // Eight waves of 16 samples, driven as the editor drives the view.
    TableProxy proxy;
    // Every sample of wave w has the value w / 8. Eight waves of 16 samples make the length of 128
    // checked below.
    proxy.table = WavetableTest::Make(16, 8, 44100.0f, [](uint32_t w, uint32_t) { return float(w) / 8.0f; });
    UI::LFOVizController driver(&Element(), &proxy, nullptr, waveView);
    Controller::FloatParam& shape = Float("LFO0_Shape");
    shape.SetValue(0.0f);
    driver.Attach();
    EXPECT_EQ(waveView->GetTimeScale()->GetLength(), 128u);
    EXPECT_NE(waveView->GetWaveform()->GetSource(), nullptr);
    // The visible range starts at a whole wave and spans 16 samples. Shape 0.5 gives wave 4, from
    // 4 x 16 = 64 to 79. Shape 1.0 gives the last wave, from 7 x 16 = 112 to 127, and not one past
    // the end.
    for (const auto& [value, first] :
         std::vector<std::pair<float, unsigned long long>> {{0.0f, 0}, {0.5f, 64}, {1.0f, 112}}) {
        shape.SetValue(value);
        EXPECT_EQ(waveView->GetTimeScale()->GetVisibleRange(), (value_range<unsigned long long> {first, first + 15}))
            << value;
    }
    // The table is taken away first and the change announced afterwards, because the driver
    // fetches the table from the proxy again. It must then drop the old source and set the length
    // to zero.
    proxy.table.reset();
    driver.OnWavetableChanged(0);
    EXPECT_EQ(waveView->GetWaveform()->GetSource(), nullptr);
    EXPECT_EQ(waveView->GetTimeScale()->GetLength(), 0u);
}

// --- envelope graph editor ----------------------------------------------------------------------

TEST_F(Editors, GraphGeometryFollowsTheSize)
{
    ADSRView& g = Graph();
    const struct {
        int width, height;
        int x1, y1, releaseStart, span, releaseSpan;
    } cases[] = {
        {352, 89, 337, 74, 218, 72, 110}, {125, 60, 110, 45, 68, 22, 33}, // 101 x 0.666666 truncates to 67, odd: 68
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        g.SetBounds(20, 30, c.width, c.height);
        const ADSRView::Geometry& geo = g.GetGeometry();
        EXPECT_EQ(geo.x0, 10);
        EXPECT_EQ(geo.y0, 9);
        EXPECT_EQ(geo.x1, c.x1);
        EXPECT_EQ(geo.y1, c.y1);
        EXPECT_EQ(geo.releaseStart, c.releaseStart);
        EXPECT_EQ(geo.attackSpan, c.span);
        EXPECT_EQ(geo.decaySpan, c.span);
        EXPECT_EQ(geo.releaseSpan, c.releaseSpan);
    }
}

TEST_F(Editors, GraphTimeScalesAndNodesAtTheDefaultSize)
{
    // The scale pairs positions along the span with fractions of the range. Half of the 72 pixels,
    // 36, stands for 0.08 x 9999 = 799.92, so the short times get half of the width. Values
    // outside the range are held to the ends, 0 and 72.
    const value_range<float> times {1.0f, 10000.0f};
    const ADSRView::Piecewise scale {{0.5f, 0.6f, 0.85f}, {0.08f, 0.3f, 0.6f}};
    // The break values are multiples of the range's length, not offset by its minimum.
    EXPECT_EQ(ADSRView::TimeToPixel(0.08f * 9999.0f, times, 72, scale), 36);
    EXPECT_LT(ADSRView::TimeToPixel(0.08f * 9999.0f - 1.0f, times, 72, scale), 36);
    EXPECT_EQ(ADSRView::TimeToPixel(20000.0f, times, 72, scale), 72);
    EXPECT_EQ(ADSRView::TimeToPixel(-5.0f, times, 72, scale), 0);
    // In the other direction pixel 35 counts as the 36th of 72, so it already gives the value at
    // the halfway break. A pixel far past the span gives the maximum.
    EXPECT_NEAR(ADSRView::PixelToTime(35, times, 72, scale), 0.08f * 9999.0f, 1e-2f);
    EXPECT_EQ(ADSRView::PixelToTime(500, times, 72, scale), 10000.0f);
    const struct {
        float release;
        int pixel;
    } releases[] = {{1.0f, 0}, {3000.0f, 55}, {3001.0f, 56}, {10000.0f, 110}};
    for (const auto& r : releases)
        EXPECT_EQ(ADSRView::ReleaseToPixel(r.release, times, 110), r.pixel) << r.release;
    EXPECT_EQ(ADSRView::PixelToRelease(55, times, 110), 3000.0f);
    EXPECT_EQ(ADSRView::PixelToRelease(109, times, 110), 10000.0f);

    ADSRView& g = Graph();
    Float("ENV0_Attack").SetValue(10000.0f);
    Float("ENV0_Sustain").SetValue(85.0f);
    Float("ENV0_Release").SetValue(10000.0f);
    // The full attack span of 72 added to x0 = 10 gives 82, and the peak sits on the plot's top
    // row, y0 = 9.
    EXPECT_EQ(g.GetNodes()[0], (Point {82, 9}));
    EXPECT_EQ(g.GetSustainOffset(), 9);            // 65 x 0.15 = 9.75
    // x0, the release start and the full release span add up: 10 + 218 + 110 = 338.
    EXPECT_EQ(g.GetNodes()[2], (Point {338, 74})); // one right of x1
    // A tool tip window is a square of 13 pixels centred on its node: 338 and 74, with six pixels
    // to either side.
    EXPECT_EQ(g.GetToolTipWindow(2)->GetBounds(), (UI::Rect {332, 344, 68, 80}));
    EXPECT_EQ(Str(g.GetToolTipWindow(1)->GetToolTip()),
              "Drag this node from left to right to change the Decay time. Drag drag this node up and down to "
              "change the Sustain level. Drag the line segment to change the Decay time curve.");
}

TEST_F(Editors, GraphNodeDragsSetTheirTimesAndAClampedSustainWithOneLabelEach)
{
    ADSRView& g = Graph();
    Float("ENV0_Attack").SetValue(1.0f);
    Float("ENV0_Decay").SetValue(1.0f);
    Float("ENV0_Sustain").SetValue(50.0f);
    Float("ENV0_Release").SetValue(1.0f);
    // Attack dragged far right: its maximum.
    const Point attack = At(g, g.GetNodes()[0]);
    Press(attack);
    // 300 pixels are far more than the 72 of the attack span, so the drag must stop at the largest
    // attack time.
    Move({attack.x + 300, attack.y});
    Release({attack.x + 300, attack.y});
    EXPECT_EQ(Float("ENV0_Attack").GetValue(), 10000.0f);
    EXPECT_EQ(undoLabels, std::vector<std::string> {"Envelope Attack: 10000.000000"});

    // Decay node below the plot's bottom and above its top: the sustain stays in its range.
    for (const auto& [dy, sustain] : std::vector<std::pair<int, float>> {{200, 0.0f}, {-200, 100.0f}}) {
        // The sustain is put back before the node is read, since it sets the node's height. Both
        // passes then start from the same point, and 200 pixels either way leave the plot.
        Float("ENV0_Sustain").SetValue(50.0f);
        undoLabels.clear();
        const Point decay = At(g, g.GetNodes()[1]);
        Press(decay);
        Move({decay.x, decay.y + dy});
        Release({decay.x, decay.y + dy});
        EXPECT_EQ(Float("ENV0_Sustain").GetValue(), sustain) << dy;
        // One label, for the decay, even unchanged.
        EXPECT_EQ(undoLabels, std::vector<std::string> {
                                  Str(String("Envelope Decay: %1").ArgFloat(Float("ENV0_Decay").GetValue()))});
    }

    undoLabels.clear();
    const Point release = At(g, g.GetNodes()[2]);
    Press(release);
    // A press and release on a node, with no move between them, still records its label.
    Release(release);
    EXPECT_EQ(undoLabels, std::vector<std::string> {"Envelope Release: 1.000000"});
    g.SetProperty<String>(String("UndoUnits"), String(" ms"));
    undoLabels.clear();
    Press(release);
    // The release is at its minimum, so its node is at pixel 0 of the span. Moving 55 pixels
    // reaches the break at 3000, and the UndoUnits text is added after the number.
    Move({release.x + 55, release.y});
    Release({release.x + 55, release.y});
    EXPECT_EQ(undoLabels, std::vector<std::string> {"Envelope Release: 3000.000000 ms"});
}

TEST_F(Editors, GraphHitsPickTheLaterNodeAndNoSegmentOnThePlateau)
{
    ADSRView& g = Graph();
    Float("ENV0_Attack").SetValue(1.0f);
    Float("ENV0_Decay").SetValue(1.0f);
    Float("ENV0_Sustain").SetValue(100.0f);
    Float("ENV0_Release").SetValue(3000.0f);
    // The shortest attack and decay have no width, and full sustain puts the decay node on the top
    // row. Both nodes thus share one point, and the decay node must win the hit.
    EXPECT_EQ(g.GetNodes()[0], g.GetNodes()[1]);
    EXPECT_EQ(g.NodeAt(g.GetNodes()[0]), 1);
    EXPECT_EQ(g.NodeAt({200, 40}), std::nullopt);

    Float("ENV0_Attack").SetValue(500.0f);
    Float("ENV0_Decay").SetValue(500.0f);
    const int peak = g.GetNodes()[0].x, decayEnd = g.GetNodes()[1].x, releaseEnd = g.GetNodes()[2].x;
    // The release start is a distance from x0, not a coordinate, so the plateau ends at 10 + 218 =
    // 228. That is why x = 222, though past 218, hits no segment.
    const int plateauEnd = g.GetGeometry().x0 + g.GetGeometry().releaseStart; // 228
    const struct {
        int x;
        std::optional<int> segment;
    } cases[] = {
        {peak - 1, 0},
        {(peak + decayEnd) / 2, 1},
        {decayEnd + 1, std::nullopt},
        {g.GetGeometry().releaseStart + 4, std::nullopt}, // past R, still on the plateau
        {plateauEnd, std::nullopt},
        {plateauEnd + 1, 2},
        {releaseEnd - 1, 2},
        {releaseEnd + 1, std::nullopt},
    };
    // Only x varies and y stays at 40, so the cases show that a segment is picked by its
    // horizontal extent, however far the curve runs above or below the point.
    for (const auto& c : cases)
        EXPECT_EQ(g.SegmentAt({c.x, 40}), c.segment) << c.x;

    // A drag from the plateau changes no curve and records nothing.
    const float curve = Float("ENV0_ReleaseCurve").GetValue();
    const Point plateau = At(g, {g.GetGeometry().releaseStart + 4, 20});
    Press(plateau);
    Move({plateau.x, plateau.y + 40});
    Release({plateau.x, plateau.y + 40});
    EXPECT_EQ(Float("ENV0_ReleaseCurve").GetValue(), curve);
    EXPECT_TRUE(undoLabels.empty());
}

TEST_F(Editors, GraphCurveDragsMoveAQuarterRangePerPlotHeightFromTheStart)
{
    ADSRView& g = Graph();
    Float("ENV0_Attack").SetValue(500.0f);
    Float("ENV0_Decay").SetValue(500.0f);
    Float("ENV0_DecayCurve").SetValue(2.0f);
    // Halfway between the attack and decay nodes, which lies on the decay segment. Both times are
    // set to 500 so that the two nodes are apart.
    const Point on = At(g, {(g.GetNodes()[0].x + g.GetNodes()[1].x) / 2, 30});
    const int h = g.GetGeometry().y1 - g.GetGeometry().y0 + 1;
    for (const auto& [dy, value] :
         std::vector<std::pair<int, float>> {{h, 17.0f}, {-h, -13.0f}, {10 * h, 30.0f}, {0, 2.0f}}) {
        Float("ENV0_DecayCurve").SetValue(2.0f);
        undoLabels.clear();
        Press(on);
        // The stop halfway shows that the value is worked out from the start of the drag. Were it
        // to add the full distance again at each move, the second move would overshoot. The 3
        // pixels sideways must have no effect.
        Move({on.x + 3, on.y + dy / 2});
        Move({on.x + 3, on.y + dy});
        Release({on.x + 3, on.y + dy});
        EXPECT_NEAR(Float("ENV0_DecayCurve").GetValue(), value, 1e-4f) << dy;
        // The label is expected even for dy = 0, where the curve ends at the value it started
        // from.
        EXPECT_EQ(undoLabels, std::vector<std::string> {Str(String("Envelope Decay Curve: %1").ArgFloat(value))});
    }
}

// Float parameters under keys, for a graph bound to ranges the synthesizer does not have.
struct ParamTable : Controller::KeyValueCoding {
    // The pointer is converted to the base type before it is stored, because std::any gives back
    // exactly the type it was given. An unknown key gives an empty std::any.
    std::any ValueForKey(const String& key) override
    {
        const auto found = params.find(Str(key));
        return found == params.end() ? std::any() : std::any(static_cast<Controller::FloatParam*>(found->second));
    }
    std::map<std::string, Controller::FloatParamMemory*> params;
};

TEST_F(Editors, GraphCurveOffsetOnAnUnevenRangeIsZeroWithoutAVerticalMove)
{
    // The curve runs from 0 to 60, so zero is at its end and not in the middle. An offset measured
    // from the middle of the range would show up as a jump at the first move.
    Controller::FloatParamMemory times {100.0f, 1.0f, 10000.0f, ""}, sustain {50.0f, 0.0f, 100.0f, ""},
        curve {10.0f, 0.0f, 60.0f, ""};
    ParamTable table;
    // Attack, decay and release share one parameter, and so do the three curves. This test needs
    // only their ranges, not separate values.
    for (const char* key : {"a", "d", "r"})
        table.params[key] = &times;
    table.params["s"] = &sustain;
    table.params["c"] = &curve;
    canvas.SetValueForKey("Fake", static_cast<Controller::KeyValueCoding*>(&table));
    graph = new ADSRView(&frame, &root, String("ADSR View"),
                         {String("Fake.a"), String("Fake.d"), String("Fake.s"), String("Fake.r"), String("Fake.c"),
                          String("Fake.c"), String("Fake.c")});
    // Three pixels left of the peak is on the attack segment, so the drag changes a curve and
    // moves no node.
    const Point on = At(*graph, {graph->GetNodes()[0].x - 3, 30});
    const int h = graph->GetGeometry().y1 - graph->GetGeometry().y0 + 1;
    Press(on);
    // A sideways move alone must leave the curve at 10. One plot height then adds a quarter of 60:
    // 10 + 15 = 25.
    Move({on.x - 2, on.y});
    EXPECT_EQ(curve.GetValue(), 10.0f);
    Move({on.x - 2, on.y + h});
    Release({on.x - 2, on.y + h});
    EXPECT_NEAR(curve.GetValue(), 25.0f, 1e-4f);
    // The table is a local object, so its key leaves the canvas before the table is destroyed.
    canvas.RemoveValueForKey(String("Fake"));
}

TEST_F(Editors, GraphResetsByDoubleClickAndAltClickRecordEachParameter)
{
    ADSRView& g = Graph();
    Float("ENV0_Attack").SetValue(500.0f);
    Float("ENV0_Decay").SetValue(20.0f);
    Float("ENV0_Sustain").SetValue(10.0f);
    Float("ENV0_ReleaseCurve").SetValue(-7.0f);
    // The decay node controls two parameters, so resetting it restores both defaults and records
    // one label for each, decay first. Dragging the same node records the decay alone.
    AltClick(At(g, g.GetNodes()[1]));
    EXPECT_EQ(Float("ENV0_Decay").GetValue(), 1000.0f);
    EXPECT_EQ(Float("ENV0_Sustain").GetValue(), 85.0f);
    EXPECT_EQ(undoLabels, (std::vector<std::string> {"Envelope Decay: 1000.000000", "Envelope Sustain: 85.000000"}));

    undoLabels.clear();
    // The point is three pixels past the plateau's end, on the release segment, so the double
    // click resets that segment's curve to its default of 4.85.
    DoubleClick(At(g, {g.GetGeometry().x0 + g.GetGeometry().releaseStart + 3, 40}));
    EXPECT_NEAR(Float("ENV0_ReleaseCurve").GetValue(), 4.85f, 1e-5f);
    EXPECT_EQ(undoLabels, std::vector<std::string> {Str(String("Envelope Release Curve: %1").ArgFloat(4.85f))});

    undoLabels.clear();
    // These calls go straight to the graph in its own coordinates, so the return value can be
    // checked. Between the decay node and the release there is nothing to reset, and both handlers
    // must report the event as not handled.
    EXPECT_FALSE(g.OnMouseDown(
        TestMouse::Down({g.GetNodes()[1].x + 2, 80}, UI::MouseFlag::kLeft | UI::MouseFlag::kAlt))); // the plateau
    EXPECT_FALSE(g.OnDoubleClick(TestMouse::DoubleClick({g.GetNodes()[1].x + 2, 80}, UI::MouseFlag::kLeft)));
    EXPECT_TRUE(undoLabels.empty());
}

// --- envelope view ------------------------------------------------------------------------------

TEST_F(Editors, EnvelopeViewBindsItsGraphAndLayoutAndFollowsTheSelectedEnvelope)
{
    envelopeView = new UI::EnvelopeView(&frame, &modView, String("Envelope View"), mod);
    // Called after the view exists, so the view takes part in the first selection.
    mod->Initialize();
    ADSRView* g = envelopeView->GetGraph();
    // Right and bottom are included, so this is 352 x 89, the first size in the geometry test.
    EXPECT_EQ(g->GetBounds(), (UI::Rect {8, 359, 9, 97}));
    auto* attack = dynamic_cast<UI::VeskModKnob*>(envelopeView->GetChild(String("Env Attack Knob")));
    auto* invert = dynamic_cast<UI::VeskProperOnOffButton*>(envelopeView->GetChild(String("Env Invert")));
    ASSERT_NE(attack, nullptr);
    ASSERT_NE(invert, nullptr);
    EXPECT_EQ(attack->GetBounds().top, 96);
    EXPECT_EQ(Str(attack->GetProperty<String>("Units").ValueOr(String())), " ms");
    EXPECT_EQ(invert->GetBounds().left, 306);
    const auto& children = envelopeView->GetChildren();
    // The button's place, 306 across, is inside the graph's area, so the two overlap and their
    // order among the children matters. The button has to come after the graph.
    EXPECT_GT(std::find(children.begin(), children.end(), invert), std::find(children.begin(), children.end(), g));

    // The graph edits the selected envelope.
    Select("Selected_ENV", 2);
    Float("ENV2_Attack").SetValue(10000.0f);
    // Only envelope 2 has the longest attack set here. The peak at 82, the end of the attack span,
    // shows that the graph now reads that envelope.
    EXPECT_EQ(g->GetNodes()[0].x, 82);
    // The layout names the general path "Mod.ENV_Attack". The MIDI control must hold the concrete
    // path of the selected envelope, so that a mapping stays with envelope 2 after the selection
    // changes.
    EXPECT_EQ(Str(attack->GetMIDIMapControl()->GetKeyPath()), "dsp.Vesk Element.ENV2_Attack");
    EXPECT_EQ(Str(invert->GetMIDIMapControl()->GetKeyPath()), "dsp.Vesk Element.ENV2_Invert");

    // A layout without the decay knob: the others still follow.
    delete envelopeView->GetChild(String("Env Decay Knob"));
    Select("Selected_ENV", 4);
    auto* release = dynamic_cast<UI::VeskModKnob*>(envelopeView->GetChild(String("Env Release Knob")));
    ASSERT_NE(release, nullptr);
    EXPECT_EQ(Str(release->GetMIDIMapControl()->GetKeyPath()), "dsp.Vesk Element.ENV4_Release");
    EXPECT_EQ(Str(invert->GetMIDIMapControl()->GetKeyPath()), "dsp.Vesk Element.ENV4_Invert");
}

// Records the images drawn: where, how large, at what alpha.
struct ImageRecorder : UI::MemoryDrawContext {
    struct Call {
        UI::Point at;
        int width, height;
        unsigned alpha;
    };
    ImageRecorder() : UI::MemoryDrawContext("Image recorder") {}
    // Stores the whole image's size and ignores the source rectangle, since the test asks which
    // image is drawn and where it is put.
    void DrawImage(const UI::DIBits& image, const UI::Rect&, const UI::Point& point, unsigned alpha) override
    {
        calls.push_back({point, image.Width(), image.Height(), alpha});
    }
    std::vector<Call> calls;
};

TEST_F(Editors, BothPanelsDrawTheirBackgroundAtItsOwnSizeWhateverTheirs)
{
    lfoView = new UI::LFOView(&frame, &modView, String("LFO View"), mod);
    envelopeView = new UI::EnvelopeView(&frame, &modView, String("Envelope View"), mod);
    const std::shared_ptr<UI::DIBits> skin = UI::GetImageResource(
        String("UI/png/Skin/ModPanel/mod_panel_paramsback.png"));
    ASSERT_NE(skin, nullptr);
    ASSERT_GT(skin->Width(), 300); // drawn for the panel, not a small nine-slice source
    for (UI::Window* panel : {static_cast<UI::Window*>(lfoView), static_cast<UI::Window*>(envelopeView)}) {
        // One size is smaller than the image, one equal and one larger. A background stretched or
        // tiled to the panel would fail on at least one of them.
        for (const auto& [width, height] : {std::pair {300, 120}, {skin->Width(), skin->Height()}, {420, 200}}) {
            SCOPED_TRACE(Str(panel->GetName()) + " " + std::to_string(width));
            panel->SetBounds(0, 0, width, height);
            panel->SetAlpha(200);
            ImageRecorder recorder;
            panel->Draw(recorder);
            ASSERT_FALSE(recorder.calls.empty());
            // The background is the first image drawn; anything recorded after it belongs to what
            // is drawn on top.
            const ImageRecorder::Call& first = recorder.calls.front();
            EXPECT_EQ(first.at, (UI::Point {0, 0}));
            EXPECT_EQ(first.width, skin->Width());
            EXPECT_EQ(first.height, skin->Height());
            EXPECT_EQ(first.alpha, panel->GetEffectiveAlpha());
            // The panel's alpha was set to 200, so full opacity here would mean that the
            // background ignored it.
            EXPECT_NE(first.alpha, 255u);
        }
    }
}

// --- LFO view -----------------------------------------------------------------------------------

TEST_F(Editors, LFOViewFollowsTheSelectedLFOItsSyncAndItsWavetable)
{
    lfoView = new UI::LFOView(&frame, &modView, String("LFO View"), mod);
    mod->Initialize();
    UI::Window* display = lfoView->GetChild(String("LFO Wavetable View"));
    ASSERT_EQ(display, lfoView->GetWaveformView());
    // 162 x 85 pixels at (14, 33), as the shipped layout has it; the right and bottom edges are
    // included.
    EXPECT_EQ(display->GetBounds(), (UI::Rect {14, 175, 33, 117}));
    EXPECT_EQ(Str(display->GetToolTip()), "Displays your current LFO shape (drag to change shape)");
    EXPECT_EQ(lfoView->GetDropDown()->GetButton()->GetStyle(), UI::VeskProperOnOffButton::DropDownLFO);
    const auto& children = lfoView->GetChildren();
    ASSERT_GE(children.size(), 2u);
    // The two buttons must be the last children, in this order, after everything else in the
    // panel.
    EXPECT_EQ(Str(children[children.size() - 2]->GetName()), "LFO Sync");
    EXPECT_EQ(Str(children.back()->GetName()), "LFO Restart");

    auto* rate = dynamic_cast<UI::VeskModKnob*>(lfoView->GetChild(String("LFO Rate")));
    auto* shape = dynamic_cast<UI::VeskModSliderGroup*>(lfoView->GetChild(String("LFO Shape")));
    ASSERT_NE(rate, nullptr);
    ASSERT_NE(shape, nullptr);
    // Starting with sync on and then turning it off checks both switches. The knob changes its
    // mode and scale each time, while the drag and wheel factors must come through unchanged.
    for (bool synced : {true, false}) {
        Element().GetBoolController(String("LFO0_Sync"))->SetValue(synced);
        EXPECT_EQ(rate->GetMode(), synced ? UI::VeskKnob::BeatSync : UI::VeskKnob::Numeric);
        EXPECT_EQ(rate->GetScaleType(), synced ? 0 : 1);
        EXPECT_EQ(rate->modifierFactor, 3.5f);
        EXPECT_EQ(rate->wheelMultiplier, 1.0f);
    }

    Select("Selected_LFO", 2);
    // Both controls must point at the concrete parameters of LFO 2, though the layout names them
    // only through "Mod.".
    EXPECT_EQ(Str(rate->GetMIDIMapControl()->GetKeyPath()), "dsp.Vesk Element.LFO2_Rate");
    EXPECT_EQ(Str(shape->GetMIDIMapControl()->GetKeyPath()), "dsp.Vesk Element.LFO2_Shape");

    // The number of waves alone does not decide this: the shipped Analog/Sines and Vesk 1/Sine
    // hold one wave each, yet the slider is enabled for the first and disabled for the second.
    for (const auto& [text, enabled] : std::vector<std::pair<const char*, bool>> {{"Vesk 1/Sine", false},
                                                                                  {"Analog/Sines", true},
                                                                                  {"Analog/Sample & Hold", false},
                                                                                  {"Analog/Pulse Width", true}}) {
        lfoView->OnWavetableChanged(String(text));
        EXPECT_EQ(shape->IsEnabled(), enabled) << text;
    }
}

TEST_F(Editors, TheAmountStripsTakeTheirArrangementFromTheirShippedLayouts)
{
    for (const bool horizontal : {false, true}) {
        SCOPED_TRACE(horizontal ? "row" : "column");
        auto* strip = new UI::VeskModKnobAmountContainer(&frame, &root, String("Amounts"), horizontal);
        EXPECT_EQ(Str(strip->GetLayoutName()),
                  horizontal ? "Layout_ModKnobAmountContainer_Horizontal" : "Layout_ModKnobAmountContainer");
        for (int i = 0; i < 3; ++i) {
            const UI::VeskMiniKnob& knob = *strip->GetKnob(unsigned(i));
            // Knobs are 25 pixels apart, across in the row and down in the column. The rectangle
            // includes its last pixel, so each knob is 23 wide and 25 high.
            const int x = horizontal ? 1 + 25 * i : 1, y = horizontal ? 0 : 25 * i;
            EXPECT_EQ(knob.GetBounds(), (UI::Rect {x, x + 22, y, y + 24})) << i;
            const std::pair<const char*, float> arcs[] = {
                {"Arc Center X", 11.5f}, {"Arc Center Y", 11.5f}, {"Arc Radius", 9.5f}, {"Arc Weight", 2.0f}};
            for (const auto& [name, value] : arcs) {
                // The fallback of zero differs from every expected value, so a property that is
                // missing fails the check.
                EXPECT_EQ(knob.GetProperty<float>(name).ValueOr(0.0f), value) << name;
                // Read from the file, so that an edited layout takes effect.
                EXPECT_TRUE(knob.GetPropertyEntry(String(name)).second.InLayout) << name;
            }
            // The row leaves the knobs' own two decimals.
            EXPECT_EQ(knob.GetProperty<int>("Decimal Places").ValueOr(0), horizontal ? 2 : 5);
        }
        // Deleted inside the loop, so the next arrangement is built under the same name without
        // the first one beside it.
        delete strip;
    }
}

TEST_F(Editors, TheShippedLayoutsPlaceAndBindThePanelsChildren)
{
    lfoView = new UI::LFOView(&frame, &modView, String("LFO View"), mod);
    envelopeView = new UI::EnvelopeView(&frame, &modView, String("Envelope View"), mod);
    // The knobs of both panels have the same size, 88 x 77, and the same style. Only the place,
    // path, units, scaling and source differ, so those are the parameters.
    const auto knob = [](const char* name, int x, int y, const char* path, const char* units, const char* scaling,
                         const char* source) {
        return LayoutRow {name,
                          "Mod Knob",
                          x,
                          y,
                          88,
                          77,
                          {{"Controller Key Path", path},
                           {"Units", units},
                           {"Scaling", scaling},
                           {"Knob Style", "Mod"},
                           {"Modulation Source Type", source}}};
    };
    // The undo text is checked with the path and the style because it comes from the layout as
    // well.
    const auto button = [](const char* name, int x, int y, int width, int height, const char* path, const char* style,
                           const char* undo) {
        return LayoutRow {name,
                          "On Off Button",
                          x,
                          y,
                          width,
                          height,
                          {{"Controller Key Path", path}, {"Proper On/Off Button Style", style}, {"UndoPrefix", undo}}};
    };
    // Compares the built children with the rows below. A row gives name, class, x, y, width,
    // height and the properties to check; slashes in a name lead down to nested children, whose
    // positions are relative to their own parent.
    ExpectLayoutRows(
        *lfoView,
        {{"LFO Wavetable View",
          "UI::LFOWavetableView",
          14,
          33,
          162,
          85,
          {{"ToolTip", "Displays your current LFO shape (drag to change shape)"}}},
         {"Wavetable Type Label", "Label", 14, 10, 42, 23, {{"Text", "Type"}}},
         {"Wavetable Drop Down/Drop Down Button",
          "On Off Button",
          0,
          0,
          104,
          25,
          {{"Proper On/Off Button Style", "Drop Down LFO"}, {"ToolTip", "Selects the wavetable the LFO plays"}}},
         {"Wavetable Drop Down/Up Arrow", "Push Button", 102, 0, 8, 7, {}},
         {"Wavetable Drop Down/Drop Down Popup/Drop Down List Box/Drop Down Items",
          "UI::MultiListBoxColumn",
          61,
          0,
          72,
          125,
          {{"Cell Width", "72"}}},
         {"Wavetable Drop Down/Drop Down Popup/Drop Down List Box/Drop Down Category Selector Arrow",
          "Bitmap",
          60,
          0,
          5,
          8,
          {{"Image", "UI/png/Skin/ModAssignControl/category_selector_arrow_lfo.png"}}},
         {"LFO Shape", "Mod Slider", 14, 124, 76, 55, {{"Controller Key Path", "Mod.LFO_Shape"}}},
         button("LFO Sync", 100, 128, 56, 18, "Mod.LFO_Sync", "LFO On Off", "LFO Sync"),
         button("LFO Restart", 100, 152, 56, 18, "Mod.LFO_Restart", "LFO On Off", "LFO Restart"),
         knob("LFO Rate", 186, 4, "Mod.LFO_Rate", " Hz", "Log", "LFO"),
         knob("LFO Depth", 276, 4, "Mod.LFO_Depth", "%", "Linear", "LFO"),
         knob("LFO Attack", 186, 92, "Mod.LFO_Attack", " ms", "Cbrt", "LFO"),
         knob("LFO Phase", 276, 92, "Mod.LFO_Phase", "", "Linear", "LFO")});
    // The five knobs and the button use "Mod." paths without an envelope number, which lets one
    // layout serve whichever envelope is selected.
    ExpectLayoutRows(*envelopeView,
                     {{"ADSR View", "UI::ADSRView", 8, 9, 352, 89, {}},
                      knob("Env Attack Knob", 8, 96, "Mod.ENV_Attack", " ms", "Cbrt", "Envelope"),
                      knob("Env Decay Knob", 96, 96, "Mod.ENV_Decay", " ms", "Cbrt", "Envelope"),
                      knob("Env Sustain Knob", 184, 96, "Mod.ENV_Sustain", "%", "Linear", "Envelope"),
                      knob("Env Release Knob", 272, 96, "Mod.ENV_Release", " ms", "Cbrt", "Envelope"),
                      button("Env Invert", 306, 12, 46, 16, "Mod.ENV_Invert", "Envelope Property", "Envelope Invert")});
}

// A synthesizer element of its own wavetable folder, with a modulation controller over it and an
// LFO panel that lists that folder.
struct Folders : TestHive::Private, WidgetFixture {
    class SynthOnlySet : public DSP::DSPSetImpl {
    public:
        // Creates the element with a folder chosen by the test. The lambdas capture the folder's
        // name by value, because the element may ask for it after this constructor has returned.
        SynthOnlySet(DSP::ElementHost* host, const String& wavetables) : DSPSetImpl(host)
        {
            GetOrCreateElement(String("Vesk Element"), element, 44100.0f, 1,
                               [wavetables](DSP::ElementHost* h, float rate, uint32_t format) {
                                   return std::make_shared<DSP::Vesk::VeskElement>(
                                       h, rate, format, std::make_shared<DSP::Vesk::SynthData>(),
                                       [wavetables] { return wavetables; });
                               });
        }
        // Nothing to do: the constructor already gives the element its rate and format.
        void Configure(float, uint32_t) override {}
        std::shared_ptr<DSP::Vesk::VeskElement> element;
    };

    Folders()
    {
        root.SetBounds(0, 0, 400, 300);
        canvas.GetCommandManager()
            .Register(UI::kAddToUndoStack, String(), true)
            .connect([this](const Command::CommandInvocation& invocation, bool& handled) {
                handled = true;
                if (auto* undo = dynamic_cast<const UndoCommandInvocation*>(&invocation))
                    undoLabels.push_back(Str(undo->label));
            });
    }
    // The view goes before the controller it was built with, and both go before the element and
    // the windows.
    ~Folders() override
    {
        delete view;
        mod.reset();
    }
    // Writes a small file of waves x 4 samples, all 0.5. The folders are created first because
    // opening a stream does not create them. The extension is part of name, so a test can also
    // write files the list should leave out.
    void Table(const std::string& name, uint32_t waves = 1)
    {
        fs::create_directories((tables.path / name).parent_path());
        const std::vector<uint8_t> bytes = WavetableTest::FileBytes(0xFFF7AB1Eu, 4,
                                                                    std::vector<float>(4 * waves, 0.5f));
        std::ofstream(tables.path / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // Call it after the files have been written, so that the panel finds them when it lists the
    // folder. The folder's name gets a slash at the end because file names are added to it.
    void Build()
    {
        synth = std::make_unique<SynthOnlySet>(&host, String((tables.path.string() + "/").c_str()));
        mod = std::make_shared<UI::ModController>(synth->element.get(), synth->element.get(), &canvas, &root);
        view = new UI::LFOView(&frame, &root, String("LFO View"), mod);
    }
    UI::VeskDropDown& DropDown() { return *view->GetDropDown(); }
    std::string CurrentCategory()
    {
        // Column 0 holds the categories. When there is no current row, the result is an empty
        // string and not a failure.
        const UI::MultiListBoxItem* row = DropDown().GetListBox()->GetRow(0, size_t(DropDown().GetCurrentCategory()));
        return row != nullptr ? Str(row->GetLabel()) : std::string();
    }

    ScratchFolder tables {"lfo-tables"};
    DSP::ReferenceElementHost host;
    std::unique_ptr<SynthOnlySet> synth;
    UI::Window root {&frame, nullptr, "Root"};
    std::shared_ptr<UI::ModController> mod;
    UI::LFOView* view = nullptr;
    std::vector<std::string> undoLabels;
};

TEST_F(Folders, CategoriesSortByteWiseAndEachNameLoadsItsOwnFile)
{
    // Capitals sort before small letters, so "A" and "Analog" come before "a". The file outside a
    // folder and the folder without a wavetable add no category. In "a" the two Sines files give a
    // single row.
    for (const char* name : {"b/Saw.wavetable", "A/Saw.wavetable", "a/Sines.WAVETABLE", "a/Sines.wavetable.wavetable",
                             "a/Ramp.wavetable", "Analog/Sines.wavetable", "loose.wavetable", "Empty/readme.txt"})
        Table(name);
    Build();
    EXPECT_EQ(DropDownPick::Rows(DropDown(), 0), (std::vector<std::string> {"A", "Analog", "a", "b"}));
    // The panel opens on the table the element already has for LFO 0, which is in Analog, and not
    // on the first category.
    EXPECT_EQ(CurrentCategory(), "Analog");
    EXPECT_EQ(DropDownPick::Rows(DropDown(), 1), (std::vector<std::string> {"Sines"}));
    EXPECT_EQ(Str(DropDown().GetShownLabel()), "Sines");
    // Shows another category without choosing from it.
    DropDown().ShowCategory(2);
    EXPECT_EQ(DropDownPick::Rows(DropDown(), 1), (std::vector<std::string> {"Ramp", "Sines"}));
    // The flat list "Saw", "Sines", "Ramp", "Sines", "Saw": a name's value is its last position.
    for (const auto& [name, value] : {std::pair {"Saw", 4u}, {"Sines", 3u}, {"Ramp", 2u}})
        EXPECT_EQ(DropDown().GetValueForLabel(String(name)), std::optional<unsigned>(value)) << name;

    const struct {
        const char* category;
        const char* label;
        const char* loaded;
    } choices[] = {{"A", "Saw", "A/Saw.wavetable"},
                   {"b", "Saw", "b/Saw.wavetable"},
                   {"a", "Sines", "a/Sines.wavetable.wavetable"},
                   {"Analog", "Sines", "Analog/Sines.wavetable"}};
    for (const auto& c : choices) {
        // Cleared for each choice, so a count of one shows that the choice recorded exactly one
        // undo step.
        undoLabels.clear();
        ASSERT_TRUE(DropDownPick::Choose(DropDown(), String(c.label), String(c.category))) << c.loaded;
        EXPECT_FALSE(DropDown().IsOpen());
        EXPECT_EQ(Str(synth->element->GetLFOWavetableName(0)), c.loaded);
        EXPECT_FALSE(synth->element->IsLFOWavetableMissing(0)) << c.loaded;
        EXPECT_EQ(undoLabels.size(), 1u) << c.loaded;
    }

    // An arrow step loads too, from the category it steps into: after Analog's only entry, a's first.
    undoLabels.clear();
    DropDown().StepNext();
    EXPECT_EQ(Str(synth->element->GetLFOWavetableName(0)), "a/Ramp.wavetable");
    EXPECT_EQ(undoLabels.size(), 1u);

    // A name the list does not hold loads nothing and records nothing.
    undoLabels.clear();
    // Ramp is listed under "a" but not under "A", so the exact category and label must match. An
    // empty label matches nothing.
    view->OnWavetableChosen(String("A"), String("Ramp"));
    view->OnWavetableChosen(String("Analog"), String(""));
    EXPECT_EQ(Str(synth->element->GetLFOWavetableName(0)), "a/Ramp.wavetable");
    EXPECT_TRUE(undoLabels.empty());
}

TEST_F(Folders, AnnouncedNamesOnlySelectListedEntries)
{
    Table("Analog/Saw.wavetable");
    Table("Vesk 1/Sine.wavetable");
    Build();
    EXPECT_EQ(Str(DropDown().GetShownLabel()), ""); // no Analog/Sines
    // An announced name says what the element now plays. The list follows it by showing category
    // and entry, and the check at the end shows that no undo step is recorded.
    view->OnWavetableChanged(String("Vesk 1/Sine"));
    EXPECT_EQ(CurrentCategory(), "Vesk 1");
    EXPECT_EQ(Str(DropDown().GetShownLabel()), "Sine");
    // Names are compared with the listed entries and not resolved as paths. "Analog/../Vesk
    // 1/Sine" would lead to a real file on disk, yet it selects nothing, and the label stays at
    // Sine.
    for (const char* text : {"../../etc/passwd", "Analog/../Vesk 1/Sine", "/abs/Sine", "Analog/Missing", ""}) {
        view->OnWavetableChanged(String(text));
        EXPECT_EQ(Str(DropDown().GetShownLabel()), "Sine") << text;
    }
    EXPECT_TRUE(undoLabels.empty());
}

TEST_F(Folders, AMissingFolderLeavesTheListEmpty)
{
    // The fixture has already created the folder, so it is removed before the panel is built. The
    // panel must then come up with no categories and no entries instead of failing.
    fs::remove_all(tables.path);
    Build();
    EXPECT_EQ(DropDown().GetCategoryCount(), 0u);
    EXPECT_TRUE(DropDownPick::Rows(DropDown(), 1).empty());
    EXPECT_EQ(DropDown().GetValueForLabel(String("Sines")), std::nullopt);
}

} // namespace
