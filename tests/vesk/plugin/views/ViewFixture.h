#pragma once

#include "vesk/plugin/ProductWidgetTypes.h"
#include "vesk/plugin/controllers/ControllerFixture.h"
#include "vesk/plugin/synth/pools/SampleTestSupport.h"

#include "vesk/panels/PopupManagerBase.h"
#include "vesk/widgets/RegisterWidgetTypes.h"

#include "Canvas/UI/support/HeadlessWindows.h"
#include "Canvas/UI/support/LayoutCheck.h"
#include "Canvas/UI/support/PaintAlone.h"
#include "kvbase/util/io/ResourceManager.h"
#include "ui/core/Canvas.h"
#include "ui/core/DIBits.h"
#include "ui/core/FileDialogs.h"
#include "ui/core/Frame.h"
#include "ui/core/MemoryDrawContext.h"
#include "ui/core/Window.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace ViewTest {

// Cancels every file dialog and counts them.
struct CountingDialogs : UI::Native::FileDialogPresenter {
    UI::Native::FileDialogAnswer Present(const UI::Native::FileDialogSetup&) override
    {
        ++shown;
        return {};
    }
    int shown = 0;
};

constexpr UI::Native::NativeWindow kNative = 7;

// Pixel probes of a child as its view painted it (Painted of the view).
struct ChildPixels {
    ChildPixels(const Painted& painted, const UI::Window& view, const UI::Window& child)
        : painted(painted), origin {child.GetAbsolutePosition().x - view.GetAbsolutePosition().x,
                                    child.GetAbsolutePosition().y - view.GetAbsolutePosition().y},
          width(child.Width()), height(child.Height())
    {
    }
    uint32_t At(int x, int y) const { return painted.At(origin.x + x, origin.y + y); }
    int Count(uint32_t color) const
    {
        int n = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                n += At(x, y) == (color | 0xFF000000u) ? 1 : 0;
        return n;
    }
    // The opaque pixels of the image's column x at the child's column x, from the child's top.
    bool ShowsColumn(const UI::DIBits& image, int x) const
    {
        int opaque = 0;
        for (int y = 0; y < std::min(height, image.Height()); ++y) {
            const uint32_t pixel = image.Pixels()[y * image.Stride() + x];
            if (pixel >> 24 != 0xFFu)
                continue;
            ++opaque;
            if (At(x, y) != pixel)
                return false;
        }
        return opaque > 0;
    }
    const Painted& painted;
    UI::Point origin;
    int width, height;
};

// The editor's root view reduced to a window that holds the popup manager and writes down what
// the root controller tells it.
class RootView : public UI::Window, public UI::VeskViewBase {
public:
    RootView(UI::Frame* frame, std::vector<std::string>& log) : Window(frame, nullptr, String("Root View")), log_(log)
    {
    }
    void OnDockedPanelChanged() override { log_.push_back("docked panel"); }
    void OnPoolSelected() override { log_.push_back("pool selected"); }
    void OnMacroViewVisibilityChanged() override {}
    void OnPresetBrowserDockingChanged() override {}
    void OnUndockedMixerVisibilityChanged() override { log_.push_back("undocked mixer"); }
    void OnUndockedPresetBrowserVisibilityChanged() override {}
    void OnModViewChanged() override {}
    void OnMIDILearnModeChanged() override {}
    void Refresh() override { log_.push_back("refresh"); }
    void OnPoolSampleChanged(uint32_t pool) override { log_.push_back("sample " + std::to_string(pool)); }
    void Relayout() override { log_.push_back("relayout"); }
    void CloseAllPopups() override {}
    UI::PopupManagerBase* GetPopupManager() const override { return &manager; }
    void OpenHelpResource(uint32_t resource) override { log_.push_back("help " + std::to_string(resource)); }

    mutable UI::BasicPopupManager manager;

private:
    std::vector<std::string>& log_;
};

// The real element set on a reference host, published on a headless canvas with the product's
// widget types, and a root view window the controller knows.
class Fixture : public ControllerTest::Fixture {
protected:
    // The plug-in's layouts and skin images, packed as the plug-in packs them.
    static void SetUpTestSuite() { ASSERT_TRUE(Util::ResourceManager::Instance().LoadEmbedded(String("KvResEmbed"))); }

    void SetUp() override
    {
        ControllerTest::Fixture::SetUp();
        Build();
        RegisterWidgetTypes(canvas);
        Publish(canvas);
        rootView = std::make_unique<RootView>(&frame, log);
        rootView->SetBounds(0, 0, 1000, 700);
        Controller().SetView(rootView.get());
        Controller().SetFileDialogPresenter(&dialogs);
    }
    void TearDown() override
    {
        Controller().SetFileDialogPresenter(nullptr);
        Controller().SetView(nullptr);
        rootView.reset();
        ControllerTest::Fixture::TearDown();
    }

    // A generated one-channel clip of frames samples installed in the pool with its sample.
    void LoadPool(uint32_t pool, int frames = 4410, float rate = 44100.0f)
    {
        const auto clip = SampleTest::MakeClip(folder, {std::vector<float>(size_t(frames), 0.25f)}, rate,
                                               "pool" + std::to_string(pool) + ".wav");
        Element().SetPoolClip(pool, clip);
        Element().SetPoolSample(pool, Element().MakePoolSample(pool, clip, nullptr));
    }

    HeadlessWindows windows;
    FileTestSupport::ScratchFolder folder;
    UI::Canvas canvas {"ViewTest", 0, 0, String(), "UI/Layout"};
    UI::MemoryDrawContext surface {"ViewTest"};
    UI::Frame frame {&canvas, kNative, &surface, {}, {0, 999, 0, 699}};
    std::unique_ptr<RootView> rootView;
    CountingDialogs dialogs;
};

} // namespace ViewTest
