/*
 * Builds a slider together with its texts and keeps them laid out around it. The slider is a child
 * of the group, while the label, second label and unit label are its siblings, so they are placed
 * from the group's own bounds. A change of the "Label" property runs ApplyLabel, which creates or
 * removes the second label and then lays everything out again. Values and positions pass through
 * the special end values first and fall back to SliderGroup. Without a slider the layout returns
 * early.
 */
#include "ui/composite/SimpleSliderGroup.h"

#include "ui/composite/Slider.h"
#include "ui/controls/Text.h"
#include "ui/core/PropertyTypes.h"

namespace UI {

namespace {

// Keeps the top edge and moves only sideways. Half the width is rounded down: a window 41 wide
// centred at 100 starts at 80.
void CentreHorizontallyAt(Window& window, int x)
{
    window.SetPosition(x - window.Width() / 2, window.GetBounds().top);
}

} // namespace

SimpleSliderGroup::SimpleSliderGroup(Frame* frame, Window* parent, const String& name, const String& label,
                                     Orientation orientation, Controller::FloatParam* controller, bool noSlider)
    : SliderGroup(frame, parent, name, String(), orientation, controller)
{
    label_ = MakeLabel(String(" Label"), String());
    AddProperty<String>("Label", String(PropertyType::kString), label);
    ownConnections_.emplace_back(ConnectChanged("Label", [this] { ApplyLabel(); }));
    unitLabel_ = new Text(frame, parent, name + " Unit Label", String(), std::nullopt, kLayoutFull, std::nullopt,
                          std::nullopt, std::nullopt, true);
    unitLabel_->SetDeleteWithParent(false);
    if (!noSlider) {
        // The label and unit label must exist before slider_ is set. OnBoundsChanged uses a null
        // slider_ as its sign to return early, and past that test it dereferences both texts.
        slider_ = new Slider(frame, this, name + " Slider", static_cast<int>(orientation));
        ConnectSlider();
        if (orientation == Orientation::kVertical)
            Resize({41, 100});
        else
            Resize({100, 21});
        UpdateReadout();
        UpdateSliderPosition();
        Text* readout = slider_->GetReadout();
        Slider* slider = slider_;
        ownConnections_.emplace_back(readout->clicked.connect([slider] { slider->EditValue(); }));
        readout->SetEnabled(true);
    }
    // The property received its text before the handler was connected, so the first split has to
    // be run here.
    ApplyLabel();
    const Rect r = label_->GetBounds();
    // Edges are inclusive: a label from 10 to 25 is 16 high and gets -18. In the vertical layout
    // its bottom then lies 3 above the group's top, leaving two free rows.
    SetProperty<int>("Label Y Offset", r.top - r.bottom - 3);
    OnPaletteChanged();
    ParamView<float>::Refresh();
}

// The connected handlers use the group and its slider, so they are cut before the base class is
// torn down.
SimpleSliderGroup::~SimpleSliderGroup()
{
    ownConnections_.clear();
    LabelPressed.disconnect_all_slots();
}

// Parented to the group's parent, not to the group. The first label is made while label_ is still
// null and gets no colour; a later one copies the first label's colour so that both lines match.
Text* SimpleSliderGroup::MakeLabel(const String& suffix, const String& text)
{
    Text* t = new Text(GetFrame(), GetParent(), GetName() + suffix, text, std::nullopt, kLayoutHidden, std::nullopt,
                       label_ != nullptr ? std::optional<uint32_t>(label_->GetColorProperty()) : std::nullopt,
                       std::nullopt, true);
    t->SetDeleteWithParent(false);
    t->SetOwner(this); // shows the group's tool tip
    // Text windows let presses through until enabled.
    t->SetEnabled(IsEnabled());
    ownConnections_.emplace_back(t->clicked.connect([this] {
        FocusSlider();
        LabelPressed();
    }));
    return t;
}

String SimpleSliderGroup::GetLabelText() const
{
    return GetProperty<String>("Label").ValueOr(String());
}

void SimpleSliderGroup::ApplyLabel()
{
    const String text = GetLabelText();
    // "Gain\nLeft" has its feed at 4, so Left(4) gives "Gain" and Mid(5) gives "Left". Further
    // line feeds stay in the second text.
    const checked_value<unsigned> feed = text.IndexOf('\n');
    if (feed) {
        label_->SetText(text.Left(*feed));
        const String second = text.Mid(*feed + 1);
        if (secondLabel_ == nullptr)
            secondLabel_ = MakeLabel(String(" Second Label"), second);
        else
            secondLabel_->SetText(second);
    } else {
        label_->SetText(text);
        // The pointer must be cleared along with the delete, because the layout and the palette
        // code test it for null.
        delete secondLabel_;
        secondLabel_ = nullptr;
    }
    OnBoundsChanged();
}

void SimpleSliderGroup::SetParamValue(float value)
{
    OnValueTextEntered(String("%1").ArgFloat(value));
}

float SimpleSliderGroup::PositionToValue(unsigned position) const
{
    const unsigned m = SliderMaximum();
    // q counts from the low end of the value range. When inverted with m = 100, position 90 gives
    // q = 10; a position above m gives 0 instead of wrapping around. The base class still receives
    // the original position.
    const unsigned q = inverted ? (position > m ? 0u : m - position) : position;
    if (lowSpecialValue_ && q == 0)
        return *lowSpecialValue_;
    if (highSpecialValue && q >= m)
        return *highSpecialValue;
    return SliderGroup::PositionToValue(position);
}

unsigned SimpleSliderGroup::ValueToPosition(float value) const
{
    const unsigned m = SliderMaximum();
    // Exact comparison works for a value that came from PositionToValue, since that returns the
    // stored special value unchanged. It thus maps back to the same end of the slider.
    if (lowSpecialValue_ && value == *lowSpecialValue_)
        return inverted ? m : 0u;
    if (highSpecialValue && value == *highSpecialValue)
        return inverted ? 0u : m;
    return SliderGroup::ValueToPosition(value);
}

void SimpleSliderGroup::UpdateReadout()
{
    if (fixedReadoutText.IsEmpty()) {
        SliderGroup::UpdateReadout();
        return;
    }
    if (slider_ != nullptr)
        slider_->SetReadoutText(fixedReadoutText);
}

std::pair<float, float> SimpleSliderGroup::GetRange() const
{
    // The defaults of 1 and 0 fail this test and so select the base range. Equal limits count as
    // an own range.
    if (ownMaximum >= ownMinimum)
        return {ownMinimum, ownMaximum};
    return SliderGroup::GetRange();
}

// Needs a controller, as the pointer is not tested. The low special value is the range's own
// minimum, so position 0, or the top position when inverted, yields exactly that number.
void SimpleSliderGroup::OnControllerChanged()
{
    if (GetController()->IsMinimumMinusInfinity())
        SetLowSpecialValue(GetRange().first, String("-Inf"));
    else
        SetLowSpecialValue(std::nullopt, String());
}

void SimpleSliderGroup::OnBoundsChanged()
{
    if (slider_ == nullptr)
        return;
    const Rect b = GetBounds();
    const int w = Width();
    const int h = Height();
    slider_->SetBounds(0, 0, w, h);
    slider_->LayoutReadout();
    if (slider_->GetOrientation() == 0) {
        // With a second line, a label 16 high moves up by 16 / 2 - 2 = 6, and the second label is
        // centred 8 below the group's middle.
        const int shift = secondLabel_ != nullptr ? label_->Height() / 2 - 2 : 0;
        label_->SetPosition(b.left + labelXOffset_, b.top + h / 2 - label_->Height() / 2 - shift + labelYOffset_);
        if (secondLabel_ != nullptr) {
            const Rect l = label_->GetBounds();
            CentreHorizontallyAt(*secondLabel_, l.left + label_->Width() / 2);
            secondLabel_->CenterVerticallyAt(b.top + h / 2 + secondLabel_->Height() / 2 + labelYOffset_);
        }
        unitLabel_->SetPosition(b.right + 1 + unitLabelXOffset_,
                                b.top + h / 2 - unitLabel_->Height() / 2 + unitLabelYOffset_);
    } else {
        const int centre = b.left + w / 2;
        CentreHorizontallyAt(*label_, centre + labelXOffset_);
        label_->SetPosition(label_->GetBounds().left, b.top + labelYOffset_);
        if (secondLabel_ != nullptr) {
            CentreHorizontallyAt(*secondLabel_, centre + labelXOffset_);
            secondLabel_->SetPosition(secondLabel_->GetBounds().left, label_->GetBounds().bottom - 2);
        }
        CentreHorizontallyAt(*unitLabel_, centre + unitLabelXOffset_);
        unitLabel_->SetPosition(unitLabel_->GetBounds().left, b.bottom + 1 + unitLabelYOffset_);
    }
    // New bounds can change the slider's travel, and the slider then rescales its old position
    // with rounding. Setting the position again from the value removes that rounding.
    UpdateSliderPosition();
    UpdateMarker();
}

void SimpleSliderGroup::OnColorChanged()
{
    if (labelsFollowColor) {
        SliderGroup::OnColorChanged();
        return;
    }
    if (slider_ != nullptr)
        slider_->SetColor(GetColorProperty());
}

void SimpleSliderGroup::OnPaletteChanged()
{
    // The texts become opaque black whatever the group's colour is. The second label is often
    // absent, hence the null test.
    for (Text* t : {label_, secondLabel_, unitLabel_})
        if (t != nullptr)
            t->SetColor(0xff000000u);
}

bool SimpleSliderGroup::OnMouseWheel(const MouseEvent& event)
{
    if (wheelIgnored)
        return false;
    return SliderGroup::OnMouseWheel(event);
}

} // namespace UI
