// Test labels: x11
// The synth page's sample panel view and master panel view on a private X server, played through
// XTest from a second client: a click on the master panel's FX mode button hands the effects to
// the sends, "Copy Sample" from a sample selector's menu copies the pool's sample, and a click
// on the selected pool's solo button solos it. Screenshots of both panels and a sample selector,
// in either effects mode, and of the mix page and the global strip as built, land in the build's
// test-tmp folder.
#include "vesk/panels/MasterPanelView.h"
#include "vesk/panels/PopupManager.h"
#include "vesk/panels/SamplePanel.h"
#include "vesk/panels/SamplePanelView.h"
#include "vesk/panels/SampleSelector.h"
#include "vesk/plugin/ProductWidgetTypes.h"
#include "vesk/plugin/RootEditorObjects.h"
#include "vesk/views/GlobalView.h"
#include "vesk/views/MixerView.h"

#include "vesk/controllers/PresetController.h"
#include "vesk/controllers/VeskController.h"
#include "vesk/modulation/VeskModKnob.h"
#include "vesk/synth/VeskDSPSet.h"
#include "vesk/synth/element/VeskElement.h"
#include "vesk/widgets/RegisterWidgetTypes.h"
#include "vesk/widgets/VeskProperOnOffButton.h"

#include "vesk/plugin/controllers/ControllerFixture.h"
#include "vesk/plugin/synth/pools/SampleTestSupport.h"

#include "Canvas/UI/support/TestFonts.h"
#include "Canvas/UI/support/X11HostRig.h"
#include "dsp/element/DSPSet.h"
#include "dsp/element/ReferenceElementHost.h"
#include "kvbase/util/Clipboard.h"
#include "kvbase/util/io/ConfigFile.h"
#include "kvbase/util/io/ResourceManager.h"
#include "kvbase/util/params/BoolParam.h"
#include "kvbase/util/params/EnumParam.h"
#include "platform/window/PrivateXServer.h"
#include "ui/core/Canvas.h"
#include "ui/platform/PopupMenuLoop.h"

#include "support/TestHive.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

[[maybe_unused]] auto* const server = ::testing::AddGlobalTestEnvironment(new PrivateXServer);

constexpr int kLeft = 100, kTop = 60;
constexpr int kMasterX = 210;

class SamplePanelsX11 : public X11HostRig<>, protected TestHive::Private {
protected:
    static void SetUpTestSuite()
    {
        TestFonts::UseTestFontconfig();
        ASSERT_TRUE(Util::ResourceManager::Instance().LoadEmbedded(String("KvResEmbed")));
    }
    UI::Rect HostRect() const override { return {kLeft, kLeft + 639, kTop, kTop + 599}; }
    // The element set published on the canvas with pool 0 holding a tone, the editor's popup
    // manager and a root window over the whole host window.
    void PopulateEditor()
    {
        set = DSP::Vesk::CreateDSPSet(&store, nullptr, &elementHost, nullptr, 0, UI::MakeEditorObjects);
        set->Configure(44100.0f, 1);
        Controller().SetView(&view);
        RegisterWidgetTypes(*canvas);
        UI::PrepareCanvas(*canvas);
        canvas->SetValueForKey("dsp", static_cast<Controller::KeyValueCoding*>(set.get()));
        canvas->SetValueForKey("DSPSet", static_cast<Controller::KeyValueCoding*>(set.get()));
        popups = std::make_unique<UI::PopupManager>(&Controller());
        root = new UI::Window(frame, nullptr, "Root");
        root->SetBounds(0, 0, HostRect().Width(), HostRect().Height());
        frame->SetRootWindow(root);
        const String path = SampleTest::WriteWav(folder, "Tone.wav", {std::vector<float>(4410, 0.25f)}, 44100);
        Controller().LoadPoolSampleFile(path, 0);
    }
    // The sample panel view, the master panel view and a sample selector.
    void Populate() override
    {
        PopulateEditor();
        samples = new UI::SamplePanelView(frame, root, String("Sample Panel View"), popups.get());
        samples->SetBounds(0, 0, 202, 568);
        samples->RefreshPanel(0);
        master = new UI::MasterPanelView(frame, root, String("Master Panel View"), popups.get(), 4);
        master->SetBounds(kMasterX, 0, 205, 568);
        selector = new UI::SampleSelector(frame, root, String("Sample Selector 1"), &Controller(), {0, true}, false,
                                          true, true);
        selector->SetBounds(425, 10, 200, 20);
    }
    void TearDown() override
    {
        host.reset();
        popups.reset();
        canvas.reset();
        if (set)
            Controller().SetView(nullptr);
        set.reset();
        X11HostRig::TearDown();
    }
    UI::VeskController& Controller()
    {
        return *static_cast<DSP::Vesk::VeskDSPSetContents&>(set->GetContents()).GetRootController();
    }
    DSP::Vesk::VeskElement& Element()
    {
        return *static_cast<DSP::Vesk::VeskDSPSetContents&>(set->GetContents()).GetVeskElement();
    }
    template <typename T> T* Param(const char* keyPath) { return canvas->ValueForKeyPathAs<T>(String(keyPath)); }
    // A left click at the centre of a window of the editor.
    void ClickOn(const UI::Window& window)
    {
        const UI::Point at = window.GetAbsolutePosition();
        XTestFakeMotionEvent(peer, -1, kLeft + at.x + window.Width() / 2, kTop + at.y + window.Height() / 2,
                             CurrentTime);
        XTestFakeButtonEvent(peer, 1, True, CurrentTime);
        XTestFakeButtonEvent(peer, 1, False, CurrentTime);
        XFlush(peer);
    }
    // The drawn menu beside the editor.
    std::optional<XRectangle> PeerMenuRect() { return PeerOtherTopLevel(xid); }

    Util::ConfigFile store {String("SOFTWARE/Tolvane/SamplePanelsX11")};
    DSP::ReferenceElementHost elementHost;
    std::unique_ptr<DSP::DSPSet> set;
    std::vector<std::string> log;
    ControllerTest::FakeView view {log};
    FileTestSupport::ScratchFolder folder;
    std::unique_ptr<UI::PopupManager> popups;
    UI::Window* root = nullptr;
    UI::SamplePanelView* samples = nullptr;
    UI::MasterPanelView* master = nullptr;
    UI::SampleSelector* selector = nullptr;
};

TEST_F(SamplePanelsX11, TheFXModeButtonHandsTheEffectsToTheSendsAndSoloSolosThePool)
{
    auto* fxMode = Param<Controller::EnumParam>("dsp.EffectCanopy.FX Mode");
    auto* solo = Param<Controller::BoolParam>("dsp.Vesk Element.Pool_0_Solo");
    ASSERT_NE(fxMode, nullptr);
    ASSERT_NE(solo, nullptr);
    ASSERT_EQ(fxMode->GetValue(), 0u);
    UI::SamplePanel& panel = *samples->GetPanel(0);
    EXPECT_FALSE(panel.GetSendKnob(0)->IsEnabled());
    Screenshot("sample-and-master-panels-master-mode-x11.png", *root);

    ClickOn(*master->GetFXModeButton());
    ASSERT_TRUE(PumpUntil([&] { return fxMode->GetValue() == 1u; }));
    EXPECT_FALSE(master->GetFXModeButton()->IsOn());
    EXPECT_FALSE(master->GetWetDryKnob(0)->IsEnabled());
    for (size_t i = 0; i < 4; ++i)
        EXPECT_TRUE(panel.GetEnableButton(i)->IsEnabled()) << i;

    // The selector's right-click menu: "Copy Sample" puts pool 0's sample on the clipboard. The
    // menu runs its own loop inside the click, so a second thread plays the user.
    const unsigned sampleFormat = Controller().GetClipboardFormat(1);
    ASSERT_FALSE(Util::Clipboard::HasFormat(sampleFormat));
    std::atomic<bool> chosen {false};
    const UI::Point at = selector->GetAbsolutePosition();
    XTestFakeMotionEvent(peer, -1, kLeft + at.x + 40, kTop + at.y + 1, CurrentTime);
    XTestFakeButtonEvent(peer, 3, True, CurrentTime);
    XTestFakeButtonEvent(peer, 3, False, CurrentTime);
    XFlush(peer);
    std::thread user([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            if (const std::optional<XRectangle> menu = PeerMenuRect()) {
                XTestFakeMotionEvent(peer, -1, menu->x + 30, menu->y + 1 + UI::Native::PopupMenuLook::kItemHeight / 2,
                                     CurrentTime);
                XTestFakeButtonEvent(peer, 1, True, CurrentTime);
                XTestFakeButtonEvent(peer, 1, False, CurrentTime);
                XFlush(peer);
                chosen = true;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    const bool copied = PumpUntil([&] { return chosen && Util::Clipboard::HasFormat(sampleFormat); });
    user.join();
    EXPECT_TRUE(copied);

    ClickOn(*panel.GetChild(String("Solo Button")));
    ASSERT_TRUE(PumpUntil([&] { return solo->GetValue(); }));
    Screenshot("sample-and-master-panels-send-mode-x11.png", *root);
}

// The global strip above the mix page, each as its constructor builds it, with a library holding
// one patch, selected.
class MixAndGlobalViewsX11 : public SamplePanelsX11 {
protected:
    UI::Rect HostRect() const override { return {kLeft, kLeft + 1039, kTop, kTop + 639}; }
    void Populate() override
    {
        std::filesystem::create_directories(folder.Get() / "Library" / "Patches" / "Bass");
        store.DeleteValue(String("SubPath"));
        store.SetString(String("Library"), folder.Str("Library"));
        PopulateEditor();
        UI::PresetController& presets = *Controller().GetPresetController();
        presets.Initialize();
        presets.SelectCategory(0u);
        presets.RefreshPresetList({});
        ASSERT_TRUE(presets.SaveAsNew(String("Deep")));
        ASSERT_TRUE(presets.SelectByIndices(0u, 0u));
        global = new UI::GlobalView(frame, root, &Controller(), popups.get());
        mixer = new UI::MixerView(frame, root, &Controller(), popups.get());
        mixer->SetPosition(0, global->Height() + 4);
    }
    void TearDown() override
    {
        SamplePanelsX11::TearDown();
        store.DeleteValue(String("Library"));
    }

    UI::GlobalView* global = nullptr;
    UI::MixerView* mixer = nullptr;
};

TEST_F(MixAndGlobalViewsX11, BothDrawWithTheBuiltSkins)
{
    ASSERT_EQ((std::vector<int> {global->Width(), global->Height()}), (std::vector<int> {652, 60}));
    ASSERT_EQ((std::vector<int> {mixer->Width(), mixer->Height()}), (std::vector<int> {1033, 568}));
    global->UpdateVoiceActivity(); // what the root view's refresh shows, in place of the bare pattern
    // More than a plain background: the strips, knobs and texts are there.
    for (const auto& [view, name] :
         {std::pair<UI::Window*, const char*> {global, "global-view-x11.png"}, {mixer, "mixer-view-x11.png"}}) {
        const std::vector<uint32_t> shown = Screenshot(name, *view);
        EXPECT_GT(std::set<uint32_t>(shown.begin(), shown.end()).size(), 8u) << name;
    }
}

} // namespace
