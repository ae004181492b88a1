#pragma once

#include "ui/core/Window.h"

#include <boost/signals2/signal.hpp>

namespace UI {

// An integer position in an inclusive range with a page size, moved by two step buttons, the
// track, a thumb drag and the wheel. Where the buttons and the track are and how the bar looks
// belong to a subclass. An empty range (maximum < minimum) leaves only ScrolledPastEnd on the
// buttons. UI thread only.
class ScrollBar : public Window {
public:
    enum PressMode { kNone = 0, kThumbDrag = 1, kTrackPaging = 2, kDecrement = 3, kIncrement = 4 };

    // Orientation 0 horizontal (x), 1 vertical (y).
    ScrollBar(Frame* frame, Window* parent, const String& name, int orientation);
    ~ScrollBar() override;

    boost::signals2::signal<void(int)> PositionChanged;
    boost::signals2::signal<void(bool)> ScrolledPastEnd; // true at the end, false at the start

    virtual int GetThumbLength() const;
    virtual Rect GetDecrementButtonRect() const = 0;
    virtual Rect GetIncrementButtonRect() const = 0;
    virtual Rect GetTrackRect() const = 0;
    virtual int GetMinimumThumbLength() const = 0;
    virtual int GetRepeatDelay() const { return 200; }
    virtual int GetRepeatInterval() const { return 100; }

    // The owner's configuration; emits nothing.
    void SetRange(int minimum, int maximum, int position, int pageSize);
    bool HasRange() const { return maximum_ >= minimum_; }
    // The user's moves: emit PositionChanged when the position changed.
    void StepBy(int delta);
    void SetPositionAndNotify(int position);
    void UpdateThumb();
    int GetTrackLength() const;
    void EndPress();

    int GetOrientation() const { return orientation_; }
    int GetPosition() const { return position_; }
    int GetPageSize() const { return pageSize_; }
    int GetMinimum() const { return minimum_; }
    int GetMaximum() const { return maximum_; }
    int GetThumbOffset() const { return thumbOffset_; }
    int GetCurrentThumbLength() const { return thumbLength_; }
    int GetPressMode() const { return pressMode_; }
    bool IsDelayTimerRunning() const { return delayRunning_; }
    bool IsRepeatTimerRunning() const { return repeatRunning_; }

    // Settable by whoever owns the bar: units per notch, and whether they are positions or pixels.
    float wheelStep = 40.0f;
    bool wheelInValueUnits = true;

    void OnSizeChanged();
    void OnBoundsChanged() override { OnSizeChanged(); }
    void OnTimer(int id) override;
    bool OnMouseDown(const MouseEvent&) override;
    bool OnMouseUp(const MouseEvent&) override;
    bool OnMouseMove(const MouseEvent&) override;
    bool OnMouseWheel(const MouseEvent&) override;

private:
    int Along(const Point& point) const; // the point's coordinate along the track
    int PixelToPosition(double pixel, int span) const;
    void MoveTo(int target); // clamps, stores and notifies
    void StartPress(int mode);
    void StartDelay();
    void StopTimers();

    int orientation_;
    int position_ = 0;
    int pageSize_ = 100;
    int minimum_ = 0;
    int maximum_ = 100;
    int thumbOffset_ = 0;
    int thumbLength_ = 0;
    int grabOffset_ = 0;
    bool grabbed_ = false;
    int pressMode_ = kNone;
    int delayTimer_ = 0;
    bool delayRunning_ = false;
    int repeatTimer_ = 0;
    bool repeatRunning_ = false;
};

} // namespace UI
