#pragma once

#include "vesk/controllers/PoolController.h"
#include "vesk/display/AudioCanvas.h"

#include "ui/core/Window.h"

#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>

#include <memory>
#include <optional>
#include <vector>

namespace Velmar {
class Clip;
}

namespace UI {

class AmpScale;
class AudioDisplayEditListSource;
class AudioDisplayMemorySource;
class AudioUpdater;
class EditorSelectionLoopControlView;
class EditorSelectionOverlay;
class EmptyPoolView;
class OverviewAudioDisplayFrame;
class StretchableBits;
class TimeScale;
class VeskAudioDisplayFrame;
class VeskController;
class VeskFreqRuler;
class VeskPlacemat;
class VeskSpectrogram;
class VeskTimeRuler;
class Waveform;

// One pool's editor area: spectrogram and waveforms with the rendered selection over them, the
// overview strip, the loop strip, the rulers and the selection overlay, or the empty-pool view
// while the pool holds no sample. The pool controller pushes its clip and rendered selection in;
// in all-pools mode only the main area shows. UI thread only.
class PoolView : public Window, public AudioCanvasWindow, public PoolViewBase {
public:
    PoolView(AudioCanvas* canvas, Frame* frame, Window* parent, const String& name, VeskController* controller,
             AudioUpdater* updater, uint32_t pool);
    ~PoolView() override;

    // After the overlay wrote one of the pool's synthesizer parameters (the start offset).
    boost::signals2::signal<void()> ParameterWritten;

    void Draw(DrawContext& context) override;
    void OnShow() override { UpdateRulerVisibility(); }
    void OnHide() override { UpdateRulerVisibility(); }
    void OnBoundsChanged() override;
    void OnPaletteChanged() override;
    bool OnMouseDown(const MouseEvent&) override;
    bool OnRightMouseDown(const MouseEvent&) override;

    // PoolViewBase.
    void SetClip(std::shared_ptr<Velmar::Clip> clip) override;
    void SetSample(std::shared_ptr<DSP::Vesk::Sample> sample) override { SetExtractedData(std::move(sample)); }
    void Refresh() override { RefreshFromPool(); }
    void UpdateTimeAxis() override { UpdateRulerVisibility(); }
    void SetToolDiameter(float diameter) override;
    Window* GetSpectrogram() override;

    void SetExtractedData(std::shared_ptr<DSP::Vesk::Sample> data);
    void RefreshFromPool();
    void RefreshSelectionAndMarkers();
    void SetAllPoolsMode(bool on);
    bool IsAllPoolsMode() const { return allPools_; }
    void SetFreqRulerVisible(bool visible);
    void SetTimeRulerVisible(bool visible);
    bool IsFreqRulerEnabled() const { return freqRuler_; }
    bool IsTimeRulerEnabled() const { return timeRulerOn_; }
    void SetTimeRulerMode(unsigned mode);
    // Every display of the pool: while frozen each draws a copy of its last picture at whatever
    // size a slide gives it, and computes once, for the size it rests at, when thawed.
    void SetDisplaysFrozen(bool frozen);
    // Lays out, then gives the frequency scale the frequency ruler's height.
    void UpdateFreqScaleHeight();
    // With a clip shown: the overlay draws its selection again.
    void RedrawSelection();
    void SetDisplayOpacities(uint8_t waveform, uint8_t spectrogram);
    bool IsEmptyPoolShown() const;
    void UpdateRulerVisibility();
    void UpdateSampleVisibility();
    // The pool a dragged file would land in, as the root view tracks it; none when no drag.
    void SetDropTargetPool(std::optional<uint32_t> pool);
    std::optional<uint32_t> GetDropTargetPool() const { return dropTarget_; }

    uint32_t GetPoolIndex() const { return pool_; }
    const std::shared_ptr<Velmar::Clip>& GetClip() const { return clip_; }
    VeskAudioDisplayFrame* GetDisplayFrame() const { return displayFrame_; }
    EditorSelectionOverlay* GetOverlay() const { return overlay_; }
    EditorSelectionLoopControlView* GetLoopView() const { return loopView_; }
    OverviewAudioDisplayFrame* GetOverviewFrame() const { return overviewFrame_; }
    VeskPlacemat* GetInnerPlacemat() const { return innerPlacemat_; }
    VeskFreqRuler* GetFreqRuler() const { return freqRulerWindow_; }
    VeskTimeRuler* GetTimeRuler() const { return timeRuler_; }
    EmptyPoolView* GetEmptyPoolView() const { return emptyPool_; }
    Waveform* GetWaveform() const { return waveform_; }
    Waveform* GetExtractedWaveform() const { return extracted_; }
    Waveform* GetOverviewWaveform() const { return overviewWaveform_; }
    VeskSpectrogram* GetSpectrogramDisplay() const { return spectrogram_; }
    TimeScale& GetOverviewTimeScale() const { return *overviewTime_; }
    const std::shared_ptr<PoolController>& GetPoolController() const { return poolController_; }

private:
    void ClearClip();
    void ShowOverview(bool show);

    VeskController* controller_;
    uint32_t pool_;
    std::shared_ptr<PoolController> poolController_;
    bool allPools_ = false;
    bool freqRuler_ = false;
    bool timeRulerOn_ = false;
    uint32_t highlight_ = 0;
    std::optional<uint32_t> dropTarget_;
    std::shared_ptr<Velmar::Clip> clip_;
    std::shared_ptr<AudioDisplayEditListSource> spectrogramSource_;
    std::shared_ptr<DSP::Vesk::Sample> extractedData_;
    std::shared_ptr<AudioDisplayMemorySource> extractedSource_;

    VeskAudioDisplayFrame* displayFrame_;
    VeskPlacemat* innerPlacemat_;
    VeskSpectrogram* spectrogram_;
    Waveform* waveform_;
    Waveform* extracted_;
    std::unique_ptr<TimeScale> overviewTime_;
    std::unique_ptr<AmpScale> overviewAmp_;
    Waveform* overviewWaveform_;
    VeskPlacemat* overviewPlacemat_;
    OverviewAudioDisplayFrame* overviewFrame_;
    EditorSelectionOverlay* overlay_ = nullptr;
    EditorSelectionLoopControlView* loopView_ = nullptr;
    VeskFreqRuler* freqRulerWindow_ = nullptr;
    VeskTimeRuler* timeRuler_ = nullptr;
    EmptyPoolView* emptyPool_ = nullptr;
    std::unique_ptr<StretchableBits> dropImage_;
    std::unique_ptr<StretchableBits> allDropImage_;
    std::vector<boost::signals2::scoped_connection> connections_;
};

} // namespace UI
