#pragma once

#include "vesk/display/AmpScale.h"
#include "vesk/display/AudioCalculator.h"
#include "vesk/display/AudioCanvas.h"
#include "vesk/display/AudioDisplaySource.h"
#include "vesk/display/AudioScaleInfo.h"
#include "vesk/display/AudioUpdater.h"
#include "vesk/display/FreqScale.h"
#include "vesk/display/MagScale.h"
#include "vesk/display/TimeScale.h"

#include "ui/core/DIBits.h"
#include "ui/core/Window.h"

#include "kvbase/util/CheckedValue.h"

#include <boost/signals2/signal.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

namespace UI {

// The window base of the waveform and spectrogram displays. It owns a source,
// creates a calculator for it, registers the calculator as a job with the
// updater and draws the picture the updater hands back. Every change of its
// scales, size, visibility or settings goes to the updater; a 100 ms timer
// repaints only the picture columns finished since the last tick and can tell
// when a new picture is complete. The wheel zooms the time scale.
// UI thread only; the updater outlives the display.
class AudioDisplay : public Window, public AudioCanvasWindow {
public:
    static constexpr uint32_t kTimerMs = 100;
    static constexpr uint32_t kSeparatorColour = 0xFF868686;

    // completionState: off, armed, cleared (a picture went away), delivered.
    enum Completion : int {
        kCompletionOff = 0,
        kCompletionArmed = 1,
        kCompletionCleared = 2,
        kCompletionDelivered = 3
    };

    // A finished picture (after SetCompletionSignal (true)), or none when the
    // source went away.
    boost::signals2::signal<void(const std::shared_ptr<DIBits>&)> pictureComplete;

    AudioDisplay(AudioCanvas* canvas, Frame* frame, Window* parent, const String& name, AudioUpdater* updater,
                 TimeScale* timeScale, AmpScale* ampScale, FreqScale* freqScale, MagScale* magScale);
    ~AudioDisplay() override;

    void Draw(DrawContext& context) override;
    void OnShow() override;
    void OnHide() override;
    void OnBoundsChanged() override;
    void OnAlphaChanged() override;
    void OnTimer(int id) override;
    bool OnMouseWheel(const MouseEvent&) override;

    virtual void OnSizeChanged();
    virtual void SetFineDetail(bool) {}
    virtual void SetDrawLaneSeparators(bool on) { drawLaneSeparators = on; }
    virtual bool IsOpaque() const { return false; }
    virtual std::shared_ptr<AudioCalculator> CreateCalculator(const std::shared_ptr<AudioDisplaySource>& source) = 0;

    // A null source changes nothing; the same source again starts a new job.
    void SetSource(const std::shared_ptr<AudioDisplaySource>& newSource);
    void ClearSource();
    void SetBackground(bool on);
    void SetFreqScaleType(int type);
    void SendSettings(size_t count, const uint8_t* bytes);
    void SetCompletionSignal(bool on) { completionState = on ? kCompletionArmed : kCompletionOff; }
    void SetFrozen(bool on);
    void SetKeepWhenHidden(bool on) { keepWhenHidden = on; }
    void SetWheelZoomEnabled(bool on) { wheelZoomEnabled = on; }
    // Handed to the next calculator created.
    void SetSingleLane(bool on) { singleLane = on; }
    // Stops the timer's repaints (and all drawing) while set.
    void SetDrawingSuspended(bool on) { drawingSuspended = on; }

    int GetLaneCount() const;
    value_range<int> GetLane(int lane) const;

    const std::shared_ptr<AudioDisplaySource>& GetSource() const { return source; }
    const std::shared_ptr<AudioCalculator>& GetCalculator() const { return calculator; }
    std::shared_ptr<DIBits> GetPicture() const { return picture.lock(); }
    // Held while the picture's pixels are read (the calculator's picture lock; none without a
    // calculator): a background run hands its columns over under it.
    std::unique_lock<std::mutex> LockPicture() const;
    bool IsBackground() const { return background; }
    int GetCompletionState() const { return completionState; }
    // Whether the picture is final: no job, a paused job, or every column done and an armed
    // completion delivered. A screenshot waits for this.
    bool IsPictureSettled() const;
    int GetFrozen() const { return frozen; }
    bool IsSingleLane() const { return singleLane; }
    TimeScale* GetTimeScale() const { return timeScale; }
    AmpScale* GetAmpScale() const { return ampScale; }
    FreqScale* GetFreqScale() const { return freqScale; }
    MagScale* GetMagScale() const { return magScale; }
    AudioUpdater* GetUpdater() const { return updater; }

protected:
    // Reads the calculator's progress: repaints the newly finished columns,
    // ends a freeze, fires pictureComplete.
    void UpdateProgress();
    AudioScaleInfo BuildScaleInfo() const;
    // Whether the display is visible with an own alpha above 0.
    bool IsActive() const { return IsVisible() && GetAlpha() != 0; }

private:
    void StartJob();
    void OnScaleChanged();
    void RearmCompletion();
    void ResizeJob();
    void ResetTrackers();
    void Activate();
    void Deactivate();

    AudioUpdater* updater;
    bool keepWhenHidden = false;
    std::shared_ptr<AudioDisplaySource> source;
    bool background = false;
    std::shared_ptr<AudioCalculator> calculator;
    std::weak_ptr<DIBits> picture;
    TimeScale* timeScale;
    AmpScale* ampScale;
    FreqScale* freqScale;
    MagScale* magScale;
    checked_value<unsigned> lastRunCount;
    checked_value<int> finalColumns;
    checked_value<int> previewColumns;
    checked_value<unsigned> armedRunCount;
    bool drawingSuspended = false;
    bool drawLaneSeparators = true;
    bool wheelZoomEnabled = true;
    float wheelZoomBase = 1.1f;
    bool singleLane = false;
    int frozen = 0;
    std::shared_ptr<DIBits> frozenCopy;
    // The copy at the display's size, as last drawn.
    std::shared_ptr<DIBits> frozenScaled;
    int completionState = kCompletionOff;
    // The size the last bounds change left, to tell a resize from a move.
    Size knownSize {0, 0};
    uint32_t timerId = 0;
};

} // namespace UI
