#pragma once

#include "ui/core/Window.h"

#include <boost/signals2/connection.hpp>

#include <memory>
#include <vector>

namespace Controller {
class EnumParam;
}

namespace UI {

class EnvelopeView;
class LFOView;
class ModController;
class ModDragController;
class StretchableBits;
class VeskController;
class VeskModButtonGroup;
class VeskModDragButton;
class VeskProperCheckBox;
class VeskProperOnOffButton;

// The editor's panel of modulation sources ("Modulation View"): the LFO and envelope selector
// columns, the selected LFO's or envelope's editor (both side by side once the view is wide
// enough, and always undocked), and the controller column with the macro, velocity, key
// tracking, aftertouch and mod wheel sources, the macro view check box and the dock button.
// Every source has a drag handle; a right click on one opens its assignment menu. It creates and
// owns the editor's modulation controller. Without a published "DSPSet" it has no controller and
// its selectors have no buttons. UI thread only.
class ModView : public Window {
public:
    using ConsoleCreator = Window* (*)(Frame* frame, Window* parent, const String& name);
    static constexpr int kCommonInset = 20;
    static constexpr int kUndockShift = 5;
    static constexpr const char* kOutputContextCommand = "Execute Mod Output Context";

    ModView(Frame* frame, Window* parent, const String& name);
    ~ModView() override;

    // Set once at start by the developer tools.
    static void SetModConsoleCreator(ConsoleCreator creator);
    // The modulation console as a child of parent, owned by the window tree: the creator's
    // window, or a hidden plain window while no creator is set.
    static Window* CreateModConsoleView(Frame* frame, Window* parent, const String& name);

    void Draw(DrawContext& context) override;
    void OnBoundsChanged() override;
    bool OnMouseUp(const MouseEvent&) override;
    bool OnRightDoubleClick(const MouseEvent&) override;
    bool OnMouseMove(const MouseEvent&) override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;

    // The root view tells it after every docking change.
    void UpdateDockState();
    // The LFO selector's buttons in id order.
    void AppendSelectorButtons(std::vector<Window*>& list) const;
    void OnMacroViewClosed();
    // The named drag button of the controller view sends its source's assignment menu request.
    void ConnectSourceContextMenu(const String& buttonName, const String& sourceName);
    void ShowLFOView();
    void ShowEnvelopeView();
    // Lays the editors and selectors out for the wide or narrow state; nothing for false.
    void UpdateModView(bool update);

    const std::shared_ptr<ModController>& GetModController() const { return modController_; }
    VeskModButtonGroup* GetLFOSelector() const { return lfoSelector_; }
    VeskModButtonGroup* GetEnvelopeSelector() const { return envSelector_; }
    VeskModButtonGroup* GetExpandedEnvelopeSelector() const { return envSelectorExpanded_; }
    VeskProperOnOffButton* GetDockButton() const { return dockButton_; }
    VeskProperCheckBox* GetMacroViewCheckBox() const { return macroViewCheckBox_; }
    LFOView* GetLFOView() const { return lfoView_; }
    EnvelopeView* GetEnvelopeView() const { return envelopeView_; }
    Window* GetControllerView() const { return controllerView_; }
    Window* GetModConsole() const { return modConsole_; }
    const std::vector<VeskModDragButton*>& GetDragButtons() const { return dragButtons_; }
    int GetExpandedWidth() const { return expandedWidth_; }
    int GetExpandedHeight() const { return expandedHeight_; }
    int GetSelectedEditor() const { return selectedEditor_; }
    bool IsWide() const { return wide_ != 0; }
    bool IsUndocked() const { return undocked_; }

private:
    void SendOutputContext(const String& sourceName);
    void SetupSelectorButtons(VeskModButtonGroup* group, const char* sourcePattern, bool hide);
    void ShowEnvelopeSelectors(bool expanded);
    void OnDockButtonClicked();

    VeskModButtonGroup* lfoSelector_ = nullptr;
    VeskModButtonGroup* envSelector_ = nullptr;
    VeskModButtonGroup* envSelectorExpanded_ = nullptr;
    VeskProperOnOffButton* dockButton_ = nullptr;
    LFOView* lfoView_ = nullptr;
    EnvelopeView* envelopeView_ = nullptr;
    Window* controllerView_ = nullptr;
    int controllerViewX_ = -1;
    int expandedWidth_ = -1;
    int expandedHeight_ = -1;
    bool undocked_ = false;
    bool childrenShifted_ = false;
    std::shared_ptr<ModController> modController_;
    ModDragController* dragController_ = nullptr;
    VeskController* rootController_ = nullptr;
    Window* modConsole_ = nullptr;
    std::shared_ptr<StretchableBits> dockedBackground_;
    std::shared_ptr<StretchableBits> undockedBackground_;
    std::vector<VeskModDragButton*> dragButtons_;
    int selectedEditor_ = 0;
    int wide_ = 0;
    VeskProperCheckBox* macroViewCheckBox_ = nullptr;
    std::vector<boost::signals2::scoped_connection> connections_;
};

} // namespace UI
