#pragma once

#include "vesk/controllers/ToolsController.h"

#include "ui/core/Window.h"

#include <boost/signals2/signal.hpp>

#include <memory>

namespace Controller {
class EnumParam;
}

namespace UI {

class StretchableBits;
class VeskController;

// The sample editor's tool strip: its icon buttons come from its layout, the tool radio buttons
// write the global "ToolSelected" parameter and the push buttons run the tools controller's
// commands. The whole strip is enabled only while the selected pool holds a sample. UI thread.
class ToolsView : public Window, public ToolsViewBase {
public:
    ToolsView(Frame* frame, Window* parent, VeskController* controller);
    ~ToolsView() override;

    boost::signals2::signal<void(bool)> EnabledChanged;

    void Draw(DrawContext& context) override;
    void OnBoundsChanged() override;

    // ToolsViewBase.
    void Refresh() override;
    boost::signals2::signal<void(unsigned)>& GetToolGroupChanged() override { return toolGroupChanged_; }
    unsigned GetToolGroupValue() const override;
    void SetPreviewButton(bool playing) override;

    // Selects the named radio button (writing its number when it is bound) and fires its click.
    void SetRadioButtonSelected(const String& child, bool selected);
    // The unsigned parameter the named child is bound to; null when missing or unbound.
    Controller::EnumParam* GetChildUIntParam(const String& child) const;

    const StretchableBits& GetBackground() const { return *background_; }
    Size GetLastSize() const { return lastSize_; }

private:
    void ConnectEnabledSignal();

    std::unique_ptr<StretchableBits> background_;
    std::shared_ptr<ToolsController> tools_;
    VeskController* controller_;
    Size lastSize_ {-1, -1};
    boost::signals2::signal<void(unsigned)> toolGroupChanged_;
    boost::signals2::scoped_connection toolGroupConnection_;
};

} // namespace UI
