#pragma once

#include "vesk/display/AmpScale.h"
#include "vesk/display/AudioCanvas.h"
#include "vesk/display/FreqScale.h"
#include "vesk/display/MagScale.h"
#include "vesk/display/TimeScale.h"

#include "ui/core/Window.h"

#include <array>
#include <vector>

namespace UI {

// The window that holds the audio displays of one view on top of one another
// and tells the view's scales how large they are. The displays are its
// children (the window tree owns them). UI thread only.
class AudioDisplayFrame : public Window, public AudioCanvasWindow {
public:
    // All four scales given.
    AudioDisplayFrame(AudioCanvas* canvas, Frame* frame, Window* parent, const String& name, TimeScale* timeScale,
                      AmpScale* ampScale, FreqScale* freqScale, MagScale* magScale);
    ~AudioDisplayFrame() override;

    void OnBoundsChanged() override;

    // The rows the last layout left below the lanes.
    virtual int GetLeftoverRows() const { return leftoverRows; }
    // What the layout fills, in the frame window's coordinates.
    virtual Rect GetContentRect() const { return LocalBounds(); }

    void AddDisplay(Window* display);
    // Lays out again when any flag changed. The frame shows no rulers of its
    // own: the flags are for the views that place rulers beside it.
    void SetRulersVisible(bool top, bool bottom, bool left, bool right);
    const std::array<bool, 4>& GetRulersVisible() const { return rulersVisible; }
    const std::vector<Window*>& GetDisplays() const { return displays; }

protected:
    virtual void OnSizeChanged() { Layout(); }
    virtual void Layout() {}

    TimeScale* timeScale;
    AmpScale* ampScale;
    FreqScale* freqScale;
    MagScale* magScale;
    std::array<bool, 4> rulersVisible {true, true, true, true};
    std::vector<Window*> displays;
    int leftoverRows = 0;

private:
    Size knownSize {0, 0};
};

// The product frame: every display covers the whole window, its height cut so
// that every lane gets the same number of rows.
class VeskAudioDisplayFrame : public AudioDisplayFrame {
public:
    using AudioDisplayFrame::AudioDisplayFrame;
    ~VeskAudioDisplayFrame() override;

protected:
    void Layout() override;
};

} // namespace UI
