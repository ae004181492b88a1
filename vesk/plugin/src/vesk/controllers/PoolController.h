#pragma once

#include "kvbase/util/Object.h"
#include "kvbase/util/ValueRange.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <memory>

namespace Velmar {
class Clip;
}

namespace DSP::Vesk {
class Sample;
}

namespace UI {

class AmpScale;
class FreqScale;
class MagScale;
class TimeScale;
class VeskController;
class Window;

// What a pool controller tells its pool view. UI thread.
class PoolViewBase {
public:
    // Null when the pool lost its clip or sample.
    virtual void SetClip(std::shared_ptr<Velmar::Clip> clip) = 0;
    virtual void SetSample(std::shared_ptr<DSP::Vesk::Sample> sample) = 0;
    virtual void Refresh() = 0;
    // The time-master flag changed.
    virtual void UpdateTimeAxis() = 0;
    // For the selection overlay, which keeps it as the brush or eraser diameter.
    virtual void SetToolDiameter(float diameter) = 0;
    virtual Window* GetSpectrogram() = 0;
    // The loop points moved: the selection overlay redraws its markers.
    virtual void RefreshMarkers() {}

protected:
    ~PoolViewBase() = default;
};

// One pool's display scales, its clip and sample as the editor shows them, and
// its visible time range, which the all-pools view may hold apart while the
// pool's view is stacked into it. UI thread.
class PoolController : public Object {
public:
    // Frequency scale type of a new pool display.
    static constexpr int kInitialFreqScaleType = 4;

    PoolController(VeskController* root, uint32_t pool);
    ~PoolController() override;

    uint32_t GetPool() const { return pool_; }
    const std::shared_ptr<Velmar::Clip>& GetClip() const { return clip_; }
    const std::shared_ptr<DSP::Vesk::Sample>& GetSample() const { return sample_; }
    AmpScale& GetAmpScale() const { return *ampScale_; }
    FreqScale& GetFreqScale() const { return *freqScale_; }
    MagScale& GetMagScale() const { return *magScale_; }
    TimeScale& GetTimeScale() const { return *timeScale_; }

    // A new clip sets the frequency limits and range to its band and the time
    // scale to its length, tells the view and fires ClipChanged; the same clip
    // does nothing.
    void SetClip(std::shared_ptr<Velmar::Clip> clip);
    // A new sample reaches the view and fires SampleChanged; the same does nothing.
    void SetSample(std::shared_ptr<DSP::Vesk::Sample> sample);
    // The element's clip, and its sample while the pool has a non-empty selection.
    void RefreshFromElement();

    // While stacked and not time master the range is only kept, for when the
    // view leaves the stack.
    value_range<unsigned long long> GetVisibleTimeRange() const;
    void SetVisibleTimeRange(const value_range<unsigned long long>& range);
    bool IsStacked() const { return stacked_; }
    void SetStacked(bool stacked);
    bool IsTimeMaster() const { return timeMaster_; }
    void SetTimeMaster(bool master);
    void SetFreqScaleType(int32_t type);

    // Straight to the scales, never forced.
    void SetAmpRange(const value_range<float>& range);
    void SetFreqRange(const value_range<float>& range);
    void SetTimeRange(const value_range<unsigned long long>& range);
    value_range<float> GetFreqLimits() const;
    value_range<float> GetFreqRange() const;
    uint64_t GetTimeLength() const;
    // The time scale's visible range, whatever the flags.
    value_range<unsigned long long> GetTimeScaleRange() const;

    void SetToolDiameter(float diameter);
    void SetView(PoolViewBase* view) { view_ = view; }
    Window* GetSpectrogram() const { return view_ ? view_->GetSpectrogram() : nullptr; }
    void RefreshMarkers() const
    {
        if (view_)
            view_->RefreshMarkers();
    }

    boost::signals2::signal<void()> ClipChanged;
    boost::signals2::signal<void()> SampleChanged;

private:
    PoolViewBase* view_ = nullptr;
    VeskController* root_;
    uint32_t pool_;
    std::shared_ptr<Velmar::Clip> clip_;
    std::shared_ptr<DSP::Vesk::Sample> sample_;
    std::unique_ptr<AmpScale> ampScale_;
    std::unique_ptr<FreqScale> freqScale_;
    std::unique_ptr<MagScale> magScale_;
    std::unique_ptr<TimeScale> timeScale_;
    bool stacked_ = false;
    value_range<unsigned long long> savedTimeRange_ {1, 0};
    bool timeMaster_ = false;
};

} // namespace UI
