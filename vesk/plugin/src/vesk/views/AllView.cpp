/*
 * Stacks pool views in rows and keeps their time scales on one visible range. The ruler of the
 * pool with the longest sample moves into this view, and that pool's scale becomes the master. A
 * range change in any pool is written to the master, whose change signal then copies the range to
 * the others. A changed clip or sample makes the view choose the ruler again. The ruler is held
 * only between entering and leaving all-pools mode.
 */
#include "vesk/views/AllView.h"

#include "vesk/controllers/PoolController.h"
#include "vesk/controllers/VeskController.h"
#include "vesk/display/TimeScale.h"
#include "vesk/display/VeskTimeRuler.h"
#include "vesk/sampleeditor/EditorSelectionMouseHandler.h"
#include "vesk/sampleeditor/EditorSelectionOverlay.h"
#include "vesk/views/PoolView.h"

#include <cmath>

namespace UI {

AllView::AllView(AudioCanvas*, Frame* frame, Window* parent, VeskController* controller,
                 std::vector<PoolView*> poolViews)
    : Window(frame, parent, String("AllView")), controller_(controller), pools_(std::move(poolViews))
{
    for (uint32_t p = 0; p < 4; ++p)
        if (const std::shared_ptr<PoolController> pool = controller_->GetPoolController(p)) {
            connections_.emplace_back(pool->ClipChanged.connect([this] { OnPoolChanged(); }));
            connections_.emplace_back(pool->SampleChanged.connect([this] { OnPoolChanged(); }));
        }
    for (size_t i = 0; i < pools_.size(); ++i) {
        // SyncTimeScales writes to these same scales, so the flag keeps its own writes from going
        // back to the master as if a user had zoomed.
        connections_.emplace_back(ScaleOf(i).rangeChanged.connect([this, i] {
            if (!syncing_)
                OnPoolRangeChanged(ScaleOf(i).GetVisibleRange());
        }));
        connections_.emplace_back(pools_[i]->GetOverlay()->WheelPassed.connect(
            [this](const Point& point, int delta, unsigned modifiers) { ForwardWheel(point, delta, modifiers); }));
        // The zoom tool's and the hand's results, which a pool hands on in all-pools mode.
        connections_.emplace_back(pools_[i]->GetOverlay()->GetMouseHandler().ZoomRequested.connect(
            [this](const value_range<unsigned long long>& range) { SetVisibleRange(range); }));
    }
    ArrangeTimeRuler();
}

AllView::~AllView()
{
    rulerConnection_.disconnect();
}

TimeScale& AllView::ScaleOf(size_t pool) const
{
    return pools_[pool]->GetPoolController()->GetTimeScale();
}

std::optional<uint32_t> AllView::GetRulerPool() const
{
    return ruler_ != nullptr ? std::optional<uint32_t>(rulerPool_) : std::nullopt;
}

void AllView::OnBoundsChanged()
{
    if (!active_ || pools_.empty())
        return;
    // Two pixels separate the rows. With four pools and a height of 406, h is (406 - 6) / 4 = 100
    // and the rows start at 0, 102, 204 and 306.
    const double n = double(pools_.size());
    // A view lower than its gaps gives empty rows, not negative ones.
    const int h = std::max(0, int(std::trunc((double(Height()) - 2.0 * (n - 1.0)) / n)));
    for (size_t i = 0; i < pools_.size(); ++i)
        pools_[i]->SetBounds(0, int(i) * (h + 2), Width(), h);
}

void AllView::EnterAllPoolsMode()
{
    if (active_)
        return;
    // Set first, because ArrangeTimeRuler and OnBoundsChanged return at once while it is false.
    active_ = true;
    for (PoolView* pool : pools_) {
        pool->Show();
        pool->SetParent(this, nullptr);
        pool->SetAllPoolsMode(true);
    }
    ArrangeTimeRuler();
    OnBoundsChanged();
}

// Returns only the ruler. The pool views keep the parent and the all-pools mode that
// EnterAllPoolsMode gave them.
void AllView::LeaveAllPoolsMode()
{
    active_ = false;
    if (ruler_ != nullptr)
        GiveRulerBack(true);
}

// Needs a taken ruler, since rulerPool_ names its owner only then. The owner lays itself out after
// the ruler is its child again. Passing false hides the ruler, for the case where a new choice
// follows at once.
void AllView::GiveRulerBack(bool show)
{
    rulerConnection_.disconnect();
    PoolView* owner = pools_[rulerPool_];
    ruler_->SetParent(owner, nullptr);
    if (show) {
        ruler_->Show();
    } else {
        ruler_->SendToBack(nullptr);
        ruler_->Hide();
    }
    owner->OnBoundsChanged();
    ruler_ = nullptr;
    rulerPool_ = 0;
    found_ = shown_ = false;
}

void AllView::Refresh()
{
    if (!active_)
        return;
    ArrangeTimeRuler();
    OnBoundsChanged();
}

void AllView::ArrangeTimeRuler()
{
    if (!active_ || pools_.empty())
        return;
    // Stays 0 when no pool has a length; then no ruler is taken and no pool becomes time master.
    uint64_t longest = 0;
    uint32_t chosen = 0;
    for (size_t i = 0; i < pools_.size(); ++i) {
        const uint64_t length = ScaleOf(i).GetLength();
        if (length > longest) { // strictly longer: the lower pool wins ties
            longest = length;
            chosen = uint32_t(i);
        }
    }
    // The old ruler goes back before the new choice is stored, because GiveRulerBack reads
    // rulerPool_ and then clears it together with found_ and shown_.
    if (ruler_ != nullptr)
        GiveRulerBack(false);
    found_ = longest != 0;
    shown_ = pools_[0]->IsTimeRulerEnabled();
    if (found_) {
        rulerPool_ = chosen;
        ruler_ = pools_[chosen]->GetTimeRuler();
        if (shown_)
            ruler_->Show();
        else
            ruler_->Hide();
        ruler_->SetParent(this, nullptr);
        ruler_->SendToBack(nullptr);
        rulerConnection_ = ScaleOf(chosen).rangeChanged.connect([this] { SyncTimeScales(); });
    }
    for (size_t i = 0; i < pools_.size(); ++i)
        pools_[i]->GetPoolController()->SetTimeMaster(found_ && i == rulerPool_);
    SyncTimeScales();
    OnBoundsChanged();
}

void AllView::SyncTimeScales()
{
    if (!active_ || !found_ || syncing_)
        return;
    const TimeScale& master = ScaleOf(rulerPool_);
    const uint64_t length = master.GetLength();
    const value_range<unsigned long long> range = master.GetVisibleRange();
    syncing_ = true;
    for (size_t i = 0; i < pools_.size(); ++i) {
        TimeScale& scale = ScaleOf(i);
        // The master is the source, and a scale of length 0 belongs to an empty pool, which must
        // not take on a length.
        if (i == rulerPool_ || scale.GetLength() == 0)
            continue;
        scale.SetLength(length);
        scale.SetVisibleRange(range, false);
    }
    syncing_ = false;
}

void AllView::OnPoolChanged()
{
    if (active_)
        ArrangeTimeRuler();
}

void AllView::OnPoolRangeChanged(const value_range<unsigned long long>& range)
{
    // Only the master is written here; the other pools follow through SyncTimeScales when the
    // master reports its change.
    if (ruler_ != nullptr)
        ScaleOf(rulerPool_).SetVisibleRange(range, false);
}

void AllView::ForwardWheel(const Point& point, int delta, unsigned modifiers)
{
    if (active_ && ruler_ != nullptr)
        ruler_->OnMouseWheel(MouseEvent(MouseEventKind::Wheel, point, MouseModifiers::FromBits(modifiers), delta));
}

void AllView::SetVisibleRange(const value_range<unsigned long long>& range)
{
    if (active_ && ruler_ != nullptr)
        ScaleOf(rulerPool_).SetVisibleRange(range, false);
}

void AllView::RefreshPools()
{
    for (PoolView* pool : pools_)
        pool->RefreshFromPool();
}

void AllView::RedrawSelections()
{
    for (PoolView* pool : pools_)
        pool->RedrawSelection();
}

void AllView::InvalidateIfVisible()
{
    if (IsVisibleUpTo(nullptr))
        InvalidateAll();
}

} // namespace UI
