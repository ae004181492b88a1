#pragma once

#include "kvbase/util/Object.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>

namespace Command {
class CommandManager;
}

namespace UI {

class VeskController;

// What the tools controller needs of the tool strip. UI thread.
class ToolsViewBase {
public:
    virtual void Refresh() = 0;
    // The tool radio group (its "Time Select" member): the value-changed signal and the
    // current value.
    virtual boost::signals2::signal<void(unsigned)>& GetToolGroupChanged() = 0;
    virtual unsigned GetToolGroupValue() const = 0;
    // The "Preview" button.
    virtual void SetPreviewButton(bool playing) = 0;

protected:
    ~ToolsViewBase() = default;
};

// The tool strip's commands on the selected pool: zoom, deselect, invert, preview, and the
// selection tool handed to the selection controller. UI thread.
class ToolsController : public Object {
public:
    explicit ToolsController(VeskController* root);
    ~ToolsController() override;

    void SetView(ToolsViewBase* view) { view_ = view; }
    void Refresh();
    // With a registered view: follows its tool group and takes its current value once.
    void ConnectView();
    // The seven commands, tied to this controller's life.
    void RegisterCommands(Command::CommandManager& commands);

    void SetSelectionTool(int32_t tool);
    // Whether the selected pool has a sample; fires ToolsEnabled every time.
    void UpdateToolsEnabled();
    bool AreToolsEnabled() const { return toolsEnabled_; }
    // 0: out full; 1: to the selection, or out full without one. Nothing while the pool shows
    // nothing.
    void Zoom(int mode);
    // Starts or stops the selected pool's preview.
    void TogglePreview();
    bool IsPreviewing() const { return preview_; }

    boost::signals2::signal<void(bool)> ToolsEnabled;

private:
    void AfterSelectionEdit();

    ToolsViewBase* view_ = nullptr;
    VeskController* root_;
    bool preview_ = false;
    bool toolsEnabled_ = false;
};

} // namespace UI
