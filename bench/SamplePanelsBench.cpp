// The synth page's panels, the sample panel view (202 x 568) and the master panel view (205 x 568)
// beside it, with the on-screen keyboard (756 x 67, C1 to C6 labelled, the root marker on pool 0's
// root note) under them, on the real element set, repainted whole, beside a bare AGG fill of the
// same 756 x 635 area. Goal: under 4 ms for the repaint.

#include "vesk/display/MIDINoteScale.h"
#include "vesk/panels/MasterPanelView.h"
#include "vesk/panels/PianoRollKeyboard.h"
#include "vesk/panels/PopupManager.h"
#include "vesk/panels/SamplePanelView.h"
#include "vesk/plugin/ProductWidgetTypes.h"
#include "vesk/plugin/RootEditorObjects.h"
#include "vesk/synth/VeskDSPSet.h"
#include "vesk/widgets/RegisterWidgetTypes.h"

#include "dsp/element/DSPSet.h"
#include "dsp/element/ReferenceElementHost.h"
#include "kvbase/util/io/ConfigFile.h"
#include "kvbase/util/io/ResourceManager.h"
#include "ui/core/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/MemoryDrawContext.h"
#include "ui/core/PlatformSupportFactory.h"

#include "support/AggFillPeer.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Builds a small editor window without a host application, then times full repaints of it against
// a plain fill of equal size. The Editor object owns the whole chain, from the settings store and
// DSP set through canvas, drawing context and frame to the root window that the panels hang from.
// Construction and a first paint happen before the timing loop, which then just invalidates the
// root and paints the frame.
constexpr int kSampleWidth = 202, kMasterWidth = 205, kPanelHeight = 568;
constexpr int kKeyboardWidth = 756, kKeyboardHeight = 67;
// The panels take 202 + 205 = 407 of the 756 columns; the height is 568 + 67 = 635.
constexpr int kWidth = kKeyboardWidth, kHeight = kPanelHeight + kKeyboardHeight;

struct Editor {
    // The order matters: the resources, widget types and canvas values are in place before the
    // panels are created, and the popup manager exists before they receive its pointer.
    Editor()
    {
        Util::ResourceManager::Instance().LoadEmbedded(String("KvResEmbed"));
        set->Configure(44100.0f, 1);
        RegisterWidgetTypes(canvas);
        UI::PrepareCanvas(canvas);
        canvas.SetValueForKey("dsp", static_cast<Controller::KeyValueCoding*>(set.get()));
        canvas.SetValueForKey("DSPSet", static_cast<Controller::KeyValueCoding*>(set.get()));
        popups = std::make_unique<UI::PopupManager>(nullptr);
        frame.SetPaintEnabled(true);
        frame.AddTopLevelWindow(root);
        root->SetBounds(0, 0, kWidth, kHeight);
        auto* samples = new UI::SamplePanelView(&frame, root, String("Sample Panel View"), popups.get());
        samples->SetBounds(0, 0, kSampleWidth, kPanelHeight);
        auto* master = new UI::MasterPanelView(&frame, root, String("Master Panel View"), popups.get(), 4);
        master->SetBounds(kSampleWidth, 0, kMasterWidth, kPanelHeight);
        scale.SetLimits({0.0f, 127.0f});
        scale.SetRange({21.0f, 109.0f});
        auto* keyboard = new UI::PianoRollKeyboard(&frame, root, String("PianoRollKeyboard"), nullptr, &scale,
                                                   UI::PianoRollKeyboard::kPlay);
        keyboard->SetLabelMode(1);
        keyboard->SetLabelOctave(true);
        keyboard->SetBounds(0, kPanelHeight, kKeyboardWidth, kKeyboardHeight);
        scale.SetWidth(kKeyboardWidth);
        // The path starts with "dsp", the key under which the set was put into the canvas above.
        keyboard->BindRootNoteParameter(String("dsp.Vesk Element.Pool0_Root_MIDI"));
        // Painting once here keeps the work of a first paint out of the measured passes.
        frame.Paint();
    }
    // The root goes first, while the frame, popup manager and scale that its children were given
    // still exist; the members follow after this body.
    ~Editor()
    {
        delete root;
        UI::Native::PlatformSupportFactory::Instance().DestroyNativeWindow(window);
    }
    // Members are initialised in the order of declaration, and later ones take pointers to earlier
    // ones: the set to store and host, the frame to canvas and context, the root to the frame.
    // Keep that order when adding fields.
    Util::ConfigFile store {String("SOFTWARE/Tolvane/SamplePanelsBench")};
    DSP::ReferenceElementHost host;
    std::unique_ptr<DSP::DSPSet> set = DSP::Vesk::CreateDSPSet(&store, nullptr, &host, nullptr, 0,
                                                               UI::MakeEditorObjects);
    UI::Canvas canvas {"SamplePanelsBench", 0, 0, String(), "UI/Layout"};
    UI::MemoryDrawContext context {"SamplePanelsBench"};
    UI::Native::NativeWindow window = UI::Native::PlatformSupportFactory::Instance().CreateNativeWindow(0, false);
    // The rectangle holds inclusive edges, hence 755 and 634, whereas SetBounds takes a width and
    // a height.
    UI::Frame frame {&canvas, window, &context, {}, {0, kWidth - 1, 0, kHeight - 1}};
    std::unique_ptr<UI::PopupManager> popups;
    UI::MIDINoteScale scale {String("MIDI Note Scale"), 440.0f, UI::MIDINoteScale::kHorizontal};
    UI::Window* root = new UI::Window(&frame, nullptr, "Root");
};

void BM_SynthPagePanelsRepaint(benchmark::State& state)
{
    Editor editor;
    for (auto _ : state) {
        // Marks the whole root as dirty, so that the paint below covers the full area in each
        // pass.
        editor.root->InvalidateAll();
        editor.frame.Paint();
    }
    benchmark::DoNotOptimize(UI::Native::PlatformSupportFactory::Instance().GetFrontBuffer(editor.window));
}
BENCHMARK(BM_SynthPagePanelsRepaint);

void BM_AggPanelsFill(benchmark::State& state)
{
    Bench::RunAggFill(state, kWidth, kHeight);
}
BENCHMARK(BM_AggPanelsFill);

} // namespace

BENCHMARK_MAIN();
