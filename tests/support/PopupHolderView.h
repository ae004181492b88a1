#pragma once

#include "vesk/controllers/VeskViewBase.h"
#include "vesk/panels/PopupManagerBase.h"

#include <cstdint>

namespace TestSupport {

// The editor's root view with every notice ignored, for tests that need a root controller's view
// and nothing it does.
class QuietRootView : public UI::VeskViewBase {
public:
    void OnDockedPanelChanged() override {}
    void OnPoolSelected() override {}
    void OnMacroViewVisibilityChanged() override {}
    void OnPresetBrowserDockingChanged() override {}
    void OnUndockedMixerVisibilityChanged() override {}
    void OnUndockedPresetBrowserVisibilityChanged() override {}
    void OnModViewChanged() override {}
    void OnMIDILearnModeChanged() override {}
    void Refresh() override {}
    void OnPoolSampleChanged(uint32_t) override {}
    void Relayout() override {}
    void CloseAllPopups() override {}
};

// A root view that holds a popup manager and nothing else.
class PopupHolderView : public QuietRootView {
public:
    UI::PopupManagerBase* GetPopupManager() const override { return &manager; }

    mutable UI::BasicPopupManager manager;
};

} // namespace TestSupport
