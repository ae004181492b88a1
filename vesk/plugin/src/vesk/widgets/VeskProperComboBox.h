/*
 * Declares a skinned combo box and the list window that it opens. The list works by row index and
 * reports "no row" as an empty optional. The combo box keeps its images, arrow rectangles and
 * colours as members, tells listeners what happens through its public signals, and holds its own
 * subscriptions in connections_. The inline setters show the refresh pattern: state is stored
 * first, then the palette or bounds handler is run again to derive everything that depends on it.
 */
#pragma once

#include "ui/controls/ComboBox.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <memory>
#include <optional>

namespace UI {

class DIBits;
class MIDIMapControl;
class StretchableBits;
class VeskProperComboBox;
class VeskProperPushButton;

// The product combo box's list: 18-pixel rows, the combo box's width less 8, opened 2 pixels in
// and 5 up from its bottom edge; the row under the pointer is highlighted. UI thread only.
class VeskProperComboBoxPopup : public ComboBoxPopup {
public:
    // Ten rows need 10 * 18 = 180 pixels of row space. GetRowHeight hands out the same constant to
    // callers that only know the base class.
    static constexpr int kRowHeight = 18;

    VeskProperComboBoxPopup(Native::HostWindow* host, ComboBox* comboBox);
    ~VeskProperComboBoxPopup() override;

    void Draw(DrawContext& context) override;
    void OnPaletteChanged() override;
    bool OnMouseMove(const MouseEvent&) override;
    Size GetPreferredSize() const override;
    Point GetPopupOffset() const override;
    // The index is optional so that "nothing highlighted" stays distinct from row 0.
    void SetHighlight(std::optional<unsigned> index) override;
    Rect GetItemRect(unsigned index) const override;
    int GetRowHeight() const override { return kRowHeight; }
    // An empty result stands for a point on no row; 0 could not, being a valid index.
    std::optional<unsigned> ItemAt(const Point& point) const override;
    void EnsureVisible(unsigned index) override;

    // The hover update for a point in popup coordinates.
    void HoverAtPoint(const Point& point);

private:
    uint32_t unselectedTextColor_ = 0;
    uint32_t selectedTextColor_ = 0;
    uint32_t outlineColor_ = 0;
    uint32_t fillColor_ = 0;
    uint32_t highlightColor_ = 0;
};

// The product's skinned combo box over an enumerated parameter: six styles, optional step
// arrows, a readout override, a MIDI-learn overlay beside it, the right click sending
// "Execute Knob Context" and each choice an undo step. Layout type "Combo Box". UI thread only.
class VeskProperComboBox : public ComboBox {
public:
    // Unscoped and based on int, so a style converts to the int that the constructors and style_
    // use without a cast.
    enum Style : int { Normal = 0, Screen = 1, Popup = 2, Freestanding = 3, Macro = 4, FX = 5 };
    static constexpr const char* kStyleTypeName = "Combo Box Style";
    static constexpr const char* kContextCommand = "Execute Knob Context";

    // Calls that stop at name or labelText land here, because the other overload has no default
    // for keyPath. The parameter pointer is then null.
    VeskProperComboBox(Frame* frame, Window* parent, const String& name, const String& labelText = String(),
                       Controller::EnumParam* param = nullptr, int style = Normal, unsigned itemCount = 0,
                       const char* const* itemLabels = nullptr, int winNudge = 0, int macNudge = 0);
    // A String as fifth argument selects this overload; a Controller::EnumParam pointer selects
    // the one above.
    VeskProperComboBox(Frame* frame, Window* parent, const String& name, const String& labelText, const String& keyPath,
                       int style = Normal, unsigned itemCount = 0, const char* const* itemLabels = nullptr,
                       int winNudge = 0, int macNudge = 0);
    ~VeskProperComboBox() override;

    // Owners connect to these directly. A listener that can die before the combo box should hold a
    // scoped connection, or its slot would be called after it is gone.
    boost::signals2::signal<void()> pressed;
    boost::signals2::signal<void()> context;
    boost::signals2::signal<void()> choosing;
    boost::signals2::signal<void()> edited;
    boost::signals2::signal<void()> focused;

    void Draw(DrawContext& context) override;
    Rect GetFocusRect() const override;
    void OnShow() override;
    void OnHide() override;
    void OnEnabledChanged() override;
    void OnBoundsChanged() override;
    void OnPaletteChanged() override;
    void OnFocusGained() override;
    bool OnMouseDown(const MouseEvent&) override;
    bool OnMouseUp(const MouseEvent&) override;
    bool OnRightMouseDown(const MouseEvent&) override;
    int GetMaxPopupHeight() const override { return maxPopupHeight_; }
    void SetControllerKeyPath(const String& keyPath) override;

    void SetStepArrows(bool shown, bool downStepsForward);
    void SetSelection(std::optional<unsigned> index);
    int GetPreferredWidth() const;
    int GetSelectionWidth() const;
    Rect GetTextRect() const;
    // An override that holds an empty string still counts: the test is whether the optional is
    // set, not what it contains.
    bool HasReadoutTextOverride() const { return readoutOverride_.has_value(); }
    void SetReadoutTextOverride(const std::optional<String>& text);
    void SetReadoutColorOverride(std::optional<uint32_t> color);
    std::optional<uint32_t> GetReadoutColorOverride() const { return readoutColorOverride_; }
    void SetToolTipText(const String& text) { SetToolTip(text); }
    void UpdateLabel();
    void FireEditSignals();
    // Runs the bounds handler by hand, for changes that affect the inner layout while the
    // control's own bounds stay the same. The call is virtual, so a derived class's override runs
    // too.
    void Relayout() { OnBoundsChanged(); }
    bool GetReadoutInfo(unsigned& font, String& text, Point& position) const;
    void StepUp();
    void StepDown();

    int GetStyle() const { return style_; }
    const String& GetKeyPath() const { return keyPath_; }
    MIDIMapControl* GetMIDIMapControl() const { return midiMap_; }
    VeskProperPushButton* GetUpButton() const { return upButton_; }
    VeskProperPushButton* GetDownButton() const { return downButton_; }
    const std::optional<String>& GetElidedOverride() const { return elidedOverride_; }
    Rect GetPreviousArrowRect() const { return previousArrow_; }
    Rect GetNextArrowRect() const { return nextArrow_; }
    Rect GetButtonArea() const { return buttonArea_; }
    // Views set it to colour the label with "DarkLabelTextColor".
    void SetDarkLabel(bool dark)
    {
        // The flag must be stored before the palette handler runs, since that handler is what
        // brings the colours up to date with it.
        darkLabel_ = dark;
        OnPaletteChanged();
    }

    // Elides to strictly below the width in the canvas font, with "...".
    static String Elide(const Window& window, const String& text, int width, unsigned font);

private:
    void Construct(int style, unsigned itemCount, const char* const* itemLabels, int winNudge, int macNudge, bool undo);
    void ApplyStyleLayout();
    void OnStylePropertyChanged();
    void RebuildBackground();
    void DrawReadout(DrawContext& context);
    void Step(bool towardsPrevious);
    bool ListOpen() const;
    bool Learning() const;

    int style_ = Normal;
    std::shared_ptr<StretchableBits> background_;
    std::shared_ptr<DIBits> styleArrow_;
    std::shared_ptr<DIBits> previousImage_;
    std::shared_ptr<DIBits> nextImage_;
    bool previousPressed_ = false;
    bool nextPressed_ = false;
    // Rect takes left, right, top, bottom with both ends included, so 0 to -1 is -1 - 0 + 1 = 0
    // pixels: an empty area until layout fills it in.
    Rect buttonArea_ {0, -1, 0, -1};
    Rect previousArrow_ {0, -1, 0, -1};
    Rect nextArrow_ {0, -1, 0, -1};
    Rect previousHit_ {0, -1, 0, -1};
    Rect nextHit_ {0, -1, 0, -1};
    bool stepArrows_ = false;
    bool downStepsForward_ = true;
    bool darkLabel_ = false;
    bool borderSet_ = false;
    uint32_t labelColor_ = 0, outlineColor_ = 0, popupOutlineColor_ = 0, fillColor_ = 0;
    uint32_t buttonOutlineColor_ = 0, buttonFillColor_ = 0, textColor_ = 0;
    uint8_t pressedAlpha_ = 255, unpressedAlpha_ = 255, disabledAlpha_ = 255;
    // These three are borrowed pointers: the combo box must not delete them, and they start out
    // null.
    MIDIMapControl* midiMap_ = nullptr;          // the parent's
    VeskProperPushButton* upButton_ = nullptr;   // the parent's
    VeskProperPushButton* downButton_ = nullptr; // the parent's
    int maxPopupHeight_ = kMaxPopupHeight;
    // Optional rather than an empty string, so that an override can blank the readout.
    std::optional<String> readoutOverride_;
    std::optional<String> elidedOverride_;
    std::optional<uint32_t> readoutColorOverride_;
    String keyPath_;
    // Declared last and therefore destroyed first: the scoped connections are cut while the other
    // members still exist, so no handler can reach a destroyed one.
    std::vector<boost::signals2::scoped_connection> connections_;
};

} // namespace UI
