/*
 * Keeps no on/off flag of its own: the state is read from the bound parameter each time it is
 * needed. A click or Alt-click writes the parameter, whose change signal comes back through
 * OnValueChanged and repaints the button. Drawing then picks the image and caption colour from
 * that value and the pressed state. The caption lives in a window property, so a change to it
 * repaints as well.
 */
#include "ui/controls/OnOffButton.h"

#include "ui/core/AutomationRequests.h"
#include "ui/core/Canvas.h"
#include "ui/core/DIBits.h"
#include "ui/core/DrawContext.h"
#include "ui/core/Font.h"
#include "ui/core/PropertyTypes.h"

namespace UI {

// PixmapButton is the first base, so the window part already exists when ParamView registers its
// key-path property on it.
OnOffButton::OnOffButton(Frame* frame, Window* parent, const String& name, Mode mode, const String& keyPath)
    : PixmapButton(frame, parent, name, mode), ParamView<bool>(this, keyPath)
{
    Initialise();
}

OnOffButton::OnOffButton(Frame* frame, Window* parent, const String& name, Mode mode, Controller::BoolParam* param)
    : PixmapButton(frame, parent, name, mode), ParamView<bool>(this, param)
{
    Initialise();
}

OnOffButton::~OnOffButton() = default;

void OnOffButton::Initialise()
{
    toggleEnabled = true;
    // ParamView's constructor has refreshed once already, but virtual calls made there stop at its
    // own empty OnValueChanged; this call reaches the override.
    ParamView<bool>::Refresh();
    AddProperty<String>("Caption", PropertyType::kString, String());
    ConnectChanged("Caption", [this] { Redraw(); });
    Clicked.connect([this] { OnClicked(); });
    AltClicked.connect([this] { OnAltClicked(); });
}

bool OnOffButton::IsOn() const
{
    return GetController()->GetValue();
}

void OnOffButton::SetOn(bool on)
{
    if (on == IsOn())
        return;
    GetController()->SetValueWithGrab(on);
    Changed();
}

void OnOffButton::OnClicked()
{
    if (!toggleEnabled)
        return;
    SetOn(!IsOn());
    Redraw();
    AddUndoEntry();
}

void OnOffButton::OnAltClicked()
{
    const bool before = IsOn();
    GetController()->SetValueWithGrab(GetController()->GetDefaultValue());
    // Comparing the value before and after means that a button already at its default adds no undo
    // step.
    if (IsOn() != before)
        AddUndoEntry();
}

void OnOffButton::AddUndoEntry()
{
    // Runs after the parameter was written, so the label names the new state: with prefix "Mute",
    // switching on gives "Mute: On". An empty prefix means no undo step.
    const String prefix = GetUndoPrefix();
    if (prefix.IsEmpty())
        return;
    UndoLabelSignal(prefix + ": " + (IsOn() ? "On" : "Off"));
}

void OnOffButton::OnValueChanged(bool)
{
    Redraw();
}

void OnOffButton::SetImages(std::shared_ptr<DIBits> on, std::shared_ptr<DIBits> onPressed, std::shared_ptr<DIBits> off,
                            std::shared_ptr<DIBits> offPressed)
{
    onImage_ = std::move(on);
    onPressedImage_ = std::move(onPressed);
    offImage_ = std::move(off);
    offPressedImage_ = std::move(offPressed);
    // Only the off image sets the size: at 40 by 20 the button becomes 40 by 20, whatever the
    // others measure. Without one the size stays.
    if (offImage_ && !offImage_->IsEmpty())
        SetSize(offImage_->Width(), offImage_->Height());
    Redraw();
}

void OnOffButton::SetCaptionColors(uint32_t on, uint32_t onPressed, uint32_t off, uint32_t offPressed)
{
    onColor_ = {on, true};
    onPressedColor_ = {onPressed, true};
    offColor_ = {off, true};
    offPressedColor_ = {offPressed, true};
    Redraw();
}

String OnOffButton::GetCaption() const
{
    return GetProperty<String>("Caption").ValueOr(String());
}

void OnOffButton::SetCaption(const String& caption)
{
    SetProperty<String>("Caption", caption);
}

String OnOffButton::GetAccessibleDescriptionText() const
{
    const String caption = GetCaption();
    return caption.IsEmpty() ? Object::GetName() : caption;
}

std::shared_ptr<DIBits> OnOffButton::CurrentImage() const
{
    const bool on = IsOn();
    if (IsPressed())
        return on ? onPressedImage_ : offPressedImage_;
    return on ? onImage_ : offImage_;
}

uint32_t OnOffButton::CurrentCaptionColor() const
{
    const bool on = IsOn(), pressed = IsPressed();
    if (on)
        return (pressed ? onPressedColor_ : onColor_).color;
    return (pressed ? offPressedColor_ : offColor_).color;
}

void OnOffButton::Draw(DrawContext& context)
{
    PixmapButton::Draw(context);
    const String caption = GetCaption();
    Canvas* canvas = GetCanvas();
    if (caption.IsEmpty() || canvas == nullptr)
        return;
    const std::shared_ptr<Font> font = canvas->GetFont(checked_value<unsigned>(captionFont.value_or(0)), false);
    if (!font)
        return;
    const int textWidth = font->GetStringWidth(caption);
    // Centres the caption: in a width of 100, a text of 40 starts at x 30. One of 120 starts at
    // -10 and overhangs both sides equally.
    context.DrawText(font.get(), {(Width() - textWidth) / 2, (Height() - font->GetLineHeight()) / 2}, caption,
                     CurrentCaptionColor(), GetEffectiveAlpha());
}

void OnOffButton::WriteAutomationClass(TestAutomation::AutomationResponse& response)
{
    TestAutomation::SetClassName<OnOffButton>(response);
    response.SetBool(IsOn(), "isOn");
    TestAutomation::Dispatch("GetInfo", this, response);
}

} // namespace UI
