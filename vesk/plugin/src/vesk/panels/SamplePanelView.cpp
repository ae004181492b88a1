/*
 * Creates one panel per pool, all sharing this window's area, and switches between them as the
 * pool selection changes. Signals drive it: a clip or sample change refreshes that pool's panel,
 * and the root controller's selection signal swaps the visible one. What a panel reports through
 * its own notification goes out again through this view's. When no set contents are published
 * there is no controller, and the view settles on pool 0.
 */
#include "vesk/panels/SamplePanelView.h"

#include "vesk/controllers/PoolController.h"
#include "vesk/controllers/PublishedObjects.h"
#include "vesk/controllers/VeskController.h"
#include "vesk/controllers/VeskViewBase.h"
#include "vesk/panels/SamplePanel.h"
#include "vesk/synth/VeskDSPSet.h"

#include "ui/controls/StretchableBits.h"
#include "ui/core/Canvas.h"
#include "ui/core/DIBits.h"
#include "ui/core/DrawContext.h"

namespace UI {

namespace {

constexpr uint32_t kPools = 4;
constexpr uint32_t kFirstBrowserPopup = 13;

} // namespace

SamplePanelView::SamplePanelView(Frame* frame, Window* parent, const String& name, PopupManager* popups)
    : Window(frame, parent, name), background_(std::make_unique<StretchableBits>(
                                       String("UI/png/Skin/Backgrounds/samplepanel_back.png"), 0, 0, 500, 50))
{
    // A raw pointer, which does not keep the root controller alive. It stays null when nothing is
    // published, so each later use tests it.
    if (const DSP::Vesk::VeskDSPSetContents* contents = PublishedSetContents(*GetCanvas()))
        controller_ = contents->GetRootController().get();
    // The browsers belong to the root view, which is the root controller's view when it is a window.
    Window* root = controller_ != nullptr ? dynamic_cast<Window*>(controller_->GetView()) : nullptr;
    for (uint32_t pool = 0; pool < kPools; ++pool) {
        // Pool 2, for example, gets browser popup 13 + 2 = 15.
        auto* panel = new SamplePanel(frame, this, String("Sample Panel %1").ArgUInt(pool), pool,
                                      root != nullptr ? root : this, popups, SamplePanel::kSynthPageEffectPopups,
                                      kFirstBrowserPopup + pool);
        panels_.push_back(panel);
        connections_.emplace_back(panel->notification.connect([this](uint32_t value) { ForwardNotification(value); }));
        if (controller_ != nullptr)
            if (const std::shared_ptr<PoolController> pools = controller_->GetPoolController(pool))
                for (auto* signal : {&pools->ClipChanged, &pools->SampleChanged})
                    connections_.emplace_back(signal->connect([panel] { panel->Refresh(); }));
    }
    if (controller_ != nullptr)
        connections_.emplace_back(controller_->PoolSelected.connect([this] { ShowSelectedPoolPanel(); }));
    // The signal reports later selections only, so the first panel is shown by hand.
    ShowSelectedPoolPanel();
}

SamplePanelView::~SamplePanelView() = default;

void SamplePanelView::RefreshPanel(uint32_t pool)
{
    if (SamplePanel* panel = GetPanel(pool))
        panel->Refresh();
}

// Hiding every panel first means the previous one need not be remembered. A selection outside the
// four pools leaves them all hidden.
void SamplePanelView::ShowSelectedPoolPanel()
{
    for (SamplePanel* panel : panels_)
        panel->Hide();
    if (SamplePanel* panel = GetPanel(controller_ != nullptr ? controller_->GetSelectedPool() : 0))
        panel->Show();
}

void SamplePanelView::Draw(DrawContext& context)
{
    background_->SetSize(Width(), Height());
    // Rect edges are inclusive: a 500 by 50 view fills columns 0 to 499 and rows 0 to 49.
    if (const std::shared_ptr<DIBits>& bits = background_->GetImage())
        context.DrawImage(*bits, {0, Width() - 1, 0, Height() - 1}, {0, 0}, GetEffectiveAlpha());
    Window::Draw(context);
}

void SamplePanelView::OnBoundsChanged()
{
    background_->SetSize(Width(), Height());
    // Hidden panels are resized too, so showing one later needs no layout step.
    for (SamplePanel* panel : panels_) {
        const Rect b = panel->GetBounds();
        panel->SetBounds(b.left, b.top, Width(), Height());
        panel->OnBoundsChanged();
    }
}

} // namespace UI
