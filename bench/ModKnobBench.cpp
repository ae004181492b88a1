// Sixty modulation knobs, each with three slot arcs, repainted whole in a 1080 x 630 frame,
// beside a bare AGG fill of the same frame; and an idle frame (the frame's tick with its timers, a
// level meter moving, its strip repainted). Goals: under 8 ms for the repaint, under 0.2 ms for the
// idle frame.

#include "vesk/modulation/VeskModKnob.h"
#include "vesk/ui/VeskPalette.h"
#include "vesk/widgets/RegisterWidgetTypes.h"

#include "kvbase/util/io/ResourceManager.h"
#include "kvbase/util/params/EnumParamMemory.h"
#include "kvbase/util/params/FloatParamMemory.h"
#include "kvbase/util/params/KeyValueCoding.h"
#include "ui/core/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/MemoryDrawContext.h"
#include "ui/core/PlatformSupportFactory.h"

#include "support/AggFillPeer.h"
#include "support/IdleFrameMeter.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kWidth = 1080, kHeight = 630, kKnobs = 60;

// Knob_<n> and its three slots (envelope, LFO, macro), published as "bench".
class Targets : public Controller::KeyValueCoding {
public:
    // The slots lie flat in types and amounts: slot s of knob k is at k * 3 + s, and ValueForKey
    // relies on this order of insertion. The slot types are 1, 2 and 3, and the amounts 0.3, 0.1
    // and -0.1, so arcs of both signs occur.
    Targets()
    {
        for (int k = 0; k < kKnobs; ++k) {
            values.push_back(std::make_unique<Controller::FloatParamMemory>(0.5f, 0.0f, 1.0f, ""));
            for (unsigned s = 0; s < 3; ++s) {
                types.push_back(std::make_unique<Controller::EnumParamMemory>(s + 1, 0u, 7u));
                amounts.push_back(
                    std::make_unique<Controller::FloatParamMemory>(0.3f - 0.2f * float(s), -1.0f, 1.0f, ""));
            }
        }
    }
    // Compares the key with each name in turn; "Knob_5_Target2_Amount" ends at amounts[17]. Whole
    // strings are compared, so Knob_1 is not taken for Knob_12. An unknown key gives an empty
    // std::any.
    std::any ValueForKey(const String& key) override
    {
        for (int k = 0; k < kKnobs; ++k) {
            const String id = String("Knob_%1").ArgInt(k);
            if (key == id)
                return static_cast<Controller::FloatParam*>(values[size_t(k)].get());
            for (unsigned s = 0; s < 3; ++s) {
                if (key == id + String("_Target%1_ModType").ArgUInt(s))
                    return static_cast<Controller::EnumParam*>(types[size_t(k) * 3 + s].get());
                if (key == id + String("_Target%1_Amount").ArgUInt(s))
                    return static_cast<Controller::FloatParam*>(amounts[size_t(k) * 3 + s].get());
            }
        }
        return {};
    }
    std::vector<std::unique_ptr<Controller::FloatParamMemory>> values, amounts;
    std::vector<std::unique_ptr<Controller::EnumParamMemory>> types;
};

// The members are built in the order declared: the frame needs the canvas, the window and the
// context, and the root needs the frame. Moving one of them would use another before it exists.
struct Editor {
    Editor()
    {
        // The shipped skin images, so that the faces are drawn too.
        Util::ResourceManager::Instance().LoadEmbedded(String("KvResEmbed"));
        UI::PrepareCanvas(canvas);
        // Published before the knobs are made, so that their "bench." key paths have something to
        // resolve against.
        canvas.SetValueForKey("bench", static_cast<Controller::KeyValueCoding*>(&targets));
        frame.SetPaintEnabled(true);
        frame.AddTopLevelWindow(root);
        root->SetBounds(0, 0, kWidth, kHeight);
        for (int k = 0; k < kKnobs; ++k) {
            auto* knob = new UI::VeskModKnob(&frame, root, String("Knob %1").ArgInt(k));
            // Twelve columns by five rows. Knob 59 sits at column 11, row 4, so at x 978 and y
            // 490, and ends at x 1066. The 14 pixels left over on the right are where the idle
            // benchmark puts its level meter.
            knob->SetBounds(10 + (k % 12) * 88, 10 + (k / 12) * 120, 88, 77);
            knob->SetControllerKeyPath(String("bench.Knob_%1").ArgInt(k));
        }
        // The first paint happens here, outside the timed loops.
        frame.Paint();
    }
    ~Editor()
    {
        // The root was made with new and is deleted while the frame it was given still exists, as
        // the members are destroyed after this body.
        delete root;
        UI::Native::PlatformSupportFactory::Instance().DestroyNativeWindow(window);
    }
    Targets targets;
    UI::Canvas canvas {"ModKnobBench"};
    UI::MemoryDrawContext context {"ModKnobBench"};
    UI::Native::NativeWindow window = UI::Native::PlatformSupportFactory::Instance().CreateNativeWindow(0, false);
    UI::Frame frame {&canvas, window, &context, {}, {0, kWidth - 1, 0, kHeight - 1}};
    UI::Window* root = new UI::Window(&frame, nullptr, "Root");
};

void BM_ModKnobsRepaint(benchmark::State& state)
{
    Editor editor;
    for (auto _ : state) {
        // Marks the whole root dirty; without it the later paints would have no change to draw.
        editor.root->InvalidateAll();
        editor.frame.Paint();
    }
    benchmark::DoNotOptimize(UI::Native::PlatformSupportFactory::Instance().GetFrontBuffer(editor.window));
}
BENCHMARK(BM_ModKnobsRepaint);

void BM_ModKnobsIdleFrame(benchmark::State& state)
{
    Editor editor;
    auto* meter = new Bench::MovingMeter(&editor.frame, editor.root, 1066, 10);
    // Paints the newly added meter before timing, so that the first idle frame does not carry that
    // cost.
    editor.frame.Paint();
    for (auto _ : state)
        Bench::IdleFrame(editor.frame);
    // Guards the result: if the meter had stood still, the frames would have had less to repaint
    // and the time would look better than it is.
    if (meter->moves < int(state.iterations()))
        state.SkipWithError("the meter did not move at every frame");
    benchmark::DoNotOptimize(editor.frame.GetDirtyRects().size());
}
BENCHMARK(BM_ModKnobsIdleFrame);

void BM_AggFrameFill(benchmark::State& state)
{
    Bench::RunAggFill(state, kWidth, kHeight);
}
BENCHMARK(BM_AggFrameFill);

} // namespace

BENCHMARK_MAIN();
