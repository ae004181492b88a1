#pragma once

#include "kvbase/util/text/String.h"
#include "ui/core/Window.h"
#include "ui/design/Design.h"

#include <boost/signals2/signal.hpp>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace Controller {
class BoolParamConfigFile;
class BoolParamMemory;
} // namespace Controller

namespace UI {

class CheckBox;
class PixelZoom;
class WindowTree;
class WindowMaker;
class SimpleEdit;
class SimplePushButton;
class Text;
namespace Native {
class FileDialogPresenter;
class HostWindow;
} // namespace Native

// The design mode's floating panel, one per canvas, the root window of the canvas's "Design Aid
// Host Window": the zoom area on top, the selection read-out with its pointer and geometry
// fields, the snap and force check boxes, the resource override row, four command buttons and
// the status line the design mode writes into. UI thread only.
class DesignAid : public Window, public DesignAidLink {
public:
    boost::signals2::signal<void()> SelectionChanged;
    boost::signals2::signal<void()> PromptEndedSignal;
    boost::signals2::signal<void()> WindowsReparentedSignal;
    boost::signals2::signal<void()> LayoutLoadedSignal;
    boost::signals2::signal<void(Window*)> WindowDestroyedSignal;
    boost::signals2::signal<void()> DesignFrameChanged;
    boost::signals2::signal<void()> OverrideFolderChanged;
    boost::signals2::signal<void()> PropertyChanged;

    static constexpr uint32_t kBackground = 0xFFBBBBBBu;
    static constexpr const char* kSaveAllTip = "Save all the layout files to Override Folder";
    static constexpr const char* kNoFolderTip = "Set Resource Override Folder to specify where to save layout files";

    explicit DesignAid(Frame* frame);
    ~DesignAid() override;

    // The design mode's side.
    void SetStatusText(const String& text) override;
    void SetSelection(const std::vector<Window*>& selection) override;
    void UpdateSelectionInfo() override;
    bool IsSnapToGuides() const override;
    void ToggleSnapToGuides() override;
    bool IsDesignForced() const override;
    void ToggleDesignForced() override;
    bool IsShown() const override;
    void SetDesignFrame(Frame* frame) override;
    void Show() override;
    void Hide() override;
    void HideAll() override;
    void ApplyPropertyEditorVisibility() override;
    void TogglePropertyEditor() override;
    void PromptEnded() override { PromptEndedSignal(); }
    void WindowsReparented() override { WindowsReparentedSignal(); }
    void LayoutLoaded() override { LayoutLoadedSignal(); }
    void WindowDestroyed(Window* window) override;

    Frame* GetDesignFrame() const { return designFrame_; }
    std::vector<Window*> GetSelectedWindows() const { return selection_; }
    void NotifyLayoutLoaded() { LayoutLoadedSignal(); }
    // Alt+F toggles the zoom's freeze once the panel was opened and while it is shown.
    bool HandleKey(int type, int key, unsigned modifiers);

    // Read-out and geometry entry.
    void ApplyGeometryFields();
    void RestorePointerField();
    static String PointerText(const Window* window);

    // Resource override row.
    void OnOverrideFolderEdited();
    void BrowseOverrideFolder();
    void ClearOverrideFolder();
    void UpdateSaveAllButton();
    // The folder chooser "..." shows; none: the button does nothing.
    void SetFolderPresenter(Native::FileDialogPresenter* presenter) { folderPresenter_ = presenter; }
    Native::FileDialogPresenter* GetFolderPresenter() const { return folderPresenter_; }

    void OnCommandButton(size_t index);

    // One row of the options menu, its states taken from the design mode now.
    struct OptionItem {
        String text;
        bool enabled = true;
        bool ticked = false;
        std::function<void()> action;
        bool separatorAfter = false;
    };
    std::vector<OptionItem> OptionItems() const;
    // Built afresh, shown at the cursor; the chosen item runs before it returns.
    void ShowOptionsMenu();

    PixelZoom& GetPixelZoom() const { return *zoom_; }
    void TogglePixelZoomFreeze() override;
    void ShowWindowTree() override;
    void ShowWindowMaker() override;
    WindowMaker* GetWindowMaker() const { return maker_; }
    // Null until first shown; its root window is the property editor.
    Native::HostWindow* GetPropertyEditorHost() const { return editorHost_.get(); }
    void SelectNextTreeRow() override;
    void SelectPreviousTreeRow() override;
    void SetSelectedTreeRowsExpanded(bool expanded) override;
    // Null until first shown.
    WindowTree* GetWindowTree() const { return tree_; }
    // A frame going away stops being the design frame and the zoom's target.
    void ForgetFrame(Frame* frame);
    Text& GetNameText() const { return *nameText_; }
    SimpleEdit& GetPointerField() const { return *pointerField_; }
    SimpleEdit& GetGeometryField(size_t index) const { return *geometry_[index]; }
    CheckBox& GetSnapCheckBox() const { return *snap_; }
    CheckBox& GetForceCheckBox() const { return *force_; }
    SimplePushButton& GetCommandButton(size_t index) const { return *buttons_[index]; }
    SimpleEdit& GetOverrideField() const { return *overrideField_; }
    Text& GetStatusText() const { return *status_; }

protected:
    void OnBoundsChanged() override;

private:
    void LayOutPointerRow();
    void ShowPropertyEditor();
    void HidePropertyEditor();
    Design* LiveDesign() const;

    Frame* designFrame_ = nullptr;
    PixelZoom* zoom_ = nullptr;
    Text* status_ = nullptr;
    Text* nameText_ = nullptr;
    Text* pointerLabel_ = nullptr;
    SimpleEdit* pointerField_ = nullptr;
    std::array<SimpleEdit*, 4> geometry_ {};
    std::unique_ptr<Controller::BoolParamConfigFile> snapSetting_;
    std::unique_ptr<Controller::BoolParamMemory> forceSetting_;
    std::unique_ptr<Controller::BoolParamConfigFile> propertyEditorSetting_;
    CheckBox* snap_ = nullptr;
    CheckBox* force_ = nullptr;
    Text* overrideLabel_ = nullptr;
    SimpleEdit* overrideField_ = nullptr;
    SimplePushButton* browse_ = nullptr;
    SimplePushButton* clear_ = nullptr;
    std::array<SimplePushButton*, 4> buttons_ {};
    std::vector<Window*> selection_;
    bool opened_ = false;
    Native::FileDialogPresenter* folderPresenter_ = nullptr;
    std::unique_ptr<Native::HostWindow> treeHost_;
    WindowTree* tree_ = nullptr;
    std::unique_ptr<Native::HostWindow> makerHost_;
    WindowMaker* maker_ = nullptr;
    std::unique_ptr<Native::HostWindow> editorHost_;
};

} // namespace UI
