#pragma once

#include "ui/core/Window.h"

#include <boost/signals2/signal.hpp>

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace UI {

class MacroView;
class OnOffButton;
class PatchBrowser;
class PushButton;
class SampleBrowser;
class SamplePoolView;
class VeskController;
class VeskProperTab;
class VeskProperTabGroup;
class WindowStack;

// The preset browser: the patch browser alone with close and dock (simple), or three tabs over
// the patches, samples and oscillator pages with the four pool strips, the macro view and the
// management buttons (full). Mode and tab are kept in the editor settings. UI thread only.
class PresetView : public Window {
public:
    static constexpr int kFullWidth = 856, kSimpleWidth = 628, kHeight = 250;
    static constexpr int kButtonShift = 228;
    static constexpr const char* kImportCommand = "Import Preset";
    static constexpr const char* kExportCommand = "Export Preset";

    PresetView(Frame* frame, Window* parent, const String& name, VeskController* controller);
    ~PresetView() override;

    boost::signals2::signal<void(bool)> ModeChanged;
    boost::signals2::signal<void()> CloseRequested;

    void SetFullMode(bool full);
    void ToggleMode() { SetFullMode(!fullMode_); }
    bool IsFullMode() const { return fullMode_; }
    void SelectTab(unsigned index);
    void OnTabSelected(unsigned index);
    std::optional<unsigned> GetSelectedTab() const;
    void UpdateButtons();
    void ToggleDocked();
    void RefreshPoolViews();
    // The import and export buttons go through the canvas's commands, where the view registered them.
    void PostImportCommand();
    void PostExportCommand();
    // Width, height of the current mode.
    Size GetModeSize() const { return fullMode_ ? Size {kFullWidth, kHeight} : Size {kSimpleWidth, kHeight}; }

    void HighlightPoolUnder(const Point& point);
    void DropFileOnPool(const Point& point, const String& path);
    // The first dropped path that names a local regular file goes to the pool under the point
    // (in the frame; without one, the pointer).
    void OnFilesDropped(const std::vector<String>& paths);
    void OnFilesDropped(const std::vector<String>& paths, const Point& at);

    virtual void AppendTabOrder(std::vector<Window*>& list) const;
    void Refresh() override;
    virtual void RescanAndRefresh();

    void OnBoundsChanged() override;
    // A file list dragged over the view lights the pool strip under the pointer; the drop itself
    // arrives through the host window's file-drop notification.
    unsigned OnDragEnter(int x, int y, const Native::DragInfo& info) override;
    unsigned OnDragOver(int x, int y, const Native::DragInfo& info) override;
    void OnDragLeave() override;

    PatchBrowser* GetPatchBrowser() const { return patchBrowser_; }
    SampleBrowser* GetSampleBrowser() const { return sampleBrowser_; }
    SampleBrowser* GetOscBrowser() const { return oscBrowser_; }
    WindowStack* GetStack() const { return stack_; }
    VeskProperTab* GetTab(unsigned index) const { return tabs_[index]; }
    VeskProperTabGroup* GetTabGroup() const { return tabGroup_; }
    SamplePoolView* GetPoolView(uint32_t pool) const { return pools_[pool]; }
    PushButton* GetButton(const char* name) const;
    OnOffButton* GetDockButton() const { return dockButton_; }
    OnOffButton* GetPreviewButton() const { return previewButton_; }
    MacroView* GetMacroView() const { return macroView_; }

private:
    void ApplyMode();
    void ShowPage(unsigned index);

    VeskController* controller_;
    std::map<int, Window*> tabOrder_;
    std::array<VeskProperTab*, 3> tabs_ {};
    VeskProperTabGroup* tabGroup_;
    WindowStack* stack_;
    PatchBrowser* patchBrowser_;
    SampleBrowser* sampleBrowser_;
    SampleBrowser* oscBrowser_;
    std::array<boost::signals2::scoped_connection, 2> commandConnections_;
    std::vector<boost::signals2::scoped_connection> controllerConnections_;
    MacroView* macroView_;
    Window* miscButtons_;
    Window* columnButtons_;
    std::map<String, PushButton*> buttons_;
    OnOffButton* previewButton_;
    OnOffButton* dockButton_;
    std::array<SamplePoolView*, 4> pools_ {};
    bool fullMode_ = false;
    bool tabsHidden_ = false;
    Size browserBaseFull_ {};
    Size browserBaseSimple_ {};
    int macroLeftFull_ = 0;
    int macroLeftSimple_ = 0;
    int poolLeft_ = 0;
    int previewLeft_ = 0;
    int columnLeft_ = 0;
    bool baseRecorded_ = false;
};

} // namespace UI
