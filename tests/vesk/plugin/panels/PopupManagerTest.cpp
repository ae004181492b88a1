/*
 * Runs the popup manager against a real root controller and a headless frame, and checks which
 * popups may be open together and in which order the notices arrive. The popups, the root view and
 * the manager's signals write into one log, so a single comparison covers the whole sequence of a
 * change. Popups are registered by number, and a window that is destroyed while registered has to
 * vanish from the manager.
 */
#include "vesk/panels/PopupManager.h"
#include "vesk/plugin/RootEditorObjects.h"

#include "vesk/controllers/VeskController.h"
#include "vesk/synth/VeskDSPSet.h"

#include "Canvas/UI/support/HeadlessWindows.h"
#include "dsp/element/DSPSet.h"
#include "dsp/element/ReferenceElementHost.h"
#include "kvbase/util/io/ConfigFile.h"
#include "ui/core/Canvas.h"
#include "ui/core/Frame.h"
#include "ui/core/Window.h"

#include "support/PopupHolderView.h"
#include "support/TestHive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

struct RootView : TestSupport::QuietRootView, UI::PopupRootView {
    explicit RootView(Log& log) : log_(log) {}
    void OnPopupVisibilityChanged() override { log_.push_back("focus kept"); }
    Log& log_;
};

// Starts hidden, so that the first showing is a real change, and logs both notices with the number
// it was made with, which need not be the slot it is registered under.
struct Popup : UI::Window, UI::PopupWindowInterface {
    Popup(UI::Frame* frame, int index, Log& log) : Window(frame, nullptr, "Popup"), index_(index), log_(log) { Hide(); }
    void OnPopupShown() override { log_.push_back("shown " + std::to_string(index_)); }
    void OnPopupHidden() override { log_.push_back("hidden " + std::to_string(index_)); }
    std::vector<UI::Window*> GetFocusWindows() const override { return {}; }
    int index_;
    Log& log_;
};

// Member order matters here: the log outlives all that refer to it, and the popups in `owned`,
// declared last, are destroyed first, while the manager and the frame still exist.
struct PopupManagerTest : testing::Test, TestHive::Private {
    PopupManagerTest()
    {
        set->Configure(44100.0f, 1); // makes the root controller
        Controller().SetView(&view);
        // Made only here because it takes the controller, which exists once the set is configured.
        managed.emplace(&Controller());
        managed->PopupShown.connect([this](int i) { log.push_back("PopupShown " + std::to_string(i)); });
        managed->PopupClosed.connect([this](int i) { log.push_back("PopupClosed " + std::to_string(i)); });
        managed->Popup1Changed.connect([this](bool v) { log.push_back(std::string("popup-1 ") + (v ? "on" : "off")); });
        managed->Popup12Changed.connect(
            [this](bool v) { log.push_back(std::string("popup-12 ") + (v ? "on" : "off")); });
        managed->EffectPopupChanged.connect(
            [this](int i, bool v) { log.push_back("effect " + std::to_string(i) + (v ? " on" : " off")); });
    }
    // The controller belongs to the set, which outlives `view`, so the view is withdrawn first.
    ~PopupManagerTest() override { Controller().SetView(nullptr); }
    UI::VeskController& Controller()
    {
        return *static_cast<DSP::Vesk::VeskDSPSetContents&>(set->GetContents()).GetRootController();
    }
    Popup* Add(int index)
    {
        auto* popup = new Popup(&frame, index, log);
        owned.emplace_back(popup);
        managed->RegisterPopup(index, popup);
        return popup;
    }

    Log log;
    Util::ConfigFile store {String("SOFTWARE/Tolvane/PopupManagerTest")};
    DSP::ReferenceElementHost host;
    std::unique_ptr<DSP::DSPSet> set {
        DSP::Vesk::CreateDSPSet(&store, nullptr, &host, nullptr, 0, UI::MakeEditorObjects)};
    HeadlessWindows windows;
    UI::Canvas canvas {"PopupManagerTest"};
    UI::Frame frame {&canvas};
    RootView view {log};
    std::optional<UI::PopupManager> managed;
    std::vector<std::unique_ptr<UI::Window>> owned;
};

TEST_F(PopupManagerTest, ShowingOnePopupClosesTheOpenOneFirstButNeverThirtyThree)
{
    Popup* help = Add(1);
    Popup* preset = Add(12);
    Popup* unmanaged = Add(33);
    EXPECT_FALSE(managed->ShowPopup(1));
    unmanaged->Show();
    log.clear();
    EXPECT_FALSE(managed->ShowPopup(12));
    // The open popup is closed completely, with its signals, before the next one shows. The return
    // value tells whether the popup was visible already, hence false here and true on the repeated
    // call.
    EXPECT_EQ(log, (Log {"hidden 1", "PopupClosed 1", "popup-1 off", "focus kept", "shown 12", "PopupShown 12",
                         "popup-12 on"}));
    EXPECT_FALSE(help->IsVisible());
    EXPECT_TRUE(preset->IsVisible());
    EXPECT_TRUE(unmanaged->IsVisible());
    EXPECT_TRUE(managed->ShowPopup(12)); // shown already: nothing changes
    managed->CloseAllPopups();
    EXPECT_TRUE(unmanaged->IsVisible());
    EXPECT_FALSE(managed->ShowPopup(20)); // empty
    EXPECT_FALSE(managed->ShowPopup(36));
}

TEST_F(PopupManagerTest, TheFirstRegistrationWinsAndGroupsCloseTheirPopups)
{
    Popup* first = Add(4);
    // Loses against `first` but stays in `owned`, so it is still freed.
    Popup* second = Add(4);
    managed->RegisterPopup(5, first); // registered already under 4
    EXPECT_EQ(managed->GetPopup(4), first);
    EXPECT_EQ(managed->GetPopup(5), nullptr);
    (void)second;
    Popup* keyMap = Add(2);
    managed->TogglePopup(4);
    EXPECT_TRUE(first->IsVisible());
    keyMap->Show();
    log.clear();
    // Popup 4 belongs to group 3 and the key map, popup 2, to group 5, so this call leaves the key
    // map open.
    managed->ClosePopupGroup(3);
    EXPECT_EQ(log, (Log {"hidden 4", "PopupClosed 4", "effect 4 off"}));
    EXPECT_TRUE(keyMap->IsVisible());
    managed->ClosePopupGroup(5);
    EXPECT_FALSE(keyMap->IsVisible());
}

TEST_F(PopupManagerTest, NothingHappensWithoutARootViewAndADestroyedPopupLeavesItsSlot)
{
    Popup* options = Add(0);
    Controller().SetView(nullptr);
    managed->ShowPopup(0);
    EXPECT_FALSE(options->IsVisible());
    Controller().SetView(&view);

    Popup* effect = Add(8);
    managed->ShowPopup(8);
    // Destroys the window while the manager still counts it as open.
    owned.erase(std::find_if(owned.begin(), owned.end(), [&](const auto& w) { return w.get() == effect; }));
    EXPECT_EQ(managed->GetPopup(8), nullptr);
    managed->CloseAllPopups(); // would reach the freed window
    EXPECT_TRUE(managed->OpenPopupIds().empty());
}

} // namespace
