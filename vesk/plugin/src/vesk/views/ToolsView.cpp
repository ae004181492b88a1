/*
 * Builds the tool strip from its layout and links it with the tools controller in both directions.
 * Changes of the parameter behind "Time Select" go out through toolGroupChanged_, while the
 * controller's ToolsEnabled comes in and is passed on to the children through EnabledChanged.
 * Buttons are found by name, so the layout has to be loaded before anything is looked up or
 * connected.
 */
#include "vesk/views/ToolsView.h"

#include "vesk/controllers/VeskController.h"

#include "ui/controls/RadioButton.h"
#include "ui/controls/StretchableBits.h"
#include "ui/core/Canvas.h"
#include "ui/core/DIBits.h"
#include "ui/core/DrawContext.h"

#include "kvbase/util/params/EnumParam.h"

namespace UI {

namespace {

RadioButton* RadioChild(const Window& view, const String& name)
{
    return dynamic_cast<RadioButton*>(view.GetChild(name));
}

} // namespace

ToolsView::ToolsView(Frame* frame, Window* parent, VeskController* controller)
    : Window(frame, parent, String("ToolsView")),
      background_(
          std::make_unique<StretchableBits>(String("UI/png/Skin/Backgrounds/Background_Tools.png"), 5, 5, 455, 20)),
      controller_(controller)
{
    SetLayoutMode(kLayoutFull);
    SetLayoutName(String("Layout_ToolsView"));
    LoadOwnLayout();

    // The tool group is followed through its "Time Select" member's parameter.
    if (Controller::EnumParam* tool = GetChildUIntParam(String("Time Select")))
        toolGroupConnection_ = tool->valueChanged.connect([this](const unsigned& value) { toolGroupChanged_(value); });

    tools_ = controller_->GetToolsController();
    if (tools_) {
        if (Canvas* canvas = GetCanvas())
            tools_->RegisterCommands(canvas->GetCommandManager());
        tools_->SetView(this);
        tools_->ConnectView();
        Track(tools_->ToolsEnabled.connect([this](bool enabled) { EnabledChanged(enabled); }));
    }
    ConnectEnabledSignal();
    // Asked for only now, so that the state it reports finds the children already connected.
    if (tools_)
        tools_->UpdateToolsEnabled();
}

ToolsView::~ToolsView()
{
    // The controller is shared and may outlive the strip, so it must not keep the pointer.
    if (tools_)
        tools_->SetView(nullptr);
}

void ToolsView::ConnectEnabledSignal()
{
    // Follows the children present at this moment; one added later would not hear the signal.
    for (Window* child : GetChildren())
        Track(EnabledChanged.connect([child](bool enabled) { child->SetEnabled(enabled); }));
}

void ToolsView::Refresh()
{
    if (tools_)
        tools_->UpdateToolsEnabled();
}

unsigned ToolsView::GetToolGroupValue() const
{
    // A missing or unbound button also gives 0, which callers cannot tell from a real 0.
    const Controller::EnumParam* tool = GetChildUIntParam(String("Time Select"));
    return tool != nullptr ? tool->GetValue() : 0u;
}

void ToolsView::SetPreviewButton(bool playing)
{
    // Shown only: a click here would run "Preview Selection" again and undo the change.
    if (RadioButton* preview = RadioChild(*this, String("Preview")))
        preview->SetSelected(playing);
}

void ToolsView::SetRadioButtonSelected(const String& child, bool selected)
{
    RadioButton* button = RadioChild(*this, child);
    if (button == nullptr)
        return;
    button->SetSelected(selected);
    button->Clicked();
}

Controller::EnumParam* ToolsView::GetChildUIntParam(const String& child) const
{
    const RadioButton* button = RadioChild(*this, child);
    return button != nullptr && button->IsBound() ? button->GetController() : nullptr;
}

void ToolsView::Draw(DrawContext& context)
{
    if (const std::shared_ptr<DIBits>& image = background_->GetImage())
        context.DrawImage(*image, image->Bounds(), {0, 0}, GetEffectiveAlpha());
    Window::Draw(context);
}

void ToolsView::OnBoundsChanged()
{
    lastSize_ = {Width(), Height()};
    // Two pixels less than the view's height: a strip 30 high asks for a background of 28.
    background_->SetSize(Width(), Height() - 2);
}

} // namespace UI
