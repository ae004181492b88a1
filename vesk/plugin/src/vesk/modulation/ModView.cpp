/*
 * Builds the modulation panel and decides which of its parts are visible. The constructor creates
 * the children, loads the layout, measures the result and then runs UpdateModView, where changes
 * of editor, visibility and width mode meet. A narrow panel shows the editor chosen by
 * selectedEditor_, a wide one shows both side by side; docking separately shifts the children and
 * swaps the background. The modulation and root controllers may be absent, so code that uses them
 * tests for null first. Mouse handlers at the end pass a running modulation drag on to the shared
 * drag controller.
 */
#include "vesk/modulation/ModView.h"

#include "vesk/controllers/ModController.h"
#include "vesk/controllers/ModDragController.h"
#include "vesk/controllers/PublishedObjects.h"
#include "vesk/controllers/VeskController.h"
#include "vesk/modulation/EnvelopeView.h"
#include "vesk/modulation/LFOView.h"
#include "vesk/modulation/VeskModButtonGroup.h"
#include "vesk/synth/VeskDSPSet.h"
#include "vesk/synth/element/VeskElement.h"
#include "vesk/widgets/CommandInvocationString.h"
#include "vesk/widgets/VeskModDragButton.h"
#include "vesk/widgets/VeskProperCheckBox.h"
#include "vesk/widgets/VeskProperOnOffButton.h"

#include "ui/controls/StretchableBits.h"
#include "ui/core/Canvas.h"
#include "ui/core/DIBits.h"
#include "ui/core/DrawContext.h"
#include "ui/core/Frame.h"

#include "kvbase/util/params/EnumParam.h"

#include <atomic>

namespace UI {

namespace {

// Null until a creator is registered; CreateModConsoleView then falls back to an empty window.
std::atomic<ModView::ConsoleCreator> gConsoleCreator {nullptr};

constexpr const char* kElementPath = "dsp.Vesk Element.";
constexpr int kDockButtonStyle = 18;   // "Undock"
constexpr int kMacroCheckBoxStyle = 4; // "Large Power"
constexpr int kWideEnvelopeX = 496;

Controller::EnumParam* ResolveEnum(Frame* frame, const char* id)
{
    if (frame == nullptr)
        return nullptr;
    // The pointer form of any_cast yields null instead of throwing, so an unresolved path and a
    // parameter of another type both end as null. Callers must be ready for that.
    const std::any value = frame->ResolveKeyPath(String(kElementPath) + id);
    auto* const* param = std::any_cast<Controller::EnumParam*>(&value);
    return param ? *param : nullptr;
}

// The drag handles in creation order: display name, and whether it sits in the controller view.
struct DragRow {
    String name;
    bool inControllerView;
};

// These names are part of a contract: the constructor puts "Mod Drag " in front of them, and
// ConnectSourceContextMenu later looks buttons up by the full name. The flag decides the parent
// window, and that lookup searches controllerView_ alone.
std::vector<DragRow> DragRows()
{
    std::vector<DragRow> rows;
    for (int i = 1; i <= 5; ++i)
        rows.push_back({String("LFO %1").ArgInt(i), false});
    for (int i = 1; i <= 5; ++i)
        rows.push_back({String("Envelope %1").ArgInt(i), false});
    for (int i = 1; i <= 8; ++i)
        rows.push_back({String("Macro %1").ArgInt(i), true});
    for (const char* name : {"Velocity", "Key Tracking", "After Touch", "Mod Wheel"})
        rows.push_back({String(name), true});
    return rows;
}

} // namespace

void ModView::SetModConsoleCreator(ConsoleCreator creator)
{
    gConsoleCreator.store(creator);
}

Window* ModView::CreateModConsoleView(Frame* frame, Window* parent, const String& name)
{
    // The pointer is loaded once, so the one tested is the one called even if another creator is
    // stored in between.
    if (const ConsoleCreator creator = gConsoleCreator.load())
        return creator(frame, parent, name);
    // The hidden empty window gives the constructor something to hide and OnRightDoubleClick
    // something to show.
    auto* window = new Window(frame, parent, name);
    window->Hide();
    return window;
}

ModView::ModView(Frame* frame, Window* parent, const String& name)
    : Window(frame, parent, name), dockedBackground_(std::make_shared<StretchableBits>(
                                       String("UI/png/Skin/ModPanel/modpanel_back.png"), kCommonInset, 10, 10, 10)),
      undockedBackground_(std::make_shared<StretchableBits>(
          String("UI/png/Skin/ModPanel/Expanded/modpanel_undocked_back.png"), kCommonInset, 10, 10, 10))
{
    Canvas* canvas = GetCanvas();
    dragController_ = ModDragController::Find(canvas);
    // Each step of this chain may come up empty. Without an element there is no modulation
    // controller, and the views below receive a null one.
    DSP::Vesk::VeskDSPSetContents* contents = canvas ? PublishedSetContents(*canvas) : nullptr;
    DSP::Vesk::VeskElement* element = contents ? contents->GetVeskElement().get() : nullptr;
    rootController_ = contents ? contents->GetRootController().get() : nullptr;

    if (element != nullptr) {
        modController_ = std::make_shared<ModController>(element, element, canvas, this);
        // The slots capture this, so their connections are kept in connections_, which the
        // destructor clears before anything else.
        connections_.emplace_back(modController_->ShowLFOView.connect([this] { ShowLFOView(); }));
        connections_.emplace_back(modController_->ShowEnvelopeView.connect([this] { ShowEnvelopeView(); }));
    }
    Controller::EnumParam* selectedLFO = ResolveEnum(frame, "Selected_LFO");
    Controller::EnumParam* selectedEnvelope = ResolveEnum(frame, "Selected_ENV");

    lfoView_ = new LFOView(frame, this, String("LFO View"), modController_);
    envelopeView_ = new EnvelopeView(frame, this, String("Envelope View"), modController_);
    controllerView_ = new Window(frame, this, String("Controller View"));

    lfoSelector_ = new VeskModButtonGroup(frame, this, String("LFO Selector"), nullptr, selectedLFO);
    // Both envelope groups are bound to the same parameter. ShowEnvelopeSelectors shows one in the
    // narrow arrangement and the other in the wide one.
    envSelector_ = new VeskModButtonGroup(frame, this, String("Env Selector"), nullptr, selectedEnvelope);
    envSelectorExpanded_ = new VeskModButtonGroup(frame, this, String("Env Selector Expanded"), nullptr,
                                                  selectedEnvelope);
    connections_.emplace_back(lfoSelector_->Selected.connect([this](unsigned) { ShowLFOView(); }));
    for (VeskModButtonGroup* group : {envSelector_, envSelectorExpanded_})
        connections_.emplace_back(group->Selected.connect([this](unsigned) { ShowEnvelopeView(); }));

    // The panel is refreshed when it becomes visible; UpdateModView returns at once when the
    // signal reports hiding.
    connections_.emplace_back(visibilityChanged.connect([this](bool visible) { UpdateModView(visible); }));

    dockButton_ = new VeskProperOnOffButton(frame, controllerView_, String("Dock Button"), String(), kDockButtonStyle,
                                            static_cast<Controller::BoolParam*>(nullptr));
    connections_.emplace_back(dockButton_->clickedSignal.connect([this] { OnDockButtonClicked(); }));

    modConsole_ = CreateModConsoleView(frame, this, String("Mod Console"));
    modConsole_->Hide();

    for (const DragRow& row : DragRows()) {
        // Macros and the four performance sources belong to the controller view and move with it
        // when the panel widens. LFO and envelope handles are direct children of this window.
        Window* owner = row.inControllerView ? controllerView_ : this;
        dragButtons_.push_back(new VeskModDragButton(frame, owner, String("Mod Drag %1").Arg(row.name)));
    }

    macroViewCheckBox_ = new VeskProperCheckBox(frame, controllerView_, String("Macro View CheckBox"), String(),
                                                String(), kMacroCheckBoxStyle);
    macroViewCheckBox_->SetToolTip(String("Shows the Macro Controls panel in a separate window"));
    connections_.emplace_back(macroViewCheckBox_->Toggled.connect([this] {
        if (rootController_ != nullptr)
            rootController_->SetMacroViewVisible(macroViewCheckBox_->IsChecked());
    }));
    // The box starts from the controller's state. Should this set off the handler above, it merely
    // writes the same state back.
    macroViewCheckBox_->SetChecked(rootController_ != nullptr && rootController_->IsMacroViewVisible());

    SetLayoutName(String("Layout_ModView"));
    SetLayoutMode(kLayoutFull);
    // The layout is loaded once the children exist and before their sizes are read below. A resize
    // during loading stops early in OnBoundsChanged, as expandedWidth_ is not yet measured.
    LoadOwnLayout();

    SetupSelectorButtons(lfoSelector_, "LFO%1", false);
    SetupSelectorButtons(envSelector_, "ENV%1", false);
    SetupSelectorButtons(envSelectorExpanded_, "ENV%1", true);
    // Raised after the selector buttons, which were just brought to the front themselves; in the
    // opposite order they could cover the handles.
    for (VeskModDragButton* button : dragButtons_)
        button->BringToFront(nullptr);

    // Maps button names to the assign names used for commands, which differ in more than spaces:
    // "After Touch" becomes "Aftertouch". LFOs and envelopes are missing here because their menus
    // hang on the selector buttons.
    ConnectSourceContextMenu(String("Mod Drag Key Tracking"), String("KeyTracking"));
    ConnectSourceContextMenu(String("Mod Drag Velocity"), String("Velocity"));
    ConnectSourceContextMenu(String("Mod Drag After Touch"), String("Aftertouch"));
    ConnectSourceContextMenu(String("Mod Drag Mod Wheel"), String("ModWheel"));
    for (int i = 1; i <= 8; ++i)
        ConnectSourceContextMenu(String("Mod Drag Macro %1").ArgInt(i), String("Macro%1").ArgInt(i));

    // Measured before the first UpdateModView, which moves the controller view. This is its left
    // edge in the narrow arrangement and the base for the wide one.
    controllerViewX_ = controllerView_->GetBounds().left;
    // The width from which both editors are shown. A controller view 301 wide and an envelope view
    // 401 wide give 300 + 400 + 502 = 1202. Once this is set, OnBoundsChanged starts to react to
    // the width.
    expandedWidth_ = (controllerView_->Width() - 1) + (envelopeView_->Width() - 1) + 502;
    expandedHeight_ = (lfoView_->Height() - 1) + 8;

    // Initialised this late so that a request to show an editor finds selectors, views and
    // measurements ready.
    if (modController_)
        modController_->Initialize();
    UpdateModView(true);
}

ModView::~ModView()
{
    // The slots use this and its members, so they are disconnected before the controllers and
    // images go.
    connections_.clear();
    dragButtons_.clear();
    dockedBackground_.reset();
    undockedBackground_.reset();
    modController_.reset();
}

void ModView::SetupSelectorButtons(VeskModButtonGroup* group, const char* sourcePattern, bool hide)
{
    // Accepting both formats makes the selector buttons drop targets for dragged modulation
    // sources.
    const std::set<String> dragTypes {String(ModDragController::kSourceNameFormat),
                                      String(ModDragController::kSourceTypeFormat)};
    for (const auto& [id, button] : group->GetMembers()) {
        button->BringToFront(nullptr);
        button->rightClickEnabled = true;
        button->SetAcceptedDragTypes(dragTypes);
        // Ids are used as they are, so id 0 of the LFO group stands for "LFO0". The string is
        // captured by value because it ends with this loop pass.
        const String source = String(sourcePattern).ArgUInt(id);
        connections_.emplace_back(button->RightClicked.connect([this, source] { SendOutputContext(source); }));
        if (hide)
            button->Hide();
    }
}

void ModView::SendOutputContext(const String& sourceName)
{
    Command::SendStringCommand(this, String(kOutputContextCommand), sourceName);
}

void ModView::ConnectSourceContextMenu(const String& buttonName, const String& sourceName)
{
    // A name that matches no child, or a child of another type, gives null and the button simply
    // gets no menu. A renamed handle therefore loses its menu without an error.
    auto* button = dynamic_cast<VeskModDragButton*>(controllerView_->GetChild(buttonName));
    if (button != nullptr)
        connections_.emplace_back(button->rightClicked.connect([this, sourceName] { SendOutputContext(sourceName); }));
}

void ModView::AppendSelectorButtons(std::vector<Window*>& list) const
{
    for (const auto& [id, button] : lfoSelector_->GetMembers())
        list.push_back(button);
}

void ModView::OnMacroViewClosed()
{
    // Box and controller are both set, so they agree after the macro window was closed from
    // outside this panel. A handler set off by the box would write the same false.
    macroViewCheckBox_->SetChecked(false);
    if (rootController_ != nullptr)
        rootController_->SetMacroViewVisible(false);
}

void ModView::Draw(DrawContext& context)
{
    // The background goes down first, so whatever the base class paints lands on top of it. With
    // no image available that step is skipped.
    const std::shared_ptr<StretchableBits>& background = undocked_ ? undockedBackground_ : dockedBackground_;
    if (const std::shared_ptr<DIBits>& image = background->GetImage())
        context.DrawImage(*image, image->Bounds(), {0, 0}, GetEffectiveAlpha());
    Window::Draw(context);
}

void ModView::OnBoundsChanged()
{
    dockedBackground_->SetSize(Width(), Height());
    if (expandedWidth_ < 0)
        return; // still being built
    // Work is done just when the width crosses the threshold, not on every resize. With
    // expandedWidth_ at 1202, a width of 1202 switches to wide and 1201 back to narrow.
    if (Width() >= expandedWidth_ && wide_ == 0) {
        wide_ = 1;
        envelopeView_->SetPosition(kWideEnvelopeX, envelopeView_->GetBounds().top);
        UpdateModView(true);
    } else if (Width() < expandedWidth_ && wide_ != 0) {
        wide_ = 0;
        // In the narrow arrangement the envelope editor shares the LFO editor's left edge, since
        // one of the two is hidden.
        envelopeView_->SetPosition(lfoView_->GetBounds().left, envelopeView_->GetBounds().top);
        UpdateModView(true);
    }
}

void ModView::ShowLFOView()
{
    // The test ends nested calls: the index is changed before the update, so a selection signal
    // raised during it for the same editor finds nothing left to do.
    if (selectedEditor_ == 1) {
        selectedEditor_ = 0;
        UpdateModView(true);
    }
}

void ModView::ShowEnvelopeView()
{
    if (selectedEditor_ == 0) {
        selectedEditor_ = 1;
        UpdateModView(true);
    }
}

void ModView::ShowEnvelopeSelectors(bool expanded)
{
    for (const auto& [id, button] : envSelector_->GetMembers())
        expanded ? button->Hide() : button->Show();
    for (const auto& [id, button] : envSelectorExpanded_->GetMembers())
        expanded ? button->Show() : button->Hide();
}

void ModView::UpdateModView(bool update)
{
    if (!update)
        return;
    const unsigned lfo = modController_ ? unsigned(modController_->GetSelectedLFO()) : 0u;
    const unsigned envelope = modController_ ? unsigned(modController_->GetSelectedEnvelope()) : 0u;
    const Rect controller = controllerView_->GetBounds();
    // The wide arrangement returns before the shown editor is written, so Selected_Mod_View keeps
    // its value, and selectedEditor_ still says which editor comes back when the panel narrows.
    if (wide_ != 0) {
        lfoSelector_->SelectId(lfo);
        envSelector_->SelectId(envelope);
        envSelectorExpanded_->SelectId(envelope);
        lfoView_->Show();
        envelopeView_->Show();
        // Computed from the stored base, not from the current position, so repeated updates do not
        // push the view further right: base 500 and envelope width 400 give 900 each time. The
        // current top is kept because undocking may have shifted it.
        controllerView_->SetPosition(controllerViewX_ + envelopeView_->Width(), controller.top);
        ShowEnvelopeSelectors(true);
        return;
    }
    if (selectedEditor_ == 0) {
        lfoSelector_->SelectId(lfo);
        lfoView_->Show();
        envelopeView_->Hide();
        // Clearing both envelope groups leaves the highlight with the LFO that is being edited;
        // the other branch does the reverse.
        envSelector_->Select(nullptr);
        envSelectorExpanded_->Select(nullptr);
    } else {
        envSelector_->SelectId(envelope);
        envSelectorExpanded_->SelectId(envelope);
        envelopeView_->Show();
        lfoView_->Hide();
        lfoSelector_->Select(nullptr);
    }
    // Shows and resizes come here too: the shown editor is written only when it changed, so that
    // they leave no host gesture and no modified preset behind.
    if (Controller::EnumParam* shown = ResolveEnum(GetFrame(), "Selected_Mod_View")) {
        const auto editor = unsigned(selectedEditor_);
        if (shown->GetValue() != editor)
            shown->SetValueWithGrab(editor);
    }
    controllerView_->SetPosition(controllerViewX_, controller.top);
    ShowEnvelopeSelectors(false);
}

void ModView::UpdateDockState()
{
    undocked_ = rootController_ != nullptr && !rootController_->IsModViewDocked();
    // The shift is relative, so childrenShifted_ has to record whether it is in force; without it
    // a second call in the same state would move the children again. The loop runs over a copy of
    // the child list, which stays valid if moving a child changes the original.
    const auto shiftChildren = [this](int dy) {
        for (Window* child : std::vector<Window*>(GetChildren()))
            child->SetPosition(child->GetBounds().left, child->GetBounds().top + dy);
    };
    if (undocked_ && !childrenShifted_) {
        shiftChildren(kUndockShift);
        childrenShifted_ = true;
        // Reaching the expanded width makes OnBoundsChanged choose the wide arrangement. It keeps
        // the tops it finds, so the shift has to come first. Docking again undoes the shift but
        // sets no size here.
        SetBounds(GetBounds().left, GetBounds().top, expandedWidth_, expandedHeight_);
    } else if (!undocked_ && childrenShifted_) {
        shiftChildren(-kUndockShift);
        childrenShifted_ = false;
    }
    undocked_ ? dockButton_->Hide() : dockButton_->Show();
    // Switched off after each dock update, so the button does not stay lit from the click that
    // undocked the panel.
    dockButton_->SetOn(false);
    InvalidateAll();
}

void ModView::OnDockButtonClicked()
{
    if (rootController_ == nullptr)
        return;
    // A click changes the root controller's state alone; shifting children and choosing the
    // background happen in UpdateDockState.
    rootController_->SetModViewDocked(!rootController_->IsModViewDocked());
    rootController_->SetUndockedModViewVisible(true);
}

bool ModView::OnMouseUp(const MouseEvent& event)
{
    if (dragController_ == nullptr || !dragController_->IsDragging())
        return false;
    // The drag controller gets absolute coordinates: a release at (5, 5) in a panel placed at
    // (100, 50) is passed on as (105, 55). Without a running drag the event is reported as
    // unhandled.
    const Point origin = GetAbsolutePosition();
    return dragController_->HandleMouseUp(GetFrame(), {event.position.x + origin.x, event.position.y + origin.y});
}

bool ModView::OnMouseMove(const MouseEvent&)
{
    if (dragController_ == nullptr || !dragController_->IsDragging())
        return false;
    return dragController_->HandleMouseMove(GetFrame());
}

void ModView::OnMouseEnter()
{
    if (dragController_ != nullptr && dragController_->IsDragging())
        dragController_->HandleMouseEnter(GetFrame());
}

void ModView::OnMouseLeave()
{
    if (dragController_ != nullptr && dragController_->IsDragging())
        dragController_->HandleMouseLeave(GetFrame());
}

bool ModView::OnRightDoubleClick(const MouseEvent& event)
{
    // The console opens on a right double click with Shift in the top left 20 by 20 pixels: (19,
    // 19) counts, (20, 19) does not.
    if (event.position.x >= 20 || event.position.y >= 20 || !event.modifiers.Shift())
        return false;
    modConsole_->Show();
    modConsole_->BringToFront(nullptr);
    return true;
}

} // namespace UI
