#pragma once

#include "ui/controls/ScrubTextBase.h"

#include <boost/signals2/signal.hpp>

#include <optional>
#include <vector>

namespace UI {

class MIDIMapControl;
class TimeScale;

// The size of a range: last - first + 1, or 0 for an empty range (first above last).
double RangeSize(double first, double last);
// The drag and wheel step of a scrub text over the range.
double ComputeScrubStep(float first, float last);
// Half the samples one pixel column of the scale shows, so that a drag follows the display's zoom;
// none while the scale has no width or shows nothing.
std::optional<double> TimeScaleDragStep(const TimeScale* scale);

// A numeric readout of a double value of its own, changed by dragging, the wheel, the arrow and
// page keys or typing in place; changes reach the owner through signals. It blanks itself while
// MIDI-learn mode is on. Made in code by the options and time views. UI thread only.
class VeskDoubleScrubText : public ScrubTextBase<double> {
public:
    VeskDoubleScrubText(Frame* frame, Window* parent, const String& name, const String& caption = String(),
                        Window* companionLabel = nullptr);
    ~VeskDoubleScrubText() override;

    boost::signals2::signal<void(float)> nudged;
    boost::signals2::signal<void(const String&)> textEntered;
    boost::signals2::signal<void(float)> textValueApplied;
    boost::signals2::signal<void()> resetToDefault;
    boost::signals2::signal<void(float)> valueChanged;
    boost::signals2::signal<void(float)> userValueChanged;
    boost::signals2::signal<void(double)> userValueChangedDouble;
    boost::signals2::signal<void()> dragEnded;
    boost::signals2::signal<void()> wheelChanged;
    boost::signals2::signal<void()> keyboardEditEnded;
    boost::signals2::signal<void()> contextMenuRequested;
    boost::signals2::signal<void()> focusGained;

    void Draw(DrawContext& context) override;
    Rect GetFocusRect() const override;
    void OnEnabledChanged() override;
    void OnBoundsChanged() override;
    void OnPaletteChanged() override;
    void OnFocusGained() override { focusGained(); }
    bool OnRightMouseDown(const MouseEvent&) override;

    void UpdateText() override;
    virtual void OnValueSet(double) {}
    virtual bool Nudge(double base, float delta);
    virtual void ApplyText(const String& typed);
    virtual void ResetToDefault();
    virtual void SetToolTipText(const String& text) { SetToolTip(text); }
    virtual void OnLearnModeChanged();
    virtual bool GetLabelInfo(std::optional<unsigned>& font, String& text, Point& position) const;

    void SetValue(double value);
    void SetRange(double minimum, double maximum, bool recompute);
    void SetDecimalPlaces(int places);
    void SetUnits(const String& units);
    void SetDefaultValue(std::optional<double> value);
    void NudgeUp() { Nudge(value_, 1.0f); }
    void NudgeDown() { Nudge(value_, -1.0f); }
    // Opens the inline edit over the value; the accepted text goes through ApplyText.
    void EditInPlace();

    double GetValue() const { return value_; }
    int GetDecimalPlaces() const { return decimalPlaces_; }
    double GetScrubStep() const { return scrubStep_; }
    float GetKeyboardIncrement() const { return keyboardIncrement_; }
    double GetStep() const;
    MIDIMapControl* GetMIDIMapControl() const { return midiMap_; }

    // Owners set these directly.
    int fontId = 10;
    bool focusOnClick = true;
    bool wheelEnabled = true;
    bool panDisplay = false;
    bool showPlusSign = false;
    int alignment = 0;
    bool logScale = false;
    bool integerMode = false;
    bool smallValuePrecision = false;
    std::optional<int> zeroPadWidth;
    // Stretches the logarithmic scale: the whole range takes 100 x this of drag or wheel change.
    float logScaleParameter = 1.0f;
    double wheelMultiplier = 1.0;
    std::optional<float> stepOverride;
    // A time scale whose zoom sets the drag step; not owned, the owner keeps it alive or clears it.
    const TimeScale* stepSource = nullptr;
    std::optional<float> keyboardIncrementOverride;
    std::optional<int> fixedTextWidth;
    bool showUnderline = true;
    bool hideValueWhenDisabled = false;
    bool adaptivePrecision = true;
    bool postUndoLabels = false;

protected:
    // The scrub input: the value of its own, dragged from the value at the press, every change
    // through Nudge.
    double CurrentValue() const override { return value_; }
    bool MoveValue(double base, double delta) override { return Nudge(base, float(delta)); }
    double PixelStep() const override { return GetStep(); }
    double KeyUnit() const override { return keyboardIncrementOverride.value_or(keyboardIncrement_); }
    double WheelMultiplier() const override { return wheelMultiplier; }
    double WheelStepsPerNotch() const override { return 10.0; }
    bool DragsFromLastPoint() const override { return false; }
    // In logScale, a change on the linear step scale converted onto the logarithmic scale.
    double ShapeChange(double change) const override;
    unsigned FontIndex() const override { return unsigned(fontId); }
    void SetScrubCursor() override;
    void OpenInlineEdit() override { EditInPlace(); }
    void OnResetPress() override;
    bool OnPlainPress(const MouseEvent& event) override;
    void OnDragFinished() override;
    bool OnWheelTurned() override { return wheelEnabled; }
    void OnWheelStepped(bool changed, double before) override;
    void OnKeyEditClosed() override;
    bool OnShiftDoubleClick(const MouseEvent& event) override;

private:
    void SetValueInternal(double value);
    void UserChanged(double value);
    void PostUndoLabel();
    int BlockOffset(int block) const;

    String caption_;
    double value_ = 0.0;
    double minimum_ = 0.0, maximum_ = 1.0;
    std::optional<double> defaultValue_;
    std::optional<float> previousValue_;
    String units_;
    float keyboardIncrement_ = 1.0f;
    double scrubStep_ = 0.1;
    int decimalPlaces_ = 2;
    Window* companionLabel_;
    MIDIMapControl* midiMap_ = nullptr; // the parent's
    std::vector<boost::signals2::scoped_connection> connections_;
};

} // namespace UI
