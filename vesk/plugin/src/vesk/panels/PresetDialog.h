#pragma once

#include "vesk/panels/VeskPopupWindow.h"

#include <memory>

namespace UI {

class DIBits;
class PresetView;

// The docked home of the preset browser: popup 12, dropping down from the global panel, sized to
// the simple or the full background of the view's mode. It creates and owns the one preset view,
// which the root view moves to the undocked window and back. UI thread only.
class PresetDialog : public VeskPopupWindow {
public:
    static constexpr uint32_t kIndex = 12;

    PresetDialog(Frame* frame, Window* parent, VeskController* controller);
    ~PresetDialog() override;

    void OnPopupShown() override;
    void OnViewModeChanged(bool full);
    void OnViewCloseRequested();
    void AppendTabOrder(std::vector<Window*>& list) const;
    void RefreshView();

    void Draw(DrawContext& context) override;
    void OnBoundsChanged() override;

    PresetView* GetView() const { return view_; }
    bool IsFullShown() const { return fullShown_; }

private:
    void SizeToBackground();

    PresetView* view_ = nullptr;
    bool fullShown_ = false;
    std::shared_ptr<DIBits> simpleBackground_;
    std::shared_ptr<DIBits> fullBackground_;
};

} // namespace UI
