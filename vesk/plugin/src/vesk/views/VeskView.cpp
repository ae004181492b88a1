/*
 * Holds the editor together at its root: it publishes helpers on the canvas, answers the
 * context-menu commands and decides where the panels stand. Construction runs in two stages, first
 * what works without panels and then the panels themselves, and the destructor withdraws what was
 * published, provided it is still this view's. A layout is computed from the present sizes and
 * docking state. A change of layout slides the panels from one result to the next with the current
 * pool's displays frozen, and the last slide to finish lays everything out and thaws them.
 */
#include "vesk/views/VeskView.h"

#include "vesk/controllers/ContextMenuHandler.h"
#include "vesk/controllers/EffectsController.h"
#include "vesk/controllers/ModAssignContextMenuHandler.h"
#include "vesk/controllers/ModDragController.h"
#include "vesk/controllers/ModOutputContextMenuHandler.h"
#include "vesk/controllers/PublishedObjects.h"
#include "vesk/controllers/UndoCommandInvocation.h"
#include "vesk/controllers/VeskController.h"
#include "vesk/display/AudioUpdater.h"
#include "vesk/modulation/ModCommands.h"
#include "vesk/panels/DelayPanel.h"
#include "vesk/panels/EffectPanels.h"
#include "vesk/panels/PianoRollKeyboard.h"
#include "vesk/panels/SamplePanelView.h"
#include "vesk/panels/VennicRTPopup.h"
#include "vesk/panels/VeskPopupWindow.h"
#include "vesk/synth/element/VeskElement.h"
#include "vesk/synth/modulation/ModRoutingController.h"
#include "vesk/ui/VeskPalette.h"
#include "vesk/views/AllView.h"
#include "vesk/views/EditorFonts.h"
#include "vesk/views/GenPickerView.h"
#include "vesk/views/MixerView.h"
#include "vesk/views/PianoView.h"
#include "vesk/views/PoolView.h"
#include "vesk/views/TimeView.h"
#include "vesk/views/ToolsView.h"
#include "vesk/widgets/CommandInvocationEditFunction.h"
#include "vesk/widgets/CommandInvocationString.h"
#include "vesk/widgets/VeskDrawerButton.h"
#include "vesk/widgets/VeskResizeButton.h"
#include "vesk/widgets/VeskSlider.h"
#include "vesk/widgets/VeskToolTip.h"

#include "ui/core/Canvas.h"
#include "ui/core/DrawContext.h"
#include "ui/core/Frame.h"
#include "ui/core/WindowAnimator.h"
#include "ui/design/PalettePersistence.h"
#include "ui/platform/SimpleTimer.h"

#include "kvbase/util/io/ConfigFile.h"
#include "kvbase/util/params/BoolParam.h"

namespace UI {

namespace {

// The frame's default colour of texts made without one.
constexpr int kTextColorIndex = 6;

// A panel that was not built counts as 0 by 0, so a layout can be computed with only some of them
// present.
Point SizeOf(const Window* window)
{
    return window ? Point {window->Width(), window->Height()} : Point {0, 0};
}

// Stays empty when the view has no such property, so the layout code can tell a metric that is not
// set from one set to 0.
std::optional<int> Metric(const Window& view, const char* name)
{
    const auto value = view.GetProperty<int>(String(name));
    return value ? std::optional<int>(*value) : std::nullopt;
}

} // namespace

// The delegated constructor has finished when this body runs, so the object already counts as
// constructed and an exception from here runs the destructor. That is why the panels are cleared
// before the exception goes on: WritePanelState then finds no widget and leaves the stored
// settings as they are.
VeskView::VeskView(Frame* frame, VeskController* controller) : VeskView(frame, controller, WithoutPanels {})
{
    // The fonts go in before the panels are built, so that they are on the canvas when the panels
    // create their texts.
    if (Canvas* canvas = GetCanvas())
        InstallEditorFonts(*canvas);
    try {
        BuildPanels();
    } catch (...) {
        // Half-built panels hold no state worth writing over the stored one.
        panels_ = {};
        throw;
    }
}

// Sets up everything that needs no panel. Both the controller and the canvas may be missing; the
// steps that depend on them are then left out.
VeskView::VeskView(Frame* frame, VeskController* controller, WithoutPanels)
    : Window(frame, nullptr, String("VeskView")), controller_(controller), popups_(controller)
{
    if (controller_ != nullptr)
        controller_->SetView(this);
    if (Canvas* canvas = GetCanvas()) {
        effects_ = std::make_unique<EffectsController>(*canvas);
        // A later editor on the same canvas takes the entry over.
        modDrag_ = std::make_shared<ModDragController>();
        // The editor's own frame is the first place a picked-up source's icon follows the pointer.
        modDrag_->AddDropTarget(frame, this);
        ModDragController::Publish(*canvas, modDrag_.get());
        // A fresh product palette, then the user's own colours over it: read once per opening.
        canvas->SetPalette(std::make_unique<VeskPalette>());
        if (Util::ConfigFile* settings = controller_ != nullptr ? controller_->GetSettings() : nullptr)
            LoadCustomPalette(*canvas, *settings, String("Palette/CustomPaletteEnable"), String("Palette"));
        // Texts made without a colour take the frame's default: the palette's, not whatever
        // table the host's frame came with.
        if (const std::optional<uint32_t> text = canvas->GetPaletteColor(String("TextColor")))
            frame->SetColor(kTextColorIndex, *text);
    }
    // Has to follow the palette set-up above, because the overlay colours are read from the
    // palette and then kept.
    RefreshStyleColors();
    RegisterCommands();
}

void VeskView::RegisterCommands()
{
    Canvas* canvas = GetCanvas();
    if (canvas == nullptr)
        return;
    Command::CommandManager& commands = canvas->GetCommandManager();
    // Registers a command and connects a member function to it. The handler runs only while no
    // earlier listener has handled the invocation, and by returning false it leaves the command to
    // the listeners after it. The connections are collected in commands_, which the destructor
    // empties first.
    const auto handle = [&](const char* name, const char* label,
                            bool (VeskView::*handler)(const Command::CommandInvocation&)) {
        commands_.emplace_back(
            commands.Register(String(name), String(label), false)
                .connect([this, handler](const Command::CommandInvocation& invocation, bool& handled) {
                    if (!handled)
                        handled = (this->*handler)(invocation);
                }));
    };
    handle("Execute Knob Context", "Display Name", &VeskView::OnKnobContext);
    handle("Execute Macro Context", "Display Name", &VeskView::OnMacroContext);
    handle(Command::CommandInvocationModCommands::kName, "Mod Context Menu", &VeskView::OnModAssignContext);
    handle("Execute Mod Output Context", "Mod Output Context Menu", &VeskView::OnModOutputContext);
    if (controller_ != nullptr)
        commands_.emplace_back(RegisterAddToUndoStack(commands, controller_));
}

// Accepts two kinds of invocation: one with a key path and an edit function, and one with just the
// key path, for which the edit function stays empty. Any other kind is reported as not handled.
bool VeskView::OnKnobContext(const Command::CommandInvocation& invocation)
{
    String keyPath;
    std::function<void()> edit;
    if (const auto* withEdit = dynamic_cast<const Command::CommandInvocationEditFunction*>(&invocation)) {
        keyPath = withEdit->keyPath;
        edit = withEdit->editFunction;
    } else if (const auto* plain = dynamic_cast<const Command::CommandInvocationString*>(&invocation)) {
        keyPath = plain->argument;
    } else {
        return false;
    }
    // A widget bound to nothing has no value to copy or paste.
    if (keyPath.IsEmpty())
        return false;
    ContextMenuHandler menu(KnobContextKey(keyPath), GetCanvas(), GetFrame() ? GetFrame()->GetNativeWindow() : 0, {},
                            std::move(edit));
    ShowContextMenu(menu);
    return true;
}

// Unlike the knob menu, this one takes the key path as it comes, without passing it through
// KnobContextKey.
bool VeskView::OnMacroContext(const Command::CommandInvocation& invocation)
{
    const auto* macro = dynamic_cast<const Command::CommandInvocationMacro*>(&invocation);
    if (macro == nullptr)
        return false;
    ContextMenuHandler menu(macro->keyPath, GetCanvas(), GetFrame() ? GetFrame()->GetNativeWindow() : 0,
                            macro->macroFunction, macro->editFunction);
    ShowContextMenu(menu);
    return true;
}

// Fills the menu from the request: first the plain command items, then the assign and combine
// menus, each of these only when the request brings a callback for it.
bool VeskView::OnModAssignContext(const Command::CommandInvocation& invocation)
{
    const auto* request = dynamic_cast<const Command::CommandInvocationModCommands*>(&invocation);
    if (request == nullptr)
        return false;
    ModAssignContextMenuHandler menu(GetFrame() ? GetFrame()->GetNativeWindow() : 0);
    for (const auto& item : request->items)
        menu.AddCommandItem(item.label, item.action);
    if (request->sourceCallback)
        menu.BuildAssignMenu(request->sourceCallback, request->target);
    if (request->combineCallback)
        menu.BuildCombineModeMenu(request->combineCallback, request->combineValues);
    ShowContextMenu(menu);
    return true;
}

bool VeskView::OnModOutputContext(const Command::CommandInvocation& invocation)
{
    const auto* source = dynamic_cast<const Command::CommandInvocationString*>(&invocation);
    DSP::Vesk::ModRoutingController* routing = GetCanvas() ? PublishedRouting(*GetCanvas()) : nullptr;
    if (source == nullptr || routing == nullptr)
        return false;
    // Copied because the menu's callbacks below keep the name for themselves instead of referring
    // to the invocation.
    const String name = source->argument;
    ModOutputContextMenuHandler menu(GetFrame() ? GetFrame()->GetNativeWindow() : 0);
    menu.AddAssignmentItems(
        [routing, name](const String& module, const String& input) {
            routing->DisconnectSourceFromTarget(name, module, input);
        },
        routing->ListTargetsOfSource(name));
    // Asks for the targets again when the item is chosen, so it acts on the connections as they
    // are then and not on the list the menu was filled from.
    menu.AddClearAllItem([routing, name] {
        for (const auto& [module, input] : routing->ListTargetsOfSource(name))
            routing->DisconnectSourceFromTarget(name, module, input);
    });
    ShowContextMenu(menu);
    return true;
}

// The handler is a local variable of the command function that calls this and is destroyed when
// that function returns, so nothing may hold on to it after Show.
void VeskView::ShowContextMenu(ContextMenuHandler& menu)
{
    menu.Show();
}

void VeskView::ShowContextMenu(ModAssignContextMenuHandler& menu)
{
    menu.Show();
}

void VeskView::ShowContextMenu(ModOutputContextMenuHandler& menu)
{
    menu.Show();
}

// The order matters here. Commands are disconnected first so that none reaches a view that is
// being taken apart, and the panel state is written while the sliders and buttons still exist, as
// the base class is destroyed only after this body.
VeskView::~VeskView()
{
    commands_.clear();
    // The grip is the frame's, not ours; a frame on its way out deletes it itself.
    if (resizeGrip_ != nullptr && GetFrame() != nullptr && !GetFrame()->IsDestroying())
        delete resizeGrip_;
    resizeGrip_ = nullptr;
    // Without a parent the pool views are no longer children of this window, which leaves deleting
    // them to the loop at the end.
    for (PoolView* pool : panels_.pools)
        if (pool != nullptr)
            pool->SetParent(nullptr, GetFrame());
    WritePanelState();
    // Another view may have registered with the controller in the meantime, and its pointer must
    // stay.
    if (controller_ != nullptr && controller_->GetView() == this)
        controller_->SetView(nullptr);
    // The canvas holds a plain pointer to the tooltip, so it has to let go before the tooltip is
    // destroyed. A tooltip that someone else installed is left alone.
    if (toolTip_ != nullptr && GetCanvas() != nullptr && GetCanvas()->GetToolTipWindow() == toolTip_.get())
        GetCanvas()->SetToolTipWindow(nullptr);
    toolTip_.reset();
    // Withdraws the published entry only if it is still ours, since a later editor on the same
    // canvas may have replaced it.
    if (Canvas* canvas = GetCanvas();
        canvas != nullptr && modDrag_ != nullptr && ModDragController::Find(canvas) == modDrag_.get())
        canvas->RemoveValueForKey(ModDragController::kPublishedKey);
    modDrag_.reset();
    // Detached above, so they go after the settings are written and are no child of ours.
    for (PoolView*& pool : panels_.pools) {
        delete pool;
        pool = nullptr;
    }
}

// Creates the four effect panels and wraps each in a popup window with its fixed index, 4 to 7.
// The panel is made first because the popup's constructor takes it.
void VeskView::BuildEffectPopups()
{
    struct Popup {
        const char* name;
        uint32_t index;
        Window* panel;
    };
    const Popup popups[] = {{"Distortion Popup", 4, new DistortionPanel(GetFrame(), this, controller_)},
                            {"Chorus Popup", 5, new ChorusPanel(GetFrame(), this, controller_)},
                            {"Delay Popup", 6, new DelayPanel(GetFrame(), this, controller_)},
                            {"Reverb Popup", 7, new ReverbPanel(GetFrame(), this, controller_)}};
    for (const Popup& popup : popups) {
        auto* window = new VeskPopupWindow(GetFrame(), this, String(popup.name), controller_, popup.index,
                                           VeskPopupWindow::Effect, popup.panel);
        // A panel comes without a size of its own: unsized it shows none of its controls. It
        // fills the popup from where the popup places it.
        const Rect at = popup.panel->GetBounds();
        // What remains of the popup to the right of and below the panel's corner: in a popup of
        // 300 by 200 with the panel placed at 10, 30, the panel becomes 290 by 170.
        popup.panel->SetSize(window->Width() - at.left, window->Height() - at.top);
    }
}

void VeskView::WritePanelState() const
{
    // Without a controller, or without settings behind it, nothing is written and no error is
    // raised.
    Util::ConfigFile* settings = controller_ ? controller_->GetSettings() : nullptr;
    if (settings == nullptr)
        return;
    // Only what panel building made: a missing widget has no state to keep.
    const std::pair<const char*, VeskSlider*> sliders[] = {{"EditorPanelOpacityPosition", panels_.opacitySlider},
                                                           {"EditorPanelBrushSizePosition", panels_.brushSlider},
                                                           {"EditorPanelEraserSizePosition", panels_.eraserSlider}};
    for (const auto& [key, slider] : sliders)
        if (slider != nullptr)
            settings->SetInt(String(key), int32_t(slider->GetPosition()));
    const std::pair<const char*, VeskDrawerButton*> buttons[] = {{"PianoViewVisible", panels_.keyboardButton},
                                                                 {"ModViewVisible", panels_.modButton},
                                                                 {"SampleViewVisible", panels_.sampleButton},
                                                                 {"MasterViewVisible", panels_.masterButton}};
    for (const auto& [key, button] : buttons)
        if (button != nullptr)
            settings->SetUInt(String(key), button->IsOn() ? 1u : 0u);
}

// Replaces the whole set of panel pointers and deletes none of the old ones. The new pool views
// are then told the present hover pool, because SetDragHoverPool reports only changes and they
// would otherwise not learn of a drag already under way.
void VeskView::AttachPanels(const Panels& panels)
{
    panels_ = panels;
    if (panels_.pools[0] != nullptr)
        for (PoolView* pool : panels_.pools)
            if (pool != nullptr)
                pool->SetDropTargetPool(dragHoverPool_);
}

// False as well when there is no controller or element, and for an index of 4 or more, which is
// checked before the clip is asked for.
bool VeskView::PoolHasSample(uint32_t pool) const
{
    const auto element = controller_ ? controller_->GetVeskElement() : nullptr;
    return element && pool < 4 && element->GetPoolClip(pool) != nullptr;
}

bool VeskView::AnyPoolHasSample() const
{
    for (uint32_t pool = 0; pool < 4; ++pool)
        if (PoolHasSample(pool))
            return true;
    return false;
}

// Collects the sizes, docking state and metrics as they are now and leaves the arithmetic to
// ComputeRootLayout. Nothing is moved, so it can be called for a layout that is not the one on
// screen.
RootLayout VeskView::ComputeLayout(PanelBits bits) const
{
    RootLayoutInputs in;
    in.width = Width();
    in.height = Height();
    if (controller_ != nullptr) {
        in.dockedPanel = controller_->GetDockedPanel();
        in.modViewDocked = controller_->IsModViewDocked();
    }
    in.sampleButton = SizeOf(panels_.sampleButton);
    in.masterButton = SizeOf(panels_.masterButton);
    in.modButton = SizeOf(panels_.modButton);
    in.keyboardButton = SizeOf(panels_.keyboardButton);
    in.sampleTabY = panels_.sampleButton ? panels_.sampleButton->GetTabOrigin().y : 0;
    in.masterTabY = panels_.masterButton ? panels_.masterButton->GetTabOrigin().y : 0;
    in.genPicker = SizeOf(panels_.genPicker);
    in.opacitySlider = SizeOf(panels_.opacitySlider);
    in.toolSlider = SizeOf(panels_.brushSlider);
    in.timeView = SizeOf(panels_.time);
    // A time view that is hidden and one that does not exist count the same here, although a
    // hidden one still reports its size.
    in.timeViewVisible = panels_.time != nullptr && panels_.time->IsVisible();
    // The current pool's frequency ruler reaches out over the margin beside the tools column.
    if (const PoolView* current = GetCurrentPoolView())
        in.poolLeftExtension = current->IsFreqRulerEnabled();
    auto& m = in.metrics;
    m.toolsWidth = Metric(*this, "Tools Width");
    m.globalPanelHeight = Metric(*this, "Global Panel Height");
    m.interiorMargin = Metric(*this, "Interior Rectangle Margin");
    m.dropShadowOffset = Metric(*this, "Drop Shadow Offset");
    m.synthWidth = Metric(*this, "Synth Width");
    m.masterWidth = Metric(*this, "Master Width");
    m.rightEdgeOffset = Metric(*this, "Right Drawer Edge Offset");
    m.rightTabGapWidth = Metric(*this, "Right Drawer Tab Gap Width");
    m.keyboardHeight = Metric(*this, "Keyboard Height");
    m.modHeight = Metric(*this, "Mod Height");
    m.bottomEdgeHeight = Metric(*this, "Bottom Edge Height");
    m.bottomTabGapHeight = Metric(*this, "Bottom Drawer Tab Gap Height");
    m.bottomButtonOffset = Metric(*this, "Bottom Drawer Button Y-Offset");
    m.opacityNudgeLeft = Metric(*this, "Opacity Slider Nudge Left");
    m.opacityNudgeDown = Metric(*this, "Opacity Slider Nudge Down");
    m.brushNudgeLeft = Metric(*this, "Brush Slider Nudge Left");
    m.brushNudgeDown = Metric(*this, "Brush Slider Nudge Down");
    m.eraserNudgeDown = Metric(*this, "Eraser Slider Nudge Down");
    return ComputeRootLayout(in, bits);
}

// Slides each panel from its slot in one layout to its slot in the other; both are indexed by
// RootSlot. The method returns while the slides are running, and the work at their end is done in
// OnAnimationsFinished.
void VeskView::AnimateLayoutTransition(const RootLayout& from, const RootLayout& to)
{
    using namespace RootSlot;
    if (GetFrame() == nullptr)
        return;
    PoolView* current = GetCurrentPoolView();
    // Frozen for the length of the slide. Only OnAnimationsFinished thaws the displays again, so
    // each way out of this method from here on has to lead there.
    if (current != nullptr)
        current->SetDisplaysFrozen(true);
    std::vector<std::pair<Window*, size_t>> moves = {{panels_.global, kGlobal},
                                                     {panels_.tools, kTools},
                                                     {panels_.genPicker, kGenPicker},
                                                     {panels_.separator, kSeparator},
                                                     {panels_.masterPanel, kMasterPanel},
                                                     {panels_.samplePanel, kSamplePanel},
                                                     {panels_.sampleButton, kSampleButton},
                                                     {panels_.masterButton, kMasterButton},
                                                     {panels_.piano, kPiano}};
    // Added only while the modulation view is docked, or when no controller can say otherwise; an
    // undocked one is not slid with the rest.
    if (controller_ == nullptr || controller_->IsModViewDocked())
        moves.emplace_back(panels_.mod, kMod);
    moves.insert(moves.end(), {{panels_.modButton, kModButton},
                               {panels_.keyboardButton, kKeyboardButton},
                               {panels_.opacitySlider, kOpacitySlider},
                               {panels_.brushSlider, kBrushSlider},
                               {panels_.eraserSlider, kEraserSlider},
                               {panels_.allPools, kAllPoolsEmpty}, // no frequency ruler: no reach left
                               {panels_.rightTabGap, kRightTabGap},
                               {panels_.bottomTabGap, kBottomTabGap},
                               {panels_.time, kTime}});
    // The current pool view joins in only while no panel is docked, and its slot depends on
    // whether the pool holds a sample.
    if (current != nullptr && (controller_ == nullptr || controller_->GetDockedPanel() == 0))
        moves.emplace_back(current, PoolHasSample(current->GetPoolIndex()) ? kPoolWithSample : kPoolEmpty);
    WindowAnimator& animator = GetFrame()->GetAnimator();
    // Turned back while still sliding: each panel goes on from where it got to, not from the end
    // of the slide it leaves; that slide's end is this one's.
    const bool sliding = animator.CountWithTag(kAnimationTag) > 0;
    if (sliding)
        animator.RemoveWithTag(kAnimationTag);
    // Moves applied at once call back while they start: the end is handled once, below.
    startingAnimations_ = true;
    // Panels that were not built are passed over. A slide that interrupts another starts from the
    // window's present bounds, a fresh one from the old layout's slot.
    for (const auto& [window, index] : moves)
        if (window != nullptr)
            animator.AnimateBounds(
                kAnimationTag, window, kAnimationMs, sliding ? window->GetBounds() : from[index], to[index],
                std::nullopt, [this] { OnAnimationsFinished(); }, false);
    startingAnimations_ = false;
    // Covers the case that no slide is left running, for instance because all moves were applied
    // at once. The callbacks made while starting were ignored, so without this call the displays
    // would stay frozen.
    if (animator.CountWithTag(kAnimationTag) == 0)
        OnAnimationsFinished();
}

// Called once for each finished slide, but it goes on only when none is left: of three slides, the
// first two to end still find 2 and 1 running and return, and the third does the work.
void VeskView::OnAnimationsFinished()
{
    // The finished one has left the animator when it calls back.
    if (startingAnimations_ || (GetFrame() != nullptr && GetFrame()->GetAnimator().CountWithTag(kAnimationTag) > 0))
        return;
    // Laid out while still frozen, so that the displays compute once, at the size they rest at;
    // every pool is thawed, as the selected one may have changed during the slide.
    ApplyLayout();
    for (PoolView* pool : panels_.pools)
        if (pool != nullptr)
            pool->SetDisplaysFrozen(false);
    PoolView* current = GetCurrentPoolView();
    if (current != nullptr)
        current->RefreshSelectionAndMarkers();
    // The buttons are brought up to date before AnimationsEnded is raised, so its listeners find
    // the layout, displays and buttons settled.
    UpdateDrawerButtons();
    AnimationsEnded();
}

// Without a controller, or with a selection outside 0 to 3, this falls back to the first pool. The
// result is null when that view was not built, so callers have to check it.
PoolView* VeskView::GetCurrentPoolView() const
{
    const uint32_t selected = controller_ ? controller_->GetSelectedPool() : 0;
    return selected < 4 ? panels_.pools[selected] : panels_.pools[0];
}

// An empty value means that no pool is hovered. The value is kept even when there are no pool
// views yet, and AttachPanels hands it to them later.
void VeskView::SetDragHoverPool(std::optional<uint32_t> pool)
{
    if (pool == dragHoverPool_)
        return;
    dragHoverPool_ = pool;
    for (PoolView* view : panels_.pools)
        if (view != nullptr)
            view->SetDropTargetPool(pool);
}

String VeskView::KnobContextKey(const String& keyPath)
{
    if (!keyPath.StartsWith(String("dsp.Vesk Element.Macro_Knob_")))
        return keyPath;
    // The prefix tested above contains dots itself, so a path that gets this far has at least one.
    const auto dot = keyPath.LastIndexOf('.');
    return dot ? keyPath.Mid(*dot + 1) : keyPath;
}

// The overlay colours are kept in members, so this has to be called again after a palette change.
// A colour the palette lacks keeps its previous value.
void VeskView::RefreshStyleColors()
{
    Canvas* canvas = GetCanvas();
    if (canvas == nullptr)
        return;
    overlayOutline_ = canvas->GetPaletteColor(String("VeskMIDICCOverlayOutlineColor")).value_or(overlayOutline_);
    overlayFill_ = canvas->GetPaletteColor(String("VeskMIDICCOverlayFillColor")).value_or(overlayFill_);
}

bool VeskView::IsMIDILearnOn() const
{
    // The parameter is looked up once and kept for as long as its element lives. A new element
    // after the old one has gone triggers a fresh lookup, so learnParam_ is not used beyond the
    // life of its owner. With no element the weak pointer stays expired, and each call tries
    // again.
    if (learnElement_.expired()) {
        const auto element = controller_ ? controller_->GetVeskElement() : nullptr;
        learnElement_ = element;
        learnParam_ = element ? element->GetBoolController(String("MIDI_Learn_Enabled")) : nullptr;
    }
    return learnParam_ != nullptr && learnParam_->GetValue();
}

void VeskView::Draw(DrawContext& context)
{
    // The gaps between the panels show this fill, never what a resize left behind on the surface.
    if (Width() > 0 && Height() > 0) {
        const uint32_t background = GetPaletteColor(String("BackgroundColor")).value_or(0xFF212121u);
        context.DrawRect({0, Width() - 1, 0, Height() - 1}, 1, background, GetEffectiveAlpha());
    }
    // The children are drawn before the MIDI learn overlay, so that the outline and fill lie on
    // top of them.
    Window::Draw(context);
    if (!IsMIDILearnOn() || Width() < 1 || Height() < 1)
        return;
    // A three-pixel outline round the whole editor and a faint fill inside it.
    const int right = Width() - 1, bottom = Height() - 1;
    // The edges are inclusive and given as left, right, top, bottom. In an editor of 100 by 50 the
    // top band covers rows 0 to 2, the bottom one 47 to 49, and the side bands rows 3 to 46. They
    // leave out the corners, where a translucent colour drawn twice would look stronger.
    const Rect bands[] = {
        {0, right, 0, 2}, {0, right, bottom - 2, bottom}, {0, 2, 3, bottom - 3}, {right - 2, right, 3, bottom - 3}};
    // The colour's top byte serves as the opacity: 0x80FFFFFF is drawn with 128.
    for (const Rect& band : bands)
        context.DrawRect(band, 1, overlayOutline_, overlayOutline_ >> 24);
    // The fill needs at least 7 pixels each way; in a smaller editor the outline leaves no room
    // inside.
    if (right - 3 >= 3 && bottom - 3 >= 3)
        context.DrawRect({3, right - 3, 3, bottom - 3}, 1, overlayFill_, overlayFill_ >> 24);
}

void VeskView::OnPoolSelected()
{
    UpdatePoolViewVisibility();
    if (panels_.genPicker != nullptr)
        panels_.genPicker->Refresh(false);
    if (panels_.allPools != nullptr)
        panels_.allPools->InvalidateIfVisible();
    UpdateTimeViewVisibility();
}

// Takes the mode from the parameter itself, so the parameter must already hold its new value when
// this is called.
void VeskView::OnMIDILearnModeChanged()
{
    if (panels_.mixer != nullptr)
        panels_.mixer->InvalidateAll();
    if (panels_.midiLearnClose != nullptr) {
        if (IsMIDILearnOn()) {
            panels_.midiLearnClose->Show();
            // Raised after it is shown, so that the other panels do not cover the button that ends
            // the mode.
            panels_.midiLearnClose->BringToFront(nullptr);
        } else {
            panels_.midiLearnClose->Hide();
        }
    }
    // The overlay spans the whole editor, so all of it has to be painted again when the mode goes
    // on or off.
    InvalidateAll();
}

void VeskView::OnPoolSampleChanged(uint32_t pool)
{
    if (panels_.tools != nullptr)
        panels_.tools->Refresh();
    if (panels_.samplePanel != nullptr)
        panels_.samplePanel->RefreshPanel(pool);
    if (panels_.mixer != nullptr)
        panels_.mixer->RefreshSamplePanel(pool);
    // Whether a pool holds a sample decides which slot its view takes, so gaining or losing one
    // calls for a new layout.
    ApplyLayout();
}

bool VeskView::IsAllPoolsViewShown() const
{
    return panels_.allPools != nullptr && panels_.allPools->IsVisible();
}

// Does the same as a change of the stretch settings, so the keyboard's playable range is refreshed
// along with the notice.
void VeskView::ShowTimeStretchNotice()
{
    OnStretchSettingsChanged();
}

void VeskView::OnStretchSettingsChanged()
{
    if (panels_.stretchNotice != nullptr)
        panels_.stretchNotice->ShowIfAllowed();
    if (controller_ != nullptr)
        SetStretchOctaves(controller_->GetVennicRTOctaves());
}

PianoRollKeyboard* VeskView::GetKeyboard() const
{
    return panels_.piano ? panels_.piano->GetKeyboard() : nullptr;
}

void VeskView::SetStretchOctaves(int octaves)
{
    if (PianoRollKeyboard* keyboard = GetKeyboard()) {
        // Checking is switched on together with the range and is not switched off here, so the
        // keyboard keeps the limit after the first call.
        keyboard->SetRangeCheck(true);
        keyboard->SetPlayableRange(octaves);
    }
}

// May be called repeatedly with the same value: an existing tooltip is kept and merely registered
// again, and switching off twice just passes null to the canvas.
void VeskView::SetToolTipsEnabled(bool enabled)
{
    Canvas* canvas = GetCanvas();
    if (canvas == nullptr)
        return;
    if (enabled && toolTip_ == nullptr) {
        // The canvas may name a separate frame to host tooltips; without one, the editor's own
        // frame is used.
        Frame* host = canvas->GetToolTipHostFrame();
        toolTip_ = std::make_unique<VeskToolTip>(host != nullptr ? host : GetFrame());
        toolTip_->SetWrap(true);
        toolTip_->SetMaxWidth(kToolTipWrapWidth);
    } else if (!enabled && toolTip_ != nullptr) {
        // The canvas lets go of the window before it is destroyed, so it does not hold a dangling
        // pointer even for a moment.
        canvas->SetToolTipWindow(nullptr);
        toolTip_.reset();
    }
    canvas->SetToolTipWindow(toolTip_.get());
}

// Records the frame's focus window once no popup is visible in this frame. Popups that live in
// another frame do not count, and while one in this frame is still open the earlier record stays.
void VeskView::OnPopupVisibilityChanged()
{
    for (int i = 0; i < PopupManager::kCount; ++i) {
        const Window* popup = popups_.GetPopup(i);
        if (popup != nullptr && popup->GetFrame() == GetFrame() && popup->IsVisible())
            return;
    }
    focusWindow_ = GetFrame() ? GetFrame()->GetFocusWindow() : nullptr;
}

// Keeps one popup to a slot and one slot to a popup. A null popup, an index out of range, an
// occupied slot or a popup registered elsewhere is refused with false, and the slots stay as they
// were; to replace a popup, the old one must be unregistered first.
bool VeskView::PopupBridge::RegisterPopup(uint32_t index, VeskPopupWindow* popup)
{
    if (popup == nullptr || index >= uint32_t(PopupManager::kCount) || manager_.GetPopup(int(index)) != nullptr)
        return false;
    for (int i = 0; i < PopupManager::kCount; ++i)
        if (manager_.GetPopup(i) == popup)
            return false;
    manager_.RegisterPopup(int(index), popup);
    return true;
}

void VeskView::PopupBridge::UnregisterPopup(VeskPopupWindow* popup)
{
    manager_.UnregisterPopup(popup);
}

// An index out of range or an empty slot reads as not visible, so callers need not check the index
// first.
bool VeskView::PopupBridge::IsPopupVisible(uint32_t index) const
{
    const Window* popup = index < uint32_t(PopupManager::kCount) ? manager_.GetPopup(int(index)) : nullptr;
    return popup != nullptr && popup->IsVisible();
}

} // namespace UI
