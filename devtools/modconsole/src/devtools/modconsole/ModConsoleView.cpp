#include "devtools/modconsole/ModConsoleView.h"

#include "devtools/modconsole/ModConsoleController.h"

#include "vesk/controllers/PublishedObjects.h"
#include "vesk/synth/VeskDSPSet.h"
#include "vesk/views/ModView.h"
#include "vesk/widgets/RegisterWidgetTypes.h"
#include "vesk/widgets/VeskEditBox.h"

#include "ui/controls/PushButton.h"
#include "ui/core/Canvas.h"
#include "ui/core/DrawContext.h"
#include "ui/core/Frame.h"

namespace UI {

ModConsoleView::ModConsoleView(Frame* frame, Window* parent, const String& name) : Window(frame, parent, name)
{
    if (Canvas* canvas = frame ? frame->GetCanvas() : nullptr)
        if (DSP::Vesk::VeskDSPSetContents* contents = PublishedSetContents(*canvas))
            controller_ = MakeController(Controller::ModConsoleController::HistorySize, contents->GetModRouting());
    for (unsigned i = 0; i < kHistoryLabels; ++i) {
        auto* label = new VeskLabel(frame, this, String("History Label %1").ArgUInt(i));
        label->SetLayoutMode(kLayoutFull);
        labels_.push_back(label);
    }
    commandField_ = new VeskEditBox(frame, this, "Mod Command");
    commandField_->SetLayoutMode(kLayoutFull);
    connections_.emplace_back(commandField_->TextEdited.connect([this] { SubmitCommand(); }));
    if (controller_) {
        connections_.emplace_back(controller_->changed.connect([this] { UpdateHistoryLabels(); }));
        controller_->changed();
    }
    closeButton_ = new PushButton(frame, this, "Close Mod Command View", String(), 0, String(), false);
    closeButton_->SetProperty<String>("Caption Text", "X");
    connections_.emplace_back(closeButton_->Clicked.connect([this] { Close(); }));
}

ModConsoleView::~ModConsoleView() = default;

std::shared_ptr<Controller::ModConsoleController>
ModConsoleView::MakeController(unsigned historySize, std::shared_ptr<DSP::Vesk::ModRoutingController> routing)
{
    return std::make_shared<Controller::ModConsoleController>(historySize, std::move(routing));
}

void ModConsoleView::SubmitCommand()
{
    const String line = commandField_->GetText();
    if (controller_)
        controller_->ExecuteCommand(line);
    commandField_->SetText(String());
}

void ModConsoleView::UpdateHistoryLabels()
{
    for (unsigned i = 0; i < kHistoryLabels; ++i)
        labels_[i]->SetText(controller_->GetHistoryLine(i));
}

void ModConsoleView::Close()
{
    Hide();
}

void ModConsoleView::Draw(DrawContext& context)
{
    // The context draws in the view's own coordinates.
    const Rect area {0, Width() - 1, 0, Height() - 1};
    context.DrawRect(area, 1, 0x000000u, 204);
    context.DrawRect(area, 0, 0x0000FFu, 204); // one pixel
    Window::Draw(context);
}

void ModConsoleView::Register()
{
    ModView::SetModConsoleCreator([](Frame* frame, Window* parent, const String& name) -> Window* {
        return new ModConsoleView(frame, parent, name);
    });
}

} // namespace UI
