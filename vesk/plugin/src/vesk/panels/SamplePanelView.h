#pragma once

#include "ui/core/Window.h"

#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <memory>
#include <vector>

namespace UI {

class PopupManager;
class SamplePanel;
class StretchableBits;
class VeskController;

// The synth page's sample panel area: the four pools' panels over one stretched background, only
// the selected pool's shown. The panels' effect popups are 4-7, their browsers 13-16. UI thread only.
class SamplePanelView : public Window {
public:
    SamplePanelView(Frame* frame, Window* parent, const String& name, PopupManager* popups);
    ~SamplePanelView() override;

    boost::signals2::signal<void(uint32_t)> notification;

    void Draw(DrawContext& context) override;
    void OnBoundsChanged() override;

    void RefreshPanel(uint32_t pool);
    void ShowSelectedPoolPanel();
    void ForwardNotification(uint32_t value) { notification(value); }

    SamplePanel* GetPanel(uint32_t pool) const { return pool < panels_.size() ? panels_[pool] : nullptr; }
    const StretchableBits& GetBackground() const { return *background_; }

private:
    std::vector<SamplePanel*> panels_;
    std::unique_ptr<StretchableBits> background_;
    VeskController* controller_ = nullptr;
    std::vector<boost::signals2::scoped_connection> connections_;
};

} // namespace UI
