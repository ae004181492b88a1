#pragma once

#include "ui/core/Window.h"

#include "kvbase/util/ValueRange.h"

#include <boost/signals2/connection.hpp>

#include <cstdint>
#include <vector>

namespace UI {

class AudioCanvas;
class PoolView;
class TimeScale;
class VeskController;

// The four pool views stacked in rows while the all-pools panel is docked, under one time ruler
// taken from the pool with the longest sample; every pool's time scale follows that ruler, so a
// zoom in one pool moves all four. UI thread only.
class AllView : public Window {
public:
    AllView(AudioCanvas* canvas, Frame* frame, Window* parent, VeskController* controller,
            std::vector<PoolView*> poolViews);
    ~AllView() override;

    void OnBoundsChanged() override;

    void EnterAllPoolsMode();
    void LeaveAllPoolsMode();
    bool IsActive() const { return active_; }
    void Refresh() override;
    void SetVisibleRange(const value_range<unsigned long long>& range);
    void RefreshPools();
    void RedrawSelections();
    void InvalidateIfVisible();

    // The pool whose ruler is taken; none when no pool holds a sample.
    std::optional<uint32_t> GetRulerPool() const;
    Window* GetTakenRuler() const { return ruler_; }

    void ArrangeTimeRuler();
    void SyncTimeScales();
    void OnPoolChanged();
    void OnPoolRangeChanged(const value_range<unsigned long long>& range);
    // A pool's wheel, passed on by its overlay in all-pools mode, goes to the shared ruler, as do
    // its zoom clicks and pans.
    void ForwardWheel(const Point& point, int delta, unsigned modifiers);

private:
    void GiveRulerBack(bool show);
    TimeScale& ScaleOf(size_t pool) const;

    VeskController* controller_;
    std::vector<PoolView*> pools_;
    bool active_ = false;
    Window* ruler_ = nullptr;
    uint32_t rulerPool_ = 0;
    bool found_ = false;
    bool shown_ = false;
    bool syncing_ = false;
    boost::signals2::scoped_connection rulerConnection_;
    std::vector<boost::signals2::scoped_connection> connections_;
};

} // namespace UI
