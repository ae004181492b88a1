#pragma once

#include "ui/core/Window.h"

#include <boost/signals2/connection.hpp>

#include <cstdint>
#include <memory>
#include <vector>

namespace UI {

class MasterPanelView;
class ModDragController;
class PopupManager;
class SamplePanel;
class VeskController;
class VeskPopupWindow;

// The mix page: the four pools' sample panels side by side and the master panel over one
// background, with the four effect popups their effect buttons open (popups 8-11). While a
// modulation source is dragged, the mouse goes to the drag controller so that a drag can end
// here. UI thread only.
class MixerView : public Window {
public:
    static constexpr uint32_t kFirstEffectPopup = 8;
    static constexpr uint32_t kFirstBrowserPopup = 17;

    MixerView(Frame* frame, Window* parent, VeskController* controller, PopupManager* popups);
    ~MixerView() override;

    void RefreshSamplePanel(uint32_t pool);
    void OnFilesDropped(const std::vector<String>& paths);

    void OnBoundsChanged() override;
    bool OnMouseUp(const MouseEvent&) override;
    bool OnMouseMove(const MouseEvent&) override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;
    void OnDragLeave() override;

    SamplePanel* GetSamplePanel(uint32_t pool) const { return pool < panels_.size() ? panels_[pool] : nullptr; }
    MasterPanelView* GetMasterPanel() const { return master_; }
    VeskPopupWindow* GetEffectPopup(uint32_t effect) const { return effect < 4 ? effectPopups_[effect] : nullptr; }

private:
    bool Dragging() const;

    VeskController* controller_;
    MasterPanelView* master_ = nullptr;
    std::vector<SamplePanel*> panels_;
    VeskPopupWindow* effectPopups_[4] = {};
    ModDragController* drag_ = nullptr;
    bool suspended_ = true;
    std::vector<boost::signals2::scoped_connection> connections_;
};

} // namespace UI
