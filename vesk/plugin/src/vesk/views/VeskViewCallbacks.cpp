/*
 * Applies the controller's state and the panel bits to the windows of the main view, and turns
 * user events into controller calls. Layout runs one way: panelBits_ goes through ComputeLayout
 * into slot rectangles, ApplyLayout puts the windows there, and ApplyPanelVisibility shows or
 * hides them. The controller's docked panel number chooses between one pool, the all-pools view
 * and the docked mixer, and the pools, tool sliders and drawer buttons follow it. Drawer clicks,
 * slider moves, file drops and keys end in controller calls, while the idle and timer callbacks do
 * the one-time start-up work and keep the play-heads moving. Panel pointers can be null, so they
 * are tested before use.
 */
#include "vesk/views/VeskView.h"

#include "vesk/controllers/ModDragController.h"
#include "vesk/controllers/PresetController.h"
#include "vesk/controllers/SelectionController.h"
#include "vesk/controllers/VeskController.h"
#include "vesk/modulation/ModView.h"
#include "vesk/panels/AboutPopup.h"
#include "vesk/panels/ContentNotices.h"
#include "vesk/panels/MissingSamplesPopup.h"
#include "vesk/panels/PresetDialog.h"
#include "vesk/panels/PresetView.h"
#include "vesk/panels/SamplePanelView.h"
#include "vesk/panels/SimpleTutorialPopup.h"
#include "vesk/panels/VennicRTPopup.h"
#include "vesk/sampleeditor/EditorSelectionOverlay.h"
#include "vesk/synth/element/VeskElement.h"
#include "vesk/views/AllView.h"
#include "vesk/views/GenPickerView.h"
#include "vesk/views/GlobalView.h"
#include "vesk/views/MixerView.h"
#include "vesk/views/PianoView.h"
#include "vesk/views/PoolView.h"
#include "vesk/views/TimeView.h"
#include "vesk/views/ToolsView.h"
#include "vesk/widgets/VeskDrawerButton.h"
#include "vesk/widgets/VeskResizeButton.h"
#include "vesk/widgets/VeskSlider.h"

#include "plugincore/Plugin.h"
#include "ui/core/DragDrop.h"
#include "ui/core/FileDialogs.h"
#include "ui/core/Frame.h"
#include "ui/core/MessageBox.h"
#include "ui/platform/SimpleTimer.h"

#include "kvbase/util/DocumentOpener.h"
#include "kvbase/util/io/ConfigFile.h"
#include "kvbase/util/io/Path.h"
#include "kvbase/util/vecmath/MathUtil.h"

#include <sys/stat.h>

#include <algorithm>

#include "vesk/panels/LiteMixerPopup.h"

namespace UI {

namespace {

constexpr const char* kMakerSite = "https://www.tolvane.com";
// Numbers by which popups_ opens and closes these popups.
constexpr uint32_t kAboutPopup = 27;
constexpr uint32_t kTutorialPopup = 34;
constexpr uint32_t kMissingSamplesPopup = 30;
// If the view is smaller than this in width or height, ApplyLayout moves nothing. A view of 499 by
// 800 is skipped, one of 500 by 500 is laid out.
constexpr int kMinimumLayoutSize = 500;
// Where the compact mixer sits against the generator picker.
constexpr int kLiteMixerRightOfPicker = 222;
constexpr int kLiteMixerBelowPicker = 37;
constexpr int kTabKey = 9;
// One bit of the modifier mask, tested with &, so other modifiers held at the same time do not
// matter.
constexpr unsigned kShift = 16;
// Values of GetCurrentTool for the two tools that have a size slider; with another tool both of
// those sliders are hidden.
constexpr int32_t kBrushTool = 6;
constexpr int32_t kEraserTool = 8;
constexpr uint32_t kIdleTimerMs = 100;

// A null window is skipped, so optional panels can be passed straight in. The same holds for
// SetShown.
void Place(Window* window, const Rect& rect)
{
    if (window != nullptr)
        window->SetBoundsRect(rect);
}

void SetShown(Window* window, bool shown)
{
    if (window != nullptr)
        shown ? window->Show() : window->Hide();
}

// A local path naming a regular file (a link to one counts); anything else is not ours to load.
bool IsRegularLocalFile(const String& path)
{
    // Empty and relative paths are refused before the file system is asked, so the answer does not
    // depend on the working directory.
    if (path.IsEmpty() || !path.StartsWith(String("/")))
        return false;
    struct stat info {};
    // A link that leads nowhere makes stat fail, and the answer is then false.
    return ::stat(path.CStr(), &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace

// Changes one panel's bit and brings the layout in line, at once or through a transition. An index
// out of range, or a bit that already has the wanted value, does nothing, so a repeated call
// starts no second transition.
void VeskView::SetPanelVisible(size_t panel, bool visible, bool animate)
{
    if (panel >= panelBits_.size() || panelBits_[panel] == visible)
        return;
    const PanelBits before = panelBits_;
    PanelBits after = before;
    after[panel] = visible;
    // Set first: a transition the animator applies at once lays out on the new bits.
    panelBits_ = after;
    if (animate) {
        // While the transition runs, the visibility is that of the state in which the panel is
        // shown: an opening panel must be visible as it comes in, and a closing one must stay
        // visible on its way out. Closing panel 3, for example, applies the old bits, where bit 3
        // is still set.
        ApplyPanelVisibility(visible ? after : before);
        AnimateLayoutTransition(ComputeLayout(before), ComputeLayout(after));
    } else {
        ApplyLayout();
    }
    // Popups are grouped by panel index, so hiding a panel also closes the popups that belong to
    // it.
    if (!visible)
        popups_.ClosePopupGroup(int(panel));
}

void VeskView::ApplyLayout()
{
    using namespace RootSlot;
    // The early return also leaves visibility, the notices and the resize grip as they were.
    if (Width() < kMinimumLayoutSize || Height() < kMinimumLayoutSize)
        return;
    const RootLayout r = ComputeLayout(panelBits_);
    const Panels& p = panels_;
    // The inside of the pool frame whatever the pools hold: the sample slot's reach to the left
    // makes room for the current pool's frequency ruler, and the all-pools view shows none.
    Place(p.allPools, r[kAllPoolsEmpty]);
    Place(p.global, r[kGlobal]);
    Place(p.tools, r[kTools]);
    Place(p.samplePanel, r[kSamplePanel]);
    Place(p.masterPanel, r[kMasterPanel]);
    Place(p.piano, r[kPiano]);
    Place(p.rightEdge, r[kRightEdge]);
    Place(p.rightTabGap, r[kRightTabGap]);
    Place(p.separator, r[kSeparator]);
    Place(p.bottomEdge, r[kBottomEdge]);
    Place(p.bottomTabGap, r[kBottomTabGap]);
    // A floating modulation view lives in another frame, where a rectangle computed for this view
    // would put it in the wrong place.
    if (IsModViewDockedNow())
        Place(p.mod, r[kMod]);
    Place(p.genPicker, r[kGenPicker]);
    // In all-pools mode the pools are not placed from these slots. Otherwise each pool gets the
    // slot that fits its own content, whether or not it is the one shown.
    if (!allPoolsMode_)
        for (PoolView* pool : p.pools)
            if (pool != nullptr)
                Place(pool, r[PoolHasSample(pool->GetPoolIndex()) ? kPoolWithSample : kPoolEmpty]);
    Place(p.sampleButton, r[kSampleButton]);
    Place(p.masterButton, r[kMasterButton]);
    Place(p.keyboardButton, r[kKeyboardButton]);
    Place(p.modButton, r[kModButton]);
    Place(p.opacitySlider, r[kOpacitySlider]);
    Place(p.brushSlider, r[kBrushSlider]);
    Place(p.eraserSlider, r[kEraserSlider]);
    Place(p.time, r[kTime]);

    if (options_ != nullptr) {
        options_->SetAbsoluteX(10);
        options_->SetAbsoluteY(30);
    }
    // The compact mixer hangs below the generator picker, its right edge at the picker's mix end.
    if (liteMixer_ != nullptr && p.genPicker != nullptr) {
        // Read after the picker was placed above, so the mixer follows its new position. With
        // picker.left at 100 and a mixer 200 wide, the left edge is 100 + 222 - 200 + 1 = 123 and
        // the right edge 322, which is picker.left + 222.
        const Rect picker = p.genPicker->GetFrameRect();
        liteMixer_->SetAbsoluteX(picker.left + kLiteMixerRightOfPicker - liteMixer_->Width() + 1);
        liteMixer_->SetAbsoluteY(picker.top + kLiteMixerBelowPicker);
    }
    // Comes after the placing, so a window that becomes visible is already in position.
    ApplyPanelVisibility(panelBits_);
    PlaceNoticePopups();

    if (p.midiLearnClose != nullptr)
        p.midiLearnClose->SetPosition(Width() - p.midiLearnClose->Width() - 2, 4);
    if (resizeGrip_ != nullptr) {
        const Rect view = GetFrameRect();
        // Rectangles include their right and bottom edges, hence the + 1: with view.right at 999
        // and a grip 16 wide, the grip runs from 984 to 999.
        resizeGrip_->SetPosition(view.right - resizeGrip_->Width() + 1, view.bottom - resizeGrip_->Height() + 1);
        // Raised after the panels have been placed and shown, so that they do not cover the corner
        // the user drags.
        resizeGrip_->BringToFront(nullptr);
    }
}

// Takes the bits as an argument instead of reading panelBits_, because SetPanelVisible passes the
// old bits when a closing panel has to stay visible for its transition.
void VeskView::ApplyPanelVisibility(PanelBits bits)
{
    const Panels& p = panels_;
    SetShown(p.global, true);
    SetShown(p.tools, true);
    SetShown(p.samplePanel, bits[3]);
    SetShown(p.piano, bits[5]);
    // The drawer bit governs the docked place only; an undocked modulation view is shown whatever
    // the bit says.
    SetShown(p.mod, bits[6] || !IsModViewDockedNow());
    SetShown(p.rightTabGap, true);
    SetShown(p.rightEdge, true);
    // The separator needs both the sample and the master panel; with one of them hidden there is
    // nothing to divide.
    SetShown(p.separator, bits[4] && bits[3]);
    if (p.separator != nullptr && p.masterPanel != nullptr)
        p.separator->SendToBack(p.masterPanel);
    SetShown(p.bottomTabGap, true);
    SetShown(p.bottomEdge, true);
    SetShown(p.masterPanel, bits[4]);
}

void VeskView::UpdateDrawerButtons()
{
    const Panels& p = panels_;
    const std::pair<VeskDrawerButton*, size_t> buttons[] = {
        {p.sampleButton, 3}, {p.keyboardButton, 5}, {p.modButton, 6}, {p.masterButton, 4}};
    // Docked panel 2 is the mixer, which hides the drawer buttons. Their on state is still updated
    // below, so it is right when they come back.
    const bool mixerDocked = controller_ != nullptr && controller_->GetDockedPanel() == 2;
    for (const auto& [button, panel] : buttons) {
        if (button == nullptr)
            continue;
        button->SetOn(panelBits_[panel]);
        SetShown(button, !mixerDocked);
    }
}

// Acts only on a change into or out of all-pools mode: allPoolsMode_ remembers the last state, so
// repeated docking passes do not reparent the pools again. ApplyLayout reads the same flag, so
// this has to run before it.
void VeskView::UpdateAllPoolsMode()
{
    const bool allPools = controller_ != nullptr && controller_->GetDockedPanel() == 1;
    if (allPools == allPoolsMode_)
        return;
    allPoolsMode_ = allPools;
    AllView* all = panels_.allPools;
    if (allPools) {
        if (all != nullptr)
            all->EnterAllPoolsMode();
        SetShown(panels_.time, true);
        return;
    }
    if (all != nullptr)
        all->LeaveAllPoolsMode();
    // On leaving the mode the pools become children of this view again. They are sent to the back
    // so that they do not lie over the other panels.
    for (PoolView* pool : panels_.pools) {
        if (pool == nullptr)
            continue;
        pool->SetParent(this, nullptr);
        pool->SetAllPoolsMode(false);
        pool->SendToBack(nullptr);
    }
    // With a single pool in view, an empty one has no use for the time view.
    // UpdateTimeViewVisibility applies the same rule.
    if (PoolView* current = GetCurrentPoolView(); current != nullptr && current->IsEmptyPoolShown())
        SetShown(panels_.time, false);
}

// Docked panel 1 shows the four pools together, 0 shows the selected one alone, and another value
// shows none. With docked at 0 and pool 2 selected, only pool 2 is visible. Without a controller,
// both values fall back to 0.
void VeskView::UpdatePoolViewVisibility()
{
    const int32_t docked = controller_ != nullptr ? controller_->GetDockedPanel() : 0;
    const uint32_t selected = controller_ != nullptr ? controller_->GetSelectedPool() : 0;
    for (uint32_t pool = 0; pool < 4; ++pool)
        SetShown(panels_.pools[pool], docked == 1 || (docked == 0 && pool == selected));
    SetShown(panels_.allPools, docked == 1);
    SetShown(panels_.mixer, controller_ != nullptr && controller_->IsUndockedMixerVisible());
    UpdateToolSliders();
}

void VeskView::UpdateToolSliders()
{
    const int32_t docked = controller_ != nullptr ? controller_->GetDockedPanel() : 0;
    // In all-pools mode one pool with a sample is enough. For a docked panel other than 0 or 1,
    // such as the mixer, this stays false and the three sliders are hidden.
    bool hasSample = false;
    if (docked == 0)
        hasSample = PoolHasSample(controller_ != nullptr ? controller_->GetSelectedPool() : 0);
    else if (docked == 1)
        hasSample = AnyPoolHasSample();
    const auto selection = controller_ != nullptr ? controller_->GetSelectionController() : nullptr;
    // The value -1 matches neither tool, so without a selection controller the two size sliders
    // stay hidden while the opacity slider can still appear.
    const int32_t tool = selection ? selection->GetCurrentTool() : -1;
    SetShown(panels_.opacitySlider, hasSample);
    SetShown(panels_.brushSlider, hasSample && tool == kBrushTool);
    SetShown(panels_.eraserSlider, hasSample && tool == kEraserTool);
}

// Hides the time view in one case: the current pool shows its empty page and the all-pools view is
// not active.
void VeskView::UpdateTimeViewVisibility()
{
    PoolView* current = GetCurrentPoolView();
    const bool allActive = panels_.allPools != nullptr && panels_.allPools->IsActive();
    SetShown(panels_.time, !(current != nullptr && current->IsEmptyPoolShown() && !allActive));
    ApplyLayout();
}

// Centres the notices in the view, open or not. Nothing moves when the selected pool has no view.
void VeskView::PlaceNoticePopups()
{
    const uint32_t selected = controller_ != nullptr ? controller_->GetSelectedPool() : 0;
    if (selected >= panels_.pools.size() || panels_.pools[selected] == nullptr)
        return;
    const Rect view = GetFrameRect();
    for (Window* popup : {static_cast<Window*>(about_), static_cast<Window*>(missingSamples_),
                          static_cast<Window*>(additionalSounds_), static_cast<Window*>(factoryContent_),
                          static_cast<Window*>(tutorial_), static_cast<Window*>(panels_.stretchNotice)}) {
        if (popup == nullptr)
            continue;
        // The coordinates are absolute, so the view's own offset is added. With view.left at 20, a
        // width of 1000 and a popup 400 wide, x is 20 + 500 - 200 = 320.
        popup->SetAbsoluteX(view.left + Width() / 2 - popup->Width() / 2);
        popup->SetAbsoluteY(view.top + Height() / 2 - popup->Height() / 2);
    }
}

// Builds the Tab order from nothing; the order of the appends below is the order in which Tab
// visits the windows. It has to run again when a floating panel comes home, because the list
// belongs to one frame.
void VeskView::UpdateTabOrder()
{
    Frame* frame = GetFrame();
    if (frame == nullptr)
        return;
    std::vector<Window*> order;
    if (auto* global = dynamic_cast<GlobalView*>(panels_.global))
        global->AppendIdentifiedWindows(order);
    if (panels_.genPicker != nullptr)
        panels_.genPicker->AppendIdentifiedWindows(order);
    for (Window* button : {panels_.masterButton, panels_.sampleButton, panels_.keyboardButton, panels_.modButton})
        if (button != nullptr)
            order.push_back(button);
    if (panels_.piano != nullptr)
        panels_.piano->AppendIdentifiedWindows(order);
    if (auto* mod = dynamic_cast<ModView*>(panels_.mod))
        mod->AppendSelectorButtons(order);
    frame->SetTabOrder(order);
    // The focus is set again only if its window is in the new list; otherwise it would land on a
    // window that Tab does not visit.
    if (focusWindow_ != nullptr && std::find(order.begin(), order.end(), focusWindow_) != order.end())
        frame->SetFocusWindow(focusWindow_);
}

void VeskView::RefreshControllers()
{
    if (controller_ != nullptr)
        controller_->RefreshControllers();
}

// Ignored while building_ is set, so a notice that arrives during construction does not reach
// half-built panels.
void VeskView::Refresh()
{
    if (building_)
        return;
    if (panels_.allPools != nullptr)
        panels_.allPools->RefreshPools();
    if (panels_.tools != nullptr)
        panels_.tools->Refresh();
    if (panels_.genPicker != nullptr)
        panels_.genPicker->Refresh(false);
    if (liteMixer_ != nullptr)
        liteMixer_->Refresh();
    if (missingSamples_ != nullptr)
        missingSamples_->Refresh();
    if (panels_.stretchNotice != nullptr)
        panels_.stretchNotice->Refresh();
    UpdateDrawerButtons();
    UpdateToolSliders();
}

// Without a controller the view counts as docked, which keeps callers on the path that needs no
// controller.
bool VeskView::IsModViewDockedNow() const
{
    return controller_ == nullptr || controller_->IsModViewDocked();
}

void VeskView::ToggleDrawer(size_t panel, VeskDrawerButton* button, const char* key)
{
    SetPanelVisible(panel, !panelBits_[panel], true);
    // Read back rather than assumed, so that the button and the stored setting match what
    // SetPanelVisible really did.
    const bool shown = panelBits_[panel];
    if (button != nullptr)
        button->SetOn(shown);
    if (Util::ConfigFile* settings = controller_ != nullptr ? controller_->GetSettings() : nullptr)
        settings->SetUInt(String(key), shown ? 1u : 0u);
}

void VeskView::OnMasterDrawerClicked()
{
    ToggleDrawer(4, panels_.masterButton, "MasterViewVisible");
}

void VeskView::OnSampleDrawerClicked()
{
    ToggleDrawer(3, panels_.sampleButton, "SampleViewVisible");
}

void VeskView::OnKeyboardDrawerClicked()
{
    ToggleDrawer(5, panels_.keyboardButton, "PianoViewVisible");
}

// While the modulation view is docked the button works as a plain drawer. While it floats, a click
// brings it home and leaves the button on.
void VeskView::OnModDrawerClicked()
{
    if (IsModViewDockedNow()) {
        ToggleDrawer(6, panels_.modButton, "ModViewVisible");
        return;
    }
    // The controller is not null here, since IsModViewDockedNow answers true without one. The
    // floating view is marked hidden before it is marked docked, so the two states do not overlap.
    controller_->SetUndockedModViewVisible(false);
    controller_->SetModViewDocked(true);
    if (panels_.modButton != nullptr)
        panels_.modButton->SetOn(true);
    if (Util::ConfigFile* settings = controller_->GetSettings())
        settings->SetUInt(String("ModViewVisible"), 1u);
}

void VeskView::OnOpacityPositionChanged(int position)
{
    VeskSlider* slider = panels_.opacitySlider;
    const int maximum = slider != nullptr ? std::max(slider->GetMaximum(), 0) : 0;
    // Without a slider the maximum is 0, the position is clamped to 0 and both displays stay at
    // 255.
    const int p = std::clamp(position, 0, maximum);
    const int centre = maximum / 2;
    // Ten positions round the centre show both displays fully; each end shows one.
    int waveform = 255;
    int spectrogram = 255;
    // With a maximum of 100 the centre is 50. Positions 45 to 54 leave both values at 255; from 55
    // on the waveform fades and reaches 0 at 100, and below 45 the spectrogram fades and reaches 0
    // at position 0.
    if (p >= centre + 5)
        waveform = 255 - Math::MapRangeRounded(uint32_t(p), uint32_t(centre + 5), uint32_t(maximum), 0, 255);
    // The comparison is made on signed values. As p is at least 0, centre - 5 is positive whenever
    // the branch is taken, so the cast to unsigned cannot wrap.
    if (p < centre - 5)
        spectrogram = Math::MapRangeRounded(uint32_t(p), 0, uint32_t(centre - 5), 0, 255);
    // Applied to hidden pools too, so the balance stays the same when another pool is selected.
    for (PoolView* pool : panels_.pools)
        if (pool != nullptr)
            pool->SetDisplayOpacities(uint8_t(std::clamp(waveform, 0, 255)), uint8_t(std::clamp(spectrogram, 0, 255)));
}

// Passes a tool size to the controller with sendingToolSize_ set. If that leads back into
// OnDisplayToolSizeChanged, the method sees the flag and returns, which stops the size from going
// round in a circle.
void VeskView::SendToolSize(float size)
{
    if (controller_ == nullptr)
        return;
    // A nested call finds the flag already set and leaves it alone. If it cleared the flag, the
    // outer call would run on without its guard.
    const bool outer = !sendingToolSize_;
    sendingToolSize_ = true;
    controller_->SetToolDiameter(size);
    if (outer)
        sendingToolSize_ = false;
}

// A slider position is not a size: ToolSizeOfPosition converts it using the slider's maximum, and
// PositionOfToolSize is the way back, used in OnDisplayToolSizeChanged.
void VeskView::OnBrushSliderChanged(int position)
{
    if (panels_.brushSlider != nullptr)
        SendToolSize(ToolSizeOfPosition(position, panels_.brushSlider->GetMaximum()));
}

void VeskView::OnEraserSliderChanged(int position)
{
    if (panels_.eraserSlider != nullptr)
        SendToolSize(ToolSizeOfPosition(position, panels_.eraserSlider->GetMaximum()));
}

// Handles a size that was changed in the current pool's overlay rather than on a slider: the
// controller gets the size, then the matching slider is moved to it.
void VeskView::OnDisplayToolSizeChanged()
{
    PoolView* current = GetCurrentPoolView();
    EditorSelectionOverlay* overlay = current != nullptr ? current->GetOverlay() : nullptr;
    if (overlay == nullptr || controller_ == nullptr || sendingToolSize_)
        return;
    const float size = overlay->GetBrushDiameter();
    const auto selection = controller_->GetSelectionController();
    // Every tool except the brush falls to the eraser slider, as does a missing selection
    // controller.
    VeskSlider* slider = selection && selection->GetCurrentTool() == kBrushTool ? panels_.brushSlider
                                                                                : panels_.eraserSlider;
    // The size is sent just as the overlay holds it, before it is reduced to a whole slider
    // position.
    SendToolSize(size);
    if (slider != nullptr)
        slider->SetPosition(unsigned(PositionOfToolSize(size, slider->GetMaximum())));
}

// Brush and eraser each keep their own size in their slider's position. On a change of tool the
// new tool's size is read from there and sent, or the controller would go on using the size of the
// tool before.
void VeskView::OnToolChanged()
{
    UpdateToolSliders();
    const auto selection = controller_ != nullptr ? controller_->GetSelectionController() : nullptr;
    VeskSlider* slider = selection && selection->GetCurrentTool() == kBrushTool ? panels_.brushSlider
                                                                                : panels_.eraserSlider;
    if (slider != nullptr)
        SendToolSize(ToolSizeOfPosition(slider->GetPosition(), slider->GetMaximum()));
}

// The action numbers are a contract with the callers, so renumbering a case changes what their
// entries open. A number outside 0 to 4 does nothing.
void VeskView::OpenHelpResource(uint32_t action)
{
    switch (action) {
    case 0:
        OpenHelpDocument();
        break;
    case 1:
        popups_.ShowPopup(int(kTutorialPopup));
        break;
    case 2:
        OpenWebPage(String(kMakerSite) + String("/vesk/tutorials/"));
        break;
    case 3:
        OpenWebPage(String(kMakerSite) + String("/vesk/sounds/"));
        break;
    case 4:
        popups_.ShowPopup(int(kAboutPopup));
        break;
    default:
        break;
    }
}

void VeskView::OpenWebPage(const String& url)
{
    Util::ShellOpen(url);
}

unsigned VeskView::OnDragEnter(int x, int y, const Native::DragInfo& info)
{
    // Only a drag that carries file paths looks for a target pool. The return value comes from the
    // base class either way.
    if (info.GetFormats().count(String("FilePaths")) != 0)
        UpdateDropTarget();
    return Window::OnDragEnter(x, y, info);
}

void VeskView::OnDragLeave()
{
    SetDragHoverPool(std::nullopt);
}

// Finds the pool under the mouse with the same tests as OnFilesDropped, so the pool marked during
// the drag is the one that gets the file. A change to the tests in one method belongs in the other
// too.
void VeskView::UpdateDropTarget()
{
    Frame* frame = GetFrame();
    if (frame == nullptr)
        return;
    const Point mouse = frame->GetMousePosition();
    const Rect view = GetFrameRect();
    // The browser is asked with a point relative to this view, while the pools are compared with
    // the frame position. With the mouse at x 250 and view.left at 50, the browser sees x 200.
    const Point point {mouse.x - view.left, mouse.y - view.top};
    auto* global = dynamic_cast<GlobalView*>(panels_.global);
    const bool inBrowser = controller_ != nullptr && controller_->IsPresetBrowserDocked() && global != nullptr &&
                           global->PatchBrowserContains(point);
    std::optional<uint32_t> target;
    // The docked browser takes precedence: while the mouse is inside it, no pool is marked.
    if (!inBrowser)
        for (PoolView* pool : panels_.pools)
            if (pool != nullptr && pool->IsVisibleUpTo(this) && pool->GetFrameRect().Contains(mouse)) {
                target = pool->GetPoolIndex();
                break;
            }
    SetDragHoverPool(target);
}

// Without a frame there is no mouse position to find a pool with, so the drop just clears the
// mark.
void VeskView::OnFilesDropped(const std::vector<String>& paths)
{
    if (Frame* frame = GetFrame())
        OnFilesDropped(paths, frame->GetMousePosition());
    else
        SetDragHoverPool(std::nullopt);
}

void VeskView::OnFilesDropped(const std::vector<String>& paths, const Point& mouse)
{
    if (paths.empty())
        return;
    const String path = Util::Path::Normalize(paths.front());
    if (controller_ == nullptr) {
        SetDragHoverPool(std::nullopt);
        return;
    }
    const Rect view = GetFrameRect();
    auto* global = dynamic_cast<GlobalView*>(panels_.global);
    const bool inBrowser = controller_->IsPresetBrowserDocked() && global != nullptr &&
                           global->PatchBrowserContains({mouse.x - view.left, mouse.y - view.top});
    // The browser receives the whole list as it arrived, not normalised, and the pools are not
    // considered.
    if (inBrowser) {
        if (PresetDialog* browser = global->GetPatchBrowser(); browser != nullptr && browser->GetView() != nullptr)
            browser->GetView()->OnFilesDropped(paths, mouse);
        SetDragHoverPool(std::nullopt);
        return;
    }
    // Only the first path counts: a folder, a device or a path from elsewhere loads nothing.
    if (IsRegularLocalFile(path))
        for (PoolView* pool : panels_.pools)
            if (pool != nullptr && pool->IsVisibleUpTo(this) && pool->GetFrameRect().Contains(mouse)) {
                // The first visible pool under the mouse takes the file and ends the search, so a
                // drop loads one pool at most.
                controller_->LoadPoolSampleFile(path, pool->GetPoolIndex());
                break;
            }
    SetDragHoverPool(std::nullopt);
}

void VeskView::OnDockedPanelShown()
{
    UpdateDrawerButtons();
    if (panels_.global != nullptr)
        panels_.global->InvalidateAll();
}

void VeskView::CheckContentLibrary()
{
    // The timer has done its work once this runs, and giving it up here keeps it from firing again
    // while the questions below are open.
    idleTimer_.reset();
    if (libraryChecked_)
        return;
    // Set before a dialog opens, so that a call arriving meanwhile returns at once.
    libraryChecked_ = true;
    const auto presets = controller_ != nullptr ? controller_->GetPresetController() : nullptr;
    if (presets) {
        const String folder = presets->GetLibraryFolder();
        struct stat info {};
        // An empty setting, a missing path and a path that is not a directory count alike as
        // having no library.
        const bool exists = !folder.IsEmpty() && ::stat(folder.CStr(), &info) == 0 && S_ISDIR(info.st_mode);
        if (!exists &&
            AskYesNo(String("Invalid Vesk Library"),
                     String("Vesk cannot find a valid content library installed! Do you want to set your library "
                            "now, so you can use factory presets and sample content?"))) {
            Native::FileDialogPresenter* dialogs = controller_->GetFileDialogPresenter();
            String chosen;
            if (dialogs != nullptr)
                Native::BrowseForFolder(chosen, String(), String("Choose your Vesk library folder"),
                                        GetFrame() ? GetFrame()->GetNativeWindow() : 0, *dialogs);
            // An empty choice, as when there is no dialog presenter, leaves the library folder
            // unchanged.
            if (!chosen.IsEmpty())
                presets->SetLibraryFolder(chosen);
        }
    }
    // Follows the library question, so the two are not put to the user together.
    if (tutorial_ != nullptr)
        tutorial_->ShowAtStartIfWanted();
}

bool VeskView::AskYesNo(const String& caption, const String& text)
{
    return Native::AskYesNo(GetFrame() ? GetFrame()->GetNativeWindow() : 0, caption, text, false, false, 3);
}

void VeskView::ShowWavetableLoadError()
{
    Native::ShowMessageBox(GetFrame() ? GetFrame()->GetNativeWindow() : 0, String("LFO Wavetable Load Failed"),
                           String("LFO wavetable is missing or failed to load. Please reinstall Vesk 2 to repair "
                                  "your installation."),
                           false, 2);
}

void VeskView::CloseMissingSamplesPopup()
{
    popups_.ClosePopup(int(kMissingSamplesPopup));
}

void VeskView::ShowMissingSamplesPopup()
{
    // Refreshed before it opens, so the popup does not show the list from its last opening.
    if (missingSamples_ != nullptr)
        missingSamples_->Refresh();
    popups_.ShowPopup(int(kMissingSamplesPopup));
}

void VeskView::OnIdle()
{
    // The first idle call starts the delay that leads to CheckContentLibrary. This flag stays true
    // after the timer is gone, so later idle calls do not start another.
    if (!idleStarted_) {
        idleStarted_ = true;
        idleTimer_ = std::make_unique<SimpleTimer>([this] { CheckContentLibrary(); }, kIdleTimerMs, false, nullptr,
                                                   SimpleTimer::kNormalPriority);
    }
    // The positions first, so the play-heads drawn below are the ones now due.
    if (controller_ != nullptr)
        if (const auto element = controller_->GetVeskElement())
            element->UpdatePlayPositions();
    if (PoolView* current = GetCurrentPoolView())
        current->RedrawSelection();
    if (panels_.piano != nullptr)
        panels_.piano->RefreshKeyboard();
    if (panels_.allPools != nullptr && panels_.allPools->IsVisible())
        panels_.allPools->RedrawSelections();
    if (auto* global = dynamic_cast<GlobalView*>(panels_.global))
        global->UpdateVoiceActivity();
}

void VeskView::OnTimer(int id)
{
    // Only the timer whose id is in startTimer_ is served; other ids, an id not yet set and a
    // second tick are ignored.
    if (!startTimer_ || uint32_t(id) != *startTimer_ || startTimerDone_)
        return;
    // Set before the work, so a tick that arrives during the resize request or the content signals
    // does not repeat them.
    startTimerDone_ = true;
    if (controller_ != nullptr) {
        const auto size = controller_->GetEditorSize();
        if (size.valid && controller_->GetPlugin() != nullptr)
            controller_->GetPlugin()->RequestEditorSize(size.width, size.height);
        controller_->FireContentSignals();
    }
    if (GetFrame() != nullptr)
        GetFrame()->StopTimer(*startTimer_);
}

// During a modulation drag the mouse belongs to the drag controller. With no drag under way the
// answer is false, and the event counts as unhandled. OnMouseMove works the same way.
bool VeskView::OnMouseUp(const MouseEvent& event)
{
    return modDrag_ != nullptr && modDrag_->IsDragging() && modDrag_->HandleMouseUp(GetFrame(), event.position);
}

bool VeskView::OnMouseMove(const MouseEvent&)
{
    return modDrag_ != nullptr && modDrag_->IsDragging() && modDrag_->HandleMouseMove(GetFrame());
}

// The frame is passed along because a drag can cross between the editor and the floating windows,
// which have frames of their own.
void VeskView::OnMouseEnter()
{
    if (modDrag_ != nullptr && modDrag_->IsDragging())
        modDrag_->HandleMouseEnter(GetFrame());
}

void VeskView::OnMouseLeave()
{
    if (modDrag_ != nullptr && modDrag_->IsDragging())
        modDrag_->HandleMouseLeave(GetFrame());
}

bool VeskView::OnKeyDown(int key, unsigned modifiers, int)
{
    if (key != kTabKey || controller_ == nullptr)
        return false;
    // Tab alone passes true and Shift with Tab passes false, which gives the two directions. With
    // modifiers at 16 the masked value is 16, not 0, so the argument is false.
    controller_->StepDockedPanel((modifiers & kShift) == 0);
    return true;
}

// Both content notices must exist, or nothing is reset and the answer is false. The tutorial and
// the stretch notice are optional: without them the answer is still true.
bool VeskView::ResetTutorialAndReminders()
{
    if (additionalSounds_ == nullptr || factoryContent_ == nullptr)
        return false;
    additionalSounds_->ResetReminder();
    factoryContent_->ResetReminder();
    if (tutorial_ != nullptr)
        tutorial_->ResetShowAtStart();
    if (panels_.stretchNotice != nullptr)
        panels_.stretchNotice->ResetDontShow();
    return true;
}

} // namespace UI
