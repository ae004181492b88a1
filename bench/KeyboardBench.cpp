// The on-screen keyboard as the piano strip shows it (776 x 67, labels on the C keys, a few keys
// down) repainted whole, beside a bare AGG fill of the same area. Goal: under 4 ms, the budget
// of the synth page's panels and keyboard together.

#include "vesk/display/MIDINoteScale.h"
#include "vesk/panels/PianoRollKeyboard.h"
#include "vesk/widgets/RegisterWidgetTypes.h"

#include "kvbase/util/io/ResourceManager.h"
#include "ui/core/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/MemoryDrawContext.h"
#include "ui/core/PlatformSupportFactory.h"

#include "support/AggFillPeer.h"

#include <benchmark/benchmark.h>

namespace {

// Strip and the AGG peer both take their size from these, so the two timings cover the same area;
// the frame's rectangle uses them less one, 775 and 66.
constexpr int kWidth = 776, kHeight = 67;

// Members are built in declaration order before the constructor body runs: frame needs canvas,
// window and context, and root needs frame, so reordering the fields would pass on objects not yet
// made.
struct Strip {
    Strip()
    {
        Util::ResourceManager::Instance().LoadEmbedded(String("KvResEmbed"));
        UI::PrepareCanvas(canvas);
        frame.SetPaintEnabled(true);
        frame.AddTopLevelWindow(root);
        root->SetBounds(0, 0, kWidth, kHeight);
        scale.SetLimits({0.0f, 127.0f});
        // The range spans 88 note numbers across 776 pixels, about 8.8 pixels a note.
        scale.SetRange({21.0f, 109.0f});
        scale.SetWidth(kWidth);
        keyboard = new UI::PianoRollKeyboard(&frame, root, String("PianoRollKeyboard"), nullptr, &scale,
                                             UI::PianoRollKeyboard::kPlay);
        keyboard->SetLabelMode(1);
        keyboard->SetLabelOctave(true);
        keyboard->SetBounds(0, 0, kWidth, kHeight);
        // Notes 48, 52 and 55 are white keys, 61 and 66 black, so both kinds are drawn down.
        for (unsigned note : {48u, 52u, 55u, 61u, 66u})
            keyboard->SetNoteShown(note, true);
        keyboard->SetRootNote(60u);
        // Painting once here keeps first-paint work out of the timed loop.
        frame.Paint();
    }
    ~Strip()
    {
        // Members outlive this body, so root is deleted while its frame still exists.
        delete root;
        UI::Native::PlatformSupportFactory::Instance().DestroyNativeWindow(window);
    }
    UI::Canvas canvas {"KeyboardBench"};
    UI::MemoryDrawContext context {"KeyboardBench"};
    UI::Native::NativeWindow window = UI::Native::PlatformSupportFactory::Instance().CreateNativeWindow(0, false);
    UI::Frame frame {&canvas, window, &context, {}, {0, kWidth - 1, 0, kHeight - 1}};
    UI::Window* root = new UI::Window(&frame, nullptr, "Root");
    UI::MIDINoteScale scale {String("MIDI Note Scale"), 440.0f, UI::MIDINoteScale::kHorizontal};
    UI::PianoRollKeyboard* keyboard = nullptr;
};

void BM_KeyboardRepaint(benchmark::State& state)
{
    Strip strip;
    for (auto _ : state) {
        // Invalidating on each pass gives Paint the whole keyboard to redraw, not just what
        // changed since the last pass.
        strip.keyboard->InvalidateAll();
        strip.frame.Paint();
    }
    benchmark::DoNotOptimize(UI::Native::PlatformSupportFactory::Instance().GetFrontBuffer(strip.window));
}
BENCHMARK(BM_KeyboardRepaint);

void BM_AggKeyboardFill(benchmark::State& state)
{
    Bench::RunAggFill(state, kWidth, kHeight);
}
BENCHMARK(BM_AggKeyboardFill);

} // namespace

BENCHMARK_MAIN();
