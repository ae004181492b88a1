#include "kvbase/util/params/PersistentFloatParam.h"

#include <algorithm>

namespace Controller {

namespace {

bool RangesDiffer(const value_range<float>& a, const value_range<float>& b)
{
    const float widthA = std::max(0.0f, a.last - a.first);
    const float widthB = std::max(0.0f, b.last - b.first);
    return widthA != widthB || std::min(a.first, a.last) != std::min(b.first, b.last);
}

} // namespace

PersistentFloatParam::PersistentFloatParam(FloatParam* target)
{
    SetTarget(target);
}

PersistentFloatParam::~PersistentFloatParam() = default;

void PersistentFloatParam::SetTarget(FloatParam* target)
{
    valueConnection_.disconnect();
    rangeConnection_.disconnect();

    FloatParam* const old = target_;
    bool valueChangedNow = false;
    bool rangeChangedNow = false;
    if (target) {
        valueChangedNow = old && old->GetValue() != target->GetValue();
        rangeChangedNow = old && RangesDiffer(old->GetRange(), target->GetRange());
        target_ = target;
    } else {
        if (!fallback_) {
            if (old) {
                const value_range<float> range = old->GetRange();
                fallback_ = std::make_unique<FloatParamMemory>(old->GetDefaultValue(), range.first, range.last,
                                                               old->GetInfoText());
            } else {
                fallback_ = std::make_unique<FloatParamMemory>(0.0f, 0.0f, 1.0f, String());
            }
        }
        target_ = fallback_.get();
    }

    // A gesture under way moves to the new target: the old one may be
    // destroyed before the gesture ends, and its handle with it.
    if (gesture_ && target_ != old) {
        gesture_.reset();
        gesture_ = target_->Grab();
    }

    valueConnection_ = target_->valueChanged.connect([this](const float&) { valueChanged(GetValue()); });
    rangeConnection_ = target_->rangeChanged.connect([this](const value_range<float>&) { rangeChanged(GetRange()); });

    if (rangeChangedNow)
        rangeChanged(GetRange());
    if (valueChangedNow)
        valueChanged(GetValue());
}

void PersistentFloatParam::SetValue(const float& value)
{
    target_->SetValueWithGrab(value);
}

float PersistentFloatParam::GetValue() const
{
    return target_->GetValue();
}

void PersistentFloatParam::OnGrab()
{
    gesture_ = target_->Grab();
}

void PersistentFloatParam::OnRelease()
{
    gesture_.reset();
}

value_range<float> PersistentFloatParam::GetRange() const
{
    return target_->GetRange();
}

float PersistentFloatParam::GetDefaultValue() const
{
    return target_->GetDefaultValue();
}

String PersistentFloatParam::GetInfoText() const
{
    return target_->GetInfoText();
}

bool PersistentFloatParam::GetInfoFlag() const
{
    return target_->GetInfoFlag();
}

bool PersistentFloatParam::IsMinimumMinusInfinity() const
{
    return target_->IsMinimumMinusInfinity();
}

} // namespace Controller
