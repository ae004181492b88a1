#pragma once

#include "ui/controls/Knob.h"

#include <boost/signals2/connection.hpp>

#include <array>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace UI {

class DIBits;
class MIDIMapControl;

// The product's rotary knob: a skinned face with a drawn tick, a label and a readout placed
// beside it (siblings, in the parent), a MIDI-learn overlay, value display modes (numbers, MIDI
// notes, beat-synced note values, pan) and keyboard, wheel, drag and typed edits of one float
// parameter. Edits reach the undo history as "Add to Undo Stack" requests. UI thread only.
class VeskKnob : public Knob {
public:
    enum Mode { Numeric, Midi, BeatSync, Pan };
    enum ReadoutPlacement { Above, Below, Right };
    enum Style { Normal, Small, Mod, FX, Macro };
    enum NotchType { NoNotch, Top, GainNormal, GainSend };

    static constexpr const char* kContextCommand = "Execute Knob Context";
    // The default span of the synced readout over the note-value table.
    static constexpr int kNoteIndexFirst = 18, kNoteIndexLast = 47;

    VeskKnob(Frame* frame, Window* parent, const String& name, const String& label, const String& keyPath, Style style,
             ReadoutPlacement placement, bool notch, Mode mode, int decimals, int readoutXOffset);
    VeskKnob(Frame* frame, Window* parent, const String& name, const String& label, Controller::FloatParam* param,
             Style style, ReadoutPlacement placement, bool notch, Mode mode, int decimals, int readoutXOffset);
    // The layout type's form: unbound, style Normal, readout below, one decimal.
    VeskKnob(Frame* frame, Window* parent, const String& name);
    ~VeskKnob() override;

    void Draw(DrawContext& context) override;
    Rect GetFocusRect() const override;
    void OnShow() override;
    void OnHide() override;
    void OnEnabledChanged() override;
    void OnBoundsChanged() override;
    void OnPaletteChanged() override;
    void OnFocusGained() override { InvalidateAll(); }
    void OnFocusLost() override { InvalidateAll(); }
    bool OnMouseDown(const MouseEvent&) override;
    bool OnDoubleClick(const MouseEvent&) override;
    bool OnRightMouseDown(const MouseEvent&) override;
    bool OnRightMouseUp(const MouseEvent&) override { return true; }
    bool OnMouseMove(const MouseEvent&) override;
    bool OnMouseWheel(const MouseEvent&) override;
    bool OnKeyDown(int key, unsigned flags, int repeat) override;
    bool OnKeyUp(int key, unsigned flags) override;
    float TransformValue(float value) override { return QuantizeValue(value); }
    void UpdateReadout() override;
    void RunInlineEdit() override;
    void SetControllerKeyPath(const String& keyPath) override;
    void OnControllerChanged() override;

    virtual float QuantizeValue(float value) const;
    virtual void UpdateTextAppearance();
    virtual bool GetLabelAnchor(String& text, Point& position) const;

    void SetLabelText(const String& text);
    void SetLabelVisible(bool visible);
    void SetReadoutLeftAligned(bool on);
    void SetMinusInfinityAtMinimum(bool on);
    void SetNotchType(NotchType type);
    void SetBeatSync(bool on);
    // The note-value table's entries the synced readout spans: first at the range's top, last at
    // its bottom. Ignored unless 0 <= first < last <= 47.
    void SetNoteIndexRange(int first, int last);
    std::pair<int, int> GetNoteIndexRange() const { return {noteIndexFirst_, noteIndexLast_}; }
    void SetPanReadout(bool on);
    void SetCentreText(const String& text);
    void SetShowPlusSign(bool on);
    void SetUnits(const String& units);
    void SetReadoutText(const String& text);
    // What accepted inline text does: true when it named a value (then set, with an undo step).
    bool ApplyTypedText(const String& text);

    float GetValue() const;
    value_range<float> GetDisplayRange() const { return GetValueRange(); }
    std::pair<float, float> GetKnobCentre() const;
    Style GetStyle() const { return style_; }
    Mode GetMode() const { return mode_; }
    NotchType GetNotchType() const { return notchType_; }
    float GetTickOffset() const { return tickOffset_; }
    const String& GetKeyPath() const { return keyPath_; }
    Text* GetLabel() const { return label_; }
    Text* GetReadoutText() const { return readoutText_; }
    MIDIMapControl* GetMIDIMapControl() const { return midiMap_; }
    std::optional<float> GetKeyboardDelta() const { return keyboardDelta_; }
    std::optional<float> GetControlRes() const { return controlRes_; }
    bool HasUndoRoute() const { return undoConnection_.connected(); }
    const std::shared_ptr<DIBits>& GetNotchImage() const { return notchImage_; }
    const std::shared_ptr<DIBits>& GetOverlayImage() const { return overlayImage_; }

    // The 48 note-value names; none for a text that is not one of them.
    static const std::array<String, 48>& NoteValueNames();
    static std::optional<int> ParseNoteValue(const String& text);
    // Round half away from zero of b0 + (x - a0) / (a1 - a0) * (b1 - b0); round(b0) when a0 = a1.
    static int MapIntRangeRounded(double x, double a0, double a1, double b0, double b1);
    // The index of the first name equal to the text, case ignored; none when none is.
    static std::optional<unsigned> FindName(const std::vector<String>& names, const String& text);

    // Owners set these directly.
    bool snapToInteger = false;
    // A right click is left to the parent.
    bool contextMenuDisabled = false;
    // The name the knob reports for its label instead of the label's text.
    std::optional<String> labelAnchorText;
    std::optional<int> labelOffsetX, labelOffsetY;

protected:
    // The drawn pointer line, and the alpha the face is drawn with.
    void DrawTick(DrawContext& context, unsigned alpha);
    unsigned FaceAlpha() const;

private:
    void Construct(const String& label, bool notch);
    void RegisterProperties(const String& label);
    void LoadSkins(bool notch);
    void ReloadNotch();
    void MakeUndoRoute();
    int IndexStep(int position, int step) const;
    bool StepPosition(float step, bool indexStepping);
    void ChangeValueBy(float change);
    bool PanReadout() const { return panReadout_ || mode_ == Pan; }
    void Relayout();

    Style style_;
    ReadoutPlacement placement_;
    bool readoutLeftAligned_ = false;
    int readoutXOffset_;
    Mode mode_;
    int noteIndexFirst_ = kNoteIndexFirst, noteIndexLast_ = kNoteIndexLast;
    bool panReadout_ = false;
    bool showPlusSign_ = false;
    bool minusInfinityAtMinimum_ = false;
    bool labelHidden_ = false;
    NotchType notchType_;
    bool notchFlag_;
    String centreText_ {"C"};
    String units_;
    std::optional<float> keyboardDelta_, controlRes_, controlResCoarse_, controlResFine_;
    float tickOffset_ = 0.0f;
    int wheelRemainder_ = 0;
    std::optional<float> storedValue_;
    bool keyEdited_ = false;
    uint8_t disabledAlpha_ = 255;
    std::shared_ptr<DIBits> backgroundImage_, overlayImage_, notchImage_;
    std::shared_ptr<DIBits> lineImage_;
    String keyPath_;
    String displayName_;
    Text* label_ = nullptr;
    Text* readoutText_ = nullptr;
    MIDIMapControl* midiMap_ = nullptr;
    int dragAnchorY_ = 0;
    double dragAnchorPosition_ = 0.0;
    boost::signals2::scoped_connection undoConnection_;
    std::vector<boost::signals2::scoped_connection> connections_;
};

} // namespace UI
