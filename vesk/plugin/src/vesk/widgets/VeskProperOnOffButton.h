#pragma once

#include "ui/controls/OnOffButton.h"

#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace UI {

class DIBits;
class MIDIMapControl;
class StretchableBits;

// The product's two-state button on one boolean parameter, in one of 32 looks: skinned push
// buttons, round buttons, picker tabs, power and check-box looks, drop-down headers or plain text.
// A MIDI-learn overlay sits below it as a sibling; a right click sends the context request; undo
// steps go to the history when a parameter is given. Layout type "On Off Button". UI thread only.
class VeskProperOnOffButton : public OnOffButton {
public:
    enum Style : int {
        Normal,
        NormalRed,
        Round,
        RoundSmall,
        RoundExtrasmall,
        Expand,
        PushButton,
        Plain,
        MidiCC,
        PickerSolo,
        PickerMute,
        Mod,
        LFOPicker,
        ENVPicker,
        ENVPickerExpanded,
        EnvelopeProperty,
        LFOOnOff,
        ENVOnOff,
        Undock,
        Power,
        Popover,
        DropDown,
        DropDownLFO,
        SampleDisplay,
        AllViewSampleDisplay,
        Sample,
        VoiceMode,
        GlobalSmall,
        FXMode,
        Checkbox,
        CheckboxInverted,
        CheckboxFlipped
    };
    static constexpr int kStyleCount = 32;
    static constexpr const char* kStyleTypeName = "Proper On/Off Button Style";
    static constexpr const char* kContextCommand = "Execute Knob Context";
    static constexpr int kDefaultWidth = 62;

    VeskProperOnOffButton(Frame* frame, Window* parent, const String& name, const String& label, int style,
                          const String& keyPath);
    // A null parameter binds a private one holding false, without undo forwarding.
    VeskProperOnOffButton(Frame* frame, Window* parent, const String& name, const String& label, int style,
                          Controller::BoolParam* param);
    // The layout type's form: "Normal", no label, no parameter.
    VeskProperOnOffButton(Frame* frame, Window* parent, const String& name);
    ~VeskProperOnOffButton() override;

    boost::signals2::signal<void()> clickedSignal;
    // After every click, with the value it left.
    boost::signals2::signal<void(bool)> valueClickedSignal;

    void Draw(DrawContext& context) override;
    Rect GetFocusRect() const override;
    void OnBoundsChanged() override;
    void OnPaletteChanged() override;
    bool OnRightMouseDown(const MouseEvent&) override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;
    uint8_t GetDisabledAlpha() const override { return disabledAlpha_; }
    void OnPulse(int phase, uint8_t alpha) override;
    void AddUndoEntry() override;
    void SetControllerKeyPath(const String& keyPath) override;

    virtual void SetIcon(std::shared_ptr<DIBits> icon);
    virtual void EmitClicked() { clickedSignal(); }
    virtual void Relayout() { OnBoundsChanged(); }
    virtual bool GetMIDIMapLabel(unsigned& font, String& text, Point& position) const;

    void SetStyle(int style);
    // Ignored for an index at or past the canvas's font count.
    void SetFontIndex(unsigned index);
    void SetUndoForwarding(bool on);

    int GetStyle() const { return style_; }
    int GetIndex() const { return index_; }
    const String& GetLabel() const { return label_; }
    const String& GetKeyPath() const { return keyPath_; }
    std::optional<unsigned> GetLabelFont() const { return labelFont_; }
    MIDIMapControl* GetMIDIMapControl() const { return midiMap_; }
    Point GetMIDIMapPosition() const { return midiMapPosition_; }
    bool HasUndoForwarding() const { return undoForwarding_.connected(); }
    bool IsPointerInside() const { return pointerInside_; }
    // On normal, on pressed, off normal, off pressed; empty for the fixed-image styles.
    const std::array<std::shared_ptr<StretchableBits>, 4>& GetNineSlices() const { return slices_; }
    // In button coordinates: where the label text starts.
    Point GetLabelPosition() const;

private:
    void Initialise(bool forwardUndo);
    void ApplyStyle();
    void OnStyleChanged();
    void FitHeightToImage();
    bool IsVisuallyPressed() const { return IsPressed() && !IsRightButtonHeld(); }
    const std::shared_ptr<DIBits>& SliceImage(bool pressed) const;
    void DrawLabelCentred(DrawContext& context, const Rect& area, uint32_t color, unsigned alpha);
    // While the learn overlay shows, it draws its own copy of the label in the learn colour.
    bool OverlayDrawsLabel() const;
    void DrawOwnLook(DrawContext& context);

    int style_;
    int index_ = 1;
    String label_;
    String keyPath_;
    std::optional<unsigned> labelFont_;
    std::array<std::shared_ptr<StretchableBits>, 4> slices_;
    std::shared_ptr<DIBits> icon_;
    uint8_t unpressedAlpha_ = 0, pressedAlpha_ = 0, disabledAlpha_ = 0;
    uint32_t textColor_ = 0, fillColor_ = 0;
    MIDIMapControl* midiMap_ = nullptr; // the parent's
    Point midiMapPosition_;
    bool pointerInside_ = false;
    int pulsePhase_ = 0;
    uint8_t pulseAlpha_ = 0;
    boost::signals2::scoped_connection undoForwarding_;
    std::vector<boost::signals2::scoped_connection> connections_;
};

} // namespace UI
