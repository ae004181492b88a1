#pragma once

#include "ui/controls/CheckBox.h"

#include <boost/signals2/connection.hpp>

#include <memory>
#include <optional>
#include <vector>

namespace UI {

class DIBits;
class MIDIMapControl;

// The product's check box: a boolean parameter as a skinned box (check square, disclosure
// triangle, power button, pop-up box) with the base's label beside it, or, in the "Screen" style,
// a text line with an "On"/"Off" readout. A MIDI-learn overlay sits beside it; a right click sends
// the context request. UI thread only.
class VeskProperCheckBox : public CheckBox {
public:
    enum Style { Screen, Disclosure, DisclosureDown, SmallPower, LargePower, Popup, Popover };
    static constexpr const char* kContextCommand = "Execute Knob Context";

    VeskProperCheckBox(Frame* frame, Window* parent, const String& name, const String& label, const String& keyPath,
                       int style);
    // The layout type's form: "Large Power", no parameter.
    VeskProperCheckBox(Frame* frame, Window* parent, const String& name);
    ~VeskProperCheckBox() override;

    void Draw(DrawContext& context) override;
    Rect GetFocusRect() const override;
    void OnEnabledChanged() override;
    void OnBoundsChanged() override;
    void OnPaletteChanged() override;
    bool OnRightMouseDown(const MouseEvent&) override;
    bool OnRightMouseUp(const MouseEvent&) override { return true; }
    void SetControllerKeyPath(const String& keyPath) override;

    virtual MultiText* GetLabelWindow() const { return GetLabel(); }
    virtual bool GetMIDIMapLabel(unsigned& font, String& text, Point& position) const;

    int GetStyle() const { return style_; }
    const String& GetKeyPath() const { return keyPath_; }
    MIDIMapControl* GetMIDIMapControl() const { return midiMap_; }
    bool HasUndoForwarding() const { return undoForwarding_.connected(); }
    const std::shared_ptr<DIBits>& GetOnNormalImage() const { return onNormal_; }
    // A box whose style's images are drawn for a wider widget takes images of its own (off
    // normal, off pressed, on normal, on pressed) until the style changes.
    void SetImages(const char* offNormal, const char* offPressed, const char* onNormal, const char* onPressed);

    // The options view sets it.
    bool darkLabel = false;
    // When set, three one-pixel squares in it frame the box, from its own square outwards.
    std::optional<uint32_t> outlineColor;

private:
    void LoadImages();
    void OnStyleChanged();

    int style_;
    std::shared_ptr<DIBits> offNormal_, offPressed_, onNormal_, onPressed_;
    String keyPath_;
    MIDIMapControl* midiMap_ = nullptr;
    boost::signals2::scoped_connection undoForwarding_;
    std::vector<boost::signals2::scoped_connection> connections_;
};

} // namespace UI
