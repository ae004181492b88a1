/*
 * Shows the macro knobs and carries a macro's name between its label and the synth element. A
 * rename, whether from a double click, the context command or the controller's request, ends in
 * RenameMacro, which writes to the element and leaves the label alone. The label follows only when
 * the controller signals the change and OnMacroNameChanged rebuilds its text. Macros are indexed
 * from zero in code and numbered from one in labels and parameter paths.
 */
#include "vesk/panels/MacroView.h"

#include "vesk/controllers/MacroController.h"
#include "vesk/controllers/PublishedObjects.h"
#include "vesk/controllers/VeskController.h"
#include "vesk/synth/VeskDSPSet.h"
#include "vesk/synth/element/VeskElement.h"
#include "vesk/widgets/CommandInvocationEditFunction.h"
#include "vesk/widgets/VeskKnob.h"

#include "ui/controls/Text.h"
#include "ui/core/Canvas.h"
#include "ui/core/CommandManager.h"
#include "ui/core/PlatformSupportFactory.h"

namespace UI {

namespace {

constexpr int kRenameWidth = 80;

// Looks the element up anew on each call, so callers must handle null: there is none without a
// canvas, a published set or a root controller.
std::shared_ptr<DSP::Vesk::VeskElement> Element(Window& window)
{
    Canvas* canvas = window.GetCanvas();
    DSP::Vesk::VeskDSPSetContents* set = canvas != nullptr ? PublishedSetContents(*canvas) : nullptr;
    if (set == nullptr || !set->GetRootController())
        return nullptr;
    return set->GetRootController()->GetVeskElement();
}

String Number(uint32_t n)
{
    return String::NumberUnsigned(n);
}

} // namespace

// Index 0 with the name "Bass" gives "1- Bass". The prefix is three characters long for all eight
// macros, and RenameMacro counts on that when it strips it.
String MacroView::LabelFor(uint32_t index, const String& name)
{
    return String("%1- %2").Arg(Number(index + 1)).Arg(name);
}

MacroView::MacroView(Frame* frame, Window* parent, const String& name, MacroController* controller)
    : Window(frame, parent, name), controller_(controller)
{
    runTextEdit = [](Frame& on, const Point& at, String& text, int width) {
        return Native::PlatformSupportFactory::Instance().RunInlineTextEdit(on, at, text, width, {}, 0, 0);
    };
    const String prefix = String("dsp.") + "Vesk Element" + ".";
    const std::shared_ptr<DSP::Vesk::VeskElement> element = Element(*this);
    for (uint32_t i = 0; i < kMacroCount; ++i) {
        const String n = Number(i + 1);
        // Without an element the name is empty and the label shows just its number prefix until a
        // name is reported.
        const String macroName = element ? element->GetMacroName(i) : String();
        auto* knob = new VeskKnob(frame, this, String("Macro Knob %1").Arg(n), LabelFor(i, macroName),
                                  prefix + String("Macro_Knob_%1").Arg(n), VeskKnob::FX, VeskKnob::Below, false,
                                  VeskKnob::Numeric, 0, 0);
        if (Text* label = knob->GetLabel()) {
            label->SetEnabled(true);
            // The index is captured by value, so each label renames its own macro. The scoped
            // connection ends with the view, which the handler points to.
            connections_.emplace_back(label->doubleClicked.connect([this, i] { RenameMacro(i); }));
        }
        knob->labelOffsetX = -1;
        knob->OnBoundsChanged();
        knob->SetProperty<int>("Readout X-Offset", 1);
        knob->OnBoundsChanged();
        knob->SetLabelVisible(true);
        // The knob's own menu is off because OnRightMouseDown raises the macro command for the
        // knob instead.
        knob->contextMenuDisabled = true;
        knob->labelAnchorText = String("Macro %1").Arg(n);
        knob->SetLayoutMode(kLayoutOwnFile);
        knobs_[i] = knob;
    }
    SetLayoutMode(kLayoutOwnFile);
    SetLayoutName(String("Layout_MacroView"));
    LoadOwnLayout();
    // The view also works without a controller, but then no signal reaches OnMacroNameChanged and
    // the labels keep the text given above.
    if (controller_ != nullptr) {
        connections_.emplace_back(controller_->RenameRequested.connect([this](uint32_t i) { RenameMacro(i); }));
        connections_.emplace_back(
            controller_->NameChanged.connect([this](uint32_t i, const String& text) { OnMacroNameChanged(i, text); }));
    }
}

MacroView::~MacroView() = default;

// An index past the last macro yields no knob and ends here quietly. Cancelled, unchanged and
// empty input all leave the name as it was, so a macro cannot be given an empty name this way.
void MacroView::RenameMacro(uint32_t index)
{
    VeskKnob* knob = GetKnob(index);
    Text* label = knob != nullptr ? knob->GetLabel() : nullptr;
    if (label == nullptr)
        return;
    // The element's name, not the label's text, which is elided to the label's width.
    const std::shared_ptr<DSP::Vesk::VeskElement> element = Element(*this);
    // With no element the name is cut out of the label, "3- Lead" giving "Lead". That text only
    // fills the edit, since the result is dropped below when there is no element to take it.
    const String current = element ? element->GetMacroName(index) : label->GetLabelText().Mid(3);
    const Rect r = label->GetFrameRect();
    // A label at left 10, top 100, 60 wide and 20 high puts the edit at 40, 109, one pixel above
    // the true middle.
    const Point centre {r.left + r.Width() / 2, r.top + r.Height() / 2 - 1};
    String text = current;
    if (!runTextEdit || !runTextEdit(*GetFrame(), centre, text, kRenameWidth))
        return;
    // The label changes when the element reports the new name back.
    if (text == current || text.IsEmpty() || !element)
        return;
    element->SetMacroName(index, text);
}

void MacroView::OnMacroNameChanged(uint32_t index, const String& name)
{
    VeskKnob* knob = GetKnob(index);
    if (knob == nullptr)
        return;
    knob->SetLabelText(LabelFor(index, name));
    knob->SetLabelVisible(true);
}

bool MacroView::OnRightMouseDown(const MouseEvent& event)
{
    // The event is relative to this view and the knob rectangles to the frame, so the view's
    // absolute position is added: a click at 10, 20 in a view at 200, 50 is tested as 210, 70.
    const Point at {event.position.x + GetAbsolutePosition().x, event.position.y + GetAbsolutePosition().y};
    for (uint32_t i = 0; i < kMacroCount; ++i) {
        VeskKnob* knob = knobs_[i];
        if (knob == nullptr || !knob->GetFrameRect().Contains(at))
            continue;
        Canvas* canvas = GetCanvas();
        if (canvas == nullptr)
            return false;
        // The two actions bind this knob and this index: the first edits the knob's value in
        // place, the second renames the macro.
        const Command::CommandInvocationMacro invocation(
            kContextCommand, knob, knob->GetKeyPath(), [knob] { knob->RunInlineEdit(); },
            [this, i] { RenameMacro(i); });
        canvas->GetCommandManager().Invoke(invocation);
        return true;
    }
    return false;
}

} // namespace UI
