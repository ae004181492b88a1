#pragma once

#include "ui/core/Window.h"

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <optional>
#include <vector>

namespace UI {

class MultiText;
class Text;

// A text field edited in place: a click, the keypad Enter or F2 opens the inline text box over
// it; the confirmed text is read by the numeric rules, cleaned of forbidden characters and
// stored. A single-line field can elide its text and then shows the whole of it as its tool
// tip. Draws nothing itself: the inner text draws, subclasses add backgrounds and frames.
// UI thread only.
class Edit : public Window {
public:
    // The design tools pick it whole, never one of its parts.
    bool IsPickedWhole() const override { return true; }
    String GetAccessibleName() const override;
    std::optional<String> GetAccessibleValue() const override { return GetText(); }
    int32_t GetAccessibleRole() const override;
    bool HasAccessibleEnterShortcut() const override { return true; }
    String GetAccessibleDefaultAction() const override { return String("Edit"); }
    bool SetAccessibleValue(const String& text) override;
    void WriteAutomationClass(TestAutomation::AutomationResponse& response) override;
    enum Alignment : int32_t { kLeft = 0, kCentre = 1, kRight = 2 };

    // What the numeric reading of a text depends on; off while maximum < minimum.
    struct NumericRules {
        float minimum = 1.0f;
        float maximum = 0.0f;
        int decimalPlaces = 1;
        bool hexadecimal = false;
    };
    // Decimal text becomes the clamped value with the decimal places; with hexadecimal allowed,
    // a "0x" or "$" number becomes the clamped value in lower-case hexadecimal; anything else
    // becomes empty, except unprefixed text when hexadecimal is allowed. Infinities, NaN,
    // hexadecimal floating point and hexadecimal beyond 32 bits are not numbers. The value is
    // set only for a number, and then always finite and in range.
    static void ParseNumeric(const NumericRules& rules, String& text, std::optional<float>& value);
    static String FormatNumber(float value, int decimalPlaces);

    Edit(Frame* frame, Window* parent, const String& name, const String& text, bool multiLine);
    ~Edit() override;

    boost::signals2::signal<void()> EditStarted;
    boost::signals2::signal<void()> TextEdited; // every confirmation, changed or not
    boost::signals2::signal<void()> AltClicked;
    boost::signals2::signal<void()> TextChanged;

    virtual std::optional<int> GetCharacterIndexAt(const Point&) const { return std::nullopt; }

    const String& GetText() const { return text_; }
    void SetText(const String& text);
    void BeginInlineEdit();
    String FormatValue() const;
    void SetFont(std::optional<unsigned> font);
    void SetDrawBackground(bool on) { drawBackground_ = on; }
    bool GetDrawBackground() const { return drawBackground_; }
    void UpdateDisplayedText();
    void ParseNumericText(String& text);

    bool IsMultiLine() const { return multiLine_; }
    bool IsEditing() const { return editing_; }
    // The key that ended the last typing in place (Return, the keypad's Enter, Tab, Escape);
    // none when a click or anything else ended it.
    std::optional<int32_t> GetEndingKey() const { return endingKey_; }
    bool IsElided() const { return elided_; }
    std::optional<float> GetValue() const { return value_; }
    Text* GetTextChild() const { return text1_; }
    MultiText* GetMultiTextChild() const { return textN_; }

    // Owners set these after construction.
    Alignment alignment = kLeft;
    NumericRules numeric;
    std::optional<float> defaultValue; // what Alt-click restores
    int margin = 3;
    bool dimWhenDisabled = true;
    bool altClickSignal = false; // AltClicked instead of restoring the default
    bool inlineEditing = true;
    std::vector<uint8_t> forbiddenCharacters;
    std::optional<uint32_t> outlineColor;
    bool elide = false;

    bool IsTextEntry() const override { return true; }
    String GetAccessibleValueText() const override { return "Edit"; }
    // A control: a leaf of the accessibility tree.
    bool RefusesFocus() const override { return false; }
    void OnEnabledChanged() override;
    void OnBoundsChanged() override { Layout(); }
    void OnStyleRefresh() override;
    // The inner text follows the field's "Color" as it changes, not only on a style refresh.
    void OnColorChanged() override { OnStyleRefresh(); }
    void OnAlphaChanged() override;
    bool OnMouseDown(const MouseEvent&) override;
    bool OnKeyDown(int key, unsigned modifiers, int repeat) override;

private:
    void Layout();
    void RemoveForbidden(String& text) const;

    bool multiLine_;
    Text* text1_ = nullptr;
    MultiText* textN_ = nullptr;
    String text_;
    std::optional<float> value_;
    std::optional<int32_t> endingKey_;
    bool drawBackground_ = true;
    bool toolTipManaged_ = true;
    bool editing_ = false;
    bool elided_ = false;
};

} // namespace UI
