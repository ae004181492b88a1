#pragma once

#include "ui/core/Window.h"

#include <boost/signals2/connection.hpp>

#include <memory>
#include <vector>

namespace Controller {
class ModConsoleController;
}
namespace DSP::Vesk {
class ModRoutingController;
}

namespace UI {

class PushButton;
class VeskEditBox;
class VeskLabel;

// The modulation console's window: seven history labels (0 newest, lowest), the command field
// and a close button on a translucent dark panel. Without a published DSP set it has no
// controller: the labels stay empty and committed lines are dropped. UI thread.
class ModConsoleView : public Window {
public:
    static constexpr unsigned kHistoryLabels = 7;

    ModConsoleView(Frame* frame, Window* parent, const String& name);
    ~ModConsoleView() override;

    void Draw(DrawContext& context) override;

    const std::shared_ptr<Controller::ModConsoleController>& GetController() const { return controller_; }
    VeskLabel* GetHistoryLabel(unsigned i) const { return labels_[i]; }
    VeskEditBox* GetCommandField() const { return commandField_; }
    PushButton* GetCloseButton() const { return closeButton_; }

    // Lets the modulation view make this window in place of its hidden stand-in.
    static void Register();

private:
    static std::shared_ptr<Controller::ModConsoleController>
    MakeController(unsigned historySize, std::shared_ptr<DSP::Vesk::ModRoutingController> routing);
    void SubmitCommand();
    void UpdateHistoryLabels();
    void Close();

    std::vector<VeskLabel*> labels_;
    VeskEditBox* commandField_ = nullptr;
    std::shared_ptr<Controller::ModConsoleController> controller_;
    PushButton* closeButton_ = nullptr;
    std::vector<boost::signals2::scoped_connection> connections_;
};

} // namespace UI
