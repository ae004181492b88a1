/*
 * Relays calls and the value signal to whichever parameter SetTarget chose last; since SetTarget
 * puts the fallback in for null, target_ is set once construction is over and the forwarding
 * methods need no check.
 */
#include "kvbase/util/params/PersistentBoolParam.h"

namespace Controller {

PersistentBoolParam::PersistentBoolParam(BoolParam* target)
{
    SetTarget(target);
}

PersistentBoolParam::~PersistentBoolParam() = default;

void PersistentBoolParam::SetTarget(BoolParam* target)
{
    // Cut first, so that neither the fallback taking over the old value nor the new grab below is
    // passed on to listeners here.
    valueConnection_.disconnect();

    BoolParam* const old = target_;
    bool valueChangedNow = false;
    if (target) {
        valueChangedNow = old && old->GetValue() != target->GetValue();
        target_ = target;
    } else {
        if (!fallback_)
            fallback_ = std::make_unique<BoolParamMemory>(old ? old->GetDefaultValue() : false);
        if (old)
            fallback_->SetValueWithGrab(old->GetValue());
        target_ = fallback_.get();
    }

    // A gesture under way moves to the new target: the old one may be
    // destroyed before the gesture ends, and its handle with it.
    if (gesture_ && target_ != old) {
        gesture_.reset();
        gesture_ = target_->Grab();
    }

    valueConnection_ = target_->valueChanged.connect([this](const bool&) { valueChanged(GetValue()); });

    // Fired last, once target, gesture and connection are all in place, so a listener that calls
    // back reaches the new target.
    if (valueChangedNow)
        valueChanged(GetValue());
}

void PersistentBoolParam::SetValue(const bool& value)
{
    target_->SetValueWithGrab(value);
}

bool PersistentBoolParam::GetValue() const
{
    return target_->GetValue();
}

void PersistentBoolParam::OnGrab()
{
    gesture_ = target_->Grab();
}

void PersistentBoolParam::OnRelease()
{
    gesture_.reset();
}

bool PersistentBoolParam::GetDefaultValue() const
{
    return target_->GetDefaultValue();
}

} // namespace Controller
