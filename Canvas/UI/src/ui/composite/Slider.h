#pragma once

#include "ui/core/Window.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <optional>
#include <vector>

namespace UI {

class Text;

// A linear slider: an integer thumb position from 0 to the pixels the thumb can travel, moved by
// the pointer, and a readout text placed beside it in the parent's coordinates. It knows no
// value: paging, key steps, fine drags, typed text, resets and gestures are signals its owner
// answers (normally a slider group), and the owner pushes the readout text back. The geometry is
// virtual so that skinned sliders supply their own track, thumb and buttons. UI thread only.
class Slider : public Window {
public:
    // The design tools pick it whole, never one of its parts.
    bool IsPickedWhole() const override { return true; }
    String GetAccessibleName() const override;
    std::optional<String> GetAccessibleValue() const override { return String("%1").ArgInt(GetPosition()); }
    std::optional<String> GetAccessibleLimit(bool minimum) const override;
    int32_t GetAccessibleRole() const override;
    bool HasAccessibleEnterShortcut() const override { return true; }
    String GetAccessibleDefaultAction() const override { return String("Edit"); }
    bool SetAccessibleValue(const String& text) override;
    boost::signals2::connection ConnectAccessibleChange(const std::function<void()>& changed) override;
    // A slider inside a group lets the group stand for it.
    Window* GetAccessibleFocusStandIn() override { return GetParent() != nullptr ? GetParent() : this; }
    // Press modes.
    static constexpr int kIdle = 0;
    static constexpr int kDragging = 1;
    static constexpr int kPageArmed = 2;
    static constexpr int kPaging = 3;
    static constexpr int kStepArmed = 4;
    static constexpr int kStepping = 5;
    static constexpr uint32_t kRepeatDelayMs = 500;
    static constexpr uint32_t kRepeatIntervalMs = 100;

    // Orientation 0 horizontal, 1 vertical.
    Slider(Frame* frame, Window* parent, const String& name, int orientation);
    ~Slider() override;
    using Window::SetPosition;

    boost::signals2::signal<void(int)> PositionChanged;
    boost::signals2::signal<void(int)> PositionDragged;
    boost::signals2::signal<void(int, int)> FineDragged; // start position, offset
    boost::signals2::signal<void()> Released;
    boost::signals2::signal<void()> EditRequested;
    boost::signals2::signal<void(const String&)> ValueTextEntered;
    boost::signals2::signal<void()> GestureBegan;
    boost::signals2::signal<void()> GestureEnded;
    boost::signals2::signal<void()> RightClicked;
    boost::signals2::signal<void(bool, int, bool)> StepButtonPressed; // increase, position, repeat
    boost::signals2::signal<void(bool, int, bool)> TrackPaged;        // increase, position, repeat
    // Increase, steps (none: the end of the range), the key's repeat count.
    boost::signals2::signal<void(bool, std::optional<int>, int)> KeyStepped;
    boost::signals2::signal<void()> KeyReleased;
    boost::signals2::signal<void()> DoubleClicked;
    boost::signals2::signal<void()> ResetRequested;
    boost::signals2::signal<void()> FocusRequested;
    boost::signals2::signal<void()> FocusGained;
    boost::signals2::signal<void()> FocusLost;
    boost::signals2::signal<void()> Pressed;
    boost::signals2::signal<void()> PressHandled;

    // Values above the maximum (a negative one read as unsigned) give the maximum.
    virtual void SetPosition(unsigned position);
    virtual void SetReadoutWidth(std::optional<int> width);
    virtual Point PointFromValue(float) const { return {0, 0}; }
    virtual float GetValue() const { return 0.0f; }
    virtual bool GetIgnoreShiftPresses() const { return ignoreShiftPresses; }
    virtual void SetIgnoreShiftPresses(bool ignore) { ignoreShiftPresses = ignore; }
    virtual void UpdateTravel();
    virtual bool HandlePress(const Point& point, unsigned flags);
    virtual Rect GetTrackRect() const { return LocalBounds(); }
    virtual Rect GetHitRect() const { return GetTrackRect(); }
    virtual void GetThumbExtents(int& before, int& after) const;
    virtual bool IsOnThumb(const Point& point) const;
    virtual bool AcceptsThumbPoint(const Point&) const { return true; }
    virtual Rect GetDecrementButtonRect() const { return {0, -1, 0, -1}; }
    virtual Rect GetIncrementButtonRect() const { return {0, -1, 0, -1}; }
    virtual Rect GetHorizontalReadoutRect() const;
    virtual Rect GetVerticalReadoutRect() const;
    virtual void GetEditGeometry(int& width, Point& centre) const;
    virtual int PositionFromPoint(const Point& point, bool clamp) const;
    virtual void LayoutReadoutVertical();
    virtual void LayoutReadoutHorizontal();
    virtual void LayoutReadout();
    virtual uint8_t GetDisabledAlpha() const { return 120; }

    void Draw(DrawContext& context) override;
    Rect GetFocusRect() const override;
    bool IsValueControl() const override { return true; }
    bool RefusesFocus() const override { return false; }
    String GetAccessibleValueText() const override { return String("Slider"); }
    bool GetAutomationInfo(const String& query, const String& second, AutomationPropertySink& sink) override;
    void OnEnabledChanged() override;
    void OnBoundsChanged() override;
    void OnAlphaChanged() override;
    void OnFocusGained() override { FocusGained(); }
    void OnFocusLost() override { FocusLost(); }
    void OnTimer(int id) override;
    bool OnMouseDown(const MouseEvent&) override;
    bool OnMouseUp(const MouseEvent&) override;
    bool OnDoubleClick(const MouseEvent&) override;
    bool OnRightMouseDown(const MouseEvent&) override;
    bool OnMouseMove(const MouseEvent&) override;
    bool OnKeyDown(int key, unsigned flags, int repeat) override;
    bool OnKeyUp(int key, unsigned flags) override;

    void EditValue();
    void SetPositionFromPoint(const Point& point);
    String GetReadoutText() const;
    void SetReadoutText(const String& text);
    void ShowReadout(bool show);
    bool IsReadoutVisible() const;
    void SetEditText(const String& text) { editText = text; }
    void SetReadoutGapX(int gap);
    void SetReadoutGapY(int gap);
    int GetReadoutWidth() const;
    bool IsPointOnSlider(const Point& point) const;

    int GetOrientation() const { return orientation_; }
    void SetOrientation(int orientation);
    int GetPosition() const { return position_; }
    int GetMaximum() const { return maximum_; }
    int GetPressMode() const { return pressMode_; }
    bool IsPressTimerRunning() const { return pressTimerRunning_; }
    Text* GetReadout() const { return readout_; }
    int GetReadoutHeight() const { return readoutHeight_; }
    int GetReadoutGapX() const { return readoutGapX_; }
    int GetReadoutGapY() const { return readoutGapY_; }

    // Plain options, set by owners and skinned subclasses.
    bool centredReadout = true;
    bool focusOnPress = true;
    std::optional<int> editAlignment;
    bool inlineEditing = true;
    bool swappedHomeEnd = false;
    bool pageOnTrackClick = false;
    bool doubleClickEdits = true;
    bool rightClickPositions = false;
    bool consumeOutsidePresses = true;
    bool ignoreShiftPresses = false;
    std::optional<int> horizontalReadoutHeight;
    std::optional<int> verticalReadoutHeight;
    int thumbLength = 15;
    std::optional<int> markerPosition;
    std::vector<int> snapPositions;
    std::vector<int> refusedKeys;
    std::optional<String> editText;

protected:
    bool HoldsCapture() const;
    void TakeFocusOrAsk();
    void StartPressTimer(uint32_t interval, bool repeat);
    void StopPressTimer();
    int ReadoutTextWidth() const;
    int ReadoutTextHeight() const;
    // The readout rectangle of the slider's orientation.
    Rect OwnReadoutRect() const { return orientation_ == 1 ? GetVerticalReadoutRect() : GetHorizontalReadoutRect(); }

private:
    int orientation_;
    Text* readout_ = nullptr;
    int readoutWidth_ = 50;
    int readoutHeight_ = 0;
    std::optional<int> readoutWidthOverride_;
    int readoutGapX_ = 5;
    int readoutGapY_ = 0;
    int pressMode_ = kIdle;
    uint32_t pressTimer_ = 0;
    bool pressTimerRunning_ = false;
    std::optional<int> dragOffset_;
    int position_ = 0;
    int maximum_ = 1;
    std::optional<int> dragStart_;
};

} // namespace UI
