// Test labels: x11
// The LFO and envelope panels in a host window on a private X server, with the built skins and
// layouts: a second client drags the envelope's decay node through XTest; both panels are saved
// as screenshots for a reviewer.
#include "vesk/modulation/ADSRView.h"
#include "vesk/modulation/EnvelopeView.h"
#include "vesk/modulation/LFOView.h"
#include "vesk/modulation/LFOWavetableView.h"

#include "vesk/controllers/LFOVizController.h"
#include "vesk/display/VeskWaveform.h"
#include "vesk/plugin/ProductWidgetTypes.h"
#include "vesk/plugin/RootEditorObjects.h"
#include "vesk/plugin/instrument/WavetableTestSupport.h"

#include "vesk/controllers/ModController.h"
#include "vesk/synth/VeskDSPSet.h"
#include "vesk/synth/element/VeskElement.h"
#include "vesk/synth/modulation/ModRoutingController.h"
#include "vesk/ui/UndoRequest.h"
#include "vesk/ui/VeskPalette.h"
#include "vesk/widgets/RegisterWidgetTypes.h"

#include "Canvas/UI/support/TestFonts.h"
#include "Canvas/UI/support/X11HostRig.h"
#include "dsp/element/DSPSet.h"
#include "dsp/element/ReferenceElementHost.h"
#include "kvbase/util/io/ConfigFile.h"
#include "kvbase/util/io/ResourceManager.h"
#include "kvbase/util/params/FloatParam.h"
#include "platform/window/PrivateXServer.h"
#include "ui/core/Canvas.h"
#include "ui/core/CommandManager.h"

#include "support/TestHive.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The variable exists for its initializer's effect and nothing reads it, hence the attribute.
// GoogleTest takes ownership of the environment and sets it up before the first test, so the
// private server runs before any fixture opens a window.
[[maybe_unused]] auto* const server = ::testing::AddGlobalTestEnvironment(new PrivateXServer);

// Screen position of the host window. XTest works in screen coordinates, so the drag adds these to
// positions inside the window; being non-zero, they make a forgotten offset miss the node.
constexpr int kLeft = 100, kTop = 100;

// Fixture that fills the rig's host window with the modulation view of a real element set.
// Populate builds the objects from the set outward, and TearDown takes them down by hand, because
// the canvas and the controller hold plain pointers into the set.
class LFOEnvelopeX11 : public X11HostRig<>, protected TestHive::Private {
protected:
    // Runs once for the whole suite: the test font configuration and the embedded resources are in
    // place before Populate builds a widget that needs them.
    static void SetUpTestSuite()
    {
        TestFonts::UseTestFontconfig();
        ASSERT_TRUE(Util::ResourceManager::Instance().LoadEmbedded(String("KvResEmbed")));
    }
    // The right and bottom edges are inclusive: 401 and 379 past the origin make a window of 402
    // by 380, the size the root window gets in Populate.
    UI::Rect HostRect() const override { return {kLeft, kLeft + 401, kTop, kTop + 379}; }
    // The element set published on the canvas, undo steps written down; the LFO panel above the
    // envelope panel in a modulation view.
    void Populate() override
    {
        set = DSP::Vesk::CreateDSPSet(&store, nullptr, &elementHost, nullptr, 0, UI::MakeEditorObjects);
        set->Configure(44100.0f, 1);
        RegisterWidgetTypes(*canvas);
        UI::PrepareCanvas(*canvas);
        canvas->SetPalette(std::make_unique<UI::VeskPalette>());
        canvas->SetValueForKey("dsp", static_cast<Controller::KeyValueCoding*>(set.get()));
        canvas->SetValueForKey("DSPSet", static_cast<Controller::KeyValueCoding*>(set.get()));
        canvas->SetValueForKey("routing", static_cast<Controller::KeyValueCoding*>(Contents().GetModRouting().get()));
        canvas->SetValueForKey("ModMeterDelegates", &Element().GetModMeterDelegatesByKey());
        // Marking the command handled and keeping the label stands in for the editor's undo stack.
        // The test later counts these labels to see when a drag has ended and that it made a
        // single step.
        canvas->GetCommandManager()
            .Register(UI::kAddToUndoStack, String(), true)
            .connect([this](const Command::CommandInvocation& invocation, bool& handled) {
                handled = true;
                if (auto* undo = dynamic_cast<const UndoCommandInvocation*>(&invocation))
                    labels.push_back(undo->label.CStr());
            });
        root = new UI::Window(frame, nullptr, "Root");
        root->SetBounds(0, 0, 402, 380);
        frame->SetRootWindow(root);
        modView = new UI::Window(frame, root, "Mod View");
        modView->SetBounds(0, 0, 402, 380);
        // Shared ownership, since both panels receive the controller as well as the fixture. It
        // gets raw pointers to the element, the canvas and the view, which must therefore outlive
        // its use.
        mod = std::make_shared<UI::ModController>(&Element(), &Element(), &*canvas, modView);
        lfo = new UI::LFOView(frame, modView, String("LFO View"), mod);
        // The panels at the modulation view's size for them, which their skin is drawn for.
        lfo->SetBounds(6, 6, 390, 182);
        envelope = new UI::EnvelopeView(frame, modView, String("Envelope View"), mod);
        envelope->SetBounds(6, 192, 390, 182);
        mod->Initialize();
    }
    // The order matters. The controller goes before the canvas it points to, and the canvas before
    // the set whose address it carries under its keys; dropping the set earlier would leave both
    // with dangling pointers.
    void TearDown() override
    {
        host.reset();
        mod.reset();
        canvas.reset();
        set.reset();
        X11HostRig::TearDown();
    }
    DSP::Vesk::VeskDSPSetContents& Contents()
    {
        return static_cast<DSP::Vesk::VeskDSPSetContents&>(set->GetContents());
    }
    DSP::Vesk::VeskElement& Element() { return *Contents().GetVeskElement(); }

    // The set is created with the addresses of the store and the element host, so both are
    // declared above it: members are destroyed in reverse order, and the set goes first.
    Util::ConfigFile store {String("SOFTWARE/Tolvane/LFOEnvelopeX11")};
    DSP::ReferenceElementHost elementHost;
    std::unique_ptr<DSP::DSPSet> set;
    UI::Window* root = nullptr;
    UI::Window* modView = nullptr;
    std::shared_ptr<UI::ModController> mod;
    UI::LFOView* lfo = nullptr;
    UI::EnvelopeView* envelope = nullptr;
    std::vector<std::string> labels;
};

// Sends real pointer events through the server to the panel and checks both parameters, the node's
// new place and the single undo step. Moving right lengthens the decay and moving down lowers the
// sustain.
TEST_F(LFOEnvelopeX11, AUserDragsTheDecayNodeDownAndRight)
{
    Controller::FloatParam& decay = *Element().GetFloatController(String("ENV0_Decay"));
    Controller::FloatParam& sustain = *Element().GetFloatController(String("ENV0_Sustain"));
    decay.SetValue(100.0f);
    sustain.SetValue(85.0f);
    UI::ADSRView& graph = *envelope->GetGraph();
    // A copy of the node's place before the drag, in the graph's coordinates; the checks at the
    // end measure the movement from it.
    const UI::Point node = graph.GetNodes()[1];
    const int x = kLeft + graph.GetAbsolutePosition().x + node.x, y = kTop + graph.GetAbsolutePosition().y + node.y;
    // Screen -1 means the screen the pointer is on. The last argument of the XTest calls is a
    // delay, and CurrentTime is zero, so the events follow without waiting.
    XTestFakeMotionEvent(peer, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(peer, 1, True, CurrentTime);
    // Twenty moves of one pixel each way, as a hand would make them, ending 20 right and 20 down
    // of the press.
    for (int i = 1; i <= 20; ++i)
        XTestFakeMotionEvent(peer, -1, x + i, y + i, CurrentTime);
    XTestFakeButtonEvent(peer, 1, False, CurrentTime);
    // Xlib buffers requests. Without this round trip the events could stay in the peer's buffer
    // while the loop below waits for their effect.
    XSync(peer, False);
    // The label arrives through the undo command, so waiting for it also waits for the drag to be
    // handled. Exactly one is wanted: a step for each move would break the condition.
    ASSERT_TRUE(PumpUntil([&] { return labels.size() == 1; }));
    EXPECT_EQ(labels[0].rfind("Envelope Decay: ", 0), 0u) << labels[0];
    EXPECT_GT(decay.GetValue(), 100.0f);
    // The node started 9 rows down the 65-row plot (85 truncated to a row); now it is 29 down.
    EXPECT_NEAR(sustain.GetValue(), 100.0f - 29.0f * 100.0f / 65.0f, 1e-3f);
    EXPECT_EQ(graph.GetNodes()[1].x, node.x + 20);
    EXPECT_NEAR(graph.GetNodes()[1].y, node.y + 20, 1); // the level's float round trip may truncate a row
    Screenshot("envelope-view-after-drag.png", *envelope);
}

// The element's editor interface with a wavetable of its own for LFO 0.
class TableProxy : public DSP::Vesk::VeskElementProxy {
public:
    bool SetLFOWavetable(const String&, uint32_t) override { return false; }
    String GetLFOWavetableName(uint32_t) const override { return String(); }
    bool IsLFOWavetableMissing(uint32_t) const override { return false; }
    // Just LFO 0 has a table; the other indices get null.
    std::shared_ptr<Instrument::Wavetable> GetLFOWavetable(uint32_t lfo) override { return lfo == 0 ? table : nullptr; }
    checked_value<double> GetTempo() const override { return {}; }
    // Throws instead of returning null, so a controller that asked this proxy for a meter would
    // fail the test loudly.
    std::shared_ptr<ModMeterDelegate> GetModMeterDelegate(const String&) override { throw std::out_of_range("none"); }
    std::shared_ptr<Instrument::Wavetable> table;
};

TEST_F(LFOEnvelopeX11, TheLFOViewShowsOneWaveOfItsTable)
{
    // Four waves of a sine with ever more harmonics; the shape picks the third.
    TableProxy proxy;
    // Wave w sums the odd harmonics up to 2w + 1, each divided by its own number: wave 2 is sin x
    // + sin 3x / 3 + sin 5x / 5. The factor 0.9 keeps the peaks within 0.9, so the curve stays off
    // full scale.
    proxy.table = WavetableTest::Make(256, 4, 44100.0f, [](uint32_t w, uint32_t i) {
        float v = 0.0f;
        for (uint32_t k = 1; k <= w + 1; ++k)
            v += float(std::sin(2.0 * std::numbers::pi * (2 * k - 1) * i / 256.0) / (2 * k - 1));
        return 0.9f * v;
    });
    UI::LFOWavetableView& wave = *lfo->GetWaveformView();
    wave.GetWaveform()->SetCompletionSignal(true);
    // Declared after the proxy whose address it takes, so it is destroyed first. The shape is set
    // before Attach, which lets the controller find 0.6 already in place.
    UI::LFOVizController driver(&Element(), &proxy, nullptr, &wave);
    Element().GetFloatController(String("LFO0_Shape"))->SetValue(0.6f);
    driver.Attach();
    // The picture is not there as soon as Attach returns, so events are pumped until one appears;
    // the test checks its existence and leaves the look to the screenshot.
    ASSERT_TRUE(PumpUntil([&] { return wave.GetWaveform()->GetPicture() != nullptr; }));
    lfo->InvalidateAll();
    Screenshot("lfo-view.png", *lfo);
}

} // namespace
