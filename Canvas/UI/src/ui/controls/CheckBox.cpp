/*
 * The checked state has no copy here: IsChecked reads the bound parameter and SetChecked writes
 * it. Clicks on the box or the label meet in Toggle, which goes through SetChecked and then
 * OnUserChange, where Toggled and the undo step follow. The label is a separate window beside the
 * box, so showing, hiding, enabling, alpha and bounds changes are each passed on to it by hand.
 */
#include "ui/controls/CheckBox.h"

#include "ui/controls/MultiText.h"
#include "ui/core/AccessibilityServer.h"
#include "ui/core/DrawContext.h"
#include "ui/core/Frame.h"
#include "ui/core/PlatformSupportFactory.h"
#include "ui/core/PropertyTypes.h"

namespace UI {

namespace {
constexpr unsigned kDisabledBoxAlpha = 68;
} // namespace

CheckBox::CheckBox(Frame* frame, Window* parent, const String& name, const String& label, const String& keyPath,
                   Options options)
    : Button(frame, parent, name, Momentary), ParamView<bool>(this, keyPath)
{
    SetupLabel(options, label);
}

CheckBox::CheckBox(Frame* frame, Window* parent, const String& name, const String& label, Controller::BoolParam* param,
                   Options options)
    : Button(frame, parent, name, Momentary), ParamView<bool>(this, param)
{
    SetupLabel(options, label);
}

CheckBox::~CheckBox() = default;

void CheckBox::SetupLabel(Options options, const String& label)
{
    SetLayoutMode(kLayoutFull);
    AddProperty<String>("Label", PropertyType::kString, label);
    // Later label changes arrive through the property: OnLabelChanged copies the text to the label
    // and lays both windows out again.
    ConnectChanged("Label", [this] { OnLabelChanged(); });
    label_ = std::make_unique<MultiText>(GetFrame(), GetParent(), String("CheckBox %1 Label Text").Arg(GetName()),
                                         label, 0u, true, Justification::kCenter, kLayoutFull, std::nullopt, false);
    // The check box deletes it, whichever of the two goes first.
    label_->SetDeleteWithParent(false);
    label_->SetLineSpacing(-3);
    label_->SetLayoutMode(kLayoutHidden);
    label_->SizeToFitHeight(std::nullopt);
    SetBounds(GetBounds().left, GetBounds().top, 100, 10);
    label_->SetEnabled(true);
    label_->clicked.connect([this] { OnLabelClicked(); });
    label_->doubleClicked.connect([this] { OnLabelClicked(); });
    Clicked.connect([this] { Toggle(); });
    if (!options.noAltReset)
        AltClicked.connect([this] { ResetToDefault(); });
    ParamView<bool>::Refresh();
}

bool CheckBox::IsChecked() const
{
    return GetController()->GetValue();
}

void CheckBox::SetChecked(bool checked)
{
    // An unchanged value causes neither a parameter write nor ValueChanged.
    if (checked == IsChecked())
        return;
    GetController()->SetValueWithGrab(checked);
    ValueChanged();
}

void CheckBox::Toggle()
{
    SetChecked(!IsChecked());
    InvalidateAll();
    OnUserChange();
}

void CheckBox::ResetToDefault()
{
    // Compared before and after, so resetting a parameter already at its default leaves no undo
    // step.
    const bool before = IsChecked();
    SetChecked(GetController()->GetDefaultValue());
    if (IsChecked() != before)
        OnUserChange();
}

void CheckBox::OnLabelClicked()
{
    if (!IsEnabled())
        return;
    // The label's click signals carry no modifiers, so they are read from the label. The focus
    // change is also done here, because the press landed on the label and not on the box.
    if ((label_->GetClickFlags() & MouseFlag::kAlt) != 0) {
        ResetToDefault();
        return;
    }
    if (focusOnClick)
        GetFrame()->SetFocusWindow(this);
    Toggle();
}

void CheckBox::OnUserChange()
{
    Toggled();
    AddUndoEntry();
}

void CheckBox::AddUndoEntry()
{
    const String prefix = GetUndoPrefix();
    if (prefix.IsEmpty())
        return;
    UndoLabelSignal(String("%1: %2").Arg(prefix).Arg(String(IsChecked() ? "On" : "Off")));
}

void CheckBox::OnLabelChanged()
{
    label_->SetText(GetProperty<String>("Label").ValueOr(String()));
    LayoutLabel();
}

void CheckBox::SetLabelXOffset(int offset)
{
    labelXOffset_ = offset;
    LayoutLabel();
}

void CheckBox::SetLabelYOffset(int offset)
{
    labelYOffset_ = offset;
    LayoutLabel();
}

void CheckBox::LayoutLabel()
{
    label_->SizeToFitWidth(std::nullopt);
    label_->SizeToFitHeight(std::nullopt);
    // The box is a square of the window's height at its left end. With height 10, spacing 4 and a
    // label 60 wide, the window becomes 74 by 10; without text it is 10 by 10.
    const int h = Height();
    if (label_->GetText().IsEmpty())
        SetSize(h, h);
    else
        SetSize(h + labelSpacing + label_->Width(), h);
    // Called even if the size came out the same: a new label offset moves only the label.
    OnBoundsChanged();
}

void CheckBox::UpdateLabelColour()
{
    if (autoLabelColour)
        label_->SetColor(GetColorProperty());
}

void CheckBox::OnValueChanged(bool)
{
    UpdateLabelColour();
    InvalidateAll();
}

void CheckBox::Draw(DrawContext& context)
{
    const unsigned alpha = IsEnabled() ? GetEffectiveAlpha() : kDisabledBoxAlpha;
    const int h = Height();
    const uint32_t colour = GetColorProperty();
    // Rect takes left, right, top, bottom, all inclusive. At height 10 the outline runs from 0 to
    // 9 and the filled square from 2 to 7, one clear pixel apart.
    context.DrawRect({0, h - 1, 0, h - 1}, 0, colour, alpha);
    if (IsChecked() && fillWhenChecked)
        context.DrawRect({2, h - 3, 2, h - 3}, 1, colour, alpha);
    Window::Draw(context);
}

Rect CheckBox::GetFocusRect() const
{
    Rect r = GetFrameRect();
    // A label of several lines can be taller than the box, so the focus frame takes its vertical
    // extent from the label. A label at top 20 with height 30 gives 22 to 47.
    if (label_->GetLines().size() > 1) {
        const Rect label = label_->GetFrameRect();
        r.top = label.top + 2;
        r.bottom = label.top + label_->Height() - 3;
    }
    return r;
}

void CheckBox::OnShow()
{
    label_->Show();
}

void CheckBox::OnHide()
{
    label_->Hide();
}

void CheckBox::OnEnabledChanged()
{
    label_->SetEnabled(IsEnabled());
    UpdateLabelColour();
    Button::OnEnabledChanged();
}

void CheckBox::OnBoundsChanged()
{
    if (!label_)
        return; // the base's first sizing, before the label exists
    const Rect b = GetBounds();
    const int h = Height();
    // Centres the label on the box; the result may lie above the box's top. With top 50, height 10
    // and a label 14 high, y is 50 + 1 + (5 - 7) = 49.
    const int y = b.top + 1 + (h / 2 - label_->Height() / 2) + labelYOffset_;
    const int x = b.left + h + labelSpacing + labelXOffset_;
    label_->SetBounds(x, y, label_->Width(), label_->Height());
    // The window's width takes in the label's space, so the label is raised to lie above it among
    // their siblings.
    if (GetParent() != nullptr && GetParent() == label_->GetParent())
        BringToFront(label_.get());
}

void CheckBox::OnAlphaChanged()
{
    label_->SetAlpha(GetAlpha());
}

int32_t CheckBox::GetAccessibleRole() const
{
    return Native::Role::kCheckButton;
}

int32_t CheckBox::GetAccessibleStateBits() const
{
    return IsChecked() ? Native::State::kChecked : Button::GetAccessibleStateBits();
}

bool CheckBox::SetAccessibleValue(const String& text)
{
    // Either word is taken in any case; other text is refused and the value stays. SetChecked is
    // used, so no undo step arises.
    const String lowered = text.ToLower();
    if (lowered == "true" || lowered == "false") {
        SetChecked(lowered == "true");
        return true;
    }
    return false;
}

} // namespace UI
