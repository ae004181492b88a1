#pragma once

#include "ui/controls/ScrubText.h"

#include <boost/signals2/connection.hpp>

#include <optional>
#include <vector>

namespace UI {

class MIDIMapControl;
class TimeScale;

// The product's small numeric field: a double value and range of its own, printed with automatic
// precision, a real minus sign, an optional plus sign and units over a dotted underline, with an
// optional label beneath; changed by the toolkit's drags, wheel and keys. Unbound, owners listen
// to valueChanged; bound by a key path, it mirrors the parameter and writes it. UI thread only.
class VeskScrubText : public ScrubText {
public:
    static constexpr const char* kContextCommand = "Execute Knob Context";

    VeskScrubText(Frame* frame, Window* parent, const String& name, const String& keyPath,
                  const String& label = String(), Window* externalLabel = nullptr);
    ~VeskScrubText() override;

    boost::signals2::signal<void(float)> valueChanged;
    boost::signals2::signal<void()> focusGained;

    void Draw(DrawContext& context) override;
    void OnBoundsChanged() override;
    void OnPaletteChanged() override;
    void OnFocusGained() override { focusGained(); }
    bool OnMouseDown(const MouseEvent&) override;
    bool OnRightMouseDown(const MouseEvent&) override;
    void UpdateText() override;
    bool StepValue(float delta) override;
    void SetControllerKeyPath(const String& keyPath) override;

    virtual void OnValueCommitted() {}
    virtual void ShowExternalLabel();
    virtual bool GetLabelAnchor(unsigned& font, String& text, Point& position) const;

    void Bind(const String& keyPath);
    void SetRange(double minimum, double maximum, bool apply);
    void SetValue(double value);
    void StepDown() { SetValue(value_ - 1.0); }
    void StepUp() { SetValue(value_ + 1.0); }
    void SetTextColor(uint32_t colour) { textColor_ = colour; }
    void SetShowPlusSign(bool on);
    void SetUnits(const String& units);
    // The value change of a drag from the start to the point.
    using ScrubText::DragDelta;
    double DragDelta(const Point& start, const Point& point, unsigned modifiers) const;
    double DragStep() const;

    double GetValue() const { return value_; }
    const String& GetShownText() const { return shown_; }
    MIDIMapControl* GetMIDIMapControl() const { return midiMap_; }
    bool HasUndoRoute() const { return undoRoute_.connected(); }

    // Owners set these directly.
    int fontId = 10;
    bool integerMode = false;
    bool logScale = false;
    bool fixedPrecision = false;
    std::optional<float> dragStep;
    // A time scale whose zoom sets the drag step when no fixed step is given; not owned.
    const TimeScale* scaleSource = nullptr;
    int alignment = 0; // 0 left, 1 centred, 2 right

protected:
    void OnValueChanged(float value) override;
    void StoreValue(double value);
    void SetShownText(const String& text) { shown_ = text; }
    struct Layout {
        int textWidth, height, x;
        Point labelOrigin;
    };
    Layout TextLayout() const;
    // In MIDI-learn mode the overlay stands in for the value and its labels, but only where it
    // shows: a value that cannot be learned stays readable.
    bool OverlayStandsIn() const;

private:
    double value_ = 0.0;
    double rangeMin_ = 1.0, rangeMax_ = 0.0;
    String label_;
    String shown_;
    uint32_t textColor_ = 0xFFFFFFFFu;
    bool showPlusSign_ = false;
    String units_;
    Window* externalLabel_;
    bool bound_ = false;
    String keyPath_;
    MIDIMapControl* midiMap_ = nullptr;
    boost::signals2::scoped_connection undoRoute_;
    std::vector<boost::signals2::scoped_connection> connections_;
};

} // namespace UI
