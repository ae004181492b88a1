#include "ui/controls/RadioButton.h"

#include "ui/controls/Text.h"
#include "ui/core/DrawContext.h"
#include "ui/core/PropertyTypes.h"

namespace UI {

namespace {

constexpr uint32_t kFillFallback = 0xFF000000u;
constexpr uint32_t kOutlineFallback = 0xFFEEEEEEu;
constexpr uint32_t kSelectedFallback = 0xFFEEEEEEu;

unsigned AlphaOf(uint32_t colour)
{
    return colour >> 24;
}

} // namespace

RadioButton::RadioButton(Frame* frame, Window* parent, const String& name, const String& buttonText)
    : Button(frame, parent, name, Momentary), ParamView<unsigned>(this, true)
{
    SetLayoutMode(kLayoutFull);
    label_ = new Text(frame, parent, String("RadioButton %1 Label Text").Arg(name), String(), std::nullopt,
                      kLayoutHidden, std::nullopt, std::nullopt, std::nullopt, true);
    labelConnection_ = label_->destroying.connect([this] { label_ = nullptr; });
    Clicked.connect([this] { OnClicked(); });
    selected_ = bound_ && HoldsNumber();
    valueConnection_ = GetController()->valueChanged.connect([this](const unsigned&) { OnParamValueChanged(); });
    OnParamValueChanged();
    AddProperty<unsigned>("ButtonNumber", PropertyType::kUInt, 0u);
    ConnectChanged("ButtonNumber", [this] { OnButtonNumberChanged(); });
    AddProperty<String>("ButtonText", PropertyType::kString, String());
    ConnectChanged("ButtonText", [this] { OnButtonTextChanged(); });
    if (!buttonText.IsEmpty()) {
        SetProperty<String>("ButtonText", buttonText);
        LayoutLabel();
    }
}

RadioButton::~RadioButton()
{
    valueConnection_.disconnect();
    labelConnection_.disconnect();
}

void RadioButton::SetSelected(bool selected)
{
    if (!bound_) {
        selected_ = selected;
    } else if (selected) {
        GetController()->SetValueWithGrab(buttonNumber_);
        selected_ = true;
    }
    InvalidateAll();
}

String RadioButton::GetButtonText() const
{
    return label_ != nullptr ? label_->GetProperty<String>("Text").ValueOr(String()) : String();
}

void RadioButton::SetButtonText(const String& text)
{
    if (label_ != nullptr)
        label_->SetText(text);
    LayoutLabel();
}

void RadioButton::OnClicked()
{
    if (selected_)
        return;
    GetController()->SetValueWithGrab(buttonNumber_);
    AddUndoEntry();
    selected_ = true;
    Selected();
    InvalidateAll();
}

void RadioButton::OnParamValueChanged()
{
    InvalidateAll();
    selected_ = HoldsNumber();
    ValueChanged();
}

void RadioButton::OnControllerChanged()
{
    if (GetController()->GetRange().IsEmpty()) {
        bound_ = false;
        return;
    }
    bound_ = true;
    valueConnection_ = GetController()->valueChanged.connect([this](const unsigned&) { OnParamValueChanged(); });
    selected_ = HoldsNumber();
    InvalidateAll();
}

void RadioButton::OnButtonNumberChanged()
{
    buttonNumber_ = GetProperty<unsigned>("ButtonNumber").ValueOr(0u);
    selected_ = HoldsNumber();
    InvalidateAll();
}

void RadioButton::OnButtonTextChanged()
{
    if (label_ != nullptr)
        label_->SetProperty<String>("Text", GetProperty<String>("ButtonText").ValueOr(String()));
    LayoutLabel();
}

void RadioButton::AddUndoEntry()
{
    const String prefix = GetUndoPrefix();
    if (prefix.IsEmpty())
        return;
    const unsigned value = GetController()->GetValue();
    UndoLabelSignal(String("%1: %2%3").Arg(prefix).Arg(GetController()->GetValueName(value)).Arg(GetUndoUnits()));
}

void RadioButton::LayoutLabel()
{
    OnBoundsChanged();
    if (label_ != nullptr && !label_->GetLabelText().IsEmpty())
        SetSize(Height() + labelSpacing + label_->Width(), label_->Height());
}

void RadioButton::OnBoundsChanged()
{
    if (label_ == nullptr)
        return;
    const Rect b = GetBounds();
    const int h = Height();
    const int y = b.top + 1 + (h / 2 - label_->Height() / 2) + labelYOffset;
    label_->SetBounds(b.left + h + labelSpacing, y, label_->Width(), label_->Height());
}

void RadioButton::Draw(DrawContext& context)
{
    const int h = Height();
    const Rect square {0, h - 1, 0, h - 1};
    const uint32_t fill = GetPaletteColor("RadioButtonFillColor").value_or(kFillFallback);
    const uint32_t outline = GetPaletteColor("RadioButtonOutlineColor").value_or(kOutlineFallback);
    context.DrawRect(square, 1, fill, AlphaOf(fill));
    context.DrawRect(square, 0, outline, AlphaOf(outline));
    if (selected_) {
        const uint32_t mark = GetPaletteColor("RadioButtonSelectedColor").value_or(kSelectedFallback);
        context.DrawRect({2, h - 3, 2, h - 3}, 1, mark, AlphaOf(mark));
    }
    Window::Draw(context);
}

void RadioButton::OnShow()
{
    if (label_ != nullptr)
        label_->Show();
}

void RadioButton::OnHide()
{
    if (label_ != nullptr)
        label_->Hide();
}

void RadioButton::OnEnabledChanged()
{
    Button::OnEnabledChanged();
    if (label_ != nullptr)
        label_->SetSubtreeAlpha(IsEnabled() ? 255 : GetDisabledAlpha());
}

void RadioButton::OnAlphaChanged()
{
    if (label_ != nullptr)
        label_->SetAlpha(GetAlpha());
}

String RadioButton::GetAccessibleName() const
{
    return GetLabel() != nullptr ? GetLabel()->GetLabelText() : String();
}

} // namespace UI
