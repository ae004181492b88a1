#include "ui/composite/Edit.h"

#include "ui/controls/MultiText.h"
#include "ui/controls/Text.h"
#include "ui/core/AccessibilityServer.h"
#include "ui/core/AutomationRequests.h"
#include "ui/core/Cursor.h"
#include "ui/core/Frame.h"
#include "ui/core/PlatformSupportFactory.h"
#include "ui/core/TestAutomation.h"
#include "ui/core/VirtualKeys.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace UI {

namespace {

// Letters other than an exponent mark "inf", "nan" and hexadecimal floating point, which the
// C library would read.
bool LooksDecimal(const String& text)
{
    for (unsigned i = 0; i < text.Length(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text.CStr()[i]);
        if (((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) && c != 'e' && c != 'E')
            return false;
    }
    return true;
}

std::optional<uint32_t> ParseHex32(const std::string& digits)
{
    if (digits.empty())
        return std::nullopt;
    uint64_t value = 0;
    for (const char c : digits) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::nullopt;
        value = value * 16 + static_cast<uint64_t>(digit);
        if (value > 0xFFFFFFFFu)
            return std::nullopt;
    }
    return static_cast<uint32_t>(value);
}

std::string RemoveAll(std::string text, const std::string& part)
{
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at))
        text.erase(at, part.size());
    return text;
}

} // namespace

String Edit::FormatNumber(float value, int decimalPlaces)
{
    return String("%1").ArgFloat(value, std::clamp(decimalPlaces, 0, 99));
}

void Edit::ParseNumeric(const NumericRules& rules, String& text, std::optional<float>& value)
{
    value.reset();
    if (text.IsEmpty() || !(rules.maximum >= rules.minimum))
        return;
    if (LooksDecimal(text)) {
        const checked_value<float> number = text.ToFloat();
        if (number && std::isfinite(*number)) {
            value = std::clamp(*number, rules.minimum, rules.maximum);
            text = FormatNumber(*value, rules.decimalPlaces);
            return;
        }
    }
    if (!rules.hexadecimal) {
        text = String();
        return;
    }
    const std::string typed(text.CStr(), text.Length());
    const std::string prefix = typed.rfind("0x", 0) == 0 ? "0x" : typed.rfind('$', 0) == 0 ? "$" : "";
    if (prefix.empty())
        return; // neither number nor prefix: kept as typed
    const std::optional<uint32_t> number = ParseHex32(RemoveAll(typed, prefix));
    if (!number) {
        text = String();
        return;
    }
    const float parsed = static_cast<float>(*number);
    const float stored = std::clamp(parsed, rules.minimum, rules.maximum);
    value = stored;
    // Shown as stored, like the decimal path: "0x1ff" clamped to 255 reads "0xff". Unclamped, the
    // digits stay exact where a float would round them.
    char digits[24];
    if (stored == parsed)
        std::snprintf(digits, sizeof digits, "0x%x", static_cast<unsigned>(*number));
    else if (stored >= 0.0f && stored == std::floor(stored))
        std::snprintf(digits, sizeof digits, "0x%llx", static_cast<unsigned long long>(stored));
    else
        digits[0] = 0;
    text = digits[0] != 0 ? String(digits) : FormatNumber(stored, rules.decimalPlaces);
}

Edit::Edit(Frame* frame, Window* parent, const String& name, const String& text, bool multiLine)
    : Window(frame, parent, name), multiLine_(multiLine), text_(text)
{
    SetLayoutMode(0);
    if (multiLine_)
        textN_ = new MultiText(frame, this, "Edit MultiText", text_, std::nullopt, false,
                               static_cast<Justification>(alignment), kLayoutFull, std::nullopt, false);
    else
        text1_ = new Text(frame, this, "Edit Text", text_, std::nullopt, kLayoutHidden, std::nullopt, std::nullopt,
                          std::nullopt, true);
    SetCursor(Cursor::FromKind(static_cast<unsigned>(CursorKind::IBeam)), false);
    // Sized, not locked: a layout or its owner sets the field's own size.
    SetBounds(GetBounds().left, GetBounds().top, 100, 20);
}

Edit::~Edit() = default;

String Edit::FormatValue() const
{
    return value_ ? FormatNumber(*value_, numeric.decimalPlaces) : String();
}

void Edit::ParseNumericText(String& text)
{
    ParseNumeric(numeric, text, value_);
}

void Edit::RemoveForbidden(String& text) const
{
    if (forbiddenCharacters.empty())
        return;
    std::string kept(text.CStr(), text.Length());
    std::erase_if(kept, [this](char c) {
        return std::find(forbiddenCharacters.begin(), forbiddenCharacters.end(), static_cast<uint8_t>(c)) !=
               forbiddenCharacters.end();
    });
    text = String(kept.c_str(), static_cast<unsigned>(kept.size()));
}

void Edit::SetText(const String& text)
{
    String parsed = text;
    ParseNumericText(parsed);
    if (parsed == text_)
        return;
    text_ = parsed;
    UpdateDisplayedText();
    Layout();
    TextChanged();
}

void Edit::SetFont(std::optional<unsigned> font)
{
    if (text1_ != nullptr)
        text1_->SetFont(font);
    if (textN_ != nullptr)
        textN_->SetFont(font);
    Layout();
}

void Edit::UpdateDisplayedText()
{
    if (textN_ != nullptr) {
        textN_->SetText(text_);
        return;
    }
    String shown = text_;
    elided_ = false;
    if (elide) {
        shown = text1_->Elide(text_, Width() - 2 * margin, 0);
        elided_ = !(shown == text_);
    }
    text1_->SetText(shown);
    if (toolTipManaged_ && !HasToolTipChanged())
        toolTipManaged_ = false;
    if (!toolTipManaged_)
        SetToolTip(elided_ ? text_ : String());
}

void Edit::Layout()
{
    if (textN_ != nullptr) {
        textN_->SetBounds(margin, margin, Width() - 2 * margin, Height() - 2 * margin);
        return;
    }
    if (text1_ == nullptr)
        return;
    const int w = text1_->MeasureString(text1_->GetLabelText());
    const int x = alignment == kCentre ? (Width() - w) / 2 : alignment == kRight ? Width() - margin - w : margin;
    text1_->SetPosition(x, Height() / 2 - text1_->Height() / 2);
    UpdateDisplayedText();
}

void Edit::BeginInlineEdit()
{
    if (!inlineEditing || editing_)
        return;
    EditStarted();
    String typed = text_;
    TestAutomation::Log("EditText", "InLineEdit", 0);
    editing_ = true;
    Invalidate();
    const Rect frameRect = GetFrameRect();
    const Point centre {frameRect.left + Width() / 2, multiLine_ ? frameRect.top + 10 : frameRect.top + Height() / 2};
    const bool confirmed = Native::PlatformSupportFactory::Instance().RunInlineTextEdit(
        *GetFrame(), centre, typed, Width(), forbiddenCharacters, 0, static_cast<int>(alignment), &endingKey_);
    editing_ = false;
    Invalidate();
    if (!confirmed)
        return;
    ParseNumericText(typed);
    RemoveForbidden(typed);
    text_ = typed;
    UpdateDisplayedText();
    Layout();
    TextEdited();
}

bool Edit::OnMouseDown(const MouseEvent& event)
{
    if (editing_)
        return true;
    if (event.modifiers.Alt()) {
        if (altClickSignal) {
            AltClicked();
            return true;
        }
        if (defaultValue) {
            value_ = defaultValue;
            text_ = FormatValue();
            UpdateDisplayedText();
            Layout();
            TextEdited();
            return true;
        }
    }
    TakeFocus();
    if (!editing_)
        BeginInlineEdit();
    return true;
}

bool Edit::OnKeyDown(int key, unsigned, int)
{
    if (key != VirtualKey::kKeypadEnter && key != VirtualKey::kF2)
        return false;
    BeginInlineEdit();
    return true;
}

void Edit::OnEnabledChanged()
{
    if (dimWhenDisabled)
        SetSubtreeAlpha(IsEnabled() ? 255 : 120);
}

void Edit::OnStyleRefresh()
{
    if (text1_ != nullptr)
        text1_->SetColor(GetColorProperty());
    if (textN_ != nullptr)
        textN_->SetColor(GetColorProperty());
}

void Edit::OnAlphaChanged()
{
    if (text1_ != nullptr)
        text1_->SetAlpha(GetAlpha());
    if (textN_ != nullptr)
        textN_->SetAlpha(GetAlpha());
}

String Edit::GetAccessibleName() const
{
    return Native::CutSuffix(Native::CutSuffix(GetName(), " Edit"), " Text");
}

int32_t Edit::GetAccessibleRole() const
{
    return Native::Role::kText;
}

bool Edit::SetAccessibleValue(const String& text)
{
    SetText(text);
    TextEdited();
    return true;
}

void Edit::WriteAutomationClass(TestAutomation::AutomationResponse& response)
{
    TestAutomation::SetClassName<Edit>(response);
    response.SetString(GetText().CStr(), "text");
}

} // namespace UI
