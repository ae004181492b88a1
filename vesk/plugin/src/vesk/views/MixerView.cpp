/*
 * Lays out the mixer page as four pool strips and a master strip side by side, and creates the
 * four effect popups, which are registered with the popup manager. A strip is refreshed when its
 * pool controller signals a clip or sample change, or through RefreshSamplePanel. While a
 * modulation drag runs, mouse moves and releases go to the drag controller instead of the window.
 * Layout is held back by suspended_ until the strips exist.
 */
#include "vesk/views/MixerView.h"

#include "vesk/controllers/ModDragController.h"
#include "vesk/controllers/PoolController.h"
#include "vesk/controllers/VeskController.h"
#include "vesk/panels/DelayPanel.h"
#include "vesk/panels/EffectPanels.h"
#include "vesk/panels/MasterPanelView.h"
#include "vesk/panels/PopupManager.h"
#include "vesk/panels/SamplePanel.h"
#include "vesk/panels/VeskPopupWindow.h"

#include "ui/controls/Bitmap.h"

namespace UI {

namespace {

constexpr uint32_t kPools = 4;

} // namespace

MixerView::MixerView(Frame* frame, Window* parent, VeskController* controller, PopupManager* popups)
    : Window(frame, parent, String("MixerView")), controller_(controller)
{
    const char* const popupNames[] = {"Distortion Popup", "Chorus Popup", "Delay Popup", "Reverb Popup"};
    // The number picks the name, the panel and the popup id together, so the names must stand in
    // the order of the switch: effect 2 is the delay, at kFirstEffectPopup + 2.
    for (uint32_t effect = 0; effect < 4; ++effect) {
        Window* panel = nullptr;
        switch (effect) {
        case 0:
            panel = new DistortionPanel(frame, this, controller);
            break;
        case 1:
            panel = new ChorusPanel(frame, this, controller);
            break;
        case 2:
            panel = new DelayPanel(frame, this, controller);
            break;
        default:
            panel = new ReverbPanel(frame, this, controller);
            break;
        }
        // As the synth page's: the popup frames its panel, which fills it from where it is placed.
        auto* popup = new VeskPopupWindow(frame, this, String(popupNames[effect]), controller,
                                          kFirstEffectPopup + effect, VeskPopupWindow::Effect, panel);
        // A panel at (4, 20) in a popup of 300 by 200 becomes 296 by 180.
        const Rect at = panel->GetBounds();
        panel->SetSize(popup->Width() - at.left, popup->Height() - at.top);
        popup->Hide();
        // The panels' effect buttons reach their popups through the editor's manager.
        if (popups)
            popups->RegisterPopup(int(kFirstEffectPopup + effect), popup);
        effectPopups_[effect] = popup;
    }
    auto* background = new Bitmap(frame, this, String("Background"),
                                  String("UI/png/Skin/Backgrounds/mixpage_background.png"), Point {}, kLayoutNameOnly);
    for (uint32_t pool = 0; pool < kPools; ++pool) {
        auto* panel = new SamplePanel(frame, this, String("Mix View Sample Panel %1").ArgUInt(pool), pool, this, popups,
                                      kFirstEffectPopup, kFirstBrowserPopup + pool);
        panels_.push_back(panel);
        if (controller_)
            if (const std::shared_ptr<PoolController> pools = controller_->GetPoolController(pool))
                for (auto* signal : {&pools->ClipChanged, &pools->SampleChanged})
                    connections_.emplace_back(signal->connect([panel] { panel->Refresh(); }));
    }
    master_ = new MasterPanelView(frame, this, String("Master Panel"), popups, kFirstEffectPopup);
    // The page background shows through the mix page's master strip.
    master_->SetDrawBackground(false);
    drag_ = ModDragController::Find(GetCanvas());
    if (controller_)
        controller_->SetMixerView(this);
    // SetSize places no strips while suspended_ is set, so the flag is cleared next and
    // OnBoundsChanged is called by hand.
    SetSize(background->Width(), background->Height());
    suspended_ = false;
    OnBoundsChanged();
    InvalidateAll();
}

MixerView::~MixerView()
{
    // Another mixer view may have registered itself since, and its entry must not be wiped.
    if (controller_ && controller_->GetMixerView() == this)
        controller_->SetMixerView(nullptr);
    // The slots hold bare panel pointers, so they are disconnected before the panels can go.
    connections_.clear();
    for (VeskPopupWindow*& popup : effectPopups_) {
        delete popup;
        popup = nullptr;
    }
    // Drops the pointers only; no panel is deleted here.
    panels_.clear();
}

void MixerView::RefreshSamplePanel(uint32_t pool)
{
    if (SamplePanel* panel = GetSamplePanel(pool))
        panel->Refresh();
}

void MixerView::OnFilesDropped(const std::vector<String>& paths)
{
    if (!paths.empty())
        InvalidateAll();
}

void MixerView::OnBoundsChanged()
{
    if (suspended_ || panels_.size() != kPools || !master_)
        return;
    // Five equal columns, with the remainder of the division dropped: a width of 1003 gives 200
    // each.
    const int width = Width() / 5, height = Height();
    int x = 7;
    const int top = 0;
    for (SamplePanel* panel : panels_) {
        panel->SetBounds(x, top, width, height);
        x = panel->GetBounds().right + 1;
    }
    // The master strip overlaps the last pool strip by two pixels.
    const Rect last = panels_.back()->GetBounds();
    // With last.right at 810 the master strip starts at 808, where a further pool strip would have
    // started at 811.
    master_->SetBounds(last.right - 2, last.top, width, height);
}

// drag_ may be null, which counts as not dragging. The mouse handlers below use it only after this
// test.
bool MixerView::Dragging() const
{
    return drag_ && drag_->IsDragging();
}

bool MixerView::OnMouseUp(const MouseEvent& event)
{
    if (!Dragging())
        return Window::OnMouseUp(event);
    return drag_->HandleMouseUp(GetFrame(), event.position);
}

bool MixerView::OnMouseMove(const MouseEvent& event)
{
    if (!Dragging())
        return Window::OnMouseMove(event);
    return drag_->HandleMouseMove(GetFrame());
}

void MixerView::OnMouseEnter()
{
    if (Dragging())
        drag_->HandleMouseEnter(GetFrame());
}

void MixerView::OnMouseLeave()
{
    if (Dragging())
        drag_->HandleMouseLeave(GetFrame());
}

void MixerView::OnDragLeave()
{
    InvalidateAll();
}

} // namespace UI
