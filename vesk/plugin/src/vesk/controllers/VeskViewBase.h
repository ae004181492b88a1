#pragma once

#include "ui/core/Geometry.h"
#include "ui/core/PlatformSupportFactory.h"

#include "kvbase/util/ValueRange.h"
#include "kvbase/util/text/String.h"

#include <cstdint>
#include <vector>

namespace UI {

namespace Native {
class HostWindow;
}
class Frame;
class PopupManagerBase;

// What the root controller tells the editor's root view. The view registers
// itself with VeskController::SetView on construction and clears it on
// destruction. UI thread.
class VeskViewBase {
public:
    virtual void OnDockedPanelChanged() = 0;
    virtual void OnPoolSelected() = 0;
    virtual void OnMacroViewVisibilityChanged() = 0;
    virtual void OnPresetBrowserDockingChanged() = 0;
    virtual void OnUndockedMixerVisibilityChanged() = 0;
    virtual void OnUndockedPresetBrowserVisibilityChanged() = 0;
    // The mod view was docked, undocked, shown or hidden.
    virtual void OnModViewChanged() = 0;
    virtual void OnMIDILearnModeChanged() = 0;
    // Every panel reads its state again.
    virtual void Refresh() = 0;
    virtual void OnPoolSampleChanged(uint32_t pool) = 0;
    virtual void Relayout() = 0;
    // The popup manager's CloseAllPopups.
    virtual void CloseAllPopups() = 0;
    // The window that owns the editor's message boxes and dialogs; 0 for none.
    virtual Native::NativeWindow GetOwnerWindow() const { return 0; }
    // The host window of the view's frame (the standalone program's main window); null
    // inside a plug-in host or before it opens.
    virtual Native::HostWindow* GetHostWindow() const { return nullptr; }
    // Whether the all-pools view is showing; while it is, it holds the time range zooms set.
    virtual bool IsAllPoolsViewShown() const { return false; }
    virtual void SetAllPoolsTimeRange(const value_range<unsigned long long>&) {}
    // The manager every product popup registers with; null before the view builds one.
    virtual PopupManagerBase* GetPopupManager() const { return nullptr; }
    // A help entry: 0 the help document, 1 the tutorial popup, 2 the tutorials page, 3 the sounds
    // page, 4 the about popup.
    virtual void OpenHelpResource(uint32_t) {}
    // The frame the root view lies in; drags from other frames are turned into its coordinates.
    virtual Frame* GetViewFrame() const { return nullptr; }
    // A sample file dragged from a browser is over this point of the root view's frame.
    virtual void ShowSampleDropTarget(const Point&) {}
    // Sample files let go over the root view (the pool under the mouse takes them).
    virtual void DropSampleFiles(const std::vector<String>&) {}

protected:
    ~VeskViewBase() = default;
};

} // namespace UI
