/*
 * Shows a dot at the latest modulated value of a parameter and picks the feed it listens to. The
 * container turns a key path into a meter path, looks it up in the delegate table published on the
 * canvas and gives the delegate found to its meter. Results enter through OnResults, which
 * converts them to the display mode, stores value_ and invalidates the old and new squares for
 * Draw. valid_ tells whether there is a dot; value_ means nothing without it. A new key path,
 * source index or table key leads back to ResolveMeterPath.
 */
#include "vesk/modulation/VeskModMeter.h"

#include "vesk/modulation/ModArcs.h"
#include "vesk/modulation/VeskModKnob.h"
#include "vesk/modulation/VeskModSliderGroup.h"

#include "ui/controls/ImageResource.h"
#include "ui/core/Canvas.h"
#include "ui/core/DIBits.h"
#include "ui/core/DrawContext.h"

#include <cmath>

namespace UI {

VeskModMeter::VeskModMeter(Frame* frame, Window* parent, const String& name, Delegate* delegate, Window* owner,
                           int ownerKind)
    : Window(frame, parent, name), MeterUI(nullptr, delegate), ownerKind_(ownerKind)
{
    dot_ = GetImageResource(String("UI/png/Skin/ModMeter/mod_dot.png"));
    // The owner creates its meter from its own constructor body. The cast still succeeds there,
    // because the object's dynamic type is already that of the class whose constructor is running.
    if (ownerKind == 0)
        knob_ = dynamic_cast<VeskModKnob*>(owner);
    else if (ownerKind == 1)
        slider_ = dynamic_cast<VeskModSliderGroup*>(owner);
    SetLayoutMode(kLayoutHidden);
    disabledAlpha_ = GetPaletteAlpha("VeskDisabledAlpha").value_or(0);
}

VeskModMeter::~VeskModMeter() = default;

void VeskModMeter::OnPaletteChanged()
{
    disabledAlpha_ = GetPaletteAlpha("VeskDisabledAlpha").value_or(0);
}

Point VeskModMeter::GetDotCentre(float value) const
{
    if (ownerKind_ == 0 && knob_ != nullptr) {
        const auto [cx, cy] = knob_->GetKnobCentre();
        const ModArcs::DotPoint p = ModArcs::OnCircle(knob_->AngleForValue(value), cx, cy, knob_->GetInnerArcRadius());
        return {p.x, p.y};
    }
    if (ownerKind_ == 1 && slider_ != nullptr)
        return {int(std::trunc(slider_->GetHandleCentre(value))), slider_->GetTrackTop() + 2};
    return {0, 0};
}

void VeskModMeter::InvalidateDot(float value)
{
    const Point c = GetDotCentre(value);
    // For a centre at (20, 30) this covers 15 to 24 and 25 to 34, both ends included. A larger dot
    // image would leave traces when it moves.
    Invalidate(Rect {c.x - 5, c.x + 4, c.y - 5, c.y + 4});
}

void VeskModMeter::OnResults(const Batch& results, checked_value<unsigned>)
{
    if (results.empty() || results.back() == nullptr)
        return;
    const MeterResults::ModResult& last = *results.back();
    // Only the newest result of a batch counts. One without a value removes the dot, whereas an
    // empty batch or null pointer leaves it as it is.
    if (!last.present) {
        if (valid_) {
            valid_ = false;
            InvalidateDot(value_);
        }
        return;
    }
    float v = last.value;
    if (displayMode == Depth)
        v *= 100.0f;
    else if (displayMode == Decibels)
        v = ModArcs::Decibels(v);
    if (valid_ && v == value_)
        return;
    const bool wasValid = valid_;
    const float old = value_;
    value_ = v;
    valid_ = true;
    // The old square needs repainting only if a dot stood there; value_ is already overwritten,
    // hence the saved copy.
    if (wasValid)
        InvalidateDot(old);
    InvalidateDot(v);
}

void VeskModMeter::Drop()
{
    SetMeterPath(nullptr, String(), false);
    if (valid_) {
        valid_ = false;
        InvalidateDot(value_);
    }
}

void VeskModMeter::SetFollowing(bool following)
{
    if (following == IsSubscribing())
        return;
    SetSubscribing(following);
    // With valid_ cleared, the first result after subscribing again is drawn even when it equals
    // the old value_.
    if (!following && valid_) {
        valid_ = false;
        InvalidateDot(value_);
    }
}

void VeskModMeter::Draw(DrawContext& context)
{
    if (!valid_ || !dot_ || dot_->IsEmpty())
        return;
    const Point c = GetDotCentre(value_);
    // Half the width serves for both directions, so the image has to be square to sit centred.
    const int h = dot_->Width() / 2;
    context.DrawImage(*dot_, dot_->Bounds(), {c.x - h, c.y - h}, IsEnabled() ? GetEffectiveAlpha() : disabledAlpha_);
}

// --- container -----------------------------------------------------------------------------------

VeskModMeterContainer::VeskModMeterContainer(Frame* frame, Window* owner, const String& name, int ownerKind)
    : Window(frame, owner, name)
{
    // Built following nothing: the owner's key path chooses the delegate.
    meter_ = new VeskModMeter(frame, this, owner->GetName() + String(" Mod Meter"), nullptr, owner, ownerKind);
    // OnShow and OnHide report later changes only, so the state at creation is applied by hand.
    meter_->SetFollowing(IsVisible());
    SetLayoutMode(kLayoutHidden);
}

VeskModMeterContainer::~VeskModMeterContainer() = default;

const ModMeterDelegateTable* VeskModMeterContainer::Table() const
{
    Canvas* canvas = GetCanvas();
    if (canvas == nullptr)
        return nullptr;
    const std::any value = canvas->ValueForKey(delegatesKey_);
    // The pointer form of any_cast gives null for another type instead of throwing. The type must
    // match exactly, including the const.
    if (auto* const* table = std::any_cast<const ModMeterDelegateTable*>(&value))
        return *table;
    return nullptr;
}

void VeskModMeterContainer::SetKeyPath(const String& keyPath)
{
    std::vector<String> parts;
    keyPath.Split('.', parts);
    if (parts.size() < 2)
        return;
    // "LFO_Rate" becomes "LFO0_Rate", the underscore being kept by Mid. A new key path thus starts
    // again at index 0, and SetSourceIndex has to follow when another source is selected.
    const String& id = parts.back();
    // Only the view's own ids stand for "the selected one"; "LFO2_Rate" names its LFO already.
    if (id.StartsWith(String("LFO_")))
        meterPath_ = String("LFO0") + id.Mid(3);
    else if (id.StartsWith(String("Pool_")))
        meterPath_ = String("Pool0") + id.Mid(4);
    else if (id.StartsWith(String("ENV_")))
        meterPath_ = String("ENV0") + id.Mid(3);
    else
        meterPath_ = id;
    ResolveMeterPath();
}

void VeskModMeterContainer::SetSourceIndex(int index)
{
    unsigned prefix = 0;
    if (meterPath_.StartsWith(String("LFO")) || meterPath_.StartsWith(String("ENV")))
        prefix = 3;
    else if (meterPath_.StartsWith(String("Pool")))
        prefix = 4;
    else
        return;
    // Replaces exactly one character after the prefix: index 2 turns "LFO0_Rate" into "LFO2_Rate".
    // The index therefore has to stay a single digit, 0 to 9.
    meterPath_ = meterPath_.Left(prefix) + String::Number(index) + meterPath_.Mid(prefix + 1);
    ResolveMeterPath();
}

void VeskModMeterContainer::SetDelegatesKey(const String& key)
{
    delegatesKey_ = key;
    if (!meterPath_.IsEmpty())
        ResolveMeterPath();
}

void VeskModMeterContainer::ResolveMeterPath()
{
    const ModMeterDelegateTable* table = Table();
    const auto found = table != nullptr ? table->find(meterPath_) : ModMeterDelegateTable::const_iterator();
    // meter_->Drop also clears a dot left from the previous path.
    if (table == nullptr || found == table->end() || !found->second) {
        // Another parameter's dot would mislead: show none.
        meter_->Drop();
        return;
    }
    // Only a bare pointer is handed over, so the delegate has to stay alive elsewhere while the
    // meter follows it.
    meter_->SetMeterPath(found->second.get(), String(), false);
    const auto has = [this](const char* part) { return bool(meterPath_.IndexOfString(part)); };
    // The results are converted to the control's scale: "Pool0_Send" is shown in decibels,
    // "LFO0_Depth" times 100, and other paths unchanged.
    if ((has("Master") || has("Pool")) && (has("Gain") || has("Send")))
        meter_->displayMode = VeskModMeter::Decibels;
    else if (has("LFO") && has("Depth"))
        meter_->displayMode = VeskModMeter::Depth;
    else
        meter_->displayMode = VeskModMeter::Raw;
}

void VeskModMeterContainer::OnShow()
{
    meter_->SetFollowing(true);
}

void VeskModMeterContainer::OnHide()
{
    meter_->SetFollowing(false);
}

void VeskModMeterContainer::OnEnabledChanged()
{
    meter_->SetEnabled(IsEnabled());
}

void VeskModMeterContainer::OnBoundsChanged()
{
    // Filling the container keeps the dot's coordinates equal to the owner's, in which
    // GetDotCentre computes them.
    meter_->SetBounds(0, 0, Width(), Height());
}

} // namespace UI
